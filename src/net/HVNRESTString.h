#pragma once

#include <QByteArray>
#include <QString>

// Text helpers of the REST layer: the URL encoding that the services sign with, and digests as
// lower-case hexadecimal text.
namespace vesk::HVNRESTString {

// The text percent-encoded as UTF-8 with upper-case hexadecimal digits. Every byte is escaped but
// the ASCII letters, digits, '-', '.' and '_': besides what is never legal in a URL, the services'
// reserved characters (% space < > # { } | \ ^ ~ [ ] ` ; / ? : @ = & $ , ! * ' ( ) LF CR +).
QString stringByHVNUrlEncoding(const QString &text);

// SHA-1 (40 digits) and MD5 (32 digits) of the text's UTF-8 bytes.
QString SHA1HashedString(const QString &text);
QString md5HashedString(const QString &text);
// SHA-1 of raw bytes.
QString SHA1HashedData(const QByteArray &bytes);

}  // namespace vesk::HVNRESTString
