#include "WindowTitleWatch.h"

#include <poll.h>
#include <xcb/xcb.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

namespace vesk::test {

// One XCB connection with the atoms the watch reads.
struct WindowTitleWatch::Connection {
  explicit Connection(const QByteArray &displayName)
      : c(xcb_connect(displayName.constData(), nullptr)) {
    if (!ok()) return;
    root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    netName = atom("_NET_WM_NAME");
    utf8 = atom("UTF8_STRING");
    netPid = atom("_NET_WM_PID");
  }
  ~Connection() { xcb_disconnect(c); }
  Connection(const Connection &) = delete;
  Connection &operator=(const Connection &) = delete;

  bool ok() const { return xcb_connection_has_error(c) == 0; }

  xcb_atom_t atom(const char *name) const {
    const auto cookie = xcb_intern_atom(c, 0, uint16_t(strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
        xcb_intern_atom_reply(c, cookie, nullptr), &free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  }

  // The bytes of a property, empty when it is not set; nothing when the window is gone.
  std::optional<QByteArray> property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type) const {
    const auto cookie = xcb_get_property(c, 0, window, name, type, 0, 4096);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> reply(
        xcb_get_property_reply(c, cookie, nullptr), &free);
    if (!reply) return std::nullopt;
    if (reply->type == XCB_ATOM_NONE) return QByteArray();
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));  // in bytes
  }

  // Nothing when the window is gone: a window destroyed between its event and this look (its
  // program ended meanwhile) has no title to read, which is not a window without one.
  std::optional<QString> title(xcb_window_t window) const {
    const std::optional<QByteArray> name = property(window, netName, utf8);
    if (!name) return std::nullopt;
    if (!name->isEmpty()) return QString::fromUtf8(*name);
    const std::optional<QByteArray> old = property(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
    if (!old) return std::nullopt;
    return QString::fromLatin1(*old);
  }

  qint64 pid(xcb_window_t window) const {
    const std::optional<QByteArray> value = property(window, netPid, XCB_ATOM_CARDINAL);
    return value && value->size() == 4
               ? qint64(*reinterpret_cast<const uint32_t *>(value->constData()))
               : 0;
  }

  bool viewable(xcb_window_t window) const {
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&free)> reply(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr), &free);
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
  }

  // Where the window is on the screen, inside a window manager's frame too; nothing when it is gone.
  std::optional<QRect> frame(xcb_window_t window) const {
    const auto geometryCookie = xcb_get_geometry(c, window);
    const auto rootCookie = xcb_translate_coordinates(c, window, root, 0, 0);
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&free)> geometry(
        xcb_get_geometry_reply(c, geometryCookie, nullptr), &free);
    std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&free)> onRoot(
        xcb_translate_coordinates_reply(c, rootCookie, nullptr), &free);
    if (!geometry || !onRoot) return std::nullopt;
    return QRect(onRoot->dst_x, onRoot->dst_y, geometry->width, geometry->height);
  }

  // Inside another program's window (a tray icon docked in the tray), where a window manager's
  // frame, which is no client of its own, does not count.
  bool inAnotherClient(xcb_window_t window) const {
    for (int depth = 0; depth < 8; ++depth) {
      std::unique_ptr<xcb_query_tree_reply_t, decltype(&free)> tree(
          xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr), &free);
      if (!tree || tree->parent == root || tree->parent == XCB_WINDOW_NONE) return false;
      window = tree->parent;
      if (pid(window) != 0) return true;
    }
    return false;
  }

  QList<xcb_window_t> children(xcb_window_t window) const {
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&free)> reply(
        xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr), &free);
    QList<xcb_window_t> found;
    if (!reply) return found;
    const xcb_window_t *list = xcb_query_tree_children(reply.get());
    for (int i = 0; i < xcb_query_tree_children_length(reply.get()); ++i) found.append(list[i]);
    return found;
  }

  xcb_connection_t *c;
  xcb_window_t root = XCB_WINDOW_NONE;
  xcb_atom_t netName = XCB_ATOM_NONE, utf8 = XCB_ATOM_NONE, netPid = XCB_ATOM_NONE;
};

WindowTitleWatch::WindowTitleWatch(const QByteArray &displayName) : mDisplayName(displayName) {
  // The root's selection is made before the constructor returns: nothing the test does next is
  // missed.
  std::mutex started;
  std::condition_variable ready;
  bool running = false;
  mThread = std::jthread([&, this](std::stop_token stop) {
    Connection connection(mDisplayName);
    {
      std::lock_guard lock(started);
      mWatching = connection.ok();
      if (mWatching) {
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection.c, connection.root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection.c);
      }
      running = true;
    }
    ready.notify_all();
    if (mWatching) run(stop, connection);
  });
  std::unique_lock lock(started);
  ready.wait(lock, [&] { return running; });
}

WindowTitleWatch::~WindowTitleWatch() {
  mThread.request_stop();
  if (mThread.joinable()) mThread.join();
}

void WindowTitleWatch::run(std::stop_token stop, Connection &connection) {
  const auto record = [&](xcb_window_t window) {
    const std::optional<QString> title = connection.title(window);
    if (!title) return;  // gone meanwhile
    const qint64 pid = connection.pid(window);
    const std::optional<QRect> frame = connection.frame(window);
    const bool embedded = connection.inAnotherClient(window);
    // Still there after the reads: a window unmapped or destroyed before them (a short-lived
    // overlay, whose map the watch sees late) gives empty reads, not a window without a title.
    if (!frame || !connection.viewable(window)) return;
    std::lock_guard lock(mMutex);
    Window &seen = mMapped[window];
    if (pid != 0) seen.pid = pid;
    if (seen.titles.isEmpty() || seen.titles.back() != *title) seen.titles.append(*title);
    if (seen.frames.isEmpty() || seen.frames.back() != *frame) seen.frames.append(*frame);
    seen.embedded = seen.embedded || embedded;
  };
  const auto watch = [&](xcb_window_t window) {
    // Its own mapping and title changes reach the watch wherever a window manager puts it.
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection.c, window, XCB_CW_EVENT_MASK, &mask);
    if (connection.viewable(window)) record(window);
  };
  for (xcb_window_t window : connection.children(connection.root)) watch(window);
  pollfd readable{xcb_get_file_descriptor(connection.c), POLLIN, 0};
  while (!stop.stop_requested() && connection.ok()) {
    while (xcb_generic_event_t *event = xcb_poll_for_event(connection.c)) {
      switch (event->response_type & 0x7f) {
        case XCB_CREATE_NOTIFY: {
          const auto *created = reinterpret_cast<xcb_create_notify_event_t *>(event);
          if (created->parent == connection.root) watch(created->window);
          break;
        }
        case XCB_MAP_NOTIFY: {
          const auto *mapped = reinterpret_cast<xcb_map_notify_event_t *>(event);
          if (mapped->event == mapped->window) record(mapped->window);
          break;
        }
        case XCB_CONFIGURE_NOTIFY: {
          // Moved or resized: by the program, or by a window manager (which tells the client of a
          // move of its frame by a configure event of its own).
          const auto *configured = reinterpret_cast<xcb_configure_notify_event_t *>(event);
          if (configured->event == configured->window && connection.viewable(configured->window))
            record(configured->window);
          break;
        }
        case XCB_PROPERTY_NOTIFY: {
          const auto *changed = reinterpret_cast<xcb_property_notify_event_t *>(event);
          if ((changed->atom == XCB_ATOM_WM_NAME || changed->atom == connection.netName) &&
              connection.viewable(changed->window))
            record(changed->window);
          break;
        }
        default:  // errors of windows gone meanwhile among them
          break;
      }
      free(event);
    }
    // Waits for the next event, looking at the stop request a few times a second.
    poll(&readable, 1, 100);
  }
}

QList<WindowTitleWatch::Window> WindowTitleWatch::mappedWindowsOf(qint64 pid) const {
  QList<Window> windows;
  std::lock_guard lock(mMutex);
  for (const auto &[id, window] : mMapped)
    if (window.pid == pid) windows.append(window);
  return windows;
}

QList<QString> WindowTitleWatch::currentTitlesOf(qint64 pid) const {
  QList<QString> titles;
  const Connection connection(mDisplayName);
  if (!connection.ok()) return titles;
  // Top-level windows are the root's children, or the children of a window manager's frames.
  const std::function<void(xcb_window_t, int)> visit = [&](xcb_window_t window, int depth) {
    for (xcb_window_t child : connection.children(window)) {
      if (connection.pid(child) == pid) {
        if (const std::optional<QString> title = connection.title(child)) titles.append(*title);
      } else if (depth < 2) {
        visit(child, depth + 1);
      }
    }
  };
  visit(connection.root, 0);
  return titles;
}

}  // namespace vesk::test
