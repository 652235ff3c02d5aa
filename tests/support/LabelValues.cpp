/*
 * For each visible label in each visible top-level window, works out the text a person reads and
 * checks that it appears inside the accessible name, description, value or full text of a freshly
 * made accessible interface. Each label that fails is returned as one line.
 */
#include "LabelValues.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QTextDocument>

#include <algorithm>

namespace vesk::test {
namespace {

// What a person reads on the label: rich text without its markup.
QString readText(const QLabel &label) {
  QString text = label.text();
  if (label.textFormat() == Qt::RichText ||
      (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
    QTextDocument document;
    document.setHtml(text);
    text = document.toPlainText();
  }
  // With a buddy, a single & marks a mnemonic and is not shown, while && shows one &. So "Save &&
  // &Quit" reads as "Save & Quit".
  if (label.buddy() != nullptr) text.remove(QRegularExpression(QStringLiteral("&(?=[^&])")));
  // Whitespace is collapsed on both sides, so line breaks and indentation in markup do not cause a
  // mismatch.
  return text.simplified();
}

QStringList exposed(QAccessibleInterface &face) {
  QStringList texts{face.text(QAccessible::Name), face.text(QAccessible::Description),
                    face.text(QAccessible::Value)};
  if (QAccessibleTextInterface *text = face.textInterface())
    texts << text->text(0, text->characterCount());
  for (QString &t : texts) t = t.simplified();
  return texts;
}

}  // namespace

QStringList labelsHidingTheirText() {
  QStringList hiding;
  for (QWidget *window : QApplication::topLevelWidgets()) {
    if (!window->isVisible()) continue;
    QList<QLabel *> labels = window->findChildren<QLabel *>();
    // findChildren() never returns the window itself, so a top-level label is added explicitly.
    if (auto *self = qobject_cast<QLabel *>(window)) labels.prepend(self);
    for (QLabel *label : labels) {
      const QString shown = readText(*label);
      if (!label->isVisible() || shown.isEmpty()) continue;
      // Asked anew: Qt keeps the interface it made first for an object (when the label was made,
      // perhaps before the program's own interfaces were installed).
      if (QAccessibleInterface *cached = QAccessible::queryAccessibleInterface(label))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(cached));
      QAccessibleInterface *face = QAccessible::queryAccessibleInterface(label);
      const QStringList texts = face ? exposed(*face) : QStringList();
      // Containment, not equality: a name that adds words around the shown text still counts as
      // readable.
      const bool readable = std::any_of(texts.begin(), texts.end(),
                                        [&shown](const QString &t) { return t.contains(shown); });
      if (!readable) {
        // Without an interface, texts is empty and the name and description print as empty.
        hiding << QStringLiteral("%1: '%2' (name '%3', description '%4')")
                      .arg(window->windowTitle(), shown, texts.value(0), texts.value(1));
      }
    }
  }
  return hiding;
}

}  // namespace vesk::test
