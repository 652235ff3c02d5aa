// The REST layer's formats without a network: URL encoding, digests, signatures, the multipart
// body, XML replies and the error dictionaries.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "net/HVNRESTCall.h"
#include "net/HVNRESTResponse.h"
#include "net/HVNRESTSignedServer.h"
#include "net/HVNRESTString.h"
#include "net/HVNRESTXML.h"
#include "net/MultipartBody.h"
#include "net/RESTError.h"

namespace vesk {
namespace {

// Only letters, digits and -._ pass through; everything else, ~ included, unlike in
// OAuth1::percentEncode, becomes %XX with uppercase hex of its UTF-8 bytes, so é gives %C3%A9 and
// a newline %0A. An empty input gives an empty result.
TEST(HVNRESTStringTest, EncodesEveryReservedCharacterInUpperCaseHex) {
  struct Case {
    QString text;
    QString encoded;
  };
  const Case cases[] = {
      {QStringLiteral("AZaz09-._"), QStringLiteral("AZaz09-._")},
      {QStringLiteral("%<>#{}|\\^~[]`"), QStringLiteral("%25%3C%3E%23%7B%7D%7C%5C%5E%7E%5B%5D%60")},
      {QStringLiteral(";/?:@=&$,!*'()"), QStringLiteral("%3B%2F%3F%3A%40%3D%26%24%2C%21%2A%27%28%29")},
      {QStringLiteral("a b+c\nd\re"), QStringLiteral("a%20b%2Bc%0Ad%0De")},
      {QStringLiteral("\"é☃"), QStringLiteral("%22%C3%A9%E2%98%83")},
      {QString(), QString()},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(HVNRESTString::stringByHVNUrlEncoding(c.text), c.encoded) << qPrintable(c.text);
  }
}

// Digests are taken over the UTF-8 bytes, as the é case shows against its two bytes C3 A9, and
// written as lowercase hex.
TEST(HVNRESTStringTest, DigestsAreLowerCaseHexOfUtf8) {
  EXPECT_EQ(HVNRESTString::SHA1HashedString(QStringLiteral("abc")),
            QStringLiteral("a9993e364706816aba3e25717850c26c9cd0d89d"));
  EXPECT_EQ(HVNRESTString::md5HashedString(QStringLiteral("abc")),
            QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
  EXPECT_EQ(HVNRESTString::SHA1HashedString(QStringLiteral("é")),
            HVNRESTString::SHA1HashedData(QByteArray("\xC3\xA9")));
}

// The signed text is the secret followed by each name and its encoded value, with names in
// case-sensitive order, hashed with SHA-1.
TEST(HVNRESTSignedServerTest, SignsSortedNamesAndEncodedValuesAfterTheSecret) {
  HVNRESTSignedServer server(QStringLiteral("example.test/api/"));
  server.setSecretKey(QStringLiteral("s3cret"));
  server.setSignatureName(QStringLiteral("callSignature"));
  // Case-sensitive order: "Zeta" before "alpha"; the value is signed encoded.
  const RESTParameters parameters{{QStringLiteral("method"), QStringLiteral("M")},
                                  {QStringLiteral("alpha"), QStringLiteral("a b")},
                                  {QStringLiteral("Zeta"), QStringLiteral("z/")}};
  // Traced: Zeta with z/ gives Zetaz%2F, alpha with "a b" gives alphaa%20b, and method with M
  // gives methodM; uppercase Z (code 90) sorts before lowercase a (97).
  const QString expected = HVNRESTString::SHA1HashedString(
      QStringLiteral("s3cretZetaz%2Falphaa%20bmethodM"));
  EXPECT_EQ(server.signatureFor(parameters), expected);
  // generatedParameters returns just the signature pair under the configured name, not the inputs.
  const RESTParameters generated = server.generatedParameters(parameters);
  ASSERT_EQ(generated.size(), 1u);
  EXPECT_EQ(generated.value(QStringLiteral("callSignature"))->toString(), expected);
}

TEST(HVNRESTSignedServerTest, NonStringValueSignsOnlyItsNameAndUnsignedServersAddNothing) {
  HVNRESTSignedServer server(QStringLiteral("example.test/api/"));
  server.setSecretKey(QStringLiteral("k"));
  server.setSignatureName(QStringLiteral("sig"));
  // A non-string value adds only its name to the signed text, so this signs kcount.
  const RESTParameters withNumber{{QStringLiteral("count"), 5}};
  EXPECT_EQ(server.signatureFor(withNumber), HVNRESTString::SHA1HashedString(QStringLiteral("kcount")));

  // Without a signature name, or without a secret, no signature pair is added.
  HVNRESTSignedServer noName(QStringLiteral("example.test/api/"));
  noName.setSecretKey(QStringLiteral("k"));
  EXPECT_TRUE(noName.generatedParameters(withNumber).isEmpty());
  HVNRESTSignedServer noSecret(QStringLiteral("example.test/api/"));
  noSecret.setSignatureName(QStringLiteral("sig"));
  EXPECT_TRUE(noSecret.generatedParameters(withNumber).isEmpty());
}

TEST(HVNRESTCallTest, GetCarriesMethodCommonParametersAndSignatureInTheQuery) {
  HVNRESTSignedServer server(QStringLiteral("example.test:81/api/"));
  server.setSecretKey(QStringLiteral("k"));
  server.setSignatureName(QStringLiteral("sig"));
  server.setCommonParameters({{QStringLiteral("apiKey"), QStringLiteral("key 1")}});
  HVNRESTGetCall call(QStringLiteral("Svc.Do"), server);
  // The URL uses http unless SSL is set, puts method first and then the common parameters with
  // encoded values, so "key 1" becomes key%201; the port stays as the server gave it.
  EXPECT_EQ(call.generateURL(),
            QStringLiteral("http://example.test:81/api/?method=Svc.Do&apiKey=key%201"));
  // SSL changes only the scheme; host, port and path stay.
  call.setSSL(true);
  EXPECT_TRUE(call.generateURL().startsWith(QLatin1String("https://example.test:81/api/?")));

  // Options given per call override the server's, one setting at a time.
  server.setTimeOut(7);
  server.setMaxNumberOfAttempts(3);
  // withTimeOut sets only the time-out, so the attempt count falls back to the server's 3.
  HVNRESTGetCall onlyTimeOut(QStringLiteral("M"), server, RESTCallOptions::withTimeOut(60));
  EXPECT_EQ(onlyTimeOut.timeOut(), 60);
  EXPECT_EQ(onlyTimeOut.maxNumberOfAttempts(), 3);
  // The second field of RESTCallOptions is the attempt count; the unset time-out falls back to the
  // server's 7.
  HVNRESTGetCall onlyAttempts(QStringLiteral("M"), server, RESTCallOptions{std::nullopt, 1, std::nullopt});
  EXPECT_EQ(onlyAttempts.timeOut(), 7);
  EXPECT_EQ(onlyAttempts.maxNumberOfAttempts(), 1);
}

TEST(HVNRESTCallTest, AnHttpsEndpointMakesEveryCallSecure) {
  // An https URL turns TLS on for the server, and hostAndPath drops the scheme.
  HVNRESTServer server(QStringLiteral("https://example.test/api/"));
  EXPECT_TRUE(server.requiresTLS());
  EXPECT_EQ(server.hostAndPath(), QStringLiteral("example.test/api/"));
  HVNRESTGetCall call(QStringLiteral("M"), server);
  // The call goes out over https although setSSL was never called.
  EXPECT_TRUE(call.generateURL().startsWith(QLatin1String("https://example.test/api/?method=M")));
  // Setting an http URL turns TLS off again.
  server.setURL(QStringLiteral("http://example.test/api/"));
  EXPECT_FALSE(server.requiresTLS());
}

TEST(MultipartBodyTest, HasTheServicesExactBytes) {
  // String parts come first in the order given, then file parts.
  RESTParameters strings{{QStringLiteral("method"), QStringLiteral("Up.Append")},
                         {QStringLiteral("offset"), QStringLiteral("0")}};
  // The size is passed because of the NUL byte; the data also holds CR LF and two dashes, bytes
  // that look like a line end and a boundary, and must pass through unchanged.
  const QByteArray data("\r\n--x\0\xff", 7);
  RESTParameters files{{QStringLiteral("fileData"), data}};
  const MultipartBody body = MultipartBody::create(strings, files);
  // Lines here end in LF alone; a file part gets a filename equal to its name and an octet-stream
  // type, and its data is followed by CR LF before the closing boundary with its two trailing
  // dashes.
  const QByteArray expected =
      QByteArray("--KRENTERPRISE_MIME_200612081242\n"
                 "Content-Disposition: form-data; name=\"method\"\n\nUp.Append\n"
                 "--KRENTERPRISE_MIME_200612081242\n"
                 "Content-Disposition: form-data; name=\"offset\"\n\n0\n"
                 "--KRENTERPRISE_MIME_200612081242\n"
                 "Content-Disposition: form-data; name=\"fileData\"; filename=\"fileData\"\n"
                 "Content-Type: application/octet-stream\n\n") +
      data + QByteArray("\r\n--KRENTERPRISE_MIME_200612081242--\n");
  EXPECT_EQ(body.toByteArray(), expected);
  EXPECT_EQ(body.size(), expected.size());
  // contentType names the same boundary the body uses.
  EXPECT_EQ(MultipartBody::contentType(),
            QByteArray("multipart/form-data; boundary=KRENTERPRISE_MIME_200612081242"));

  // Read out in odd pieces, the body is the same bytes.
  QByteArray pieces;
  // A five-byte buffer makes reads end inside headers, data and boundaries, so each piece must
  // continue exactly where the last one stopped.
  char buffer[5];
  for (qint64 offset = 0; offset < body.size();) {
    // A failed read gives 0 through value_or, which the next line turns into a test failure
    // instead of an endless loop.
    const std::size_t got = body.read(offset, buffer, sizeof buffer).value_or(0);
    ASSERT_GT(got, 0u);
    pieces.append(buffer, static_cast<qsizetype>(got));
    offset += static_cast<qint64>(got);
  }
  EXPECT_EQ(pieces, expected);
}

// The video service's multipart/related form: CR LF lines, the file streamed from disk as it goes
// out; a file that shrinks after the body was made fails the read instead of sending less.
TEST(MultipartBodyTest, ARelatedBodyStreamsItsFile) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("clip.mp4"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(3000, 'v'));
  file.close();
  // Each part is its header lines, inline bytes and a file path; the second part has no inline
  // bytes and takes its content from the file.
  const auto body = MultipartBody::related(
      "b1", {{{"Content-Type: application/atom+xml"}, "<entry/>", {}},
             {{"Content-Type: video/mp4", "Content-Transfer-Encoding: binary"}, {}, path}});
  // related returns nothing on failure, so the body must be checked before use.
  ASSERT_TRUE(body);
  // The boundary is quoted in the MIME type, unlike in create's content type.
  EXPECT_EQ(body->mimeType(), "multipart/related; boundary=\"b1\"");
  // Here lines end in CR LF, and the 3000 file bytes sit between the part headers and the closing
  // boundary.
  const QByteArray expected =
      "--b1\r\nContent-Type: application/atom+xml\r\n\r\n<entry/>\r\n"
      "--b1\r\nContent-Type: video/mp4\r\n"
      "Content-Transfer-Encoding: binary\r\n\r\n" +
      QByteArray(3000, 'v') + "\r\n--b1--\r\n";
  EXPECT_EQ(body->toByteArray(), expected);
  EXPECT_EQ(body->size(), expected.size());

  // The file shrinks from 3000 to 10 bytes after the body fixed its size.
  ASSERT_TRUE(QFile::resize(path, 10));
  char buffer[4096];
  // A 4096-byte read from offset 0 covers the short first part and runs into the file, so it must
  // fail rather than return fewer bytes than the size promised.
  EXPECT_FALSE(body->read(0, buffer, sizeof buffer));

  // A path that doesn't exist, or that names a folder, is refused when the body is made, not at
  // the first read.
  EXPECT_FALSE(MultipartBody::related("b", {{{}, {}, folder.filePath(QStringLiteral("gone"))}}));
  EXPECT_FALSE(MultipartBody::related("b", {{{}, {}, folder.path()}})) << "a folder is no file";
}

TEST(HVNRESTXMLTest, CreateDictionaryFollowsTheServicesRules) {
  // Rules traced: text alone gives a string; an empty element gives the null value; attributes
  // alone give a map of them; attributes with text put the text under the element's own name
  // beside the attributes; repeated elements give a list in document order; child elements give a
  // nested map.
  const QVariantMap dictionary = HVNRESTXML::createDictionary(
      "<rsp stat=\"ok\"><title>T</title><empty/><err code=\"100\" msg=\"Bad\"/>"
      "<tagged kind=\"k\">v</tagged><item>1</item><item>2</item><item>3</item>"
      "<nested><a>x</a><b/></nested></rsp>");
  EXPECT_EQ(dictionary.value("title").toString(), QStringLiteral("T"));
  EXPECT_TRUE(HVNRESTXML::isNullValue(dictionary.value("empty")));
  EXPECT_EQ(dictionary.value("err").toMap(),
            (QVariantMap{{"code", QStringLiteral("100")}, {"msg", QStringLiteral("Bad")}}));
  EXPECT_EQ(dictionary.value("tagged").toMap(),
            (QVariantMap{{"tagged", QStringLiteral("v")}, {"kind", QStringLiteral("k")}}));
  EXPECT_EQ(dictionary.value("item").toList(),
            (QVariantList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
  const QVariantMap nested = dictionary.value("nested").toMap();
  EXPECT_EQ(nested.value("a").toString(), QStringLiteral("x"));
  EXPECT_TRUE(HVNRESTXML::isNullValue(nested.value("b")));
}

TEST(HVNRESTXMLTest, NeverExpandsEntitiesOrReachesOut) {
  // The DOCTYPE declares an entity that names a system file and an entity b made of ten copies of
  // the ten-character a, which would expand to 100 characters.
  const QByteArray hostile =
      "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">"
      "<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
      "<rsp stat=\"ok\"><secret>&x;</secret><bomb>&b;</bomb></rsp>";
  const std::optional<HVNRESTXML::Document> document = HVNRESTXML::parse(hostile);
  // The reply must still parse; only the entities' text must stay out.
  ASSERT_TRUE(document);
  // The named file's content must not appear, and the bomb text must stay under 20 characters, far
  // below the 100 a full expansion gives.
  EXPECT_FALSE(document->children.value("secret").toString().contains("root"));
  EXPECT_LT(document->children.value("bomb").toString().size(), 20);
}

// One reply and the error code and message it should give; a code of 0 means success.
struct ReplyCase {
  const char *name;
  QByteArray reply;
  int code;
  QString message;
  // PrintTo makes gtest show a case by its name instead of dumping its fields.
  friend void PrintTo(const ReplyCase &c, std::ostream *out) { *out << c.name; }
};

class ResponseParsingTest : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(ResponseParsingTest, GivesTheCodeAndMessage) {
  HVNRESTResponse response;
  response.initWithData(GetParam().reply);
  EXPECT_EQ(response.errorCode(), GetParam().code);
  EXPECT_EQ(response.errorString(), GetParam().message);
  // error() is true exactly when the code is non-zero, and the error dictionary is empty only on
  // success.
  EXPECT_EQ(response.error(), GetParam().code != 0);
  if (GetParam().code == 0) {
    EXPECT_TRUE(response.errorDictionary().isEmpty());
  } else {
    EXPECT_EQ(response.errorDictionary().value("code").toInt(), GetParam().code);
  }
}

// A reply succeeds only with an rsp root whose stat is ok. Any other root, a missing stat, text
// that isn't XML, or fail without err gives 30002 with the runtime message; an empty reply gives
// 30002 with the not-responding message. An err with msg but no code keeps its message under
// 30002. The %@ in the messages stays as written.
INSTANTIATE_TEST_SUITE_P(
    Replies, ResponseParsingTest,
    ::testing::Values(
        ReplyCase{"Ok", "<?xml version=\"1.0\" encoding=\"utf-8\" ?><rsp stat=\"ok\"><a>1</a></rsp>", 0, {}},
        ReplyCase{"ServiceError", "<rsp stat=\"fail\"><err code=\"19\" msg=\"Not found\"/></rsp>", 19,
                  QStringLiteral("Not found")},
        ReplyCase{"RootWithoutAttribute", "<rsp><a>1</a></rsp>", 30002,
                  QStringLiteral("REST Server %@ Runtime Error")},
        ReplyCase{"OtherRoot", "<html><body>502</body></html>", 30002,
                  QStringLiteral("REST Server %@ Runtime Error")},
        ReplyCase{"NotXml", "Service Unavailable", 30002, QStringLiteral("REST Server %@ Runtime Error")},
        ReplyCase{"Empty", "", 30002, QStringLiteral("REST Server %@ not responding")},
        // A reply that says it failed is a failure even without an `err` element.
        ReplyCase{"FailWithoutErr", "<rsp stat=\"fail\"></rsp>", 30002,
                  QStringLiteral("REST Server %@ Runtime Error")},
        ReplyCase{"ErrWithoutCode", "<rsp stat=\"fail\"><err msg=\"odd\"/></rsp>", 30002,
                  QStringLiteral("odd")}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(HVNRESTResponseTest, ReadsEveryReplyAsUtf8WhateverItDeclares) {
  // Front ends declare "utf-16" or a made-up name over UTF-8 bytes; decoding by the declared name
  // used to drop every '&', '<' and '>' from the texts.
  const QByteArray body =
      "<rsp stat=\"ok\"><url>http://h.test/m/1?s=1&amp;t=2</url>"
      "<country>Bosnia &amp; Herzegovina</country><embed>&lt;a href=\"x\"&gt;\xC3\xA9&lt;/a&gt;</embed>"
      "<mediaSetId>1234567890123456789</mediaSetId></rsp>";
  // Each declaration, and also none at all, must give the same texts: entities decoded to &, < and
  // >, and é read from its two UTF-8 bytes.
  for (const QByteArray &declaration :
       {QByteArray("<?xml version=\"1.0\" encoding=\"utf-16\" ?>"),
        QByteArray("<?xml version=\"1.0\" encoding=\"UTF-16\"?>"),
        QByteArray("<?xml version=\"1.0\" encoding=\"UTF-6\" ?>"),
        QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>"),
        QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"), QByteArray()}) {
    HVNRESTResponse response;
    response.initWithData(declaration + body);
    EXPECT_EQ(response.errorCode(), 0) << declaration.constData();
    EXPECT_EQ(response.stringForTag("url"), QStringLiteral("http://h.test/m/1?s=1&t=2"))
        << declaration.constData();
    EXPECT_EQ(response.stringForTag("country"), QStringLiteral("Bosnia & Herzegovina"))
        << declaration.constData();
    EXPECT_EQ(response.stringForTag("embed"), QStringLiteral("<a href=\"x\">\u00e9</a>"))
        << declaration.constData();
    // The 19-digit id comes back as its text, unchanged.
    EXPECT_EQ(response.stringForTag("mediaSetId"), QStringLiteral("1234567890123456789"));
  }
}

TEST(HVNRESTResponseTest, ManyRepeatedElementsAreReadAndAnOversizedReplyIsRefused) {
  // 80,000 repeats (about 1.3 MB): once a copy of the list per repeat, minutes of work.
  constexpr int kRepeats = 80'000;
  // Each item's text is its own index, so any position can be checked against its number, as 4711
  // is below.
  QByteArray reply = "<rsp stat=\"ok\"><list>";
  for (int i = 0; i < kRepeats; ++i) reply += "<item>" + QByteArray::number(i) + "</item>";
  reply += "</list></rsp>";
  HVNRESTResponse response;
  response.initWithData(reply);
  ASSERT_EQ(response.errorCode(), 0);
  // listForTag returns the children of list, all 80,000, in document order.
  const std::optional<QVariantList> items = response.listForTag("list");
  ASSERT_TRUE(items);
  ASSERT_EQ(items->size(), kRepeats);
  EXPECT_EQ(items->first().toString(), QStringLiteral("0"));
  EXPECT_EQ(items->at(4711).toString(), QStringLiteral("4711"));
  EXPECT_EQ(items->last().toString(), QString::number(kRepeats - 1));

  QByteArray huge = "<rsp stat=\"ok\"><v>";
  // A value of kMaxDocumentBytes on its own, with the surrounding tags added, pushes the reply
  // past the limit.
  huge += QByteArray(HVNRESTXML::kMaxDocumentBytes, 'x');
  huge += "</v></rsp>";
  HVNRESTResponse tooLarge;
  tooLarge.initWithData(huge);
  // The oversized reply is refused with replyTooLarge instead of being parsed, and parse itself
  // returns nothing for it.
  EXPECT_EQ(tooLarge.restError(), RESTError::replyTooLarge());
  EXPECT_EQ(tooLarge.errorString(), QStringLiteral("REST Server reply too large"));
  EXPECT_FALSE(HVNRESTXML::parse(huge));
}

TEST(HVNRESTResponseTest, ReadsTagsListsAndNulls) {
  HVNRESTResponse response;
  response.initWithData(
      "<rsp stat=\"ok\"><one><item><id>1</id></item></one><many><item>a</item><item>b</item></many>"
      "<text>t</text><none/></rsp>");
  // A single item child still gives a list of one, while a text element gives no list.
  ASSERT_TRUE(response.listForTag("one"));
  EXPECT_EQ(response.listForTag("one")->size(), 1);
  EXPECT_EQ(response.listForTag("many")->size(), 2);
  EXPECT_FALSE(response.listForTag("text"));
  // An empty element and a missing tag both give an invalid value, and stringForTag gives a null
  // string for the empty one.
  EXPECT_FALSE(response.valueForTag("none").isValid());
  EXPECT_FALSE(response.valueForTag("missing").isValid());
  EXPECT_TRUE(response.stringForTag("none").isNull());
}

TEST(HVNRESTResponseTest, StreamResponseKeepsTheBytes) {
  HVNRESTStreamResponse response;
  // The length is given because of the NUL byte; the fail status is not read, so the code stays 0
  // and the bytes come back as given.
  const QByteArray bytes("<rsp stat=\"fail\">\0\x01", 19);
  response.initWithData(bytes);
  EXPECT_EQ(response.errorCode(), 0);
  EXPECT_EQ(response.data(), bytes);
}

TEST(RESTErrorTest, DictionaryRoundTripAndTransportTexts) {
  // The dictionary holds code as a number and msg as text.
  EXPECT_EQ(RESTError::requestFailed().dictionary(),
            (QVariantMap{{"code", 30001}, {"msg", QStringLiteral("HTTP Request failed")}}));
  EXPECT_EQ(RESTError::proxyAuthenticationRequired().msg,
            QStringLiteral("HTTP Proxy requires authentication"));
  EXPECT_EQ(RESTError::sslFailed().msg, QStringLiteral("HTTP Request failed SSL error"));
  const RESTError codeOnly{26, {}};
  // With an empty message the msg key is left out, and fromDictionary rebuilds an equal error; an
  // empty map gives no error.
  EXPECT_EQ(codeOnly.dictionary(), (QVariantMap{{"code", 26}}));
  EXPECT_EQ(RESTError::fromDictionary(codeOnly.dictionary()), codeOnly);
  EXPECT_FALSE(RESTError::fromDictionary({}));

  // A response's error carries its exchange's end, which its dictionary leaves out.
  HVNRESTResponse refused;
  const TransferEnd end{HttpExchange::Outcome::Completed, 503, true};
  // setTransfer gives the response its exchange's end and content type before the reply is read.
  refused.setTransfer(end, QStringLiteral("text/xml"));
  refused.initWithData("<rsp stat=\"fail\"><err code=\"77\" msg=\"Busy\"/></rsp>");
  ASSERT_TRUE(refused.restError());
  EXPECT_EQ(refused.restError()->transfer, end);
  EXPECT_EQ(refused.restError()->dictionary(),
            (QVariantMap{{"code", 77}, {"msg", QStringLiteral("Busy")}}));
  // The dictionary carries no transfer, so the round trip gives the default TransferEnd.
  EXPECT_EQ(RESTError::fromDictionary(refused.errorDictionary())->transfer, TransferEnd{});
}

// Errors are equal when they say the same of exchanges that ended the same way: the call layer's
// proxy-login error and the service's own error of that number and message are two errors.
TEST(RESTErrorTest, EqualErrorsEndedTheSameWay) {
  const RESTError refused = RESTError::proxyAuthenticationRequired();
  // The call layer's proxy error carries an end that reports a proxy refusal.
  EXPECT_TRUE(refused.transfer.proxyRefused());
  RESTError answered = refused;
  // Same code and message, but ended as a completed 200 exchange, so the errors differ.
  answered.transfer = {HttpExchange::Outcome::Completed, 200, true};
  EXPECT_NE(refused, answered);
  // Passing a completed 407 end explicitly gives an error equal to the default one, so that end is
  // what it carries by default.
  EXPECT_EQ(refused,
            RESTError::proxyAuthenticationRequired({HttpExchange::Outcome::Completed, 407}));
}

}  // namespace
}  // namespace vesk
