#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <utility>

#include "platform/MainThread.h"

namespace vesk {

// Hands the reports of a setup pane's worker threads to the GUI thread, where each reaches the
// pane only while its view (owned by the pane) still exists. post() from any thread.
template <class Pane>
class PaneRelay {
 public:
  PaneRelay(Pane *pane, QWidget *view) : mPane(pane), mView(view) {}
  virtual ~PaneRelay() = default;

  void post(std::function<void(Pane &)> report) {
    MainThread::run([pane = mPane, view = mView, report = std::move(report)] {
      if (view) report(*pane);
    });
  }

 private:
  Pane *mPane;
  QPointer<QWidget> mView;
};

}  // namespace vesk
