#pragma once

#include <memory>
#include <optional>
#include <string>

#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/protocol/TVirtualProtocol.h>

namespace vesk {

class EvernoteHttpTransport;

// Thrift's binary protocol, checking the reply as the generated code reads it: the one check of an
// EDAM reply. The runtime casts a type byte straight to its enumeration (undefined for one past its
// values), and the generated code reads by its own schema whatever type a list or map declares, so
// a reply can put any byte where a type, a message type or an exception type is read. Refused, and
// kept as the reply's fault:
// - a message that is neither a reply nor an exception, or of another version;
// - a field, element or key type the protocol does not write;
// - a negative size, one over the container limit, and a text or container longer than what is
//   left of the reply (before anything is allocated for it);
// - an application exception of a type past the runtime's (it ends at UNSUPPORTED_CLIENT_TYPE);
// - bytes after the message.
// From a fault on every structure ends and every container is empty, so the generated code stops
// reading, and the caller asks `fault()` whether what it got is whole. Nesting is bounded by the
// generated code's own depth limit. Runs on the thread of the call that owns it.
class EvernoteBinaryProtocol
    : public apache::thrift::protocol::TVirtualProtocol<EvernoteBinaryProtocol,
                                                        apache::thrift::protocol::TBinaryProtocol> {
 public:
  // Texts longer than `stringLimit` bytes and lists, maps and sets of more than `containerLimit`
  // elements are refused; messages are read in either form and written in the strict one.
  EvernoteBinaryProtocol(std::shared_ptr<EvernoteHttpTransport> transport, int32_t stringLimit,
                         int32_t containerLimit);

  // Why the reply could not be read, once it could not.
  const std::optional<std::string> &fault() const { return mFault; }

  uint32_t readMessageBegin(std::string &name, apache::thrift::protocol::TMessageType &messageType,
                            int32_t &sequenceId);
  uint32_t readMessageEnd();
  uint32_t readStructBegin(std::string &name);
  uint32_t readStructEnd();
  uint32_t readFieldBegin(std::string &name, apache::thrift::protocol::TType &fieldType,
                          int16_t &fieldId);
  uint32_t readMapBegin(apache::thrift::protocol::TType &keyType,
                        apache::thrift::protocol::TType &valueType, uint32_t &size);
  uint32_t readListBegin(apache::thrift::protocol::TType &elementType, uint32_t &size);
  uint32_t readSetBegin(apache::thrift::protocol::TType &elementType, uint32_t &size);
  uint32_t readI32(int32_t &value);
  uint32_t readString(std::string &text);
  uint32_t readBinary(std::string &bytes);

 private:
  uint32_t readType(apache::thrift::protocol::TType &type);
  uint32_t readSize(uint32_t &size);
  // A text of `length` bytes, when what is left of the reply holds it.
  uint32_t readText(std::string &text, int32_t length);
  void refuse(const char *why);

  const EvernoteHttpTransport &mReply;
  std::optional<std::string> mFault;
  bool mReadingException = false;  // the message is an application exception
  int mStructDepth = 0;
  int16_t mFieldId = 0;  // of the field last begun
  apache::thrift::protocol::TType mFieldType = apache::thrift::protocol::T_STOP;
};

}  // namespace vesk
