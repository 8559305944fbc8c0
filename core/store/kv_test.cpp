#include "core/schema/migrate.h"
#include "core/store/kv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "testing/manual_clock.h"

namespace velto::store {
namespace {

using namespace std::chrono_literals;
using testing::ManualClock;

class KvTest : public ::testing::Test {
 protected:
  ManualClock clock;
  std::shared_ptr<Store> store = schema::open_store("", clock).value();

  std::string stamp_of(const std::string& table, const std::string& key) {
    auto locked = store->store_lock();
    return locked.conn().query_one<std::string>("SELECT updated_at FROM " + table + " WHERE k=?1", key).value();
  }
};

TEST_F(KvTest, AbsentKeysAreNoneAndDeletesOfThemSucceed) {
  EXPECT_EQ(store->kv_get("nope").value(), std::nullopt);
  EXPECT_EQ(store->blob_get("nope").value(), std::nullopt);
  EXPECT_EQ(store->id_map_get("order", "nope").value(), std::nullopt);
  EXPECT_TRUE(store->kv_delete("nope"));
  EXPECT_TRUE(store->blob_delete("nope"));

  // Present but empty is not absent.
  ASSERT_TRUE(store->kv_set("empty", ""));
  ASSERT_TRUE(store->blob_set("empty", {}));
  EXPECT_EQ(store->kv_get("empty").value(), std::string());
  EXPECT_EQ(store->blob_get("empty").value(), sqlite::Bytes());

  // Several keys in one read, in the order asked.
  ASSERT_TRUE(store->kv_set("full", "v"));
  const std::string_view keys[] = {"full", "nope", "empty", "full"};
  auto locked = store->store_lock();
  EXPECT_EQ(kv_values_on(locked.conn(), keys).value(),
            (std::vector<std::optional<std::string>>{"v", std::nullopt, "", "v"}));
}

TEST_F(KvTest, SetUpsertsAndStampsUtcWithANumericOffset) {
  ASSERT_TRUE(store->kv_set("k", "one"));
  EXPECT_EQ(stamp_of("kv", "k"), "2024-07-15T09:00:00+00:00");
  clock.advance(1500ms);
  ASSERT_TRUE(store->kv_set("k", "two"));  // a second write of a key never fails
  EXPECT_EQ(store->kv_get("k").value(), "two");
  EXPECT_EQ(stamp_of("kv", "k"), "2024-07-15T09:00:01.500+00:00");

  const sqlite::Bytes png = {0x89, 'P', 'N', 'G', 0x00, 0xff};
  ASSERT_TRUE(store->blob_set("org_logo_png", png));
  clock.advance(1us);
  ASSERT_TRUE(store->blob_set("org_logo_png", png));
  EXPECT_EQ(store->blob_get("org_logo_png").value(), png);
  EXPECT_EQ(stamp_of("blob", "org_logo_png"), "2024-07-15T09:00:01.500001+00:00");

  ASSERT_TRUE(store->kv_delete("k"));
  EXPECT_EQ(store->kv_get("k").value(), std::nullopt);
}

TEST_F(KvTest, ValueOfTheWrongStorageClassFailsInsteadOfConverting) {
  {
    auto locked = store->store_lock();
    ASSERT_TRUE(locked.conn().exec("INSERT INTO kv VALUES ('n', X'00', 't'); INSERT INTO blob VALUES ('t', 'text', 't');"));
  }
  auto kv = store->kv_get("n");
  ASSERT_FALSE(kv);
  EXPECT_TRUE(kv.error().detail.starts_with("db: ")) << kv.error().detail;
  EXPECT_FALSE(store->blob_get("t"));
  const std::string_view keys[] = {"n"};
  auto locked = store->store_lock();
  EXPECT_FALSE(kv_values_on(locked.conn(), keys));
}

TEST_F(KvTest, PrefixScanIsLiteralAndOrderedByKeyBytes) {
  ASSERT_TRUE(store->kv_delete("migr:tills_v1"));
  for (const char* k : {"cart:lines", "cart:context", "cart", "carts:x", "Cart:x", "c%t:a", "cXt:b", "c_t:c", ""}) {
    ASSERT_TRUE(store->kv_set(k, std::string("v-") + k));
  }
  auto keys = [&](std::string_view prefix) {
    std::vector<std::string> out;
    const auto pairs = store->kv_scan_prefix(prefix).value();
    for (const auto& [k, v] : pairs) {
      EXPECT_EQ(v, "v-" + k);
      out.push_back(k);
    }
    return out;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(keys("cart:"), (V{"cart:context", "cart:lines"}));
  EXPECT_EQ(keys("c%t:"), (V{"c%t:a"}));
  EXPECT_EQ(keys("c_t:"), (V{"c_t:c"}));
  EXPECT_EQ(keys(""), (V{"", "Cart:x", "c%t:a", "cXt:b", "c_t:c", "cart", "cart:context", "cart:lines", "carts:x"}));
  EXPECT_EQ(keys("zzz"), V{});
}

TEST_F(KvTest, BatchIsAllOrNothingWithOneStamp) {
  const std::vector<KvPair> good = {{"a", "1"}, {"b", "2"}, {"a", "3"}};
  ASSERT_TRUE(store->kv_set_batch(good));
  EXPECT_EQ(store->kv_get("a").value(), "3");
  EXPECT_EQ(stamp_of("kv", "a"), stamp_of("kv", "b"));
  ASSERT_TRUE(store->kv_set_batch({}));

  // The third pair breaks a NOT NULL through a trigger: the first two must not stay.
  {
    auto locked = store->store_lock();
    ASSERT_TRUE(locked.conn().exec(
        "CREATE TRIGGER no_bad BEFORE INSERT ON kv WHEN NEW.k = 'bad' BEGIN SELECT RAISE(ABORT, 'bad key'); END;"));
  }
  clock.advance(1s);
  const std::vector<KvPair> broken = {{"c", "1"}, {"a", "changed"}, {"bad", "x"}, {"d", "4"}};
  auto r = store->kv_set_batch(broken);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "internal: db: bad key");
  EXPECT_EQ(store->kv_get("c").value(), std::nullopt);
  EXPECT_EQ(store->kv_get("a").value(), "3");
  EXPECT_EQ(store->kv_get("d").value(), std::nullopt);
}

// Every write of a "catalog:" entry, whoever makes it, leaves a tag it never had before; other keys
// keep none, and reading changes nothing.
// Several entries in one statement: new ones inserted, standing ones replaced, all with the one
// stamp given; none given writes nothing.
TEST_F(KvTest, RowsInOneStatementUpsertEachWithTheGivenStamp) {
  ASSERT_TRUE(store->kv_set("b", "old"));
  ASSERT_TRUE(store->kv_set("untouched", "kept"));
  {
    auto locked = store->store_lock();
    const KvRow rows[] = {{"a", "1"}, {"b", "2"}, {"c", ""}};
    ASSERT_TRUE(kv_set_rows_on(locked.conn(), rows, "2024-07-15T10:00:00+00:00"));
    ASSERT_TRUE(kv_set_rows_on(locked.conn(), {}, "never"));
  }
  const std::pair<const char*, const char*> expected[] = {{"a", "1"}, {"b", "2"}, {"c", ""}, {"untouched", "kept"}};
  for (const auto& [key, value] : expected) EXPECT_EQ(store->kv_get(key).value(), value) << key;
  for (const char* key : {"a", "b", "c"}) EXPECT_EQ(stamp_of("kv", key), "2024-07-15T10:00:00+00:00") << key;
  EXPECT_EQ(stamp_of("kv", "untouched"), "2024-07-15T09:00:00+00:00");
}

// The reset's form: only what changes is written. An entry already holding its value keeps its
// stamp and, for a catalog entry, its tag; a changed one (catalog or not) and a new one are written
// with the stamp, and the changed catalog entry gets a new tag.
TEST_F(KvTest, ChangedRowsOnlyLeaveAnEntryHoldingItsValueAsItIs) {
  ASSERT_TRUE(store->kv_set("same", "[]"));
  ASSERT_TRUE(store->kv_set("changed", "[1]"));
  ASSERT_TRUE(store->kv_set("catalog:same", "[7]"));
  ASSERT_TRUE(store->kv_set("catalog:changed", "[7]"));
  const auto same_tag = store->kv_write_tag("catalog:same");
  const auto changed_tag = store->kv_write_tag("catalog:changed");
  ASSERT_TRUE(same_tag && changed_tag);
  {
    auto locked = store->store_lock();
    const KvRow rows[] = {
        {"same", "[]"}, {"changed", "[]"}, {"new", ""}, {"catalog:same", "[7]"}, {"catalog:changed", "[8]"}};
    ASSERT_TRUE(kv_set_changed_rows_on(locked.conn(), rows, "2024-07-15T10:00:00+00:00"));
  }
  const std::pair<const char*, const char*> expected[] = {
      {"same", "[]"}, {"changed", "[]"}, {"new", ""}, {"catalog:same", "[7]"}, {"catalog:changed", "[8]"}};
  for (const auto& [key, value] : expected) EXPECT_EQ(store->kv_get(key).value(), value) << key;
  for (const char* key : {"same", "catalog:same"}) EXPECT_EQ(stamp_of("kv", key), "2024-07-15T09:00:00+00:00") << key;
  for (const char* key : {"changed", "new", "catalog:changed"}) {
    EXPECT_EQ(stamp_of("kv", key), "2024-07-15T10:00:00+00:00") << key;
  }
  EXPECT_EQ(store->kv_write_tag("catalog:same"), same_tag);
  const auto moved = store->kv_write_tag("catalog:changed");
  EXPECT_TRUE(moved && *moved != *changed_tag);
}

// Ids of several entities in one statement, more than one statement holds: new ones inserted,
// standing ones replaced, a key given twice keeps its last id, other entries untouched, none given
// writes nothing.
TEST_F(KvTest, IdMapRowsUpsertInTheirOrderAcrossStatements) {
  ASSERT_TRUE(store->id_map_put("order", "k1", "old"));
  ASSERT_TRUE(store->id_map_put("order", "untouched", "kept"));
  std::vector<std::string> keys;
  for (int i = 0; i < 40; ++i) keys.push_back("k" + std::to_string(i));
  std::vector<IdMapRow> rows;
  for (const std::string& k : keys) rows.push_back({"order", k, k == "k7" ? "first" : "srv"});
  rows.push_back({"open_ticket", "k1", "ticket"});  // the same client key, another entity
  rows.push_back({"order", "k7", "second"});        // past the first statement's 32
  {
    auto locked = store->store_lock();
    ASSERT_TRUE(id_map_put_rows_on(locked.conn(), rows));
    ASSERT_TRUE(id_map_put_rows_on(locked.conn(), {}));
    EXPECT_EQ(locked.conn().query_one<std::int64_t>("SELECT COUNT(*) FROM id_map").value(), 42);
  }
  EXPECT_EQ(store->id_map_get("order", "k1").value(), "srv");
  EXPECT_EQ(store->id_map_get("order", "k7").value(), "second");
  EXPECT_EQ(store->id_map_get("order", "k39").value(), "srv");
  EXPECT_EQ(store->id_map_get("open_ticket", "k1").value(), "ticket");
  EXPECT_EQ(store->id_map_get("order", "untouched").value(), "kept");
}

// Pieces of a catalog entry's text come out of the store alone, byte for byte, while the entry's
// tag and size are the ones asked; after a write, at another size, with a range past its end or
// for an absent entry there are none, and the spans kept of the earlier write are gone with it.
TEST_F(KvTest, RangesOfACatalogEntryAreReadWhileItsTagAndSizeHold) {
  const std::string key = "catalog:menu_items";
  const std::string text = R"([{"name":"قهوة"},{"name":"Tea"}])";
  ASSERT_TRUE(store->kv_set(key, text));
  EXPECT_EQ(store->kv_spans_current(key), std::nullopt);  // none kept yet
  const std::int64_t tag = store->kv_write_tag(key).value();
  const std::vector<std::uint8_t> spans = {1, 2, 3};
  ASSERT_TRUE(store->kv_spans_put(key, tag, spans).value());
  const auto kept = store->kv_spans_current(key);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->tag, tag);
  EXPECT_EQ(kept->spans, spans);

  const ByteRange ranges[] = {{1, 19}, {text.size() - 1, 1}, {0, 0}};
  EXPECT_EQ(store->kv_read_ranges(key, tag, text.size(), ranges).value(),
            (std::vector<std::string>{R"({"name":"قهوة"})", "]", ""}));
  const ByteRange past[] = {{1, 19}, {text.size(), 1}};
  EXPECT_EQ(store->kv_read_ranges(key, tag, text.size(), past).value(), std::nullopt);
  EXPECT_EQ(store->kv_read_ranges(key, tag, text.size() + 1, ranges).value(), std::nullopt);
  EXPECT_EQ(store->kv_read_ranges(key, tag + 1, text.size(), ranges).value(), std::nullopt);
  EXPECT_EQ(store->kv_read_ranges("catalog:addons", tag, text.size(), ranges).value(), std::nullopt);

  ASSERT_TRUE(store->kv_set(key, text));  // the same text, a new write
  EXPECT_EQ(store->kv_read_ranges(key, tag, text.size(), ranges).value(), std::nullopt);
  EXPECT_EQ(store->kv_spans_current(key), std::nullopt);
}

TEST_F(KvTest, EveryWriteOfACatalogEntryGivesItANewTag) {
  const std::string key = "catalog:addons";
  EXPECT_EQ(store->kv_get_tagged(key).value(), std::nullopt);
  EXPECT_EQ(store->kv_write_tag(key), std::nullopt);

  std::vector<std::int64_t> seen;
  auto tag_after = [&](const char* what, auto write) {
    SCOPED_TRACE(what);
    write();
    const auto tag = store->kv_write_tag(key);
    EXPECT_TRUE(tag);
    if (!tag) return;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), *tag), 0);
    seen.push_back(*tag);
    EXPECT_EQ(store->kv_write_tag(key), tag);  // a read leaves it
    if (auto tagged = store->kv_get_tagged(key).value()) {
      EXPECT_EQ(tagged->tag, tag);
      EXPECT_EQ(tagged->text, store->kv_get(key).value());
    }
  };
  auto sql = [&](const std::string& statement) {
    auto locked = store->store_lock();
    EXPECT_TRUE(locked.conn().execute(statement, key));
  };
  tag_after("the store's upsert", [&] { ASSERT_TRUE(store->kv_set(key, "[1]")); });
  tag_after("the same text again", [&] { ASSERT_TRUE(store->kv_set(key, "[1]")); });
  tag_after("a batch", [&] { ASSERT_TRUE(store->kv_set_batch(std::vector<KvPair>{{key, "[2]"}})); });
  tag_after("rows in one statement", [&] {
    auto locked = store->store_lock();
    const KvRow rows[] = {{"cart:note", ""}, {key, "[2]"}};
    ASSERT_TRUE(kv_set_rows_on(locked.conn(), rows, "2024-07-15T10:00:00+00:00"));
  });
  tag_after("an update of its own", [&] { sql("UPDATE kv SET v='[3]' WHERE k=?1"); });
  tag_after("a replace", [&] { sql("INSERT OR REPLACE INTO kv(k, v, updated_at) VALUES(?1, '[4]', 'x')"); });
  tag_after("a delete", [&] { ASSERT_TRUE(store->kv_delete(key)); });
  EXPECT_EQ(store->kv_get_tagged(key).value(), std::nullopt);
  tag_after("written again", [&] { ASSERT_TRUE(store->kv_set(key, "[5]")); });
  tag_after("renamed away", [&] { sql("UPDATE kv SET k='other' WHERE k=?1"); });
  tag_after("renamed back", [&] { sql("UPDATE kv SET k=?1 WHERE k='other'"); });

  ASSERT_TRUE(store->kv_set("device_code", "T1"));
  EXPECT_EQ(store->kv_write_tag("device_code"), std::nullopt);
  EXPECT_EQ(store->kv_get_tagged("device_code").value(), (TaggedText{"T1", std::nullopt}));

  // Without the tags' table: the text alone.
  {
    auto locked = store->store_lock();
    ASSERT_TRUE(locked.conn().exec("DROP TABLE kv_writes"));
  }
  EXPECT_EQ(store->kv_write_tag(key), std::nullopt);
  EXPECT_EQ(store->kv_get_tagged(key).value(), (TaggedText{"[5]", std::nullopt}));
}

TEST_F(KvTest, IdMapKeepsOneServerIdPerTypeAndTemporaryId) {
  ASSERT_TRUE(store->id_map_put("order", "tmp-1", "srv-1"));
  ASSERT_TRUE(store->id_map_put("order", "tmp-1", "srv-2"));
  ASSERT_TRUE(store->id_map_put("refund", "tmp-1", "srv-9"));
  EXPECT_EQ(store->id_map_get("order", "tmp-1").value(), "srv-2");
  EXPECT_EQ(store->id_map_get("refund", "tmp-1").value(), "srv-9");
  auto locked = store->store_lock();
  EXPECT_EQ(locked.conn().query_one<std::int64_t>("SELECT count(*) FROM id_map").value(), 2);
}

}  // namespace
}  // namespace velto::store
