#include "platform/PlistInputCheck.h"

#include <QString>

#include <algorithm>
#include <optional>
#include <vector>

namespace vesk::PlistInputCheck {

namespace {

constexpr qsizetype kHeaderSize = 8;
constexpr qsizetype kTrailerSize = 32;

class BinaryWalker {
 public:
  BinaryWalker(const QByteArray &data, const Limits &limits) : mData(data), mLimits(limits) {}

  std::expected<void, QString> run() {
    if (mData.size() < kHeaderSize + kTrailerSize) {
      return fail("too short");
    }
    const qsizetype trailer = mData.size() - kTrailerSize;
    mOffsetSize = byteAt(trailer + 6);
    mRefSize = byteAt(trailer + 7);
    const quint64 objectCount = readUInt(trailer + 8, 8).value_or(0);
    const quint64 top = readUInt(trailer + 16, 8).value_or(0);
    mOffsetTable = readUInt(trailer + 24, 8).value_or(0);
    if (mOffsetSize < 1 || mOffsetSize > 8 || mRefSize < 1 || mRefSize > 8) {
      return fail("bad trailer sizes");
    }
    // The offset table lies between the header and the trailer, so the object count is bounded
    // by the file size before anything is allocated for it.
    if (objectCount == 0 || top >= objectCount || mOffsetTable < kHeaderSize ||
        mOffsetTable > static_cast<quint64>(trailer) ||
        objectCount > (static_cast<quint64>(trailer) - mOffsetTable) / mOffsetSize) {
      return fail("bad trailer");
    }
    mObjectCount = objectCount;
    mMaxNodes = std::min(mLimits.maxNodes, quint64(mData.size()) + kMaxNodesBeyondFileBytes);
    mState.assign(objectCount, State::Unvisited);
    mHeight.assign(objectCount, 0);
    mNodes.assign(objectCount, 0);
    mBytes.assign(objectCount, 0);
    return walk(top);
  }

 private:
  enum class State : quint8 { Unvisited, InProgress, Done };
  struct Container {
    quint64 index = 0;
    qsizetype refsStart = 0;
    quint64 refCount = 0;
    quint64 next = 0;
    quint64 ownBytes = 0;   // the object's own bytes in memory, its children not counted
  };

  const QByteArray &mData;
  const Limits &mLimits;
  int mOffsetSize = 0;
  int mRefSize = 0;
  quint64 mOffsetTable = 0;
  quint64 mObjectCount = 0;
  quint64 mMaxNodes = 0;
  std::vector<State> mState;
  std::vector<int> mHeight;
  std::vector<quint64> mNodes;
  std::vector<quint64> mBytes;

  static std::unexpected<QString> fail(const char *why) {
    return std::unexpected(QStringLiteral("unreadable binary property list (%1)").arg(QLatin1String(why)));
  }

  static std::unexpected<QString> tooDeep() {
    return std::unexpected(QStringLiteral("property list nested too deeply"));
  }

  int byteAt(qsizetype at) const { return static_cast<unsigned char>(mData.at(at)); }

  std::optional<quint64> readUInt(quint64 at, int size) const {
    if (at > static_cast<quint64>(mData.size()) || static_cast<quint64>(mData.size()) - at < static_cast<quint64>(size)) {
      return std::nullopt;
    }
    quint64 value = 0;
    for (int i = 0; i < size; ++i) {
      value = (value << 8) | byteAt(static_cast<qsizetype>(at) + i);
    }
    return value;
  }

  std::optional<quint64> refAt(const Container &container, quint64 position) const {
    const auto ref = readUInt(static_cast<quint64>(container.refsStart) + position * mRefSize, mRefSize);
    if (!ref || *ref >= mObjectCount) {
      return std::nullopt;
    }
    return ref;
  }

  // The container header of object `index`; an empty count for scalars.
  std::expected<Container, QString> open(quint64 index) const {
    const auto offset = readUInt(mOffsetTable + index * static_cast<quint64>(mOffsetSize), mOffsetSize);
    if (!offset || *offset < kHeaderSize || *offset >= mOffsetTable) {
      return fail("bad object offset");
    }
    const int marker = byteAt(static_cast<qsizetype>(*offset));
    const int type = marker >> 4;
    Container container{index, 0, 0, 0, kNodeOverheadBytes};
    if (type != 0xA && type != 0xC && type != 0xD) {
      container.ownBytes += scalarBytes(marker, *offset);
      return container;
    }
    quint64 count = marker & 0xF;
    quint64 refsStart = *offset + 1;
    if (count == 0xF) {
      const auto intMarker = readUInt(refsStart, 1);
      if (!intMarker || (*intMarker >> 4) != 0x1 || (*intMarker & 0xF) > 3) {
        return fail("bad container size");
      }
      const int bytes = 1 << (*intMarker & 0xF);
      const auto longCount = readUInt(refsStart + 1, bytes);
      if (!longCount) {
        return fail("bad container size");
      }
      count = *longCount;
      refsStart += 1 + static_cast<quint64>(bytes);
    }
    const quint64 refs = type == 0xD ? count * 2 : count;
    if (count > mOffsetTable || refs > (mOffsetTable - std::min(refsStart, mOffsetTable)) / mRefSize) {
      return fail("container runs past its data");
    }
    container.refsStart = static_cast<qsizetype>(refsStart);
    container.refCount = refs;
    if (type == 0xD) {
      // The keys come first. libplist aborts the process on a key holding a NUL character.
      for (quint64 i = 0; i < count; ++i) {
        const auto key = refAt(container, i);
        if (!key || keyHoldsNul(*key)) {
          return fail("bad dictionary key");
        }
      }
    }
    return container;
  }

  // The bytes a scalar's value takes once read: its data or text (UTF-16 counted as the UTF-8 it
  // becomes), never more than the file holds for it.
  quint64 scalarBytes(int marker, quint64 offset) const {
    const int type = marker >> 4;
    switch (type) {
      case 0x1:
      case 0x2:
        return quint64(1) << std::min(marker & 0xF, 4);
      case 0x3:
        return 8;
      case 0x8:
        return quint64(marker & 0xF) + 1;
      case 0x4:
      case 0x5:
      case 0x6:
        break;
      default:
        return 0;
    }
    quint64 length = marker & 0xF;
    quint64 start = offset + 1;
    if (length == 0xF) {
      const auto intMarker = readUInt(start, 1);
      if (!intMarker || (*intMarker >> 4) != 0x1 || (*intMarker & 0xF) > 3) {
        return 0;   // libplist refuses the length itself
      }
      const int bytes = 1 << (*intMarker & 0xF);
      length = readUInt(start + 1, bytes).value_or(0);
      start += 1 + static_cast<quint64>(bytes);
    }
    const quint64 available = mOffsetTable > start ? mOffsetTable - start : 0;
    if (type == 0x6) {
      return std::min(length, available / 2) * 3;
    }
    return std::min(length, available);
  }

  // True for an ASCII or UTF-16 string object with a NUL character (other objects are left to
  // libplist, which refuses keys that are not strings).
  bool keyHoldsNul(quint64 index) const {
    const auto offset = readUInt(mOffsetTable + index * static_cast<quint64>(mOffsetSize), mOffsetSize);
    if (!offset || *offset < kHeaderSize || *offset >= mOffsetTable) {
      return false;   // reported when the key itself is opened
    }
    const int marker = byteAt(static_cast<qsizetype>(*offset));
    const int type = marker >> 4;
    if (type != 0x5 && type != 0x6) {
      return false;
    }
    quint64 length = marker & 0xF;
    quint64 start = *offset + 1;
    if (length == 0xF) {
      const auto intMarker = readUInt(start, 1);
      if (!intMarker || (*intMarker >> 4) != 0x1 || (*intMarker & 0xF) > 3) {
        return false;   // libplist refuses the length itself
      }
      const int bytes = 1 << (*intMarker & 0xF);
      const auto longLength = readUInt(start + 1, bytes);
      if (!longLength) {
        return false;
      }
      length = *longLength;
      start += 1 + static_cast<quint64>(bytes);
    }
    const quint64 unit = type == 0x6 ? 2 : 1;
    const quint64 available = mOffsetTable > start ? mOffsetTable - start : 0;
    const quint64 units = std::min(length, available / unit);
    for (quint64 i = 0; i < units; ++i) {
      const auto codeUnit = readUInt(start + i * unit, static_cast<int>(unit));
      if (codeUnit && *codeUnit == 0) {
        return true;
      }
    }
    return false;
  }

  // Post-order walk with an explicit stack: each object's height and expanded size are computed
  // once, so shared objects cost nothing extra and cycles are found on the way. The depth is
  // checked along every reference: an object's height (objects on its longest path down, itself
  // included) added to the objects above the reference, whether the object is first walked there
  // or was walked before.
  std::expected<void, QString> walk(quint64 top) {
    std::vector<Container> stack;
    auto first = open(top);
    if (!first) {
      return std::unexpected(first.error());
    }
    stack.push_back(*first);
    mState[top] = State::InProgress;
    while (!stack.empty()) {
      Container &current = stack.back();
      if (current.next < current.refCount) {
        const auto child = refAt(current, current.next++);
        if (!child) {
          return fail("bad reference");
        }
        if (mState[*child] == State::InProgress) {
          return fail("an object contains itself");
        }
        if (mState[*child] == State::Done) {
          // A shared object reached again, maybe deeper than where it was first walked: its height
          // below this reference counts as much as a first visit would.
          if (stack.size() + static_cast<std::size_t>(mHeight[*child]) >
              static_cast<std::size_t>(mLimits.maxDepth)) {
            return tooDeep();
          }
          continue;
        }
        auto opened = open(*child);
        if (!opened) {
          return std::unexpected(opened.error());
        }
        if (static_cast<int>(stack.size()) >= mLimits.maxDepth) {
          return tooDeep();
        }
        mState[*child] = State::InProgress;
        stack.push_back(*opened);
        continue;
      }
      int height = 0;
      quint64 nodes = 1;
      quint64 bytes = current.ownBytes;
      if (bytes > mLimits.maxExpandedBytes) {
        return std::unexpected(QStringLiteral("property list too large when expanded"));
      }
      for (quint64 i = 0; i < current.refCount; ++i) {
        const quint64 child = *refAt(current, i);
        height = std::max(height, mHeight[child]);
        // Each sum stays below its limit before the next child is added, so neither overflows.
        nodes += mNodes[child];
        bytes += mBytes[child];
        if (nodes > mMaxNodes || bytes > mLimits.maxExpandedBytes) {
          return std::unexpected(QStringLiteral("property list too large when expanded"));
        }
      }
      mHeight[current.index] = height + 1;
      mNodes[current.index] = nodes;
      mBytes[current.index] = bytes;
      mState[current.index] = State::Done;
      stack.pop_back();
    }
    return {};
  }
};

}  // namespace

std::expected<void, QString> checkBinary(const QByteArray &data, const Limits &limits) {
  return BinaryWalker(data, limits).run();
}

}  // namespace vesk::PlistInputCheck
