#pragma once

#include <QWidget>

namespace vesk {

// Shown when Vesk is opened again while it runs: tells the user where the running program is.
class AlreadyRunningWindow : public QWidget {
  Q_OBJECT
 public:
  enum class Kind { Sun, StatusMenu };
  explicit AlreadyRunningWindow(Kind kind, QWidget *parent = nullptr);
  Kind kind() const { return mKind; }

 private:
  Kind mKind;
};

}  // namespace vesk
