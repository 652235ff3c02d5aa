#pragma once

#include <QDialog>
#include <QMap>
#include <QString>

class QLabel;

namespace vesk {

// The sheet over a new recording's preview when the recording was stopped at its time limit: a
// short explanation, three links (each opens its redirect tag in the browser) and OK. GUI thread.
class RecordingLimitSheet : public QDialog {
  Q_OBJECT
 public:
  explicit RecordingLimitSheet(QWidget *editorWindow);

  // Opens the tag stored for the link with this text; nothing (false) for a text not in the
  // table.
  bool hyperlinkTextFieldWasClicked(const QString &linkText) const;
  QList<QLabel *> links() const { return mLinks; }

 private:
  QMap<QString, QString> mRedirectTable;
  QList<QLabel *> mLinks;
};

}  // namespace vesk
