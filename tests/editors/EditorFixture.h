/*
 * Provides a gtest fixture that opens one image editor on a 400×300 capture in a temporary home
 * and drives its canvas with synthetic mouse and key events. FakeEditorDelegate stands in for the
 * application controller and records the shares, finished file paths and toasts the editor
 * reports. WindowsShown records every top-level widget shown while it lives. SetUp must run before
 * open(): it clears the stored preferences, registers a Save and a Copy profile with their
 * buttons, and writes the capture file.
 */
#pragma once

#include <gtest/gtest.h>

#include "core/CaptureInfo.h"
#include "destinations/BuiltinDestinations.h"
#include "destinations/copy/CopyProfile.h"
#include "destinations/file/FileProfile.h"
#include "editors/canvas/ImageEditorView.h"
#include "editors/controller/EditorColorSettings.h"
#include "editors/controller/ImageEditorController.h"
#include "editors/frame/ClippingEditorDelegate.h"
#include "editors/model/ImageEditorModel.h"
#include "platform/UserDefaults.h"
#include "sharing/ButtonConfigManager.h"
#include "sharing/ProfileLoader.h"
#include "sharing/ProfileManager.h"
#include "sharing/ShareHandlerRegistry.h"
#include "support/TempHome.h"
#include "support/Wait.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <algorithm>
#include <memory>
#include <vector>

namespace vesk::test {

// The application controller's side of an editor, recording what the editor hands over.
class FakeEditorDelegate : public ClippingEditorDelegate {
 public:
  struct Share {
    CaptureInfo::Ptr capture;
    QString profileGUID;
    bool isDirty = false;
  };

  FakeEditorDelegate() {
    // Built-in destinations are registered into the loader before the ProfileManager is built from
    // it.
    EXPECT_TRUE(registerBuiltinDestinations(loader, handlers));
    profiles = std::make_unique<ProfileManager>(loader);
  }

  void shareCapture(const CaptureInfo::Ptr &capture, const QString &profileGUID, bool isDirty,
                    ClippingEditorController *) override {
    shares.push_back({capture, profileGUID, isDirty});
  }
  void editorDoneWithFilePath(const QString &filePath, ClippingEditorController *) override {
    done.append(filePath);
  }
  ProfileManager &profileManager() override { return *profiles; }
  void displayToastWithTitle(const QString &title, const QString &description) override {
    toasts.append(title + ": " + description);
  }
  bool needsUpdate() const override { return updateNeeded; }

  ProfileLoader loader;
  ShareHandlerRegistry handlers;
  std::unique_ptr<ProfileManager> profiles;
  std::vector<Share> shares;
  QStringList done;
  QStringList toasts;
  bool updateNeeded = false;
};

// The widgets shown while they were windows of their own, as long as it lives.
class WindowsShown : public QObject {
 public:
  WindowsShown() { qApp->installEventFilter(this); }
  ~WindowsShown() override { qApp->removeEventFilter(this); }
  bool contains(const QWidget *widget) const { return std::ranges::find(mShown, widget) != mShown.end(); }

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    // Only top-level windows are recorded, not child widgets being shown.
    if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow())
      mShown.push_back(static_cast<QWidget *>(watched));
    // Returning false lets every event continue to its target, so the filter only observes.
    return false;
  }

 private:
  std::vector<const QWidget *> mShown;
};

// One image editor on a capture file in a temporary home, with a Save and a Copy button, driven
// by synthetic mouse and key events on its canvas (offscreen).
class EditorFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The program's defaults live for the whole test program: start each test from none.
    for (const char *key : {"colorSettings", "fontSize", "fontFamilyName", "fontBackgroundColor"})
      UserDefaults::standard().removeObjectForKey(QString::fromLatin1(key));
    EditorColorSettings::reload();
    auto save = std::make_shared<FileProfile>();
    save->setFilePath(home.file("out"));
    save->setPromptForSaveLocation(false);
    saveGuid = delegate.profiles->registerShareProfile(save);
    copyGuid = delegate.profiles->registerShareProfile(CopyProfile::defaultProfile());
    ButtonModel saveButton(saveGuid), copyButton(copyGuid);
    saveButton.setName("Save");
    saveButton.setIconPath("bSave");
    copyButton.setName("Copy");
    copyButton.setIconPath("bCopy");
    // Save is placed before Copy, backed by the two profiles registered just above.
    ButtonConfigManager::sharedButtonConfigManager().setButtons({saveButton, copyButton});
    capturePath = home.file("capture.png");
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(QColor(200, 220, 240));
    ASSERT_TRUE(image.save(capturePath));
  }

  // Closes the editor while the delegate and temporary home it uses are still alive.
  void TearDown() override { editor.reset(); }

  CaptureInfo::Ptr newCapture() {
    auto capture = CaptureInfo::create();
    capture->setFilePath(capturePath);
    capture->setSize(QSizeF(400, 300));
    return capture;
  }

  // The editor as the user first meets it: shown, a few turns of the event loop after it is made.
  ImageEditorController &open() {
    // The capture is 400×300 to match the image SetUp saved at capturePath.
    editor = ImageEditorController::initWithCapture(newCapture(), QPointF(50, 50), &delegate);
    EXPECT_TRUE(test::waitUntil([&] { return editor->window()->isVisible(); })) << "not shown";
    return *editor;
  }

  ImageEditorView &canvas() { return *editor->canvas(); }
  ImageEditorModel &model() { return editor->model(); }
  UndoManager &undo() { return model().undoManager(); }

  // Mouse events go straight to the canvas, with the button state a real press would carry.
  void send(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons,
            Qt::KeyboardModifiers modifiers = {}) {
    // The global position is mapped from the canvas, so handlers that read either position agree.
    QMouseEvent event(type, QPointF(p), canvas().mapToGlobal(QPointF(p)), button, buttons, modifiers);
    QApplication::sendEvent(&canvas(), &event);
  }
  void press(QPoint p, Qt::KeyboardModifiers modifiers = {}) {
    send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, modifiers);
  }
  // mHeld reports the left button as still down during a drag, as a real move would.
  void moveTo(QPoint p) { send(QEvent::MouseMove, p, Qt::NoButton, mHeld ? Qt::LeftButton : Qt::NoButton); }
  void release(QPoint p, Qt::KeyboardModifiers modifiers = {}) {
    send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, modifiers);
  }
  void doubleClick(QPoint p) {
    click(p);
    // The sequence press, release, double-click, release follows the order in which real input
    // delivers a double-click.
    send(QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton);
    release(p);
  }
  void key(int qtKey, bool autoRepeat = false, QEvent::Type type = QEvent::KeyPress) {
    // Only Space carries text, because key handlers may look at the text as well as the key code.
    QKeyEvent event(type, qtKey, Qt::NoModifier, qtKey == Qt::Key_Space ? QStringLiteral(" ") : QString(),
                    autoRepeat);
    QApplication::sendEvent(&canvas(), &event);
  }
  void drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {}) {
    press(from, modifiers);
    mHeld = true;
    // Four steps from (0, 0) to (100, 40) move through (25, 10), (50, 20), (75, 30) and (100, 40)
    // before the release.
    for (int i = 1; i <= 4; ++i) moveTo(from + (to - from) * i / 4);
    mHeld = false;
    release(to, modifiers);
  }
  void click(QPoint p) {
    press(p);
    release(p);
  }

  TempHome home;
  FakeEditorDelegate delegate;
  QString saveGuid;
  QString copyGuid;
  QString capturePath;
  std::unique_ptr<ImageEditorController> editor;
  bool mHeld = false;
};

}  // namespace vesk::test
