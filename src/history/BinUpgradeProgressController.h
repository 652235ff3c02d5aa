#pragma once

#include <QWidget>

namespace vesk {

// The window the settings upgrade shows while it converts the metadata of old history items: a
// busy indicator, centred. GUI thread.
class BinUpgradeProgressController : public QWidget {
  Q_OBJECT
 public:
  explicit BinUpgradeProgressController(QWidget *parent = nullptr);

  // Centres the window and shows it in front.
  void showWindow();
};

}  // namespace vesk
