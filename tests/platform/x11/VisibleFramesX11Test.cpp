// Panel struts and hot-key probes on a real X server.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include "platform/HotKeyProbe.h"
#include "platform/KeyTranslation.h"
#include "platform/VisibleFrames.h"
#include "platform/X11Access.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace vesk {
namespace {

// Another client on the same server: a panel, or a program that holds a key.
class OtherClient {
 public:
  // Opens its own connection, so its windows and grabs belong to a client other than the
  // application.
  OtherClient() : mDisplay(*X11Access::openDisplay()) {}
  Display *display() const { return mDisplay.get(); }

  // Override-redirect keeps a window manager from placing or framing the window. Format-32 data is
  // passed to Xlib as longs, and the sync makes the property and the mapping visible to other
  // connections before the call returns.
  Window panel(int x, int y, int width, int height, std::vector<long> strut, const char *property) {
    const Window window = XCreateSimpleWindow(display(), DefaultRootWindow(display()), x, y, width, height, 0, 0, 0);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    XChangeWindowAttributes(display(), window, CWOverrideRedirect, &attributes);
    XChangeProperty(display(), window, XInternAtom(display(), property, False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(strut.data()), int(strut.size()));
    XMapWindow(display(), window);
    XSync(display(), False);
    return window;
  }

 private:
  X11DisplayPtr mDisplay;
};

// The twelve _NET_WM_STRUT_PARTIAL values start with left, right, top and bottom, followed by
// start/end pairs; bottom_start_x and bottom_end_x are the last two.
std::vector<long> bottomStrut(int height, int x0, int x1) { return {0, 0, 0, height, 0, 0, 0, 0, 0, 0, x0, x1}; }

TEST(VisibleFramesX11Test, APanelsStrutTakesItsEdgeOffTheVisibleFrame) {
  OtherClient other;
  const int width = DisplayWidth(other.display(), 0);
  const int height = DisplayHeight(other.display(), 0);
  other.panel(0, height - 40, width, 40, bottomStrut(40, 0, width - 1), "_NET_WM_STRUT_PARTIAL");
  // The struts are read through the application's own connection, not the panel's.
  const auto struts = VisibleFrames::readStruts(*X11Access::display());
  ASSERT_TRUE(struts) << qPrintable(struts.error());
  ASSERT_EQ(struts->size(), 1u);
  EXPECT_EQ(struts->front().bottom, 40);
  EXPECT_EQ(struts->front().bottomEndX, width - 1);

  std::vector<QScreen *> screens{QGuiApplication::primaryScreen()};
  const std::vector<QRectF> visible = VisibleFrames::visibleFramesOfScreens(screens);
  ASSERT_EQ(visible.size(), 1u);
  // Y-up global coordinates, y up: the panel takes the bottom 40 points.
  EXPECT_EQ(visible[0], QRectF(0, 40, width, height - 40));
}

TEST(VisibleFramesX11Test, OldStyleStrutsAndUnmappedPanelsAndTheClientList) {
  OtherClient other;
  const int height = DisplayHeight(other.display(), 0);
  // Old-style struts give only left, right, top and bottom; this one reserves 30 on the left.
  const Window left = other.panel(0, 0, 30, height, {30, 0, 0, 0}, "_NET_WM_STRUT");
  // This strut reserves 50 on top, but the window is unmapped at once, so only the left panel's
  // strut is read.
  const Window hidden = other.panel(0, 0, 10, 10, {0, 0, 50, 0}, "_NET_WM_STRUT");
  XUnmapWindow(other.display(), hidden);
  XSync(other.display(), False);
  auto struts = VisibleFrames::readStruts(*X11Access::display());
  ASSERT_TRUE(struts);
  ASSERT_EQ(struts->size(), 1u);
  EXPECT_EQ(struts->front().left, 30);

  // A window manager's client list is taken as the list of top-level windows.
  const Window root = DefaultRootWindow(other.display());
  // Once the client list names only `top`, the left panel is no longer counted and only top's 25
  // is read.
  const Window top = other.panel(0, 0, 10, 10, {0, 0, 25, 0}, "_NET_WM_STRUT");
  XChangeProperty(other.display(), root, XInternAtom(other.display(), "_NET_CLIENT_LIST", False), XA_WINDOW, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char *>(&top), 1);
  XSync(other.display(), False);
  struts = VisibleFrames::readStruts(*X11Access::display());
  ASSERT_TRUE(struts);
  ASSERT_EQ(struts->size(), 1u);
  EXPECT_EQ(struts->front().top, 25);
  XDeleteProperty(other.display(), root, XInternAtom(other.display(), "_NET_CLIENT_LIST", False));
  XDestroyWindow(other.display(), left);
  XSync(other.display(), False);
}

// With kKeyF the key typed as XK_f, the probe must find Command-Option free twice, showing it lets
// go of its own grab. It finds it taken once the other client grabs Control+Alt+f. Command alone
// stays free, because the modifiers differ, and key code 10 has no key.
TEST(HotKeyProbeTest, ACombinationAnotherClientHoldsIsTaken) {
  OtherClient other;
  constexpr int kKeyF = 3;
  const KeyCode f = XKeysymToKeycode(other.display(), XK_f);
  const X11ModifierMasks masks = X11Access::modifierMasks(other.display());
  // Alt's modifier bit comes from the keymap, because it differs between keymaps.
  const unsigned modifiers = ControlMask | masks.alt;
  const std::uint32_t carbon = CarbonModifier::Command | CarbonModifier::Option;
  EXPECT_EQ(probeHotKey(kKeyF, carbon), HotKeyAvailability::Free);
  EXPECT_EQ(probeHotKey(kKeyF, carbon), HotKeyAvailability::Free) << "the probe lets go of its grab";
  XGrabKey(other.display(), f, modifiers, DefaultRootWindow(other.display()), False, GrabModeAsync, GrabModeAsync);
  XSync(other.display(), False);
  EXPECT_EQ(probeHotKey(kKeyF, carbon), HotKeyAvailability::Taken);
  EXPECT_EQ(probeHotKey(kKeyF, CarbonModifier::Command), HotKeyAvailability::Free);
  EXPECT_EQ(probeHotKey(10, carbon), HotKeyAvailability::Unknown) << "no key at that code";
}

}  // namespace
}  // namespace vesk
