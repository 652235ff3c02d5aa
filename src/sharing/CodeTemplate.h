#pragma once

#include <QString>
#include <QVariantMap>

namespace vesk::CodeTemplate {

// The custom or embed code of a share: `codeTemplate` with every occurrence of each key of `info`
// (a placeholder such as "[filename]") replaced by its value, in one pass over the template: text
// that a value brings in is never replaced again. Plain, case-sensitive text; where keys overlap
// at one place the longest wins.
QString fill(const QString &codeTemplate, const QVariantMap &info);

}  // namespace vesk::CodeTemplate
