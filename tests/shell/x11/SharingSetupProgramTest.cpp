// The sharing setup window of the built program, driven as a user would: opened from the more
// ball's "Set Up Sharing..." and from an editor's customise button, a share button dragged along
// the bar with the pointer (xdotool), another onto the trash, New with a full bar. Results are read
// from "ButtonConfig.plist", the log, the screen and the controls' accessible names.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "platform/KeyedArchive.h"
#include "platform/PropertyList.h"
#include "sharing/ButtonModel.h"
#include "support/Wait.h"
#include "support/program/AtspiListing.h"
#include "support/program/VeskDriver.h"

namespace {

using vesk::test::pauseFor;
using vesk::test::waitFor;

class SharingSetupProgram : public vesk::test::VeskDriver {
 protected:
  QString buttonFile() const { return QDir(profilesDir()).filePath("ButtonConfig.plist"); }

  // A first start makes the profiles; the buttons are then replaced by `names`, all sharing with
  // the Copy profile, and the program started again.
  void startWithButtons(const QStringList &names) {
    startVesk();
    ASSERT_FALSE(HasFatalFailure());
    stopVesk();
    QString copyGuid;
    for (const QFileInfo &file : QDir(profilesDir()).entryInfoList({"*.plist"}, QDir::Files)) {
      auto profile = vesk::PropertyList::readFile(file.filePath());
      if (profile && profile->toMap().value("serializationKey") == "cpProfile")
        copyGuid = file.completeBaseName();
    }
    ASSERT_FALSE(copyGuid.isEmpty());
    QVariantList buttons;
    for (const QString &name : names) {
      vesk::ButtonModel button(copyGuid);
      button.setName(name);
      button.setIconPath("bCopy");
      buttons << button.encode();
    }
    auto data = vesk::KeyedArchive::toData(buttons, vesk::PlistFormat::Xml, "ButtonConfiguration");
    ASSERT_TRUE(data);
    QFile file(buttonFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(*data);
    file.close();
    startVesk();
  }

  QStringList storedButtons() const {
    QFile file(buttonFile());
    if (!file.open(QIODevice::ReadOnly)) return {};
    auto root = vesk::KeyedArchive::fromData(file.readAll(), "ButtonConfiguration");
    QStringList names;
    if (!root) return names;
    for (const QVariant &entry : root->toList()) {
      if (auto button = vesk::ButtonModel::decode(entry)) names << button->name();
    }
    return names;
  }

  void openFromMoreBall() {
    ASSERT_EQ(atspi({"press", "Vesk Launcher"}), 0);
    ASSERT_EQ(atspi({"press", "More"}), 0);
    ASSERT_TRUE(waitFor([&] { return windowShowing("Vesk Menu"); }));
    ASSERT_EQ(atspi({"press", "Preferences"}), 0);
    ASSERT_EQ(atspi({"press", "Set Up Sharing..."}), 0);
    ASSERT_TRUE(waitFor([&] { return windowShowing("Sharing Setup"); }));
    ASSERT_TRUE(waitForControl("Create New Share Button"));
  }

  // Press, a few steps of the pointer and release at a hand's pace, slowly enough for the drag to
  // follow: the window system's drag answers each position before it takes the next.
  void dragSlowly(QPoint from, QPoint to) {
    xdotool({"mousemove", "--sync", QString::number(from.x()), QString::number(from.y())});
    xdotool({"mousedown", "1"});
    pauseFor(100);  // the hand's pace
    // A few points first, as a hand starts a drag: out of the dead zone while still on the button.
    const QPoint start = from + QPoint(to.x() > from.x() ? 6 : -6, 0);
    xdotool({"mousemove", QString::number(start.x()), QString::number(start.y())});
    pauseFor(100);  // the hand's pace
    for (int step = 1; step <= 8; ++step) {
      const QPoint at = from + (to - from) * step / 8;
      xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())});
      pauseFor(80);  // the hand's pace
    }
    pauseFor(150);  // the hand rests before it lets go
    xdotool({"mouseup", "1"});
  }

  // The bar buttons' left edges in bar coordinates, in the order of `names`.
  QList<int> barX(const QStringList &names) {
    const QRect bar = controlFrame("Share Buttons");
    QList<int> xs;
    for (const QString &name : names) xs << controlFrame("Edit '" + name + "'").x() - bar.x();
    return xs;
  }

  // Names of the editor's share row, left to right.
  QStringList shareRow(const QStringList &names) {
    QList<std::pair<int, QString>> placed;
    for (const QString &name : names) placed.append({controlFrame(name, "push button").x(), name});
    std::sort(placed.begin(), placed.end());
    QStringList row;
    for (const auto &[x, name] : placed) row << name;
    return row;
  }

};

TEST_F(SharingSetupProgram, DraggingDToTheSecondSlotMovesItThereAndTheEditorsRowFollows) {
  startWithButtons({"A", "B", "C", "D"});
  ASSERT_FALSE(HasFatalFailure());
  captureIntoEditor("Customize Vesk Buttons");
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(shareRow({"A", "B", "C", "D"}), QStringList({"A", "B", "C", "D"}));
  // The editor's customise button opens the window.
  ASSERT_EQ(atspi({"press", "Customize Vesk Buttons"}), 0);
  ASSERT_TRUE(waitFor([&] { return windowShowing("Sharing Setup"); }));
  ASSERT_TRUE(waitForControl("Edit 'D'"));
  ASSERT_FALSE(steadyControlFrame("Edit 'D'").isEmpty());  // laid out
  EXPECT_EQ(barX({"A", "B", "C", "D"}), QList<int>({5, 50, 95, 140}));
  keepScreenshot(windowFrame("Sharing Setup"), "SharingSetup-window-Xvfb.png");

  // D held in its middle and dragged until its left edge is at x = 50 of the bar.
  const QRect bar = controlFrame("Share Buttons");
  const QRect d = controlFrame("Edit 'D'");
  const QPoint grip = d.center();
  dragSlowly(grip, QPoint(bar.x() + 50 + (grip.x() - d.x()), grip.y()));
  QElapsedTimer sinceDrop;
  sinceDrop.start();
  // "Saved" slides in, stays three seconds and slides out.
  EXPECT_EQ(atspi({"wait", "Saved", "3"}), 0);
  keepScreenshot(windowFrame("Sharing Setup"), "SharingSetup-saved-flag-Xvfb.png");
  EXPECT_EQ(atspi({"gone", "Saved", "10"}), 0);
  const qint64 shownFor = sinceDrop.elapsed();
  EXPECT_GE(shownFor, 3000) << "the flag went after " << shownFor << " ms";
  std::printf("\"Saved\" gone %lld ms after the drop (3600 expected)\n",
              static_cast<long long>(shownFor));

  ASSERT_TRUE(waitFor([&] {
    return storedButtons() == QStringList({"A", "D", "B", "C"});
  })) << storedButtons().join(", ").toStdString();
  EXPECT_EQ(log().count("SharingSetup: PrefsMoveButton"), 1);
  EXPECT_TRUE(log().contains("PrefsMoveButton D:") && log().contains("from 3 to 1"))
      << log().constData();
  EXPECT_EQ(barX({"A", "D", "B", "C"}), QList<int>({5, 50, 95, 140}));
  EXPECT_TRUE(waitFor([&] {
    return shareRow({"A", "B", "C", "D"}) == QStringList({"A", "D", "B", "C"});
  })) << shareRow({"A", "B", "C", "D"}).join(", ").toStdString();
}

TEST_F(SharingSetupProgram, ATrashDropAsksAndCancelWithTheBoxTickedKeepsAsking) {
  startWithButtons({"A", "B", "C"});
  ASSERT_FALSE(HasFatalFailure());
  openFromMoreBall();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_FALSE(steadyControlFrame("Edit 'B'").isEmpty());  // laid out
  // Dropped outside the window: nothing changes and B is back in its slot.
  dragSlowly(controlFrame("Edit 'B'").center(), controlFrame("Trash").center() + QPoint(150, 200));
  EXPECT_TRUE(waitFor([&] { return barX({"A", "B", "C"}) == QList<int>({5, 50, 95}); }))
      << "B did not come back to its slot";
  EXPECT_FALSE(log().contains("SharingSetup: Prefs"));

  const QRect b = controlFrame("Edit 'B'");
  const QRect trash = controlFrame("Trash");
  ASSERT_FALSE(trash.isEmpty());
  dragSlowly(b.center(), trash.center());
  ASSERT_EQ(atspi({"wait", "Don't show this again"}), 0) << "no question";
  keepScreenshot(windowFrame("Sharing Setup").united(windowFrame("Delete Button")),
                 "SharingSetup-delete-Xvfb.png");
  ASSERT_EQ(atspi({"press", "Don't show this again"}), 0);
  ASSERT_EQ(atspi({"press", "Cancel"}), 0);
  ASSERT_EQ(atspi({"gone", "Don't show this again"}), 0);
  EXPECT_TRUE(waitFor([&] { return barX({"A", "B", "C"}) == QList<int>({5, 50, 95}); }))
      << "B did not come back to its slot";
  EXPECT_FALSE(prefs().contains("dontShowDelete"));
  EXPECT_EQ(storedButtons(), QStringList({"A", "B", "C"}));
  EXPECT_FALSE(log().contains("PrefsDeleteButton"));

  // Once more, and "Delete" this time.
  dragSlowly(controlFrame("Edit 'B'").center(), controlFrame("Trash").center());
  ASSERT_EQ(atspi({"press", "Delete"}), 0);
  EXPECT_TRUE(waitFor([&] {
    return storedButtons() == QStringList({"A", "C"});
  })) << storedButtons().join(", ").toStdString();
  EXPECT_TRUE(log().contains("PrefsDeleteButton B:") && log().contains(" at 1"));
  EXPECT_FALSE(prefs().contains("dontShowDelete"));
}

// From the keys alone: the window opens with the focus on the bar's first button and Tab follows
// the bar; Ctrl+Right and Alt+Left move the focused button a slot; Delete asks as the trash does,
// and Return (its Delete) deletes the button, the focus going to the one now in its slot.
TEST_F(SharingSetupProgram, TheKeysMoveAndDeleteTheFocusedButton) {
  startWithButtons({"A", "B", "C"});
  ASSERT_FALSE(HasFatalFailure());
  openFromMoreBall();
  ASSERT_FALSE(HasFatalFailure());
  const auto focusIs = [&](const QString &name) {
    return waitFor([&] { return focusedControl() == name; });
  };
  ASSERT_TRUE(focusIs("Edit 'A'")) << "the focus is on " << focusedControl().toStdString();
  keepScreenshot(steadyWindowFrame("Sharing Setup"), "SharingSetup-keys-focus-Xvfb.png");

  xdotool({"key", "ctrl+Right"});
  ASSERT_TRUE(waitFor([&] { return storedButtons() == QStringList({"B", "A", "C"}); }))
      << storedButtons().join(", ").toStdString();
  EXPECT_EQ(barX({"B", "A", "C"}), QList<int>({5, 50, 95}));
  // A screen reader reads the bar in its new order too.
  const auto readOrder = [&] {
    QByteArray listing;
    atspi({"list"}, &listing);
    QStringList names;
    for (const vesk::test::AtspiNode &node : vesk::test::atspiNodes(listing))
      if (node.showing && node.name.startsWith("Edit '")) names << node.name;
    return names;
  };
  EXPECT_EQ(readOrder().join(", ").toStdString(), "Edit 'B', Edit 'A', Edit 'C'");
  EXPECT_TRUE(focusIs("Edit 'A'")) << focusedControl().toStdString();
  EXPECT_TRUE(log().contains("PrefsMoveButton A:") && log().contains("from 0 to 1"))
      << log().constData();
  // Tab goes along the bar as it now stands, then to New and the help link.
  QStringList passed;
  for (int i = 0; i < 3; ++i) {
    const QString from = focusedControl();
    xdotool({"key", "Tab"});
    waitFor([&] { return focusedControl() != from; });
    passed << focusedControl();
  }
  EXPECT_EQ(passed, QStringList({"Edit 'C'", "Create New Share Button", "Help with share buttons"}));
  xdotool({"key", "--repeat", "3", "--delay", "50", "shift+Tab"});
  ASSERT_TRUE(focusIs("Edit 'A'")) << focusedControl().toStdString();
  xdotool({"key", "alt+Left"});
  ASSERT_TRUE(waitFor([&] { return storedButtons() == QStringList({"A", "B", "C"}); }))
      << storedButtons().join(", ").toStdString();

  xdotool({"key", "Delete"});
  ASSERT_EQ(atspi({"wait", "Don't show this again"}), 0) << "no question";
  keepScreenshot(windowFrame("Sharing Setup").united(windowFrame("Delete Button")),
                 "SharingSetup-delete-keys-Xvfb.png");
  xdotool({"key", "Return"});
  ASSERT_TRUE(waitFor([&] { return storedButtons() == QStringList({"B", "C"}); }))
      << storedButtons().join(", ").toStdString();
  EXPECT_TRUE(log().contains("PrefsDeleteButton A:") && log().contains(" at 0")) << log().constData();
  EXPECT_TRUE(focusIs("Edit 'B'")) << focusedControl().toStdString();
}

TEST_F(SharingSetupProgram, ANinthButtonIsRefused) {
  startWithButtons({"1", "2", "3", "4", "5", "6", "7", "8"});
  ASSERT_FALSE(HasFatalFailure());
  openFromMoreBall();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(atspi({"press", "Create New Share Button"}), 0);
  EXPECT_EQ(atspi({"wait", "Sorry, 8 buttons is the most you can have. "}), 0);
  EXPECT_FALSE(windowShowing("Share Button Editor"));
  keepScreenshot(steadyWindowFrame("Sharing Setup"), "SharingSetup-full-Xvfb.png");
  EXPECT_EQ(storedButtons().size(), 8);
}

// A fourth button widens the window by one slot after the change is announced: the "Saved" flag
// still slides in at the wider window's bottom right corner.
TEST_F(SharingSetupProgram, TheSavedFlagOfANewButtonIsInTheCornerOfTheWiderWindow) {
  startWithButtons({"A", "B", "C"});
  ASSERT_FALSE(HasFatalFailure());
  openFromMoreBall();
  ASSERT_FALSE(HasFatalFailure());
  const QRect before = windowFrame("Sharing Setup");
  ASSERT_EQ(atspi({"press", "Create New Share Button"}), 0);
  ASSERT_TRUE(waitFor([&] { return windowShowing("Share Button Editor"); }));
  ASSERT_TRUE(waitForControl("Button Name"));
  const QPoint copy = controlCentre("Copy", "check box");
  ASSERT_FALSE(copy.isNull());
  xdotool({"mousemove", QString::number(copy.x()), QString::number(copy.y())});
  xdotool({"click", "1"});
  ASSERT_TRUE(waitFor([&] { return !controlFrame("Button Name", "text").isEmpty(); }));
  // The push button, told from the type cell "Save" by its role.
  const QPoint save = controlCentre("Save", "push button");
  ASSERT_FALSE(save.isNull());
  xdotool({"mousemove", QString::number(save.x()), QString::number(save.y())});
  xdotool({"click", "1"});
  ASSERT_TRUE(waitFor([&] { return storedButtons().size() == 4; }));
  QRect window;
  QRect flag;
  // Once it has slid in: its bottom on the window's.
  ASSERT_TRUE(waitFor([&] {
    window = windowFrame("Sharing Setup");
    flag = controlFrame("Saved");
    return !flag.isEmpty() && flag.bottom() == window.bottom();
  })) << "flag " << flag.x() << "," << flag.y() << " window " << window.x() << "," << window.y()
      << " " << window.width() << "x" << window.height();
  EXPECT_EQ(window.width(), before.width() + 45) << "one slot wider";
  EXPECT_EQ(flag.right(), window.right()) << "the flag is " << window.right() - flag.right()
                                          << " pixels left of the corner";
  keepScreenshot(window, "SharingSetup-saved-Xvfb.png");
}

}  // namespace
