// The image editor closed each way a person closes a window: its Cancel, Ctrl+W and the window
// manager's close (the last two once the question they ask is answered: the capture was never
// shared). Every way ends as Cancel does: the editor is let go (no window of it is left, shown or
// hidden) and the memory its capture held comes back.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <functional>

#include "support/Wait.h"
#include "support/program/AtspiListing.h"
#include "support/program/VeskDriver.h"

namespace {

using vesk::test::waitFor;

// What the program holds in memory now (VmRSS), in bytes; -1 when it cannot be read.
qint64 residentBytes(qint64 pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray &line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
  }
  return -1;
}

class EditorClosing : public vesk::test::VeskDriver {
 protected:
  // A 4K screen: each editor holds some 95 MB of its capture, so one that is not let go shows.
  static constexpr QSize kScreen{3840, 2160};

  // The whole screen captured into a new image editor.
  void openEditorOnTheScreen() {
    const qsizetype selections = log().count("CaptureControl: regionSelected");
    openSelector();
    ASSERT_FALSE(HasFatalFailure());
    drag({0, 0}, {kScreen.width() - 1, kScreen.height() - 1});
    ASSERT_TRUE(waitFor([&] { return log().count("CaptureControl: regionSelected") > selections; }));
    ASSERT_EQ(atspi({"press", "Capture an Image"}), 0);
    ASSERT_EQ(atspi({"wait", "Arrow", "120"}), 0) << "no editor";
    // The capture panel has a Cancel of its own: the editor's is the only one once it is gone.
    ASSERT_EQ(atspi({"gone", "Capture an Image"}), 0) << "the capture panel stayed";
  }

  // The editor windows the program has, shown or hidden.
  int editorWindows() {
    QByteArray listing;
    if (atspi({"list"}, &listing) != 0) return -1;
    return vesk::test::objectsNamed(listing, "Image Editor");
  }
};

TEST_F(EditorClosing, EveryWayOfClosingTheEditorLetsItGoAndItsMemoryComesBack) {
  startPrivateServer(kScreen);
  ASSERT_FALSE(HasFatalFailure());
  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  stripedWindow({QPoint(0, 0), kScreen}, {0xd03030, 0x30a040, 0x3050d0, 0xe0c020});

  // The question a close asks for a capture never shared, answered as the user who means it does.
  const auto discard = [&] {
    return waitFor([&] { return windowShowing("Delete Capture"); }) &&
           atspi({"press", "Delete Capture", "Delete Capture"}) == 0;
  };
  const struct {
    const char *way;
    std::function<bool()> close;
  } ways[] = {
      {"Cancel", [&] { return atspi({"press", "Cancel"}) == 0; }},
      {"Ctrl+W", [&] { return xdotool({"key", "ctrl+w"}) == 0 && discard(); }},
      {"the window manager's close",
       [&] { return closeAsWindowManager("Image Editor") && discard(); }},
  };
  // Once before measuring: the first editor loads its artwork and fonts for good.
  openEditorOnTheScreen();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(ways[0].close());
  ASSERT_TRUE(waitFor([&] { return editorWindows() == 0; })) << "the first editor stayed";
  const qint64 before = residentBytes(vesk.processId());
  ASSERT_GT(before, 0);

  constexpr int kRounds = 2;
  for (const auto &way : ways) {
    for (int round = 0; round < kRounds; ++round) {
      SCOPED_TRACE(way.way);
      openEditorOnTheScreen();
      ASSERT_FALSE(HasFatalFailure());
      ASSERT_EQ(editorWindows(), 1);
      ASSERT_TRUE(way.close());
      EXPECT_TRUE(waitFor([&] { return editorWindows() == 0; })) << "the editor was not let go";
      EXPECT_FALSE(windowShowing("Image Editor"));
    }
  }
  // Six 4K captures held would be some 570 MB; one is allowed for what the allocator keeps.
  const qint64 grown = residentBytes(vesk.processId()) - before;
  EXPECT_LT(grown, 120LL << 20) << grown / (1 << 20) << " MB more after six editors";
}

}  // namespace
