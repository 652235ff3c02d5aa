// The history window of the built program, driven as a user would: the launcher's History ball
// opens "Bin" with the history's captures newest first; the sort and filter bars reorder and
// filter the grid; clicks select cells and show their row buttons; resting on a cell shows the
// detail panel; Ctrl+W closes; Delete asks and removes the capture's folder, a capture on the
// hosting service (the loopback fake) is deleted there too, or offline only from the history;
// View opens the editor or the preview; the menu's links open in the browser; an open window at
// rest does not wake the program; the keys alone select, view and delete, and Tab reaches every
// control.
#include <QClipboard>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>

#include "support/program/VeskDriver.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "history/BinFileHelper.h"
#include "history/BinPaths.h"
#include "platform/PropertyList.h"
#include "sharing/PasswordKeeper.h"
#include "support/SanitizerSkips.h"
#include "support/TableRows.h"
#include "support/Wait.h"
#include "support/history/HistoryFiles.h"
#include "support/hosting/HostoraTestBed.h"
#include "support/program/AtspiHelper.h"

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
    } else if (bytes == 0) {  // a real movie the preview can play
      EXPECT_TRUE(vesk::test::HistoryFiles::writeMovie(media, size));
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

  // The stored record of the item whose media file is `media`.
  static QVariantMap infoOf(const QString &media) {
    const QFileInfo file(media);
    return vesk::BinFileHelper::infoDictionaryFromInfoFilePath(file.path() + "/" +
                                                               file.completeBaseName() + ".info2")
        .value_or(QVariantMap());
  }
  static void updateInfo(const QString &media, const QVariantMap &extra) {
    const QFileInfo file(media);
    const QString infoPath = file.path() + "/" + file.completeBaseName() + ".info2";
    QVariantMap info = infoOf(media);
    ASSERT_FALSE(info.isEmpty()) << infoPath.toStdString();
    for (auto it = extra.begin(); it != extra.end(); ++it) info.insert(it.key(), it.value());
    ASSERT_TRUE(vesk::BinFileHelper::writeInfoDictionary(info, infoPath));
  }

  // The history window in front of any editor or preview opened from it (Xvfb has no window
  // manager to raise it on a click). The server has raised it once xdotool is done.
  void raiseHistory() { xdotool({"search", "--name", "^Vesk History$", "windowraise"}); }

  // A click on the cell titled `title`, `modifiers` held, once the grid has taken it.
  void clickCell(const QString &title, const QStringList &modifiers = {}) {
    click(controlFrame(title, "list item").center(), modifiers);
    ASSERT_FALSE(HasFatalFailure()) << "no cell " << title.toStdString();
    ASSERT_TRUE(waitFor([&] { return shownControl(title, "list item").selected; }))
        << title.toStdString() << " was not selected";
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
  clickCell("flash");
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(atspi({"wait", "Share", "5"}), 0);
  EXPECT_EQ(atspi({"wait", "View", "5"}), 0);
  // Resting on the cell: the detail panel.
  EXPECT_TRUE(waitFor([&] { return showing().join('\n').contains("SWF Video"); }, 5000))
      << all().constData();
  EXPECT_TRUE(showing().join('\n').contains("1.23 KB"));
  EXPECT_TRUE(showing().join('\n').contains("320 x 240"));
  keepScreenshot(frame.adjusted(0, 0, 320, 0), "BinDetail-Xvfb.png");
  clickCell("movie", {"shift"});
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(atspi({"gone", "Share", "5"}), 0);
  EXPECT_EQ(atspi({"wait", "Delete", "5"}), 0);

  // Ctrl+W closes; reopened, the filter is back on both.
  xdotool({"key", "ctrl+w"});
  EXPECT_TRUE(waitFor([&] { return !windowShowing("Vesk History"); }));
  openHistory();
  ASSERT_FALSE(HasFatalFailure());

  // Delete the picture: asked first, then its folder goes and the others stay.
  clickCell("picture");
  ASSERT_FALSE(HasFatalFailure());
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
  const QString bare = seed(3, "png", "bare", 3, 0, {120, 90});
  // The first was shared to the Save folder; the second holds a tweet; the third names its button
  // but holds none of its settings.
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
  share(bare, {{"profileGUID", guid}, {"shareLocation", "Save"}});
  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  openHistory();
  ASSERT_FALSE(HasFatalFailure());

  clickCell("saved");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(atspi({"press", "Share"}), 0);
  EXPECT_TRUE(
      waitFor([&] { return QDir(out).entryList({"*.png"}, QDir::Files).size() == 1; }, 20000));
  const QStringList copies = QDir(out).entryList({"*.png"}, QDir::Files);
  ASSERT_EQ(copies.size(), 1);
  const QString copy = QDir(out).filePath(copies.front());
  EXPECT_TRUE(QFile::exists(media));  // the history keeps its own
  EXPECT_TRUE(waitFor([&] { return QGuiApplication::clipboard()->text() == copy; }, 15000))
      << QGuiApplication::clipboard()->text().toStdString();

  // Without its button's settings nothing goes out; the toast names the button it needs.
  clickCell("bare");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(atspi({"press", "Share"}), 0);
  EXPECT_EQ(atspi({"wait",
                   "This capture no longer holds the settings of its button \"Save\". Open it "
                   "from your History and press \"Save\" in the editor to share it again.",
                   "20"}),
            0)
      << log().constData();
  EXPECT_EQ(atspi({"wait", "Capture Not Shared"}), 0);
  EXPECT_EQ(QDir(out).entryList({"*.png"}, QDir::Files).size(), 1);

  // Share on an item that went out as a tweet opens it in its editor instead.
  clickCell("tweeted");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(atspi({"press", "Share"}), 0);
  EXPECT_EQ(atspi({"wait", "Arrow", "20"}), 0) << "no editor";
  EXPECT_EQ(QDir(out).entryList({"*.png"}, QDir::Files).size(), 1);
}

// From the keys alone (XTest): the grid has them when the window opens; the arrows, Home and End
// move the selection, Shift extends it, Ctrl moves without selecting and Space adds or takes out
// the cell, as a screen reader hears; Delete asks as the Delete button does, and the keys come
// back to the grid when its sheet goes; Tab goes along the header, into the grid and its
// selection's row buttons. A selected cell, Right and Return open the next capture. With a window
// manager handing the keys around and without one.
class HistoryKeysProgram : public HistoryWindowProgram,
                           public ::testing::WithParamInterface<bool> {};

TEST_P(HistoryKeysProgram, TheKeysSelectViewAndDeleteAndTabReachesEveryControl) {
  if (GetParam()) startWindowManager();
  ASSERT_FALSE(HasFatalFailure());
  seed(1, "png", "fourth", 1, 0, {64, 48});
  seed(2, "png", "third", 2, 0, {64, 48});
  seed(3, "png", "second", 3, 0, {64, 48});
  seed(4, "png", "first", 4, 0, {64, 48});
  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  vesk::test::AtspiEventWatch hearing;
  ASSERT_TRUE(hearing.start(environment(), vesk.processId(),
                            {"object:state-changed:selected", "object:state-changed:focused"}));
  openHistory();
  ASSERT_FALSE(HasFatalFailure());
  const QRect frame = windowFrame("Vesk History");
  const auto key = [&](const QString &keys) { xdotool({"key", keys}); };
  const auto focusIs = [&](const QString &name) {
    return waitFor([&] { return focusedControl() == name; });
  };
  const auto selectedCells = [&] {
    QByteArray listing;
    atspi({"list"}, &listing);
    QStringList names;
    for (const vesk::test::AtspiNode &node : vesk::test::atspiNodes(listing))
      if (node.role == "list item" && node.showing && node.selected) names << node.name;
    return names;
  };
  const auto selectionIs = [&](const QStringList &names) {
    return waitFor([&] { return selectedCells() == names; });
  };
  ASSERT_TRUE(focusIs("History items"))
      << "the grid has no keys: " << focusedControl().toStdString();

  // Tab along the header and back into the grid.
  QStringList passed;
  for (int i = 0; i < 8; ++i) {
    const QString from = focusedControl();
    key("Tab");
    waitFor([&] { return focusedControl() != from; });
    passed << focusedControl();
  }
  EXPECT_EQ(passed.join(", ").toStdString(),
            "Close, Date, Size, Images, Videos, Both, Menu, History items");

  // End and Home select the last and the first capture; a screen reader hears each.
  key("End");
  EXPECT_TRUE(selectionIs({"fourth"})) << selectedCells().join(", ").toStdString();
  key("Home");
  EXPECT_TRUE(selectionIs({"first"})) << selectedCells().join(", ").toStdString();
  EXPECT_TRUE(waitFor([&] {
    bool selected = false, focused = false;
    for (const auto &event : hearing.heard()) {
      if (event.name != "fourth") continue;
      selected = selected || (event.type == "object:state-changed:selected" && event.detail1 == 1);
      focused = focused || (event.type == "object:state-changed:focused" && event.detail1 == 1);
    }
    return selected && focused;
  })) << "a screen reader heard nothing of the move";
  keepScreenshot(frame, GetParam() ? "BinWindow-keys-openbox.png" : "BinWindow-keys-Xvfb.png");

  // Shift extends; with two selected, Tab goes from the grid to their one row button, Delete.
  key("shift+Right");
  EXPECT_TRUE(selectionIs({"first", "second"})) << selectedCells().join(", ").toStdString();
  key("Tab");
  EXPECT_TRUE(focusIs("Delete")) << focusedControl().toStdString();
  key("shift+Tab");
  EXPECT_TRUE(focusIs("History items")) << focusedControl().toStdString();
  key("Delete");
  ASSERT_EQ(atspi({"wait", "Delete captures", "10"}), 0) << "Delete asked nothing";
  key("Escape");
  EXPECT_EQ(atspi({"gone", "Delete captures", "5"}), 0);
  EXPECT_TRUE(selectionIs({"first", "second"}));

  // Ctrl moves on without selecting; Space adds the cell and takes it out again.
  key("ctrl+Right");
  key("space");
  EXPECT_TRUE(selectionIs({"first", "second", "third"}))
      << selectedCells().join(", ").toStdString();
  key("space");
  EXPECT_TRUE(selectionIs({"first", "second"})) << selectedCells().join(", ").toStdString();

  // One selected: Tab reaches its View, Share and Delete.
  key("Right");
  EXPECT_TRUE(selectionIs({"fourth"})) << selectedCells().join(", ").toStdString();
  passed.clear();
  for (int i = 0; i < 3; ++i) {
    const QString from = focusedControl();
    key("Tab");
    waitFor([&] { return focusedControl() != from; });
    passed << focusedControl();
  }
  EXPECT_EQ(passed.join(", ").toStdString(), "View, Share, Delete");
  for (int i = 0; i < 3; ++i) key("shift+Tab");
  ASSERT_TRUE(focusIs("History items")) << focusedControl().toStdString();

  // Delete asks, and Return answers with the sheet's default: the capture goes.
  const QString fourthFolder = historyDir() + "/" + vesk::BinPaths::itemFolderName(1);
  key("Delete");
  ASSERT_EQ(atspi({"wait", "Delete capture", "10"}), 0) << "Delete asked nothing";
  key("Return");
  EXPECT_TRUE(waitFor([&] { return !QFileInfo::exists(fourthFolder); }));
  EXPECT_TRUE(waitFor([&] {
    return cells() == QStringList{"first", "second", "third"};
  })) << cells().join(", ").toStdString();

  // A selected cell, Right and Return: the next capture opens.
  clickCell("first");
  ASSERT_FALSE(HasFatalFailure());
  key("Right");
  EXPECT_TRUE(selectionIs({"second"})) << selectedCells().join(", ").toStdString();
  key("Return");
  ASSERT_EQ(atspi({"wait", "Arrow", "20"}), 0) << "Return opened no editor";
  EXPECT_TRUE(waitFor([&] { return shownTexts("Title").contains("second"); }))
      << "Title fields read " << shownTexts("Title").join(", ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutAWindowManager, HistoryKeysProgram,
                         ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Openbox" : "NoManager"; });

// A capture shared from the history to the account's Hostora button goes to the fake service;
// Delete removes it there and its folder here. With the service's host unreachable the window
// offers to delete it from the history only; Cancel leaves it, "Delete from History" removes the
// folder and the service keeps its copy.
class HistoryWindowHostingProgram : public HistoryWindowProgram {
 protected:
  void SetUp() override {
    // The reachability check resolves the service's host name.
    if (vesk::test::kThreadSanitizer) GTEST_SKIP() << vesk::test::kNoSystemNameLookup;
    email = QStringLiteral("history-%1@example.com").arg(QCoreApplication::applicationPid());
    bed.fake.addUser("historian", email, kPassword);
    ASSERT_TRUE(vesk::PasswordKeeper::savePasswordToKeychain(kPassword, {}, email, "Hostora"));
    writePrefs(settings(bed.endpoint()));
  }
  void TearDown() override {
    HistoryWindowProgram::TearDown();
    vesk::PasswordKeeper::deleteKeychainItemFor(
        vesk::PasswordKeeper::generateKeychainIdentifier({}, email, "Hostora"));
  }

  // Past the first run, the account the default one, the service at `endpoint`.
  QVariantMap settings(const QString &endpoint) const {
    return {{"LaunchCount", 0},
            {"MasterHRAccount", email},
            {"HostoraAPI", endpoint},
            {"HostoraAPIKey", bed.fake.options().apiKey},
            {"HostoraSecretKey", bed.fake.options().secretKey}};
  }

  // The installed Hostora button's GUID and settings.
  std::pair<QString, QVariantMap> hostoraButton() {
    for (const QFileInfo &file : QDir(profilesDir()).entryInfoList({"*.plist"}, QDir::Files)) {
      auto profile = vesk::PropertyList::readFile(file.filePath());
      if (profile && profile->toMap().value("serializationKey") == "hrProfile")
        return {file.completeBaseName(), profile->toMap()};
    }
    ADD_FAILURE() << "no Hostora profile in " << profilesDir().toStdString();
    return {};
  }

  // Shares the capture titled `title` again from the history window: it lands at the fake and
  // its record says so.
  void shareFromHistory(const QString &title, const QString &media, std::size_t setsAfter) {
    clickCell(title);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(atspi({"press", "Share"}), 0);
    ASSERT_TRUE(waitFor([&] { return bed.fake.mediaSets().size() == setsAfter; }, 30000))
        << log().constData();
    ASSERT_TRUE(waitFor([&] { return infoOf(media).value("isOnline").toBool(); }, 15000));
  }

  void pressDelete(const QString &title, const QString &sheet) {
    clickCell(title);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(atspi({"press", "Delete"}), 0);
    ASSERT_EQ(atspi({"wait", sheet, "15"}), 0) << all().constData();
  }

  static inline const QString kPassword = QStringLiteral("history secret 4");
  vesk::test::HostoraTestBed bed;
  QString email;
};

TEST_F(HistoryWindowHostingProgram, DeletesAtTheServiceOrOfflineOnlyFromTheHistory) {
  startVesk();  // installs the share buttons, the account's among them
  ASSERT_FALSE(HasFatalFailure());
  stopVesk();
  const auto [guid, profile] = hostoraButton();
  ASSERT_FALSE(guid.isEmpty());
  const QString online = seed(1, "png", "online", 1, 0, {120, 90});
  const QString offline = seed(2, "png", "offline", 2, 0, {120, 90});
  for (const QString &media : {online, offline}) {
    updateInfo(media, {{"profileGUID", guid}, {"profile", profile}});
    ASSERT_FALSE(HasFatalFailure());
  }
  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  openHistory();
  ASSERT_FALSE(HasFatalFailure());
  shareFromHistory("online", online, 1);
  ASSERT_FALSE(HasFatalFailure());
  shareFromHistory("offline", offline, 2);
  ASSERT_FALSE(HasFatalFailure());
  const QString sharedId =
      infoOf(offline).value("profileInfo").toMap().value("mediaSetId").toString();

  pressDelete("online", "Delete capture");
  ASSERT_FALSE(HasFatalFailure());
  xdotool({"key", "Return"});  // the default button: Delete
  EXPECT_TRUE(waitFor(
      [&] {
        return bed.fake.mediaSets().size() == 1 && !QFileInfo::exists(QFileInfo(online).path());
      },
      30000))
      << log().constData();
  EXPECT_TRUE(QFile::exists(offline));
  EXPECT_TRUE(waitFor([&] { return cells() == QStringList{"offline"}; }))
      << cells().join(", ").toStdString();

  // The service's host no longer resolves ("invalid" never does): the program finds itself
  // offline.
  stopVesk();
  QVariantMap prefs = this->prefs();
  prefs.insert(settings("http://vesk-history.invalid/api/"));
  writePrefs(prefs);
  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  openHistory();
  ASSERT_FALSE(HasFatalFailure());
  pressDelete("offline", "Vesk cannot connect to the Internet");
  ASSERT_FALSE(HasFatalFailure());
  keepScreenshot(windowFrame("Vesk History"), "BinOfflineDeleteSheet-Xvfb.png");
  ASSERT_EQ(atspi({"press", "Cancel"}), 0);
  EXPECT_EQ(atspi({"gone", "Vesk cannot connect to the Internet", "5"}), 0);
  vesk::test::pauseFor(500);  // Cancel deletes nothing, however long it is given
  EXPECT_TRUE(QFile::exists(offline));
  EXPECT_EQ(cells(), QStringList{"offline"});
  pressDelete("offline", "Vesk cannot connect to the Internet");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(atspi({"press", "Delete from History"}), 0);
  EXPECT_TRUE(waitFor([&] { return !QFileInfo::exists(QFileInfo(offline).path()); }));
  EXPECT_TRUE(waitFor([&] { return cells().isEmpty(); }));
  ASSERT_EQ(bed.fake.mediaSets().size(), 1u);
  EXPECT_FALSE(sharedId.isEmpty());
  EXPECT_EQ(bed.fake.mediaSets().front().id, sharedId);
}

TEST_F(HistoryWindowProgram, ViewOpensThePreviewOrTheEditorAndTheMenuLinksOpenInTheBrowser) {
  // The browser: a script that notes the address it is given.
  const QString opened = home.filePath("opened.txt");
  const QString browser = writeRecordingBrowser(opened);
  const QByteArray savedBrowser = qgetenv("BROWSER");
  const QByteArray savedDefault = qgetenv("DEFAULT_BROWSER");
  qputenv("BROWSER", QFile::encodeName(browser));
  qunsetenv("DEFAULT_BROWSER");
  const auto restore = qScopeGuard([&] {
    savedBrowser.isNull() ? qunsetenv("BROWSER") : qputenv("BROWSER", savedBrowser);
    if (!savedDefault.isNull()) qputenv("DEFAULT_BROWSER", savedDefault);
  });
  writePrefs({{"LaunchCount", 0}, {"RedirectEndpoint", "http://redirect.test/go.asp"}});
  seed(1, "png", "a picture", 2, 0, {160, 120});
  seed(2, "mp4", "a movie", 1, 0, {160, 120});
  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  openHistory();
  ASSERT_FALSE(HasFatalFailure());

  // The menu's two home pages, through the program's browser.
  const auto openedLines = [&] {
    QFile file(opened);
    return file.open(QIODevice::ReadOnly)
               ? QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)
               : QStringList();
  };
  // A popup menu is no child of the program for an assistive tool: chosen with the keys, as
  // under About Vesk.
  const QRect frame = windowFrame("Vesk History");
  const std::pair<int, const char *> items[] = {{2, "whatishostora"}, {3, "holvanehome"}};
  vesk::test::forEachRow(items, [&](const auto &row) {
    const auto &[downs, tag] = row;
    const qsizetype before = openedLines().size();
    click(controlFrame("Menu").center());
    if (downs == 2) keepScreenshot(frame.adjusted(0, 0, 180, 40), "BinMenu-Xvfb.png");
    for (int i = 0; i < downs; ++i) xdotool({"key", "Down"});
    xdotool({"key", "Return"});
    ASSERT_TRUE(waitFor([&] { return openedLines().size() == before + 1; })) << tag;
    EXPECT_EQ(
        openedLines().back(),
        QString("http://redirect.test/go.asp?target=%1&product=vesk&lang=enu&ver=%2&os=linux")
            .arg(tag, VESK_VERSION));
  });

  // View on the movie: the preview, no editor.
  clickCell("a movie");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(atspi({"press", "View"}), 0);
  EXPECT_EQ(atspi({"wait", "Play", "20"}), 0) << "no preview";
  EXPECT_EQ(atspi({"gone", "Arrow", "1"}), 0) << "an editor opened for a movie";
  EXPECT_EQ(shownTexts("Title"), QStringList{"a movie"});

  // View on the picture: its editor, its title in the Title field.
  raiseHistory();
  clickCell("a picture");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(atspi({"press", "View"}), 0);
  ASSERT_EQ(atspi({"wait", "Arrow", "20"}), 0) << "no editor";
  // The preview keeps its own Title field beside the editor's.
  EXPECT_TRUE(waitFor([&] { return shownTexts("Title").contains("a picture"); }))
      << "Title fields read " << shownTexts("Title").join(", ").toStdString();
}

}  // namespace
