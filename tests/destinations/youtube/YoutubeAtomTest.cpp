/*
 * Tests the YouTube Atom helpers and the YouTube failure messages. readEntry must take the id and
 * the first self link from a well-formed Atom entry and refuse anything else, while videoId must
 * yield only identifiers safe to put in links or markup. uploadEntry's XML is parsed back to show
 * the media group's fields survive escaping. lineValue reads one named line of a plain-text reply,
 * and convertYoutubeErrorToDictionary maps a transfer end, code and service error name to a title,
 * kind and HTTP status.
 */
#include <gtest/gtest.h>

#include <QXmlStreamReader>

#include "destinations/youtube/GDataServiceGoogleYouTube.h"
#include "destinations/youtube/YoutubeAtom.h"
#include "destinations/youtube/YoutubeShareMessages.h"

namespace vesk {
namespace {

// The entry binds the Atom namespace both as default and under the prefix "a", pads the first self
// link's href with spaces and adds a second self link, so the test shows trimming and that only
// the first self link counts.
constexpr const char *kEntry =
    "<?xml version='1.0'?><entry xmlns='http://www.w3.org/2005/Atom' "
    "xmlns:a='http://www.w3.org/2005/Atom'>"
    "<id>http://gdata.youtube.com/feeds/api/videos/Ab_9-x</id>"
    "<link rel='alternate' href='https://w/watch?v=Ab_9-x'/>"
    "<link rel='self' href=' https://api/feeds/api/users/ann/uploads/Ab_9-x '/>"
    "<link rel='self' href='https://elsewhere/second'/></entry>";

TEST(YoutubeAtomTest, ReadsTheIdentifierAndTheFirstSelfLink) {
  const auto entry = YoutubeAtom::readEntry(kEntry);
  ASSERT_TRUE(entry) << qPrintable(entry.error().text);
  EXPECT_EQ(entry->identifier, "http://gdata.youtube.com/feeds/api/videos/Ab_9-x");
  EXPECT_EQ(entry->selfLink, "https://api/feeds/api/users/ann/uploads/Ab_9-x");
  // The video id is the segment after "videos/" in the identifier, here "Ab_9-x".
  EXPECT_EQ(YoutubeAtom::videoId(entry->identifier), "Ab_9-x");
}

// Each text must be refused: empty or non-XML input, a feed root, the right names outside the Atom
// namespace, an entry lacking an id or self link or holding them only nested, a truncated entry,
// and one whose id uses an external entity from a DOCTYPE.
TEST(YoutubeAtomTest, RefusesWhatIsNotAUsableEntry) {
  const char *cases[] = {
      "",
      "not xml at all",
      "<feed xmlns='http://www.w3.org/2005/Atom'><id>x</id></feed>",
      // The right names in no namespace, or another one.
      "<entry><id>a/b</id><link rel='self' href='s'/></entry>",
      "<entry xmlns='urn:other'><id>a/b</id><link rel='self' href='s'/></entry>",
      // A self link or an id missing, or only nested deeper.
      "<entry xmlns='http://www.w3.org/2005/Atom'><id>a/b</id></entry>",
      "<entry xmlns='http://www.w3.org/2005/Atom'><link rel='self' href='s'/></entry>",
      "<entry xmlns='http://www.w3.org/2005/Atom'><x><id>a/b</id><link rel='self' "
      "href='s'/></x></entry>",
      // Cut short.
      "<entry xmlns='http://www.w3.org/2005/Atom'><id>a/b</id><link rel='self' href='s'/>",
      // Entities the reader must not expand.
      "<!DOCTYPE entry [<!ENTITY e SYSTEM 'file:///etc/passwd'>]>"
      "<entry xmlns='http://www.w3.org/2005/Atom'><id>&e;</id><link rel='self' href='s'/></entry>",
  };
  for (const char *text : cases) EXPECT_FALSE(YoutubeAtom::readEntry(text)) << text;
}

// An identifier whose id holds a quote, an angle bracket, a space or an ampersand, or has no id at
// all after "videos/", yields an empty string.
TEST(YoutubeAtomTest, VideoIdsThatCouldBreakLinksOrMarkupAreRefused) {
  for (const char *identifier :
       {"x/videos/a\"b", "x/videos/<i>", "x/videos/", "x/videos/a b", "x/videos/a&b"}) {
    EXPECT_EQ(YoutubeAtom::videoId(identifier), QString()) << identifier;
  }
}

TEST(YoutubeAtomTest, TheUploadEntryCarriesTheMediaGroupEscaped) {
  // The arguments are the title, the category, the developer tag and the keywords; the title
  // carries markup characters that must come back intact after parsing.
  const QByteArray entry =
      YoutubeAtom::uploadEntry("A <b> & \"c\"", "Howto", "Vesk", "Holvane_Vesk");
  QXmlStreamReader reader(entry);
  QStringList seen;
  while (!reader.atEnd()) {
    if (reader.readNext() != QXmlStreamReader::StartElement) continue;
    QString line = reader.namespaceUri().toString() + ' ' + reader.name().toString();
    // The scheme attribute is read before readElementText, because that call moves the reader to
    // the element's end, where its attributes are no longer available.
    const QString scheme = reader.attributes().value("scheme").toString();
    // The entry and group elements hold child elements, and readElementText on them would raise a
    // reader error, so only leaf elements have their text read.
    if (reader.name() != QLatin1String("entry") && reader.name() != QLatin1String("group")) {
      line += " = " + reader.readElementText();
    }
    if (!scheme.isEmpty()) line += " @" + scheme;
    seen << line;
  }
  // No reader error means the escaped output is well-formed XML.
  ASSERT_FALSE(reader.hasError()) << qPrintable(reader.errorString());
  EXPECT_EQ(seen,
            (QStringList{"http://www.w3.org/2005/Atom entry", "http://search.yahoo.com/mrss/ group",
                         "http://search.yahoo.com/mrss/ title = A <b> & \"c\"",
                         "http://search.yahoo.com/mrss/ category = Howto "
                         "@http://gdata.youtube.com/schemas/2007/categories.cat",
                         "http://search.yahoo.com/mrss/ category = Vesk "
                         "@http://gdata.youtube.com/schemas/2007/developertags.cat",
                         "http://search.yahoo.com/mrss/ keywords = Holvane_Vesk"}));
}

TEST(YoutubeAtomTest, PlainTextRepliesGiveTheirNamedLine) {
  // The value is everything after the key's first "=", so "tok=en" keeps its later "=", a trailing
  // "\r\n" is dropped, and "XAuth" does not match the key "Auth".
  EXPECT_EQ(YoutubeAtom::lineValue("SID=1\nLSID=2\nAuth=tok=en\n", "Auth"), "tok=en");
  EXPECT_EQ(YoutubeAtom::lineValue("Error=BadAuthentication\r\n", "Error"), "BadAuthentication");
  EXPECT_EQ(YoutubeAtom::lineValue("XAuth=no\n", "Auth"), QString());
}

// The texts by the service's error names and the spec's codes; the kind by the exchange's end, as
// every web destination's, but for the service's own named refusals.
TEST(YoutubeShareMessagesTest, EveryFailureGivesItsRowAndKind) {
  using Kind = ShareError::Kind;
  using HttpExchange::Outcome;
  // A row's code is both the service code and, when positive, the transfer's HTTP status; the
  // GDataError constants go through the same field.
  const struct {
    Outcome outcome;
    int code;
    const char *name, *title;
    Kind kind;
  } cases[] = {
      {Outcome::Completed, 403, "BadAuthentication", "Bad Username/Password",
       Kind::AuthenticationRefused},
      {Outcome::Completed, 401, "BadAuthentication", "Bad Username/Password",
       Kind::AuthenticationRefused},
      {Outcome::Completed, 403, "NotVerified", "Account Not Verified", Kind::Destination},
      {Outcome::Failed, 0, "", "Network Unavailable", Kind::ConnectionFailed},
      {Outcome::Completed, GDataError::kUserCanceled, "empty username/password", "User Canceled",
       Kind::LoginCancelled},
      {Outcome::TimedOut, 0, "", "Unknown", Kind::ConnectionFailed},
      {Outcome::SSLFailed, 0, "", "Secure Connection Failed", Kind::Untrusted},
      {Outcome::TooLarge, 0, "", "Unknown", Kind::TooLarge},
      {Outcome::Completed, 401, "SomethingNew", "Unknown", Kind::AuthenticationRefused},
      // The client's addresses name the resource itself: a 404 or 410 is the video gone.
      {Outcome::Completed, 404, "BadAuthentication", "Unknown", Kind::NotFound},
      {Outcome::Completed, 410, "", "Unknown", Kind::NotFound},
      {Outcome::Completed, 407, "", "Unknown", Kind::AuthenticationRefused},
      {Outcome::Completed, 500, "", "Unknown", Kind::ServerRefused},
      {Outcome::Completed, GDataError::kBadReply, "", "Unknown", Kind::Destination},
      {Outcome::Cancelled, 0, "", "Upload Cancelled", Kind::UploadCancelled},
  };
  for (const auto &row : cases) {
    SCOPED_TRACE(testing::Message() << row.code << " " << row.title);
    const ShareError error = YoutubeShareMessages::convertYoutubeErrorToDictionary(
        {{row.outcome, row.code > 0 ? row.code : 0}, row.code, row.name, {}});
    EXPECT_EQ(error.title, row.title);
    EXPECT_EQ(error.kind, row.kind);
    if (row.code > 0) {
      EXPECT_EQ(error.httpStatus, row.code);
    }
  }
  // An empty transfer end with the bad-reply code must give the generic support message.
  EXPECT_EQ(YoutubeShareMessages::convertYoutubeErrorToDictionary(
                {{}, GDataError::kBadReply, {}, {}})
                .message,
            "Vesk's not sure what just happened. If this happens again, you probably should "
            "contact https://vesk.app/support. Be sure to tell them you were trying to upload to "
            "YouTube.");
}

}  // namespace
}  // namespace vesk
