/*
 * Checks the account form's e-mail, password and display name by length and characters, each
 * returning the first failing code in a fixed order, and turns a code into its localized bubble
 * text by indexing a table in code order.
 */
#include "destinations/hostoraaccount/HostoraAccountValidation.h"

#include <QStringList>
#include <array>

#include "core/Localization.h"

namespace vesk::HostoraAccountValidation {

namespace {

// E-mail halves and display names may hold only these ASCII letters, digits and "_.-"; accented
// letters and spaces fail.
const QString kAllowed =
    QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_.-");

bool onlyAllowed(const QString &text) {
  for (const QChar c : text)
    if (!kAllowed.contains(c)) return false;
  return true;
}

// A range test, so letters outside ASCII never count.
bool isAsciiLetter(QChar c) {
  return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
         (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// The service's name and its web site's domain are the first guesses after "password".
constexpr std::array<const char *, 4> kRefusedPasswords = {"password", "qwerty", "hostora",
                                                           "hostora.com"};

}  // namespace

int validateEmailAddress(const QString &email) {
  if (email.isEmpty()) return EmailRequired;
  if (email.size() < 6 || email.size() > 129) return EmailInvalid;
  const QStringList parts = email.split(QLatin1Char('@'));
  if (parts.size() != 2) return EmailInvalid;
  const QString &domain = parts[1];
  const qsizetype lastDot = domain.lastIndexOf(QLatin1Char('.'));
  if (lastDot < 0) return EmailInvalid;
  // The ending follows the last dot: "mail.example.info" gives "info", 4, accepted; "example.c"
  // gives 1 and fails.
  const qsizetype ending = domain.size() - lastDot - 1;
  if (ending < 2 || ending > 4) return EmailInvalid;
  if (!onlyAllowed(parts[0]) || !onlyAllowed(domain)) return EmailInvalid;
  return Valid;
}

int validatePassword(const QString &password, const QString &displayName) {
  if (password.isEmpty()) return PasswordRequired;
  if (password.size() < 6 || password.size() > 20) return PasswordLength;
  // Compared case-sensitively, while the refused list is matched in lowercase, so "QWERTY" fails
  // too.
  if (password == displayName) return PasswordSameAsDisplayName;
  const QString lower = password.toLower();
  for (const char *refused : kRefusedPasswords)
    if (lower == QLatin1String(refused)) return PasswordRefused;
  return Valid;
}

int validateDisplayName(const QString &name) {
  if (name.isEmpty()) return DisplayNameRequired;
  if (name.size() < 2 || name.size() > kDisplayNameMaxLength) return DisplayNameInvalid;
  if (!onlyAllowed(name)) return DisplayNameInvalid;
  // front() and back() have an element here, since the length test already required at least two.
  if (!isAsciiLetter(name.front())) return DisplayNameInvalid;
  if (name.back() == QLatin1Char('.')) return DisplayNameInvalid;
  return Valid;
}

QString textForCode(int code) {
  static constexpr std::array<const char *, 11> kTexts = {
      "Field is valid",
      "A display name is required.",
      "Display names must be 2-20 alphanumeric characters, start with a letter and cannot "
      "include spaces.",
      "This display name is already in use.",
      "An email address is required.",
      "Please enter a valid email address.",
      "This email address is already in use.",
      "A password is required.",
      "Your password must be between 6 and 20 characters.",
      "The password cannot be the same as the display name.",
      "Password not accepted. Please try another.",
  };
  // Out-of-range codes give an empty string; each text's index is its Code value, so the table's
  // order must follow the enum.
  if (code < 0 || code >= static_cast<int>(kTexts.size())) return {};
  return localizedString(kTexts[static_cast<size_t>(code)], "Hostora");
}

}  // namespace vesk::HostoraAccountValidation
