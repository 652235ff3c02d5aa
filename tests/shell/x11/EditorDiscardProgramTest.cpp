// A stray key never throws a capture away. Escape, Ctrl+W and the window manager's close of an
// editor that holds something to lose (a capture never shared, changes to a history capture) ask
// first, and a second Escape or Return keeps it; only the answer that says so, or the Cancel
// button, loses it. A history capture as stored closes without a question. Every window of the
// editor (the canvas's, the tools', the share row's) takes the keys alike, also with no window
// manager, where the keys go to the window under the pointer.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <functional>

#include "support/TableRows.h"
#include "support/Wait.h"
#include "support/program/AtspiListing.h"
#include "support/program/VeskDriver.h"

namespace {

using vesk::test::waitFor;

class EditorDiscard : public vesk::test::VeskDriver {
 protected:
  void key(const QString &keys) { xdotool({"key", keys}); }
  void pointTo(const QString &window) {
    const QRect frame = windowFrame(window);
    ASSERT_FALSE(frame.isEmpty()) << "no window " << window.toStdString();
    ASSERT_EQ(xdotool({"mousemove", QString::number(frame.center().x()),
                       QString::number(frame.center().y())}),
              0);
  }
  bool asking(const QString &title) { return waitFor([&] { return windowShowing(title); }); }
  bool notAsking(const QString &title) {
    return waitFor([&] { return !windowShowing(title); }) && atspi({"gone", title}) == 0;
  }
  // The one capture in New Captures, by name; empty when there is none.
  QString newCapture() const {
    const QStringList names = captures();
    return names.size() == 1 ? names.front() : QString();
  }
  // The question is answered as a person would, and leaves the editor and its capture as they were.
  void expectKeptBy(const QString &answer, const QString &title, const QString &editor,
                    const QString &capture) {
    SCOPED_TRACE(answer.toStdString());
    EXPECT_TRUE(notAsking(title)) << "the question stayed";
    EXPECT_TRUE(windowShowing(editor)) << "the editor closed";
    EXPECT_EQ(newCapture(), capture) << "the capture went";
  }
};

TEST_F(EditorDiscard, EscapeCtrlWAndTheWindowManagersCloseAskFirstAndKeepTheCaptureByDefault) {
  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  captureIntoEditor();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(waitFor([&] { return !newCapture().isEmpty(); }));
  const QString capture = newCapture();

  const struct {
    const char *way;
    std::function<void()> ask;
  } asks[] = {
      {"Escape", [&] { key("Escape"); }},
      {"Ctrl+W", [&] { key("ctrl+w"); }},
      {"the window manager's close", [&] { EXPECT_TRUE(closeAsWindowManager("Image Editor")); }},
      {"the window manager's close of the tools",
       [&] { EXPECT_TRUE(closeAsWindowManager("Tools")); }},
  };
  bool pictured = false;
  vesk::test::forEachRow(asks, [&](const auto &ask) {
    SCOPED_TRACE(ask.way);
    ask.ask();
    ASSERT_TRUE(asking("Delete Capture")) << "no question";
    EXPECT_EQ(newCapture(), capture);
    if (!pictured) {
      pictured = true;
      const vesk::test::AtspiNode keep = shownControl("Keep Capture", "push button");
      EXPECT_TRUE(keep.focused) << "the keys are not on Keep Capture";
      EXPECT_EQ(shownControl("Delete Capture", "push button").role, "push button");
      const QStringList texts = shownTexts("Delete this capture?");
      EXPECT_FALSE(texts.isEmpty()) << "the question is not read out";
      keepScreenshot(windowFrame("Image Editor").united(windowFrame("Delete Capture")).adjusted(-10, -10, 10, 10),
                     "EditorDiscard-question.png");
      key("Escape");
      expectKeptBy("a second Escape", "Delete Capture", "Image Editor", capture);
      ask.ask();
      ASSERT_TRUE(asking("Delete Capture"));
    }
    key("Return");
    expectKeptBy("Return", "Delete Capture", "Image Editor", capture);
  });

  // Said so, the capture goes.
  key("Escape");
  ASSERT_TRUE(asking("Delete Capture"));
  ASSERT_EQ(atspi({"press", "Delete Capture", "Delete Capture"}), 0);
  EXPECT_TRUE(waitFor([&] { return !windowShowing("Image Editor"); })) << "the editor stayed";
  EXPECT_TRUE(waitFor([&] { return newCapture().isEmpty(); })) << "the capture stayed";
  EXPECT_TRUE(logged("CE POST: discarded"));

  // The Cancel button asks nothing: it is the user's own choice to throw the capture away.
  captureIntoEditor();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(atspi({"press", "Cancel", "Share"}), 0);
  EXPECT_TRUE(waitFor([&] { return !windowShowing("Image Editor"); }));
  EXPECT_FALSE(windowShowing("Delete Capture"));
  EXPECT_TRUE(waitFor([&] { return captures().isEmpty(); }));
}

// With no window manager the keys go to the window under the pointer: the share row and the tools
// answer the editor's keys as the editor window does. Escape and Ctrl+W ask (a second Escape there
// keeps the capture), and Ctrl+Z and Shift+Ctrl+Z undo and redo on the canvas.
TEST_F(EditorDiscard, TheShareRowAndTheToolsTakeTheEditorsKeysAsTheCanvasDoes) {
  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  const QRect canvas = captureIntoEditor();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(waitFor([&] { return !newCapture().isEmpty(); }));
  const QString capture = newCapture();
  for (const char *window : {"Share", "Tools", "Image Editor"}) {
    for (const char *close : {"Escape", "ctrl+w"}) {
      SCOPED_TRACE(std::string(close) + " over " + window);
      pointTo(window);
      ASSERT_FALSE(HasFatalFailure());
      key(close);
      ASSERT_TRUE(asking("Delete Capture")) << "it did nothing";
      pointTo(window);
      key("Escape");
      expectKeptBy("a second Escape", "Delete Capture", "Image Editor", capture);
    }
  }

  // A box drawn, taken back over the share row and put back over the tools.
  ASSERT_EQ(atspi({"press", "Rectangle"}), 0);
  drag(canvas.topLeft() + QPoint(40, 40), canvas.topLeft() + QPoint(200, 150));
  ASSERT_TRUE(waitFor([&] { return shownControl("Undo").enabled; })) << "nothing drawn";
  pointTo("Share");
  ASSERT_FALSE(HasFatalFailure());
  key("ctrl+z");
  EXPECT_TRUE(waitFor([&] { return !shownControl("Undo").enabled && shownControl("Redo").enabled; }))
      << "Ctrl+Z over the share row did not undo";
  pointTo("Tools");
  ASSERT_FALSE(HasFatalFailure());
  key("ctrl+shift+z");
  EXPECT_TRUE(waitFor([&] { return shownControl("Undo").enabled && !shownControl("Redo").enabled; }))
      << "Shift+Ctrl+Z over the tools did not redo";
}

// A key typed the moment the editor shows acts. The region selector held the keyboard while it
// faded out after the capture, and took the keys typed at the new editor meanwhile: Escape or
// Ctrl+W at once did nothing.
TEST_F(EditorDiscard, AKeyTypedTheMomentTheEditorShowsActs) {
  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  stripedWindow({100, 100, 900, 560}, {0x3050d0, 0x30a040, 0xe0c020, 0x808080});
  for (const char *close : {"Escape", "ctrl+w"}) {
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(testing::Message() << close << ", round " << round);
      const qsizetype selections = log().count("CaptureControl: regionSelected");
      openSelector();
      ASSERT_FALSE(HasFatalFailure());
      drag(kCaptureSelection.topLeft(), kCaptureSelection.bottomRight());
      ASSERT_TRUE(waitFor([&] { return log().count("CaptureControl: regionSelected") > selections; }));
      ASSERT_TRUE(clickControl("Capture an Image"));
      // Asked without a pause between the questions: the key goes the moment the editor's
      // window has the keyboard.
      ASSERT_TRUE(vesk::test::waitUntil([&] { return focusedWindowTitle() == "Image Editor"; }))
          << "the editor never had the keyboard";
      pressKeys(close);
      const bool asked = asking("Delete Capture");
      EXPECT_TRUE(asked) << "the key was lost";
      if (asked) {
        ASSERT_EQ(atspi({"press", "Delete Capture", "Delete Capture"}), 0);
      } else {
        ASSERT_EQ(atspi({"press", "Cancel", "Share"}), 0);
      }
      ASSERT_TRUE(waitFor([&] { return !windowShowing("Image Editor"); })) << "the editor stayed";
    }
  }
}

// A history capture as the history holds it closes at once; changed, it asks whether to discard
// the changes, and the history keeps the capture as it was.
TEST_F(EditorDiscard, AStoredHistoryCaptureClosesAtOnceAndAChangedOneAsks) {
  const QString saved = home.filePath("Saved");
  ASSERT_TRUE(QDir().mkpath(saved));
  setUpSaveButton(saved);
  ASSERT_FALSE(HasFatalFailure());
  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  captureIntoEditor();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(atspi({"press", "Save", "Share"}), 0);
  ASSERT_TRUE(waitFor([&] { return !QDir(saved).entryList({"*.png"}, QDir::Files).isEmpty(); }));
  const QString item = historyDir() + "/00000001/00000001.png";
  ASSERT_TRUE(waitFor([&] { return QFile::exists(item); }));
  const QByteArray stored = [&] {
    QFile file(item);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }();

  const auto openFromHistory = [&] {
    openHistory();
    ASSERT_FALSE(HasFatalFailure());
    QByteArray listing;
    QString cell;
    ASSERT_TRUE(waitFor([&] {
      atspi({"list"}, &listing);
      for (const vesk::test::AtspiNode &node : vesk::test::atspiNodes(listing))
        if (node.role == "list item" && node.showing) cell = node.name;
      return !cell.isEmpty();
    }));
    ASSERT_EQ(atspi({"act", cell, "View"}), 0);
    ASSERT_TRUE(waitFor([&] { return windowShowing("Image Editor"); }));
    ASSERT_EQ(atspi({"wait", "Arrow"}), 0);
  };
  openFromHistory();
  ASSERT_FALSE(HasFatalFailure());
  key("Escape");
  EXPECT_TRUE(waitFor([&] { return !windowShowing("Image Editor"); })) << "Escape left it open";
  EXPECT_FALSE(windowShowing("Discard Changes"));

  openFromHistory();
  ASSERT_FALSE(HasFatalFailure());
  // A box drawn on the capture.
  ASSERT_EQ(atspi({"press", "Rectangle"}), 0);
  const QRect shown = controlFrame("Capture");
  ASSERT_FALSE(shown.isEmpty());
  drag(shown.topLeft() + QPoint(40, 40), shown.topLeft() + QPoint(200, 150));
  key("Escape");
  ASSERT_TRUE(asking("Discard Changes")) << "the changes would have gone unasked";
  EXPECT_EQ(atspi({"wait", "Your History keeps the capture as it was before these changes.", "5"}),
            0);
  keepScreenshot(windowFrame("Discard Changes").adjusted(-10, -10, 10, 10),
                 "EditorDiscard-changes.png");
  key("Return");
  EXPECT_TRUE(notAsking("Discard Changes"));
  EXPECT_TRUE(windowShowing("Image Editor"));
  key("ctrl+w");
  ASSERT_TRUE(asking("Discard Changes"));
  ASSERT_EQ(atspi({"press", "Discard Changes", "Discard Changes"}), 0);
  EXPECT_TRUE(waitFor([&] { return !windowShowing("Image Editor"); }));
  QFile file(item);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), stored) << "the history's capture changed";
  EXPECT_EQ(QDir(historyDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
}

}  // namespace
