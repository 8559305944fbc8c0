#include "core/menu/payment_methods.h"

#include <gtest/gtest.h>

#include "base/json/json.h"
#include "core/core_test_fixture.h"
#include "testing/manual_clock.h"

namespace velto::menu {
namespace {

std::vector<json::Value> elements(std::string_view text) { return json::parse_json_value_list(text).value(); }

TEST(PaymentMethodsTest, EntriesAreReadLeniently) {
  const auto got = read_payment_method_entries(elements(R"([
    {"id":"m1","name":"Cash"},
    {"id":"m2","name":""},
    {"id":7,"name":"Card"},
    {"name":"No id"},
    "not an object",
    ["m3","Positional"],
    {"id":"m4","name":"Card","is_cash":"true","is_active":0,"created_at":""},
    {"id":"m5","name":"Wallet","is_cash":true,"is_active":false,"created_at":"2024-01-02T03:04:05Z",
     "label_translations":{"ar":"محفظة"},"icon":null,"display_order":3},
    {"id":"m6","name":"Gift","label_translations":null}
  ])"));
  const std::vector<CachedPaymentMethod> want = {
      {.id = "m1", .name = "Cash"},
      {.id = "m4", .name = "Card"},  // a text "true" is not a boolean; 0 is not false
      {.id = "m5",
       .name = "Wallet",
       .created_at = "2024-01-02T03:04:05Z",
       .is_cash = true,
       .is_active = false,
       .label_translations = json::parse(R"({"ar":"محفظة"})").value()},
      {.id = "m6", .name = "Gift"},
  };
  EXPECT_EQ(got, want);
}

TEST(PaymentMethodsTest, AvailabilityListsNarrowTheCandidates) {
  const std::vector<std::string> candidates = {"Cash", "Card", "Wallet"};
  using List = std::optional<std::vector<std::string>>;
  auto some = [](std::initializer_list<std::string> ids) { return List(std::vector<std::string>(ids)); };
  struct Case {
    List branch, user, device;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, std::nullopt, candidates},  // no rows: no limit
      {some({}), some({"Cash"}), std::nullopt, {}},           // an empty list admits nothing
      {some({"Wallet", "Cash"}), std::nullopt, some({"Cash", "Card", "Wallet"}), {"Cash", "Wallet"}},
      {some({"card", "Cash "}), std::nullopt, std::nullopt, {}},  // byte for byte
      {std::nullopt, some({"Card"}), some({"Card", "Cash"}), {"Card"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(available_payment_methods(candidates, c.branch, c.user, c.device), c.want);
  }
}

TEST(PaymentMethodsTest, LabelsComeFromTheMatchingMethodsTranslations) {
  const auto methods = read_payment_method_entries(elements(R"([
    {"id":"m1","name":"Cash","label_translations":{"en":"Cash","ar":"نقدي","ar-EG":"كاش"}},
    {"id":"m2","name":"bank_transfer","label_translations":{"fr":"Virement"}},
    {"id":"m3","name":"Card","label_translations":{"en":""}}
  ])"));
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {" cash ", "ar-EG", "كاش"},          // trimmed, case ignored, full tag first
      {"CASH", "ar-SA", "نقدي"},           // then the language part
      {"Cash", "de", "Cash"},              // then English
      {"bank_transfer", "ar", "Bank transfer"},  // no usable translation: derived from the code
      {"card", "en", "Card"},              // an empty translation does not count
      {"mobile-wallet", "en", "Mobile wallet"},  // no such method
      {"", "en", ""},
  };
  for (const auto& [code, locale, want] : cases) {
    EXPECT_EQ(lookup_payment_method_label(methods, code, locale), want) << code << " " << locale;
  }
}

TEST(PaymentMethodsTest, TheResolverReadsTheCoresCacheAndLocale) {
  testing::ManualClock clock;
  testing::ManualSleeper sleeper(clock);
  auto core = velto::test::make_test_core(clock, sleeper, {.locale = "ar"})
                  .value();
  auto label = payment_label_resolver(core->store_ptr(), [weak = std::weak_ptr<Core>(core)] {
    auto c = weak.lock();
    return c ? c->current_locale() : std::string("en");
  });
  EXPECT_EQ(label("cash"), "Cash");  // nothing cached yet
  EXPECT_TRUE(cached_payment_methods(core->store()).empty());

  ASSERT_TRUE(core->store().kv_set("catalog:payment_methods",
                                  R"([{"id":"m1","name":"cash","is_cash":true,"label_translations":{"ar":"نقدي"}}])"));
  EXPECT_EQ(label("cash"), "نقدي");
  ASSERT_TRUE(core->store().kv_set("catalog:payment_methods", R"({"id":"m1","name":"cash"})"));  // not a list
  EXPECT_TRUE(cached_payment_methods(core->store()).empty());
  core.reset();
  EXPECT_EQ(label("cash"), "Cash");
}

}  // namespace
}  // namespace velto::menu
