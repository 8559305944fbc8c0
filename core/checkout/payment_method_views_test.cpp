/*
 * Exercises the terminal's payment list and look-ups against a store file in a temporary
 * directory. SetUp seeds three methods, and the scope test then adds availability rows one after
 * another, each expectation resting on the rows written so far. The look-up test feeds texts
 * through the kv row that holds the suggested cash.
 */
#include "core/checkout/payment_method_views.h"

#include <gtest/gtest.h>

#include "core/schema/migrate.h"
#include "testing/manual_clock.h"
#include "testing/temp_dir.h"

namespace velto::checkout {
namespace {

constexpr std::string_view kA = "00000000-0000-4000-8000-00000000000a";
constexpr std::string_view kB = "00000000-0000-4000-8000-00000000000b";

class PaymentMethodViewsTest : public ::testing::Test {
 protected:
  velto::testing::ManualClock clock;
  velto::testing::TempDir dir;
  // Its file lies in dir, and open_store takes the clock, so both are declared earlier; members
  // are destroyed in reverse order, which lets go of this handle first.
  std::shared_ptr<store::Store> store = schema::open_store(dir.file("store.db"), clock).value();

  void SetUp() override {
    // The first method fills each field the views show, the second has only an id and a name and
    // still counts as active, and the third is switched off and must not appear.
    ASSERT_TRUE(store->kv_set(
        "catalog:payment_methods",
        R"([{"id":")" + std::string(kA) + R"(","name":"Cash","is_cash":true,"icon":"cash","color":"#0a0",)"
        R"("label_translations":{"en":"Cash","ar":"نقدي"}},)"
        R"({"id":")" + std::string(kB) + R"(","name":"Card"},)"
        R"({"id":"00000000-0000-4000-8000-00000000000c","name":"Old","is_active":false}])"));
  }
  // The id is that of the branch, user or device, while the scope stands inside the data. The lock
  // ends with this helper, before the next read of the store.
  void row(std::string_view id, std::string_view data) {
    auto locked = store->store_lock();
    ASSERT_TRUE(locked.conn().execute(
        "INSERT OR REPLACE INTO sync_rows(type, id, branch_id, seq, data) VALUES ('payment_availability', ?1, 'BR', 1, ?2)",
        id, data));
  }
  // ASSERT macros need a void function, so a failed read is recorded with EXPECT and an empty list
  // is returned in place of the missing value.
  std::vector<std::string> offered(const menu::PaymentScopeIds& ids) {
    auto views = branch_payment_methods(*store, "en", ids);
    EXPECT_TRUE(views) << views.error().display();
    std::vector<std::string> out;
    for (const PaymentMethodView& v : views.value_or(std::vector<PaymentMethodView>{})) out.push_back(v.id);
    return out;
  }
};

TEST_F(PaymentMethodViewsTest, ActiveMethodsInTheLocaleInCatalogOrder) {
  auto ar = build_payment_method_views(*store, "ar");
  ASSERT_TRUE(ar) << ar.error().display();
  EXPECT_EQ(*ar, (std::vector<PaymentMethodView>{{std::string(kA), "نقدي", true, "cash", "#0a0"},
                                                 {std::string(kB), "Card", false, "", ""}}));
  EXPECT_EQ(build_payment_method_views(*store, "fr").value().at(0).name, "Cash");  // no French: the English
}

TEST_F(PaymentMethodViewsTest, TheScopesThatHaveAListNarrowTheOffer) {
  using Ids = std::vector<std::string>;
  const menu::PaymentScopeIds here{"BR", "U1", "D1"};
  EXPECT_EQ(offered(here), (Ids{std::string(kA), std::string(kB)}));  // no availability rows: all
  row("BR", R"({"scope":"branch","payment_method_ids":[")" + std::string(kA) + R"(",")" + std::string(kB) + R"("]})");
  row("D1", R"({"scope":"device","payment_method_ids":[")" + std::string(kB) + R"("]})");
  // The lists are intersected: the branch allows both methods and the device only the second,
  // which leaves the second.
  EXPECT_EQ(offered(here), (Ids{std::string(kB)}));
  row("U1", R"({"scope":"device","payment_method_ids":[]})");  // another scope's row restricts nothing
  EXPECT_EQ(offered(here), (Ids{std::string(kB)}));
  row("U1", R"({"scope":"user","payment_method_ids":[]})");  // an empty user list offers none
  EXPECT_EQ(offered(here), Ids{});
  EXPECT_EQ(offered({}), (Ids{std::string(kA), std::string(kB)}));  // signed out: not restricted
}

TEST_F(PaymentMethodViewsTest, LookUpsOfTheTerminal) {
  // The absent case has to come first, because the loop overwrites the row but does not delete it.
  // The last text exceeds the signed 64-bit maximum, 9223372036854775807, and gives 0 instead of a
  // clamped value.
  const std::pair<std::optional<std::string>, std::int64_t> cash[] = {
      {std::nullopt, 0}, {"12.5", 0}, {"1250", 1250}, {"+81", 81},  {"-40", -40}, {"+-4", 0},
      {"", 0},           {"+", 0},    {" 5", 0},      {"99999999999999999999", 0},
  };
  for (const auto& [text, want] : cash) {
    SCOPED_TRACE(text.value_or("<absent>"));
    if (text) {
      ASSERT_TRUE(store->kv_set("shift:suggested_open_cash", *text));
    }
    EXPECT_EQ(suggested_opening_cash_minor(*store).value(), want);
  }
  EXPECT_EQ(optional_payment_method_name(*store, std::string(kA)), "Cash");
  EXPECT_EQ(optional_payment_method_name(*store, "00000000-0000-4000-8000-0000000000ff"), std::nullopt);
  EXPECT_EQ(optional_payment_method_name(*store, std::nullopt), std::nullopt);
  EXPECT_EQ(payment_method_unavailable_error().display(), "invalid: payment_method: payment method not available here");
}

}  // namespace
}  // namespace velto::checkout
