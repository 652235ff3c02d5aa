#pragma once

#include <QDialog>
#include <QUrl>

class QLabel;
class QPushButton;

namespace vesk {

// The small modal window that sends the user to a service's web site to grant Vesk access (Flickr,
// and Photobucket with its own service name). Its main button first opens the authorisation page
// in the browser and turns into "Finish"; pressing it again ends the window with Outcome::Finish.
// "Cancel", Escape and closing end it with Outcome::Cancel. GUI thread only.
class FlickrAuthorizationController : public QDialog {
  Q_OBJECT
 public:
  enum Outcome { Finish = 0, Cancel = 1 };

  explicit FlickrAuthorizationController(QWidget *parent = nullptr);
  // With the header naming `serviceName`.
  explicit FlickrAuthorizationController(const QString &serviceName, QWidget *parent = nullptr);

  void setServiceName(const QString &name);
  QString serviceName() const { return mServiceName; }
  void setAuthorizationURL(const QUrl &url) { mAuthorizationURL = url; }
  bool isAuthorizing() const { return mAuthorizing; }
  // Back to the first state: "Start", "Ready to authorize".
  void reset();

  // Runs the window modally; how it ended.
  Outcome run();

  void reject() override;

 private:
  void startContinueAuthorization();

  QLabel *mHeader = nullptr;
  QLabel *mAuthorizationStatus = nullptr;
  QPushButton *mStartContinueButton = nullptr;
  QPushButton *mCancelButton = nullptr;
  bool mAuthorizing = false;
  QUrl mAuthorizationURL;
  QString mServiceName;
};

}  // namespace vesk
