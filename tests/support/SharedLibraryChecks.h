#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <initializer_list>
#include <vector>

namespace vesk::test {

// One of a library table's files replaced by another, and what the loader's words must then name.
struct ReplacedFile {
  std::size_t library;  // the table's Library
  QByteArray by;
  const char *inText;
};

// Opens `Table` (a SharedLibraryTable) from its sonames() with each replacement in turn: each must
// fail with the table's error, worded `prefix` and the loader's words naming `inText`. Gives the
// errors, in order, for the table's own checks.
template <class Table>
auto openWithReplacedFiles(std::initializer_list<ReplacedFile> cases, const QString &prefix) {
  std::vector<typename Table::Opened::error_type> errors;
  for (const ReplacedFile &c : cases) {
    auto names = Table::sonames();
    names[c.library] = c.by;
    const auto opened = Table::open(names);
    if (opened.has_value()) {
      ADD_FAILURE() << "opened with " << c.by.constData() << " in place of file " << c.library;
      continue;
    }
    const std::string text = opened.error().text.toStdString();
    EXPECT_TRUE(opened.error().text.startsWith(prefix)) << text;
    EXPECT_TRUE(opened.error().text.contains(QLatin1String(c.inText))) << text;
    errors.push_back(opened.error());
  }
  return errors;
}

}  // namespace vesk::test
