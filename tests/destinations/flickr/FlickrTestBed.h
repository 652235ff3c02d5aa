#pragma once

// What the Flickr destination's tests share: a temporary home whose settings point at the loopback
// fake of the service, a network that can be switched off, a browser that fetches the
// authorisation page, and a robot that presses the authorisation window's buttons.

#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QUuid>

#include "destinations/web/FlickrAuthorizationController.h"
#include "sharing/PasswordKeeper.h"
#include "sharing/ReachabilityChecker.h"
#include "platform/DesktopOpener.h"
#include "support/Screenshots.h"
#include "support/TempHome.h"
#include "support/destinations/FakeFlickrService.h"
#include "support/destinations/HostoraDestinationTestBed.h"

namespace vesk::test {

// A browser for the authorisation pages: fetches what it is told to open (when `fetches`), over
// TLS trusting the fake's authority, as a person's browser would load the page.
class PageFetchingBrowser {
 public:
  explicit PageFetchingBrowser(QString caFile) : mCAFile(std::move(caFile)) {
    DesktopOpener::setStandIn([this](const QUrl &url) {
      opened.append(url);
      if (fetches) fetch(url);
      return true;
    });
  }
  ~PageFetchingBrowser() { DesktopOpener::setStandIn({}); }

  bool fetch(const QUrl &url) const {
    return QProcess::execute(QStringLiteral("curl"),
                             {QStringLiteral("-s"), QStringLiteral("-f"), QStringLiteral("-o"),
                              QStringLiteral("/dev/null"), QStringLiteral("--cacert"), mCAFile,
                              url.toString(QUrl::FullyEncoded)}) == 0;
  }

  bool fetches = true;
  QList<QUrl> opened;

 private:
  QString mCAFile;
};

// Presses the authorisation window's buttons as the user would, from the GUI thread's event loop.
class AuthorizationRobot {
 public:
  enum class Plan {
    Grant,              // Start (the browser grants), then Finish
    FinishBeforeGrant,  // Start without granting, Finish (refused), OK, grant, Finish
    Cancel,             // Cancel at once
  };

  AuthorizationRobot(PageFetchingBrowser &browser, Plan plan) : mBrowser(browser), mPlan(plan) {
    if (plan == Plan::FinishBeforeGrant) mBrowser.fetches = false;
    QObject::connect(&mTimer, &QTimer::timeout, [this] { step(); });
    mTimer.start(20);
  }

  QStringList alerts;       // titles of the alerts shown
  QString alertScreenshot;  // where the first alert is kept for a person to look at
  QStringList headers;      // the windows' accessible button names seen, in order
  int windowsSeen = 0;

 private:
  static QPushButton *button(QWidget *window, const QString &name) {
    for (QPushButton *candidate : window->findChildren<QPushButton *>())
      if (candidate->accessibleName() == name && candidate->isVisible()) return candidate;
    return nullptr;
  }

  void step() {
    QWidget *modal = QApplication::activeModalWidget();
    if (auto *alert = qobject_cast<QMessageBox *>(modal)) {
      alerts.append(alert->text());
      if (!alertScreenshot.isEmpty()) saveScreenshot(*alert, alertScreenshot);
      if (!mBrowser.opened.isEmpty()) mBrowser.fetch(mBrowser.opened.last());
      alert->button(QMessageBox::Ok)->click();
      return;
    }
    auto *window = qobject_cast<FlickrAuthorizationController *>(modal);
    if (!window) return;
    if (window != mLastWindow) {
      mLastWindow = window;
      ++windowsSeen;
    }
    if (mPlan == Plan::Cancel) {
      if (QPushButton *cancel = button(window, QStringLiteral("Cancel"))) cancel->click();
      return;
    }
    if (QPushButton *start = button(window, QStringLiteral("Start"))) {
      headers.append(QStringLiteral("Start"));
      start->click();
    } else if (QPushButton *finish = button(window, QStringLiteral("Finish"))) {
      headers.append(QStringLiteral("Finish"));
      finish->click();
    }
  }

  PageFetchingBrowser &mBrowser;
  Plan mPlan;
  QTimer mTimer;
  QWidget *mLastWindow = nullptr;
};

inline QString uniqueUser(const QString &who) {
  return QStringLiteral("%1-%2").arg(who,
                                     QUuid::createUuid().toString(QUuid::WithoutBraces).left(8));
}

}  // namespace vesk::test
