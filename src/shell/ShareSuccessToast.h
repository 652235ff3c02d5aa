#pragma once

#include <QString>

#include "sharing/ProfileClass.h"

namespace vesk {

// The texts of the toast that says a share succeeded, chosen by destination. Pure: no display.
struct ShareSuccessToast {
  // What the toast is made from.
  struct Share {
    QString profileName;     // the destination's name ("Hostora", "Save", "Copy", ...); may be empty
    QString shareLocation;   // the share button's name, the key when the profile has no name
    bool isEmbed = false;    // the profile hands out an embed code rather than a link
    ResultTypeKind resultType = ResultTypeKind::None;
    QString url;             // the link (or file path) the share produced
  };

  QString title;
  QString description;
  QString linkText;     // empty: no link
  QString linkTarget;   // empty: no link

  static ShareSuccessToast forShare(const Share &share);
};

}  // namespace vesk
