#include "sharing/CodeTemplate.h"

namespace vesk::CodeTemplate {

QString fill(const QString &codeTemplate, const QVariantMap &info) {
  // One pass over the template: a value put in is never searched again, so a title or a name that
  // happens to contain a placeholder arrives as written.
  QString code;
  code.reserve(codeTemplate.size());
  const QStringView rest(codeTemplate);
  qsizetype at = 0;
  while (at < rest.size()) {
    const QString *placeholder = nullptr;
    QString value;
    for (auto it = info.cbegin(); it != info.cend(); ++it) {
      // An empty key would match everywhere; the longest key wins where keys overlap.
      if (it.key().isEmpty() || !rest.mid(at).startsWith(it.key())) continue;
      if (!placeholder || it.key().size() > placeholder->size()) {
        placeholder = &it.key();
        value = it.value().toString();
      }
    }
    if (placeholder) {
      code += value;
      at += placeholder->size();
    } else {
      code += rest.at(at);
      ++at;
    }
  }
  return code;
}

}  // namespace vesk::CodeTemplate
