/*
 * Checks LogRedaction's two static entry points against fixed expectations: redact, which rewrites
 * a string so that the values of secret-named keys become "<redacted>", and isSecretKey, which
 * decides which names count as secret. A table of input and expected pairs drives one
 * parameterised test across URL queries, quoted headers, JSON, XML, property lists, plain "name:
 * value" text and URL user information. A second test lists names that must and must not count as
 * secret. A third feeds very long repetitive lines whose outputs pin down how repeated separators
 * and keys are handled.
 */
#include "log/LogRedaction.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

// One row of the table: the raw log text and the exact text redact must return for it.
struct RedactionCase {
  const char *input;
  const char *expected;
};

// An empty fixture, needed only so TEST_P and INSTANTIATE_TEST_SUITE_P can bind RedactionCase as
// the parameter type.
class RedactionTable : public ::testing::TestWithParam<RedactionCase> {};

TEST_P(RedactionTable, ReplacesSecretValuesOnly) {
  const RedactionCase &c = GetParam();
  // The comparison is on the whole string, so any change outside the secret values fails the row,
  // such as a lost space, a dropped separator or an altered key.
  EXPECT_EQ(LogRedaction::redact(QString::fromUtf8(c.input)).toStdString(), c.expected);
}

// Read together, the rows state the rules: only the value after a secret key changes, while the
// key and its separator (=, :, ", %3D) stay. The value ends at its form's delimiter (&, ;, space,
// closing quote, closing tag, %26). Where nothing delimits it, as after "password:" in plain text
// or after an Authorization scheme, the rest of the line goes, up to a newline. An empty value, as
// in "password=&next=1", is left as it is.
INSTANTIATE_TEST_SUITE_P(
    Forms, RedactionTable,
    ::testing::Values(
        // URL queries and forms.
        RedactionCase{"GET /auth?user=bob&password=hunter2&x=1",
                      "GET /auth?user=bob&password=<redacted>&x=1"},
        RedactionCase{"email=a%40b.c&Pass=s3cr3t", "email=a%40b.c&Pass=<redacted>"},
        RedactionCase{"passwd=abc def", "passwd=<redacted> def"},
        RedactionCase{"api_sig=0123abcd&method=upload&session_key=77&sessionKey=88",
                      "api_sig=<redacted>&method=upload&session_key=<redacted>"
                      "&sessionKey=<redacted>"},
        RedactionCase{"oauth_token=tok&oauth_token_secret=ts&oauth_signature_method=HMAC-SHA1",
                      "oauth_token=<redacted>&oauth_token_secret=<redacted>"
                      "&oauth_signature_method=HMAC-SHA1"},
        RedactionCase{"AUTHCODE=xyz;sig=1", "AUTHCODE=<redacted>;sig=<redacted>"},
        RedactionCase{"auth_token=t1 token=t2 session=s3", "auth_token=<redacted> token=<redacted> "
                                                          "session=<redacted>"},
        // Quoted values: OAuth headers, XML attributes, dictionary dumps.
        RedactionCase{R"(OAuth oauth_consumer_key="ck", oauth_signature="a%2Bb=")",
                      R"(OAuth oauth_consumer_key="ck", oauth_signature="<redacted>")"},
        RedactionCase{R"(<login user="bob" password="p w'd"/>)",
                      R"(<login user="bob" password="<redacted>"/>)"},
        RedactionCase{R"({ "oauth_token" = abc; secret = 'x y'; })",
                      R"({ "oauth_token" = <redacted>; secret = '<redacted>'; })"},
        // JSON.
        RedactionCase{R"({"username":"bob","password":"a\"b,c}"})",
                      R"({"username":"bob","password":"<redacted>"})"},
        RedactionCase{R"({"auth_token": "t", "sessionKey": 12345, "ok": true})",
                      R"({"auth_token": "<redacted>", "sessionKey": <redacted>, "ok": true})"},
        // Single-quoted keys and values, as dictionary dumps of scripting peers print them.
        RedactionCase{R"({'user': 'bob', 'password': 'it\'s', 'token': 42})",
                      R"({'user': 'bob', 'password': '<redacted>', 'token': <redacted>})"},
        // XML elements.
        RedactionCase{"<auth><user>bob</user><Password>pw</Password></auth>",
                      "<auth><user>bob</user><Password><redacted></Password></auth>"},
        RedactionCase{"<ns:token type=\"x\"><![CDATA[a<b]]></ns:token>",
                      "<ns:token type=\"x\"><redacted></ns:token>"},
        // Property lists.
        RedactionCase{"<dict>\n\t<key>password</key>\n\t<string>pw</string>\n"
                      "\t<key>user</key>\n\t<string>bob</string>\n</dict>",
                      "<dict>\n\t<key>password</key>\n\t<string><redacted></string>\n"
                      "\t<key>user</key>\n\t<string>bob</string>\n</dict>"},
        RedactionCase{"<key>authCode</key><data>AAEC</data><key>n</key><integer>1</integer>",
                      "<key>authCode</key><data><redacted></data><key>n</key><integer>1</integer>"},
        // Plain "name: value" text and URL user information.
        RedactionCase{"FTP password: hunter2 please", "FTP password: <redacted>"},
        RedactionCase{"Authorization: Basic Ym9iOnB3\nnext line",
                      "Authorization: <redacted>\nnext line"},
        RedactionCase{"connect sftp://bob:pw@host:22/dir", "connect sftp://bob:<redacted>@host:22/dir"},
        // A harmless key never hides a secret that follows it.
        RedactionCase{"Error: login failed, password: hunter2",
                      "Error: login failed, password: <redacted>"},
        RedactionCase{R"({"data":{"user":"bob","token":"t"}})",
                      R"({"data":{"user":"bob","token":"<redacted>"}})"},
        // HTTP authorisation with its scheme, in every form.
        RedactionCase{"Authorization=Bearer abc.def-1&x=1", "Authorization=<redacted>&x=1"},
        RedactionCase{"proxy-authorization = Basic Ym9i", "proxy-authorization = <redacted>"},
        // CDATA holding a property-list value.
        RedactionCase{"<key>password</key><string><![CDATA[p<w>]]></string><key>u</key><string>bob</string>",
                      "<key>password</key><string><redacted></string><key>u</key><string>bob</string>"},
        // URL-encoded pairs, as in OAuth signature base strings.
        RedactionCase{"POST&https%3A%2F%2Fh%2Fo&oauth_consumer_key%3Dck%26oauth_token%3Dtk%26"
                      "oauth_verifier%3Dv1%26x%3D1",
                      "POST&https%3A%2F%2Fh%2Fo&oauth_consumer_key%3Dck%26oauth_token%3D<redacted>%26"
                      "oauth_verifier%3D<redacted>%26x%3D1"},
        RedactionCase{"body password%3dhunter2 token%3Dt2", "body password%3d<redacted> token%3D<redacted>"},
        // Further secret keys.
        RedactionCase{"oauth_verifier=v&oauth_token_secret=s&code=c0de&auth=a1&credentials=cr&userpwd=u:p",
                      "oauth_verifier=<redacted>&oauth_token_secret=<redacted>&code=<redacted>&auth=<redacted>"
                      "&credentials=<redacted>&userpwd=<redacted>"},
        RedactionCase{R"({"code": "4/0AX", "credentials": "c", "n": 1})",
                      R"({"code": "<redacted>", "credentials": "<redacted>", "n": 1})"},
        // A password holding '@': everything up to the host's '@' is dropped.
        RedactionCase{"ftp://bob:p@ss@host:21/dir", "ftp://bob:<redacted>@host:21/dir"},
        // Words too common in plain text to drop the rest of the line for.
        RedactionCase{"HTTP error code: 404 Not Found", "HTTP error code: 404 Not Found"},
        // Nothing secret: unchanged.
        RedactionCase{"uploaded 12 bytes to http://host:80/a?user=bob&size=3 at 12:30",
                      "uploaded 12 bytes to http://host:80/a?user=bob&size=3 at 12:30"},
        RedactionCase{R"({"tokenType":"bearer","passes":2} <key>key</key><string>v</string>)",
                      R"({"tokenType":"bearer","passes":2} <key>key</key><string>v</string>)"},
        RedactionCase{"password=&next=1", "password=&next=1"},
        RedactionCase{"", ""}));

// Names count as secret regardless of case, of underscores, hyphens or camelCase, and of a prefix
// such as "x-auth-" or "soap:". The false list shows that matching is on whole words: "passes",
// "bypass", "sessions", "author", "codec" and "errorcode" stay visible, and
// "oauth_signature_method" is not taken for "signature".
TEST(LogRedaction, SecretKeysIgnoreCaseSeparatorsAndPrefixes) {
  for (const char *key : {"password", "PASS", "passwd", "authCode", "auth_token", "token",
                          "oauth_token", "oauth_token_secret", "secret", "signature", "api_sig",
                          "sig", "session_key", "sessionKey", "session", "x-auth-password",
                          "soap:Password", "refresh_token", "client_secret", "oauth_verifier",
                          "code", "auth", "credentials", "userpwd", "CURLOPT_USERPWD"}) {
    // The streamed key names the entry that failed, since the loop otherwise reports only the
    // shared expression.
    EXPECT_TRUE(LogRedaction::isSecretKey(QString::fromLatin1(key))) << key;
  }
  for (const char *key : {"user", "username", "passes", "bypass", "tokenType", "key",
                          "oauth_signature_method", "sessions", "title", "", "author", "codec",
                          "errorcode"}) {
    EXPECT_FALSE(LogRedaction::isSecretKey(QString::fromLatin1(key))) << key;
  }
}

// Each input repeats one short pattern about a million or more times: empty-valued pairs with a
// harmless key, a secret key with nothing between copies, colon-separated words with no secret
// key, and one long word before "://" that looks like a URL scheme with no user information.
TEST(LogRedaction, LongHostileLinesTakeLinearTime) {
  // Each of these once took time growing with the square of its length; at 2 MB that is hours.
  // They are checked here for their result; bench/ measures the time.
  const QString pairs = QString("x=").repeated(1 << 20);
  // 1 << 20 copies of "x=" make 2 MiB of pairs whose key is not secret and whose values are empty,
  // so the output must equal the input.
  EXPECT_EQ(LogRedaction::redact(pairs), pairs);
  const QString secrets = QString("password=").repeated(100'000);
  // The first "password=" takes everything after it as its value, because no delimiter ever
  // appears. The 100000 copies (900000 characters) collapse to the first key plus "<redacted>",
  // and the 899991 characters that follow are dropped rather than read as further keys.
  EXPECT_EQ(LogRedaction::redact(secrets), "password=<redacted>");
  const QString colons = QString("a:").repeated(1 << 20);
  // Colons alone never form a secret "name: value" pair here, because no word before a colon is a
  // secret key.
  EXPECT_EQ(LogRedaction::redact(colons), colons);
  const QString word = QString(1 << 21, u'w') + "://x";
  // 1 << 21 = 2097152 'w' characters then "://x": there is no "user:password@" part after the
  // scheme, so nothing is replaced.
  EXPECT_EQ(LogRedaction::redact(word), word);
}

}  // namespace
}  // namespace vesk
