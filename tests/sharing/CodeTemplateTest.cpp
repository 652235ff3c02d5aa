/*
 * Checks that CodeTemplate::fill replaces each key of the info map found in the template with its
 * value, case-sensitively, in one pass that never rescans inserted values.
 */
#include "sharing/CodeTemplate.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

TEST(CodeTemplateTest, FillReplacesEveryPlaceholderOfTheTemplateOnce) {
  struct Case {
    QString codeTemplate;
    QVariantMap info;
    QString expected;
  };
  const Case cases[] = {
      {"<img src=\"[filename]\" alt=\"[filename]\" width=\"[width]\">",
       {{"[filename]", "a.png"}, {"[width]", "640"}},
       "<img src=\"a.png\" alt=\"a.png\" width=\"640\">"},
      {"no placeholders here", {{"[filename]", "a.png"}}, "no placeholders here"},
      {"[FILENAME] is not [filename]", {{"[filename]", "x"}}, "[FILENAME] is not x"},
      // A value is put in as it is, never searched for placeholders again.
      {"[width]x[height]", {{"[width]", "%1"}, {"[height]", "[width]"}}, "%1x[width]"},
      {"[filename]!", {{"[filename]", "a[width]b.png"}, {"[width]", "16"}}, "a[width]b.png!"},
      {"[a][ab]", {{"[a", "1"}, {"[ab]", "2"}}, "1]2"},
      {"abc", {{"", "-"}}, "abc"},
  };
  // Where two keys fit at one place, the longer wins: in [a][ab] the key "[a" takes the first [a
  // and "[ab]" the second, giving 1]2. An empty key is ignored.
  for (const Case &c : cases)
    EXPECT_EQ(CodeTemplate::fill(c.codeTemplate, c.info), c.expected)
        << qPrintable(c.codeTemplate);
}

}  // namespace
}  // namespace vesk
