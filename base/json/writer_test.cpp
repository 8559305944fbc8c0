/*
 * Pins the exact text that Writer appends to a caller's string, and checks the pretty printer and
 * ValueWriter beside it. Calls are made in document order and the result is compared byte for
 * byte, so commas, escapes and number forms are all fixed here. Escaped strings and pretty text
 * also go back through parse, which ties the writer to the reader.
 */
#include "base/json/writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/json/reader.h"

namespace velto::json {
namespace {

TEST(JsonWriterTest, CompactSequencePlacesCommasAndColons) {
  // Bytes already in the string must stay, and must not earn the first value a comma.
  std::string out = "prefix:";
  Writer w(out);
  w.begin_object();
  w.key("n");
  w.null();
  w.key("list");
  w.begin_array();
  w.boolean(true);
  // Written as a subtraction because 9223372036854775808 does not fit a signed 64-bit literal.
  w.i64(-9223372036854775807 - 1);
  w.u64(18446744073709551615u);
  // After a closing bracket the writer is back in the outer array, so the next element needs a
  // comma; raw text counts as an element too.
  w.begin_object();
  w.end_object();
  w.begin_array();
  w.end_array();
  w.raw(R"({"pre":"encoded"})");
  w.end_array();
  w.key("k\"ey");
  w.string("v");
  w.end_object();
  EXPECT_EQ(out,
            R"(prefix:{"n":null,"list":[true,-9223372036854775808,18446744073709551615,{},[],{"pre":"encoded"}],"k\"ey":"v"})");
}

TEST(JsonWriterTest, Doubles) {
  // Whole values keep ".0" up to 1e15 and take an exponent from 1e16 on. Zero keeps its sign, and
  // NaN and the infinities, which JSON cannot express, become null.
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {0.1, "0.1"},
      {1.0, "1.0"},
      {-2.0, "-2.0"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {100.0, "100.0"},
      {1e15, "1000000000000000.0"},
      {1e16, "1e+16"},
      {1e21, "1e+21"},
      {1.5e300, "1.5e+300"},
      {0.0001, "0.0001"},
      {0.00001, "1e-05"},
      {5e-324, "5e-324"},
      {123.456, "123.456"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& c : cases) {
    std::string out;
    Writer(out).f64(c.value);
    EXPECT_EQ(out, c.text);
  }
}

TEST(JsonWriterTest, StringEscapes) {
  struct Case {
    // A std::string, since one case starts with a zero byte that would end a C string; its length,
    // 4, is given explicitly.
    std::string in;
    const char* out;
  } cases[] = {
      {"plain", R"("plain")"},
      {"quote\" backslash\\ slash/", R"("quote\" backslash\\ slash/")"},
      {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {std::string("\x00\x01\x1f\x7f", 4), "\"\\u0000\\u0001\\u001f\x7f\""},
      {"\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 \xe2\x80\xa8 \xf0\x9f\x98\x80", "\"\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 \xe2\x80\xa8 \xf0\x9f\x98\x80\""},
      {"a long run of plain text before the \"quote\" and after it", R"("a long run of plain text before the \"quote\" and after it")"},
      {"\"first and last\\", R"("\"first and last\\")"},
      {"", R"("")"},
  };
  std::string all;  // every case after the others, in one growing text
  Writer list(all);
  list.begin_array();
  std::string expected = "[";
  for (const auto& c : cases) {
    std::string out;
    Writer(out).string(c.in);
    EXPECT_EQ(out, c.out);
    EXPECT_EQ(*parse(out)->as_string(), c.in);
    list.string(c.in);
    // The size is 1 while only "[" is there, so the first case gets no comma.
    expected += (expected.size() > 1 ? "," : "") + std::string(c.out);
  }
  list.end_array();
  EXPECT_EQ(all, expected + "]");
}

TEST(JsonWriterTest, PrettyPrinting) {
  // The input has "b" before "a", but the expected text is in key order.
  Value v = *parse(R"([{"b":[],"a":1,"c":{}},"x",{"n":{"m":[true,null]}}])");
  EXPECT_EQ(to_pretty_string(v),
            "[\n"
            "  {\n"
            "    \"a\": 1,\n"
            "    \"b\": [],\n"
            "    \"c\": {}\n"
            "  },\n"
            "  \"x\",\n"
            "  {\n"
            "    \"n\": {\n"
            "      \"m\": [\n"
            "        true,\n"
            "        null\n"
            "      ]\n"
            "    }\n"
            "  }\n"
            "]");
  EXPECT_EQ(to_pretty_string(Value(Array{})), "[]");
  EXPECT_EQ(to_pretty_string(Value(1.5)), "1.5");
  EXPECT_EQ(*parse(to_pretty_string(v)), v);
}

TEST(JsonWriterTest, ValueWriterBuildsTheSameValueAsText) {
  // Takes the same calls as Writer but builds a Value. Raw text is parsed on the way, so its keys
  // come out sorted as well: y, x becomes x, y.
  ValueWriter w;
  w.begin_object();
  w.key("z");
  w.f64(std::nan(""));
  w.key("a");
  w.begin_array();
  w.i64(-1);
  w.u64(2);
  w.raw(R"({"y":1,"x":2})");
  w.end_array();
  w.end_object();
  EXPECT_EQ(to_string(w.take()), R"({"a":[-1,2,{"x":2,"y":1}],"z":null})");
}

}  // namespace
}  // namespace velto::json
