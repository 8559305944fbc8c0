/*
 * Stores hand-built catalog text under the discounts key and checks the views made from it: the
 * name per locale, the effective value, the stored order and the kind of error. Two helpers paste
 * the JSON together from raw pieces, so a test can write well-formed presets and broken ones
 * alike. Failures of the text and failures of the store are told apart by the prefix of the error
 * detail.
 */
#include "core/menu/discount_presets.h"

#include <gtest/gtest.h>

#include "core/menu/menu_test_fixture.h"
#include "core/store/store.h"

namespace velto::menu {
namespace {

// One preset's JSON object; `rest` ends it (it holds "name_translations").
std::string preset_json(std::string_view id, std::string_view name, std::string_view dtype, std::string_view value,
                        std::string_view rest = R"("name_translations":null)", bool active = true) {
  // The pieces go in unescaped, so `value` can be any token, such as 12.5, and `rest` can repeat a
  // key already written here.
  return R"({"created_at":"2024-01-01T00:00:00Z","dtype":")" + std::string(dtype) + R"(","id":")" + std::string(id) +
         R"(","is_active":)" + (active ? "true" : "false") + R"(,"name":")" + std::string(name) +
         R"(","org_id":"99999999-9999-4999-8999-999999999999","updated_at":"2024-01-02T00:00:00+02:00","value":)" +
         std::string(value) + "," + std::string(rest) + "}";
}

std::string preset_list(std::initializer_list<std::string> presets) {
  std::string out = "[";
  // `out` starts as the bracket alone, so a size above 1 means an element is already there and a
  // comma is due.
  for (const std::string& p : presets) out += (out.size() > 1 ? "," : "") + p;
  return out + "]";
}

class DiscountPresetsTest : public velto::test::MenuFixture {};

TEST_F(DiscountPresetsTest, TheListInEachLanguage) {
  // The first id is stored in upper case and expected in lower case, because a view prints the
  // parsed UUID and not the stored text.
  const std::string entry = preset_list({
      preset_json("AAAAAAAA-AAAA-4AAA-8AAA-AAAAAAAAAAAA", "Staff", "percentage", "1500",
                  R"("name_translations":{"ar":"موظفين","fr":"Personnel"})"),
      preset_json("bbbbbbbb-bbbb-4bbb-8bbb-bbbbbbbbbbbb", "Happy hour", "percentage", "1250",
                  R"("name_translations":{"en":"Happy hour!","fr":""})"),
      preset_json("cccccccc-cccc-4ccc-8ccc-cccccccccccc", "Loyal", "percentage", "1500",
                  R"("name_translations":null,"value_rate":10)", false),
      preset_json("dddddddd-dddd-4ddd-8ddd-dddddddddddd", "Voucher", "fixed", "2500",
                  R"("name_translations":{"ar-EG":"قسيمة"},"value_rate":null)"),
      preset_json("eeeeeeee-eeee-4eee-8eee-eeeeeeeeeeee", "Odd", "Percentage", "1500"),
  });
  ASSERT_TRUE(store().kv_set(key::discounts, entry));

  const std::string a = "aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa", b = "bbbbbbbb-bbbb-4bbb-8bbb-bbbbbbbbbbbb",
                    c = "cccccccc-cccc-4ccc-8ccc-cccccccccccc", d = "dddddddd-dddd-4ddd-8ddd-dddddddddddd",
                    e = "eeeeeeee-eeee-4eee-8eee-eeeeeeeeeeee";
  // Under ar_EG, "Staff" takes its "ar" text, while "Happy hour" has no Arabic and shows the
  // English translation, not the plain name. "Loyal" has value 1500 but a rate of 10, so 10.0 wins
  // over 15.0. 1250 gives 12.5.
  const std::pair<const char*, std::vector<DiscountView>> golden[] = {
      {"en",
       {{a, "Staff", "percentage", 15.0, true},
        {b, "Happy hour!", "percentage", 12.5, true},
        {c, "Loyal", "percentage", 10.0, false},
        {d, "Voucher", "fixed", 2500.0, true},
        {e, "Odd", "Percentage", 1500.0, true}}},
      {"ar_EG",
       {{a, "موظفين", "percentage", 15.0, true},
        {b, "Happy hour!", "percentage", 12.5, true},
        {c, "Loyal", "percentage", 10.0, false},
        {d, "Voucher", "fixed", 2500.0, true},  // "ar-EG" is not "ar_EG", nor its language
        {e, "Odd", "Percentage", 1500.0, true}}},
      {"fr",
       {{a, "Personnel", "percentage", 15.0, true},
        {b, "Happy hour!", "percentage", 12.5, true},
        {c, "Loyal", "percentage", 10.0, false},
        {d, "Voucher", "fixed", 2500.0, true},
        {e, "Odd", "Percentage", 1500.0, true}}},
  };
  for (const auto& [locale, want] : golden) {
    auto got = list_discounts_core(store(), locale);
    // Has to stop the test on failure, since the next line dereferences the result.
    ASSERT_TRUE(got) << got.error().display();
    EXPECT_EQ(*got, want) << locale;
  }
}

TEST_F(DiscountPresetsTest, AbsentEmptyAndUnreadableEntries) {
  // Runs before the first write, while the entry is still missing: that counts as success with no
  // presets.
  EXPECT_EQ(list_discounts_core(store(), "en").value(), std::vector<DiscountView>{});
  ASSERT_TRUE(store().kv_set(key::discounts, " [ ] "));
  EXPECT_EQ(list_discounts_core(store(), "en").value(), std::vector<DiscountView>{});

  const std::string id = "aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa";
  // Placed ahead of a bad preset in several lists below, so their failure shows that one bad
  // element sinks the readable ones too.
  const std::string good = preset_json(id, "Ok", "fixed", "1");
  // The last text keeps the good preset from `dtype` onwards and puts a creation time that is no
  // date in front of it.
  const std::string unreadable[] = {
      "",
      "{}",
      "[" + good + "] x",
      preset_list({good, preset_json(id, "Bad", "fixed", "12.5")}),
      preset_list(
          {good, preset_json(id, "Bad", "fixed", "1", R"("name_translations":null,"is_active":true)")}),  // a key twice
      preset_list({good, preset_json(id, "Bad", "fixed", "1", R"("other":1)")}),  // no name_translations
      preset_list({good, preset_json("not-a-uuid", "Bad", "fixed", "1")}),
      preset_list({good, preset_json(id, "Bad", "fixed", "1", R"("name_translations":null,"value_rate":"0.1")")}),
      preset_list({R"({"created_at":"yesterday")" + good.substr(good.find(R"(,"dtype")"))}),
  };
  for (const std::string& text : unreadable) {
    ASSERT_TRUE(store().kv_set(key::discounts, text));
    auto got = list_discounts_core(store(), "en");
    ASSERT_FALSE(got) << text;
    EXPECT_EQ(got.error().kind, ErrorKind::internal);
    EXPECT_TRUE(got.error().detail.starts_with("json: ")) << got.error().detail;
    // The parser is tried alone on the same text, which ties the failure to the text and not to
    // the store.
    EXPECT_FALSE(parse_catalog_discounts(text)) << text;
  }
  // Left until the end because the cases above need working reads. The stored text is still
  // unreadable here, yet the error is the store's, as the read fails before any parsing.
  break_kv_reads();
  auto failed = list_discounts_core(store(), "en");
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().detail.starts_with("db: ")) << failed.error().detail;
}

}  // namespace
}  // namespace velto::menu
