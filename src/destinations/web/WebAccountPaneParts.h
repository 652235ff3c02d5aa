#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <thread>
#include <utility>

#include "platform/MainThread.h"

class QComboBox;
class QFormLayout;
class QHBoxLayout;
class QLabel;

namespace vesk {

// The parts the setup panes of web destinations authorised on the service's own site (Flickr,
// Photobucket) build the same way. GUI thread.
namespace WebAccountPaneParts {

// `widget`, with `name` as its accessible name and tooltip.
template <class Widget>
Widget *named(Widget *widget, const QString &name) {
  widget->setAccessibleName(name);
  widget->setToolTip(name);
  return widget;
}

// The "Clipboard" pop-up: "Link" (tagged `linkTag`) or "Embed Code" (tagged `embedTag`).
QComboBox *makeClipboardPopUp(int linkTag, int embedTag, QWidget *parent);
// "Help": a link to the page on setting up share buttons, opened in the browser.
QLabel *makeHelpLink(QWidget *parent);
// A row of `wide`, which takes the room, and `side` after it.
QHBoxLayout *makeRow(QWidget *wide, QWidget *side);
// Lays `pane` out: `form`, then `help` at the right, then the free room.
void layOut(QWidget *pane, QFormLayout *form, QWidget *help);

// Runs `authorize` on `thread` (the pane's, joinable while the authorisation runs), then hands
// its result to `finished` on the GUI thread while `view` still lives. The pane's going stops the
// thread (`authorize` is given its stop) before it joins it.
template <class Result>
void authorizeOnThread(std::jthread &thread, QWidget *view,
                       std::function<Result(std::stop_token)> authorize,
                       std::function<void(const Result &)> finished) {
  QPointer<QWidget> pane = view;
  thread =
      std::jthread([&thread, pane, authorize = std::move(authorize),
                    finished = std::move(finished)](std::stop_token stop) {
        const Result result = authorize(stop);
        MainThread::run([&thread, pane, finished, result] {
          if (!pane) return;
          thread.join();
          finished(result);
        });
      });
}

}  // namespace WebAccountPaneParts
}  // namespace vesk
