/*
 * Checks the OAuth 1.0 signing helpers against fixed inputs with known outputs: the signature base
 * string and its URI, the HMAC-SHA1 signature and the Authorization header built from it, the
 * signing key, percent encoding and nonces. signedProtocolParameters takes a fixed nonce and
 * timestamp so its result can be checked exactly, and returns the protocol pairs with the
 * signature last; authorizationHeader then renders those pairs. The tests share no state.
 */
#include <gtest/gtest.h>

#include "net/OAuth1Signature.h"

namespace vesk {
namespace {

// The worked example of RFC 5849 section 3.4.1: repeated names, encoded and empty values, a
// query and a form body.
TEST(OAuth1SignatureTest, BaseStringMatchesTheRfcExample) {
  // The uppercase host and the default port 80 must vanish from the URI, and so must the query;
  // each query pair is signed once, through the list below.
  const QUrl url(QStringLiteral("http://EXAMPLE.COM:80/request?b5=%3D%253D&a3=a&c%40=&a2=r%20b"));
  // Values are given decoded; the expected string encodes each once for its pair and again for the
  // whole string, so "r b" becomes r%20b and then r%2520b, and "=%3D" becomes %3D%253D and then
  // %253D%25253D. The oauth_signature pair is left out of the base string.
  const OAuth1::Parameters parameters{{"b5", "=%3D"},
                                      {"a3", "a"},
                                      {"c@", ""},
                                      {"a2", "r b"},
                                      {"oauth_consumer_key", "9djdj82h48djs9d2"},
                                      {"oauth_token", "kkg2d1bg8f75shh5"},
                                      {"oauth_signature_method", "HMAC-SHA1"},
                                      {"oauth_timestamp", "137131201"},
                                      {"oauth_nonce", "7d8f3e4a"},
                                      {"oauth_signature", "left out"},
                                      {"c2", ""},
                                      {"a3", "2 q"}};
  // The lowercase method comes out uppercased, and the two a3 pairs sort by value, "2 q" before
  // "a", since the digit's code is lower.
  EXPECT_EQ(OAuth1::signatureBaseString("post", url, parameters),
            "POST&http%3A%2F%2Fexample.com%2Frequest&a2%3Dr%2520b%26a3%3D2%2520q%26a3%3Da%26b5%3D%"
            "253D%25253D%26c%2540%3D%26c2%3D%26oauth_consumer_key%3D9djdj82h48djs9d2%26oauth_"
            "nonce%3D7d8f3e4a%26oauth_signature_method%3DHMAC-SHA1%26oauth_timestamp%"
            "3D137131201%26oauth_token%3Dkkg2d1bg8f75shh5");
}

TEST(OAuth1SignatureTest, BaseStringUriKeepsOnlyPortsThatAreNotTheDefault) {
  const struct {
    const char *url;
    const char *uri;
  } cases[] = {
      {"https://www.example.net:8080/?q=1", "https://www.example.net:8080/"},
      {"HTTPS://Api.Example.com:443/a%20b", "https://api.example.com/a%20b"},
      {"http://127.0.0.1:80", "http://127.0.0.1/"},
  };
  // A non-default port stays; https on 443 loses the port while scheme and host go lowercase and
  // the encoded path keeps %20; an empty path becomes "/" and the query is dropped.
  for (const auto &each : cases)
    EXPECT_EQ(OAuth1::baseStringUri(QUrl(QString::fromLatin1(each.url))), each.uri) << each.url;
}

// A request signed with a consumer and a token, as a service that verifies HMAC-SHA1 checks it.
TEST(OAuth1SignatureTest, SignsAStatusUpdateAsTheServiceExpects) {
  // The first string is the consumer key, as the header below shows.
  const OAuth1::Credentials credentials{"xvz1evFS4wEEPTGEFPHBog",
                                        "kAcSOqF21Fu85e7zjz7ZN2U4ZRhfV3WpwPAoE3Z7kBw",
                                        "370773112-GmHxMAgYyLbNEtIKZeRNFsMKPR9EyMZeS9weJAEb",
                                        "LswwdoUaIvS8ltyTt5jkRh4J50vUPVVHtR2YPi5kE"};
  const OAuth1::Parameters protocol = OAuth1::signedProtocolParameters(
      "POST", QUrl("https://api.twitter.com/1.1/statuses/update.json"),
      {{"include_entities", "true"},
       {"status", "Hello Ladies + Gentlemen, a signed OAuth request!"}},
      credentials, "kYotEXT2O6HLytqSBjZhhP0tQBN6hTwwHzWo9WJ6va", "1318622958");
  ASSERT_EQ(protocol.back().first, "oauth_signature");
  // The stored signature is raw Base64; the header percent-encodes it, so + becomes %2B and =
  // becomes %3D.
  EXPECT_EQ(protocol.back().second, "hCtSmYh+iHYCEqBWrE7C7hYmtUk=");
  // The header lists the pairs sorted by name, each value quoted, separated by a comma and a
  // space.
  EXPECT_TRUE(OAuth1::authorizationHeader(protocol).startsWith(
      "OAuth oauth_consumer_key=\"xvz1evFS4wEEPTGEFPHBog\", oauth_nonce=\"kYjzVBB8Y0ZFabxSWbWovY3"
      "uYSQ2pTgmZeNu2VS4cg\", oauth_signature_method=\"HMAC-SHA1\""));
  EXPECT_TRUE(OAuth1::authorizationHeader(protocol).endsWith(
      "oauth_signature=\"hCtSmYh%2BiHYCEqBWrE7C7hYmtUk%3D\""));
}

TEST(OAuth1SignatureTest, KeyEndsWithAnAmpersandWithoutATokenAndEncodesTheSecrets) {
  // With no token secret the key still ends in &, and the space in the consumer secret is encoded
  // to %20.
  EXPECT_EQ(OAuth1::signingKey("c s", ""), "c%20s&");
  // ~ is unreserved and kept, while the & inside the token secret becomes %26 so it can't be taken
  // for the separator.
  EXPECT_EQ(OAuth1::signingKey("a~b", "t&u"), "a~b&t%26u");
  // Encoding works on UTF-8 bytes with uppercase hex, so ü is %C3%BC, and space, %, + and ' are
  // all encoded.
  EXPECT_EQ(OAuth1::percentEncode(QString::fromUtf8("Grüße & 100% + 'ok'")),
            "Gr%C3%BC%C3%9Fe%20%26%20100%25%20%2B%20%27ok%27");
  EXPECT_NE(OAuth1::makeNonce(), OAuth1::makeNonce());
  EXPECT_EQ(OAuth1::makeNonce().size(), 32);
}

}  // namespace
}  // namespace vesk
