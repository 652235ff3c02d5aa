#pragma once

#include <QString>

#include <functional>

class QLineEdit;
class QObject;

namespace vesk {

// A text field's edits, however the user makes them: typing and pasting (textEdited), and an
// assistive tool setting the text through AT-SPI's EditableText, which sets it as the program
// would (textChanged only). Text the program puts in itself goes through load(), so showing a
// stored value is never taken for an edit. GUI thread only.
namespace FieldEdits {

// Calls `edited` with the field's new text after each edit by the user, while `context` lives.
void onUserEdit(QLineEdit &field, const QObject *context, std::function<void(const QString &)> edited);

// Shows `text` in the field as the program's own: no edit is reported.
void load(QLineEdit &field, const QString &text);

}  // namespace FieldEdits
}  // namespace vesk
