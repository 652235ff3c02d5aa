#include "destinations/evernote/ThriftReplyCheck.h"

#include <cstdint>
#include <optional>

namespace vesk::ThriftReplyCheck {

namespace {

// The runtime's own limit on nested structures, maps, sets and lists.
constexpr int kMaxDepth = 64;
// Message types.
constexpr int kReply = 2;
constexpr int kException = 3;
constexpr std::int32_t kLastExceptionType = 10;

enum Type : int {
  kStop = 0,
  kBool = 2,
  kByte = 3,
  kDouble = 4,
  kI16 = 6,
  kI32 = 8,
  kI64 = 10,
  kString = 11,
  kStruct = 12,
  kMap = 13,
  kSet = 14,
  kList = 15,
};

class Walker {
 public:
  explicit Walker(const QByteArray &data) : mData(data) {}

  std::expected<void, EvernoteHttpFailure> message() {
    const auto first = i32();
    if (!first) return fail("cut short");
    int type = 0;
    if (*first < 0) {
      // Strict form: version and message type, then the name.
      if ((std::uint32_t(*first) & 0xffff0000u) != 0x80010000u) return fail("bad version");
      type = int(std::uint32_t(*first) & 0xffu);
      if (!string()) return fail("bad message name");
    } else {
      // Old form: the name's length was the first word, then the message type.
      if (!skip(std::uint32_t(*first))) return fail("bad message name");
      const auto typeByte = byte();
      if (!typeByte) return fail("cut short");
      type = *typeByte;
    }
    // The runtime casts the type to its enumeration too: only a reply or an exception is read.
    if (type != kReply && type != kException) return fail("not a reply");
    if (!skip(4)) return fail("cut short");  // sequence id
    const qsizetype body = mAt;
    if (!value(kStruct, 0)) return fail(mWhy);
    // The generated code reads on past a reply of another call or message type: with nothing
    // after the message, it finds the end there instead of unchecked bytes.
    if (mAt != mData.size()) return fail("bytes after the message");
    if (type == kException) {
      mAt = body;
      if (!knownExceptionType()) return fail("unknown exception type");
    }
    return {};
  }

 private:
  const QByteArray &mData;
  qsizetype mAt = 0;
  const char *mWhy = "cut short";

  static std::unexpected<EvernoteHttpFailure> fail(const char *why) {
    return std::unexpected(EvernoteHttpFailure{
        EvernoteHttpFailure::Kind::BadReply,
        QStringLiteral("unreadable Evernote reply (%1)").arg(QLatin1String(why))});
  }

  bool skip(std::uint64_t count) {
    if (count > std::uint64_t(mData.size() - mAt)) return false;
    mAt += qsizetype(count);
    return true;
  }

  std::optional<int> byte() {
    if (mAt >= mData.size()) return std::nullopt;
    return static_cast<unsigned char>(mData.at(mAt++));
  }

  std::optional<std::int16_t> i16() {
    if (mData.size() - mAt < 2) return std::nullopt;
    const auto high = static_cast<unsigned char>(mData.at(mAt++));
    const auto low = static_cast<unsigned char>(mData.at(mAt++));
    return std::int16_t((high << 8) | low);
  }

  std::optional<std::int32_t> i32() {
    if (mData.size() - mAt < 4) return std::nullopt;
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(mData.at(mAt++));
    return std::int32_t(value);
  }

  bool string() {
    const auto length = i32();
    return length && *length >= 0 && skip(std::uint32_t(*length));
  }

  static bool known(int type) {
    switch (type) {
      case kBool:
      case kByte:
      case kDouble:
      case kI16:
      case kI32:
      case kI64:
      case kString:
      case kStruct:
      case kMap:
      case kSet:
      case kList:
        return true;
      default:
        return false;
    }
  }

  bool unknownType() {
    mWhy = "unknown type";
    return false;
  }

  // A count of elements, each at least one byte, so no count outruns the reply.
  std::optional<std::int32_t> count() {
    const auto n = i32();
    if (!n || *n < 0 || *n > mData.size() - mAt) return std::nullopt;
    return n;
  }

  // The runtime casts an exception message's i32 field 2 to its exception type enumeration, whose
  // values end at 10 (UNSUPPORTED_CLIENT_TYPE). Walks a struct already found well formed.
  bool knownExceptionType() {
    for (;;) {
      const int field = *byte();
      if (field == kStop) return true;
      const auto id = i16();
      if (*id == 2 && field == kI32) {
        const auto exceptionType = *i32();
        if (exceptionType < 0 || exceptionType > kLastExceptionType) return false;
      } else {
        value(field, 1);
      }
    }
  }

  bool value(int type, int depth) {
    switch (type) {
      case kBool:
      case kByte:
        return skip(1);
      case kI16:
        return skip(2);
      case kI32:
        return skip(4);
      case kDouble:
      case kI64:
        return skip(8);
      case kString:
        return string();
      default:
        break;
    }
    if (depth >= kMaxDepth) {
      mWhy = "nested too deeply";
      return false;
    }
    if (type == kStruct) {
      for (;;) {
        const auto field = byte();
        if (!field) return false;
        if (*field == kStop) return true;
        if (!known(*field)) return unknownType();
        if (!skip(2) || !value(*field, depth + 1)) return false;  // field id, value
      }
    }
    if (type == kMap) {
      const auto keyType = byte();
      const auto valueType = byte();
      const auto n = count();
      if (!keyType || !valueType || !n) return false;
      // The runtime reads the types even of an empty map.
      if (!known(*keyType) || !known(*valueType)) return unknownType();
      for (std::int32_t i = 0; i < *n; ++i) {
        if (!value(*keyType, depth + 1) || !value(*valueType, depth + 1)) return false;
      }
      return true;
    }
    if (type == kSet || type == kList) {
      const auto elementType = byte();
      const auto n = count();
      if (!elementType || !n) return false;
      if (!known(*elementType)) return unknownType();
      for (std::int32_t i = 0; i < *n; ++i) {
        if (!value(*elementType, depth + 1)) return false;
      }
      return true;
    }
    return unknownType();
  }
};

}  // namespace

std::expected<void, EvernoteHttpFailure> check(const QByteArray &reply) {
  return Walker(reply).message();
}

}  // namespace vesk::ThriftReplyCheck
