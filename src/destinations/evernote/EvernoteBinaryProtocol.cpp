#include "destinations/evernote/EvernoteBinaryProtocol.h"

#include <thrift/TApplicationException.h>

#include "destinations/evernote/EvernoteHttpTransport.h"

namespace vesk {

using apache::thrift::TApplicationException;
using apache::thrift::protocol::TBinaryProtocol;
using apache::thrift::protocol::TList;
using apache::thrift::protocol::TMap;
using apache::thrift::protocol::TMessageType;
using apache::thrift::protocol::TSet;
using apache::thrift::protocol::TType;

EvernoteBinaryProtocol::EvernoteBinaryProtocol(std::shared_ptr<EvernoteHttpTransport> transport,
                                               int32_t stringLimit, int32_t containerLimit)
    : TVirtualProtocol(transport), mReply(*transport) {
  setStringSizeLimit(stringLimit);
  setContainerSizeLimit(containerLimit);
  setStrict(false, true);
}

namespace {

// The types the binary protocol writes; the others are not cast.
bool isKnownType(int8_t byte) {
  switch (byte) {
    case apache::thrift::protocol::T_BOOL:
    case apache::thrift::protocol::T_BYTE:
    case apache::thrift::protocol::T_DOUBLE:
    case apache::thrift::protocol::T_I16:
    case apache::thrift::protocol::T_I32:
    case apache::thrift::protocol::T_I64:
    case apache::thrift::protocol::T_STRING:
    case apache::thrift::protocol::T_STRUCT:
    case apache::thrift::protocol::T_MAP:
    case apache::thrift::protocol::T_SET:
    case apache::thrift::protocol::T_LIST:
      return true;
    default:
      return false;
  }
}

// The runtime's exception types end here; it casts the field to its enumeration.
constexpr int32_t kLastExceptionType = TApplicationException::UNSUPPORTED_CLIENT_TYPE;

}  // namespace

void EvernoteBinaryProtocol::refuse(const char *why) {
  if (!mFault) mFault = why;
}

// A refused message reads as an empty reply, which the generated code cannot take for a result.
uint32_t EvernoteBinaryProtocol::readMessageBegin(std::string &name, TMessageType &messageType,
                                                  int32_t &sequenceId) {
  name.clear();
  messageType = apache::thrift::protocol::T_REPLY;
  sequenceId = 0;
  mReadingException = false;
  int32_t first = 0;
  uint32_t read = TBinaryProtocol::readI32(first);
  int type = 0;
  if (first < 0) {
    // The strict form: version and message type, then the name.
    if ((uint32_t(first) & 0xffff0000u) != 0x80010000u) {
      refuse("bad version");
      return read;
    }
    type = int(uint32_t(first) & 0xffu);
    int32_t length = 0;
    read += TBinaryProtocol::readI32(length);
    read += readText(name, length);
  } else {
    // The old form: the name's length came first, then the message type.
    read += readText(name, first);
    int8_t byte = 0;
    read += readByte(byte);
    type = byte;
  }
  read += TBinaryProtocol::readI32(sequenceId);
  if (mFault) return read;
  if (type != apache::thrift::protocol::T_REPLY && type != apache::thrift::protocol::T_EXCEPTION) {
    refuse("not a reply");
    return read;
  }
  messageType = static_cast<TMessageType>(type);
  mReadingException = type == apache::thrift::protocol::T_EXCEPTION;
  return read;
}

uint32_t EvernoteBinaryProtocol::readMessageEnd() {
  // The generated code reads on past a reply of another call or message type; a whole reply is one
  // message and nothing after it.
  if (mReply.unreadBytes() > 0) refuse("bytes after the message");
  return 0;
}

uint32_t EvernoteBinaryProtocol::readStructBegin(std::string &name) {
  name.clear();
  ++mStructDepth;
  return 0;
}

uint32_t EvernoteBinaryProtocol::readStructEnd() {
  --mStructDepth;
  return 0;
}

// A refused type reads as T_STOP, which ends a structure and is never a container's element type
// with elements to read.
uint32_t EvernoteBinaryProtocol::readType(TType &type) {
  int8_t byte = 0;
  const uint32_t read = readByte(byte);
  if (isKnownType(byte)) {
    type = static_cast<TType>(byte);
  } else {
    refuse("unknown type");
    type = apache::thrift::protocol::T_STOP;
  }
  return read;
}

// As the binary protocol reads a size: not negative, within the container limit, no more elements
// than bytes left (each takes one at least); a refused one, and any after a fault, is empty.
uint32_t EvernoteBinaryProtocol::readSize(uint32_t &size) {
  int32_t count = 0;
  const uint32_t read = TBinaryProtocol::readI32(count);
  if (count < 0) refuse("negative size");
  if (container_limit_ && count > container_limit_) refuse("size over the limit");
  if (count > mReply.unreadBytes()) refuse("a container longer than the reply");
  size = mFault ? 0 : uint32_t(count);
  return read;
}

uint32_t EvernoteBinaryProtocol::readText(std::string &text, int32_t length) {
  text.clear();
  if (mFault) return 0;
  if (length < 0 || length > string_limit_ || length > mReply.unreadBytes()) {
    refuse("a text longer than the reply");
    return 0;
  }
  return readStringBody(text, length);
}

uint32_t EvernoteBinaryProtocol::readFieldBegin(std::string &name, TType &fieldType,
                                                int16_t &fieldId) {
  name.clear();
  fieldType = apache::thrift::protocol::T_STOP;
  fieldId = 0;
  mFieldType = fieldType;
  if (mFault) return 0;
  int8_t byte = 0;
  uint32_t read = readByte(byte);
  if (byte == apache::thrift::protocol::T_STOP) return read;
  if (!isKnownType(byte)) {
    refuse("unknown type");
    return read;
  }
  fieldType = static_cast<TType>(byte);
  read += TBinaryProtocol::readI16(fieldId);
  mFieldType = fieldType;
  mFieldId = fieldId;
  return read;
}

uint32_t EvernoteBinaryProtocol::readMapBegin(TType &keyType, TType &valueType, uint32_t &size) {
  uint32_t read = readType(keyType);
  read += readType(valueType);
  read += readSize(size);
  TMap map(keyType, valueType, size);
  checkReadBytesAvailable(map);
  return read;
}

uint32_t EvernoteBinaryProtocol::readListBegin(TType &elementType, uint32_t &size) {
  uint32_t read = readType(elementType);
  read += readSize(size);
  TList list(elementType, size);
  checkReadBytesAvailable(list);
  return read;
}

uint32_t EvernoteBinaryProtocol::readSetBegin(TType &elementType, uint32_t &size) {
  uint32_t read = readType(elementType);
  read += readSize(size);
  TSet set(elementType, size);
  checkReadBytesAvailable(set);
  return read;
}

uint32_t EvernoteBinaryProtocol::readI32(int32_t &value) {
  const uint32_t read = TBinaryProtocol::readI32(value);
  // An application exception's field 2 is its type, which the runtime casts to its enumeration.
  if (mReadingException && mStructDepth == 1 && mFieldId == 2 &&
      mFieldType == apache::thrift::protocol::T_I32 && (value < 0 || value > kLastExceptionType)) {
    refuse("unknown exception type");
    value = TApplicationException::UNKNOWN;
  }
  return read;
}

uint32_t EvernoteBinaryProtocol::readString(std::string &text) {
  int32_t length = 0;
  const uint32_t read = TBinaryProtocol::readI32(length);
  return read + readText(text, length);
}

uint32_t EvernoteBinaryProtocol::readBinary(std::string &bytes) { return readString(bytes); }

}  // namespace vesk
