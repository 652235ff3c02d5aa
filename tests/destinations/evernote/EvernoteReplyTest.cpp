#include <gtest/gtest.h>

#include "destinations/evernote/EvernoteClient.h"
#include "support/TableRows.h"

using namespace vesk;

namespace {

QByteArray be32(quint32 value) {
  const char bytes[] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
  return QByteArray(bytes, 4);
}

// A strict reply to deleteNote whose result struct is `body` (fields, then the stop byte).
QByteArray deleteNoteReply(const QByteArray &body) {
  return be32(0x80010002) + be32(10) + "deleteNote" + be32(0) + body;
}

// A strict exception message: the runtime's TApplicationException, a text and its type.
QByteArray applicationException(quint32 type) {
  return be32(0x80010003) + be32(10) + "deleteNote" + be32(0) + QByteArray("\x0b\x00\x01", 3) +
         be32(4) + "boom" + QByteArray("\x08\x00\x02", 3) + be32(type) + '\0';
}

// The service answering every message with `reply`.
EvernotePost answering(const QByteArray &reply) {
  return [reply](const HttpExchange::Request &) {
    HttpExchange::Result result;
    result.outcome = HttpExchange::Outcome::Completed;
    result.httpStatus = 200;
    result.reply = reply;
    return result;
  };
}

EvernoteServiceSettings settings() {
  EvernoteServiceSettings made;
  made.serviceURL = QStringLiteral("https://evernote.invalid");
  return made;
}

std::expected<void, EvernoteFailure> deleteNoteAnswered(const QByteArray &reply) {
  EvernoteClient client(settings(), {}, answering(reply));
  return client.deleteNote("token", QStringLiteral("s1"), QStringLiteral("note-1"));
}

}  // namespace

// The runtime casts a type byte straight to its type enumeration: a reply naming a type the
// protocol lacks is refused before the runtime casts it, as a bad reply.
TEST(EvernoteReplyTest, AnUnknownTypeIsABadReplyBeforeTheRuntimeReadsIt) {
  const QByteArray usn = QByteArray("\x08\x00\x00", 3) + be32(7);  // field 0: the USN
  ASSERT_TRUE(deleteNoteAnswered(deleteNoteReply(usn + '\0')));

  const struct {
    const char *name;
    QByteArray body;
  } cases[] = {
      // What the fuzzer sent: a field of type 0xEF in an exception's struct.
      {"field type 0xEF",
       QByteArray("\x0b\x00\x01", 3) + be32(4) + "boom" + QByteArray("\xef\x00\x02", 3)},
      {"field type 1 (void)", QByteArray("\x01\x00\x01\x00", 4)},
      {"empty list of type 0x90", QByteArray("\x0f\x00\x01\x90", 4) + be32(0) + '\0'},
      {"map of strings to type 0x20", QByteArray("\x0d\x00\x01\x0b\x20", 5) + be32(0) + '\0'},
  };
  test::forEachRow(cases, [&](const auto &c) {
    const auto answer = deleteNoteAnswered(deleteNoteReply(c.body));
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().kind, EvernoteFailure::Kind::BadReply);
    EXPECT_TRUE(answer.error().description.contains(QLatin1String("unknown type")))
        << qPrintable(answer.error().description);
  });
}

// Shapes and lengths are checked as the reply is read, within the reply; what the runtime would
// cast (a message type, an exception type) is checked before it does.
TEST(EvernoteReplyTest, ShapesAndLengthsAreCheckedWithinTheReply) {
  const QByteArray usn = QByteArray("\x08\x00\x00", 3) + be32(7);  // field 0: the USN
  QByteArray nested;
  for (int i = 0; i < 70; ++i) nested += QByteArray("\x0c\x00\x05", 3);  // struct in struct
  nested += QByteArray(71, '\0');
  const QByteArray list = QByteArray("\x0f\x00\x05\x0c", 4) + be32(2) + QByteArray(2, '\0');
  const struct {
    const char *name;
    QByteArray reply;
    const char *failure;  // in the failure's description; nullptr: the call succeeds
  } cases[] = {
      {"a list of two empty structs beside the result", deleteNoteReply(list + usn + '\0'),
       nullptr},
      {"the old form: name length first", be32(10) + "deleteNote" + '\x02' + be32(0) + usn + '\0',
       nullptr},
      {"message type 0x9F", be32(0x8001009f) + be32(1) + "x" + be32(0) + '\0', "not a reply"},
      {"a call, not a reply", be32(0x80010001) + be32(1) + "x" + be32(0) + '\0', "not a reply"},
      {"a bad version", be32(0x80020002) + be32(1) + "x" + be32(0) + '\0', "bad version"},
      {"a text longer than the reply",
       deleteNoteReply(QByteArray("\x0b\x00\x01", 3) + be32(99) + "x"),
       "a text longer than the reply"},
      {"a list counting more elements than bytes",
       deleteNoteReply(QByteArray("\x0f\x00\x01\x03", 4) + be32(1000)),
       "a container longer than the reply"},
      {"70 structs deep", deleteNoteReply(nested), "epth"},
      // The runtime casts the exception's type to its enumeration, which ends at 10.
      {"an exception of type 1", applicationException(1), "boom"},
      {"an exception of type 10", applicationException(10), "boom"},
      {"an exception of type 17170438", applicationException(17170438), "unknown exception type"},
      {"an exception of type -1", applicationException(0xffffffffu), "unknown exception type"},
      // Another call's reply makes the generated code skip it and read on: there is nothing more.
      {"bytes after the message", deleteNoteReply(usn + '\0') + QByteArray("\x80", 1),
       "bytes after the message"},
      {"cut before the stop byte", deleteNoteReply(usn), "No more data"},
  };
  test::forEachRow(cases, [&](const auto &c) {
    const auto answer = deleteNoteAnswered(c.reply);
    ASSERT_EQ(answer.has_value(), c.failure == nullptr)
        << qPrintable(answer ? QString() : answer.error().description);
    if (!c.failure) return;
    EXPECT_EQ(answer.error().kind, EvernoteFailure::Kind::BadReply);
    EXPECT_TRUE(answer.error().description.contains(QLatin1String(c.failure)))
        << qPrintable(answer.error().description);
  });
}

// The runtime reads an error code as any i32: one this build does not name is kept as a value of
// the enum and reported as an unknown error; the description keeps the number for the log.
TEST(EvernoteReplyTest, AnErrorCodeTheBuildDoesNotNameIsAnUnknownError) {
  const struct {
    quint32 code;
    edam::EDAMErrorCode reported;
  } cases[] = {
      {8, edam::EDAMErrorCode::INVALID_AUTH},      {12, edam::EDAMErrorCode::SHARD_UNAVAILABLE},
      {0, edam::EDAMErrorCode::UNKNOWN},           {13, edam::EDAMErrorCode::UNKNOWN},
      {512, edam::EDAMErrorCode::UNKNOWN},  // what the fuzzer sent
      {0x80000000u, edam::EDAMErrorCode::UNKNOWN},
  };
  test::forEachRow(cases, [&](const auto &c) {
    SCOPED_TRACE(c.code);
    // Field 1 of the result: an EDAMUserException whose field 1 is the code.
    const QByteArray exception =
        QByteArray("\x0c\x00\x01\x08\x00\x01", 6) + be32(c.code) + QByteArray(2, '\0');
    const auto answer = deleteNoteAnswered(deleteNoteReply(exception));
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().kind, EvernoteFailure::Kind::Refused);
    EXPECT_EQ(answer.error().errorCode, c.reported);
    EXPECT_TRUE(answer.error().description.contains(QString::number(qint32(c.code))))
        << qPrintable(answer.error().description);
  });
}

// The generated code reads a list by its own schema whatever element type the list declares: a
// list of bools read as notebooks puts a byte of the reply where a field type is read, which is
// refused before the runtime casts it.
TEST(EvernoteReplyTest, ATypeByteReadWhereTheSchemaDiffersIsABadReply) {
  const QByteArray head = be32(0x80010002) + be32(13) + "listNotebooks" + be32(0);
  const struct {
    const char *name;
    QByteArray body;
  } cases[] = {
      // What the fuzzer sent: two bools, the first 0x8b.
      {"bools 0x8b, 0",
       QByteArray("\x0f\x00\x00\x02", 4) + be32(2) + QByteArray("\x8b\x00\x00", 3)},
      {"bytes 0x20, 0",
       QByteArray("\x0f\x00\x00\x03", 4) + be32(2) + QByteArray("\x20\x00\x00", 3)},
  };
  test::forEachRow(cases, [&](const auto &c) {
    EvernoteClient client(settings(), {}, answering(head + c.body));
    const auto notebooks = client.listNotebooks("token", QStringLiteral("s1"));
    ASSERT_FALSE(notebooks);
    EXPECT_EQ(notebooks.error().kind, EvernoteFailure::Kind::BadReply);
  });
}
