#include "platform/X11DisplayAtStart.h"

#include "platform/X11Access.h"

#include <QByteArray>
#include <QtGlobal>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace vesk {

namespace {

// What Qt said while it connected, held back until it is known whether it found a display: its
// words about a platform plugin that could not be loaded only mislead when there is no display.
struct HeldStartMessage {
  QtMsgType type;
  QByteArray category;
  QString text;
};

std::mutex gStartHeldMutex;
std::vector<HeldStartMessage> gStartHeld;
QtMessageHandler gQtHandlerBeforeStart = nullptr;

// Why no X server can be reached; nothing when one answers.
std::optional<QString> noDisplayToReach() {
  if (qgetenv("DISPLAY").isEmpty()) return QStringLiteral("DISPLAY is not set");
  const auto display = X11Access::openDisplay();
  if (display) return std::nullopt;
  return display.error();
}

void passOnHeldStartMessage(const HeldStartMessage &message) {
  const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
  gQtHandlerBeforeStart(message.type, context, message.text);
}

void onStartMessage(QtMsgType type, const QMessageLogContext &context, const QString &text) {
  if (type != QtFatalMsg) {
    std::lock_guard lock(gStartHeldMutex);
    gStartHeld.push_back({type, QByteArray(context.category), text});
    return;
  }
  if (const std::optional<QString> why = noDisplayToReach()) {
    std::fprintf(stderr,
                 "vesk: Vesk needs an X11 display: %s. Start Vesk in an X11 session, or set "
                 "DISPLAY to the X server to use.\n",
                 qPrintable(*why));
    // No core and no exit handlers: nothing of the program has started yet.
    std::_Exit(X11DisplayAtStart::kExitStatus);
  }
  std::vector<HeldStartMessage> held;
  {
    std::lock_guard lock(gStartHeldMutex);
    held.swap(gStartHeld);
  }
  for (const HeldStartMessage &message : held) passOnHeldStartMessage(message);
  gQtHandlerBeforeStart(type, context, text);
}

}  // namespace

X11DisplayAtStart::X11DisplayAtStart() {
  gQtHandlerBeforeStart = qInstallMessageHandler(&onStartMessage);
  mWatching = true;
}

void X11DisplayAtStart::end() {
  if (!std::exchange(mWatching, false)) return;
  qInstallMessageHandler(gQtHandlerBeforeStart);
  std::vector<HeldStartMessage> held;
  {
    std::lock_guard lock(gStartHeldMutex);
    held.swap(gStartHeld);
  }
  for (const HeldStartMessage &message : held) passOnHeldStartMessage(message);
}

}  // namespace vesk
