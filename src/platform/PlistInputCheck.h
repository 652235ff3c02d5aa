#pragma once

#include <QByteArray>
#include <QString>
#include <expected>

namespace vesk::PlistInputCheck {

// libplist 2.2 frees (and we convert) recursively and expands every shared object of a binary list
// into a copy of its own, so a small hostile file can exhaust the stack or the memory. These checks
// walk the raw data without recursion first and refuse what would be too deep or too large.
struct Limits {
  int maxDepth = 512;                           // containers nested in containers
  quint64 maxNodes = 1'000'000;                 // values after shared objects are expanded
  quint64 maxExpandedBytes = 64ull << 20;       // their size in memory, estimated (see below)
  // libplist decodes the entities of a text ("&amp;") by moving the rest of the text once per
  // entity, so a text costs its entities times its length: summed over the list, at most this.
  quint64 maxEntityWork = 1ull << 28;
};

// A written binary list shares only equal texts, numbers and data, never a container, so each value
// it expands to costs a reference of a byte at least. Beyond one value per byte of the file, a list
// may expand to this many more, maxNodes at most: a few hundred bytes of shared arrays cannot make
// half a million values, which take seconds to read.
inline constexpr quint64 kMaxNodesBeyondFileBytes = 16384;

// What one value costs in memory once expanded, beside its own bytes: libplist's node and the
// QVariant made from it.
inline constexpr quint64 kNodeOverheadBytes = 64;

// A binary list ("bplist00"): its trailer, offset table and containers as libplist will read them;
// each object's expanded size (values and bytes) is computed once, so shared references cost
// nothing to check and the check is linear in the file.
std::expected<void, QString> checkBinary(const QByteArray &data, const Limits &limits = {});

// An XML list, tokenised exactly as libplist 2.2 does: only double quotes quote (inside tags,
// processing instructions and DOCTYPE), comments and CDATA are skipped only where libplist skips
// them, and a tag opens a container only when libplist would make one. Wherever libplist stops
// with an error the check may read on, so it can only see more nesting than libplist builds,
// never less.
std::expected<void, QString> checkXml(const QByteArray &data, const Limits &limits = {});

}  // namespace vesk::PlistInputCheck
