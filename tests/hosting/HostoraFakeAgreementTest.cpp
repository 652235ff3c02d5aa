// The loopback fake of the hosting service speaks what the client sends: its URL encoder, its
// signature and its multipart reader agree with the network library's, and it refuses bodies off
// the service's form.

#include <gtest/gtest.h>

#include "FakeHostoraService.h"
#include "FakeMultipart.h"
#include "net/HVNRESTSignedServer.h"
#include "net/HVNRESTString.h"
#include "net/MultipartBody.h"

namespace vesk {
namespace {

using test::FakeHostoraService;

// The fake's URL encoder must match the client's for unreserved marks, reserved and delimiter
// marks, spaces and line breaks, and non-ASCII text, and the fake's signature must match the one
// the client's signed server computes for the same secret and parameters.
TEST(HostoraFakeAgreementTest, EncodesAndSignsAsTheClientDoes) {
  for (const QString &text : {QStringLiteral("AZaz09-._"), QStringLiteral("%<>#{}|\\^~[]`"),
                              QStringLiteral(";/?:@=&$,!*'()"), QStringLiteral("a b+c\nd\re"),
                              QStringLiteral("\"é☃"), QString()}) {
    EXPECT_EQ(FakeHostoraService::encode(text), HVNRESTString::stringByHVNUrlEncoding(text))
        << qPrintable(text);
  }

  // The client side signs with a secret and a named signature parameter. The names mix upper and
  // lower case and the values need encoding, so any difference in how names are ordered or how
  // values are encoded would show.
  HVNRESTSignedServer server(QStringLiteral("example.test/api/"));
  server.setSecretKey(QStringLiteral("s3cret"));
  server.setSignatureName(QStringLiteral("callSignature"));
  const RESTParameters parameters{{QStringLiteral("method"), QStringLiteral("M")},
                                  {QStringLiteral("alpha"), QStringLiteral("a b")},
                                  {QStringLiteral("Zeta"), QStringLiteral("z/")}};
  EXPECT_EQ(server.signatureFor(parameters),
            FakeHostoraService::signatureOf(QStringLiteral("s3cret"),
                                            {{QStringLiteral("method"), QStringLiteral("M")},
                                             {QStringLiteral("alpha"), QStringLiteral("a b")},
                                             {QStringLiteral("Zeta"), QStringLiteral("z/")}}));
}

TEST(HostoraFakeAgreementTest, ReadsTheClientsMultipartBodyBack) {
  // The length is passed explicitly so that the NUL and the bytes after it stay in the data. The
  // CRLF and the "--" look like boundary text, so the parser has to go by the boundary and not by
  // those bytes.
  const QByteArray data("\r\n--x\0\xff", 7);
  const MultipartBody body =
      MultipartBody::create({{QStringLiteral("method"), QStringLiteral("Up.Append")},
                             {QStringLiteral("offset"), QStringLiteral("0")}},
                            {{QStringLiteral("fileData"), data}});
  // The parser takes the boundary from the client's own content type, just as the fake reads it
  // from the request header.
  const test::FakeMultipart parsed =
      test::FakeMultipart::parse(MultipartBody::contentType(), body.toByteArray());
  EXPECT_TRUE(parsed.error.isEmpty()) << qPrintable(parsed.error);
  ASSERT_EQ(parsed.strings.size(), 2u);
  // String parts come back in the order they were given.
  EXPECT_EQ(parsed.strings[0].second, QStringLiteral("Up.Append"));
  ASSERT_EQ(parsed.files.size(), 1u);
  EXPECT_EQ(parsed.files[0].second, data);
}

TEST(HostoraFakeAgreementTest, RefusesBodiesOffTheServicesForm) {
  const QByteArray type = MultipartBody::contentType();
  // This body uses CRLF line ends. The fake accepts only bare line feeds, as the client writes
  // them, so it is refused.
  const QByteArray crlf =
      "--KRENTERPRISE_MIME_200612081242\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n"
      "--KRENTERPRISE_MIME_200612081242--\r\n";
  EXPECT_FALSE(test::FakeMultipart::parse(type, crlf).error.isEmpty());
  // This body has bytes after the closing boundary, which are refused.
  const QByteArray trailing =
      "--KRENTERPRISE_MIME_200612081242\nContent-Disposition: form-data; name=\"a\"\n\n1\n"
      "--KRENTERPRISE_MIME_200612081242--\nmore";
  EXPECT_FALSE(test::FakeMultipart::parse(type, trailing).error.isEmpty());
  // `chopped(4)` removes the trailing "more", leaving a well-formed body. The content type names a
  // different boundary, so the refusal comes from the boundary mismatch alone.
  EXPECT_FALSE(
      test::FakeMultipart::parse("multipart/form-data; boundary=other", trailing.chopped(4))
          .error.isEmpty());
}

}  // namespace
}  // namespace vesk
