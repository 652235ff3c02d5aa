// The redirect address of the four arguments: every value escaped, so none can change the query.
#include <gtest/gtest.h>

#include <QUrlQuery>

#include "sharing/HVNRedirectURLCategory.h"
#include "sharing/RedirectManager.h"
#include "support/TableRows.h"

namespace vesk {
namespace {

TEST(HVNRedirectURLCategory, ValuesAreEscapedIntoTheirOwnKeys) {
  struct Case {
    QString tag, product, version, language;
  };
  // The last two rows put query and fragment delimiters, percent signs, spaces, non-ASCII letters
  // and path segments into the values, and each must come back as the whole value of its own key.
  const Case cases[] = {{"veskhelp", "vesk", "2.0.0", "enu"},
                        {"a&target=evil", "p=q", "1.0#frag", "en+us"},
                        {"100%", "ü é", "?x", "/../"}};
  test::forEachRow(cases, [&](const Case &c) {
    SCOPED_TRACE(c.tag.toStdString());
    const QUrl url =
        HVNRedirectURLCategory::hvnRedirectUrlStringForTag(c.tag, c.product, c.version, c.language);
    ASSERT_TRUE(url.isValid());
    EXPECT_EQ(url.adjusted(QUrl::RemoveQuery), RedirectManager::redirectEndpoint());
    EXPECT_TRUE(url.path().endsWith("redirect.asp"));
    EXPECT_TRUE(url.fragment().isEmpty());
    const QUrlQuery query(url);
    // FullyDecoded undoes the escaping, so items compare with the raw input; exactly four items in
    // this order means no value was split into an extra pair.
    const auto items = query.queryItems(QUrl::FullyDecoded);
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0], qMakePair(QString("target"), c.tag));
    EXPECT_EQ(items[1], qMakePair(QString("product"), c.product));
    EXPECT_EQ(items[2], qMakePair(QString("version"), c.version));
    EXPECT_EQ(items[3], qMakePair(QString("lang"), c.language));
  });
}

}  // namespace
}  // namespace vesk
