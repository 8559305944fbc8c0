/*
 * Checks the discount rules mostly through tables: each row names a situation, gives the inputs
 * and states the whole expected result. The helpers dec, preset, rec and req keep rows short by
 * building the optional-heavy structs. Separate tests cover the capability words, a percentage too
 * large for its integer type, and the round trip between kinds and their words.
 */
#include "rules/discount.h"

#include <gtest/gtest.h>

namespace velto::rules {
namespace {

// Text that doesn't parse turns into a default Decimal instead of failing the test, so the
// literals in the tables have to be valid numbers.
Decimal dec(std::string_view text) { return Decimal::parse(text).value_or(Decimal()); }

std::optional<PresetValue> preset(std::optional<std::string> dtype, std::string_view value) {
  return PresetValue{std::move(dtype), dec(value)};
}

using Amount = std::optional<DiscountAmount>;
// Stands for an empty value in every optional column, whatever its type: no preset, no amount, no
// percent or no result.
constexpr auto none = std::nullopt;

TEST(DiscountAmountTest, Examples) {
  struct Case {
    const char* name;
    std::string kind;
    std::optional<PresetValue> preset;
    std::optional<std::int64_t> amount, percent;
    std::int64_t base;
    Amount expected;
  };
  // Three rows show the order of steps. A preset of 0.12345 is 1234.5 basis points, which rounds
  // to the even 1234 before the base is applied. "Percentage" with a capital isn't the known word,
  // so its 10 is taken as 10 minor units. In the last row the typed 5 and 5 don't help, because a
  // preset kind reads the preset alone.
  const Case cases[] = {
      {"manual percent", "manual_percent", none, none, 1250, 999, DiscountAmount{125, 1250}},
      {"manual percent cut to 100 %", "manual_percent", none, none, 20000, 999, DiscountAmount{999, 10000}},
      {"manual percent none given", "manual_percent", none, none, none, 999, DiscountAmount{0, 0}},
      {"manual percent below 0", "manual_percent", none, none, -5, 999, DiscountAmount{0, 0}},
      {"manual percent negative base", "manual_percent", none, none, 5000, -999, DiscountAmount{-500, 5000}},
      {"manual amount above base", "manual_amount", none, 7000, none, 5000, DiscountAmount{5000, none}},
      {"manual amount negative", "manual_amount", none, -10, none, 5000, DiscountAmount{0, none}},
      {"manual amount negative base", "manual_amount", none, 50, none, -100, DiscountAmount{0, none}},
      {"manual kind ignores a preset", "manual_amount", preset("percentage", "0.5"), 10, none, 1000,
       DiscountAmount{10, none}},
      {"fixed half to even down", "preset", preset("fixed", "2500.5"), none, none, 10000, DiscountAmount{2500, none}},
      {"fixed half to even up", "preset", preset("fixed", "2501.5"), none, none, 10000, DiscountAmount{2502, none}},
      {"fixed above base", "preset", preset("fixed", "20000"), none, none, 10000, DiscountAmount{10000, none}},
      {"no dtype reads as fixed", "preset", preset(none, "300"), none, none, 10000, DiscountAmount{300, none}},
      {"percentage fraction", "preset", preset("percentage", "0.1"), none, none, 10000, DiscountAmount{1000, 1000}},
      {"percentage percent", "preset", preset("percentage", "10"), none, none, 10000, DiscountAmount{1000, 1000}},
      {"percentage half to even", "preset", preset("percentage", "0.12345"), none, none, 10000,
       DiscountAmount{1234, 1234}},
      {"percentage amount half away", "preset", preset("percentage", "0.125"), none, none, 999,
       DiscountAmount{125, 1250}},
      {"percentage exactly 1 is 100 %", "preset", preset("percentage", "1"), none, none, 999,
       DiscountAmount{999, 10000}},
      {"percentage above 100 % clamped", "preset", preset("percentage", "150"), none, none, 999,
       DiscountAmount{999, 10000}},
      {"percentage word is exact", "preset", preset("Percentage", "10"), none, none, 10000, DiscountAmount{10, none}},
      {"any other kind uses the preset", "loyalty", preset("fixed", "5"), none, none, 10000, DiscountAmount{5, none}},
      {"other kind without preset", "preset", none, 5, 5, 10000, none},
  };
  for (const auto& c : cases) {
    // The row's name is printed on a mismatch, since the line number is the same for the whole
    // table.
    EXPECT_EQ(discount_amount_minor(c.kind, c.preset, c.amount, c.percent, c.base), c.expected) << c.name;
  }
}

TEST(ParseDiscountKindTest, Capabilities) {
  // A preset passes both figures through as given, and the next check shows that missing ones stay
  // empty instead of becoming 0.
  EXPECT_EQ(parse_discount_kind("preset", 100, 500), (CapabilityRequest{.capability = "orders.discount.preset", .amount_minor = 100, .percent_bps = 500}));
  EXPECT_EQ(parse_discount_kind("preset", none, none), (CapabilityRequest{.capability = "orders.discount.preset"}));
  // The missing amount becomes 0 because it is this kind's own figure, while the 300 is carried
  // along untouched.
  EXPECT_EQ(parse_discount_kind("manual_amount", none, 300),
            (CapabilityRequest{.capability = "orders.discount.manual_amount", .amount_minor = 0, .percent_bps = 300}));
  // The typed amount of 100 is dropped: a manual percent is weighed by its percentage alone, here
  // 0 because none was given.
  EXPECT_EQ(parse_discount_kind("manual_percent", 100, none),
            (CapabilityRequest{.capability = "orders.discount.manual_percent", .percent_bps = 0}));
  // Near misses of real words: wrong case, a trailing space, nothing at all, a shortened word and
  // one letter too many.
  for (std::string_view bad : {"Preset", "preset ", "", "manual", "manual_percents"}) {
    EXPECT_EQ(parse_discount_kind(bad, 1, 1), std::nullopt) << bad;
  }
}

TEST(DiscountActOfOrderTest, Table) {
  using K = DiscountKind;
  struct Case {
    const char* name;
    RecordedDiscount rec;
    std::optional<PresetValue> override_preset;
    std::optional<DiscountRequest> expected;
  };
  // Takes the capability from discount_capability, so these rows check the chosen kind and
  // figures; the spelled-out capability texts are checked in other tests.
  auto req = [](K k, std::optional<std::int64_t> amount, std::optional<std::int64_t> percent) {
    return DiscountRequest{k, std::string(discount_capability(k)), amount, percent};
  };
  // Fills RecordedDiscount by position, so the arguments must follow its field order. dtype and
  // kind have the same type, and swapping them would still compile.
  auto rec = [](std::optional<std::int32_t> amount, std::optional<std::int32_t> percent,
                std::optional<std::string> dtype, std::optional<std::string> kind, std::optional<std::string> value,
                bool has_preset) {
    return RecordedDiscount{amount, percent, std::move(dtype), std::move(kind),
                            value ? std::optional<Decimal>(dec(*value)) : std::nullopt, has_preset};
  };
  // The rows follow the choices in discount_act_of_order. The kind "coupon" is unknown, so the
  // named preset decides and its fixed 300 becomes the amount. A manual_percent record with amount
  // 120 yields 0 percent and no amount, as that kind reports only its percentage. The override to
  // 20 percent gives 2000 basis points, and nothing of the recorded fixed 300 remains. A
  // dtype-less override of 15 leaves no sign of a discount, so there is no act.
  const Case cases[] = {
      {"manual amount", rec(300, none, none, "manual_amount", none, false), none, req(K::manual_amount, 300, none)},
      {"percentage without kind", rec(none, none, "percentage", none, "15", false), none,
       req(K::manual_percent, none, 1500)},
      {"nothing at all", rec(none, none, none, none, none, false), none, none},
      {"zero amount is no amount", rec(0, none, none, "manual_amount", none, false), none, none},
      {"zero percentage value", rec(none, none, "percentage", none, "0", false), none, none},
      {"fixed without kind", rec(none, none, "fixed", none, "250.5", false), none, req(K::manual_amount, 250, none)},
      {"fixed negative value", rec(none, none, "fixed", "manual_amount", "-4", true), none,
       req(K::manual_amount, 0, none)},
      {"amount without dtype or kind", rec(80, none, none, none, none, false), none, req(K::manual_amount, 80, none)},
      {"recorded percent wins", rec(none, 700, "percentage", none, "15", false), none,
       req(K::manual_percent, none, 700)},
      {"manual percent kind without percent", rec(120, none, none, "manual_percent", none, false), none,
       req(K::manual_percent, none, 0)},
      {"preset kind percentage", rec(500, none, "percentage", "preset", "0.1", true), none,
       req(K::preset, 500, 1000)},
      {"preset percentage without amount", rec(none, none, "percentage", "preset", "12.5", true), none,
       req(K::preset, none, 1250)},
      {"named preset, unknown kind", rec(none, none, "fixed", "coupon", "300", true), none,
       req(K::preset, 300, none)},
      {"named preset, fixed value 0", rec(none, none, "fixed", none, "0", true), none, req(K::preset, none, none)},
      {"named preset, no dtype", rec(none, 900, none, none, none, true), none, req(K::preset, none, none)},
      {"preset kind without preset", rec(none, none, "fixed", "preset", "40", false), none, req(K::preset, 40, none)},
      {"manual kind beats the preset", rec(none, none, "percentage", "manual_percent", "5", true), none,
       req(K::manual_percent, none, 500)},
      {"override replaces dtype and value", rec(none, none, "fixed", none, "300", true),
       preset("percentage", "20"), req(K::preset, none, 2000)},
      {"override without dtype", rec(none, none, "percentage", none, "15", false), preset(none, "15"), none},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(discount_act_of_order(c.rec, c.override_preset), c.expected) << c.name;
  }
}

// The value is above zero, so the sale still counts as discounted and an act comes back; only its
// percentage falls to 0. With no kind recorded, the percentage dtype is what selects
// manual_percent.
TEST(DiscountActOfOrderTest, PercentOutOfRangeReadsAsZero) {
  RecordedDiscount rec;
  rec.dtype = "percentage";
  rec.value = dec("10000000000000000000000000");  // its basis points have no int64 form
  EXPECT_EQ(discount_act_of_order(rec),
            (DiscountRequest{DiscountKind::manual_percent, "orders.discount.manual_percent", none, 0}));
}

TEST(DiscountKindTest, Words) {
  for (DiscountKind k : {DiscountKind::preset, DiscountKind::manual_amount, DiscountKind::manual_percent}) {
    // Going to the word and back must return the same kind, which also proves that no two kinds
    // share a word.
    EXPECT_EQ(discount_kind_from_word(discount_kind_word(k)), k);
  }
  // One capital letter is enough to lose the match.
  EXPECT_EQ(discount_kind_from_word("manual_Amount"), std::nullopt);
}

}  // namespace
}  // namespace velto::rules
