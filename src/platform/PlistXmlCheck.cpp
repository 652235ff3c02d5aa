#include "platform/PlistInputCheck.h"

#include <QByteArrayView>
#include <QString>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace vesk::PlistInputCheck {

namespace {

// Reads an XML list the way libplist 2.2's parser reads it (its xplist.c), step for step: the same
// token boundaries, the same quote rule (a double quote only), the same places where comments
// and CDATA are recognised, and the same matching of closing tags. It follows libplist as far as
// libplist builds nodes and counts the containers open at once (what libplist builds before an
// error is what it then frees recursively, so that must not be too deep either). Where libplist
// gives up, the scanner stops too or, for errors it need not tell apart (a value without a key,
// a bad entity), reads on, which can only find more nesting, never less.
class XmlScanner {
 public:
  XmlScanner(const QByteArray &data, const Limits &limits)
      : mPos(data.constData()), mEnd(data.constData() + data.size()), mLimits(limits) {}

  std::expected<void, QString> run() {
    enum class Open : quint8 { Plist, Dict, Array };
    std::vector<Open> path;   // libplist's node path: <plist> elements and open containers
    int containers = 0;
    bool haveRoot = false;
    bool hasContent = false;
    while (mPos < mEnd) {
      skipWhitespace();
      if (mPos >= mEnd) {
        break;
      }
      if (*mPos != '<') {
        return {};   // text between elements: libplist stops
      }
      ++mPos;
      if (mPos >= mEnd) {
        return {};
      }
      if (*mPos == '?') {
        findString("?>", QuoteRule::DoubleQuotes);
        if (!at("?>")) {
          return {};
        }
        mPos += 2;
        continue;
      }
      if (*mPos == '!') {
        if (!skipDeclarationOrComment()) {
          return {};
        }
        continue;
      }
      // The element name runs to white space, '<' or '>'; attributes run to '>' or '<'.
      const char *const nameStart = mPos;
      findNext(" \r\n\t<>", QuoteRule::None);
      if (mPos >= mEnd) {
        return {};
      }
      const QByteArrayView token(nameStart, mPos - nameStart);
      if (*mPos != '>') {
        findNext("<>", QuoteRule::DoubleQuotes);
      }
      if (mPos >= mEnd || *mPos != '>') {
        return {};
      }
      const bool empty = mPos[-1] == '/';
      QByteArrayView name = token;
      if (empty && mPos - nameStart - 1 < name.size()) {
        name = name.first(mPos - nameStart - 1);   // "<array/>": the name token was "array/"
      }
      // libplist copies the name as a C string, so it ends at a NUL byte.
      name = name.first(std::find(name.begin(), name.end(), '\0') - name.begin());
      ++mPos;

      if (name == "plist") {
        hasContent = false;
        if (path.empty() && haveRoot) {
          return {};   // a second top-level <plist> ends the parse
        }
        if (empty) {
          return {};
        }
        path.push_back(Open::Plist);
        continue;
      }
      if (name == "/plist") {
        if (!hasContent || path.empty() || path.back() != Open::Plist) {
          return {};
        }
        path.pop_back();
        continue;
      }
      hasContent = true;
      if (name.startsWith('/')) {
        const QByteArrayView closed = name.sliced(1);
        if (path.empty() || path.back() == Open::Plist ||
            closed != (path.back() == Open::Dict ? QByteArrayView("dict") : QByteArrayView("array"))) {
          return {};   // a closing tag that matches nothing
        }
        path.pop_back();
        if (--containers == 0) {
          return {};   // the root container is complete
        }
        continue;
      }
      const bool isDict = name == "dict";
      const bool isArray = name == "array";
      if (!isDict && !isArray) {
        if (!isScalar(name)) {
          return {};   // an unknown element
        }
        // Text elements read their text up to the matching closing tag here; strings and keys
        // keep leading white space.
        const bool keepsWhitespace = name == "string" || name == "key";
        const char *const textStart = mPos;
        const bool closed = !empty && skipText(name, token.size(), keepsWhitespace);
        if (!empty) {
          // Counted also for a text libplist gives up on: it decodes before it looks further.
          const auto entities = quint64(std::count(textStart, mPos, '&'));
          mEntityWork += entities * quint64(mPos - textStart);
          if (mEntityWork > mLimits.maxEntityWork) {
            return std::unexpected(QStringLiteral("property list has too many entities to decode"));
          }
        }
        if (!empty && !closed) {
          return {};
        }
        if (!haveRoot) {
          return {};   // a scalar root is the whole list
        }
        continue;
      }
      haveRoot = true;
      // An empty container is a level of its own, though nothing can be put in it.
      if (containers + 1 > mLimits.maxDepth) {
        return std::unexpected(QStringLiteral("property list nested too deeply"));
      }
      if (!empty) {
        path.push_back(isDict ? Open::Dict : Open::Array);
        ++containers;
      }
    }
    return {};
  }

 private:
  enum class QuoteRule { None, DoubleQuotes };

  static bool isScalar(QByteArrayView name) {
    for (const char *scalar : {"key", "string", "integer", "real", "true", "false", "data", "date"}) {
      if (name == scalar) {
        return true;
      }
    }
    return false;
  }

  qsizetype left() const { return mEnd - mPos; }

  bool at(std::string_view text) const {
    return left() >= qsizetype(text.size()) && std::memcmp(mPos, text.data(), text.size()) == 0;
  }

  void skipWhitespace() {
    while (mPos < mEnd && (*mPos == ' ' || *mPos == '\t' || *mPos == '\r' || *mPos == '\n')) {
      ++mPos;
    }
  }

  // Steps over a double-quoted run starting at *mPos == '"'; false when it is not closed (then at
  // the end).
  bool skipQuoted() {
    ++mPos;
    mPos = std::find(mPos, mEnd, '"');
    return mPos < mEnd;
  }

  // To the next of `stops`, stepping over double-quoted runs when asked.
  void findNext(std::string_view stops, QuoteRule quotes) {
    while (mPos < mEnd) {
      if (quotes == QuoteRule::DoubleQuotes && *mPos == '"' && !skipQuoted()) {
        return;
      }
      if (stops.find(*mPos) != std::string_view::npos) {
        return;
      }
      ++mPos;
    }
  }

  // To the start of `text`, stepping over double-quoted runs when asked. As in libplist the text
  // is looked for only where it fits before the end, and the caller checks at() afterwards.
  void findString(std::string_view text, QuoteRule quotes) {
    const auto length = qsizetype(text.size());
    while (left() > length) {
      if (std::memcmp(mPos, text.data(), text.size()) == 0) {
        return;
      }
      if (quotes == QuoteRule::DoubleQuotes && *mPos == '"' && !skipQuoted()) {
        return;
      }
      ++mPos;
    }
  }

  // After "<!": a comment or a DOCTYPE (with or without an internal subset). False where libplist
  // stops.
  bool skipDeclarationOrComment() {
    if (left() > 3 && at("!--")) {
      mPos += 3;
      findString("-->", QuoteRule::None);
      if (!at("-->")) {
        return false;
      }
      mPos += 3;
      return true;
    }
    if (left() > 8 && at("!DOCTYPE")) {
      mPos += 8;
      bool internalSubset = false;
      while (mPos < mEnd) {
        findNext(" \t\r\n[>", QuoteRule::DoubleQuotes);
        if (mPos >= mEnd) {
          return false;
        }
        if (*mPos == '[') {
          internalSubset = true;
          break;
        }
        if (*mPos == '>') {
          ++mPos;
          break;
        }
        skipWhitespace();
      }
      if (internalSubset) {
        findString("]>", QuoteRule::DoubleQuotes);
        if (!at("]>")) {
          return false;
        }
        mPos += 2;
      }
      return true;
    }
    return false;
  }

  // The text of a scalar element and its closing tag: comments and CDATA sections inside the
  // text are stepped over, any other markup stops libplist.
  // `name` is the element's name as a C string, `tokenLength` the length of its name token: libplist
  // compares the closing tag with strncmp over the token's length.
  bool skipText(QByteArrayView name, qsizetype tokenLength, bool keepsWhitespace) {
    if (!keepsWhitespace) {
      skipWhitespace();
    }
    for (;;) {
      mPos = std::find(mPos, mEnd, '<');
      if (mPos >= mEnd) {
        return false;
      }
      ++mPos;
      if (mPos >= mEnd) {
        return false;
      }
      if (*mPos == '/') {
        break;
      }
      if (*mPos != '!') {
        return false;
      }
      ++mPos;
      if (left() <= 1) {
        return false;
      }
      if (mPos[0] == '-' && mPos[1] == '-') {
        mPos += 2;
        findString("-->", QuoteRule::None);
        if (!at("-->")) {
          return false;
        }
        mPos += 3;
      } else if (mPos[0] == '[') {
        ++mPos;
        if (left() <= 8 || !at("CDATA[")) {
          return false;
        }
        mPos += 6;
        findString("]]>", QuoteRule::None);
        if (!at("]]>")) {
          return false;
        }
        mPos += 3;
      } else {
        return false;
      }
    }
    ++mPos;
    if (left() <= tokenLength || !closingNameMatches(name, tokenLength)) {
      return false;
    }
    mPos += tokenLength;
    skipWhitespace();
    if (mPos >= mEnd || *mPos != '>') {
      return false;
    }
    ++mPos;
    return true;
  }

  // strncmp(mPos, name, tokenLength) == 0, with `name` ending at its own length as a C string
  // would; at least tokenLength bytes are left.
  bool closingNameMatches(QByteArrayView name, qsizetype tokenLength) const {
    for (qsizetype i = 0; i < tokenLength; ++i) {
      const char expected = i < name.size() ? name[i] : '\0';
      if (mPos[i] != expected) {
        return false;
      }
      if (expected == '\0') {
        return true;
      }
    }
    return true;
  }

  const char *mPos;
  const char *const mEnd;
  const Limits &mLimits;
  quint64 mEntityWork = 0;
};

}  // namespace

std::expected<void, QString> checkXml(const QByteArray &data, const Limits &limits) {
  return XmlScanner(data, limits).run();
}

}  // namespace vesk::PlistInputCheck
