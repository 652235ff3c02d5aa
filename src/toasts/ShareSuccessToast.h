#pragma once

#include <QString>

#include "sharing/ProfileClass.h"

namespace vesk {

// The texts of the toast that says a share succeeded, from the destination's own texts
// (ProfileClass::successToast). Pure: no display.
struct ShareSuccessToast {
  // What the toast is made from.
  struct Share {
    // The destination's name ("Save", "Copy", ...); the share button's name when the profile is
    // gone.
    QString destinationName;
    SuccessToastTexts texts;  // the destination's own; none for a destination not built in
    bool isEmbed = false;     // the profile hands out an embed code rather than a link
    ResultTypeKind resultType = ResultTypeKind::None;
    QString url;  // the link (or file path) the share produced
  };

  QString title;
  QString description;
  QString linkText;    // empty: no link
  QString linkTarget;  // empty: no link

  static ShareSuccessToast forShare(const Share &share);
};

}  // namespace vesk
