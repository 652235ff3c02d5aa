/*
 * A validator that accepts text up to a fixed length and rejects longer input.
 */
#include "widgets/TextLimitFormatter.h"

namespace vesk {

TextLimitFormatter::TextLimitFormatter(int lengthLimit, QObject *parent)
    : QValidator(parent), mLengthLimit(lengthLimit) {}

QValidator::State TextLimitFormatter::validate(QString &input, int &) const {
  if (mLengthLimit < 0) return Acceptable;
  // The cursor position is neither used nor changed.
  return input.size() <= mLengthLimit ? Acceptable : Invalid;
}

}  // namespace vesk
