// The history window of the built program, driven as a user would: the launcher's History ball
// opens "Bin" with the history's captures newest first; the sort and filter bars reorder and
// filter the grid; clicks select cells and show their row buttons; resting on a cell shows the
// detail panel; Ctrl+W closes; Delete asks and removes the capture's folder.
#include <QClipboard>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include "support/program/VeskDriver.h"

#include <QElapsedTimer>
#include <QThread>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "platform/PropertyList.h"
#include "support/Wait.h"
#include "history/BinFileHelper.h"
#include "history/BinPaths.h"
#include "platform/PropertyList.h"

namespace {

using vesk::test::waitFor;

class HistoryWindowProgram : public vesk::test::VeskDriver {
 protected:
  // An item folder with its media file of `bytes` bytes (a PNG for "png") and its metadata.
  QString seed(int number, const QString &extension, const QString &title, int second, qint64 bytes,
               QSize size) {
    const QString name = vesk::BinPaths::itemFolderName(number);
    const QString folder = historyDir() + "/" + name;
    QDir().mkpath(folder);
    const QString media = folder + "/" + name + "." + extension;
    if (extension == "png") {
      QImage image(size, QImage::Format_RGB32);
      image.fill(qRgb(40, 130, 210));
      EXPECT_TRUE(image.save(media, "png"));
    } else {
      QFile file(media);
      EXPECT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(QByteArray(bytes, 'x'));
    }
    const QDateTime date(QDate(2026, 11, 30), QTime(9, 0, second), Qt::UTC);
    const QVariantMap info{{"name", title},
                           {"lastModificationDate", date},
                           {"creationDate", date},
                           {"width", double(size.width())},
                           {"height", double(size.height())},
                           {"version", 2},
                           {"isOnline", false},
                           {"isSharedToInternet", false}};
    EXPECT_TRUE(vesk::BinFileHelper::writeInfoDictionary(info, folder + "/" + name + ".info2"));
    return media;
  }

  // The grid's cells as an assistive tool lists them, in order.
  QStringList cells() {
    QByteArray output;
    atspi({"list"}, &output);
    QStringList names;
    for (const QByteArray &line : output.split('\n')) {
      const QJsonObject node = QJsonDocument::fromJson(line).object();
      if (node.value("role").toString() == "list item" && node.value("showing").toBool())
        names.append(node.value("name").toString());
    }
    return names;
  }
  QByteArray all() {
    QByteArray output;
    atspi({"list"}, &output);
    return output;
  }
  QStringList showing() {
    QByteArray output;
    atspi({"list"}, &output);
    QStringList names;
    for (const QByteArray &line : output.split('\n')) {
      const QJsonObject node = QJsonDocument::fromJson(line).object();
      if (node.value("showing").toBool())
        names.append(node.value("name").toString() + "=" + node.value("text").toString());
    }
    return names;
  }

  void click(QPoint at, const QStringList &modifiers = {}) {
    xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())});
    QThread::msleep(100);
    for (const QString &key : modifiers) xdotool({"keydown", key});
    xdotool({"click", "1"});
    for (const QString &key : modifiers) xdotool({"keyup", key});
    QThread::msleep(200);
  }

  // A first start installs the share buttons; the Save button is then pointed at `folder` without
  // asking. Its profile's GUID and settings.
  std::pair<QString, QVariantMap> setUpSaveButton(const QString &folder) {
    startVesk();
    stopVesk();
    for (const QFileInfo &file : QDir(profilesDir()).entryInfoList({"*.plist"}, QDir::Files)) {
      auto profile = vesk::PropertyList::readFile(file.filePath());
      if (!profile || profile->toMap().value("serializationKey") != "fpProfile") continue;
      QVariantMap settings = profile->toMap();
      settings.insert("filePath", folder);
      settings.insert("promptForSaveLocation", false);
      EXPECT_TRUE(vesk::PropertyList::writeFile(file.filePath(), settings, vesk::PlistFormat::Xml));
      return {file.completeBaseName(), settings};
    }
    ADD_FAILURE() << "no Save profile in " << profilesDir().toStdString();
    return {};
  }

  void openHistory() {
    ASSERT_EQ(atspi({"press", "Vesk Launcher"}), 0);
    ASSERT_EQ(atspi({"press", "History"}), 0);
    ASSERT_TRUE(waitFor([&] { return windowShowing("Vesk History"); }, 15000)) << "no history window";
    QThread::msleep(800);  // zoomed out
  }
};

TEST_F(HistoryWindowProgram, OpensSortsFiltersSelectsAndDeletes) {
  const QString png = seed(1, "png", "picture", 3, 0, {64, 48});
  const QString swf = seed(2, "swf", "flash", 2, 1'234, {320, 240});
  const QString mp4 = seed(3, "mp4", "movie", 1, 50'000, {84, 63});
  seed(4, "png", "extra", 0, 0, {8, 6});
  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  openHistory();
  ASSERT_FALSE(HasFatalFailure());
  const QRect frame = windowFrame("Vesk History");
  keepScreenshot(frame, "BinWindow-Xvfb.png");
  EXPECT_EQ(cells(), (QStringList{"picture", "flash", "movie", "extra"}));  // newest first

  ASSERT_EQ(atspi({"press", "Size"}), 0);
  EXPECT_TRUE(waitFor([&] {
    return cells() == QStringList{"movie", "flash", "picture", "extra"};
  })) << cells().join(", ").toStdString();
  ASSERT_EQ(atspi({"press", "Date"}), 0);
  ASSERT_EQ(atspi({"press", "Videos"}), 0);
  EXPECT_TRUE(waitFor([&] {
    return cells() == QStringList{"flash", "movie"};
  })) << cells().join(", ").toStdString();
  ASSERT_EQ(atspi({"press", "Both"}), 0);
  EXPECT_TRUE(waitFor([&] { return cells().size() == 4; }));

  // A click on a cell shows its three buttons; Shift and a second cell leave only Delete.
  const QRect flash = controlFrame("flash");
  ASSERT_FALSE(flash.isEmpty());
  click(flash.center());
  EXPECT_EQ(atspi({"wait", "Share", "5"}), 0);
  EXPECT_EQ(atspi({"wait", "View", "5"}), 0);
  // Resting on the cell: the detail panel.
  EXPECT_TRUE(waitFor([&] { return showing().join('\n').contains("SWF Video"); }, 5000))
      << all().constData();
  EXPECT_TRUE(showing().join('\n').contains("1.23 KB"));
  EXPECT_TRUE(showing().join('\n').contains("320 x 240"));
  keepScreenshot(frame.adjusted(0, 0, 320, 0), "BinDetail-Xvfb.png");
  const QRect movie = controlFrame("movie");
  click(movie.center(), {"shift"});
  EXPECT_EQ(atspi({"gone", "Share", "5"}), 0);
  EXPECT_EQ(atspi({"wait", "Delete", "5"}), 0);

  // Ctrl+W closes; reopened, the filter is back on both.
  xdotool({"key", "ctrl+w"});
  EXPECT_TRUE(waitFor([&] { return !windowShowing("Vesk History"); }));
  openHistory();
  ASSERT_FALSE(HasFatalFailure());

  // Delete the picture: asked first, then its folder goes and the others stay.
  click(controlFrame("picture").center());
  ASSERT_EQ(atspi({"press", "Delete"}), 0);
  ASSERT_EQ(atspi({"wait", "Delete capture", "10"}), 0);
  keepScreenshot(frame, "BinDeleteSheet-Xvfb.png");
  // The sheet's own Delete button (the row button is covered by the modal sheet).
  ASSERT_EQ(atspi({"press", "Cancel"}), 0);
  EXPECT_EQ(atspi({"gone", "Delete capture", "5"}), 0);
  EXPECT_TRUE(QFile::exists(png));
  ASSERT_EQ(atspi({"press", "Delete"}), 0);
  ASSERT_EQ(atspi({"wait", "Delete capture", "10"}), 0);
  xdotool({"key", "Return"});  // the default button: Delete
  EXPECT_TRUE(waitFor([&] { return !QFileInfo::exists(QFileInfo(png).path()); }));
  EXPECT_TRUE(QFile::exists(swf));
  EXPECT_TRUE(QFile::exists(mp4));
  EXPECT_TRUE(waitFor([&] {
    return cells() == QStringList{"flash", "movie", "extra"};
  })) << cells().join(", ").toStdString();

  // A double click opens the capture in its editor.
  const QRect extra = controlFrame("extra");
  xdotool({"mousemove", QString::number(extra.center().x()), QString::number(extra.center().y())});
  xdotool({"click", "--repeat", "2", "--delay", "80", "1"});
  EXPECT_EQ(atspi({"wait", "Arrow", "20"}), 0) << "no editor";
}

TEST_F(HistoryWindowProgram, ShareAgainWritesANewCopyAndATweetedItemOpensItsEditor) {
  const QString out = home.filePath("Saved Captures");
  QDir().mkpath(out);
  const auto [guid, profile] = setUpSaveButton(out);
  ASSERT_FALSE(guid.isEmpty());
  const QString media = seed(1, "png", "saved", 1, 0, {120, 90});
  const QString tweeted = seed(2, "png", "tweeted", 2, 0, {120, 90});
  // The first was shared to the Save folder; the second holds a tweet.
  const auto share = [&](const QString &path, const QVariantMap &extra) {
    const QString infoPath =
        QFileInfo(path).path() + "/" + QFileInfo(path).completeBaseName() + ".info2";
    auto info = vesk::BinFileHelper::infoDictionaryFromInfoFilePath(infoPath);
    ASSERT_TRUE(info.has_value());
    QVariantMap updated = *info;
    for (auto it = extra.begin(); it != extra.end(); ++it) updated.insert(it.key(), it.value());
    ASSERT_TRUE(vesk::BinFileHelper::writeInfoDictionary(updated, infoPath));
  };
  share(
      media,
      {{"profileGUID", guid}, {"profile", profile}, {"shareLocation", "Save"}, {"isOnline", true}});
  share(
      tweeted,
      {{"profileGUID", guid}, {"profile", profile}, {"profileInfo", QVariantMap{{"tweet", "hi"}}}});
  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  openHistory();
  ASSERT_FALSE(HasFatalFailure());

  click(controlFrame("saved").center());
  ASSERT_EQ(atspi({"press", "Share"}), 0);
  EXPECT_TRUE(
      waitFor([&] { return QDir(out).entryList({"*.png"}, QDir::Files).size() == 1; }, 20000));
  const QStringList copies = QDir(out).entryList({"*.png"}, QDir::Files);
  ASSERT_EQ(copies.size(), 1);
  const QString copy = QDir(out).filePath(copies.front());
  EXPECT_TRUE(QFile::exists(media));  // the history keeps its own
  QElapsedTimer timer;
  timer.start();
  while (QGuiApplication::clipboard()->text() != copy && timer.elapsed() < 15000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::msleep(20);
  }
  EXPECT_EQ(QGuiApplication::clipboard()->text(), copy);

  // Share on an item that went out as a tweet opens it in its editor instead.
  click(controlFrame("tweeted").center());
  ASSERT_EQ(atspi({"press", "Share"}), 0);
  EXPECT_EQ(atspi({"wait", "Arrow", "20"}), 0) << "no editor";
  EXPECT_EQ(QDir(out).entryList({"*.png"}, QDir::Files).size(), 1);
}

}  // namespace
