/*
 * Builds the window-modal warning that asks before an editor closes with something to lose. The
 * kind of loss picks one set of title, question, explanation and keep-label texts. The title text
 * also labels the destructive button, and the keep button answers both Return and Escape. The box
 * is handed back unshown, together with its discard button, so the caller can tell which answer
 * was given.
 */
#include "editors/frame/DiscardQuestion.h"

#include "core/Localization.h"
#include "widgets/WindowTitles.h"

#include <QMessageBox>
#include <QPushButton>

namespace vesk {

namespace {

struct DiscardTexts {
  const char *title;        // the window's title, and the answer that loses the capture
  const char *question;
  const char *explanation;
  const char *keep;
};

// Only NewRecording and Changes have their own texts; NewImage and Nothing both fall through to
// the generic "Delete Capture" texts after the switch.
DiscardTexts discardTextsFor(EditorLoss loss) {
  switch (loss) {
    case EditorLoss::NewRecording:
      return {"Delete Recording", "Delete this recording?",
              "It has not been shared or saved anywhere, so closing the preview deletes it.",
              "Keep Recording"};
    case EditorLoss::Changes:
      return {"Discard Changes", "Discard your changes?",
              "Your History keeps the capture as it was before these changes.", "Keep Editing"};
    case EditorLoss::NewImage:
    case EditorLoss::Nothing:
      break;
  }
  return {"Delete Capture", "Delete this capture?",
          "It has not been shared or saved anywhere, so closing the editor deletes it.",
          "Keep Capture"};
}

QPushButton *discardQuestionButton(QMessageBox &box, const QString &text, QMessageBox::ButtonRole role) {
  QPushButton *button = box.addButton(text, role);
  // The accessible name is the same visible label, so assistive tools read the answer as shown.
  button->setAccessibleName(text);
  return button;
}

}  // namespace

DiscardQuestion DiscardQuestion::make(QWidget &editorWindow, EditorLoss loss) {
  const DiscardTexts texts = discardTextsFor(loss);
  auto *box = new QMessageBox(&editorWindow);
  WindowTitles::name(*box, QStringLiteral("DiscardQuestion"), veskText(texts.title));
  box->setIcon(QMessageBox::Warning);
  box->setText(veskText(texts.question));
  box->setInformativeText(veskText(texts.explanation));
  QPushButton *discard = discardQuestionButton(*box, veskText(texts.title), QMessageBox::DestructiveRole);
  QPushButton *keep = discardQuestionButton(*box, veskText(texts.keep), QMessageBox::RejectRole);
  // Making keep both the default and the escape button means Return or Escape never picks the
  // destructive answer.
  box->setDefaultButton(keep);
  box->setEscapeButton(keep);
  box->setWindowModality(Qt::WindowModal);
  // The box is parented to the editor window and deletes itself once closed, so the caller must
  // not keep the pointer past that.
  box->setAttribute(Qt::WA_DeleteOnClose);
  return {box, discard};
}

}  // namespace vesk
