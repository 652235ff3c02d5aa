#include "destinations/evernote/EvernoteBinaryProtocol.h"

namespace vesk {

using apache::thrift::protocol::TList;
using apache::thrift::protocol::TMap;
using apache::thrift::protocol::TSet;
using apache::thrift::protocol::TType;

EvernoteBinaryProtocol::EvernoteBinaryProtocol(
    std::shared_ptr<apache::thrift::transport::TTransport> transport, int32_t stringLimit,
    int32_t containerLimit)
    : TVirtualProtocol(std::move(transport)) {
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

}  // namespace

void EvernoteBinaryProtocol::refuse(const char *why) {
  if (!mFault) mFault = why;
}

// A refused type reads as T_STOP, which ends a structure and is never a container's element type
// with elements to read.
uint32_t EvernoteBinaryProtocol::readType(TType &type) {
  int8_t byte = 0;
  const uint32_t read = readByte(byte);
  if (isKnownType(byte)) {
    type = static_cast<TType>(byte);
  } else {
    refuse("unknown Thrift type");
    type = apache::thrift::protocol::T_STOP;
  }
  return read;
}

// As the binary protocol reads a size: not negative, within the container limit; a refused one,
// and any after a fault, is empty.
uint32_t EvernoteBinaryProtocol::readSize(uint32_t &size) {
  int32_t count = 0;
  const uint32_t read = readI32(count);
  if (count < 0) refuse("negative size");
  if (container_limit_ && count > container_limit_) refuse("size over the limit");
  size = mFault ? 0 : uint32_t(count);
  return read;
}

uint32_t EvernoteBinaryProtocol::readFieldBegin(std::string &name, TType &fieldType,
                                                int16_t &fieldId) {
  name.clear();
  fieldType = apache::thrift::protocol::T_STOP;
  fieldId = 0;
  if (mFault) return 0;
  int8_t byte = 0;
  uint32_t read = readByte(byte);
  if (byte == apache::thrift::protocol::T_STOP) return read;
  if (!isKnownType(byte)) {
    refuse("unknown Thrift type");
    return read;
  }
  fieldType = static_cast<TType>(byte);
  read += readI16(fieldId);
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

}  // namespace vesk
