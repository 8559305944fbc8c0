#include "base/json/canonical.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/json/raw_json.h"
#include "base/json/reader.h"
#include "base/json/record.h"
#include "base/json/value.h"
#include "base/json/writer.h"
#include "testing/xorshift.h"

namespace velto::json {
namespace canonical_test {

// What the canonical text must be: the parsed value printed; nothing when the text does not parse.
std::optional<std::string> printed(std::string_view text) {
  auto v = parse(text);
  if (!v) return std::nullopt;
  return to_string(*v);
}

std::string nested(int levels, const char* open, const char* close) {
  std::string s;
  for (int i = 0; i < levels; ++i) s += open;
  s += "0";
  for (int i = 0; i < levels; ++i) s += close;
  return s;
}

// An object of `n` members given in reverse key order, the first key given again last; and its
// canonical text.
std::pair<std::string, std::string> many_members(int n) {
  auto key = [](int i) { return "\"k" + std::to_string(100 + i) + "\":"; };
  std::string given = "{", kept = "{";
  for (int i = n - 1; i >= 0; --i) given += key(i) + std::to_string(i) + ",";
  given += key(0) + "-1}";
  for (int i = 0; i < n; ++i) kept += key(i) + (i == 0 ? std::string("-1") : std::to_string(i)) + (i + 1 < n ? "," : "}");
  return {given, kept};
}

struct Case {
  std::string text;
  bool canonical;                    // is_canonical's answer
  std::optional<std::string> canon;  // canonicalize's answer (nullopt: does not parse)
};

TEST(JsonCanonicalTest, HandCasesAgreeWithParseAndPrint) {
  const auto same = [](std::string t) { return Case{t, true, t}; };
  const auto becomes = [](std::string t, std::string c) { return Case{std::move(t), false, std::move(c)}; };
  const auto broken = [](std::string t) { return Case{std::move(t), false, std::nullopt}; };
  const std::vector<Case> cases = {
      // Structure and key order.
      same(R"({"a":1,"b":2})"),
      same("[]"),
      same("{}"),
      same(R"([[],{},[{}]])"),
      becomes(R"({"b":2,"a":1})", R"({"a":1,"b":2})"),
      becomes(R"({"a":{"d":1,"c":[{"f":1,"e":2}]},"B":0})", R"({"B":0,"a":{"c":[{"e":2,"f":1}],"d":1}})"),
      becomes(R"({"a":1,"a":2})", R"({"a":2})"),
      becomes(R"({"b":1,"a":1,"b":3,"a":[2]})", R"({"a":[2],"b":3})"),
      becomes(R"({"a":{"x":1,"x":2},"a":{"y":3}})", R"({"a":{"y":3}})"),
      same(R"({"a":1,"a\u0000":2,"ab":3})"),
      same(R"({"\n":1,"\\":2})"),         // decoded 0x0A before 0x5C, though the escapes sort the other way
      becomes(R"({"\\":2,"\n":1})", R"({"\n":1,"\\":2})"),
      same("{\"z\":1,\"\xC3\xA9\":2}"),  // unsigned bytes: 0xC3 after 'z'
      becomes("{\"\xC3\xA9\":2,\"z\":1}", "{\"z\":1,\"\xC3\xA9\":2}"),
      becomes(R"({"\u0062":1,"a":2})", R"({"a":2,"b":1})"),
      // Strings: the writer's escapes only.
      same(R"("\"\\\b\f\n\r\t")"),
      same(R"("\u0000\u0001\u001f\u000b")"),
      becomes(R"("\u001F")", R"("\u001f")"),
      becomes(R"("\u000a\u0008\u0009\u000C\u000d")", R"("\n\b\t\f\r")"),
      becomes(R"("a\/b")", R"("a/b")"),
      same(R"("a/b")"),
      becomes(R"("\u0041\u00e9")", "\"A\xC3\xA9\""),
      becomes(R"("\u007f")", "\"\x7F\""),
      same("\"\x7F\""),
      becomes(R"("\ud83d\ude00")", "\"\xF0\x9F\x98\x80\""),
      becomes(R"("\uD83D\uDE00")", "\"\xF0\x9F\x98\x80\""),
      same("\"\xF0\x9F\x98\x80 \xE2\x82\xAC \xD8\xB4\xD8\xA7\""),
      broken(R"("\ud83d")"),
      broken(R"("\ude00")"),
      broken(R"("\ud83d\u0041")"),
      broken(R"("\x")"),
      broken(R"("\u00")"),
      broken("\"a\nb\""),
      broken("\"\x1F\""),
      broken("\"\xFF\""),
      broken("\"\xC0\x80\""),          // overlong
      broken("\"\xED\xA0\x80\""),      // an encoded surrogate
      broken("\"\xF4\x90\x80\x80\""),  // beyond U+10FFFF
      broken("\"\xE2\x82\""),          // cut sequence
      broken("\"abc"),
      // Integers as the 64-bit value they read as.
      same("0"),
      same("-1"),
      same("123456789012345678"),
      same("9223372036854775807"),
      same("-9223372036854775808"),
      same("18446744073709551615"),
      becomes("-0", "0"),
      becomes("18446744073709551616", "1.8446744073709552e+19"),
      becomes("-9223372036854775809", "-9.223372036854776e+18"),
      becomes("[-0,1]", "[0,1]"),
      broken("007"),
      broken("-"),
      broken("+1"),
      // Doubles in the writer's shortest form.
      same("1.0"),
      same("0.14"),
      same("-0.0"),
      same("1e-05"),
      same("1e+16"),
      same("123.456"),
      becomes("1e2", "100.0"),
      becomes("1.50", "1.5"),
      becomes("0.1e1", "1.0"),
      becomes("1E-5", "1e-05"),
      becomes("1e-5", "1e-05"),
      becomes("1e16", "1e+16"),
      becomes("10000000000000000.0", "1e+16"),
      becomes("1e-400", "0.0"),
      becomes("-1e-400", "-0.0"),
      becomes("-0e0", "-0.0"),
      becomes("123456789012345678901234567890", "1.2345678901234568e+29"),
      same("1.7976931348623157e+308"),
      same("5e-324"),
      broken("1E400"),
      broken("1.8e308"),
      broken("1."),
      broken(".5"),
      broken("1e"),
      // Literals.
      same("true"),
      same("false"),
      same("null"),
      broken("nul"),
      broken("True"),
      // Whitespace everywhere, trailing text, empty text.
      becomes(" {\"a\" : 1 ,\n\"b\":[ 1 ,\t2 ] }\r\n", R"({"a":1,"b":[1,2]})"),
      becomes("\t\r\n1\n", "1"),
      becomes("{} ", "{}"),
      broken("{}x"),
      broken("1 2"),
      broken(""),
      broken(" "),
      broken("[1,]"),
      broken(R"({"a":1,})"),
      broken(R"({"a"1})"),
      broken(R"({a:1})"),
      becomes(many_members(5).first, many_members(5).second),
      becomes(many_members(40).first, many_members(40).second),  // past the small-object sort
      // Depth: the reader takes 127 levels and refuses the 128th.
      same(nested(127, "[", "]")),
      broken(nested(128, "[", "]")),
      becomes(nested(127, "[ ", " ]"), nested(127, "[", "]")),
      broken(nested(128, "[ ", " ]")),
      same(nested(127, R"({"a":)", "}")),
      broken(nested(128, R"({"a":)", "}")),
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto oracle = printed(c.text);
    ASSERT_EQ(oracle, c.canon) << "the case's expectation is not what parse and print give";
    ASSERT_EQ(c.canonical, oracle && *oracle == c.text);
    EXPECT_EQ(is_canonical(c.text), c.canonical);
    EXPECT_EQ(canonicalize(c.text), c.canon);
  }
}

// ---- the property test ----

struct Rng : velto::testing::XorShift64 {
  bool chance(std::uint32_t percent) { return below(100) < percent; }
};

void put_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

void put_u_escape(std::string& out, std::uint32_t unit, bool upper) {
  const char* hex = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out.push_back(hex[(unit >> shift) & 15]);
}

// Random JSON text: any member order, repeated keys, whitespace, strings escaped in any valid
// way, numbers in many spellings (some past what reads back as itself).
class Gen {
 public:
  explicit Gen(Rng& rng) : rng_(rng) {}

  std::string document(bool spaced, bool shuffled) {
    spaced_ = spaced;
    shuffled_ = shuffled;
    std::string out;
    space(out);
    value(out, 0, rng_.chance(90) ? 7 + rng_.below(3) : rng_.below(10));  // mostly a container
    space(out);
    return out;
  }

 private:
  void space(std::string& out) {
    if (!spaced_ || !rng_.chance(30)) return;
    static constexpr char ws[] = {' ', '\t', '\n', '\r'};
    for (std::uint32_t n = 1 + rng_.below(2); n > 0; --n) out.push_back(ws[rng_.below(4)]);
  }

  void string(std::string& out) {
    static constexpr std::uint32_t pool[] = {'a', 'b', 'z', 'A', ' ', '"', '\\', '/', 0x00, 0x01, '\b', '\t', '\n',
                                             0x0B, '\f', '\r', 0x1F, 0x7F, 0xE9, 0x634, 0x20AC, 0xFFFD, 0x1F600};
    out.push_back('"');
    for (std::uint32_t n = rng_.below(6); n > 0; --n) {
      const std::uint32_t cp = pool[rng_.below(std::size(pool))];
      const std::uint32_t how = rng_.below(10);
      if (how == 0) {  // a \u escape of any character
        const bool upper = rng_.chance(50);
        if (cp >= 0x10000) {
          put_u_escape(out, 0xD800 + ((cp - 0x10000) >> 10), upper);
          put_u_escape(out, 0xDC00 + ((cp - 0x10000) & 0x3FF), upper);
        } else {
          put_u_escape(out, cp, upper);
        }
      } else if (how == 1 && cp == '/') {
        out += "\\/";
      } else {
        std::string one;
        put_utf8(one, cp);
        std::string quoted;
        append_quoted(quoted, one);
        out.append(quoted, 1, quoted.size() - 2);
      }
    }
    out.push_back('"');
  }

  void number(std::string& out) {
    static const char* const spellings[] = {
        "0", "-0", "1", "-1", "7", "1500", "-250", "9223372036854775807", "-9223372036854775808",
        "-9223372036854775809", "18446744073709551615", "18446744073709551616", "99999999999999999999",
        "123456789012345678", "1.0", "1.00", "0.14", "0.1", "100.0", "1e2", "1E2", "1e+2", "1.5e-07",
        "1.5e-7", "1e-05", "0.0001", "0.00001", "1e+16", "1e16", "1000000000000000.0", "9999999999999998.0",
        "-0.0", "0.0", "-0.5", "5e-324", "4.9e-324", "1.7976931348623157e+308", "1e-400", "-1e-400",
        "1E400", "2.5", "0.30000000000000004", "1.2345678901234567e+20", "3.14159"};
    const std::uint32_t how = rng_.below(4);
    if (how == 0) {
      out += std::to_string(static_cast<std::int64_t>(rng_.next()) >> rng_.below(64));
    } else if (how == 1) {
      std::uint64_t bits = rng_.next();
      double d;
      std::memcpy(&d, &bits, 8);
      if (!std::isfinite(d)) d = 0.5;
      append_double(out, d);
    } else {
      out += spellings[rng_.below(std::size(spellings))];
    }
  }

  void value(std::string& out, int depth) { value(out, depth, rng_.below(depth < 5 ? 10 : 7)); }

  void value(std::string& out, int depth, std::uint32_t kind) {
    switch (kind) {
      case 0: out += "null"; return;
      case 1: out += rng_.chance(50) ? "true" : "false"; return;
      case 2:
      case 3: number(out); return;
      case 4:
      case 5:
      case 6: string(out); return;
      case 7:
      case 8: {
        out.push_back('[');
        const std::uint32_t n = rng_.below(5);
        for (std::uint32_t i = 0; i < n; ++i) {
          if (i > 0) out.push_back(',');
          space(out);
          value(out, depth + 1);
          space(out);
        }
        if (n == 0) space(out);
        out.push_back(']');
        return;
      }
      default: {
        static const char* const keys[] = {
            "\"a\"",  "\"b\"",   "\"id\"",     "\"total\"", "\"\"",    "\"a\\u0000\"", "\"\\n\"",
            "\"\\\\\"", "\"\\u0061\"", "\"\xC3\xA9\"", "\"z\"", "\"\\/\"",  "\"/\"",       "\"lines\""};
        std::vector<std::pair<std::string, std::string>> members;
        for (std::uint32_t n = rng_.below(6); n > 0; --n) {
          std::string k = rng_.chance(80) ? keys[rng_.below(std::size(keys))] : "";
          if (k.empty()) string(k);
          std::string v;
          value(v, depth + 1);
          members.emplace_back(std::move(k), std::move(v));
        }
        if (!shuffled_) {
          std::sort(members.begin(), members.end());
        } else {
          for (std::size_t i = members.size(); i > 1; --i) std::swap(members[i - 1], members[rng_.below(i)]);
        }
        out.push_back('{');
        for (std::size_t i = 0; i < members.size(); ++i) {
          if (i > 0) out.push_back(',');
          space(out);
          out += members[i].first;
          space(out);
          out.push_back(':');
          space(out);
          out += members[i].second;
          space(out);
        }
        if (members.empty()) space(out);
        out.push_back('}');
        return;
      }
    }
  }

  Rng& rng_;
  bool spaced_ = false;
  bool shuffled_ = false;
};

std::string mutate(Rng& rng, std::string t) {
  static constexpr char bytes[] = {'"', '\\', ',', ':', '{', '}', '[', ']', ' ', '0', '9', '-', '.',
                                   'e', 'u', 'a', '\n', '\x01', '\x7F', '\xC3', '\xFF', '\xED'};
  if (t.empty()) return t;
  const std::size_t at = rng.below(static_cast<std::uint32_t>(t.size()));
  switch (rng.below(4)) {
    case 0: t.resize(at); break;  // cut
    case 1: t[at] = bytes[rng.below(std::size(bytes))]; break;
    case 2: t.insert(t.begin() + static_cast<std::ptrdiff_t>(at), bytes[rng.below(std::size(bytes))]); break;
    default: t.erase(at, 1); break;
  }
  return t;
}

// The text a sale is kept as, from a record written in a cloud's own key order.
constexpr const char* kSale =
    R"({"id":"5b0e3c1a-7f2d-4c8e-9a41-2d6f0b7c9e13","number":"A-10042","status":"paid",)"
    R"("created_at":"2024-07-03T12:14:05.250+03:00","closed_at":"2024-07-03T09:29:00Z",)"
    R"("customer_name":"\u0645\u062d\u0645\u062f \u0627\u0644\u0639\u0644\u064a","customer_phone":null,)"
    R"("lines":[{"id":"0c9d7e55-1b2a-4f3e-8d6c-5a4b3c2d1e0f","name":"Chicken shawarma wrap",)"
    "\"name_ar\":\"\xD8\xB4\xD8\xA7\xD9\x88\xD8\xB1\xD9\x85\xD8\xA7 \xD8\xAF\xD8\xAC\xD8\xA7\xD8\xAC\","
    R"("quantity":2,"unit_price":4500,"total":9000,"discount_rate":0.1,)"
    R"("note":"Please make it \"extra hot\"\nand quick","addons":[{"id":"1f2e3d4c-5b6a-4798-8a9b-0c1d2e3f4a5b",)"
    R"("name":"Extra shot","price":250}]},{"id":"9e8d7c6b-5a49-4382-a716-0f1e2d3c4b5a","name":"Mint lemonade",)"
    R"("quantity":1,"unit_price":1800,"total":1800,"discount_rate":0,"note":null,"addons":[]}],)"
    R"("subtotal":10800,"tax":1512,"total":12312,"tax_rate":0.14,"synced":false,"notes":null})";

// A plain decimal is judged without converting it when its digits settle its form; whatever the
// road, the verdict is the one printing the parsed value gives: at the edges of 15 significant
// digits and of the plain layout's exponents (-4 and 15), with trailing zeros, signs and leading
// zeros of the fraction, and on generated decimals of every length around them.
TEST(JsonCanonicalTest, DecimalsAreJudgedAsPrintingTheirValueJudgesThem) {
  std::vector<std::string> decimals = {
      "0.14", "-0.14", "0.1", "0.5", "0.0001", "0.00012", "0.00001", "0.000012", "-0.0001", "1.5", "12.25",
      "0.10", "1.0", "-0.0", "0.0", "100.5", "123456789012345.5", "12345678901234.5", "1234567890123.45",
      "0.123456789012345", "0.1234567890123456", "0.12345678901234567", "0.000123456789012345",
      "0.0001234567890123456", "9007199254740993.5", "999999999999999.9", "99999999999999.99", "0.30000000000000004",
      "0.3", "2.675", "1.7976931348623157", "5e-324", "1.5e3", "1.5E3", "15.0", "0.000", "1234567890123456.5",
      "1.00000000000001", "1.000000000000001", "4.35", "0.1e1", "00.5", "-.5", "0.", "1.5.5",
  };
  velto::testing::XorShift64 rng;
  rng.s = 0xD1CE5EEDull;
  for (int i = 0; i < 4000; ++i) {
    std::string t = rng.below(4) == 0 ? "-" : "";
    if (rng.below(3) == 0) {
      t += "0";
    } else {
      const std::uint32_t n = 1 + rng.below(17);
      t += static_cast<char>('1' + rng.below(9));
      for (std::uint32_t k = 1; k < n; ++k) t += static_cast<char>('0' + rng.below(10));
    }
    t += ".";
    for (std::uint32_t z = rng.below(7); z > 0; --z) t += "0";
    for (std::uint32_t k = 1 + rng.below(18); k > 0; --k) t += static_cast<char>('0' + rng.below(10));
    decimals.push_back(std::move(t));
  }
  int canonical = 0;
  for (const std::string& d : decimals) {
    for (const std::string& t : {d, R"({"a":[)" + d + R"(],"b":)" + d + "}"}) {
      const auto oracle = printed(t);
      const bool expected = oracle && *oracle == t;
      ASSERT_EQ(is_canonical(t), expected) << t;
      canonical += expected;
    }
  }
  // Both verdicts are met often.
  EXPECT_GT(canonical, 1000);
  EXPECT_LT(canonical, 7000);
}

TEST(JsonCanonicalTest, AgreesWithParseAndPrintOnRandomTexts) {
  // A sale as received (keys in the sender's order, Arabic escaped) and as kept.
  const std::string kept = *printed(kSale);
  EXPECT_FALSE(is_canonical(kSale));
  EXPECT_TRUE(is_canonical(kept));
  EXPECT_EQ(canonicalize(kSale), kept);
  EXPECT_EQ(canonicalize(kept), kept);

  Rng rng;
  rng.s = 0x5DEECE66Dull;
  Gen gen(rng);
  int judged_canonical = 0;
  int parsed = 0;
  auto check = [&](const std::string& t) {
    const auto oracle = printed(t);
    const bool canonical = is_canonical(t);
    if (canonical) {
      ++judged_canonical;
      ASSERT_TRUE(oracle && *oracle == t) << "judged canonical: " << t;
    }
    const auto c = canonicalize(t);
    ASSERT_EQ(c.has_value(), oracle.has_value()) << t;  // nothing is declined
    if (!oracle) return;
    ++parsed;
    ASSERT_EQ(*c, *oracle) << t;
    // The canonical text of anything that parses is judged canonical.
    ASSERT_TRUE(is_canonical(*oracle)) << *oracle << " from " << t;
  };
  for (int i = 0; i < 3000; ++i) {
    const std::string t = gen.document(rng.chance(50), rng.chance(50));
    check(t);
    for (int m = 0; m < 3; ++m) check(mutate(rng, t));
    if (::testing::Test::HasFatalFailure()) return;
  }
  for (int i = 0; i < 200; ++i) {
    std::string t = kSale;
    for (int m = 1 + static_cast<int>(rng.below(3)); m > 0; --m) t = mutate(rng, t);
    check(t);
    if (::testing::Test::HasFatalFailure()) return;
  }
  // The generator reaches both answers often.
  EXPECT_GT(judged_canonical, 500);
  EXPECT_GT(parsed, 2500);
}

// A value read as RawJson inside `levels` arrays (so with that much less of the depth budget left),
// then the arrays closed and the text finished: what was kept, whether it was judged canonical, and
// the first failure. `check_only` reads it the way RawJson did before it judged canonical form:
// check_value, then the checked bytes kept.
struct Taken {
  bool ok = false;
  std::string text;
  bool canonical = false;
  TopMembers members;
  Error error;
};

// Some of the members the generated texts use, the rest passed over.
struct Picked {
  std::optional<Value> b;
  std::optional<Value> id;
  std::optional<Value> lines;
  std::optional<Value> total;
  bool operator==(const Picked&) const = default;

  static constexpr std::string_view json_name = "Picked";
  template <class = void>
  static constexpr auto json_fields() {
    using R = Picked;
    return std::make_tuple(VELTO_FIELD(b), VELTO_FIELD(id), VELTO_FIELD(lines), VELTO_FIELD(total));
  }
};

Taken taken_inside(const std::string& value, int levels, bool check_only) {
  const std::string doc = std::string(static_cast<std::size_t>(levels), '[') + value +
                          std::string(static_cast<std::size_t>(levels), ']');
  TextReader r(doc);
  std::vector<TextReader::ArrayState> st(static_cast<std::size_t>(levels));
  Taken out;
  bool more = false;
  const auto step = [&]() -> bool {
    for (auto& s : st) {
      if (r.peek() != Token::array || !r.begin_array(s) || !r.next_element(s, more)) return false;
    }
    if (check_only) {
      const char* at = r.mark();
      if (!r.check_value()) return false;
      const char* end = r.mark();
      while (end > at && detail::is_space(end[-1])) --end;
      out.text.assign(at, static_cast<std::size_t>(end - at));
    } else {
      RawJson raw;
      if (!Codec<RawJson>::read(r, raw)) return false;
      out.text = raw.text;
      out.canonical = raw.canonical;
      out.members = raw.members;
    }
    for (auto it = st.rbegin(); it != st.rend(); ++it) {
      if (!r.next_element(*it, more)) return false;
      if (more) return r.fail(ErrorKind::custom, "more elements");
    }
    return r.finish();
  };
  out.ok = step();
  out.error = r.error();
  if (!out.ok) out.text.clear();
  return out;
}

// Reading a pulled record judges its canonical form in the same pass that checks it: whatever it
// is given, it keeps the same bytes and fails with the same error at the same place as the check
// alone, depth budget included, and says canonical exactly when is_canonical would.
TEST(JsonCanonicalTest, RawJsonReadsAsItsCheckAndJudgesCanonicalForm) {
  std::vector<std::string> texts = {
      R"({"a":1,"b":[true,false,null,"x",-2,0.5]})",  // canonical
      R"({"b":1,"a":2})",                              // out of order
      R"({"a":1,"a":2})",                              // a key twice
      R"({ "a":1})",                                   // spaced
      R"({"a":1} )",
      R"({"a":"\u0041"})",                             // an escape the writer does not write
      R"({"a":1e400})",                                // beyond a double: refused by both
      R"({"a":1,})",                                   // malformed
      R"({"a":nul})",
      R"({"a":nullx})",
      R"({"a":"\xFF"})",
      "{\"a\":\"\xFF\"}",                              // not UTF-8
      R"({"a":[1,2)",                                  // cut
      R"([{"b":{}},[]])",
      "null",
      "12",
      R"("s")",
      kSale,
      *printed(kSale),
      nested(126, "[", "]"),
      nested(127, "[", "]"),
      nested(128, "[", "]"),  // beyond the budget even alone
      nested(125, "{\"k\":", "}"),
      nested(126, "{\"k\":", "}"),
  };
  Rng rng;
  rng.s = 0x2545F4914F6CDD1Dull;
  Gen gen(rng);
  for (int i = 0; i < 400; ++i) {
    const std::string t = gen.document(rng.chance(30), rng.chance(50));
    texts.push_back(t);
    texts.push_back(mutate(rng, t));
  }
  int judged = 0;
  int spanned = 0;
  for (const std::string& t : texts) {
    for (const int levels : {0, 1, 3, 120}) {
      SCOPED_TRACE(t + " inside " + std::to_string(levels));
      const Taken raw = taken_inside(t, levels, false);
      const Taken checked = taken_inside(t, levels, true);
      ASSERT_EQ(raw.ok, checked.ok);
      ASSERT_EQ(raw.error, checked.error) << raw.error.display() << " / " << checked.error.display();
      ASSERT_EQ(raw.text, checked.text);
      if (!raw.ok) continue;
      // Judged canonical when the whole value would be, short of the depth budget it read within.
      ASSERT_EQ(raw.canonical, is_canonical(raw.text) && (raw.text[0] == '{' || raw.text[0] == '['))
          << "canonical " << raw.canonical;
      judged += raw.canonical;
      // The members' spans are kept of a canonical object alone, and name its members in order.
      const bool object = raw.canonical && raw.text[0] == '{';
      if (!object) {
        ASSERT_TRUE(raw.members.empty());
        continue;
      }
      const Value whole = *parse(raw.text);
      const Object& o = *whole.as_object();
      ASSERT_EQ(raw.members.size(), o.size());
      for (std::size_t m = 0; m < raw.members.size(); ++m) {
        const MemberSpan& span = raw.members[m];
        const Object::Member& given = o.text_member(m);
        ASSERT_EQ(parse("\"" + raw.text.substr(span.key_at, span.key_size) + "\""), Value(given.first));
        ASSERT_EQ(parse(raw.text.substr(span.value_at, span.value_end - span.value_at)), given.second);
      }
      // A record read over the spans reads what the text read whole gives.
      ASSERT_EQ(from_read_json<Picked>(raw.text, raw.members), from_json<Picked>(raw.text));
      ++spanned;
    }
  }
  EXPECT_GT(judged, 200);
  EXPECT_GT(spanned, 50);
}

}  // namespace canonical_test
}  // namespace velto::json
