#include "widgets/DesktopLinks.h"

#include <QMessageBox>

#include "core/Localization.h"
#include "log/HVLog.h"
#include "platform/DesktopOpener.h"
#include "platform/MainThread.h"
#include "widgets/WindowTitles.h"

namespace vesk::DesktopLinks {

namespace {

// The address's host and path only: a sign-in's query may hold a token.
QString addressForLog(const QUrl &url) {
  return url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

// Whether the user is to be told that nothing opened `target`; logged either way. A program that
// ran a while and then ended in failure had the target (a viewer that showed it and crashed
// later): the user saw it, and hears nothing of it now.
bool nothingOpened(const std::expected<void, DesktopOpener::Error> &opened, const char *program,
                   const QString &target) {
  if (opened) return false;
  if (opened.error().kind == DesktopOpener::Error::Kind::EndedLater) {
    HVLogWithPrefix(LogCategory::Normal, "The %s that opened %s ended in failure: %s", program,
                    qPrintable(target), qPrintable(opened.error().text));
    return false;
  }
  HVLogWithPrefix(LogCategory::Error, "No %s opened %s: %s", program, qPrintable(target),
                  qPrintable(opened.error().text));
  return true;
}

void showNotOpened(const QString &windowName, const QString &message, const QString &where) {
  auto *alert = new QMessageBox(QMessageBox::Warning, QString(), message, QMessageBox::Ok);
  WindowTitles::name(*alert, windowName);
  alert->setInformativeText(where);
  alert->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  alert->setWindowModality(Qt::ApplicationModal);
  alert->setAttribute(Qt::WA_DeleteOnClose);
  alert->open();
}

}  // namespace

void openWebPage(const QUrl &url) {
  MainThread::run([url] {
    DesktopOpener::open(url, [url](const std::expected<void, DesktopOpener::Error> &opened) {
      if (!nothingOpened(opened, "web browser", addressForLog(url))) return;
      showNotOpened(QStringLiteral("BrowserUnavailable"),
                    veskText("Vesk could not open a web browser."),
                    veskText("To see this page, open this address in a web browser:") +
                        QStringLiteral("\n\n") + url.toString());
    });
  });
}

void openFile(const QString &path) {
  MainThread::run([path] {
    DesktopOpener::open(
        QUrl::fromLocalFile(path), [path](const std::expected<void, DesktopOpener::Error> &opened) {
          if (!nothingOpened(opened, "program", path)) return;
          showNotOpened(QStringLiteral("FileNotOpened"),
                        veskText("Vesk could not open the file."),
                        veskText("No program on this desktop opened it. The file is here:") +
                            QStringLiteral("\n\n") + path);
        });
  });
}

}  // namespace vesk::DesktopLinks
