// The kit's keyboard: the shown focus of a panel that never takes the keys, Tab across the windows
// of one place to work in, the painted buttons' focus ring and Return, and form fields' edits
// however they are made (offscreen).
#include "support/PixelSample.h"
#include "support/Wait.h"
#include "widgets/BorderlessWindow.h"
#include "widgets/FieldEdits.h"
#include "widgets/FocusRing.h"
#include "widgets/PanelKeyboard.h"
#include "widgets/VeskButton.h"
#include "widgets/WindowFocusChain.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace vesk {
namespace {

QKeyEvent key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool repeat = false) {
  return QKeyEvent(QEvent::KeyPress, k, modifiers, QString(), repeat);
}

// A panel of five buttons, as the capture-type panel has: image, video, webcam, redo, cancel.
class PanelKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 5; ++i) {
      auto *button = new VeskButton(&panel);
      button->setAccessibleName(names[i]);
      QObject::connect(button, &QAbstractButton::clicked, button, [this, i] { pressed << names[i]; });
      buttons.emplace_back(button);
    }
    keyboard.setButtons(buttons);
  }
  QString shown() const { return keyboard.current() ? keyboard.current()->accessibleName() : QString(); }

  const QStringList names{"Image", "Video", "Webcam", "Redo", "Cancel"};
  BorderlessWindow panel;
  std::vector<QPointer<VeskButton>> buttons;
  PanelKeyboard keyboard;
  QStringList pressed;
};

TEST_F(PanelKeys, TabAndArrowsMoveTheShownFocusPastHiddenAndDisabledButtonsAndWrap) {
  buttons[2]->hide();          // no webcam
  buttons[3]->setEnabled(false);
  keyboard.showFirst();
  EXPECT_EQ(shown(), "Image");
  EXPECT_TRUE(buttons[0]->focusShown());
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char *then;
  } steps[] = {
      {Qt::Key_Tab, Qt::NoModifier, "Video"},     {Qt::Key_Tab, Qt::NoModifier, "Cancel"},
      {Qt::Key_Right, Qt::NoModifier, "Image"},   {Qt::Key_Left, Qt::NoModifier, "Cancel"},
      {Qt::Key_Up, Qt::NoModifier, "Video"},      {Qt::Key_Backtab, Qt::ShiftModifier, "Image"},
      {Qt::Key_Tab, Qt::ShiftModifier, "Cancel"}, {Qt::Key_Down, Qt::NoModifier, "Image"},
  };
  for (const auto &step : steps) {
    QKeyEvent event = key(step.key, step.modifiers);
    EXPECT_TRUE(keyboard.handleKey(event));
    EXPECT_EQ(shown(), step.then);
  }
  // One button shows the ring at a time.
  EXPECT_EQ(std::count_if(buttons.begin(), buttons.end(), [](const auto &b) { return b->focusShown(); }), 1);
  // Keys that are not the panel's pass.
  QKeyEvent other = key(Qt::Key_A);
  EXPECT_FALSE(keyboard.handleKey(other));
  QKeyEvent controlTab = key(Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_FALSE(keyboard.handleKey(controlTab));
}

TEST_F(PanelKeys, ReturnEnterAndSpacePressTheShownButtonOnceAHeldKeyOnce) {
  keyboard.showFirst();
  for (const auto &[k, modifiers] : {std::pair{Qt::Key_Return, Qt::NoModifier},
                                     std::pair{Qt::Key_Enter, Qt::KeypadModifier},
                                     std::pair{Qt::Key_Space, Qt::NoModifier}}) {
    QKeyEvent event = key(k, modifiers);
    EXPECT_TRUE(keyboard.handleKey(event));
  }
  QKeyEvent held = key(Qt::Key_Return, Qt::NoModifier, true);
  EXPECT_TRUE(keyboard.handleKey(held));
  EXPECT_EQ(pressed, (QStringList{"Image", "Image", "Image"}));
  // The shown button went away (disabled once pressed): Return presses the first that can be.
  buttons[0]->setEnabled(false);
  QKeyEvent again = key(Qt::Key_Return);
  keyboard.handleKey(again);
  EXPECT_EQ(pressed.last(), "Video");
  keyboard.clear();
  EXPECT_EQ(keyboard.current(), nullptr);
  EXPECT_FALSE(buttons[1]->focusShown());
}

TEST(VeskButtonKeys, ReturnAndEnterPressItAndTheRingIsDrawnWhileTheFocusIsShown) {
  BorderlessWindow window;
  window.resize(60, 40);
  auto *button = new VeskButton(&window);
  button->setGeometry(5, 5, 40, 30);
  int clicks = 0;
  QObject::connect(button, &QAbstractButton::clicked, button, [&clicks] { ++clicks; });
  int expected = 0;
  for (const auto &[k, modifiers] : {std::pair{Qt::Key_Return, Qt::NoModifier},
                                     std::pair{Qt::Key_Enter, Qt::KeypadModifier}}) {
    QKeyEvent event = key(k, modifiers);
    QCoreApplication::sendEvent(button, &event);
    // Pressed as a click is shown: released after a moment.
    ++expected;
    EXPECT_TRUE(test::waitFor([&] { return clicks == expected; })) << clicks;
  }

  const QImage plain = button->grab().toImage();
  button->setFocusShown(true);
  const QImage ringed = button->grab().toImage();
  // The ring's colour on the left edge, inside the button; nothing of it without the focus.
  const int middle = ringed.height() / 2;
  EXPECT_TRUE(test::pixelNear(ringed, 1, middle, FocusRing::kColor, 40));
  EXPECT_FALSE(test::pixelNear(plain, 1, middle, FocusRing::kColor, 40));
}

// An editor, its palette and its share row: three windows Tab runs through.
TEST(WindowFocusChain, TabLeavesAWindowAtItsLastControlForTheNextWindowsFirstAndBack) {
  BorderlessWindow editor, palette, row, hidden;
  WindowFocusChain chain;
  chain.setWindows({&editor, &palette, &hidden, &row});
  const auto control = [](QWidget &window, const QString &name) {
    auto *made = new QPushButton(name, &window);
    made->setAccessibleName(name);
    return made;
  };
  QPushButton *title = control(editor, "Title");
  QPushButton *canvas = control(editor, "Capture");
  QPushButton *arrow = control(palette, "Arrow");
  QPushButton *undo = control(palette, "Undo");
  control(hidden, "Hidden");
  QPushButton *save = control(row, "Save");
  QPushButton *cancel = control(row, "Cancel");
  undo->setEnabled(false);
  for (BorderlessWindow *window : {&editor, &palette, &row}) {
    window->setFocusChain(&chain);
    window->show();
  }
  EXPECT_EQ(WindowFocusChain::tabStops(palette), (std::vector<QWidget *>{arrow}));

  // Inside a window its own order goes on.
  title->setFocus();
  EXPECT_FALSE(chain.moveFocus(editor, true));
  canvas->setFocus();
  EXPECT_TRUE(chain.moveFocus(editor, true));
  EXPECT_EQ(palette.focusWidget(), arrow);
  EXPECT_TRUE(chain.moveFocus(palette, true));  // the hidden window is passed over
  EXPECT_EQ(row.focusWidget(), save);
  cancel->setFocus();
  EXPECT_TRUE(chain.moveFocus(row, true));       // after the last window, the first again
  EXPECT_EQ(editor.focusWidget(), title);
  title->setFocus();
  EXPECT_TRUE(chain.moveFocus(editor, false));   // Shift+Tab: the last control before
  EXPECT_EQ(row.focusWidget(), cancel);
  QApplication::processEvents();
  EXPECT_EQ(QApplication::activeWindow(), &row);

  // Through the window's own Tab handling.
  QApplication::setActiveWindow(&row);
  cancel->setFocus();
  QKeyEvent tab = key(Qt::Key_Tab);
  QCoreApplication::sendEvent(cancel, &tab);
  EXPECT_EQ(editor.focusWidget(), title);
}

TEST(FieldEdits, TypingAndAnAssistiveToolsTextAreEditsTheProgramsOwnTextIsNot) {
  QWidget form;
  auto *field = new QLineEdit(&form);
  QStringList edits;
  FieldEdits::onUserEdit(*field, &form, [&edits](const QString &text) { edits << text; });

  FieldEdits::load(*field, QStringLiteral("Save"));
  EXPECT_TRUE(edits.isEmpty());
  EXPECT_EQ(field->text(), "Save");

  QTest::keyClicks(field, QStringLiteral("d"));
  // What AT-SPI's EditableText does: the field's accessible interface sets the text.
  QAccessibleInterface *face = QAccessible::queryAccessibleInterface(field);
  ASSERT_NE(face, nullptr);
  ASSERT_NE(face->editableTextInterface(), nullptr);
  face->editableTextInterface()->replaceText(0, int(field->text().size()), QStringLiteral("To Desktop"));
  EXPECT_EQ(edits, (QStringList{"Saved", "To Desktop"}));
  EXPECT_EQ(field->text(), "To Desktop");
}

}  // namespace
}  // namespace vesk
