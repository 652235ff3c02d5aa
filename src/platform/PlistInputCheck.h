#pragma once

#include <QByteArray>
#include <QString>
#include <expected>

namespace vesk::PlistInputCheck {

// libplist 2.2 parses and frees recursively and expands every shared object of a binary list into
// a copy of its own, so a small hostile file can exhaust the stack or the memory. These checks
// walk the raw data without recursion first and refuse what would be too deep or too large.
struct Limits {
  int maxDepth = 512;               // containers nested in containers
  quint64 maxNodes = 1'000'000;     // values after shared objects are expanded
};

// A binary list ("bplist00"): its trailer, offset table and containers as libplist will read them.
std::expected<void, QString> checkBinary(const QByteArray &data, const Limits &limits = {});

// An XML list: element nesting, comments, CDATA and processing instructions skipped.
std::expected<void, QString> checkXml(const QByteArray &data, const Limits &limits = {});

}  // namespace vesk::PlistInputCheck
