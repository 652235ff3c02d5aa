#pragma once

#include <QString>
#include <QUrl>
#include <expected>
#include <functional>

namespace vesk {

// Opens a web address in the user's browser, or a file with the program the desktop gives its
// type, through the desktop's opener, xdg-open: started without a shell (the target is its one
// argument, never read as a command line), and its exit status read when it ends, since that is
// what says whether anything opened (0) or not (3: no program for the target; 4: the program chosen
// failed). Starting the opener says nothing of the kind: the toolkit's own opener reports success
// as soon as it has started. Where xdg-open knows no desktop it runs the program it chose in the
// foreground and ends when that program ends, in failure when a viewer that showed the target later
// crashes (4, or 3 once every browser named in BROWSER has ended so); a failure only counts as
// nothing opened when the opener ends within kShownAfterMs of its start, which finding a program
// and failing to start it take well within. An opener still running when the program ends is left
// running (it may be waiting on the browser it started). GUI thread.
namespace DesktopOpener {

struct Error {
  enum class Kind {
    BadTarget,      // not an absolute address, nor the address of an absolute path
    NotStarted,     // no xdg-open on the PATH, or it could not be run
    NothingOpened,  // xdg-open ended without opening the target
    EndedLater,     // xdg-open ended in failure after running long enough to have shown it
  };
  Kind kind = Kind::NothingOpened;
  QString text;  // for the log: the opener's exit status or the system's words
};

// How long the opener runs before a failure of it no longer says that nothing opened.
constexpr int kShownAfterMs = 5000;

using Done = std::function<void(const std::expected<void, Error> &)>;

// Opens `target`: a file:// address as the path it names, any other address as it is. `done`
// (may be empty) is called once, on the GUI thread, when the opener has ended or could not start.
void open(const QUrl &target, Done done);

// What tests put in the opener's place: answers whether it opened the target, at once. Empty:
// xdg-open again.
using StandIn = std::function<bool(const QUrl &target)>;
void setStandIn(StandIn standIn);

}  // namespace DesktopOpener
}  // namespace vesk
