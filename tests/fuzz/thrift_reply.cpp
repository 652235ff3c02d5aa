// EDAM replies as the Evernote service could send them: the first byte picks the call
// (authenticate, listNotebooks, createNote, deleteNote), the rest is the reply's body. Whatever
// arrives, the client answers a value or a failure (nothing escapes it), a sign-in it accepts
// carries a shard id that is safe in a path, and a stored note has a GUID.
#include "FuzzTarget.h"

#include "destinations/evernote/EvernoteClient.h"

using namespace vesk;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size == 0) return 0;
  const QByteArray reply(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
  EvernoteServiceSettings settings;
  settings.serviceURL = QStringLiteral("https://evernote.invalid");
  settings.consumerKey = QStringLiteral("key");
  settings.consumerSecret = QStringLiteral("secret");
  EvernoteClient client(settings, {}, [&](const HttpExchange::Request &request) {
    FUZZ_CHECK(request.url.startsWith("https://evernote.invalid/edam/"));
    HttpExchange::Result result;
    result.outcome = HttpExchange::Outcome::Completed;
    result.httpStatus = 200;
    result.reply = reply;
    return result;
  });
  switch (data[0] % 4) {
    case 0:
      if (const auto result = client.authenticate(QStringLiteral("ann"), QStringLiteral("pw"));
          result && !result->authenticationToken.empty()) {
        FUZZ_CHECK(
            EvernoteServiceSettings::isValidShardId(QString::fromStdString(result->user.shardId)));
      }
      break;
    case 1:
      (void)client.listNotebooks("token", QStringLiteral("s1"));
      break;
    case 2:
      if (const auto note = client.createNote("token", QStringLiteral("s1"), edam::Note())) {
        FUZZ_CHECK(!note->guid.empty());
      }
      break;
    default:
      (void)client.deleteNote("token", QStringLiteral("s1"), QStringLiteral("note-1"));
      break;
  }
  return 0;
}
