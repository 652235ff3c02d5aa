#pragma once

#include <QAbstractButton>

#include "widgets/ShortcutRecorderCell.h"

namespace vesk {

// The capsule field in which the user records a global keyboard shortcut: a click starts
// recording, a key with Command, Option or Control (Ctrl, Alt or Super) ends it, Escape or
// Backspace alone cancels, the button at the right end clears the combination (or, while recording,
// keeps the old one). While recording the field holds the keyboard, so the keys reach it even when
// a hot key or the window manager would take them. The taken check asks the delegate, then whether
// another X client holds the combination, then the program's menus. GUI thread.
class ShortcutRecorder : public QAbstractButton {
  Q_OBJECT
 public:
  using KeyCombo = ShortcutRecorderCell::KeyCombo;
  using Delegate = ShortcutRecorderCell::Delegate;

  static constexpr int kHeight = 22;
  static constexpr int kMinimumWidth = 50;

  // Without an environment: the X11 hot-key probe, the program's menus, a warning box and a beep.
  explicit ShortcutRecorder(QWidget *parent = nullptr,
                            ShortcutRecorderCell::Environment environment = {});
  ~ShortcutRecorder() override;

  void setDelegate(Delegate delegate) { mDelegate = std::move(delegate); }
  ShortcutRecorderCell &cell() { return mCell; }

  KeyCombo keyCombo() const { return mCell.keyCombo(); }
  void setKeyCombo(KeyCombo combo);
  bool isRecording() const { return mCell.isRecording(); }
  void setIsRecording(bool recording);
  QString keyComboString() const { return mCell.keyComboString(); }
  // Names the combination's place in the user defaults and takes back what was saved there.
  void setAutosaveName(const QString &name);
  QString autosaveName() const { return mCell.autosaveName(); }

  // The painted buttons at the right end, as controls assistive tools can press: "Clear Shortcut"
  // (not recording) and "Use Old Shortcut" (recording).
  QAbstractButton *clearButton() const { return mClearButton; }
  QAbstractButton *snapbackButton() const { return mSnapbackButton; }

  // The default environment's menu lookup: every shortcut of the program's menus.
  static std::vector<ShortcutRecorderCell::MenuShortcut> applicationMenuShortcuts();

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void keyReleaseEvent(QKeyEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void changeEvent(QEvent *event) override;
  bool hitButton(const QPoint &pos) const override;

 private:
  QRectF buttonRect() const;
  void refreshAccessibleText();
  void placeButtons();

  ShortcutRecorderCell mCell;
  Delegate mDelegate;
  bool mMouseDown = false;
  bool mMouseInsideButton = false;
  QAbstractButton *mClearButton = nullptr;     // owned by this widget
  QAbstractButton *mSnapbackButton = nullptr;  // owned by this widget
};

}  // namespace vesk
