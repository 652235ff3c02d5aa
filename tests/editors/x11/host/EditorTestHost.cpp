// A small stand-in for the application controller: opens one image editor on a capture file and
// carries what the editor hands over to the sharing core, with the folder and clipboard
// destinations. The end-to-end test drives it as a user would and reads its standard output:
//   CANVAS x y w h   the canvas on screen (X11 pixels), once the editor is shown
//   SHARED <link>    a share completed
//   FAILED <text>    a share failed
//   DONE             the editor was closed without sharing
//   TOOL <name>      the palette's tool, by its accessible name: at the start and at each choice
//   KEY <text>       a key press reached a window (said before the window handles it, in the
//                    same turn of the event loop: anything the host does later sees it handled)
//   RELEASE          a mouse button's release reached a window (likewise)
#include <QAbstractButton>
#include <QApplication>
#include <QCommandLineParser>
#include <QKeyEvent>
#include <QTimer>
#include <cstdio>

#include "core/NotificationNames.h"
#include "destinations/BuiltinDestinations.h"
#include "destinations/copy/CopyProfile.h"
#include "destinations/file/FileProfile.h"
#include "destinations/hostora/HostoraProfile.h"
#include "editors/canvas/ImageEditorView.h"
#include "editors/controller/ImageEditorController.h"
#include "editors/controller/ToolPalette.h"
#include "editors/frame/ClippingEditorDelegate.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "sharing/ButtonConfigManager.h"
#include "sharing/ProfileLoader.h"
#include "sharing/ProfileManager.h"
#include "sharing/ShareHandlerBase.h"
#include "sharing/ShareHandlerRegistry.h"
#include "sharing/ShareManager2.h"

namespace {

using namespace vesk;

void say(const QString &line) {
  std::printf("%s\n", qPrintable(line));
  std::fflush(stdout);
}

class HostController final : public ClippingEditorDelegate {
 public:
  HostController(ProfileManager &profiles, ShareManager2 &manager) : mProfiles(profiles), mManager(manager) {}

  void open(const CaptureInfo::Ptr &capture, QPointF origin) {
    mEditor = ImageEditorController::initWithCapture(capture, origin, this);
    ToolPalette *palette = mEditor->toolPalette();
    const auto sayTool = [palette](EditorTool tool) {
      say(QStringLiteral("TOOL ") + palette->toolButton(tool)->accessibleName());
    };
    if (const std::optional<EditorTool> tool = palette->selectedTool()) sayTool(*tool);
    QObject::connect(palette, &ToolPalette::toolChosen, palette, sayTool);
    // Reported once the window manager has placed the window.
    QTimer::singleShot(500, [this] {
      if (!mEditor) return;
      const ImageEditorView *canvas = mEditor->canvas();
      const QPoint topLeft = canvas->mapToGlobal(QPoint(0, 0));
      say(QStringLiteral("CANVAS %1 %2 %3 %4")
              .arg(topLeft.x()).arg(topLeft.y()).arg(canvas->width()).arg(canvas->height()));
    });
  }

  void shareCapture(const CaptureInfo::Ptr &capture, const QString &profileGUID, bool isDirty,
                    ClippingEditorController *sender) override {
    sender->close();
    capture->setIsDirty(isDirty);
    if (const Profile::Ptr profile = mProfiles.profileForGUID(profileGUID)) {
      capture->setProfileDictionary(ProfileManager::dictionaryFromProfile(*profile));
    }
    release(sender);
    mManager.share(capture);
  }

  void editorDoneWithFilePath(const QString &, ClippingEditorController *sender) override {
    sender->close();
    release(sender);
    say(QStringLiteral("DONE"));
  }

  ProfileManager &profileManager() override { return mProfiles; }
  void displayToastWithTitle(const QString &title, const QString &description) override {
    say(QStringLiteral("TOAST %1: %2").arg(title, description));
  }

 private:
  void release(ClippingEditorController *sender) {
    if (mEditor.get() == sender) {
      // Deleted after the editor's own call has returned.
      QTimer::singleShot(0, [editor = mEditor.release()] { delete editor; });
    }
  }

  ProfileManager &mProfiles;
  ShareManager2 &mManager;
  std::unique_ptr<ImageEditorController> mEditor;
};

// Says which input has reached the editor's windows, so the test acts on what the editor has taken.
class InputReporter final : public QObject {
 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (watched->isWidgetType() && event->spontaneous()) {
      if (event->type() == QEvent::KeyPress) say(QStringLiteral("KEY ") + static_cast<QKeyEvent *>(event)->text());
      if (event->type() == QEvent::MouseButtonRelease) say(QStringLiteral("RELEASE"));
    }
    return false;
  }
};

}  // namespace

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("VeskEditorHost"));
  QCommandLineParser parser;
  parser.addOption({"capture", "PNG file to edit", "path"});
  parser.addOption({"out", "folder of the Save button", "path"});
  parser.process(app);

  ProfileLoader loader;
  ShareHandlerRegistry registry;
  if (!registerBuiltinDestinations(loader, registry)) return 2;
  ProfileManager profiles(loader);
  auto save = std::make_shared<FileProfile>();
  save->setFilePath(parser.value("out"));
  save->setPromptForSaveLocation(false);
  const auto button = [&](const Profile::Ptr &profile, const QString &name, const char *icon) {
    ButtonModel model(profiles.registerShareProfile(profile));
    model.setName(name);
    model.setIconPath(QString::fromLatin1(icon));
    return model;
  };
  ButtonConfigManager::sharedButtonConfigManager().setButtons(
      {button(std::make_shared<HostoraProfile>(), QStringLiteral("Share via Hostora"), "bShare"),
       button(save, QStringLiteral("Save"), "bSave"),
       button(CopyProfile::defaultProfile(), QStringLiteral("Copy"), "bCopy")});

  ShareManager2 manager(profiles, registry,
                        [](const QString &message, const QString &title) { say("ALERT " + title + ": " + message); });
  NotificationCenter::defaultCenter().addObserver(QString::fromLatin1(SHShareCompletedSuccessfully),
                                                  [](const Notification &n) {
                                                    const auto capture = n.userInfo.value(ShareHandlerBase::kCaptureInfo).value<CaptureInfo::Ptr>();
                                                    const QString url = capture ? capture->url() : QString();
                                                    MainThread::run([url] { say("SHARED " + url); });
                                                  });
  NotificationCenter::defaultCenter().addObserver(QString::fromLatin1(SHShareFailed), [](const Notification &n) {
    const QString text = n.userInfo.value(ShareHandlerBase::kError).toMap().value("errorMessage").toString();
    MainThread::run([text] { say("FAILED " + text); });
  });

  InputReporter inputReporter;
  app.installEventFilter(&inputReporter);
  HostController controller(profiles, manager);
  auto capture = CaptureInfo::create();
  capture->setFilePath(parser.value("capture"));
  capture->setSize(QImage(parser.value("capture")).size());
  controller.open(capture, QPointF(200, 150));
  return app.exec();
}
