#pragma once

#include <QWidget>
#include <memory>
#include <thread>

#include "sharing/ProfileViewControllerBase.h"

class QComboBox;
class QPushButton;

namespace vesk {

// The base of the setup panes of web destinations authorised on the service's own site (Flickr,
// Photobucket): the view, built on first use, with the parts every such pane has, and the thread
// the authorisation's network calls run on while its window is up. GUI thread.
class WebAccountPane : public ProfileViewControllerBase {
 public:
  // The clipboard pop-up's item tags.
  static constexpr int kTagLink = 50;
  static constexpr int kTagEmbed = 51;

  ~WebAccountPane() override;

  QWidget *view() override;

  bool authorized() const { return mAuthorized; }

 protected:
  WebAccountPane();
  // Builds mView and the parts below.
  virtual void buildView() = 0;

  std::unique_ptr<QWidget> mView;
  QPushButton *mAuthorizeButton = nullptr;
  QComboBox *mClipboardContentsPop = nullptr;
  bool mAuthorized = false;
  std::jthread mAuthorization;
};

}  // namespace vesk
