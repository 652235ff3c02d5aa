#pragma once

#include <QString>

namespace vesk {

// The account window's checks of what the user types, each giving a code (0: valid) whose text the
// window shows in a bubble beside the field. Lengths count UTF-16 units, as the fields do.
namespace HostoraAccountValidation {

enum Code : int {
  Valid = 0,
  DisplayNameRequired = 1,
  DisplayNameInvalid = 2,
  DisplayNameInUse = 3,     // in the table; no check gives it
  EmailRequired = 4,
  EmailInvalid = 5,
  EmailInUse = 6,           // in the table; no check gives it
  PasswordRequired = 7,
  PasswordLength = 8,
  PasswordSameAsDisplayName = 9,
  PasswordRefused = 10,
};

// The longest display name the field takes.
inline constexpr int kDisplayNameMaxLength = 20;

// 6 to 129 characters, one "@", a domain with a "." and an ending of 2 to 4 characters, only
// letters, digits and "_.-" on either side.
int validateEmailAddress(const QString &email);
// 6 to 20 characters, not the display name, not one of the passwords everybody guesses.
int validatePassword(const QString &password, const QString &displayName);
// 2 to 20 letters, digits and "_.-", starting with a letter and not ending with ".".
int validateDisplayName(const QString &name);

// The bubble's text for a code; the valid code's text is never shown.
QString textForCode(int code);

}  // namespace HostoraAccountValidation

}  // namespace vesk
