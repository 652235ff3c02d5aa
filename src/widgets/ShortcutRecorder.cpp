/*
 * A button-like widget that records a keyboard shortcut. It paints a capsule field holding a label
 * and a clear or snapback image, and turns mouse and key events into calls on a
 * ShortcutRecorderCell (mCell). The cell reports changes through delegate callbacks, which
 * repaint, refresh the accessible text and forward to this widget's own mDelegate. The widget
 * grabs the keyboard while recording. Two invisible buttons sit over the painted image so
 * assistive tools can press it. The cell's default environment checks system hot keys, collects
 * the application's menu shortcuts, shows warnings and beeps.
 */
#include "widgets/ShortcutRecorder.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QSet>

#include "platform/HotKeyProbe.h"
#include "platform/KeyTranslation.h"
#include "widgets/NamedImage.h"

// The art lives in a static library; referencing its initialiser keeps the linker from dropping it.
static void initRecorderArt() { Q_INIT_RESOURCE(recorder); }

namespace vesk {

namespace {

ShortcutRecorderCell::Environment defaultEnvironment(QWidget *owner) {
  ShortcutRecorderCell::Environment environment;
  environment.systemShortcut = [](std::int16_t code, std::uint32_t carbonFlags) {
    // A Taken or Free probe result maps straight across; Unknown, and any value the switch does
    // not list, ends as Unknown.
    switch (probeHotKey(code, carbonFlags)) {
      case HotKeyAvailability::Taken:
        return ShortcutRecorderCell::SystemAvailability::Taken;
      case HotKeyAvailability::Free:
        return ShortcutRecorderCell::SystemAvailability::Free;
      case HotKeyAvailability::Unknown:
        break;
    }
    return ShortcutRecorderCell::SystemAvailability::Unknown;
  };
  environment.menuShortcuts = &ShortcutRecorder::applicationMenuShortcuts;
  // `message` serves as both the box's title and its main text.
  environment.alert = [owner](const QString &message, const QString &informative) {
    QMessageBox box(QMessageBox::Warning, message, message, QMessageBox::Ok, owner);
    box.setInformativeText(informative);
    box.exec();
  };
  environment.beep = [] { QApplication::beep(); };
  return environment;
}

// The positional key code of a key event: from the X key code where there is one, else from the
// Latin-1 key Qt reports.
std::optional<int> keyCodeOf(const QKeyEvent &event) {
  // A scan code of 0 means no native code was reported. Such events, and those the X table cannot
  // map, fall back to Qt keys in the printable Latin-1 range 0x20 to 0xff. Anything else yields
  // nullopt.
  if (event.nativeScanCode() != 0) {
    if (auto code =
            KeyTranslation::keyCodeForX11KeyCode(event.nativeScanCode(), event.nativeModifiers())) {
      return code;
    }
  }
  if (event.key() >= 0x20 && event.key() <= 0xff) {
    return KeyTranslation::keyCodeForKeySym(std::uint32_t(event.key()));
  }
  return std::nullopt;
}

// Caps Lock counts as a modifier here, so pressing it updates the recorded flags instead of
// recording a key.
bool isModifierKey(int key) {
  return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt ||
         key == Qt::Key_Meta || key == Qt::Key_Super_L || key == Qt::Key_Super_R ||
         key == Qt::Key_AltGr || key == Qt::Key_CapsLock;
}

// A painted button of the field as a control of its own, for assistive tools only: the field
// paints it and takes the pointer.
class AccessibleOnlyButton : public QAbstractButton {
 public:
  AccessibleOnlyButton(const QString &name, QWidget *parent) : QAbstractButton(parent) {
    setAccessibleName(name);
    setToolTip(name);
    setFocusPolicy(Qt::NoFocus);
    // Transparent to the mouse and unable to take focus, so clicks and keys reach the field
    // underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent *) override {}
};

QPainterPath capsule(const QRectF &rect) {
  QPainterPath path;
  // A radius of half the shorter side makes both ends semicircles.
  const double radius = std::min(rect.width(), rect.height()) / 2;
  path.addRoundedRect(rect, radius, radius);
  return path;
}

}  // namespace

ShortcutRecorder::ShortcutRecorder(QWidget *parent, ShortcutRecorderCell::Environment environment)
    : QAbstractButton(parent),
      mCell(environment.alert || environment.systemShortcut ? std::move(environment)
                                                            : defaultEnvironment(this)) {
  // The static initialiser makes initRecorderArt run once per process, not once per recorder.
  static const bool artReady = (initRecorderArt(), true);
  Q_UNUSED(artReady);
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setMinimumSize(kMinimumWidth, kHeight);
  setMaximumHeight(kHeight);
  mCell.setDelegate({
      .isKeyCodeAndFlagsTaken =
          [this](std::int16_t code, std::uint32_t flags, QString &reason) {
            // With no delegate callback set, a combo is never reported as taken.
            return mDelegate.isKeyCodeAndFlagsTaken &&
                   mDelegate.isKeyCodeAndFlagsTaken(code, flags, reason);
          },
      .keyComboDidChange =
          [this](KeyCombo combo) {
            refreshAccessibleText();
            update();
            if (mDelegate.keyComboDidChange) mDelegate.keyComboDidChange(combo);
          },
      .recordingStateDidChange =
          [this](bool recording) {
            // Holding the keyboard lets the keys of the old hot key, and those a window manager
            // would take, reach the field.
            if (recording) {
              grabKeyboard();
            } else {
              releaseKeyboard();
            }
            refreshAccessibleText();
            update();
            if (mDelegate.recordingStateDidChange) mDelegate.recordingStateDidChange(recording);
          },
  });
  // A press through the accessibility interface (or the space bar) starts recording.
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (!mCell.isRecording()) {
      mCell.clickedLabel(isEnabled());
    }
  });
  // These are created after the delegate is set; placeButtons skips its work until they exist.
  mClearButton = new AccessibleOnlyButton(tr("Clear Shortcut"), this);
  mSnapbackButton = new AccessibleOnlyButton(tr("Use Old Shortcut"), this);
  for (QAbstractButton *button : {mClearButton, mSnapbackButton}) {
    // Both buttons make the same call; which action it takes is up to the cell.
    connect(button, &QAbstractButton::clicked, this, [this] {
      mCell.clickedButton();
      update();
    });
  }
  refreshAccessibleText();
}

void ShortcutRecorder::setAutosaveName(const QString &name) {
  // The name is set before loading, so the combo saved under this name is the one read.
  mCell.setAutosaveName(name);
  mCell.loadKeyCombo();
}

ShortcutRecorder::~ShortcutRecorder() {
  // A recorder destroyed while still recording would otherwise keep holding the keyboard.
  if (mCell.isRecording()) {
    releaseKeyboard();
  }
}

void ShortcutRecorder::setKeyCombo(KeyCombo combo) { mCell.setKeyCombo(combo); }

void ShortcutRecorder::setIsRecording(bool recording) {
  // Asking for the current state again does nothing here.
  if (recording != mCell.isRecording()) {
    mCell.setIsRecording(recording);
  }
}

namespace {

// The name the recorder gives the key of a menu shortcut: from the key table where the key is on a
// US keyboard, else the character itself (a shortcut on Ö).
std::optional<QString> menuKeyName(int key) {
  // Keys in the Latin-1 range use the recorder's own key names when the key table knows them.
  // Other keys fall back to their character, uppercased, so a shortcut on ö reads Ö.
  if (key >= 0x20 && key <= 0xff) {
    if (const auto code = KeyTranslation::keyCodeForKeySym(std::uint32_t(key))) {
      return ShortcutRecorderCell::stringForKeyCode(*code);
    }
  }
  if (const auto typed =
          KeyTranslation::characterForKeySym(key <= 0xff ? std::uint32_t(key) : 0x1000000u + key)) {
    return QString::fromUcs4(&*typed, 1).toUpper();
  }
  return std::nullopt;
}

// Depth first, each item's submenu before the item itself.
void collectShortcuts(const QList<QAction *> &actions,
                      std::vector<ShortcutRecorderCell::MenuShortcut> &shortcuts,
                      QSet<const QMenu *> &walked) {
  // `walked` stops a menu reached twice, or through a cycle, from being collected again.
  for (QAction *action : actions) {
    if (QMenu *submenu = action->menu(); submenu != nullptr && !walked.contains(submenu)) {
      walked.insert(submenu);
      collectShortcuts(submenu->actions(), shortcuts, walked);
    }
    const QKeySequence sequence = action->shortcut();
    if (sequence.isEmpty()) {
      continue;
    }
    // Only the first key of a multi-key sequence is recorded.
    const QKeyCombination combination = sequence[0];
    if (const auto name = menuKeyName(int(combination.key()))) {
      shortcuts.push_back(
          {*name, KeyTranslation::cocoaFlagsForQtModifiers(combination.keyboardModifiers()),
           action->text().remove(u'&')});
    }
  }
}

}  // namespace

std::vector<ShortcutRecorderCell::MenuShortcut> ShortcutRecorder::applicationMenuShortcuts() {
  // The menu bars and the menus that are no other menu's submenu are the roots of the walk.
  const QWidgetList widgets = QApplication::allWidgets();
  QSet<const QMenu *> submenus;
  for (QWidget *widget : widgets) {
    if (qobject_cast<QMenu *>(widget) != nullptr || qobject_cast<QMenuBar *>(widget) != nullptr) {
      for (QAction *action : widget->actions()) {
        if (action->menu() != nullptr) submenus.insert(action->menu());
      }
    }
  }
  std::vector<ShortcutRecorderCell::MenuShortcut> shortcuts;
  QSet<const QMenu *> walked;
  for (QWidget *widget : widgets) {
    auto *menu = qobject_cast<QMenu *>(widget);
    const bool root = qobject_cast<QMenuBar *>(widget) != nullptr ||
                      (menu != nullptr && !submenus.contains(menu));
    // Menu bars are always roots. A root menu already walked as a submenu of an earlier root is
    // skipped, so its shortcuts appear once.
    if (root && (menu == nullptr || !walked.contains(menu))) {
      if (menu != nullptr) walked.insert(menu);
      collectShortcuts(widget->actions(), shortcuts, walked);
    }
  }
  return shortcuts;
}

QSize ShortcutRecorder::sizeHint() const { return QSize(160, kHeight); }

QRectF ShortcutRecorder::buttonRect() const {
  const bool recording = mCell.isRecording();
  // There is no button when not recording and the field is empty or disabled; the empty rect also
  // hides the clear button in placeButtons.
  if (!recording && (mCell.isEmpty() || !isEnabled())) {
    return {};
  }
  const QImage image =
      NamedImage::load(recording ? QStringLiteral("Snapback") : QStringLiteral("RemoveShortcut"));
  // If the image is missing, the button is 14 by 14; otherwise it takes the image's logical size,
  // its pixel size divided by its ratio.
  const QSizeF size =
      image.isNull() ? QSizeF(14, 14) : QSizeF(image.size()) / image.devicePixelRatio();
  // The button sits 2 from the right edge while recording and 4 otherwise, centred vertically.
  const double inset = recording ? 2 : 4;
  return QRectF(width() - size.width() - inset, (height() - size.height()) / 2, size.width(),
                size.height());
}

// The whole widget counts as the button for QAbstractButton's own hit tests.
bool ShortcutRecorder::hitButton(const QPoint &pos) const { return rect().contains(pos); }

void ShortcutRecorder::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The half-pixel inset puts the 1-pixel outline on pixel centres, so it draws crisp.
  const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const bool recording = mCell.isRecording();
  const QRectF button = buttonRect();
  QRectF field = frame;
  if (recording) {
    const QColor base = palette().color(QPalette::Highlight);
    QLinearGradient gradient(frame.topLeft(), frame.bottomLeft());
    QColor dark = base.darker(125), light = base.lighter(125);
    dark.setAlphaF(0.9f);
    light.setAlphaF(0.9f);
    gradient.setColorAt(0, light);
    gradient.setColorAt(1, dark);
    painter.fillPath(capsule(frame), gradient);
    if (mMouseInsideButton) {
      painter.fillPath(capsule(frame), QColor(0, 0, 0, mMouseDown ? 102 : 51));
    }
    // While recording, the white field shrinks inside the tinted capsule and leaves a strip on the
    // right for the snapback image.
    field = QRectF(frame.x() + 2, frame.y() + 2, frame.width() - 19, frame.height() - 4);
  }
  painter.fillPath(capsule(field), Qt::white);
  if (!recording) {
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.drawPath(capsule(field));
  }
  if (!button.isEmpty()) {
    QString name = recording ? QStringLiteral("Snapback") : QStringLiteral("RemoveShortcut");
    if (!recording) {
      // The image reads Pressed only when the button is both hovered and held down, Rollover when
      // either is true, and plain otherwise.
      name += mMouseInsideButton && mMouseDown     ? QStringLiteral("Pressed")
              : (mMouseInsideButton || mMouseDown) ? QStringLiteral("Rollover")
                                                   : QString();
    }
    const QImage image = NamedImage::load(name, devicePixelRatioF());
    // If a variant image is missing, the plain RemoveShortcut image is drawn instead.
    painter.drawImage(button, image.isNull() ? NamedImage::load(QStringLiteral("RemoveShortcut"),
                                                                devicePixelRatioF())
                                             : image);
  }
  const bool grey = recording || mCell.isEmpty();
  QFont font = this->font();
  font.setPointSizeF(grey ? 11 : 10);
  painter.setFont(font);
  painter.setPen(grey ? palette().color(QPalette::Disabled, QPalette::Text) : QColor(Qt::black));
  const double rightInset = button.isEmpty() ? 0 : button.width();
  const QRectF label(6, 0, width() - 12 - rightInset, height());
  const QString text = painter.fontMetrics().elidedText(
      mCell.labelText(isEnabled(), recording && mMouseInsideButton), Qt::ElideRight,
      int(label.width()));
  painter.drawText(label, Qt::AlignCenter, text);
}

void ShortcutRecorder::mousePressEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton) {
    return;
  }
  // mMouseDown is true only for a press that began on the button image.
  mMouseDown = buttonRect().contains(event->position());
  mMouseInsideButton = mMouseDown;
  update();
}

void ShortcutRecorder::mouseMoveEvent(QMouseEvent *event) {
  const bool inside = buttonRect().contains(event->position());
  if (inside != mMouseInsideButton) {
    mMouseInsideButton = inside;
    update();
  }
}

void ShortcutRecorder::mouseReleaseEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton) {
    return;
  }
  mMouseDown = false;
  const QRectF button = buttonRect();
  mMouseInsideButton = button.contains(event->position());
  // A release over the button triggers it. A release elsewhere inside the widget, when not
  // recording, clicks the label. A release outside the widget does nothing.
  if (mMouseInsideButton) {
    mCell.clickedButton();
  } else if (rect().contains(event->position().toPoint()) && !mCell.isRecording()) {
    mCell.clickedLabel(isEnabled());
  }
  if (isEnabled()) {
    setFocus(Qt::MouseFocusReason);
  }
  update();
}

void ShortcutRecorder::keyPressEvent(QKeyEvent *event) {
  if (!mCell.isRecording()) {
    QAbstractButton::keyPressEvent(event);
    return;
  }
  // A lone modifier key only updates the flags. They come from the live keyboard state, not the
  // event, so they include this key after a press and drop it after a release.
  if (isModifierKey(event->key())) {
    mCell.flagsChanged(
        KeyTranslation::cocoaFlagsForQtModifiers(QGuiApplication::queryKeyboardModifiers()));
    update();
    return;
  }
  const std::optional<int> code = keyCodeOf(*event);
  const std::uint32_t flags = KeyTranslation::cocoaFlagsForQtModifiers(event->modifiers());
  // A key with no code is passed as -1, with the last argument set to true.
  mCell.performKeyEquivalent(flags, code.value_or(-1), !code.has_value());
  update();
}

void ShortcutRecorder::keyReleaseEvent(QKeyEvent *event) {
  // Other key releases go to the base class, which finishes a space-bar click.
  if (mCell.isRecording() && isModifierKey(event->key())) {
    mCell.flagsChanged(
        KeyTranslation::cocoaFlagsForQtModifiers(QGuiApplication::queryKeyboardModifiers()));
    update();
    return;
  }
  QAbstractButton::keyReleaseEvent(event);
}

void ShortcutRecorder::resizeEvent(QResizeEvent *event) {
  QAbstractButton::resizeEvent(event);
  // The button's rect depends on the width, so both buttons are placed again.
  placeButtons();
  update();
}

void ShortcutRecorder::changeEvent(QEvent *event) {
  QAbstractButton::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) {
    // The label text depends on whether the widget is enabled.
    refreshAccessibleText();
  }
}

void ShortcutRecorder::refreshAccessibleText() {
  // The same label serves as the accessible description and the button text that assistive tools
  // read.
  setAccessibleDescription(mCell.labelText(isEnabled(), false));
  setText(mCell.labelText(isEnabled(), false));
  placeButtons();
}

void ShortcutRecorder::placeButtons() {
  if (mClearButton == nullptr) {
    return;  // still being built
  }
  // Both buttons share the painted button's rect; only the one for the current mode is visible.
  const QRect button = buttonRect().toAlignedRect();
  const bool recording = mCell.isRecording();
  mClearButton->setGeometry(button);
  mSnapbackButton->setGeometry(button);
  mClearButton->setVisible(!recording && !button.isEmpty());
  mSnapbackButton->setVisible(recording);
}

}  // namespace vesk
