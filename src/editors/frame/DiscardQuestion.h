#pragma once

class QMessageBox;
class QPushButton;
class QWidget;

namespace vesk {

// What closing an editor without sharing would lose.
enum class EditorLoss {
  Nothing,       // a history capture as the history holds it
  NewImage,      // an image never shared: closing deletes it
  NewRecording,  // a recording never shared: closing deletes it
  Changes,       // changes made to a history capture (its annotations, its title)
};

// The question a stray key must not skip: Escape, Ctrl+W and the window manager's close ask it
// before an editor closes with something to lose (the Cancel button asks nothing). Keeping is the
// default answer and Escape's, so a second Escape or Return keeps the capture. GUI thread.
struct DiscardQuestion {
  QMessageBox *box = nullptr;       // a window-modal sheet of the editor window, not yet shown
  QPushButton *discard = nullptr;   // the answer that loses it; any other keeps it

  // Made for `loss` (not Nothing) over `editorWindow`, which owns it; deleted when closed.
  static DiscardQuestion make(QWidget &editorWindow, EditorLoss loss);
};

}  // namespace vesk
