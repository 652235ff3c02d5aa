/*
 * Signs REST parameter sets. signatureFor leaves out any existing signature parameter, sorts the
 * rest by name, appends each name and its encoded value to the secret key, and hashes that text
 * through two overridable steps. generatedParameters then returns the result as one extra
 * parameter.
 */
#include "net/HVNRESTSignedServer.h"

#include <algorithm>
#include <vector>

#include "log/HVLog.h"
#include "net/HVNRESTString.h"

namespace vesk {

RESTParameters HVNRESTSignedServer::generatedParameters(
    const RESTParameters &stringParameters) const {
  const QString signature = signatureFor(stringParameters);
  // An unsigned server adds no parameter at all, not an empty one.
  if (signature.isEmpty()) return {};
  return {{mSignatureName, signature}};
}

QString HVNRESTSignedServer::signatureFor(const RESTParameters &stringParameters) const {
  if (secretKey().isEmpty() || mSignatureName.isEmpty()) return {};
  std::vector<const RESTParameters::Entry *> sorted;
  for (const RESTParameters::Entry &entry : stringParameters) {
    if (entry.first != mSignatureName) sorted.push_back(&entry);
  }
  // QString's operator< compares UTF-16 code units: case-sensitive, 'Z' before 'a'.
  std::sort(sorted.begin(), sorted.end(),
            [](const auto *a, const auto *b) { return a->first < b->first; });
  // Example: secret "k" with parameters b="2" and a="1" gives the text "ka1b2" before hashing.
  QString text = secretKey();
  for (const RESTParameters::Entry *entry : sorted) {
    text += entry->first;
    // The name was already appended, so a non-string parameter still counts in the signature by
    // its name alone.
    if (entry->second.typeId() == QMetaType::QString) {
      text += urlEncoding(entry->second);
    } else {
      HVLogWithPrefix(LogCategory::RESTCall, "Error:  received non-string parameter %s",
                      qPrintable(entry->first));
    }
  }
  return hashSignature(text);
}

QString HVNRESTSignedServer::hashSignature(const QString &text) const {
  return HVNRESTString::SHA1HashedString(text);
}

QString HVNRESTSignedServer::urlEncoding(const QVariant &value) const {
  return HVNRESTString::stringByHVNUrlEncoding(value.toString());
}

}  // namespace vesk
