/*
 * Passes on a line edit's edits to a callback through textChanged, and drops those made by load(),
 * which marks the field with a dynamic property while it sets the text.
 */
#include "widgets/FieldEdits.h"

#include <QLineEdit>

namespace vesk::FieldEdits {
namespace {

constexpr char kLoadingProperty[] = "veskLoadingText";

}  // namespace

void onUserEdit(QLineEdit &field, const QObject *context, std::function<void(const QString &)> edited) {
  QObject::connect(&field, &QLineEdit::textChanged, context,
                   [&field, edited = std::move(edited)](const QString &text) {
                     // textChanged is emitted inside setText, so when load() is the cause, its
                     // flag is still up here.
                     if (!field.property(kLoadingProperty).toBool()) edited(text);
                   });
}

void load(QLineEdit &field, const QString &text) {
  field.setProperty(kLoadingProperty, true);
  field.setText(text);
  field.setProperty(kLoadingProperty, false);
}

}  // namespace vesk::FieldEdits
