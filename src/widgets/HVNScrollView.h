#pragma once

#include <QScrollArea>

namespace vesk {

// A scroll area whose scroll bars are HVNScrollers.
class HVNScrollView : public QScrollArea {
  Q_OBJECT
 public:
  explicit HVNScrollView(QWidget *parent = nullptr);
};

}  // namespace vesk
