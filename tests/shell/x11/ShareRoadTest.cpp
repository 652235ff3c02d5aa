// The whole road of the built program, driven as a user would: the capture hot key, a selection,
// "Capture an Image", an arrow drawn in the editor, a share button (the panel's and the editor's
// buttons clicked with the pointer where they show); then the shared file, the
// clipboard, the toast and the history item on disk. Also a share that fails, kill -9 in the
// middle of adding and sharing, and a recording ("Capture a Video") that opens in the preview and
// is saved or cancelled there.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <X11/Xlib.h>
#include <mutex>

#include "history/BinFileHelper.h"
#include "platform/PropertyList.h"
#include "support/MovieProbe.h"
#include "support/TableRows.h"
#include "support/Wait.h"
#include "support/net/LocalCertificateAuthority.h"
#include "support/net/LoopbackHttpServer.h"
#include "support/program/VeskDriver.h"

namespace {

using vesk::test::pauseFor;
using vesk::test::waitFor;

bool isRed(QRgb pixel) { return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60; }

class ShareRoad : public vesk::test::VeskDriver {
 protected:
  // The selection on screen and an arrow drawn across it, in the capture's own pixels.
  static constexpr QRect kSelection = kCaptureSelection;
  static constexpr QPoint kArrowFrom{60, 60};
  static constexpr QPoint kArrowTo{300, 200};

  QString outFolder() const { return home.filePath("Saved Captures"); }
  QString item(int number, const QString &extension) const {
    const QString name = QStringLiteral("%1").arg(number, 8, 10, QLatin1Char('0'));
    return historyDir() + "/" + name + "/" + name + "." + extension;
  }

  void drawArrow(QRect canvas) {
    ASSERT_EQ(atspi({"press", "Arrow"}), 0);
    // A press over AT-SPI clicks a moment later (Qt animates it): the tool is on once it shows so.
    ASSERT_TRUE(waitFor([&] { return shownControl("Arrow").checked; }));
    drag(canvas.topLeft() + kArrowFrom, canvas.topLeft() + kArrowTo);
    ASSERT_TRUE(waitFor([&] { return isRed(rootPixels(canvas).pixel(onTheArrow())); }))
        << "no arrow drawn";
  }

  // The toast that is up, with the screen around it (the launcher it sits beside included).
  void keepToastScreenshot(const QString &title, const QString &name) {
    const QRect toast = steadyWindowFrame(title);
    ASSERT_FALSE(toast.isEmpty()) << "no toast window";
    const QRect screen(0, 0, DisplayWidth(display, DefaultScreen(display)), DisplayHeight(display, DefaultScreen(display)));
    keepScreenshot(toast.adjusted(-160, -120, 160, 120).intersected(screen), name);
  }

  static bool soundServer() { return QProcess::execute("pactl", {"info"}) == 0; }
  QStringList newMovies() const { return QDir(newCaptures()).entryList({"*.swf", "*.mov", "*.mp4"}, QDir::Files); }

  // The recording of the selection, a movie of some length that goes on.
  void startRecording() {
    VeskDriver::startRecording(kSelection);
    pauseFor(1500);  // a movie of some length
  }

  // The recording above, then "Stop Recording": the preview is up with its Play control. The
  // recording's file in New Captures is returned.
  QString recordIntoPreview() {
    startRecording();
    if (HasFatalFailure()) return {};
    EXPECT_EQ(atspi({"press", "Stop Recording"}), 0);
    EXPECT_TRUE(waitFor([&] { return log().contains("(goodRecording)"); }, 60000)) << log().constData();
    EXPECT_EQ(atspi({"wait", "Play", "20"}), 0) << "no preview";
    const QStringList movies = newMovies();
    EXPECT_EQ(movies.size(), 1) << movies.join(", ").toStdString();
    return movies.size() == 1 ? QDir(newCaptures()).filePath(movies.front()) : QString();
  }

  // A pixel on the arrow's shaft, away from both ends.
  static QPoint onTheArrow() { return (kArrowFrom + kArrowTo) / 2; }
};

TEST_F(ShareRoad, SaveButtonPutsTheAnnotatedCaptureInTheFolderTheHistoryAndTheClipboard) {
  adjustProgramEnvironment = [](QProcessEnvironment &env) { env.remove("BROWSER"); };
  ASSERT_TRUE(QDir().mkpath(outFolder()));
  setUpSaveButton(outFolder());
  ASSERT_FALSE(HasFatalFailure());
  startVesk();
  const QRect canvas = captureIntoEditor();
  ASSERT_FALSE(HasFatalFailure());
  drawArrow(canvas);
  ASSERT_TRUE(clickControl("Save"));

  // The toast says where it went.
  ASSERT_EQ(atspi({"wait", "Capture Saved"}), 0) << log().constData();
  EXPECT_EQ(atspi({"wait", "Your capture has been saved and the file path is ready to be pasted."}), 0);
  EXPECT_EQ(atspi({"wait", "Open the file"}), 0);
  keepToastScreenshot("Capture Saved", "ShareRoad-SuccessToast.png");
  const QStringList saved = QDir(outFolder()).entryList({"*.png"}, QDir::Files);
  ASSERT_EQ(saved.size(), 1);
  const QString copy = QDir(outFolder()).filePath(saved.front());

  // "Open the file" where no program opens it (xdg-open ends with status 3): the user is told so,
  // and where the file is.
  ASSERT_EQ(atspi({"press", "Open the file"}), 0);
  ASSERT_TRUE(waitFor([&] { return windowShowing("File Not Opened"); })) << "nothing said so";
  QByteArray listing;
  ASSERT_EQ(atspi({"list"}, &listing), 0);
  EXPECT_TRUE(listing.contains(copy.toUtf8())) << "the alert does not give the path";
  keepScreenshot(windowFrame("File Not Opened"), "FileNotOpened-Xvfb.png");
  ASSERT_EQ(atspi({"press", "OK"}), 0);
  EXPECT_TRUE(waitFor([&] { return !windowShowing("File Not Opened"); }));

  // The annotated PNG in the folder, its path on the clipboard.
  const QImage png = QImage(copy).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(png.size(), kSelection.size());
  EXPECT_TRUE(isRed(png.pixel(onTheArrow()))) << std::hex << png.pixel(onTheArrow());
  EXPECT_FALSE(isRed(png.pixel(kArrowFrom + QPoint(0, 60))));
  EXPECT_TRUE(waitFor([&] { return QGuiApplication::clipboard()->text() == copy; }, 15000))
      << QGuiApplication::clipboard()->text().toStdString();

  // History item 00000001: the same picture, its metadata and both thumbnails.
  ASSERT_TRUE(QFile::exists(item(1, "png")));
  EXPECT_EQ(QImage(item(1, "png")).convertToFormat(QImage::Format_RGB32), png);
  for (const char *thumbnail : {"tmb", "stm"}) {
    EXPECT_TRUE(vesk::BinFileHelper::isCompletePng(item(1, thumbnail))) << thumbnail;
  }
  EXPECT_EQ(QImage(item(1, "tmb")).size(), QSize(500, 312));
  EXPECT_EQ(QImage(item(1, "stm")).size(), QSize(250, 156));
  const auto info = vesk::BinFileHelper::infoDictionaryFromInfoFilePath(item(1, "info2"));
  ASSERT_TRUE(info.has_value()) << info.error().text.toStdString();
  const QByteArray raw = [&] {
    QFile file(item(1, "info2"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }();
  EXPECT_TRUE(raw.startsWith("bplist00"));
  // Width and height are single-precision reals: marker 0x22, then 640.0f and 400.0f big-endian.
  EXPECT_TRUE(raw.contains(QByteArray("\x22\x44\x20\x00\x00", 5)));
  EXPECT_TRUE(raw.contains(QByteArray("\x22\x43\xc8\x00\x00", 5)));
  const struct {
    const char *key;
    int type;   // a meta-type id (X11's Bool macro hides the enumerator)
  } keys[] = {
      {"lastModificationDate", qMetaTypeId<QDateTime>()}, {"creationDate", qMetaTypeId<QDateTime>()},
      {"width", qMetaTypeId<double>()},                   {"height", qMetaTypeId<double>()},
      {"name", qMetaTypeId<QString>()},                   {"profileGUID", qMetaTypeId<QString>()},
      {"shareLocation", qMetaTypeId<QString>()},          {"version", qMetaTypeId<qlonglong>()},
      {"profileInfo", qMetaTypeId<QVariantMap>()},        {"isOnline", qMetaTypeId<bool>()},
      {"isSharedToInternet", qMetaTypeId<bool>()},        {"sharedURL", qMetaTypeId<QString>()},
      {"profile", qMetaTypeId<QVariantMap>()},
  };
  QStringList expectedKeys;
  vesk::test::forEachRow(keys, [&](const auto &k) {
    expectedKeys << k.key;
    ASSERT_TRUE(info->contains(k.key)) << k.key;
    const QVariant value = info->value(k.key);
    const bool typed = value.typeId() == k.type ||
                       (k.type == qMetaTypeId<qlonglong>() && vesk::PropertyList::isNumber(value) &&
                        value.typeId() != qMetaTypeId<double>() && value.typeId() != qMetaTypeId<float>()) ||
                       (k.type == qMetaTypeId<double>() && value.typeId() == qMetaTypeId<float>());
    EXPECT_TRUE(typed) << k.key << " is " << value.typeName();
  });
  QStringList storedKeys = info->keys();
  storedKeys.sort();
  expectedKeys.sort();
  EXPECT_EQ(storedKeys, expectedKeys);
  EXPECT_EQ(info->value("width").toDouble(), 640.0);
  EXPECT_EQ(info->value("height").toDouble(), 400.0);
  EXPECT_EQ(info->value("version").toInt(), 2);
  EXPECT_EQ(info->value("shareLocation").toString(), "Save");
  EXPECT_EQ(info->value("sharedURL").toString(), copy);
  EXPECT_TRUE(info->value("isOnline").toBool());
  EXPECT_FALSE(info->value("isSharedToInternet").toBool());
  EXPECT_TRUE(captures().isEmpty()) << "the capture moved into the history";
}

TEST_F(ShareRoad, CopyButtonPutsTheAnnotatedImageOnTheClipboard) {
  startVesk();
  const QRect canvas = captureIntoEditor();
  ASSERT_FALSE(HasFatalFailure());
  drawArrow(canvas);
  ASSERT_TRUE(clickControl("Copy"));
  ASSERT_EQ(atspi({"wait", "Capture Copied"}), 0) << log().constData();
  EXPECT_EQ(atspi({"wait", "Your capture is ready to be pasted."}), 0);

  QImage pasted;
  ASSERT_TRUE(waitFor(
      [&] {
        pasted = QGuiApplication::clipboard()->image();
        return pasted.size() == kSelection.size();
      },
      15000)) << pasted.width() << "x" << pasted.height();
  pasted = pasted.convertToFormat(QImage::Format_RGB32);
  EXPECT_TRUE(isRed(pasted.pixel(onTheArrow())));
  EXPECT_TRUE(QFile::exists(item(1, "png")));
  EXPECT_TRUE(QFile::exists(item(1, "info2")));
}

// With the user's consent, a share is reported to the usage-data endpoint (a TLS loopback one).
TEST_F(ShareRoad, ACopyShareIsReportedWhenTheUserAllows) {
  QTemporaryDir certificates;
  vesk::test::LocalCertificateAuthority authority(certificates.path());
  ASSERT_TRUE(authority.isValid());
  std::mutex mutex;
  QList<QByteArray> bodies;
  vesk::test::LoopbackHttpServer endpoint(
      [&](const vesk::test::HttpRequest &request) {
        std::lock_guard lock(mutex);
        if (request.target == "/vesk/shareData.asp") bodies.append(request.body);
        return vesk::test::HttpResponse{};
      },
      authority.issueServerCertificate("usage", {"localhost"}, {"127.0.0.1"}));
  writePrefs({{"LaunchCount", 0},
              {"UserAllowsSendingStats", qint64(1)},
              {"UsageDataAPI", QStringLiteral("https://%1/vesk/shareData.asp").arg(endpoint.hostAndPort())},
              {"UsageDataCACertificates", authority.certificateFile()}});
  ASSERT_FALSE(HasFatalFailure());
  startVesk();
  captureIntoEditor();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(clickControl("Copy"));
  ASSERT_EQ(atspi({"wait", "Capture Copied"}), 0) << log().constData();
  ASSERT_TRUE(waitFor([&] {
    std::lock_guard lock(mutex);
    return !bodies.isEmpty();
  }));
  std::lock_guard lock(mutex);
  ASSERT_EQ(bodies.size(), 1);
  const QUrlQuery record(QString::fromUtf8(bodies.front()));
  EXPECT_EQ(record.queryItemValue("sharedTo"), "Copy");
  EXPECT_EQ(record.queryItemValue("shareType"), "Image");
  EXPECT_EQ(record.queryItemValue("shareFileType"), "Image");
  EXPECT_EQ(record.queryItemValue("shareWidth").toInt(), kSelection.width());
  EXPECT_EQ(record.queryItemValue("shareHeight").toInt(), kSelection.height());
  EXPECT_EQ(record.queryItemValue("shareOS"), "Mac");
  // Delivered: nothing stays queued.
  EXPECT_TRUE(waitFor([&] { return !QFile::exists(home.filePath("state/vesk/logs/Holvane/VeskUsageData.log")); }));
}

TEST_F(ShareRoad, AFailedShareShowsTheFailureAndKeepsTheCaptureInTheHistory) {
  // The Save button's folder is a file.
  QFile blocker(home.filePath("not a folder"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  setUpSaveButton(blocker.fileName());
  ASSERT_FALSE(HasFatalFailure());
  startVesk();
  captureIntoEditor();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(clickControl("Save"));

  ASSERT_EQ(atspi({"wait", "The specified location is not a folder.  Your capture was not shared but is in your "
                           "History."}),
            0)
      << log().constData();
  EXPECT_EQ(atspi({"wait", "Error"}), 0);
  keepToastScreenshot("Error", "ShareRoad-FailureToast.png");
  EXPECT_NE(atspi({"wait", "Capture Saved", "1"}), 0);
  ASSERT_TRUE(QFile::exists(item(1, "png")));
  const auto info = vesk::BinFileHelper::infoDictionaryFromInfoFilePath(item(1, "info2"));
  ASSERT_TRUE(info.has_value());
  EXPECT_FALSE(info->value("isOnline").toBool());
  EXPECT_FALSE(info->contains("sharedURL"));
}

TEST_F(ShareRoad, KillDuringAnAddOrAShareNeverLeavesAnItemTheNextStartCannotRead) {
  ASSERT_TRUE(QDir().mkpath(outFolder()));
  setUpSaveButton(outFolder());
  ASSERT_FALSE(HasFatalFailure());
  constexpr int kRounds = 8;
  for (int round = 0; round < kRounds; ++round) {
    startVesk();
    ASSERT_FALSE(HasFatalFailure());
    captureIntoEditor();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(clickControl("Save"));
    // Somewhere between the save, the add to the history, the copy and the metadata update.
    pauseFor(QRandomGenerator::global()->bounded(0, 400));  // a kill at any moment of it
    killVesk();
  }

  // Every item the history holds is whole: its metadata reads, its picture loads.
  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  int items = 0;
  for (const QFileInfo &folder : QDir(historyDir()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    const QString base = folder.filePath() + "/" + folder.fileName();
    EXPECT_FALSE(QFile::exists(base + ".info2.corrupt")) << base.toStdString();
    if (!QFile::exists(base + ".png")) continue;   // a folder the add never finished: skipped
    ++items;
    EXPECT_TRUE(vesk::BinFileHelper::isCompletePng(base + ".png")) << base.toStdString();
    for (const char *thumbnail : {".tmb", ".stm"}) {
      EXPECT_TRUE(vesk::BinFileHelper::isCompletePng(base + thumbnail)) << base.toStdString() << thumbnail;
    }
    const auto info = vesk::BinFileHelper::infoDictionaryFromInfoFilePath(base + ".info2");
    EXPECT_TRUE(info.has_value()) << base.toStdString();
    EXPECT_TRUE(info && info->contains("name") && info->contains("isOnline")) << base.toStdString();
    // A share that was cut off leaves the item as never shared, not half-recorded.
    if (info && info->value("isOnline").toBool()) {
      EXPECT_TRUE(QFile::exists(info->value("sharedURL").toString())) << base.toStdString();
    }
  }
  // The next capture still joins after them, and the start that read them shares it whole.
  const QRect canvas = captureIntoEditor();
  ASSERT_FALSE(HasFatalFailure());
  Q_UNUSED(canvas);
  ASSERT_TRUE(clickControl("Save"));
  ASSERT_EQ(atspi({"wait", "Capture Saved"}), 0) << log().constData();
  const QStringList numbered = QDir(historyDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
  ASSERT_FALSE(numbered.isEmpty());
  const QString last = historyDir() + "/" + numbered.back() + "/" + numbered.back();
  EXPECT_TRUE(QFile::exists(last + ".png"));
  EXPECT_TRUE(vesk::BinFileHelper::infoDictionaryFromInfoFilePath(last + ".info2").has_value());
  EXPECT_GE(numbered.size(), items + 1);
  std::printf("kill -9 rounds: %d, whole items before the last share: %d\n", kRounds, items);
}

TEST_F(ShareRoad, ARecordingOpensInThePreviewAndSaveSharesTheMovie) {
  if (!soundServer()) GTEST_SKIP() << "no PulseAudio (run inside scripts/test-session)";
  ASSERT_TRUE(QDir().mkpath(outFolder()));
  setUpSaveButton(outFolder());
  ASSERT_FALSE(HasFatalFailure());
  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  const QString movie = recordIntoPreview();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_FALSE(movie.isEmpty());
  const QByteArray recorded = [&] {
    QFile file(movie);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }();
  ASSERT_GT(recorded.size(), 1000);

  // The movie at its recorded size, its poster under the Play control.
  const QRect picture = controlFrame("Movie");
  EXPECT_EQ(picture.size(), kSelection.size());
  EXPECT_TRUE(picture.contains(controlFrame("Play")));
  const QRect window = windowFrame("Video Editor");
  ASSERT_FALSE(window.isEmpty()) << "no preview window";
  EXPECT_TRUE(window.contains(picture));
  const auto posterColours = [&] {
    const QImage poster = rootPixels(picture).convertToFormat(QImage::Format_RGB32);
    QSet<QRgb> colours;
    for (int x = 8; x < poster.width(); x += 16)
      colours.insert(poster.pixel(x, poster.height() / 4) & 0xe0e0e0);
    return colours.size();
  };
  EXPECT_TRUE(waitFor([&] { return posterColours() >= 3; }))
      << posterColours() << " colours: the poster does not show the striped window";
  keepScreenshot(window.adjusted(-40, -40, 40, 40), "VideoRoad-Preview.png");

  ASSERT_TRUE(clickControl("Save"));
  ASSERT_EQ(atspi({"wait", "Capture Saved"}), 0) << log().constData();
  EXPECT_TRUE(log().contains("(dirty)"));
  EXPECT_TRUE(waitFor([&] { return !windowShowing("Video Editor"); }));

  // The same movie in the Save folder and in history item 00000001, its metadata readable.
  const QString extension = QFileInfo(movie).suffix();
  const QStringList saved = QDir(outFolder()).entryList({"*." + extension}, QDir::Files);
  ASSERT_EQ(saved.size(), 1) << QDir(outFolder()).entryList().join(", ").toStdString();
  const QString copy = QDir(outFolder()).filePath(saved.front());
  QFile savedFile(copy);
  ASSERT_TRUE(savedFile.open(QIODevice::ReadOnly));
  EXPECT_EQ(savedFile.readAll(), recorded);
  QFile itemFile(item(1, extension));
  ASSERT_TRUE(itemFile.open(QIODevice::ReadOnly)) << itemFile.fileName().toStdString();
  EXPECT_EQ(itemFile.readAll(), recorded);
  EXPECT_TRUE(vesk::BinFileHelper::isCompletePng(item(1, "tmb")));
  const auto info = vesk::BinFileHelper::infoDictionaryFromInfoFilePath(item(1, "info2"));
  ASSERT_TRUE(info.has_value()) << info.error().text.toStdString();
  EXPECT_EQ(info->value("width").toDouble(), 640.0);
  EXPECT_EQ(info->value("height").toDouble(), 400.0);
  EXPECT_EQ(info->value("shareLocation").toString(), "Save");
  EXPECT_EQ(info->value("sharedURL").toString(), copy);
  EXPECT_TRUE(info->value("isOnline").toBool());
  EXPECT_TRUE(newMovies().isEmpty()) << "the movie moved into the history";
}

TEST_F(ShareRoad, CancellingThePreviewOfARecordingDeletesTheMovie) {
  if (!soundServer()) GTEST_SKIP() << "no PulseAudio (run inside scripts/test-session)";
  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  const QString movie = recordIntoPreview();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(QFile::exists(movie));
  ASSERT_TRUE(clickControl("Cancel"));
  ASSERT_TRUE(logged("OrvaneController: editorDoneWithFilePath"));
  EXPECT_TRUE(waitFor([&] { return !QFile::exists(movie); })) << movie.toStdString();
  EXPECT_TRUE(waitFor([&] { return !windowShowing("Video Editor"); }));
  EXPECT_FALSE(QDir(historyDir()).exists("00000001")) << "a cancelled recording joins no history";
}

// A logout or SIGTERM in the middle of a recording finishes the movie as Stop would and keeps it
// in New Captures, where the next start finds it.
TEST_F(ShareRoad, QuitDuringARecordingKeepsTheMovie) {
  if (!soundServer()) GTEST_SKIP() << "no PulseAudio (run inside scripts/test-session)";
  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  startRecording();
  ASSERT_FALSE(HasFatalFailure());
  stopVesk();
  EXPECT_EQ(vesk.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(vesk.exitCode(), 0);
  const QStringList movies = newMovies();
  ASSERT_EQ(movies.size(), 1) << QDir(newCaptures()).entryList().join(", ").toStdString();
  const QString movie = QDir(newCaptures()).filePath(movies.front());
  const auto probed = vesk::test::probeMovie(movie);
  ASSERT_TRUE(probed.has_value()) << probed.error().toStdString();
  const auto video = probed->stream("video");
  ASSERT_TRUE(video.has_value());
  EXPECT_EQ(QSize(video->width, video->height), kSelection.size());
  EXPECT_GT(video->end, 0.5) << "the recorded second and a half is in the movie";
  EXPECT_TRUE(log().contains("quit during a recording: the movie is kept as " + movie.toUtf8()))
      << log().constData();
}

// A screen reader activates a checkable button by its Toggle action, which never clicks: Mute on
// the recording bar must still mute.
TEST_F(ShareRoad, MuteToggledOverAtSpiDuringARecordingMutes) {
  if (!soundServer()) GTEST_SKIP() << "no PulseAudio (run inside scripts/test-session)";
  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  startRecording();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(atspi({"press", "Mute"}), 0);
  EXPECT_TRUE(waitFor([&] { return prefs().value("MuteAudio").toInt() == 1; }))
      << "toggled and nothing changed";
  EXPECT_EQ(atspi({"wait", "Unmute"}), 0);
  ASSERT_EQ(atspi({"press", "Unmute"}), 0);
  EXPECT_TRUE(waitFor([&] { return prefs().value("MuteAudio").toInt() == 0; }));
  EXPECT_EQ(atspi({"press", "Stop Recording"}), 0);
}

// Keys typed once the editor is up go to the capture, not to its title; and Undo works while
// the tool palette has the keyboard (its line width field clicked).
TEST_F(ShareRoad, EditorKeysGoToTheCaptureAndUndoWorksFromThePalette) {
  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  const QRect canvas = captureIntoEditor();
  ASSERT_FALSE(HasFatalFailure());
  const auto titleText = [&] {
    QByteArray controls;
    atspi({"list"}, &controls);
    for (const QByteArray &line : controls.split('\n'))
      if (line.contains("\"name\": \"Title\"")) return line;
    return QByteArray();
  };
  const QByteArray before = titleText();
  ASSERT_FALSE(before.isEmpty()) << "no title field";
  xdotool({"type", "--delay", "30", "qzx"});
  pauseFor(300);  // the keys have had their time: none may reach the title
  EXPECT_EQ(titleText(), before) << "the typed keys went to the title";

  drawArrow(canvas);
  ASSERT_TRUE(isRed(rootPixels(canvas).pixel(onTheArrow()))) << "no arrow drawn";
  const QPoint width = controlCentre("Line Width");
  ASSERT_FALSE(width.isNull()) << "no line width field on the palette";
  click(width);
  ASSERT_TRUE(waitFor([&] { return shownControl("Line Width").focused; }))
      << "the click gave the line width field no keyboard";
  xdotool({"key", "ctrl+z"});
  EXPECT_TRUE(waitFor([&] { return !isRed(rootPixels(canvas).pixel(onTheArrow())); }))
      << "Undo did nothing while the palette had the keyboard";
}

}  // namespace
