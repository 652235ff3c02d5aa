// Another program's window, as the tests and benchmarks that capture the screen need one beneath
// the program's own: a top-level window with no background (the server paints nothing where it is
// uncovered), which draws the pattern of PainterPattern.h itself.
//
//   vesk_window_painter --frame X,Y,WIDTH,HEIGHT [--late MS] [--fps N] [--title TEXT]
//
// --late MS  answers each exposure MS milliseconds late, as a busy program does: until then what
//            covered the window stays on the screen where it was.
// --fps N    draws a new frame of the pattern N times a second (a film playing), the whole window
//            each time; exposures wait for the next frame.
//
// The window asks a window manager for no decorations and never takes the focus, so the screen
// around it looks the same whichever window is active. Each frame reaches the window in one copy
// from a pixmap: a grab never holds half of one frame. Prints "ready <window id>" once the first
// frame is on the screen, then runs until it is killed.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "PainterPattern.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
  int x = 0, y = 0, width = 0, height = 0;
  int lateMs = 0;
  int fps = 0;
  std::string title = "Window Painter";
};

std::optional<Options> parse(int argc, char **argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const char *value = argv[i + 1];
    if (name == "--frame") {
      if (std::sscanf(value, "%d,%d,%d,%d", &options.x, &options.y, &options.width,
                      &options.height) != 4)
        return std::nullopt;
    } else if (name == "--late") {
      options.lateMs = std::atoi(value);
    } else if (name == "--fps") {
      options.fps = std::atoi(value);
    } else if (name == "--title") {
      options.title = value;
    } else {
      return std::nullopt;
    }
  }
  if (argc % 2 == 0 || options.width <= 0 || options.height <= 0) return std::nullopt;
  return options;
}

struct DisplayCloser {
  void operator()(Display *display) const { XCloseDisplay(display); }
};

class Painter {
 public:
  Painter(Display *display, const Options &options) : mDisplay(display), mOptions(options) {
    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes{};
    attributes.background_pixmap = None;
    attributes.bit_gravity = ForgetGravity;
    attributes.event_mask = ExposureMask | StructureNotifyMask;
    mWindow = XCreateWindow(display, RootWindow(display, screen), options.x, options.y,
                            unsigned(options.width), unsigned(options.height), 0, CopyFromParent,
                            InputOutput, CopyFromParent, CWBackPixmap | CWBitGravity | CWEventMask,
                            &attributes);
    describe();
    mPixmap = XCreatePixmap(display, mWindow, unsigned(options.width), unsigned(options.height),
                            unsigned(DefaultDepth(display, screen)));
    mGc = XCreateGC(display, mWindow, 0, nullptr);
    mImage = XCreateImage(display, DefaultVisual(display, screen),
                          unsigned(DefaultDepth(display, screen)), ZPixmap, 0, nullptr,
                          unsigned(options.width), unsigned(options.height), 32, 0);
    mPixels.resize(std::size_t(mImage->bytes_per_line) * std::size_t(options.height));
    mImage->data = mPixels.data();
    drawFrame(0);
    XMapWindow(display, mWindow);
  }
  ~Painter() {
    mImage->data = nullptr;  // the vector's
    XDestroyImage(mImage);
    XFreeGC(mDisplay, mGc);
    XFreePixmap(mDisplay, mPixmap);
    XDestroyWindow(mDisplay, mWindow);
  }

  int run() {
    const int fd = ConnectionNumber(mDisplay);
    const auto started = Clock::now();
    long frame = 0;
    for (;;) {
      while (XPending(mDisplay) > 0) {
        XEvent event;
        XNextEvent(mDisplay, &event);
        if (event.type == Expose) exposed(event.xexpose);
      }
      auto wake = Clock::time_point::max();
      if (mExposedSince) wake = *mExposedSince + std::chrono::milliseconds(mOptions.lateMs);
      const auto nextFrame =
          started + std::chrono::microseconds(1'000'000 * (frame + 1) / std::max(1, mOptions.fps));
      if (mOptions.fps > 0 && mReady) wake = std::min(wake, nextFrame);
      const auto now = Clock::now();
      if (wake <= now) {
        if (mOptions.fps > 0 && mReady && nextFrame <= now) {
          // A late frame is skipped rather than drawn in a hurry: the film keeps its time.
          while (started + std::chrono::microseconds(1'000'000 * (frame + 1) / mOptions.fps) <= now)
            ++frame;
          drawFrame(int(frame % vesk::test::kPainterFrames));
          copy(nullptr);
        }
        if (mExposedSince && *mExposedSince + std::chrono::milliseconds(mOptions.lateMs) <= now)
          answerExposures();
        XFlush(mDisplay);
        continue;
      }
      pollfd watch{fd, POLLIN, 0};
      const auto waitMs =
          wake == Clock::time_point::max()
              ? -1
              : int(std::chrono::ceil<std::chrono::milliseconds>(wake - now).count());
      if (poll(&watch, 1, waitMs) < 0) return 1;
    }
  }

 private:
  // The window's names, its place (kept by a window manager), no decorations, never focused.
  void describe() {
    XStoreName(mDisplay, mWindow, mOptions.title.c_str());
    XChangeProperty(mDisplay, mWindow, XInternAtom(mDisplay, "_NET_WM_NAME", False),
                    XInternAtom(mDisplay, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(mOptions.title.c_str()),
                    int(mOptions.title.size()));
    XClassHint classHint{const_cast<char *>("window-painter"), const_cast<char *>("WindowPainter")};
    XSetClassHint(mDisplay, mWindow, &classHint);
    XSizeHints size{};
    size.flags = USPosition | USSize;
    size.x = mOptions.x;
    size.y = mOptions.y;
    size.width = mOptions.width;
    size.height = mOptions.height;
    XSetWMNormalHints(mDisplay, mWindow, &size);
    XWMHints hints{};
    hints.flags = InputHint | StateHint;
    hints.input = False;
    hints.initial_state = NormalState;
    XSetWMHints(mDisplay, mWindow, &hints);
    const long motif[5] = {2 /* decorations given */, 0, 0 /* none */, 0, 0};
    const Atom motifHints = XInternAtom(mDisplay, "_MOTIF_WM_HINTS", False);
    XChangeProperty(mDisplay, mWindow, motifHints, motifHints, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(motif), 5);
  }

  void drawFrame(int frame) {
    // 32-bit pixels in this machine's order are written straight; any other layout through Xlib.
    const bool direct = mImage->bits_per_pixel == 32 && mImage->byte_order == LSBFirst &&
                        std::endian::native == std::endian::little;
    for (int y = 0; y < mOptions.height; ++y) {
      auto *row = reinterpret_cast<std::uint32_t *>(mImage->data +
                                                    std::ptrdiff_t(y) * mImage->bytes_per_line);
      for (int x = 0; x < mOptions.width; ++x) {
        const std::uint32_t colour = vesk::test::painterColour(x, y, frame);
        if (direct) {
          row[x] = colour;
        } else {
          XPutPixel(mImage, x, y, colour);
        }
      }
    }
    XPutImage(mDisplay, mPixmap, mGc, mImage, 0, 0, 0, 0, unsigned(mOptions.width),
              unsigned(mOptions.height));
  }

  // The frame onto the window, within `clip` when given.
  void copy(Region clip) {
    if (clip != nullptr) XSetRegion(mDisplay, mGc, clip);
    XCopyArea(mDisplay, mPixmap, mWindow, mGc, 0, 0, unsigned(mOptions.width),
              unsigned(mOptions.height), 0, 0);
    if (clip != nullptr) XSetClipMask(mDisplay, mGc, None);
  }

  void exposed(const XExposeEvent &event) {
    if (!mExposed) mExposed.reset(XCreateRegion());
    XRectangle rect{short(event.x), short(event.y), static_cast<unsigned short>(event.width),
                    static_cast<unsigned short>(event.height)};
    XUnionRectWithRegion(&rect, mExposed.get(), mExposed.get());
    if (!mExposedSince) mExposedSince = Clock::now();
    // In a film, each frame draws the whole window anyway.
    if (mOptions.fps > 0 && mReady) answerExposures(false);
  }

  void answerExposures(bool draw = true) {
    if (draw) copy(mExposed.get());
    mExposed.reset();
    mExposedSince.reset();
    if (draw && !mReady) {
      XSync(mDisplay, False);
      mReady = true;
      std::printf("ready 0x%lx\n", mWindow);
      std::fflush(stdout);
    }
  }

  struct RegionDeleter {
    void operator()(Region region) const { XDestroyRegion(region); }
  };

  Display *mDisplay;
  Options mOptions;
  Window mWindow = None;
  Pixmap mPixmap = None;
  GC mGc = nullptr;
  XImage *mImage = nullptr;
  std::vector<char> mPixels;
  std::unique_ptr<std::remove_pointer_t<Region>, RegionDeleter> mExposed;
  std::optional<Clock::time_point> mExposedSince;
  bool mReady = false;
};

}  // namespace

int main(int argc, char **argv) {
  const auto options = parse(argc, argv);
  if (!options) {
    std::fprintf(stderr,
                 "usage: %s --frame X,Y,WIDTH,HEIGHT [--late MS] [--fps N] [--title TEXT]\n",
                 argv[0]);
    return 2;
  }
  std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
  if (!display) {
    std::fprintf(stderr, "window painter: no X display\n");
    return 1;
  }
  Painter painter(display.get(), *options);
  return painter.run();
}
