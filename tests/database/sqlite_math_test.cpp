// SQLite's SQL math functions reach libm through the program's own calls, opened at the
// first one: each gives libm's answer.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <string>

namespace quarnel {
namespace {

double Evaluate(sqlite3* db, const std::string& expression) {
  sqlite3_stmt* statement = nullptr;
  const std::string sql = "SELECT " + expression;
  EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK)
      << sqlite3_errmsg(db);
  EXPECT_EQ(sqlite3_step(statement), SQLITE_ROW) << expression;
  const double value = sqlite3_column_double(statement, 0);
  sqlite3_finalize(statement);
  return value;
}

TEST(SqliteMathTest, EachMathFunctionGivesLibmsAnswer) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  const struct {
    const char* expression;
    double expected;
  } cases[] = {
      {"acos(0.5)", std::acos(0.5)},   {"acosh(2.0)", std::acosh(2.0)},
      {"asin(0.5)", std::asin(0.5)},   {"asinh(2.0)", std::asinh(2.0)},
      {"atan(2.0)", std::atan(2.0)},   {"atan2(1.0, 3.0)", std::atan2(1.0, 3.0)},
      {"atanh(0.5)", std::atanh(0.5)}, {"cos(2.0)", std::cos(2.0)},
      {"cosh(2.0)", std::cosh(2.0)},   {"exp(2.0)", std::exp(2.0)},
      {"mod(7.5, 2.0)", 1.5},          {"ln(5.0)", std::log(5.0)},
      {"pow(2.0, 10.0)", 1024.0},      {"sin(2.0)", std::sin(2.0)},
      {"sinh(2.0)", std::sinh(2.0)},   {"sqrt(2.0)", std::sqrt(2.0)},
      {"tan(2.0)", std::tan(2.0)},     {"tanh(2.0)", std::tanh(2.0)},
      {"trunc(-2.7)", -2.0},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(Evaluate(db, c.expression), c.expected) << c.expression;
  sqlite3_close(db);
}

}  // namespace
}  // namespace quarnel
