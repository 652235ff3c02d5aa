#pragma once

#include "net/HVNRESTResponse.h"

namespace vesk {

// A reply of Facebook's REST interface: the whole document as nested dictionaries, starting at the
// document node, so an element with attributes appears twice by name in a key path
// ("Stream_publish_response" / "Stream_publish_response"). An "error_response" carries the
// service's code and message. Calling thread.
class FacebookRESTResponse : public HVNRESTResponse {
 public:
  void initWithData(const QByteArray &data) override;
  // Keeps the dictionary and takes the error of an "error_response".
  void initWithFacebookDictionary(const QVariantMap &dictionary);
  // The document node's conversion: {root name: value} under the reply conversion's rules.
  static std::optional<QVariantMap> createDictionaryWithDocument(const QByteArray &xml);
  // The value at a path of element names; an element with attributes, which is a dictionary
  // holding its own value under its name again, counts once ("Stream_publish_response").
  QVariant valueAtPath(const QStringList &names) const;
  // The text there, or nothing.
  QString textAtPath(const QStringList &names) const;
};

}  // namespace vesk
