#include "platform/X11RetainedContents.h"

#include "platform/X11Access.h"

#include <X11/Xlib.h>
#include <xcb/composite.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>  // xcb_poll_for_reply

#include <cstdlib>
#include <utility>
#include <vector>

namespace vesk {

namespace {

// A window that stopped lying beneath ours is let go this long after: a capture that hid ours
// reads what they uncovered well within it.
constexpr qint64 kReleaseAfterMs = 3000;
// Events are read at most this often: a window dragged elsewhere wakes the program ten times a
// second, not at every step (while they keep coming, a timer reads them and the socket is not
// watched).
constexpr int kBatchMs = 100;
// A batch holds the GUI thread no longer than this; what it left is read after a rest in which
// the GUI thread runs its own events (under a flood of windows, reading takes at most a quarter of
// its time, and keeps up with the server).
constexpr qint64 kBatchBudgetMs = 4;
constexpr int kBatchRestMs = 12;
constexpr qint64 kCatchUpBudgetMs = 8;

template <typename Reply>
using XcbReply = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
XcbReply<Reply> xcbOwned(Reply *reply) {
  return XcbReply<Reply>(reply, &std::free);
}

QRect areaOf(int x, int y, int width, int height, int border) {
  return QRect(x, y, width + 2 * border, height + 2 * border);
}

bool compositeAvailable(xcb_connection_t *connection) {
  const xcb_query_extension_reply_t *extension =
      xcb_get_extension_data(connection, &xcb_composite_id);
  if (extension == nullptr || !extension->present) return false;
  return xcbOwned(xcb_composite_query_version_reply(
             connection, xcb_composite_query_version(connection, 0, 4), nullptr)) != nullptr;
}

}  // namespace

void X11RetainedContents::ConnectionCloser::operator()(xcb_connection_t *connection) const {
  xcb_disconnect(connection);
}

std::expected<std::unique_ptr<X11RetainedContents>, QString> X11RetainedContents::start() {
  const auto qt = X11Access::xcbConnection();
  if (!qt) return std::unexpected(qt.error());
  const auto qtDisplay = X11Access::display();
  if (!qtDisplay) return std::unexpected(qtDisplay.error());
  const xcb_setup_t *setup = xcb_get_setup(*qt);
  std::unique_ptr<X11RetainedContents> retained(
      new X11RetainedContents(setup->resource_id_base, setup->resource_id_mask));
  retained->mConnection.reset(xcb_connect(DisplayString(*qtDisplay), nullptr));
  xcb_connection_t *connection = retained->mConnection.get();
  if (xcb_connection_has_error(connection)) {
    return std::unexpected(QStringLiteral("Cannot connect to the X server \"%1\"")
                               .arg(QString::fromLocal8Bit(DisplayString(*qtDisplay))));
  }
  if (!compositeAvailable(connection))
    return std::unexpected(QStringLiteral("the X server has no Composite extension"));
  retained->mRoot = DefaultRootWindow(*qtDisplay);
  retained->mClock.start();
  // Selected first, then listed: what changes between the two is met again as events.
  const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(connection, retained->mRoot, XCB_CW_EVENT_MASK, &mask);
  if (!retained->list())
    return std::unexpected(QStringLiteral("the root window's children could not be listed"));

  X11RetainedContents *self = retained.get();
  self->mBatch.setSingleShot(true);
  QObject::connect(&self->mBatch, &QTimer::timeout, &self->mBatch, [self] { self->woken(); });
  self->mRelease.setSingleShot(true);
  QObject::connect(&self->mRelease, &QTimer::timeout, &self->mRelease, [self] { self->apply(); });
  self->mNotifier =
      std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection), QSocketNotifier::Read);
  QObject::connect(self->mNotifier.get(), &QSocketNotifier::activated, self->mNotifier.get(),
                   [self] {
                     self->mNotifier->setEnabled(false);
                     if (!self->mBatch.isActive()) self->mBatch.start(kBatchMs);
                   });
  // The round trips above may have queued events the notifier will not report.
  self->woken();
  return retained;
}

X11RetainedContents::~X11RetainedContents() {
  // The notifier goes before the connection whose socket it watches; the server ends the
  // redirections with the connection.
  mNotifier.reset();
}

bool X11RetainedContents::list() {
  xcb_connection_t *connection = mConnection.get();
  auto tree =
      xcbOwned(xcb_query_tree_reply(connection, xcb_query_tree(connection, mRoot), nullptr));
  if (!tree) return false;
  const xcb_window_t *children = xcb_query_tree_children(tree.get());
  const int count = xcb_query_tree_children_length(tree.get());
  // Every question asked before the first answer is read: one round trip for them all.
  struct Asked {
    xcb_get_window_attributes_cookie_t attributes;
    xcb_get_geometry_cookie_t geometry;
    xcb_query_tree_cookie_t inside;
  };
  std::vector<Asked> asked;
  asked.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    asked.push_back({xcb_get_window_attributes(connection, children[i]),
                     xcb_get_geometry(connection, children[i]),
                     xcb_query_tree(connection, children[i])});
  }
  std::vector<X11WindowStack::Window> windows;
  std::unordered_map<unsigned long, unsigned long> holders;
  for (int i = 0; i < count; ++i) {
    auto attributes =
        xcbOwned(xcb_get_window_attributes_reply(connection, asked[i].attributes, nullptr));
    auto geometry = xcbOwned(xcb_get_geometry_reply(connection, asked[i].geometry, nullptr));
    auto inside = xcbOwned(xcb_query_tree_reply(connection, asked[i].inside, nullptr));
    if (!attributes || !geometry || !inside) continue;  // gone meanwhile
    windows.push_back({.id = children[i],
                       .area = areaOf(geometry->x, geometry->y, geometry->width, geometry->height,
                                      geometry->border_width),
                       .mapped = attributes->map_state != XCB_MAP_STATE_UNMAPPED,
                       .kind = attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY
                                   ? X11WindowStack::Kind::NoDrawing
                                   : X11WindowStack::Kind::Drawn});
    // A window manager's frame around one of ours holds it as a direct child.
    const xcb_window_t *held = xcb_query_tree_children(inside.get());
    for (int j = 0; j < xcb_query_tree_children_length(inside.get()); ++j) {
      if (mStack.isOurs(held[j])) holders[children[i]] = held[j];
    }
  }
  mStack.reset(windows, holders);
  return true;
}

void X11RetainedContents::woken() {
  const std::uint64_t before = mEventsRead;
  const bool done = read(kBatchBudgetMs);
  mBehind = !done;
  apply();
  // A broken connection (the server gone) is not read again.
  if (xcb_connection_has_error(mConnection.get())) return;
  if (!done) {
    mBatch.start(kBatchRestMs);
  } else if (mEventsRead != before) {
    // Events still coming (a window dragged): looked at again a batch later, without waking at
    // each.
    mBatch.start(kBatchMs);
  } else if (mNotifier) {
    mNotifier->setEnabled(true);
  }
}

bool X11RetainedContents::read(qint64 budgetMs) {
  xcb_connection_t *connection = mConnection.get();
  QElapsedTimer spent;
  spent.start();
  bool done = true;
  while (auto event = xcbOwned(xcb_poll_for_event(connection))) {
    ++mEventsRead;
    handle(event.get());
    if (spent.elapsed() >= budgetMs) {
      done = false;
      break;
    }
  }
  readReplies();
  return done;
}

void X11RetainedContents::handle(const void *data) {
  const auto *generic = static_cast<const xcb_generic_event_t *>(data);
  switch (generic->response_type & 0x7f) {
    case XCB_CREATE_NOTIFY: {
      const auto *event = static_cast<const xcb_create_notify_event_t *>(data);
      if (event->parent != mRoot) break;
      mStack.created(event->window,
                     areaOf(event->x, event->y, event->width, event->height, event->border_width));
      break;
    }
    case XCB_DESTROY_NOTIFY: {
      const auto *event = static_cast<const xcb_destroy_notify_event_t *>(data);
      mStack.destroyed(event->window);
      mKept.erase(event->window);  // the server let go of it
      mAsked.erase(event->window);
      break;
    }
    case XCB_MAP_NOTIFY:
      mStack.mapped(static_cast<const xcb_map_notify_event_t *>(data)->window);
      break;
    case XCB_UNMAP_NOTIFY:
      mStack.unmapped(static_cast<const xcb_unmap_notify_event_t *>(data)->window);
      break;
    case XCB_CONFIGURE_NOTIFY: {
      const auto *event = static_cast<const xcb_configure_notify_event_t *>(data);
      mStack.configured(
          event->window,
          areaOf(event->x, event->y, event->width, event->height, event->border_width),
          event->above_sibling);
      break;
    }
    case XCB_GRAVITY_NOTIFY: {
      const auto *event = static_cast<const xcb_gravity_notify_event_t *>(data);
      mStack.moved(event->window, QPoint(event->x, event->y));
      break;
    }
    case XCB_CIRCULATE_NOTIFY: {
      const auto *event = static_cast<const xcb_circulate_notify_event_t *>(data);
      mStack.circulated(event->window, event->place == XCB_PLACE_ON_TOP);
      break;
    }
    case XCB_REPARENT_NOTIFY: {
      const auto *event = static_cast<const xcb_reparent_notify_event_t *>(data);
      mStack.reparented(event->window, event->parent, QPoint(event->x, event->y), mRoot);
      if (event->parent == mRoot) {
        ask(event->window, true);
      } else if (mKept.erase(event->window) > 0) {
        // Its redirection goes with it into its new parent: one picture more for nothing.
        redirect(event->window, false);
      }
      break;
    }
    default:
      break;  // an error (a window gone before a request reached it), or another event
  }
}

void X11RetainedContents::ask(unsigned long window, bool geometry) {
  xcb_connection_t *connection = mConnection.get();
  mPending.push_back({window,
                      geometry ? xcb_get_geometry(connection, window).sequence
                               : xcb_get_window_attributes(connection, window).sequence,
                      geometry});
}

void X11RetainedContents::readReplies() {
  xcb_connection_t *connection = mConnection.get();
  while (!mPending.empty()) {
    const Pending pending = mPending.front();
    void *reply = nullptr;
    xcb_generic_error_t *error = nullptr;
    if (!xcb_poll_for_reply(connection, pending.sequence, &reply, &error)) return;
    mPending.pop_front();
    std::free(error);
    if (!pending.geometry) mAsked.erase(pending.window);
    if (reply == nullptr) continue;  // gone meanwhile
    if (pending.geometry) {
      auto geometry = xcbOwned(static_cast<xcb_get_geometry_reply_t *>(reply));
      mStack.resized(pending.window, areaOf(geometry->x, geometry->y, geometry->width,
                                            geometry->height, geometry->border_width));
    } else {
      auto attributes = xcbOwned(static_cast<xcb_get_window_attributes_reply_t *>(reply));
      mStack.kindKnown(pending.window, attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY
                                           ? X11WindowStack::Kind::NoDrawing
                                           : X11WindowStack::Kind::Drawn);
    }
  }
}

void X11RetainedContents::apply() {
  const auto beneath = mStack.beneathFollowed();
  const qint64 now = mClock.elapsed();
  for (const unsigned long window : beneath) {
    // Whether it draws is asked only of the few windows that matter, not of every new one.
    if (mStack.kindOf(window) == X11WindowStack::Kind::Unknown && mAsked.insert(window).second)
      ask(window, false);
    const auto [kept, added] = mKept.try_emplace(window);
    if (added) {
      redirect(window, true);
    } else {
      kept->second.reset();
    }
  }
  std::optional<qint64> nextRelease;
  for (auto kept = mKept.begin(); kept != mKept.end();) {
    if (beneath.contains(kept->first)) {
      ++kept;
      continue;
    }
    const qint64 since = kept->second.value_or(now);
    if (now - since >= kReleaseAfterMs) {
      redirect(kept->first, false);
      kept = mKept.erase(kept);
      continue;
    }
    kept->second = since;
    nextRelease = std::min(nextRelease.value_or(since + kReleaseAfterMs), since + kReleaseAfterMs);
    ++kept;
  }
  if (nextRelease) {
    mRelease.start(static_cast<int>(*nextRelease - now));
  } else {
    mRelease.stop();
  }
  xcb_flush(mConnection.get());
}

void X11RetainedContents::redirect(unsigned long window, bool keep) {
  // Unchecked: an error (a window gone meanwhile, one that takes no drawing) comes back as an
  // event, which handle() lets pass.
  const auto id = static_cast<xcb_window_t>(window);
  if (keep) {
    xcb_composite_redirect_window(mConnection.get(), id, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
  } else {
    xcb_composite_unredirect_window(mConnection.get(), id, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
  }
}

void X11RetainedContents::roundTrip() {
  xcb_connection_t *connection = mConnection.get();
  std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

void X11RetainedContents::keepBeneath(unsigned long ours, std::optional<QRect> announced) {
  mStack.follow(ours, announced);
  if (!announced) {
    apply();
    return;
  }
  // Every window mapped until now is known (a round trip, then its events read) and what shows
  // there redirected; a second round trip has the server do it before ours maps, over what the
  // windows beneath show now.
  roundTrip();
  woken();
  roundTrip();
  woken();
  // Withdrawn should ours never map there.
  QTimer::singleShot(kReleaseAfterMs, mNotifier.get(), [this, ours] {
    mStack.withdrawAnnouncement(ours);
    apply();
  });
}

void X11RetainedContents::stopKeepingBeneath(unsigned long ours) {
  mStack.unfollow(ours);
  apply();
}

void X11RetainedContents::catchUp() {
  // No round trip: behind a flood of events it would wait for them all to be read.
  mBehind = !read(kCatchUpBudgetMs);
  if (mBehind) mBatch.start(kBatchRestMs);
  apply();
}

bool X11RetainedContents::keepsAllShowingIn(const QRegion &area) const {
  if (mBehind) return false;
  for (const unsigned long window : mStack.showingIn(area)) {
    if (!mKept.contains(window)) return false;
  }
  return true;
}

}  // namespace vesk
