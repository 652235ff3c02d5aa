#pragma once

#include <QValidator>

namespace vesk {

// Refuses any edit that would make a text field longer than a number of characters (UTF-16 units,
// as the fields count them): the field keeps its previous text. A negative limit accepts
// everything. One per field. Used by the sharing setup's button-name field.
class TextLimitFormatter : public QValidator {
  Q_OBJECT
 public:
  explicit TextLimitFormatter(int lengthLimit, QObject *parent = nullptr);

  static TextLimitFormatter *formatterWithMaxLength(int maxLength, QObject *parent = nullptr) {
    return new TextLimitFormatter(maxLength, parent);
  }

  int lengthLimit() const { return mLengthLimit; }

  State validate(QString &input, int &pos) const override;

 private:
  int mLengthLimit;
};

}  // namespace vesk
