#pragma once

#include <memory>
#include <optional>
#include <string>

#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/protocol/TVirtualProtocol.h>

namespace vesk {

// Thrift's binary protocol, reading every type byte before it becomes a TType. The runtime casts
// the byte straight to the enumeration, which is undefined for one past its values, and the
// generated code reads by its own schema whatever type a list or map declares, so a reply can put
// any byte where a field or element type is read. A type the protocol does not write, a negative
// size or one over the limit is kept as the reply's fault; from then on every structure ends and
// every container is empty, so the generated code stops reading, and the caller asks `fault()`
// whether what it got is whole. Runs on the thread of the call that owns it.
class EvernoteBinaryProtocol
    : public apache::thrift::protocol::TVirtualProtocol<EvernoteBinaryProtocol,
                                                        apache::thrift::protocol::TBinaryProtocol> {
 public:
  // Texts longer than `stringLimit` bytes and lists, maps and sets of more than `containerLimit`
  // elements are refused; messages are read in either form and written in the strict one.
  EvernoteBinaryProtocol(std::shared_ptr<apache::thrift::transport::TTransport> transport,
                         int32_t stringLimit, int32_t containerLimit);

  // Why the reply could not be read, once it could not.
  const std::optional<std::string> &fault() const { return mFault; }

  uint32_t readFieldBegin(std::string &name, apache::thrift::protocol::TType &fieldType,
                          int16_t &fieldId);
  uint32_t readMapBegin(apache::thrift::protocol::TType &keyType,
                        apache::thrift::protocol::TType &valueType, uint32_t &size);
  uint32_t readListBegin(apache::thrift::protocol::TType &elementType, uint32_t &size);
  uint32_t readSetBegin(apache::thrift::protocol::TType &elementType, uint32_t &size);

 private:
  uint32_t readType(apache::thrift::protocol::TType &type);
  uint32_t readSize(uint32_t &size);
  void refuse(const char *why);

  std::optional<std::string> mFault;
};

}  // namespace vesk
