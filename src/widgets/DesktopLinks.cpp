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
      if (opened) return;
      HVLogWithPrefix(LogCategory::Error, "No web browser opened %s: %s",
                      qPrintable(addressForLog(url)), qPrintable(opened.error().text));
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
          if (opened) return;
          HVLogWithPrefix(LogCategory::Error, "No program opened %s: %s", qPrintable(path),
                          qPrintable(opened.error().text));
          showNotOpened(QStringLiteral("FileNotOpened"),
                        veskText("Vesk could not open the file."),
                        veskText("No program on this desktop opened it. The file is here:") +
                            QStringLiteral("\n\n") + path);
        });
  });
}

}  // namespace vesk::DesktopLinks
