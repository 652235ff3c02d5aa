/*
 * Builds a window-modal sheet with a message, three link labels and a default OK button, and maps
 * each link's translated text to its redirect tag. A link click passes that text to
 * hyperlinkTextFieldWasClicked, which looks up the tag and hands it to RedirectManager; OK accepts
 * the dialog.
 */
#include "editors/preview/RecordingLimitSheet.h"

#include "core/Localization.h"
#include "sharing/RedirectManager.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vesk {
namespace {}  // namespace

RecordingLimitSheet::RecordingLimitSheet(QWidget *editorWindow) : QDialog(editorWindow, Qt::Sheet) {
  setWindowTitle(veskText("Recording Limit"));
  setWindowModality(Qt::WindowModal);
  auto *layout = new QVBoxLayout(this);
  auto *message =
      new QLabel(veskText("Your recording reached the time limit and was stopped there."), this);
  message->setWordWrap(true);
  layout->addWidget(message);
  const std::pair<const char *, const char *> links[] = {
      {"Tips for recording longer videos", "m_vidPreview_limitReached_tips"},
      {"Try Framix for longer recordings", "m_vidPreview_limitReached_framix"},
      {"Try Movara for editing", "m_vidPreview_limitReached_movara"},
  };
  for (const auto &[source, tag] : links) {
    const QString linkText = veskText(source);
    // The key is the translated text, so two links that translate to the same text share one
    // entry, and the later tag replaces the earlier.
    mRedirectTable.insert(linkText, QString::fromLatin1(tag));
    // The href carries nothing: the text alone chooses the tag.
    auto *label = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(linkText.toHtmlEscaped()), this);
    label->setAccessibleName(linkText);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // With the sheet as context, the connection ends with the sheet; the text is captured by value
    // and is the only key the lookup gets.
    connect(label, &QLabel::linkActivated, this, [this, linkText] { hyperlinkTextFieldWasClicked(linkText); });
    layout->addWidget(label);
    mLinks.append(label);
  }
  auto *ok = new QPushButton(veskText("OK"), this);
  ok->setAccessibleName(veskText("OK"));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  layout->addWidget(ok, 0, Qt::AlignRight);
}

bool RecordingLimitSheet::hyperlinkTextFieldWasClicked(const QString &linkText) const {
  const auto found = mRedirectTable.constFind(linkText);
  // An empty text returns false even if the table holds an empty key.
  if (linkText.isEmpty() || found == mRedirectTable.constEnd()) return false;
  RedirectManager::launchRedirectTag(*found);
  return true;
}

}  // namespace vesk
