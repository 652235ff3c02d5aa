#pragma once

// A table of cases run row by row, each row a function of its own: an ASSERT that fails ends its
// row only, the rows after it still run, and every failure says which row it came from (its place
// in the table, and its `name` or, for a row that is a plain value, the value).
//
//   test::forEachRow(cases, [&](const Case &c) {
//     const auto read = readFile(c.path);
//     ASSERT_TRUE(read.has_value());  // ends this row
//     EXPECT_EQ(*read, c.expected);
//   });
//
// Within a row, a helper's fatal failure is checked with ASSERT_NO_FATAL_FAILURE(helper()), not
// HasFatalFailure(), which stays true for the rest of the test once one row has failed.

#include <gtest/gtest.h>

#include <QString>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>

namespace vesk::test {

namespace table_rows {

template <typename T>
std::string text(const T &value) {
  if constexpr (std::is_convertible_v<const T &, std::string_view>) {
    return std::string(std::string_view(value));
  } else if constexpr (std::is_convertible_v<const T &, QString>) {
    return QString(value).toStdString();
  } else {
    return ::testing::PrintToString(value);
  }
}

// Values that print as themselves: numbers, texts and what has a printer of its own (Qt's values,
// see QtPrinters.h); a struct without one would print as bytes.
template <typename Row>
constexpr bool printsAsItself() {
  return std::is_arithmetic_v<Row> || std::is_convertible_v<const Row &, std::string_view> ||
         std::is_convertible_v<const Row &, QString> ||
         requires(const Row &row, std::ostream *out) { PrintTo(row, out); };
}

template <typename Row>
std::string label(const Row &row, int place) {
  std::string made = "row " + std::to_string(place);
  if constexpr (requires { row.name; }) {
    made += ": " + text(row.name);
  } else if constexpr (printsAsItself<Row>()) {
    made += ": " + text(row);
  }
  return made;
}

template <typename Rows, typename Check>
void run(const Rows &rows, Check &check) {
  int place = 0;
  for (const auto &row : rows) {
    SCOPED_TRACE(label(row, ++place));
    check(row);
  }
}

}  // namespace table_rows

template <typename Rows, typename Check>
void forEachRow(const Rows &rows, Check &&check) {
  table_rows::run(rows, check);
}

template <typename Row, typename Check>
void forEachRow(std::initializer_list<Row> rows, Check &&check) {
  table_rows::run(rows, check);
}

}  // namespace vesk::test
