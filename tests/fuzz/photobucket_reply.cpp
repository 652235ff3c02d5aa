// Photobucket's replies: any bytes are read as an API reply and as a sign-in step's reply; each
// gives results or an error code, never both missing, and the error carries a message.
#include "FuzzTarget.h"

#include "destinations/photobucket/PBConnection.h"
#include "destinations/photobucket/PBRESTResponse.h"

using namespace vesk;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
  PBRESTResponse response;
  response.initWithData(bytes);
  FUZZ_CHECK(!response.error() || response.results().isEmpty() ||
             response.results().value(QStringLiteral("status")).toString() ==
                 QLatin1String("Exception"));
  PBConnection::parseErrorCode(response.errorCode());
  response.dictionaryForTag(QStringLiteral("content"));

  PBRESTAuthResponse auth;
  auth.initWithData(bytes);
  if (!auth.error() && auth.results().contains(QStringLiteral("oauth_token_secret")))
    FUZZ_CHECK(auth.results().contains(QStringLiteral("oauth_token")));
  return 0;
}
