#pragma once

#include <QByteArray>
#include <expected>

#include "destinations/evernote/EvernoteHttpPost.h"

namespace vesk::ThriftReplyCheck {

// A reply in Thrift's binary protocol, walked before the generated code reads it: one message and
// nothing after it, whose every field, map, set and list names a type the protocol knows, with
// lengths inside the reply and nesting no deeper than the runtime allows. The runtime turns a type
// byte straight into its type enumeration, which is undefined for an unknown one; such a reply is
// refused here, as a BadReply saying why.
std::expected<void, EvernoteHttpFailure> check(const QByteArray &reply);

}  // namespace vesk::ThriftReplyCheck
