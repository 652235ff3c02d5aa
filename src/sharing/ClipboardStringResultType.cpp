/*
 * Puts the result's text on the clipboard from the GUI thread and waits; a missing key reads as
 * empty text and changes nothing.
 */
#include "sharing/ClipboardStringResultType.h"

#include <QClipboard>
#include <QGuiApplication>

#include "platform/MainThread.h"

namespace vesk {

void ClipboardStringResultType::handleResult(const QVariantMap &result) {
  const QString text = result.value(kClipboardContents).toString();
  if (text.isEmpty()) return;
  MainThread::run([text] { QGuiApplication::clipboard()->setText(text); }, MainThread::Wait::Yes);
}

}  // namespace vesk
