#pragma once

#include <QString>
#include <QUrl>

// The address of the redirect page for a tag, product, version and language, on the redirect
// endpoint in use (the "RedirectEndpoint" default or the built-in one).
namespace vesk::HVNRedirectURLCategory {

// <endpoint>?target=<tag>&product=<product>&version=<version>&lang=<language>, each value
// percent-encoded, so a value can never add, end or change another part of the query.
QUrl hvnRedirectUrlStringForTag(const QString &tag, const QString &product, const QString &version,
                                const QString &language);

}  // namespace vesk::HVNRedirectURLCategory
