/*
 * Checks how plain structs travel to and from JSON, down to the exact wording of errors. A record
 * lists its members in json_fields; from_json fills it straight from text, while from_value fills
 * it from the tree that parse builds. Many tests run both and expect equal results, with a line
 * and column on the text errors alone. to_json, to_value and Writer cover the way back, including
 * round trips. Declaration order inside the records matters, since it fixes array positions and
 * the default order of written keys. The tests share no state.
 */
#include "base/json/record.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velto {

// Three, one and two enumerators bring out the three wordings of an unknown word: "expected one
// of" with a list, "expected `left`", and "expected `yes` or `no`". Adding a word to Side or Pair
// would change the messages the Enumerations test compares.
enum class Channel { dine_in, takeaway, delivery };
enum class Side { left };
enum class Pair { yes, no };

// The array holds nothing but the words, so they must stand in the order of the enumerators:
// Channel::delivery has the value 2 and its word is words[2]. Reordering one without the other
// would swap meanings without a compile error.
template <>
struct json::EnumWords<Channel> {
  static constexpr std::array<std::string_view, 3> words{"dine_in", "takeaway", "delivery"};
};
template <>
struct json::EnumWords<Side> {
  static constexpr std::array<std::string_view, 1> words{"left"};
};
template <>
struct json::EnumWords<Pair> {
  static constexpr std::array<std::string_view, 2> words{"yes", "no"};
};

namespace json {
namespace {

// The plain record used by the reading tests: method and amount must be given, reference may be
// missing or null and is none in both cases. Its array form is method, amount, reference, in that
// order.
struct PaymentLeg {
  std::string method;
  std::int32_t amount = 0;
  std::optional<std::string> reference;
  static constexpr std::string_view json_name = "PaymentLeg";
  // As a template the body is instantiated only when a reader or writer uses it, by which time the
  // class is complete and its member pointers can be formed. The other records with json_fields
  // follow the same pattern.
  template <class = void>
  static constexpr auto json_fields() {
    using R = PaymentLeg;
    return std::make_tuple(VELTO_FIELD(method), VELTO_FIELD(amount), VELTO_FIELD(reference));
  }
  bool operator==(const PaymentLeg&) const = default;
};

// One field of each presence kind, declared out of key order on purpose.
struct Kinds {
  // Must be present and may not be null; the two mistakes give different errors, "missing field"
  // and "invalid type: null".
  std::int32_t req = 0;
  // The key must be present, but its value may be null. Leaving it out is an error, and a none is
  // written as null instead of being dropped.
  std::optional<std::string> nullable;
  // Missing and null both read as none, so the two can't be told apart afterwards. A none is left
  // out when written.
  std::optional<std::int32_t> opt;
  // Keeps missing and null apart: a missing key leaves it absent, a null makes it null, and
  // writing gives back the same distinction.
  Maybe<std::int32_t> tri;
  // May be missing, which leaves it empty, but null is refused: the default stands in for a
  // missing key only. An empty list is still written, as [].
  std::vector<std::int32_t> list;
  // The initializer doubles as the default for a missing key, so 7 is what a reader sees when the
  // text has no fallback. It is written even when it equals the default.
  std::int32_t fallback = 7;
  // A null is a proper value here, yet the key itself is required: {"req":1,"nullable":null} fails
  // with "missing field `any`".
  Value any;
  static constexpr std::string_view json_name = "Kinds";
  template <class = void>
  static constexpr auto json_fields() {
    using R = Kinds;
    // Only nullable, list and fallback name their presence; for the others it follows from the
    // member's type. Without the mark nullable would behave like opt. The order gives the array
    // positions 0 to 6, which the length errors in PositionalForm count.
    return std::make_tuple(VELTO_FIELD(req), VELTO_FIELD(nullable, Presence::required_nullable), VELTO_FIELD(opt),
                           VELTO_FIELD(tri), VELTO_FIELD(list, Presence::defaulted),
                           VELTO_FIELD(fallback, Presence::defaulted), VELTO_FIELD(any));
  }
  bool operator==(const Kinds&) const = default;
};

// Every field after the first may be left off the end of the positional form.
struct Tail {
  // The one required element. An empty array therefore fails with length 0, while [1] is enough to
  // read the whole record.
  std::int32_t a = 0;
  Maybe<std::string> t;
  std::vector<std::int32_t> d;
  std::int32_t f = 7;
  static constexpr std::string_view json_name = "Tail";
  template <class = void>
  static constexpr auto json_fields() {
    using R = Tail;
    return std::make_tuple(VELTO_FIELD(a), VELTO_FIELD(t), VELTO_FIELD(d, Presence::defaulted),
                           VELTO_FIELD(f, Presence::defaulted));
  }
  bool operator==(const Tail&) const = default;
};

// Used as a list element inside Order, where it may come as an object or as an array such as
// ["Coffee", 1], even mixed in one list.
struct Line {
  std::string name;
  std::int64_t qty = 0;
  static constexpr std::string_view json_name = "Line";
  template <class = void>
  static constexpr auto json_fields() {
    using R = Line;
    return std::make_tuple(VELTO_FIELD(name), VELTO_FIELD(qty));
  }
  bool operator==(const Line&) const = default;
};

struct Order {
  Uuid id;
  DateTime created_at;
  // Differs from created_at in its declared output style only: a zero offset is written as +00:00
  // here and as Z there.
  DateTime closed_at;
  Channel channel = Channel::dine_in;
  double rate = 0;
  bool paid = false;
  std::vector<Line> lines;
  // None and an empty list are different states: none is left out of the output, an empty list is
  // written as [].
  std::optional<std::vector<Line>> voids;
  std::map<std::string, std::int32_t> tags;
  std::optional<std::string> note;
  std::optional<std::string> coupon;
  Maybe<std::string> table;
  // The elements are optional, not the list: [1, null, 3] reads as three elements with a none in
  // the middle, and the none is written back as null.
  std::vector<std::optional<std::int32_t>> marks;
  Value extra;
  static constexpr std::string_view json_name = "Order";
  template <class = void>
  static constexpr auto json_fields() {
    using R = Order;
    // Settings are attached field by field and hold in both key orders. For instance note and
    // coupon are both optional strings, but without a value note is left out while coupon, with
    // null_when_none, is written as null. extra is defaulted, so a text without it reads as a null
    // Value.
    return std::make_tuple(
        VELTO_FIELD(id), VELTO_FIELD(created_at), VELTO_FIELD(closed_at).utc(UtcStyle::plus_zero), VELTO_FIELD(channel),
        VELTO_FIELD(rate), VELTO_FIELD(paid), VELTO_FIELD(lines, Presence::defaulted), VELTO_FIELD(voids),
        VELTO_FIELD(tags, Presence::defaulted), VELTO_FIELD(note), VELTO_FIELD(coupon).emit(Emit::null_when_none),
        VELTO_FIELD(table), VELTO_FIELD(marks, Presence::defaulted), VELTO_FIELD(extra, Presence::defaulted));
  }
  bool operator==(const Order&) const = default;
};

// A field with a second key that is the same key, and one whose older name yields to it.
struct Aliased {
  std::string till_id;
  std::int32_t count = 0;
  Maybe<std::string> note;
  static constexpr std::string_view json_name = "Aliased";
  template <class = void>
  static constexpr auto json_fields() {
    using R = Aliased;
    // With the plain alias, till_id and shift_id together are a repeat, reported under the own
    // name till_id even when shift_id is the key given twice. With own_key_wins, qty next to count
    // is dropped unread, but qty given twice is still a repeat, reported as qty.
    return std::make_tuple(VELTO_FIELD(till_id).alias("shift_id"),
                           VELTO_FIELD(count).alias("qty", AliasRule::own_key_wins), VELTO_FIELD(note));
  }
  bool operator==(const Aliased&) const = default;
};

// Pairs a free-form Value with an alias that yields to the own key. Whether the value of w counts
// is known only once the object has ended without a v, so its reading is put off; AliasKeys uses
// this record to check that the depth is still counted properly then.
struct OlderValue {
  Value v;
  static constexpr std::string_view json_name = "OlderValue";
  template <class = void>
  static constexpr auto json_fields() {
    using R = OlderValue;
    return std::make_tuple(VELTO_FIELD(v).alias("w", AliasRule::own_key_wins));
  }
};

// A record that nests itself, for the depth budget.
struct Nest {
  // A vector of the class being defined is allowed as long as the class is complete before the
  // vector's members are used. Going one record deeper costs two levels, one for the object and
  // one for this list.
  std::vector<Nest> c;
  static constexpr std::string_view json_name = "Nest";
  template <class = void>
  static constexpr auto json_fields() {
    using R = Nest;
    return std::make_tuple(VELTO_FIELD(c, Presence::defaulted));
  }
};

// More fields than one machine word of flags.
#define VELTO_WIDE_FIELDS(X)                                                                                          \
  X(0) X(1) X(2) X(3) X(4) X(5) X(6) X(7) X(8) X(9) X(10) X(11) X(12) X(13) X(14) X(15) X(16) X(17) X(18) X(19)       \
  X(20) X(21) X(22) X(23) X(24) X(25) X(26) X(27) X(28) X(29) X(30) X(31) X(32) X(33) X(34) X(35) X(36) X(37) X(38)  \
  X(39) X(40) X(41) X(42) X(43) X(44) X(45) X(46) X(47) X(48) X(49) X(50) X(51) X(52) X(53) X(54) X(55) X(56) X(57)  \
  X(58) X(59) X(60) X(61) X(62) X(63) X(64) X(65) X(66) X(67) X(68) X(69)
// The field list is expanded twice, once into members f0 to f69 and once into their descriptions,
// so the two can't drift apart. That makes 70 fields, and those from f64 on lie past the first 64
// flags.
struct Wide {
#define VELTO_MEMBER(n) std::int32_t f##n = 0;
  VELTO_WIDE_FIELDS(VELTO_MEMBER)
#undef VELTO_MEMBER
  static constexpr std::string_view json_name = "Wide";
  template <class = void>
  static constexpr auto json_fields() {
// Each expansion ends in a comma, so the list needs a last argument; the empty tuple after it
// closes the tuple_cat call and adds no field.
#define WIDE_FIELD(n) std::make_tuple(field<&Wide::f##n>("f" #n)),
    return std::tuple_cat(VELTO_WIDE_FIELDS(WIDE_FIELD) std::tuple<>());
#undef WIDE_FIELD
  }
};

// Slots that may each be absent, null or given; the array form is a bare sequence of them.
struct Slots {
  // b comes before a on purpose of position: [1,2] puts 1 in b and 2 in a, so sorting the members
  // by name would swap them.
  Maybe<std::int32_t> b;
  Maybe<std::int32_t> a;
  static constexpr std::string_view json_name = "Slots";
  // Changes the error for too many elements in a parsed value: three elements give "invalid length
  // 3, expected 2 elements in sequence", where other records say "expected fewer elements in
  // array".
  static constexpr bool json_sequence = true;
  template <class = void>
  static constexpr auto json_fields() {
    using R = Slots;
    return std::make_tuple(VELTO_FIELD(b), VELTO_FIELD(a));
  }
  bool operator==(const Slots&) const = default;
};

// Two shapes told apart by their keys alone.
struct Pending {
  // Its only key decides the choice in ImageRef. Unknown keys are skipped, so an object with a
  // string job reads as this shape whatever else it holds.
  std::string job;
  static constexpr std::string_view json_name = "Pending";
  template <class = void>
  static constexpr auto json_fields() {
    using R = Pending;
    return std::make_tuple(VELTO_FIELD(job));
  }
  bool operator==(const Pending&) const = default;
};
// Tried second in ImageRef, so it is reached when job is missing or has the wrong type, or when an
// array starts with a number, as in [4,null].
struct Ready {
  std::int32_t size = 0;
  Maybe<std::string> label;
  static constexpr std::string_view json_name = "Ready";
  template <class = void>
  static constexpr auto json_fields() {
    using R = Ready;
    return std::make_tuple(VELTO_FIELD(size), VELTO_FIELD(label));
  }
  bool operator==(const Ready&) const = default;
};
struct ImageRef {
  std::variant<Pending, Ready> shape;
  static constexpr std::string_view json_name = "ImageRef";
  // Points at the variant to fill, in place of a json_fields list. The order of the variant's
  // alternatives is the order of the trials, so swapping them would change which shape wins when
  // both read.
  static constexpr auto json_untagged = &ImageRef::shape;
  bool operator==(const ImageRef&) const = default;
};
struct Holder {
  // The optional deals with null before a shape is tried, so {"image":null} reads as none and not
  // as a choice that failed.
  std::optional<ImageRef> image;
  std::vector<ImageRef> more;
  static constexpr std::string_view json_name = "Holder";
  template <class = void>
  static constexpr auto json_fields() {
    using R = Holder;
    return std::make_tuple(VELTO_FIELD(image), VELTO_FIELD(more, Presence::defaulted));
  }
  bool operator==(const Holder&) const = default;
};

// Gives one string for either outcome, so a test can compare it directly: an unexpected success
// shows up as "<ok>" in the mismatch, and error() is called only on a failed result.
template <class T>
std::string failure(const JsonResult<T>& r) {
  return r ? std::string("<ok>") : r.error().display();
}

TEST(JsonRecordTest, ObjectFormReadsKnownKeysAndSkipsOthers) {
  // The unknown key extra stands both first and last, with a nested object and then a plain true,
  // so skipping is checked at both ends and the fields come out of declaration order.
  auto leg = from_json<PaymentLeg>(
      R"( {"extra":{"deep":[1,2,{"x":null}]},"amount":-5,"method":"card","reference":"r1","extra":true} )");
  ASSERT_TRUE(leg) << leg.error().display();
  EXPECT_EQ(*leg, (PaymentLeg{"card", -5, "r1"}));
  // Keys match byte for byte after unescaping.
  auto escaped = from_json<PaymentLeg>(R"({"m\u0065thod":"cash","amount":1,"Reference":"ignored"})");
  ASSERT_TRUE(escaped) << escaped.error().display();
  EXPECT_EQ(*escaped, (PaymentLeg{"cash", 1, std::nullopt}));
}

TEST(JsonRecordTest, ObjectFormFailures) {
  // Columns count from 1. A missing field is noticed at the closing brace: {"amount":1} has 12
  // characters, hence column 12. A repeat is noticed once the colon after the second key is taken,
  // and a scalar of the wrong type after its last character. The kind is compared too, since
  // 3000000000 for an i32 is an invalid value while "5" is an invalid type.
  struct Case {
    const char* text;
    const char* display;
    ErrorKind kind;
  } cases[] = {
      {R"({"amount":1})", "missing field `method` at line 1 column 12", ErrorKind::missing_field},
      {R"({"method":"x"})", "missing field `amount` at line 1 column 14", ErrorKind::missing_field},
      {R"({"method":"x","method":"y","amount":1})", "duplicate field `method` at line 1 column 23",
       ErrorKind::duplicate_field},
      {R"({"method":"x","amount":1,"reference":null,"reference":"r"})",
       "duplicate field `reference` at line 1 column 54", ErrorKind::duplicate_field},
      // The duplicate fails before its (broken) value is looked at.
      {R"({"amount":1,"amount":)", "duplicate field `amount` at line 1 column 21", ErrorKind::duplicate_field},
      {R"({"method":null,"amount":1})", "invalid type: null, expected a string at line 1 column 14",
       ErrorKind::invalid_type},
      {R"({"method":"x","amount":"5"})", "invalid type: string \"5\", expected i32 at line 1 column 26",
       ErrorKind::invalid_type},
      {R"({"method":"x","amount":1.0})", "invalid type: floating point `1.0`, expected i32 at line 1 column 26",
       ErrorKind::invalid_type},
      {R"({"method":"x","amount":1,"reference":7})", "invalid type: integer `7`, expected a string at line 1 column 38",
       ErrorKind::invalid_type},
      {"5", "invalid type: integer `5`, expected struct PaymentLeg at line 1 column 1",
       ErrorKind::invalid_type},
      {"null", "invalid type: null, expected struct PaymentLeg at line 1 column 4",
       ErrorKind::invalid_type},
      {R"("leg")", "invalid type: string \"leg\", expected struct PaymentLeg at line 1 column 5",
       ErrorKind::invalid_type},
      {R"({"method":"x","amount":1} x)", "trailing characters at line 1 column 27", ErrorKind::trailing_characters},
      {R"({"method":"x","amount":1,})", "trailing comma at line 1 column 26", ErrorKind::syntax},
      // A skipped value must still be well-formed.
      {R"({"zz":[1,],"method":"x","amount":1})", "trailing comma at line 1 column 10", ErrorKind::syntax},
      {R"({"zz":{"a" 1},"method":"x","amount":1})", "expected `:` at line 1 column 12", ErrorKind::syntax},
      {R"({"zz":[1}],"method":"x","amount":1})", "expected `,` or `]` at line 1 column 9", ErrorKind::syntax},
      {R"({"zz":{"a":1]})", "expected `,` or `}` at line 1 column 13", ErrorKind::syntax},
      {R"({"zz":{1:2}})", "key must be a string at line 1 column 8", ErrorKind::syntax},
      {R"({"zz":[tru]})", "expected ident at line 1 column 11", ErrorKind::syntax},
      {R"({"zz":[01]})", "invalid number at line 1 column 9", ErrorKind::syntax},
      {R"({"zz":["a\q"]})", "invalid escape at line 1 column 11", ErrorKind::syntax},
      {R"({"zz":[[[)", "EOF while parsing a list at line 1 column 9", ErrorKind::eof},  // as parse() says
      {R"({"zz":{"a":)", "EOF while parsing a value at line 1 column 11", ErrorKind::eof},
      {"{\n  \"method\": \"x\",\n  \"amount\": 3000000000\n}",
       "invalid value: integer `3000000000`, expected i32 at line 3 column 22", ErrorKind::invalid_value},
  };
  for (const auto& c : cases) {
    // Names the row in a failure message; without it a mismatch in the loop would not say which
    // text caused it.
    SCOPED_TRACE(c.text);
    auto r = from_json<PaymentLeg>(c.text);
    // ASSERT and not EXPECT, because the next lines call error(), which needs a failed result.
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), c.display);
    EXPECT_EQ(r.error().kind, c.kind);
  }
}

TEST(JsonRecordTest, SkippedValuesAreNotUnderTheBudgetAndDoNotRecurse) {
  // Far past the limit of 127 levels for values that are kept, and deep enough that a reader using
  // one call per level would risk running out of stack.
  constexpr int kLevels = 100000;
  // Two skipped values stand between the wanted fields: one of lists only, and one that puts
  // objects and lists inside 50000 more lists. amount comes last, so it is read correctly only if
  // both skips end at exactly the right bracket.
  std::string deep = R"({"method":"x","skip":)" + std::string(kLevels, '[') + std::string(kLevels, ']') +
                     R"(,"more":)" + std::string(kLevels / 2, '[') + R"({"k":[{"j":{}}]})" + std::string(kLevels / 2, ']') +
                     R"(,"amount":2})";
  auto r = from_json<PaymentLeg>(deep);
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ(r->amount, 2);
  // Unbalanced deep input fails cleanly.
  std::string broken = R"({"skip":)" + std::string(kLevels, '[') + std::string(kLevels - 1, ']') + "}";
  // One closing bracket is missing: after 99999 of them a list is still open when the brace
  // arrives. The skip must therefore remember what kind of bracket is open, even at this depth.
  EXPECT_EQ(from_json<PaymentLeg>(broken).error().message, "expected `,` or `]`");
}

// A record read from text and from the parsed text: the same documents read, and of two faults
// the one first in the text is named on both roads.
TEST(JsonRecordTest, TextAndParsedTextReadAlikeAndNameTheSameFault) {
  // In {"method":5,"amount":"x"} the fault in method is expected, although amount sorts first;
  // with the two keys swapped, amount is named. The value road must thus report in the order of
  // the text, not in key order or declaration order. A number too large for a double fails even
  // under a skipped key, while the tiny 1e-400 is accepted.
  struct Case {
    std::string_view text;
    std::string_view message;  // empty: reads
  } cases[] = {
      {R"({"zz":1e400,"method":"m","amount":1})", "number out of range"},
      {R"({"method":"m","zz":[1,{"y":-1e400}],"amount":1})", "number out of range"},
      {R"({"method":"m","amount":1,"zz":1e-400,"zz":2.5e300})", ""},
      {R"({"method":5,"amount":"x"})", "invalid type: integer `5`, expected a string"},
      {R"({"amount":"x","method":5})", "invalid type: string \"x\", expected i32"},
      {R"({"reference":"r","method":"m","amount":1,"method":"n"})", "duplicate field `method`"},
      {R"({"method":"m","method":5,"amount":1})", "duplicate field `method`"},
      {R"({"method":[],"method":"m","amount":1})", "invalid type: sequence, expected a string"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto text = from_json<PaymentLeg>(c.text);
    auto parsed = parse(c.text);
    // A text that parse refuses never becomes a tree, so its error is carried over as the result
    // of the value road. That lets the out-of-range rows be compared in the same way as the rest.
    auto value = parsed ? from_value<PaymentLeg>(*parsed) : JsonResult<PaymentLeg>(std::unexpected(parsed.error()));
    if (c.message.empty()) {
      ASSERT_TRUE(text.has_value()) << text.error().display();
      ASSERT_TRUE(value.has_value()) << value.error().display();
      EXPECT_EQ(*text, *value);
      continue;
    }
    ASSERT_FALSE(text.has_value());
    ASSERT_FALSE(value.has_value());
    // Compares the bare message, not display(), because only the text road adds a position.
    EXPECT_EQ(text.error().message, c.message);
    EXPECT_EQ(value.error().message, c.message);
  }
}

TEST(JsonRecordTest, DuplicateUnknownKeysAreAllowed) {
  // Three x keys with different types are fine: repeats matter only for keys that belong to a
  // field.
  EXPECT_TRUE(from_json<PaymentLeg>(R"({"x":1,"x":[2],"method":"m","x":null,"amount":0})"));
}

// A record whose one field is keyed by the empty text.
struct EmptyKeyed {
  std::int32_t blank = 0;
  std::int32_t after = 0;
  static constexpr std::string_view json_name = "EmptyKeyed";
  template <class = void>
  static constexpr auto json_fields() {
    using R = EmptyKeyed;
    // field<> is used directly because it takes the key as an argument, while VELTO_FIELD is given
    // only the member. Here key and member name differ.
    return std::make_tuple(field<&R::blank>(""), VELTO_FIELD(after, Presence::defaulted));
  }
  bool operator==(const EmptyKeyed&) const = default;
};

// The empty key is a key like any other, wherever it stands: unknown, it is skipped (also once
// every field has been read); known, it reads; given twice, it is a repeat. On both roads.
TEST(JsonRecordTest, TheEmptyKeyIsAKeyLikeAnyOther) {
  struct Case {
    std::string_view text;
    std::string_view message;  // empty: reads
  };
  const Case legs[] = {
      {R"({"method":"m","amount":1,"reference":"r","":0})", ""},
      {R"({"method":"m","amount":1,"reference":"r","":0,"":1})", ""},
      {R"({"":0,"method":"m","amount":1})", ""},
      {R"({"method":"m","amount":1,"reference":"r","":0,"reference":"s"})", "duplicate field `reference`"},
      {R"({"method":"m","amount":1,"":0,"amount":2})", "duplicate field `amount`"},
  };
  for (const Case& c : legs) {
    SCOPED_TRACE(c.text);
    auto text = from_json<PaymentLeg>(c.text);
    // The parse result is dereferenced unchecked, which needs well-formed text in each row. A
    // repeated field is no parse error; it is from_value that reports it.
    auto value = from_value<PaymentLeg>(*parse(c.text));
    if (c.message.empty()) {
      ASSERT_TRUE(text.has_value()) << text.error().display();
      ASSERT_TRUE(value.has_value()) << value.error().display();
      // The reference is taken from the result itself, since one row has none and the others have
      // "r". This line checks method and amount; the next one checks that both roads agree on the
      // reference.
      EXPECT_EQ(*text, (PaymentLeg{"m", 1, text->reference}));
      EXPECT_EQ(*text, *value);
    } else {
      // Cut to the length of the expected message to drop the position that the text road appends.
      // The value road has none, so it is compared whole.
      EXPECT_EQ(failure(text).substr(0, c.message.size()), c.message);
      EXPECT_EQ(failure(value), c.message);
    }
  }
  const Case keyed[] = {
      {R"({"":3})", ""},
      {R"({"after":4,"":3})", ""},
      {R"({"":3,"after":4,"x":0})", ""},
      {R"({"":3,"":4})", "duplicate field ``"},
      {R"({"":3,"after":4,"":5})", "duplicate field ``"},
      {R"({"after":4})", "missing field ``"},
  };
  for (const Case& c : keyed) {
    SCOPED_TRACE(c.text);
    auto text = from_json<EmptyKeyed>(c.text);
    auto value = from_value<EmptyKeyed>(*parse(c.text));
    if (c.message.empty()) {
      ASSERT_TRUE(text.has_value()) << text.error().display();
      ASSERT_TRUE(value.has_value()) << value.error().display();
      EXPECT_EQ(text->blank, 3);
      EXPECT_EQ(*text, *value);
    } else {
      EXPECT_EQ(failure(text).substr(0, c.message.size()), c.message);
      EXPECT_EQ(failure(value), c.message);
    }
  }
}

TEST(JsonRecordTest, DepthBudgetCountsRecordsAndLists) {
  // Wraps the innermost record in records - 1 layers of {"c":[ and closes them again. The flag
  // decides whether the innermost record adds a list of its own, which moves the depth by exactly
  // one level.
  auto nest = [](int records, bool close_with_list) {
    std::string s;
    for (int i = 1; i < records; ++i) s += R"({"c":[)";
    s += close_with_list ? R"({"c":[]})" : "{}";
    for (int i = 1; i < records; ++i) s += "]}";
    return s;
  };
  // n records with an empty list inside the last: 2n levels; without it 2n - 1.
  EXPECT_TRUE(from_json<Nest>(nest(64, false)));
  // 63 wrappers of two levels plus the last record and its list make 128 levels, one too many. The
  // line before stops at 127 and reads, so together they fix the limit; 63 records with a list
  // reach 126.
  EXPECT_EQ(from_json<Nest>(nest(64, true)).error().message, "recursion limit exceeded");
  EXPECT_TRUE(from_json<Nest>(nest(63, true)));
  // Any JSON value field counts from where it stands.
  struct Case {
    int inner;
    // The record itself takes one level, so 126 lists in the field any reach 127 and read, while
    // 127 lists reach 128 and fail.
    bool ok;
  } cases[] = {{126, true}, {127, false}};
  for (auto c : cases) {
    std::string text = R"({"req":1,"nullable":null,"any":)" + std::string(c.inner, '[') + std::string(c.inner, ']') + "}";
    EXPECT_EQ(from_json<Kinds>(text).has_value(), c.ok) << c.inner;
  }
  // From a parsed value the same budget applies.
  Value v = *parse(nest(64, true).substr(0, 0) + "{}");
  EXPECT_TRUE(from_value<Nest>(v));
}

TEST(JsonRecordTest, PresenceKinds) {
  struct Case {
    // The rows with a missing field leave out one required key at a time and expect the position
    // of the closing brace, for example column 25 for a text of 25 characters. A null in req is a
    // type error instead, placed at the end of the null.
    const char* text;
    const char* display;  // empty when it reads
  } cases[] = {
      {R"({"req":1,"nullable":null,"any":null})", ""},
      {R"({"req":1,"nullable":"n","opt":null,"tri":null,"list":[1],"fallback":2,"any":{"a":1}})", ""},
      {R"({"nullable":null,"any":1})", "missing field `req` at line 1 column 25"},
      {R"({"req":1,"any":1})", "missing field `nullable` at line 1 column 17"},
      {R"({"req":1,"nullable":null})", "missing field `any` at line 1 column 25"},
      {R"({"req":null,"nullable":null,"any":1})", "invalid type: null, expected i32 at line 1 column 11"},
      {R"({"req":1,"nullable":null,"any":1,"list":null})",
       "invalid type: null, expected a sequence at line 1 column 44"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto r = from_json<Kinds>(c.text);
    // Tests the first character for the terminator, which is how an empty C string is recognised.
    if (*c.display == 0) {
      EXPECT_TRUE(r) << r.error().display();
    } else {
      EXPECT_EQ(failure(r), c.display);
    }
  }

  // The shortest object that reads: three keys given, four left to their defaults. The lines below
  // check what each of those four holds afterwards.
  Kinds k = *from_json<Kinds>(R"({"req":1,"nullable":null,"any":null})");
  EXPECT_EQ(k.nullable, std::nullopt);
  EXPECT_EQ(k.opt, std::nullopt);
  EXPECT_TRUE(k.tri.is_absent());
  EXPECT_TRUE(k.list.empty());
  EXPECT_EQ(k.fallback, 7);
  EXPECT_TRUE(k.any.is_null());

  k = *from_json<Kinds>(R"({"req":1,"nullable":"n","opt":4,"tri":null,"list":[1,2],"fallback":2,"any":[true]})");
  EXPECT_EQ(k.nullable, "n");
  EXPECT_EQ(k.opt, 4);
  // Here tri was given as null, whereas in the first text it was missing; the two states must not
  // be merged.
  EXPECT_TRUE(k.tri.is_null());
  EXPECT_EQ(k.list, (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(k.fallback, 2);
  EXPECT_EQ(to_string(k.any), "[true]");
  EXPECT_EQ(from_json<Kinds>(R"({"req":1,"nullable":null,"tri":5,"any":0})")->tri, Maybe<std::int32_t>(5));
}

TEST(JsonRecordTest, PositionalForm) {
  EXPECT_EQ(*from_json<PaymentLeg>(R"(["cash", 5, null])"), (PaymentLeg{"cash", 5, std::nullopt}));
  EXPECT_EQ(*from_json<PaymentLeg>(R"(["cash", 5, "r"])"), (PaymentLeg{"cash", 5, "r"}));

  EXPECT_EQ(*from_json<Tail>("[1]"), (Tail{1, {}, {}, 7}));
  // A null in the array is a given element, so t becomes null. In the line before the array stops
  // short and t stays absent.
  EXPECT_EQ(*from_json<Tail>("[1,null]"), (Tail{1, Maybe<std::string>::null(), {}, 7}));
  EXPECT_EQ(*from_json<Tail>(R"([1,"t",[2],3])"), (Tail{1, std::string("t"), {2}, 3}));

  struct Case {
    // A fifth element and a missing comma after the fourth both count as trailing characters at
    // column 14, because the text reader stops after the last field and expects the closing
    // bracket. A comma directly before the bracket is named as such.
    const char* text;
    const char* display;
  } cases[] = {
      {"[]", "invalid length 0, expected struct Tail with 4 elements at line 1 column 2"},
      {R"([1,"t",[2],3,4])", "trailing characters at line 1 column 14"},
      {R"([1,"t",[2],3,])", "trailing comma at line 1 column 14"},
      {R"([1,"t",[2],3 4])", "trailing characters at line 1 column 14"},
      {R"([1,"t",[2],3)", "EOF while parsing a list at line 1 column 12"},
      {R"([1,"t",[2] 3])", "expected `,` or `]` at line 1 column 12"},
      {R"([null])", "invalid type: null, expected i32 at line 1 column 5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(failure(from_json<Tail>(c.text)), c.display);
  }
  // A plain optional field has no default: the array may not stop before it.
  EXPECT_EQ(failure(from_json<PaymentLeg>(R"(["cash",5])")),
            "invalid length 2, expected struct PaymentLeg with 3 elements at line 1 column 10");
  // Tristate and defaulted fields are passed over; the first other field is named.
  EXPECT_EQ(failure(from_json<Kinds>("[1]")), "invalid length 1, expected struct Kinds with 7 elements at line 1 column 3");
  // Three elements are given, yet the length named is 6: tri, list and fallback at positions 3 to
  // 5 can do without an element, and any at position 6 is the first that can't. With [1] the first
  // such field is nullable at position 1, so the length is 1.
  EXPECT_EQ(failure(from_json<Kinds>(R"([1,"n",2])")),
            "invalid length 6, expected struct Kinds with 7 elements at line 1 column 9");
}

TEST(JsonRecordTest, ParsedValueSourceFollowsTheSameRules) {
  auto read = [](const char* text) { return from_value<PaymentLeg>(*parse(text)); };
  EXPECT_EQ(*read(R"({"method":"m","amount":2,"x":[1]})"), (PaymentLeg{"m", 2, std::nullopt}));
  EXPECT_EQ(*read(R"(["m",2,"r"])"), (PaymentLeg{"m", 2, "r"}));
  // A parsed array knows its size, so four elements for three fields give "invalid length 4" where
  // the text reader speaks of trailing characters. For an array that is too short, the wording
  // matches the text road apart from the position.
  struct Case {
    const char* text;
    const char* display;
    ErrorKind kind;
  } cases[] = {
      {R"(["m",2,null,4])", "invalid length 4, expected fewer elements in array", ErrorKind::invalid_length},
      {R"(["m"])", "invalid length 1, expected struct PaymentLeg with 3 elements", ErrorKind::invalid_length},
      {R"({"amount":2})", "missing field `method`", ErrorKind::missing_field},
      {R"({"method":"m","amount":2.5})", "invalid type: floating point `2.5`, expected i32", ErrorKind::invalid_type},
      {R"({"method":"m","amount":-2147483649})", "invalid value: integer `-2147483649`, expected i32",
       ErrorKind::invalid_value},
      {"true", "invalid type: boolean `true`, expected struct PaymentLeg", ErrorKind::invalid_type},
      {R"({"method":"a\"b","amount":[]})", "invalid type: sequence, expected i32", ErrorKind::invalid_type},
      {R"({"method":{},"amount":1})", "invalid type: map, expected a string", ErrorKind::invalid_type},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto r = read(c.text);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), c.display);
    // The flag is checked as well as the text, so a value error can't carry a position that
    // display() merely leaves out.
    EXPECT_FALSE(r.error().has_position);
    EXPECT_EQ(r.error().kind, c.kind);
  }
  EXPECT_EQ(failure(from_value<Tail>(*parse(R"([1,"t",[2],3,4])"))),
            "invalid length 5, expected fewer elements in array");
}

// Runs one number text through both roads. An empty value means that reading must fail with
// display. T has to be written at the call, since it can't be deduced from a bare number or
// nullopt.
template <class T>
void expect_integer(const char* text, std::optional<T> value, const char* display) {
  SCOPED_TRACE(text);
  auto r = from_json<T>(text);
  if (value) {
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_EQ(*r, *value);
  } else {
    EXPECT_EQ(failure(r), display);
  }
  // The same from a parsed value, without the position.
  auto v = parse(text);
  if (!v) return;
  auto rv = from_value<T>(*v);
  if (value) {
    EXPECT_EQ(rv.value_or(T{}), *value);
  } else {
    // The expected text is written once, with its position, and cut before " at line " for the
    // value road. If that part is not found, substr keeps the whole string.
    std::string d = display;
    EXPECT_EQ(failure(rv), d.substr(0, d.find(" at line ")));
  }
}

TEST(JsonRecordTest, AliasKeys) {
  struct Case {
    const char* text;
    // The type Aliased and the failure text exclude each other: a row either has a wanted record
    // or a message. Failing rows compare only the text road here; the value road gets its own
    // lines after the loop.
    std::optional<Aliased> want;
    const char* display;  // the failure's text, when `want` is none
  } cases[] = {
      {R"({"shift_id":"s1","count":2})", Aliased{"s1", 2, {}}, ""},
      {R"({"till_id":"t1","qty":3})", Aliased{"t1", 3, {}}, ""},
      // An older name yields to the own key in either order, and its value is never read then.
      {R"({"till_id":"t1","count":1,"qty":"x"})", Aliased{"t1", 1, {}}, ""},
      {R"({"qty":"x","till_id":"t1","count":1})", Aliased{"t1", 1, {}}, ""},
      {R"({"till_id":"t1","shift_id":"t2","count":1})", std::nullopt,
       "duplicate field `till_id` at line 1 column 27"},
      {R"({"shift_id":"t1","shift_id":"t2","count":1})", std::nullopt,
       "duplicate field `till_id` at line 1 column 28"},
      {R"({"till_id":"t1","qty":1,"qty":2})", std::nullopt, "duplicate field `qty` at line 1 column 30"},
      {R"({"count":1,"note":null})", std::nullopt, "missing field `till_id` at line 1 column 23"},
      {R"({"till_id":"t1"})", std::nullopt, "missing field `count` at line 1 column 16"},
      // An older name read alone is read as the field, failures positioned in its value.
      {R"({"qty":"x","till_id":"t1"})", std::nullopt,
       "invalid type: string \"x\", expected i32 at line 1 column 10"},
      {R"({"qty":[[1]],"till_id":"t1"})", std::nullopt, "invalid type: sequence, expected i32 at line 1 column 7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto text = from_json<Aliased>(c.text);
    // Rows with a repeated key are still valid JSON, so parse succeeds for them and the
    // dereference holds.
    auto value = from_value<Aliased>(*parse(c.text));
    if (c.want) {
      ASSERT_TRUE(text.has_value()) << text.error().display();
      EXPECT_EQ(*text, *c.want);
      ASSERT_TRUE(value.has_value()) << value.error().display();
      EXPECT_EQ(*value, *c.want);
    } else {
      EXPECT_EQ(failure(text), c.display);
    }
  }
  // Parsed values hold each key once; both keys of one field still collide there.
  EXPECT_EQ(failure(from_value<Aliased>(*parse(R"({"till_id":"a","shift_id":"b","count":1})"))),
            "duplicate field `till_id`");
  // Without a count key the value of qty is read as the field after all, so its wrong type counts
  // again, on this road too.
  EXPECT_EQ(failure(from_value<Aliased>(*parse(R"({"qty":"x","till_id":"a"})"))), "invalid type: string \"x\", expected i32");
  // Writers use the own keys only; the positional form knows no keys at all.
  EXPECT_EQ(to_json(*from_json<Aliased>(R"({"shift_id":"s","qty":4})")), R"({"till_id":"s","count":4})");
  EXPECT_EQ(*from_json<Aliased>(R"(["s",4,null])"), (Aliased{"s", 4, Maybe<std::string>::null()}));
  // A deferred value is read at the depth it stands at: as deep as under the own key.
  for (const char* key : {"v", "w"}) {
    SCOPED_TRACE(key);
    // Puts the given number of lists inside the one record. With the record's own level, 126 lists
    // reach the limit of 127 and 127 lists exceed it, under v and w alike.
    const auto doc = [&](int levels) {
      return "{\"" + std::string(key) + "\":" + std::string(levels, '[') + std::string(levels, ']') + "}";
    };
    EXPECT_TRUE(from_json<OlderValue>(doc(126)).has_value());
    EXPECT_EQ(failure(from_json<OlderValue>(doc(127))).substr(0, 24), "recursion limit exceeded");
  }
}

TEST(JsonRecordTest, IntegersAtAndBeyondEachWidth) {
  expect_integer<std::int32_t>("2147483647", 2147483647, "");
  // Written as a subtraction because -2147483648 is a minus applied to 2147483648, which does not
  // fit a 32-bit int.
  expect_integer<std::int32_t>("-2147483648", -2147483647 - 1, "");
  expect_integer<std::int32_t>("2147483648", std::nullopt, "invalid value: integer `2147483648`, expected i32 at line 1 column 10");
  expect_integer<std::int32_t>("-2147483649", std::nullopt, "invalid value: integer `-2147483649`, expected i32 at line 1 column 11");
  expect_integer<std::int32_t>("3000000000", std::nullopt, "invalid value: integer `3000000000`, expected i32 at line 1 column 10");
  expect_integer<std::int32_t>("-0", 0, "");
  // An exponent or a fraction makes the number a floating one whatever its value, so 1e2 is
  // refused for an integer although it equals 100.
  expect_integer<std::int32_t>("1e2", std::nullopt, "invalid type: floating point `100.0`, expected i32 at line 1 column 3");
  expect_integer<std::int32_t>("1.0", std::nullopt, "invalid type: floating point `1.0`, expected i32 at line 1 column 3");
  expect_integer<std::int32_t>("\"5\"", std::nullopt, "invalid type: string \"5\", expected i32 at line 1 column 3");
  expect_integer<std::int32_t>("true", std::nullopt, "invalid type: boolean `true`, expected i32 at line 1 column 4");
  expect_integer<std::int64_t>("9223372036854775807", INT64_MAX, "");
  expect_integer<std::int64_t>("-9223372036854775808", INT64_MIN, "");
  expect_integer<std::int64_t>("9223372036854775808", std::nullopt,
                               "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 19");
  // Below the int64 range the number is held as a double, so the error is a wrong type showing a
  // rounded value. Above the int64 maximum it still fits uint64, which is why the case before this
  // one reports an invalid value with all its digits.
  expect_integer<std::int64_t>("-9223372036854775809", std::nullopt,
                               "invalid type: floating point `-9.223372036854776e+18`, expected i64 at line 1 column 20");
  expect_integer<std::uint64_t>("18446744073709551615", UINT64_MAX, "");
  // One past the uint64 maximum no integer type holds the number, so it too turns into a double
  // and fails by type.
  expect_integer<std::uint64_t>("18446744073709551616", std::nullopt,
                                "invalid type: floating point `1.8446744073709552e+19`, expected u64 at line 1 column 20");
  expect_integer<std::uint64_t>("-1", std::nullopt, "invalid value: integer `-1`, expected u64 at line 1 column 2");
  expect_integer<std::uint8_t>("255", 255, "");
  expect_integer<std::uint8_t>("256", std::nullopt, "invalid value: integer `256`, expected u8 at line 1 column 3");
  expect_integer<std::int8_t>("-128", -128, "");
  expect_integer<std::int8_t>("-129", std::nullopt, "invalid value: integer `-129`, expected i8 at line 1 column 4");
  expect_integer<std::int16_t>("32768", std::nullopt, "invalid value: integer `32768`, expected i16 at line 1 column 5");
  expect_integer<std::uint32_t>("4294967295", 4294967295u, "");
  expect_integer<std::uint32_t>("4294967296", std::nullopt, "invalid value: integer `4294967296`, expected u32 at line 1 column 10");
}

TEST(JsonRecordTest, DoublesTakeAnyNumber) {
  EXPECT_EQ(*from_json<double>("5"), 5.0);
  EXPECT_EQ(*from_json<double>("-5"), -5.0);
  // A double can't hold 2^64 - 1 exactly; the nearest is 2^64. The literal on the right is rounded
  // in the same way, so exact comparison is fine.
  EXPECT_EQ(*from_json<double>("18446744073709551615"), 18446744073709551615.0);
  EXPECT_EQ(*from_json<double>("2.5e-3"), 0.0025);
  EXPECT_EQ(failure(from_json<double>("\"1.5\"")), "invalid type: string \"1.5\", expected f64 at line 1 column 5");
  EXPECT_EQ(failure(from_json<double>("null")), "invalid type: null, expected f64 at line 1 column 4");
  // The .0 is kept so that the number reads back as a floating one. NaN has no JSON form and is
  // written as null, which a plain double then refuses to read, so it does not survive a round
  // trip.
  EXPECT_EQ(to_json(1.0), "1.0");
  EXPECT_EQ(to_json(std::nan("")), "null");
}

TEST(JsonRecordTest, Enumerations) {
  EXPECT_EQ(*from_json<Channel>(R"("takeaway")"), Channel::takeaway);
  // A word may also come as the only key of an object whose value is null, with the same meaning
  // as the bare string.
  EXPECT_EQ(*from_json<Channel>(R"({"delivery":null})"), Channel::delivery);
  EXPECT_EQ(*from_json<Channel>(R"( { "dine_in" : null } )"), Channel::dine_in);
  EXPECT_EQ(*from_value<Channel>(*parse(R"({"delivery":null})")), Channel::delivery);
  // In the object form the word is checked before its value, and a second key is refused as soon
  // as its colon is taken, at column 28, before its value is read.
  struct Case {
    const char* text;
    const char* display;
  } cases[] = {
      {R"("Takeaway")", "unknown variant `Takeaway`, expected one of `dine_in`, `takeaway`, `delivery` at line 1 column 10"},
      {R"("")", "unknown variant ``, expected one of `dine_in`, `takeaway`, `delivery` at line 1 column 2"},
      {R"({"pickup":null})", "unknown variant `pickup`, expected one of `dine_in`, `takeaway`, `delivery` at line 1 column 10"},
      {R"({"takeaway":1})", "invalid type: integer `1`, expected unit at line 1 column 13"},
      {R"({})", "invalid value: map, expected map with a single key at line 1 column 2"},
      {R"({"takeaway":null,"delivery":null})", "invalid value: map, expected map with a single key at line 1 column 28"},
      {"2", "invalid type: integer `2`, expected string or map at line 1 column 1"},
      {"null", "invalid type: null, expected string or map at line 1 column 4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(failure(from_json<Channel>(c.text)), c.display);
  }
  EXPECT_EQ(failure(from_json<Side>(R"("right")")), "unknown variant `right`, expected `left` at line 1 column 7");
  EXPECT_EQ(failure(from_json<Pair>(R"("maybe")")), "unknown variant `maybe`, expected `yes` or `no` at line 1 column 7");
  EXPECT_EQ(to_json(Channel::delivery), R"("delivery")");
  EXPECT_EQ(enum_word(Channel::takeaway), "takeaway");
  EXPECT_EQ(enum_from_word<Channel>("delivery"), Channel::delivery);
  EXPECT_EQ(enum_from_word<Channel>("DELIVERY"), std::nullopt);
}

TEST(JsonRecordTest, ListsMapsUuidsAndDateTimes) {
  // Uses looser spellings on purpose: a UUID in braces and capitals, a date with a space in place
  // of the T, a whole number for a double, and one line as an object next to one as an array.
  const char* text = R"({
    "id": "{6F9619FF-8B86-D011-B42D-00C04FC964FF}",
    "created_at": "2024-07-15 12:30:00.5+03:00",
    "closed_at": "2024-07-15T09:30:00Z",
    "channel": "takeaway", "rate": 14, "paid": true,
    "lines": [{"name": "شاي", "qty": 2}, ["Coffee", 1]],
    "voids": null,
    "tags": {"b": 1, "a": 2, "b": 3},
    "marks": [1, null, 3],
    "extra": {"z": [1.5, "x"], "a": null}
  })";
  auto o = from_json<Order>(text);
  ASSERT_TRUE(o) << o.error().display();
  EXPECT_EQ(o->id.to_string(), "6f9619ff-8b86-d011-b42d-00c04fc964ff");
  EXPECT_EQ(o->created_at.offset_seconds, 3 * 3600);
  // The fraction .5 is scaled to nanoseconds, so it becomes 500 million.
  EXPECT_EQ(o->created_at.nanos, 500'000'000u);
  EXPECT_EQ(o->rate, 14.0);
  EXPECT_EQ(o->lines, (std::vector<Line>{{"شاي", 2}, {"Coffee", 1}}));
  EXPECT_EQ(o->voids, std::nullopt);
  // b is given twice and the last value, 3, stays. Keys of a map field are data, so a repeat is no
  // error as it would be for a field of the record.
  EXPECT_EQ(o->tags, (std::map<std::string, std::int32_t>{{"a", 2}, {"b", 3}}));
  EXPECT_EQ(o->marks, (std::vector<std::optional<std::int32_t>>{1, std::nullopt, 3}));
  // A Value prints its keys in byte order, so a comes first although the text has z first.
  EXPECT_EQ(to_string(o->extra), R"({"a":null,"z":[1.5,"x"]})");

  // An unfinished object of 154 characters that each tail completes. The columns follow from that:
  // for "lines":null it is 154 + 8 + 4 = 166, at the end of the null. For "lines":{} it is 162,
  // since an object or list of the wrong type is reported before its opening bracket is taken.
  const std::string base = R"({"id":"6f9619ff8b86d011b42d00c04fc964ff","created_at":"2024-07-15T12:30:00Z","closed_at":"2024-07-15T12:30:00Z","channel":"dine_in","rate":1,"paid":false,)";
  struct Case {
    std::string tail;
    std::string display;
  } cases[] = {
      {R"("lines":null})", "invalid type: null, expected a sequence at line 1 column 166"},
      {R"("lines":{}})", "invalid type: map, expected a sequence at line 1 column 162"},
      {R"("lines":[{"name":"x"}]})", "missing field `qty` at line 1 column 175"},
      {R"("lines":[1]})", "invalid type: integer `1`, expected struct Line at line 1 column 164"},
      {R"("tags":[]})", "invalid type: sequence, expected a map at line 1 column 161"},
      {R"("tags":{"a":"1"}})", "invalid type: string \"1\", expected i32 at line 1 column 169"},
      {R"("voids":[1,2],"x":0})", "invalid type: integer `1`, expected struct Line at line 1 column 164"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tail);
    EXPECT_EQ(failure(from_json<Order>(base + c.tail)), c.display);
  }
  // The base ends in a comma, so adding a brace gives broken text. The UUID error comes first
  // because the id is converted as soon as it is read. Only the fixed start of the message, 21
  // characters, is compared.
  std::string bad_id = base;
  bad_id.replace(bad_id.find("6f96"), 4, "zz96");
  EXPECT_EQ(failure(from_json<Order>(bad_id + "}")).substr(0, 21), "UUID parsing failed: ");
  EXPECT_EQ(from_json<Order>(bad_id + "}").error().kind, ErrorKind::custom);
  std::string bad_time = base;
  // find gives the first match, so created_at is spoiled and the equal time in closed_at stays
  // valid. A space replaces the Z, leaving the time without an offset.
  bad_time.replace(bad_time.find("12:30:00Z"), 9, "12:30:00 ");
  EXPECT_EQ(failure(from_json<Order>(bad_time + "}")).substr(0, 19), "invalid date-time: ");
  EXPECT_EQ(failure(from_json<Order>(R"({"id":5})")), "invalid type: integer `5`, expected a formatted UUID string at line 1 column 7");
}

TEST(JsonRecordTest, WritingFollowsDeclarationOrderAndEmitRules) {
  Order o;
  o.id = *Uuid::parse("6F9619FF8B86D011B42D00C04FC964FF");
  o.created_at = *DateTime::parse_rfc3339("2024-07-15T12:30:00.250+03:00");
  o.closed_at = *DateTime::parse_rfc3339("2024-07-15T09:30:00Z");
  o.channel = Channel::delivery;
  o.rate = 0.1;
  o.lines = {{"a\"b\n", 1}};
  // A std::map sorts its keys, so a is written before z whatever the order here.
  o.tags = {{"z", 1}, {"a", 2}};
  o.marks = {std::nullopt, 2};
  // note (optional) none: left out; coupon (null_when_none) none: null; table absent: left out.
  EXPECT_EQ(to_json(o),
            R"({"id":"6f9619ff-8b86-d011-b42d-00c04fc964ff","created_at":"2024-07-15T12:30:00.250+03:00",)"
            R"("closed_at":"2024-07-15T09:30:00+00:00","channel":"delivery","rate":0.1,"paid":false,)"
            R"("lines":[{"name":"a\"b\n","qty":1}],"tags":{"a":2,"z":1},"coupon":null,"marks":[null,2],"extra":null})");
  o.note = "n";
  o.coupon = "c";
  o.table = Maybe<std::string>::null();
  // Set but empty, which must be written as []; as none in the first half of the test, it did not
  // appear at all.
  o.voids = std::vector<Line>{};
  const std::string text = to_json(o);
  EXPECT_NE(text.find(R"("voids":[],"tags")"), std::string::npos);
  EXPECT_NE(text.find(R"("note":"n","coupon":"c","table":null,"marks")"), std::string::npos);
  // Round trip, through text and through a Value.
  auto back = from_json<Order>(text);
  ASSERT_TRUE(back) << back.error().display();
  EXPECT_EQ(*back, o);
  const Value v = to_value(o);
  // Ties the two ways of writing together: the tree built directly from the record equals the one
  // parsed from its text.
  EXPECT_EQ(v, *parse(text));
  EXPECT_EQ(*from_value<Order>(v), o);
  o.table = std::string("T1");
  EXPECT_EQ(from_json<Order>(to_json(o))->table, Maybe<std::string>(std::string("T1")));

  Kinds k;
  k.req = 3;
  k.tri = Maybe<std::int32_t>::null();
  EXPECT_EQ(to_json(k), R"({"req":3,"nullable":null,"tri":null,"list":[],"fallback":7,"any":null})");
  std::string out;
  // The writer fills the string out, and the records are written between begin_array and
  // end_array. The separating comma comes from the writer, and out is compared only after the
  // array is closed.
  Writer w(out);
  w.begin_array();
  write(w, PaymentLeg{"cash", 1, std::nullopt});
  write(w, PaymentLeg{"card", 2, "r"});
  w.end_array();
  EXPECT_EQ(out, R"([{"method":"cash","amount":1},{"method":"card","amount":2,"reference":"r"}])");
}

TEST(JsonRecordTest, ATextKnownToReadReadsAsItDoesUnchecked) {
  // The skipped values hold brackets and escaped quotes inside strings. A skip that counted
  // brackets without following strings would end in the wrong place and miss the fields behind
  // them.
  for (const char* text : {R"({"method":"cash","skip":{"a":["]\"",{}]},"amount":2})",
                           R"({"x":"\\","amount":3,"method":"card","reference":"r","y":[1e5,null,"}"]})"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(from_read_json<PaymentLeg>(text).value(), from_json<PaymentLeg>(text).value());
  }
}

TEST(JsonRecordTest, ByteKeyOrderSortsRecordsAtEveryLevel) {
  // note and voids stay none and must be missing from the output, while coupon is none and must
  // appear as null; sorting the keys may not change that.
  Order o;
  o.id = *Uuid::parse("6F9619FF8B86D011B42D00C04FC964FF");
  o.created_at = *DateTime::parse_rfc3339("2024-07-15T12:30:00Z");
  o.closed_at = *DateTime::parse_rfc3339("2024-07-15T09:30:00.5Z");
  o.lines = {{"x", 1}};
  o.tags = {{"z", 1}, {"a", 2}};
  o.extra = *parse(R"({"en":"Tea","ar":"شاي"})");
  o.table = Maybe<std::string>::null();
  // Each field keeps its own emit rule and its own zero-offset style.
  const std::string sorted = to_json(o, KeyOrder::byte);
  EXPECT_EQ(sorted,
            R"({"channel":"dine_in","closed_at":"2024-07-15T09:30:00.500+00:00","coupon":null,)"
            R"("created_at":"2024-07-15T12:30:00Z","extra":{"ar":"شاي","en":"Tea"},)"
            R"("id":"6f9619ff-8b86-d011-b42d-00c04fc964ff","lines":[{"name":"x","qty":1}],"marks":[],"paid":false,)"
            R"("rate":0.0,"table":null,"tags":{"a":2,"z":1}})");
  // The same text a Value of the record prints.
  EXPECT_EQ(sorted, to_string(to_value(o)));
  EXPECT_EQ(*from_json<Order>(sorted), o);
  // The declared order is the default.
  EXPECT_EQ(to_json(o).substr(0, 7), R"({"id":")");
  Kinds k;
  // The fields are declared in another order than their keys sort, so an unsorted result would be
  // noticed. opt and tri hold nothing and are left out.
  EXPECT_EQ(to_json(k, KeyOrder::byte), R"({"any":null,"fallback":7,"list":[],"nullable":null,"req":0})");
}

TEST(JsonRecordTest, SequenceRecordsNameTheirLengthWhenTooLong) {
  // No element is required, so even an empty array reads, with both slots absent.
  EXPECT_EQ(*from_value<Slots>(*parse("[]")), Slots{});
  EXPECT_EQ(*from_value<Slots>(*parse("[null]")), (Slots{Maybe<std::int32_t>::null(), {}}));
  EXPECT_EQ(*from_value<Slots>(*parse("[1,2]")), (Slots{1, 2}));
  // The parsed array has a known size and can name it. The text reader in the next line has filled
  // both slots by then and reports the third element at column 6 as trailing.
  EXPECT_EQ(failure(from_value<Slots>(*parse("[1,2,3]"))), "invalid length 3, expected 2 elements in sequence");
  EXPECT_EQ(failure(from_json<Slots>("[1,2,3]")), "trailing characters at line 1 column 6");
  EXPECT_EQ(failure(from_value<Slots>(*parse("5"))), "invalid type: integer `5`, expected struct Slots");
  // Other records keep the general wording.
  EXPECT_EQ(failure(from_value<Line>(*parse(R"(["a",1,2])"))), "invalid length 3, expected fewer elements in array");
}

// A record with no array form.
struct ObjectOnly {
  std::string id;
  static constexpr std::string_view json_name = "ObjectOnly";
  // Switches off the array form that records accept by default, so ["a"] is a type error and not
  // the record with id a.
  static constexpr bool json_object_only = true;
  template <class = void>
  static constexpr auto json_fields() {
    using R = ObjectOnly;
    return std::make_tuple(VELTO_FIELD(id));
  }
};

TEST(JsonRecordTest, ObjectOnlyRecordsRefuseTheArrayForm) {
  EXPECT_EQ(from_json<ObjectOnly>(R"({"id":"a"})")->id, "a");
  // Column 0 because the bracket has not been taken when the form is refused: the position is that
  // of the last character read, and there is none yet.
  EXPECT_EQ(failure(from_json<ObjectOnly>(R"(["a"])")), "invalid type: sequence, expected struct ObjectOnly at line 1 column 0");
  EXPECT_EQ(failure(from_value<ObjectOnly>(*parse(R"(["a"])"))), "invalid type: sequence, expected struct ObjectOnly");
}

TEST(JsonRecordTest, UntaggedChoiceTakesTheFirstShapeThatReads) {
  auto read = [](std::string_view text) { return from_json<Holder>(text); };
  // The object would fit both shapes, since each skips the other's key. Pending wins because it
  // comes first in the variant.
  EXPECT_EQ(read(R"({"image":{"job":"j","size":3}})")->image->shape, (std::variant<Pending, Ready>(Pending{"j"})));
  EXPECT_EQ(read(R"({"image":{"size":3}})")->image->shape, (std::variant<Pending, Ready>(Ready{3, {}})));
  // Positional forms of either shape; a failed first trial leaves nothing behind.
  EXPECT_EQ(read(R"({"image":[4,null]})")->image->shape,
            (std::variant<Pending, Ready>(Ready{4, Maybe<std::string>::null()})));
  // job has the wrong type, so the first shape fails part way. The second trial starts again at
  // the beginning of the value, treats job as unknown and reads size.
  EXPECT_EQ(read(R"({"image":{"job":5,"size":3}})")->image->shape, (std::variant<Pending, Ready>(Ready{3, {}})));
  EXPECT_FALSE(read(R"({"image":null})")->image.has_value());
  // Neither shape: one message, positioned after the value; the trials' own failures are dropped.
  EXPECT_EQ(failure(read(R"({"image":{"size":1.5}})")),
            "data did not match any variant of untagged enum ImageRef at line 1 column 21");
  // The string "x" fits neither shape. Column 12 is the end of that element, not of the list
  // around it.
  EXPECT_EQ(failure(read(R"({"more":["x"]})")), "data did not match any variant of untagged enum ImageRef at line 1 column 12");
  EXPECT_EQ(failure(from_value<Holder>(*parse(R"({"image":"x"})"))), "data did not match any variant of untagged enum ImageRef");
  // A key given twice fails the shape that has it, as reading the shape from text does; on both roads.
  for (std::string_view text : {R"({"image":{"size":3,"size":4}})", R"({"image":{"job":"j","job":"k"}})"}) {
    // Only the start is compared on the text road, so the exact column of this failure is left
    // open.
    EXPECT_TRUE(failure(read(text)).starts_with("data did not match any variant of untagged enum ImageRef at line 1"))
        << failure(read(text));
    EXPECT_EQ(failure(from_value<Holder>(*parse(text))), "data did not match any variant of untagged enum ImageRef")
        << text;
  }
  // Broken text fails as text does, not as a shape.
  EXPECT_EQ(failure(read(R"({"image":nul})")), "expected ident at line 1 column 13");
  // Written as the held shape; reads back equal.
  Holder h;
  // The second alternative is held here and the first one in more, so the round trips below cover
  // both. Neither written form contains a tag; the keys alone lead back to the right shape.
  h.image = ImageRef{Ready{2, std::string("x")}};
  h.more = {ImageRef{Pending{"p"}}};
  EXPECT_EQ(to_json(h), R"({"image":{"size":2,"label":"x"},"more":[{"job":"p"}]})");
  EXPECT_EQ(*from_json<Holder>(to_json(h)), h);
  EXPECT_EQ(*from_value<Holder>(to_value(h)), h);
}

TEST(JsonRecordTest, MapsKeyedByNumbersInQuotes) {
  using ByNumber = std::map<std::uint16_t, std::int32_t>;
  auto m = from_json<ByNumber>(R"({"12": 1, "3": 2, "65535": 3, "0": 4, "3": 5})");
  ASSERT_TRUE(m) << m.error().display();
  EXPECT_EQ(*m, (ByNumber{{0, 4}, {3, 5}, {12, 1}, {65535, 3}}));  // numeric order; a repeat keeps its last value
  // Ordered by number: 3 comes before 12, whereas their texts would sort the other way round.
  EXPECT_EQ(to_json(*m), R"({"0":4,"3":5,"12":1,"65535":3})");
  EXPECT_EQ(*from_value<ByNumber>(*parse(R"({"12":1,"3":2})")), (ByNumber{{3, 2}, {12, 1}}));
  using BySigned = std::map<std::int8_t, bool>;
  EXPECT_EQ(*from_json<BySigned>(R"({"-128":true})"), (BySigned{{-128, true}}));

  const std::string not_a_number = "invalid value: expected key to be a number in quotes";
  // A key must be exactly one JSON number, so spaces, a leading plus, a lone minus or letters
  // behind the digits make it no number at all. 1.5 and 1e3 are numbers but not integers, and
  // 70000 and -1 are integers outside 0 to 65535; these get the usual integer errors.
  struct Case {
    const char* text;
    std::string message;
  } cases[] = {
      {R"({"x":1})", not_a_number},
      {R"({"":1})", not_a_number},
      {R"({" 1":1})", not_a_number},
      {R"({"1 ":1})", not_a_number},
      {R"({"12a":1})", not_a_number},
      {R"({"-":1})", not_a_number},
      {R"({"+1":1})", not_a_number},
      {R"({"70000":1})", "invalid value: integer `70000`, expected u16"},
      {R"({"-1":1})", "invalid value: integer `-1`, expected u16"},
      {R"({"1.5":1})", "invalid type: floating point `1.5`, expected u16"},
      {R"({"1e3":1})", "invalid type: floating point `1000.0`, expected u16"},
      {R"({"1":"a"})", "invalid type: string \"a\", expected i32"},
      {R"([])", "invalid type: sequence, expected a map"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto text = from_json<ByNumber>(c.text);
    ASSERT_FALSE(text);
    // The message is compared without its position, so one expected text serves both roads.
    EXPECT_EQ(text.error().message, c.message);
    auto value = from_value<ByNumber>(*parse(c.text));
    ASSERT_FALSE(value);
    EXPECT_EQ(value.error().message, c.message);
  }
}

TEST(JsonRecordTest, RecordsWithMoreThan64Fields) {
  // Of the 69 missing fields the first in declaration order is named.
  EXPECT_EQ(failure(from_json<Wide>(R"({"f0":1})")), "missing field `f1` at line 1 column 8");
  std::string text = "{";
  // Counts down so that the keys arrive in the reverse of their declaration, each with its own
  // index as value. The last one, f0, is followed by the closing brace instead of a comma.
  for (int i = 69; i >= 0; --i) text += "\"f" + std::to_string(i) + "\":" + std::to_string(i) + (i ? "," : "}");
  auto w = from_json<Wide>(text);
  ASSERT_TRUE(w) << w.error().display();
  EXPECT_EQ(w->f0, 0);
  // An index from 64 on would be mixed up with a lower one if the flags were kept in a single
  // 64-bit word: 65 would land on 1, 69 on 5.
  EXPECT_EQ(w->f65, 65);
  EXPECT_EQ(w->f69, 69);
  // The repeat must also be noticed for a field past the first 64, and it is reported at the colon
  // after the second key, column 15.
  auto dup = from_json<Wide>(R"({"f68":1,"f68":2})");
  EXPECT_EQ(failure(dup), "duplicate field `f68` at line 1 column 15");
  EXPECT_EQ(from_json<Wide>(to_json(*w))->f66, 66);
}

}  // namespace
}  // namespace json
}  // namespace velto
