#include "core/ledger_ops/last_item_config.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/menu/item_alone.h"
#include "core/menu/menu_item_view.h"
#include "core/schema/migrate.h"
#include "testing/generated_catalog.h"
#include "testing/manual_clock.h"
#include "testing/temp_dir.h"

namespace velto::ledger_ops {
namespace {

struct Sold {
  std::string raw;
  std::string created_at = "2026-12-18T10:00:00Z";
  std::string origin = "local";
  std::string status = "completed";
  std::string device_code;
};

std::string line(std::string_view extra) {
  return R"({"menu_item_id":"latte","size_label":"Large","addons":[{"addon_item_id":"oat","quantity":2}])" +
         std::string(extra) + "}";
}
std::string order(std::string_view lines) { return R"({"items":[)" + std::string(lines) + "]}"; }

class LastItemConfigTest : public ::testing::Test {
 protected:
  velto::testing::ManualClock clock;
  velto::testing::TempDir dir;
  std::shared_ptr<store::Store> store = schema::open_store(dir.file("ledger.db"), clock).value();
  menu::MenuSlot slot;

  LastItemConfigTest() {
    menu::SharedMenu m;
    m.locale = "en";
    menu::MenuItemView latte{.id = "latte", .name = "Latte"};
    latte.sizes = {{.id = "s1", .label = "Large", .is_active = true},
                   {.id = "s2", .label = "Small", .is_active = false},
                   {.id = "s3", .label = " ONE_SIZE ", .is_active = true}};
    latte.optional_fields = {{.id = "shot", .name = "Extra shot", .is_active = true},
                             {.id = "decaf", .name = "Decaf", .is_active = false}};
    m.items = {latte, menu::MenuItemView{.id = "tea", .name = "Tea"}};
    m.addons = {{.id = "oat", .name = "Oat milk", .is_active = true},
                {.id = "soy", .name = "Soy milk", .is_active = false},
                {.id = "nameless", .name = "", .is_active = true}};
    menu::index_menu_items(m);
    slot.store(std::make_shared<const menu::SharedMenu>(std::move(m)), slot.find("en").generation);
  }

  // A generated catalog of 6 items and 3 add-ons stored, and a sale of item 3 in size M with add-on 1.
  velto::testing::GeneratedCatalog store_small_catalog_and_item_3_sold() {
    auto catalog = velto::testing::generate_catalog(
        {.items = 6, .modifier_groups = 0, .combos = 0, .categories = 2, .addons = 3, .deals = 0, .discounts = 0});
    EXPECT_TRUE(store->kv_set_batch(catalog.entries()));
    put({{R"({"items":[{"menu_item_id":")" + velto::testing::item_id(3) +
          R"(","size_label":"M","addons":[{"addon_item_id":")" + velto::testing::addon_id(1) + R"("}]}]})"}},
        "");
    return catalog;
  }

  void put(const std::vector<Sold>& sold, std::string_view device_code) {
    EXPECT_TRUE(store->kv_delete("device_code"));
    if (!device_code.empty()) {
      EXPECT_TRUE(store->kv_set("device_code", device_code));
    }
    auto locked = store->store_lock();
    EXPECT_TRUE(locked.conn().exec("DELETE FROM ledger_orders"));
    int n = 0;
    for (const Sold& s : sold) {
      ++n;
      EXPECT_TRUE(locked.conn().execute(
          "INSERT INTO ledger_orders(okey, branch_id, till_id, status, payment_method, created_at, device_code, raw, "
          "origin, local_updated_at) VALUES(?1, 'b1', 't1', ?2, 'cash', ?3, ?4, ?5, ?6, ?7)",
          "o" + std::to_string(n), s.status, s.created_at, s.device_code, s.raw, s.origin, n));
    }
  }
  std::optional<LastItemConfig> last(const std::vector<Sold>& sold, std::string_view item = "latte",
                                     std::string_view device_code = "") {
    put(sold, device_code);
    return last_item_config(*store, slot, menu::MenuSources{.store = *store}, item, "en");
  }
  std::optional<std::string> summary(const std::vector<Sold>& sold, std::string_view device_code = "") {
    auto c = last(sold, "latte", device_code);
    return c ? std::optional<std::string>(c->summary) : std::nullopt;
  }
};

TEST_F(LastItemConfigTest, TheLastPlainSaleOfTheItemStillOfferedMakesTheLabel) {
  const std::string older = order(line(R"(,"optional_field_ids":["shot","decaf"])"));
  const std::string newer =
      order(line(R"(,"combo_line_id":"c1")") + "," + line(R"(,"staff_drink":{"id":"d"})") + "," +
            line(R"(,"is_reward":true)") + "," + line(R"(,"staff_drink_id":"d")") + "," + line(R"(,"combo":{"id":"x"})"));
  auto c = last({{older, "2026-12-18T09:00:00Z"}, {newer, "2026-12-18T10:00:00Z"}});
  ASSERT_TRUE(c);
  EXPECT_EQ(*c, (LastItemConfig{.size_label = "Large",
                                .addons = {{"oat", 2}},
                                .optional_field_ids = {"shot"},
                                .summary = "Large · Oat milk ×2 · Extra shot",
                                .label = "Last: Large · Oat milk ×2 · Extra shot"}));

  // Null members do not make a line special; the last qualifying line of the order counts.
  EXPECT_EQ(summary({{order(line(R"(,"combo":null,"staff_drink_id":null,"is_reward":false)"))}}), "Large · Oat milk ×2");
  EXPECT_EQ(summary({{order(line("") + R"(,{"menu_item_id":"latte","size_label":"Large"})")}}), "Large");
}

TEST_F(LastItemConfigTest, OnlyWhatTheItemStillOffersIsKept) {
  struct Case {
    const char* what;
    std::string line;
    std::optional<std::string> summary;
  };
  const Case cases[] = {
      {"a size no longer available goes, the add-ons stay",
       R"({"menu_item_id":"latte","size_label":"Small","addons":[{"addon_item_id":"oat","quantity":1}]})", "Oat milk"},
      {"nothing left", R"({"menu_item_id":"latte","size_label":"Small","addons":[{"addon_item_id":"soy"}]})",
       std::nullopt},
      {"one size and nameless add-ons count for nothing",
       R"({"menu_item_id":"latte","size_label":" ONE_SIZE ","addons":[{"addon_item_id":"nameless"}]})", std::nullopt},
      {"quantities below 1 or not whole count as 1",
       R"({"menu_item_id":"latte","addons":[{"addon_item_id":"oat","quantity":0},{"addon_item_id":"oat","quantity":2.5},{"quantity":3}]})",
       "Oat milk · Oat milk"},
      {"optional fields from the optionals objects",
       R"({"menu_item_id":"latte","optionals":[{"optional_field_id":"shot"},{"optional_field_id":"gone"}]})",
       "Extra shot"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(summary({{order(c.line)}}), c.summary);
  }
  // A plain item sold before with nothing to repeat, and an item the menu does not have.
  EXPECT_FALSE(last({{R"({"items":[{"menu_item_id":"tea"}]})"}}, "tea"));
  EXPECT_FALSE(last({{R"({"items":[{"menu_item_id":"mocha","size_label":"Large"}]})"}}, "mocha"));
}

TEST_F(LastItemConfigTest, WhichOrdersCountAndInWhichOrder) {
  const std::string large = order(R"({"menu_item_id":"latte","size_label":"Large"})");
  const std::string oat = order(R"({"menu_item_id":"latte","addons":[{"addon_item_id":"oat"}]})");
  // Voided and cancelled sales never count; a peer's sale counts only by this terminal's code.
  EXPECT_EQ(summary({{large, "2026-12-18T09:00:00Z"},
                     {oat, "2026-12-18T10:00:00Z", "local", "voided"},
                     {oat, "2026-12-18T10:00:00Z", "local", "cancelled"},
                     {oat, "2026-12-18T11:00:00Z", "server", "completed", "T2"}}),
            "Large");
  EXPECT_EQ(summary({{large, "2026-12-18T09:00:00Z"}, {oat, "2026-12-18T11:00:00Z", "server", "completed", "T2"}}, "T2"),
            "Oat milk");
  // Newest by the instant, not the text: 12:00+02:00 is 10:00Z, before 10:30Z.
  EXPECT_EQ(summary({{large, "2026-12-18T10:30:00Z"}, {oat, "2026-12-18T12:00:00+02:00"}}), "Large");
  // An order whose "items" is empty reads its "local_items"; one that is not JSON is passed over.
  EXPECT_EQ(summary({{large, "2026-12-18T09:00:00Z"},
                     {R"({"items":[],"local_items":[{"menu_item_id":"latte","addons":[{"addon_item_id":"oat"}]}]})",
                      "2026-12-18T10:00:00Z"},
                     {R"({"items":[{"menu_item_id":"latte")", "2026-12-18T11:00:00Z"}}),
            "Oat milk");
}

// Without a menu built, a read answers from the item's own catalog entries, exactly as the menu
// built afterwards answers, and builds none (a sync call of the sell screen).
TEST_F(LastItemConfigTest, WithoutAMenuTheItemAloneAnswersAsTheBuiltMenuDoes) {
  using velto::testing::addon_id;
  using velto::testing::item_id;
  const auto catalog = velto::testing::generate_catalog(
      {.items = 12, .modifier_groups = 0, .combos = 0, .categories = 2, .addons = 6, .deals = 0, .discounts = 0});
  const menu::MenuSources sources{.store = *store};
  const std::string sold = item_id(3);
  // Size "M", the optional field of item 3, add-on 1, add-on 5 (inactive) and add-on 2 three times.
  auto sale_of = [&](const std::string& id, const std::string& optional) {
    return R"({"items":[{"menu_item_id":")" + id + R"(","size_label":"M","optional_field_ids":[")" + optional +
           R"("],"addons":[{"addon_item_id":")" + addon_id(1) + R"("},{"addon_item_id":")" + addon_id(5) +
           R"("},{"addon_item_id":")" + addon_id(2) + R"(","quantity":3}]}]})";
  };
  auto upper = [](std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
  };
  auto replace = [](std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
  };
  // The item's own id member (its first in the list: the members are in key order, the nested
  // "pricing" with the same id comes after it).
  const std::string head = R"("id":")" + sold + R"(")";

  struct Case {
    const char* what;
    std::string menu_items = "";
    std::string addons = "";
    std::string categories = "";
    std::string item = "";
    std::string locale = "en";
    std::optional<std::string> summary;
  };
  const std::string broken_addon = R"({"id":")" + addon_id(1) + R"(","name":"No type"},)";
  const std::string inactive_first =
      R"({"id":")" + upper(addon_id(2)) +
      R"(","name":"Old","addon_type":"milk","default_price":5,"is_active":false},)";
  const Case cases[] = {
      {.what = "the item sold with a size, add-ons and an optional field",
       .summary = "M · Addon 1 · Addon 2 ×3 · Extra shot"},
      {.what = "in Arabic", .locale = "ar", .summary = "M · ع Addon 1 · ع Addon 2 ×3 · شوت إضافي"},
      {.what = "an item never sold", .item = item_id(4)},
      {.what = "ids stored in capitals",
       .menu_items = replace(catalog.menu_items, head, R"("id":")" + upper(sold) + "\""),
       .addons = replace(catalog.addons, R"("id":")" + addon_id(1), R"("id":")" + upper(addon_id(1))),
       .summary = "M · Addon 1 · Addon 2 ×3 · Extra shot"},
      {.what = "the item since removed from the menu",
       .menu_items = replace(catalog.menu_items, head, R"("deleted_at":"2026-12-01T00:00:00Z",)" + head),
       .summary = std::nullopt},
      {.what = "an unreadable add-on entry is passed over, an inactive first entry of an id hides a later one",
       .addons = replace(catalog.addons, "[", "[" + broken_addon + inactive_first),
       .summary = "M · Addon 1 · Extra shot"},
      {.what = "a list broken after the item fails the whole menu",
       .menu_items = catalog.menu_items.substr(0, catalog.menu_items.size() - 1)},
      {.what = "an add-on list that is no array", .addons = R"({"id":1})"},
      {.what = "categories that do not read", .categories = R"([{"id":"x"}])"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(store->kv_set_batch(catalog.entries()));
    if (!c.menu_items.empty()) {
      ASSERT_TRUE(store->kv_set("catalog:menu_items", c.menu_items));
    }
    if (!c.addons.empty()) {
      ASSERT_TRUE(store->kv_set("catalog:addons", c.addons));
    }
    if (!c.categories.empty()) {
      ASSERT_TRUE(store->kv_set("catalog:categories", c.categories));
    }
    slot.invalidate();
    // The optional field of item 3 as the catalog holds it ("none" when the list does not read).
    std::string optional = "none";
    if (auto items = menu::load_catalog_items(*store, "en"); items && items->size() > 3) {
      optional = (*items)[3].optional_fields.at(0).id;
    }
    put({{sale_of(sold, optional)}}, "");
    const std::string item = c.item.empty() ? sold : c.item;

    const auto alone = last_item_config(*store, slot, sources, item, c.locale);
    EXPECT_EQ(slot.current(), nullptr);  // nothing was built for it
    EXPECT_EQ(alone ? std::optional<std::string>(alone->summary) : std::nullopt, c.summary);
    if (alone) {
      EXPECT_NE(alone->label.find(alone->summary), std::string::npos);
    }
    EXPECT_EQ(last_item_config(*store, slot, sources, item, c.locale), alone);  // a later read, still none built

    auto built = menu::load_menu_items(slot, c.locale, sources);
    if (!built) {
      EXPECT_EQ(alone, std::nullopt);
      continue;
    }
    ASSERT_NE(slot.current(), nullptr);
    EXPECT_EQ(last_item_config(*store, slot, sources, item, c.locale), alone);  // from the built menu
  }
}

// Without a menu the kept index of a list answers while the list's write tag is the one read with
// its text: every write, however made, gives the next call the new text, and so does a store
// emptied by the reconfigure's wipe (which empties the tags too) or one that keeps no tags.
TEST_F(LastItemConfigTest, WithoutAMenuTheAnswerFollowsEveryWriteOfTheLists) {
  using velto::testing::item_id;
  const auto catalog = store_small_catalog_and_item_3_sold();
  const menu::MenuSources sources{.store = *store};
  slot.invalidate();
  auto summary_now = [&] {
    auto c = last_item_config(*store, slot, sources, item_id(3), "en");
    EXPECT_EQ(slot.current(), nullptr);
    return c ? c->summary : std::string("(none)");
  };
  EXPECT_EQ(summary_now(), "M · Addon 1");
  const auto kept = slot.item_indexes().get(1);
  EXPECT_EQ(summary_now(), "M · Addon 1");
  EXPECT_EQ(slot.item_indexes().get(1), kept);  // the same index, its tag unchanged

  auto named = [&](const std::string& name) {
    std::string text = catalog.addons;
    const auto at = text.find("\"Addon 1\"");
    EXPECT_NE(at, std::string::npos);
    return text.replace(at, 9, "\"" + name + "\"");
  };
  auto sql = [&](const std::string& statement, const std::string& text) {
    auto locked = store->store_lock();
    EXPECT_TRUE(locked.conn().execute(statement, text));
  };
  auto exec = [&](const std::string& statements) {
    auto locked = store->store_lock();
    EXPECT_TRUE(locked.conn().exec(statements));
  };
  struct Write {
    const char* what;
    std::function<void(const std::string&)> write;
  };
  const Write writes[] = {
      {"the store's upsert", [&](const std::string& t) { ASSERT_TRUE(store->kv_set("catalog:addons", t)); }},
      {"an update of its own", [&](const std::string& t) { sql("UPDATE kv SET v=?1 WHERE k='catalog:addons'", t); }},
      {"a replace",
       [&](const std::string& t) {
         sql("INSERT OR REPLACE INTO kv(k, v, updated_at) VALUES('catalog:addons', ?1, 'x')", t);
       }},
      {"the wipe, then the catalog again",
       [&](const std::string& t) {
         exec("DELETE FROM kv; DELETE FROM kv_writes;");
         ASSERT_TRUE(store->kv_set_batch(catalog.entries()));
         ASSERT_TRUE(store->kv_set("catalog:addons", t));
       }},
      {"a store without tags",
       [&](const std::string& t) {
         exec("DROP TRIGGER kv_writes_insert; DROP TRIGGER kv_writes_update; DROP TRIGGER kv_writes_delete; "
              "DROP TABLE kv_writes;");
         sql("UPDATE kv SET v=?1 WHERE k='catalog:addons'", t);
       }},
  };
  int n = 0;
  for (const Write& w : writes) {
    SCOPED_TRACE(w.what);
    const std::string name = "Oat " + std::to_string(++n);
    w.write(named(name));
    EXPECT_EQ(summary_now(), "M · " + name);
    EXPECT_EQ(summary_now(), "M · " + name);
  }
}

// The lists' indexes are kept in the store beside them: a run with none in memory (a new slot on
// the same store, as after a restart) reads only the asked elements out of the stored lists while
// each list's tag is the one they were kept under, and keeps no list's text in memory. Kept spans
// that do not fit the text, or of a list written since, or gone with the wipe, are not used: the
// text is read and checked whole as before, and its index kept in memory.
TEST_F(LastItemConfigTest, WithoutAMenuTheIndexesKeptInTheStoreServeTheNextRun) {
  using velto::testing::item_id;
  const auto catalog = store_small_catalog_and_item_3_sold();
  const menu::MenuSources sources{.store = *store};
  bool read_whole = false;  // whether the last new run read the item list whole
  auto summary_in_a_new_run = [&] {
    menu::MenuSlot fresh;
    auto c = last_item_config(*store, fresh, sources, item_id(3), "en");
    read_whole = fresh.item_indexes().get(0) != nullptr;
    return c ? c->summary : std::string("(none)");
  };
  EXPECT_FALSE(menu::item_indexes_kept(*store));  // stored, never indexed
  EXPECT_EQ(summary_in_a_new_run(), "M · Addon 1");
  EXPECT_TRUE(read_whole);
  menu::prepare_item_indexes(*store, slot.item_indexes(), /*only_missing=*/true);
  EXPECT_TRUE(menu::item_indexes_kept(*store));
  EXPECT_EQ(summary_in_a_new_run(), "M · Addon 1");
  EXPECT_FALSE(read_whole);
  {
    menu::MenuSlot fresh;  // the add-ons' list too is read by its pieces alone
    ASSERT_TRUE(last_item_config(*store, fresh, sources, item_id(3), "en"));
    EXPECT_EQ(fresh.item_indexes().get(1), nullptr);
  }

  // Kept spans are trusted while the tag holds: spans that fit the text but place no element find
  // no item, where a check of the text would.
  const std::int64_t tag = store->kv_write_tag("catalog:menu_items").value();
  std::vector<std::uint8_t> placing_nothing = {'V', 'I', 'X', '1'};
  for (std::uint64_t v : {static_cast<std::uint64_t>(catalog.menu_items.size()), std::uint64_t{0}, std::uint64_t{0}}) {
    for (int i = 0; i < 8; ++i) placing_nothing.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  ASSERT_TRUE(store->kv_spans_put("catalog:menu_items", tag, placing_nothing).value());
  EXPECT_EQ(summary_in_a_new_run(), "(none)");
  EXPECT_FALSE(read_whole);
  const std::vector<std::uint8_t> cut(placing_nothing.begin(), placing_nothing.end() - 1);
  ASSERT_TRUE(store->kv_spans_put("catalog:menu_items", tag, cut).value());
  EXPECT_EQ(summary_in_a_new_run(), "M · Addon 1");
  EXPECT_TRUE(read_whole);
  std::vector<std::uint8_t> longer = placing_nothing;  // of a text one byte longer
  longer[4] = static_cast<std::uint8_t>(longer[4] + 1);
  ASSERT_TRUE(store->kv_spans_put("catalog:menu_items", tag, longer).value());
  EXPECT_EQ(summary_in_a_new_run(), "M · Addon 1");
  EXPECT_TRUE(read_whole);

  ASSERT_TRUE(store->kv_spans_put("catalog:menu_items", tag, placing_nothing).value());
  ASSERT_TRUE(store->kv_set("catalog:menu_items", catalog.menu_items + " "));  // a new tag
  EXPECT_FALSE(menu::item_indexes_kept(*store));
  EXPECT_FALSE(store->kv_spans_put("catalog:menu_items", tag, placing_nothing).value());  // not of this text
  EXPECT_EQ(summary_in_a_new_run(), "M · Addon 1");
  EXPECT_TRUE(read_whole);

  menu::prepare_item_indexes(*store, slot.item_indexes());  // a writer's indexing keeps them too
  EXPECT_TRUE(menu::item_indexes_kept(*store));
  {
    auto locked = store->store_lock();  // the reconfigure's wipe empties every table
    ASSERT_TRUE(locked.conn().exec("DELETE FROM kv; DELETE FROM kv_writes; DELETE FROM catalog_spans;"));
  }
  EXPECT_TRUE(menu::item_indexes_kept(*store));  // nothing stored, nothing to index
  ASSERT_TRUE(store->kv_set_batch(catalog.entries()));
  EXPECT_FALSE(menu::item_indexes_kept(*store));
  EXPECT_EQ(summary_in_a_new_run(), "M · Addon 1");
}

}  // namespace
}  // namespace velto::ledger_ops
