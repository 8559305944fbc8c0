/*
 * Checks the value type, the parser with its skipping, picking and list-reading variants, and
 * number printing. Expected answers come from three sources: tables written by hand, a second way
 * of computing the answer run over pseudo-random input, and a data file of recorded results. The
 * random tests use fixed seeds, so a failing round comes back on the next run. Many tests run two
 * readers over one text and demand the same verdict and the same error text, so a change to one
 * reader's messages or positions has to be made in the others too.
 */
#include "base/json/value.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/reader.h"
#include "base/json/writer.h"
#include "testing/test_data.h"

namespace velto::json {
namespace {

// Turns a result into one string, so a single comparison covers both outcomes: an unexpected
// success shows up as "<ok>" beside the expected message.
template <class T>
std::string failure_text(const JsonResult<T>& r) {
  return r ? std::string("<ok>") : r.error().display();
}

TEST(JsonValueTest, NumbersKeepTheirClassAndEqualIntegersCompareEqual) {
  EXPECT_TRUE(Value(5).is_u64());
  // The two sides go through different constructors, signed and unsigned, and both must end up as
  // u64.
  EXPECT_EQ(Value(5), Value(std::uint64_t{5}));
  // Zero is the edge of the signed constructor's test: it is not below zero, so it is stored
  // unsigned.
  EXPECT_EQ(Value(std::int64_t{0}), Value(0u));
  EXPECT_TRUE(Value(-5).is_i64());
  EXPECT_FALSE(Value(-5).is_u64());
  EXPECT_NE(Value(1), Value(1.0));
  // 2^63 is one more than INT64_MAX, the first integer that as_i64 has to refuse.
  EXPECT_TRUE(Value(std::uint64_t{1} << 63).is_u64());
  EXPECT_FALSE(Value(std::uint64_t{1} << 63).is_i64());
  EXPECT_EQ(Value(std::uint64_t{1} << 63).as_i64(), std::nullopt);
  // Stored as u64, so this goes through the range check in as_i64 and not through its i64 case.
  EXPECT_EQ(Value(7).as_i64(), 7);
  EXPECT_EQ(Value(-7).as_double(), -7.0);
  EXPECT_EQ(Value("x").as_double(), std::nullopt);
  EXPECT_EQ(Value(true).as_bool(), true);
  EXPECT_EQ(Value(1).as_bool(), std::nullopt);
  EXPECT_EQ(Value().as_string(), nullptr);
  EXPECT_TRUE(Value(nullptr).is_null());
}

TEST(JsonValueTest, ObjectsKeepByteOrderWhateverTheInsertionOrder) {
  Value v;
  v["b"] = 1;
  v.set("a", Value("x"));
  v["\xc3\xa9"] = 2;  // é sorts after ASCII as unsigned bytes
  v["B"] = 3;
  // "a" is already present, so operator[] hands back the old string's slot and the assignment
  // turns it into an array.
  v["a"] = Value(Array{Value(1), Value()});
  // Upper case comes first because "B" is 0x42 and "a" is 0x61.
  EXPECT_EQ(to_string(v), R"({"B":3,"a":[1,null],"b":1,"é":2})");
  ASSERT_NE(v.find("b"), nullptr);
  EXPECT_EQ(*v.find("b"), Value(1));
  EXPECT_EQ(v.find("c"), nullptr);
  EXPECT_EQ(Value(1).find("b"), nullptr);
  EXPECT_TRUE(v.as_object()->erase("b"));
  // The first call removed the key, so the second finds nothing and reports false; three of the
  // four keys remain.
  EXPECT_FALSE(v.as_object()->erase("b"));
  EXPECT_EQ(v.as_object()->size(), 3u);

  // Out of order and with "z" twice, so this takes the sorting path: the positions sort to 1, 3,
  // 0, 2, and of the two "z" entries the one with 3 is kept.
  Object o = Object::from_members({{"z", Value(1)}, {"a", Value(2)}, {"z", Value(3)}, {"m", Value(4)}});
  EXPECT_EQ(to_string(Value(o)), R"({"a":2,"m":4,"z":3})");

  // Filled in byte order, then the last key again, an earlier one and one past a prefix of it.
  Object in_order;
  in_order.set("a", Value(1));
  in_order.set("ab", Value(2));
  // Equal to the last key, so the append shortcut does not apply and the search has to find the
  // existing member.
  in_order.set("ab", Value(3));
  in_order.set("a", Value(4));
  in_order.set("abc", Value(5));
  // The empty key sorts before every other key, so it is inserted at the front.
  in_order.set("", Value(6));
  EXPECT_EQ(to_string(Value(in_order)), R"({"":6,"a":4,"ab":3,"abc":5})");
}

TEST(JsonValueTest, CopiesAndSelfMoves) {
  // The string is too long for the usual in-place buffer, so it owns heap memory and a wrong order
  // of move and destroy has something to damage.
  Value v = *parse(R"({"a":[1,{"b":"long enough to leave the small buffer"}]})");
  Value copy = v;
  EXPECT_EQ(copy, v);
  // An independent copy made before the move, since afterwards the source is gone together with
  // the old object.
  Value inner = (*v.as_object()->find("a"));
  // Destroying the target first would free the array being moved; the assignment takes it into a
  // temporary before that.
  v = std::move(*v.as_object()->find("a"));  // the source lives inside the target
  EXPECT_EQ(v, inner);
  // Self-assignment has to leave the value alone.
  v = v;
  EXPECT_EQ(v, inner);
}

// The rows sit on both sides of each class boundary. 18446744073709551615 is 2^64 - 1 and stays an
// integer, one more becomes a double; -9223372036854775808 is -2^63 and stays signed, one less
// becomes a double. "-0" is the integer zero while "-0.0" is a double, and 1e-400 is too small for
// a double and reads as zero without an error.
TEST(JsonParseTest, NumberClasses) {
  struct Case {
    const char* text;
    Value expected;
  } cases[] = {
      {"0", Value(0)},
      {"-0", Value(0)},
      {"42", Value(42)},
      {"-42", Value(-42)},
      {"18446744073709551615", Value(UINT64_MAX)},
      {"-9223372036854775808", Value(INT64_MIN)},
      {"18446744073709551616", Value(18446744073709551616.0)},
      {"-9223372036854775809", Value(-9223372036854775809.0)},
      {"1.0", Value(1.0)},
      {"1e2", Value(100.0)},
      {"1E+2", Value(100.0)},
      {"-0.0", Value(-0.0)},
      {"0.1", Value(0.1)},
      {"5e-324", Value(5e-324)},
      {"1e-400", Value(0.0)},
      {"1.7976931348623157e308", Value(1.7976931348623157e308)},
      {"123456789012345678901234567890", Value(1.2345678901234568e29)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto v = parse(c.text);
    ASSERT_TRUE(v) << v.error().display();
    EXPECT_EQ(*v, c.expected);
  }
  // The table cannot see the sign, because -0.0 == 0.0. A negative number that underflows must
  // keep its sign as well.
  EXPECT_TRUE(std::signbit(*parse("-0.0")->as_double()));
  EXPECT_TRUE(std::signbit(*parse("-1e-400")->as_double()));
}

// The escaped pair d83d, de00 joins to U+1F600: 0x3D shifted left by ten is 0xF400, plus 0x200 and
// 0x10000. The rows also cover U+10FFFF, the highest code point, and 0x7F, a control character
// that JSON allows unescaped.
TEST(JsonParseTest, StringsEscapesAndUtf8) {
  struct Case {
    const char* text;
    // A std::string and not a char pointer, because one expected value has a zero byte in the
    // middle.
    std::string expected;
  } cases[] = {
      {R"("")", ""},
      {R"("plain text that is longer than eight bytes")", "plain text that is longer than eight bytes"},
      {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
      {R"("\u0041\u00e9\u20AC")", "A\xc3\xa9\xe2\x82\xac"},
      {R"("\ud83d\ude00")", "\xf0\x9f\x98\x80"},
      {R"("a\u0000b")", std::string("a\0b", 3)},
      {"\"\xd8\xb4\xd8\xa7\xd9\x8a \xe2\x82\xac \xf0\x9f\x98\x80\"", "\xd8\xb4\xd8\xa7\xd9\x8a \xe2\x82\xac \xf0\x9f\x98\x80"},
      {"\"\x7f\"", "\x7f"},
      {"\"\xf4\x8f\xbf\xbf\"", "\xf4\x8f\xbf\xbf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto v = parse(c.text);
    ASSERT_TRUE(v) << v.error().display();
    ASSERT_TRUE(v->is_string());
    EXPECT_EQ(*v->as_string(), c.expected);
  }
}

// Plain reference for well-formed UTF-8 (no overlongs, no surrogates, at most U+10FFFF).
bool valid_utf8(std::string_view s) {
  // Decodes each sequence to its code point and judges the number afterwards. swar::utf8_lead
  // narrows the lead and second bytes instead, so the two reach the verdict by different routes.
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n;
    std::uint32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      n = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      n = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      n = 4;
      cp = c & 0x07;
    } else {
      // A continuation byte with no lead before it, or a byte from 0xF8 on.
      return false;
    }
    // The sequence is cut off by the end of the string.
    if (i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k) {
      const auto b = static_cast<unsigned char>(s[i + k]);
      if ((b & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
      cp = (cp << 6) | (b & 0x3F);
    }
    // Indexed by sequence length: the smallest code point that needs that many bytes. C0 80
    // decodes to 0, below the 0x80 of two bytes, so it is overlong.
    const std::uint32_t min[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < min[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n;
  }
  return true;
}

TEST(JsonParseTest, StringValidationMatchesAReferenceOnRandomBytes) {
  // Pieces chosen to hit the block scans, the two-byte run path and every invalid class.
  const char* pieces[] = {"a", "plain ascii text ", "\xd8\xb4", "\xd9\x8a\xd8\xa7", "\xc3\xa9", "\xe2\x82\xac",
                          "\xf0\x9f\x98\x80", "\xc0\x80", "\xc1\xbf", "\xe0\x80\x80", "\xed\xa0\x80",
                          "\xf4\x90\x80\x80", "\xf8", "\x80", "\xd8", "\xe2\x82", "\x7f", " "};
  std::uint64_t seed = 12345;
  auto next = [&] {
    // A linear congruential step modulo 2^64. Its low bits repeat after short periods, so the
    // shift below keeps only the top 31.
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::size_t>(seed >> 33);
  };
  for (int round = 0; round < 3000; ++round) {
    std::string body;
    // From 0 to 23 pieces, so the empty string is tried too.
    const std::size_t count = next() % 24;
    // Broken pieces can join into a good sequence, as D8 followed by 80 does, so validity is
    // judged on the finished body and not piece by piece.
    for (std::size_t i = 0; i < count; ++i) body += pieces[next() % std::size(pieces)];
    auto v = parse("\"" + body + "\"");
    // No piece holds a quote, a backslash or a control character below 0x20, so bad UTF-8 is the
    // one reason for parse to refuse the text.
    ASSERT_EQ(v.has_value(), valid_utf8(body)) << ::testing::PrintToString(body);
    if (v) {
      EXPECT_EQ(*v->as_string(), body);
    }
  }
}

// Columns count bytes from 1 and name the offending byte: in [1,] the bracket at column 4. At the
// end of input they give the number of bytes read on that line, so empty text is column 0. In the
// row with E2 82 and a parenthesis, the quote is byte 1 and the wrong third byte is byte 4.
// Callers see these strings, so wording and position are both fixed here.
TEST(JsonParseTest, FailuresWithMessageAndPosition) {
  struct Case {
    std::string text;
    const char* display;
    ErrorKind kind;
  } cases[] = {
      {"", "EOF while parsing a value at line 1 column 0", ErrorKind::eof},
      {"  \n ", "EOF while parsing a value at line 2 column 1", ErrorKind::eof},
      {"[", "EOF while parsing a list at line 1 column 1", ErrorKind::eof},
      {"[1", "EOF while parsing a list at line 1 column 2", ErrorKind::eof},
      {"[1,", "EOF while parsing a value at line 1 column 3", ErrorKind::eof},
      {"{", "EOF while parsing an object at line 1 column 1", ErrorKind::eof},
      {R"({"a")", "EOF while parsing an object at line 1 column 4", ErrorKind::eof},
      {R"({"a":1)", "EOF while parsing an object at line 1 column 6", ErrorKind::eof},
      {R"("abc)", "EOF while parsing a string at line 1 column 4", ErrorKind::eof},
      {R"({"a" 1})", "expected `:` at line 1 column 6", ErrorKind::syntax},
      {R"({"a":1 "b":2})", "expected `,` or `}` at line 1 column 8", ErrorKind::syntax},
      {"[1 2]", "expected `,` or `]` at line 1 column 4", ErrorKind::syntax},
      {"{1:2}", "key must be a string at line 1 column 2", ErrorKind::syntax},
      {"[1,]", "trailing comma at line 1 column 4", ErrorKind::syntax},
      {R"({"a":1,})", "trailing comma at line 1 column 8", ErrorKind::syntax},
      {"[,1]", "expected value at line 1 column 2", ErrorKind::syntax},
      {"1 2", "trailing characters at line 1 column 3", ErrorKind::trailing_characters},
      {"{}x", "trailing characters at line 1 column 3", ErrorKind::trailing_characters},
      {"01", "invalid number at line 1 column 2", ErrorKind::syntax},
      {"-", "EOF while parsing a value at line 1 column 1", ErrorKind::eof},
      {"-a", "invalid number at line 1 column 2", ErrorKind::syntax},
      {"1.", "EOF while parsing a value at line 1 column 2", ErrorKind::eof},
      {"1.e5", "invalid number at line 1 column 3", ErrorKind::syntax},
      {"1e+", "EOF while parsing a value at line 1 column 3", ErrorKind::eof},
      {"[1e]", "invalid number at line 1 column 4", ErrorKind::syntax},
      {".5", "expected value at line 1 column 1", ErrorKind::syntax},
      {"+1", "expected value at line 1 column 1", ErrorKind::syntax},
      {"1e400", "number out of range at line 1 column 5", ErrorKind::syntax},
      {"-1e400", "number out of range at line 1 column 6", ErrorKind::syntax},
      {"tru", "EOF while parsing a value at line 1 column 3", ErrorKind::eof},
      {"trux", "expected ident at line 1 column 4", ErrorKind::syntax},
      {"nul", "EOF while parsing a value at line 1 column 3", ErrorKind::eof},
      {"True", "expected value at line 1 column 1", ErrorKind::syntax},
      {"NaN", "expected value at line 1 column 1", ErrorKind::syntax},
      {"\"a\x01\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3",
       ErrorKind::syntax},
      {"\"a\tb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3",
       ErrorKind::syntax},
      {R"("\x")", "invalid escape at line 1 column 3", ErrorKind::syntax},
      {R"("\u12G4")", "invalid escape at line 1 column 6", ErrorKind::syntax},
      {R"("\u12)", "EOF while parsing a string at line 1 column 5", ErrorKind::eof},
      {R"("\ud800")", "unexpected end of hex escape at line 1 column 8", ErrorKind::syntax},
      {R"("\ud800\n")", "unexpected end of hex escape at line 1 column 9", ErrorKind::syntax},
      {R"("\udc00")", "lone leading surrogate in hex escape at line 1 column 7", ErrorKind::syntax},
      {R"("\ud800\u0041")", "lone leading surrogate in hex escape at line 1 column 13", ErrorKind::syntax},
      {"\"\xff\"", "invalid unicode code point at line 1 column 2", ErrorKind::syntax},
      {"\"\x80\"", "invalid unicode code point at line 1 column 2", ErrorKind::syntax},
      {"\"\xc0\x80\"", "invalid unicode code point at line 1 column 2", ErrorKind::syntax},
      {"\"\xe0\x80\x80\"", "invalid unicode code point at line 1 column 3", ErrorKind::syntax},
      {"\"\xed\xa0\x80\"", "invalid unicode code point at line 1 column 3", ErrorKind::syntax},
      {"\"\xf4\x90\x80\x80\"", "invalid unicode code point at line 1 column 3", ErrorKind::syntax},
      {"\"\xf5\x80\x80\x80\"", "invalid unicode code point at line 1 column 2", ErrorKind::syntax},
      {"\"\xe2\x82(\"", "invalid unicode code point at line 1 column 4", ErrorKind::syntax},
      {"\"\xc3", "EOF while parsing a string at line 1 column 2", ErrorKind::eof},
      // Whitespace is space, tab, LF and CR only.
      {"\f1", "expected value at line 1 column 1", ErrorKind::syntax},
      {"\v1", "expected value at line 1 column 1", ErrorKind::syntax},
      {"1\f", "trailing characters at line 1 column 2", ErrorKind::trailing_characters},
      {"\xc2\xa0" "1", "expected value at line 1 column 1", ErrorKind::syntax},
      {"[1,\xe2\x80\x83" "2]", "expected value at line 1 column 4", ErrorKind::syntax},
      // Lines and columns on multi-line input.
      {"{\n  \"a\": 1,\n  \"b\": trux\n}", "expected ident at line 3 column 11", ErrorKind::syntax},
      {"[\n1,\n2\n,]", "trailing comma at line 4 column 2", ErrorKind::syntax},
      {"{\"a\":1}\r\n\r\nx", "trailing characters at line 3 column 1", ErrorKind::trailing_characters},
      {"[\n  \"ok\",\n  \"bad\x01\"\n]", "control character (\\u0000-\\u001F) found while parsing a string at line 3 column 7",
       ErrorKind::syntax},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto v = parse(c.text);
    ASSERT_FALSE(v);
    EXPECT_EQ(v.error().display(), c.display);
    // The displayed text does not include the kind, so it is compared separately.
    EXPECT_EQ(v.error().kind, c.kind);
  }
}

// "n" is also the beginning of "note", so a key matched only by its first bytes would be noticed.
constexpr std::string_view kPicked[] = {"id", "n", "note"};

// `v` with only the top-level members named in `keys`; any other value as it is.
Value only_members(const Value& v, std::span<const std::string_view> keys) {
  // The slow, plain counterpart of parse_members: filter a fully parsed value. A value that is not
  // an object has no members to choose from and is returned whole.
  const Object* o = v.as_object();
  if (o == nullptr) return v;
  // Starts as an object and not as null, so that no match gives {}.
  Value out = Object();
  // Iteration sees only the sorted members, so a repeated key contributes its last value.
  for (const auto& [k, member] : *o) {
    if (std::find(keys.begin(), keys.end(), k) != keys.end()) out.set(k, member);
  }
  return out;
}

TEST(JsonParseTest, SkippingChecksExactlyWhatParsingChecks) {
  // Random edits of a sample document; the iterative skipper must accept and refuse the same
  // texts with the same message and position, except that it has no depth budget and does
  // not convert numbers.
  // Skipped members hold escapes (a surrogate pair among them), escaped keys and two-, three- and
  // four-byte UTF-8, so edits reach every check a skipped string makes.
  const std::string sample =
      R"( {"id":"6f9619ff-8b86-d011-b42d-00c04fc964ff","lines":[{"name":"شاي \"x\"\u00e9","qty":-2,)"
      R"("price":1.5e3,"tags":[true,false,null,[],{}],"n\u00e9\/":"\ud83d\ude00\b\f\r\t€😀"}],"note":null,)"
      R"("n":[0,-0.25,1E+2]} )";
  // An array of single characters without a terminator, so sizeof edits is the number of choices.
  // It holds JSON's punctuation, letters of numbers and literals, a control character and stray
  // UTF-8 bytes.
  const char edits[] = {'"', '\\', '[', ']', '{', '}', ',', ':', ' ', '\n', '0', '-', '.', 'e', 'u', 't', 'n', 'd', 'D',
                        '\x01', '\xc3', '\x80', '\xed', '\xf0'};
  std::uint64_t seed = 99;
  auto next = [&] {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::size_t>(seed >> 33);
  };
  int refused = 0;
  for (int round = 0; round < 4000; ++round) {
    std::string text = sample;
    // One to three edits. A cut can leave nothing, and the loop must then stop, since the next
    // line divides by the size.
    for (std::size_t k = 0, n = 1 + next() % 3; k < n && !text.empty(); ++k) {
      const std::size_t at = next() % text.size();
      // Two chances in seven each to overwrite, insert or erase a byte, and one in seven to cut
      // the text.
      switch (next() % 7) {
        case 0:
        case 1: text[at] = edits[next() % sizeof edits]; break;
        case 2:
        case 3: text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), edits[next() % sizeof edits]); break;
        case 4:
        case 5: text.erase(at, 1); break;
        default: text.resize(at);  // cut short: every place the text can end
      }
    }
    auto parsed = parse(text);
    // parse_members refuses what parse refuses, numbers and depth included, with the same error.
    auto picked = parse_members(text, kPicked);
    ASSERT_EQ(parsed.has_value(), picked.has_value()) << text;
    if (parsed) {
      EXPECT_EQ(*picked, only_members(*parsed, kPicked)) << text;
    } else {
      EXPECT_EQ(parsed.error().display(), picked.error().display()) << text;
    }
    // check_json_value_list refuses what parse_json_value_list refuses, with the same error.
    const std::string list = "[" + text + "]";
    // An edited text may hold several values or an early bracket once it is wrapped, so this list
    // can succeed where the text alone failed, and the reverse. The two list readers are therefore
    // compared with each other and not with `parsed`.
    auto listed = parse_json_value_list(list);
    auto checked = check_json_value_list(list);
    ASSERT_EQ(listed.has_value(), checked.has_value()) << list;
    if (!listed) {
      EXPECT_EQ(listed.error().display(), checked.error().display()) << list;
    }
    TextReader r(text);
    // finish() is asked only after the value was skipped, so r's error comes from the first step
    // that refused.
    const bool skipped = r.skip_value() && r.finish();
    // The skipper does not convert numbers, so it may pass this one. Two zeros inserted into 1.5e3
    // make 1.5e3000, which is well formed but beyond a double.
    if (!parsed && parsed.error().message == "number out of range") continue;
    ASSERT_EQ(parsed.has_value(), skipped) << text << "\n" << failure_text(parsed) << "\n" << r.error().display();
    if (!skipped) {
      ++refused;
      EXPECT_EQ(parsed.error().display(), r.error().display()) << text;
    }
  }
  // Guards the test itself: if the edits rarely broke the sample, the comparisons of errors above
  // would prove little.
  EXPECT_GT(refused, 1000);
}

TEST(JsonParseTest, ParseMembersKeepsTheNamedMembersAsParseReadsThem) {
  // The given number of empty lists, one inside the other. With the object around them, 126 make
  // 127 levels and are accepted, while 127 make 128 and are refused. That error is at column 132:
  // five bytes of {"x": and then the 127th bracket.
  auto nest = [](std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); };
  struct Case {
    std::string text;
    std::string kept;  // the answer as text, or the failure
  } cases[] = {
      {R"({"z":[1,{"n":2}],"n":-3,"id":"a","b":true})", R"({"id":"a","n":-3})"},
      {R"({"n":1,"x":0,"n":{"deep":[null]}})", R"({"n":{"deep":[null]}})"},  // the last of a repeated key
      {R"({"\u006e":7,"note":null})", R"({"n":7,"note":null})"},               // keys compare unescaped
      {R"({"x":1})", R"({})"},
      {R"([{"n":1}])", R"([{"n":1}])"},  // not an object: all of it
      {R"("n")", R"("n")"},
      // What parse refuses, in members that are only checked too.
      {R"({"x":1e400,"n":1})", "number out of range at line 1 column 10"},
      {R"({"x":[1,],"n":1})", "trailing comma at line 1 column 9"},
      {R"({"n":1,"x":"\ud800"})", "unexpected end of hex escape at line 1 column 19"},
      {R"({"n":1} x)", "trailing characters at line 1 column 9"},
      {R"({"x":)" + nest(126) + R"(,"n":1})", R"({"n":1})"},
      {R"({"x":)" + nest(127) + R"(,"n":1})", "recursion limit exceeded at line 1 column 132"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto v = parse_members(c.text, kPicked);
    EXPECT_EQ(v ? to_string(*v) : v.error().display(), c.kept);
    auto whole = parse(c.text);
    // Checked against parse as well, so the table cannot record an answer on which the two readers
    // differ.
    ASSERT_EQ(whole.has_value(), v.has_value());
    if (!whole) {
      EXPECT_EQ(whole.error().display(), v.error().display());
    } else {
      // A text known to read gives the same members when its other values are only passed over.
      auto trusted = parse_members_of_read_text(c.text, kPicked);
      // Reached only when parse accepted the text, which is what this function requires of its
      // input.
      EXPECT_EQ(trusted ? to_string(*trusted) : trusted.error().display(), c.kept);
    }
  }
  // What passing over must get right: quotes after runs of backslashes, brackets and commas inside
  // strings, scalars that end at a bracket, a brace or a blank, blanks anywhere; and the same
  // inside containers long enough to be passed over many bytes at a time, with every backslash,
  // quote and bracket falling at every place of such a step, one at its very end.
  std::vector<std::string> texts = {
      R"({"x":"a\"b","n":1})", R"({"x":"a\\","n":2,"y":"\\\"]}"})", R"({"x":"]}\",[{","n":3})",
      R"({"x":[1,-2.5e3,true,false,null,"}"],"n":[4]})", R"({"x":{"y":{"z":[[],{}]}},"note":"z","n":5})",
      R"( { "x" : [ 1 , { "a" : "b" } ] , "n" : 6 , "y" : 7 } )", R"({"x":"\u00e9\ud83d\ude00","n":"\u00e9"})",
      R"({"x":12,"y":-0,"n":null})", R"({"n":1,"x":[[[["deep"]]]]})", R"({"n":1,"x":3 })"};
  // Each extra byte of padding shifts what follows by one, so 40 lengths in a row place each later
  // character at every offset of an 8-, 16- or 32-byte step.
  for (std::size_t pad = 0; pad < 40; ++pad) {
    // An even run of backslashes before a quote leaves the quote to close the string; an odd run
    // escapes it. Both kinds occur here, next to brackets that belong to strings and must not be
    // counted.
    texts.push_back(R"({"x":[")" + std::string(pad, 'p') +
                    R"(",{"a":"\\","b":"\"]}\\\"[{","c":[[1],{"d":"\\\\"}]},"tail\\"],"n":8})");
  }
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    auto whole = parse_members(text, kPicked);
    // Shows that the text does read before it is given to the reader that takes this for granted.
    ASSERT_TRUE(whole) << whole.error().display();
    auto trusted = parse_members_of_read_text(text, kPicked);
    ASSERT_TRUE(trusted) << trusted.error().display();
    EXPECT_EQ(to_string(*trusted), to_string(*whole));
  }
}

TEST(JsonParseTest, DuplicateKeysKeepTheLastValue) {
  // The later value wins although another key stands between the two.
  EXPECT_EQ(to_string(*parse(R"({"b":1,"a":2,"b":3})")), R"({"a":2,"b":3})");
}

TEST(JsonParseTest, AnObjectRemembersTheOrderAndRepeatsItWasGivenIn) {
  const Value v = *parse(R"({"b":1,"a":2,"b":3})");
  const Object& o = *v.as_object();
  // Three members as given, although size() would report two.
  ASSERT_EQ(o.text_size(), 3u);
  EXPECT_EQ(o.text_member(0), (Object::Member{"b", Value(1)}));
  EXPECT_EQ(o.text_member(1), (Object::Member{"a", Value(2)}));
  EXPECT_EQ(o.text_member(2), (Object::Member{"b", Value(3)}));
  // Only the sorted members count for equality and printing; a copy keeps the order too.
  EXPECT_EQ(v, *parse(R"({"a":2,"b":3})"));
  const Value copy = v;
  // The earlier value of "b" is found only through the given order, so this shows that copying an
  // object copies that order and the shadowed values too.
  EXPECT_EQ(copy.as_object()->text_member(0).second, Value(1));
  // Byte order needs nothing kept; a changed object is read in byte order.
  EXPECT_EQ(parse(R"({"a":1,"b":2})")->as_object()->text_size(), 2u);
  Value changed = v;
  changed.set("c", Value(4));
  // The count was three before as well, with "b" repeated; now it is a, b and c. The first key on
  // the next line tells the two apart.
  ASSERT_EQ(changed.as_object()->text_size(), 3u);
  EXPECT_EQ(changed.as_object()->text_member(0).first, "a");
  Value replaced = v;
  replaced.set("b", Value(5));
  // Replacing "b" drops its earlier value as well, so three given members become two.
  ASSERT_EQ(replaced.as_object()->text_size(), 2u);
  EXPECT_EQ(replaced.as_object()->text_member(1).second, Value(5));
}

TEST(JsonParseTest, DepthBudget) {
  // Wraps a 0 in the given number of containers, so the same limit can be tried with arrays and
  // with objects.
  auto nest = [](int levels, const char* open, const char* close) {
    std::string s;
    for (int i = 0; i < levels; ++i) s += open;
    s += "0";
    for (int i = 0; i < levels; ++i) s += close;
    return s;
  };
  EXPECT_TRUE(parse(nest(127, "[", "]")));
  // The error is at the 128th opening bracket, as soon as the level is entered, and not at the end
  // of the text.
  EXPECT_EQ(failure_text(parse(nest(128, "[", "]"))), "recursion limit exceeded at line 1 column 128");
  EXPECT_TRUE(parse(nest(127, R"({"a":)", "}")));
  EXPECT_EQ(parse(nest(128, R"({"a":)", "}")).error().kind, ErrorKind::recursion_limit);
  // Levels are given back on close: many siblings at depth 127 are fine.
  std::string wide = nest(126, "[", "]");
  // Each sibling is 126 deep and the outer list makes 127. If closing did not give levels back,
  // the second sibling would start with none left.
  wide = "[" + wide + "," + wide + "]";
  EXPECT_TRUE(parse(wide));
  // The outer array of a value list counts.
  EXPECT_TRUE(parse_json_value_list(nest(127, "[", "]")));
  // The same text and the same limit as for parse: the list's own bracket takes one of the 127
  // levels, leaving 126 for its elements.
  EXPECT_EQ(failure_text(parse_json_value_list(nest(128, "[", "]"))), "recursion limit exceeded at line 1 column 128");
  EXPECT_TRUE(check_json_value_list(nest(127, "[", "]")));
  EXPECT_EQ(failure_text(check_json_value_list(nest(128, "[", "]"))), "recursion limit exceeded at line 1 column 128");
}

TEST(JsonParseTest, ValueList) {
  // Blanks and a line break around the list are accepted, and the elements are of five different
  // kinds.
  auto ok = parse_json_value_list(" \n[1, \"a\", {\"k\": null}, [], -2.5]\t");
  ASSERT_TRUE(ok) << ok.error().display();
  ASSERT_EQ(ok->size(), 5u);
  EXPECT_EQ((*ok)[1], Value("a"));
  EXPECT_EQ(to_string((*ok)[2]), R"({"k":null})");
  EXPECT_TRUE(parse_json_value_list("[]")->empty());
  EXPECT_TRUE(check_json_value_list(" \n[1, \"a\", {\"k\": null}, [], -2.5]\t"));
  EXPECT_TRUE(check_json_value_list("[]"));

  // Valid JSON of another kind is refused with a type error. An object is refused before it is
  // read, at column 0, while a scalar is read first, so its error stands at its last byte: column
  // 5 for "abc" with its quotes.
  struct Case {
    const char* text;
    const char* display;
  } cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {" \t", "EOF while parsing a value at line 1 column 2"},
      {"{}", "invalid type: map, expected a sequence at line 1 column 0"},
      {"5", "invalid type: integer `5`, expected a sequence at line 1 column 1"},
      {"null", "invalid type: null, expected a sequence at line 1 column 4"},
      {R"("abc")", "invalid type: string \"abc\", expected a sequence at line 1 column 5"},
      {"[1] [2]", "trailing characters at line 1 column 5"},
      {"[1,]", "trailing comma at line 1 column 4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(failure_text(parse_json_value_list(c.text)), c.display);
    // The checking reader returns no values, but must fail with the same words as the reader that
    // does.
    EXPECT_EQ(failure_text(check_json_value_list(c.text)), c.display);
  }
}

// A reader of each element that answers false stops the reading there: nothing after it is read,
// so a fault further on is not met; one that answers true, or nothing, reads the list whole.
TEST(JsonParseTest, EachValueOfAListUntilTheReaderStops) {
  // Two good elements, then an object whose member has no value.
  const std::string_view broken_after_two = "[1, 2, {\"x\": ]";
  std::vector<std::int64_t> seen;
  auto stopped = for_each_json_value(broken_after_two, [&](Value&& v) {
    seen.push_back(v.as_i64().value_or(-1));
    // True after the first element and false after the second, so the broken third one is never
    // reached.
    return seen.size() < 2;
  });
  // Stopping early counts as success, even though the rest of the text would not parse.
  EXPECT_TRUE(stopped);
  EXPECT_EQ(seen, (std::vector<std::int64_t>{1, 2}));

  seen.clear();
  // This reader returns nothing and so cannot stop the reading, which runs into the fault. The two
  // values before it have already been delivered, so a caller must expect calls even when the
  // result is a failure.
  EXPECT_FALSE(for_each_json_value(broken_after_two, [&](Value&& v) { seen.push_back(v.as_i64().value_or(-1)); }));
  EXPECT_EQ(seen, (std::vector<std::int64_t>{1, 2}));
  seen.clear();
  // Answering true each time reads to the closing bracket, just as returning nothing does.
  EXPECT_TRUE(for_each_json_value("[1, 2, 3]", [&](Value&& v) {
    seen.push_back(v.as_i64().value_or(-1));
    return true;
  }));
  EXPECT_EQ(seen, (std::vector<std::int64_t>{1, 2, 3}));
}

TEST(JsonParseTest, ErrorToVeltoError) {
  auto v = parse("{");
  ASSERT_FALSE(v);
  const VeltoError e = to_velto_error(v.error());
  // Qualified because velto::json has an ErrorKind of its own, the one used in the tables above.
  EXPECT_EQ(e.kind, velto::ErrorKind::internal);
  EXPECT_EQ(e.detail, "json: EOF while parsing an object at line 1 column 1");
  // A prefix given by the caller takes the place of the default "json: ".
  EXPECT_EQ(to_velto_error(v.error(), "decode: ").detail, "decode: EOF while parsing an object at line 1 column 1");
}

// Cases generated by testdata/gen_oracle.py with Python's json module.
class JsonOracleTest : public ::testing::Test {
 protected:
  // Returns the tab-separated fields of the records whose first field is `tag`. The file is read
  // again on every call, and records with other tags are passed over.
  static std::vector<std::vector<std::string>> lines(std::string_view tag) {
    const auto path = testing::test_data_path("base/json/testdata/oracle.txt");
    std::ifstream in(path, std::ios::binary);
    // A fatal ASSERT needs a function returning void, so this one only records the failure. The
    // result is then empty, and the callers' minimum counts fail as well.
    EXPECT_TRUE(in.good()) << "not found: " << path;
    std::vector<std::vector<std::string>> out;
    std::string line;
    while (std::getline(in, line)) {
      std::vector<std::string> parts;
      std::stringstream ss(line);
      std::string part;
      while (std::getline(ss, part, '\t')) parts.push_back(part);
      if (!parts.empty() && parts[0] == tag) out.push_back(parts);
    }
    return out;
  }
  // Two hex digits become one byte, so "7b7d" gives {}. In this form a document can contain tabs
  // and line breaks without breaking up its record.
  static std::string unhex(const std::string& h) {
    std::string out;
    for (std::size_t i = 0; i + 1 < h.size(); i += 2) out.push_back(static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16)));
    return out;
  }
  // Takes the 64 bits of a double as hex, which fixes the exact value: 3ff0000000000000 is 1.0.
  static double from_bits(const std::string& h) { return std::bit_cast<double>(std::stoull(h, nullptr, 16)); }
};

TEST_F(JsonOracleTest, DocumentsParseAndPrintAsPythonDoes) {
  auto cases = lines("doc");
  // Without a minimum, a missing or shortened file would leave the loop nearly nothing to check
  // and the test would pass.
  EXPECT_GE(cases.size(), 400u);
  for (const auto& c : cases) {
    // The fields are the tag, the document in hex and the expected printed text.
    ASSERT_EQ(c.size(), 3u);
    const std::string text = unhex(c[1]);
    auto v = parse(text);
    ASSERT_TRUE(v) << text << "\n" << v.error().display();
    EXPECT_EQ(to_string(*v), c[2]) << text;
    // And the printed text reads back as the same value.
    EXPECT_EQ(*parse(to_string(*v)), *v);
  }
}

TEST_F(JsonOracleTest, DoublesWriteAsShortestRoundTrip) {
  auto cases = lines("f64");
  EXPECT_GE(cases.size(), 1500u);
  for (const auto& c : cases) {
    const double d = from_bits(c[1]);
    std::string out;
    append_double(out, d);
    EXPECT_EQ(out, c[2]);
    // Reads the expected text and not `out`, so reading is checked even when writing went wrong.
    auto back = parse(c[2]);
    ASSERT_TRUE(back);
    // Compares bits, since == would accept 0.0 for -0.0.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(*back->as_double()), std::bit_cast<std::uint64_t>(d)) << c[2];
  }
}

TEST_F(JsonOracleTest, DecimalTextsRoundCorrectly) {
  auto cases = lines("num");
  EXPECT_GE(cases.size(), 300u);
  for (const auto& c : cases) {
    auto v = parse(c[1]);
    ASSERT_TRUE(v) << c[1] << ": " << v.error().display();
    // as_double also converts integers, so a text without fraction or exponent can be checked here
    // too. The expected field is the double's bits in hex, and a result off by one unit in the
    // last place fails.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(*v->as_double()), std::stoull(c[2], nullptr, 16)) << c[1];
  }
}

}  // namespace
}  // namespace velto::json
