// The one XML reader: its limits, checked before libxml2 parses, and its three forms.

#include <gtest/gtest.h>

#include <QStringEncoder>

#include "net/HVNRESTXML.h"
#include "net/XmlDocument.h"
#include "support/TableRows.h"

namespace vesk {
namespace {

using Kind = XmlDocument::ReadError::Kind;

QByteArray attributes(int count, const QByteArray &prefix = {}) {
  QByteArray text;
  for (int i = 0; i < count; ++i) text += ' ' + prefix + 'a' + QByteArray::number(i) + "=\"1\"";
  return text;
}

// What libxml2 would take quadratic time over is refused before it parses; what keeps within the
// limits is read. A value cut by '<' ends its tag: the attributes after it count for the next one.
TEST(XmlDocumentTest, AttributeHeavyDocumentsAreRefusedBeforeTheyAreParsed) {
  // Nested elements of 200 declarations each, every one within the attribute limit.
  QByteArray declarations;
  for (int i = 0; i < 200; ++i) declarations += " xmlns:p" + QByteArray::number(i) + "=\"urn:x\"";
  const int nested = XmlDocument::kMaxNamespaceDeclarations / 200 + 1;
  const struct {
    const char *name;
    QByteArray bytes;
    std::optional<Kind> refused;
  } cases[] = {
      {"attributes at the limit", "<r><e" + attributes(256) + "/></r>", std::nullopt},
      {"one more", "<r><e" + attributes(257) + "/></r>", Kind::TooManyAttributes},
      {"100,000 on one element", "<r><e" + attributes(100'000) + "/></r>", Kind::TooManyAttributes},
      {"many elements within the limit",
       "<r>" + ("<e" + attributes(200) + "/>").repeated(50) + "</r>", std::nullopt},
      {"after a value cut by '<'", "<r><e x=\"1<f" + attributes(300) + "/></r>",
       Kind::TooManyAttributes},
      {"'=' in text is no attribute but still counted",
       "<r><e>" + QByteArray(300, '=') + "</e></r>", Kind::TooManyAttributes},
      {"'=' in a closing tag's stretch is not", "<r><e/></r" + QByteArray(300, '=') + ">",
       std::nullopt},
      {"namespace declarations past the limit",
       ("<r" + declarations + ">").repeated(nested) + QByteArray("</r>").repeated(nested),
       Kind::TooManyNamespaces},
      {"larger than the limit", "<r>" + QByteArray(XmlDocument::kMaxBytes, 'x') + "</r>",
       Kind::TooLarge},
      {"no root element", "just text", Kind::Malformed},
  };
  test::forEachRow(cases, [&](const auto &c) {
    const auto document = XmlDocument::read(c.bytes, XmlDocument::Form::Reply);
    ASSERT_EQ(document.has_value(), !c.refused.has_value());
    if (c.refused) {
      EXPECT_EQ(document.error().kind, *c.refused);
      EXPECT_FALSE(document.error().text.isEmpty());
    }
  });
  // The REST layer reads through it: a refused reply is no document.
  EXPECT_FALSE(HVNRESTXML::parse("<rsp stat=\"ok\"><e" + attributes(1000) + "/></rsp>"));
}

// The limits hold in whatever encoding libxml2 would read a document: counted on its characters, not
// on bytes where '<' and '=' may be written otherwise. An encoding the count cannot follow is
// refused; a document within the limits in one it can is read.
TEST(XmlDocumentTest, AttributeLimitsHoldInEveryEncoding) {
  const QString heavy = "<?xml version=\"1.0\"?><r><e" + QString::fromLatin1(attributes(300)) + "/></r>";
  const QString light = "<?xml version=\"1.0\"?><r><e a=\"\u00e9\" b=\"2\"/></r>";
  const auto encoded = [](const QString &text, QStringConverter::Encoding encoding, bool bom) {
    QStringEncoder encoder(encoding, bom ? QStringConverter::Flag::WriteBom
                                         : QStringConverter::Flag::Default);
    return QByteArray(encoder.encode(text));
  };
  const auto declared = [](const QString &text, const QByteArray &encoding) {
    QByteArray bytes = text.toUtf8();
    bytes.replace("version=\"1.0\"", "version=\"1.0\" encoding=\"" + encoding + "\"");
    return bytes;
  };
  using E = QStringConverter::Encoding;
  const struct {
    const char *name;
    QByteArray heavy;
    QByteArray light;  // empty: the encoding is refused
  } cases[] = {
      {"UTF-16LE with a byte-order mark", encoded(heavy, E::Utf16LE, true),
       encoded(light, E::Utf16LE, true)},
      {"UTF-16BE with a byte-order mark", encoded(heavy, E::Utf16BE, true),
       encoded(light, E::Utf16BE, true)},
      {"UTF-16LE without one", encoded(heavy, E::Utf16LE, false), encoded(light, E::Utf16LE, false)},
      {"UTF-16BE without one", encoded(heavy, E::Utf16BE, false), encoded(light, E::Utf16BE, false)},
      {"UTF-32LE", encoded(heavy, E::Utf32LE, true), {}},
      {"UTF-32BE", encoded(heavy, E::Utf32BE, false), {}},
      // '<' and '=' as base64 runs
      {"UTF-7", declared(heavy, "UTF-7").replace("=\"1\"", "+AD0-\"1\""), {}},
      // a '<' byte inside a double-byte character cuts the byte count's stretch
      {"ISO-2022-JP", declared(heavy, "ISO-2022-JP").replace("<e ", "<e x=\"\x1b$B<!\x1b(B\" "),
       {}},
      {"EBCDIC", QByteArray("\x4c\x6f\xa7\x94") + heavy.toUtf8(), {}},
  };
  const XmlDocument::Form forms[] = {XmlDocument::Form::Reply, XmlDocument::Form::Repaired,
                                     XmlDocument::Form::Strict};
  test::forEachRow(forms, [&](const auto form) {
    test::forEachRow(cases, [&](const auto &c) {
      SCOPED_TRACE(std::string(c.name) + " read as form " + std::to_string(int(form)));
      if (const auto document = XmlDocument::read(c.heavy, form)) {
        const xmlNode *element = Xml::child(&document->root(), "e");
        int count = 0;
        for (const xmlAttr *a = element ? element->properties : nullptr; a; a = a->next) ++count;
        EXPECT_LE(count, XmlDocument::kMaxAttributesPerElement) << "libxml2 parsed them all";
      }
      if (!c.light.isEmpty() && form != XmlDocument::Form::Reply) {
        const auto document = XmlDocument::read(c.light, form);
        ASSERT_TRUE(document);
        const xmlNode *element = Xml::child(&document->root(), "e");
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(Xml::attribute(element, "a"), QStringLiteral("\u00e9"));
      }
    });
  });
  // Encodings where '<' and '=' are those bytes and nothing else still read.
  for (const QByteArray encoding : {"UTF-8", "US-ASCII", "ISO-8859-15", "windows-1252"}) {
    SCOPED_TRACE(encoding.constData());
    EXPECT_TRUE(XmlDocument::read(declared("<?xml version=\"1.0\"?><r a=\"1\"/>", encoding),
                                  XmlDocument::Form::Strict));
    EXPECT_FALSE(XmlDocument::read(declared(heavy, encoding), XmlDocument::Form::Strict));
  }
}

// A reply is repaired and read as UTF-8 whatever it declares; a repaired document keeps its
// declared encoding; a strict one must be well-formed.
TEST(XmlDocumentTest, EachFormReadsAsItSays) {
  const QByteArray broken = "<r><a>x</r>";
  EXPECT_TRUE(XmlDocument::read(broken, XmlDocument::Form::Reply));
  EXPECT_TRUE(XmlDocument::read(broken, XmlDocument::Form::Repaired));
  EXPECT_FALSE(XmlDocument::read(broken, XmlDocument::Form::Strict));

  const QByteArray latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\xe9</r>";
  EXPECT_EQ(Xml::text(&XmlDocument::read(latin1, XmlDocument::Form::Strict)->root()),
            QStringLiteral("\u00e9"));
  const QByteArray misdeclared = "<?xml version=\"1.0\" encoding=\"utf-16\"?><r>\xc3\xa9 &amp;</r>";
  EXPECT_EQ(Xml::text(&XmlDocument::read(misdeclared, XmlDocument::Form::Reply)->root()),
            QStringLiteral("\u00e9 &"));

  const auto feed = XmlDocument::read(
      "<rss xmlns:v=\"urn:v\"><channel><v:item v:version=\"2\" url=\"u\"><![CDATA[<b>]]></v:item>"
      "</channel></rss>",
      XmlDocument::Form::Strict);
  ASSERT_TRUE(feed);
  const xmlNode *channel = Xml::child(&feed->root(), "channel");
  ASSERT_NE(channel, nullptr);
  EXPECT_EQ(Xml::child(channel, "item"), nullptr) << "an element in a namespace is not one in none";
  const xmlNode *item = Xml::child(channel, "item", "urn:v");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(Xml::attribute(item, "version", "urn:v"), QStringLiteral("2"));
  EXPECT_EQ(Xml::attribute(item, "url"), QStringLiteral("u"));
  EXPECT_EQ(Xml::attribute(item, "version"), std::nullopt);
  EXPECT_EQ(Xml::text(item), QStringLiteral("<b>"));
  EXPECT_FALSE(feed->hasDocumentType());
}

}  // namespace
}  // namespace vesk
