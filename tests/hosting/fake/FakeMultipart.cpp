/*
 * Checks a multipart/form-data request body against one exact layout and splits it into string and
 * file parts. parse first requires the exact content type carrying kBoundary, then walks the body
 * with a Reader cursor, one part per loop turn, each turn starting on a boundary. The first
 * deviation ends the walk with an error naming the cause and byte offset, and parts already read
 * stay in the result.
 */
#include "FakeMultipart.h"

namespace vesk::test {

namespace {

// A forward-only cursor over a borrowed byte array; only a reference is kept, so the array must
// outlive the reader.
class Reader {
 public:
  explicit Reader(const QByteArray &bytes) : mBytes(bytes) {}
  bool atEnd() const { return mPos >= mBytes.size(); }
  qsizetype position() const { return mPos; }
  // Consumes `text` when the bytes continue with it.
  bool take(const QByteArray &text) {
    if (mBytes.size() - mPos < text.size()) return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
      if (mBytes.at(mPos + i) != text.at(i)) return false;
    }
    mPos += text.size();
    return true;
  }
  // The bytes up to the next line feed, which is consumed; nothing when there is none.
  std::optional<QByteArray> line() {
    QByteArray out;
    for (qsizetype i = mPos; i < mBytes.size(); ++i) {
      if (mBytes.at(i) == '\n') {
        mPos = i + 1;
        return out;
      }
      out.append(mBytes.at(i));
    }
    // Without a final line feed the cursor stays put and nothing comes back; a CR just before the
    // feed stays in the returned bytes.
    return std::nullopt;
  }
  // The bytes up to (not including) `delimiter`; nothing when it never comes.
  std::optional<QByteArray> until(const QByteArray &delimiter) {
    const qsizetype at = mBytes.indexOf(delimiter, mPos);
    if (at < 0) return std::nullopt;
    QByteArray out = mBytes.mid(mPos, at - mPos);
    // The cursor stops on the delimiter, not after it, so the next loop turn can take the boundary
    // itself.
    mPos = at;
    return out;
  }

 private:
  const QByteArray &mBytes;
  qsizetype mPos = 0;
};

// `form-data; name="X"` or `form-data; name="X"; filename="X"`.
bool parseDisposition(const QByteArray &line, QByteArray &name, bool &isFile) {
  static const QByteArray kPrefix = "Content-Disposition: form-data; name=\"";
  if (!line.startsWith(kPrefix)) return false;
  // The name runs to the first closing quote. For example, `name="k"; filename="k"` gives name k
  // as a file, while `name="k"; filename="x"` is refused even though isFile is already set.
  const qsizetype close = line.indexOf('"', kPrefix.size());
  if (close < 0) return false;
  name = line.mid(kPrefix.size(), close - kPrefix.size());
  const QByteArray rest = line.mid(close + 1);
  if (rest.isEmpty()) {
    isFile = false;
    return true;
  }
  isFile = true;
  return rest == "; filename=\"" + name + "\"";
}

}  // namespace

FakeMultipart FakeMultipart::parse(const QByteArray &contentType, const QByteArray &body) {
  FakeMultipart result;
  const QByteArray boundary = QByteArray("--") + kBoundary;
  if (contentType != QByteArray("multipart/form-data; boundary=") + kBoundary) {
    result.error = QStringLiteral("content type %1").arg(QString::fromLatin1(contentType));
    return result;
  }
  Reader reader(body);
  const auto fail = [&](const QString &why) {
    result.error = QStringLiteral("%1 at byte %2").arg(why).arg(reader.position());
    return result;
  };
  for (;;) {
    if (!reader.take(boundary)) return fail(QStringLiteral("missing boundary"));
    // With K standing for kBoundary, a body holding one string part k = v reads: --K, line feed,
    // the disposition line, an empty line, v, line feed, --K--, line feed.
    if (reader.take("--\n")) {
      if (!reader.atEnd()) return fail(QStringLiteral("bytes after the closing boundary"));
      return result;
    }
    if (!reader.take("\n")) return fail(QStringLiteral("boundary not followed by a line feed"));
    const std::optional<QByteArray> disposition = reader.line();
    QByteArray name;
    bool isFile = false;
    if (!disposition || !parseDisposition(*disposition, name, isFile)) {
      return fail(QStringLiteral("bad Content-Disposition line"));
    }
    if (isFile) {
      if (reader.line() != QByteArray("Content-Type: application/octet-stream")) {
        return fail(QStringLiteral("file part without its content type"));
      }
      if (reader.line() != QByteArray()) return fail(QStringLiteral("no blank line"));
      // File bytes may hold line feeds and CRs, so only CR LF plus the boundary ends them. The CR
      // LF is then consumed, leaving the cursor on the boundary.
      const std::optional<QByteArray> data = reader.until("\r\n" + boundary);
      if (!data) return fail(QStringLiteral("file bytes without CR LF and boundary"));
      reader.take("\r\n");
      result.files.emplace_back(QString::fromUtf8(name), *data);
    } else {
      if (!result.files.empty()) return fail(QStringLiteral("string part after a file part"));
      if (reader.line() != QByteArray()) return fail(QStringLiteral("no blank line"));
      // A value ends at the first line feed followed by the boundary, and a CR anywhere in it is
      // refused.
      const std::optional<QByteArray> value = reader.until("\n" + boundary);
      if (!value) return fail(QStringLiteral("value without line feed and boundary"));
      if (value->contains('\r')) return fail(QStringLiteral("carriage return in a string part"));
      reader.take("\n");
      result.strings.emplace_back(QString::fromUtf8(name), QString::fromUtf8(*value));
    }
  }
}

}  // namespace vesk::test
