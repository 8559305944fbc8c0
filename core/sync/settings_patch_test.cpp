/*
 * Tests how patch_branch_settings_row puts a new value into the local copy of a branch setting:
 * into the synced row when that row carries the field, else into the kv cache. Each test stores a
 * row, patches it through the fixture, then compares the row, the cache entry and the number of
 * "sync" messages. The cases cover odd row contents, a missing session or branch, writes refused
 * by the database, and a second thread writing the same row.
 */
#include "core/session/settings_patch.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>

#include "base/sqlite/transaction.h"
#include "core/core_test_fixture.h"
#include "core/session/settings_refresh.h"
#include "core/store/store.h"

namespace velto::sync {
namespace {

class SettingsPatchTest : public velto::test::CoreFixture {
 protected:
  store::Store& store() { return core->store(); }
  // The default branch B1 is the one put_row stores its row for; nullopt gives a session that has
  // no branch.
  void sign_in(std::optional<std::string> branch = std::string("B1")) {
    velto::test::sign_in(*core, session::SessionState{.snapshot = {.branch_id = std::move(branch)}});
  }
  // Leaves the table with just this row, or empty for nullopt. The seq is fixed at 7 so that row()
  // shows whether a patch disturbed it.
  void put_row(std::optional<std::string> data) {
    auto locked = store().store_lock();
    ASSERT_TRUE(locked.conn().execute("DELETE FROM sync_rows"));
    if (data) {
      ASSERT_TRUE(locked.conn().execute(
          "INSERT INTO sync_rows(type, id, branch_id, seq, data) VALUES('branch_settings', 'B1', 'B1', 7, ?1)", *data));
    }
  }
  // "seq data" of the branch's settings row, when there is one.
  std::optional<std::string> row() {
    auto locked = store().store_lock();
    auto r = locked.conn().query_optional<std::int64_t, std::string>(
        "SELECT seq, data FROM sync_rows WHERE type='branch_settings' AND id='B1' AND branch_id='B1'");
    EXPECT_TRUE(r.has_value());
    // EXPECT_TRUE does not stop the function, so a failed read must be caught here before the
    // result is dereferenced. The outer level is the read's success, the inner one whether a row
    // was found.
    if (!r || !*r) return std::nullopt;
    return std::to_string(std::get<0>(**r)) + " " + std::get<1>(**r);
  }
  std::optional<std::string> kv(std::string_view key) { return store().kv_get(key).value(); }
  // `value` is JSON text, so a string must bring its own quotes.
  void patch(const session::BranchSettingsSection& target, std::string_view value) {
    session::patch_branch_settings_row(store(), core->session(), target, json::parse(value).value());
  }
  // Takes every message waiting in the receiver. A message other than "sync" adds 100, so it
  // cannot pass for an expected one: one "sync" and one stray give 101, not 2.
  int sync_announcements(store::ChangeReceiver& changes) {
    int n = 0;
    for (auto r = changes.try_recv(); r.status == store::ChangeReceiver::Status::message; r = changes.try_recv()) {
      n += r.message == store::ChangeMessage{"sync"} ? 1 : 100;
    }
    return n;
  }
};

TEST_F(SettingsPatchTest, TheRowTakesTheFieldItCarriesElseTheCacheTakesTheValue) {
  sign_in();
  struct Case {
    const char* what;
    std::optional<std::string> stored;
    std::optional<std::string> row_after;  // "seq data"; the cache is left alone
    std::optional<std::string> cache_after;
  };
  // The string has quotes inside it, so a patch that pasted it in without escaping would leave
  // broken JSON.
  const std::string mode = R"("per \"station\"")";
  // A null field still counts as carried by the row. That case also shows the row being written
  // afresh: the spaces go, and kitchen_routing_effective moves ahead of old_bill_hours. Where the
  // row is not changed, its text stays byte for byte, even when it is not JSON.
  const Case cases[] = {
      {"the row has the field", R"({"kitchen_routing_effective":"single","old_bill_hours":3})",
       R"(7 {"kitchen_routing_effective":"per \"station\"","old_bill_hours":3})", std::nullopt},
      {"the field is null", R"({ "old_bill_hours" : 3, "kitchen_routing_effective" : null })",
       R"(7 {"kitchen_routing_effective":"per \"station\"","old_bill_hours":3})", std::nullopt},
      {"the row lacks the field", R"({"old_bill_hours":3})", R"(7 {"old_bill_hours":3})", mode},
      {"the row is no object", "[1]", "7 [1]", mode},
      {"the row is not JSON", "{oops", "7 {oops", mode},
      {"no row", std::nullopt, std::nullopt, mode},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put_row(c.stored);
    // An entry left by an earlier case would hide a patch that failed to write the cache, or look
    // like a wrong write where none is expected.
    ASSERT_TRUE(store().kv_delete(session::kRoutingModeSettings.cache_key));
    auto changes = store().store_subscribe_changes();
    patch(session::kRoutingModeSettings, mode);
    EXPECT_EQ(row(), c.row_after);
    EXPECT_EQ(kv(session::kRoutingModeSettings.cache_key), c.cache_after);
    EXPECT_EQ(sync_announcements(changes), 1);
  }

  // An object value, compact with its keys in byte order, under the delivery section.
  put_row(R"({"delivery":{"accepting":false}})");
  patch(session::kDeliverySettings, R"({ "prep_minutes": 20, "accepting": true })");
  EXPECT_EQ(row(), R"(7 {"delivery":{"accepting":true,"prep_minutes":20}})");
  // Without a row the same object goes into the cache bare, not wrapped in a "delivery" field.
  put_row(std::nullopt);
  patch(session::kDeliverySettings, R"({ "prep_minutes": 20, "accepting": true })");
  EXPECT_EQ(kv(session::kDeliverySettings.cache_key), R"({"accepting":true,"prep_minutes":20})");
}

TEST_F(SettingsPatchTest, WithoutASignedInBranchNothingIsWrittenOrAnnounced) {
  put_row(R"({"kitchen_routing_effective":"single"})");
  // The order matters: the fixture starts signed out and nothing here signs out again, so the
  // signed-out pass has to come first.
  for (const bool signed_in : {false, true}) {
    SCOPED_TRACE(signed_in ? "a session without a branch" : "nobody signed in");
    if (signed_in) sign_in(std::nullopt);
    auto changes = store().store_subscribe_changes();
    patch(session::kRoutingModeSettings, R"("per_station")");
    EXPECT_EQ(row(), R"(7 {"kitchen_routing_effective":"single"})");
    EXPECT_EQ(kv(session::kRoutingModeSettings.cache_key), std::nullopt);
    EXPECT_EQ(sync_announcements(changes), 0);
  }
}

// A write the store refuses (here a trigger aborts it): the row and the cache are as before and
// nothing is announced; once the store takes writes again the same patch goes through whole.
TEST_F(SettingsPatchTest, ARefusedWriteChangesNeitherTheRowNorTheCacheAndAnnouncesNothing) {
  sign_in();
  // The two `_after` fields describe the second patch, made once the trigger is gone; after the
  // refused one the stored text is expected unchanged.
  struct Case {
    const char* what;
    std::string stored;
    const char* trigger;
    std::optional<std::string> row_after;
    std::optional<std::string> cache_after;
  };
  // A TEMP trigger acts only on the connection that created it, so these refuse the patch because
  // it writes through the store's own connection. The second row lacks the field, which sends the
  // patch to the kv table.
  const Case cases[] = {
      {"the row", R"({"kitchen_routing_effective":"single"})",
       "CREATE TEMP TRIGGER refuse BEFORE UPDATE ON sync_rows BEGIN SELECT RAISE(ABORT, 'refused'); END",
       R"(7 {"kitchen_routing_effective":"per_station"})", std::nullopt},
      {"the cache", R"({"other":1})",
       "CREATE TEMP TRIGGER refuse BEFORE INSERT ON kv BEGIN SELECT RAISE(ABORT, 'refused'); END",
       R"(7 {"other":1})", R"("per_station")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put_row(c.stored);
    ASSERT_TRUE(store().kv_delete(session::kRoutingModeSettings.cache_key));
    {
      // The inner scope gives the store lock back before the patch runs.
      auto locked = store().store_lock();
      ASSERT_TRUE(locked.conn().exec(c.trigger));
    }
    auto changes = store().store_subscribe_changes();
    patch(session::kRoutingModeSettings, R"("per_station")");
    EXPECT_EQ(row(), "7 " + c.stored);
    EXPECT_EQ(kv(session::kRoutingModeSettings.cache_key), std::nullopt);
    EXPECT_EQ(sync_announcements(changes), 0);
    {
      auto locked = store().store_lock();
      // Left in place, the trigger would refuse the second patch too, and the next case could not
      // create one of the same name.
      ASSERT_TRUE(locked.conn().exec("DROP TRIGGER temp.refuse"));
    }
    patch(session::kRoutingModeSettings, R"("per_station")");
    EXPECT_EQ(row(), c.row_after);
    EXPECT_EQ(kv(session::kRoutingModeSettings.cache_key), c.cache_after);
    // The count before this emptied the receiver, so only the second patch's message is left to
    // count.
    EXPECT_EQ(sync_announcements(changes), 1);
  }
}

// Another writer of the row (a pull applying the server's copy) committing while patches run is
// never overwritten with the copy a patch read before it.
TEST_F(SettingsPatchTest, AConcurrentWriterOfTheRowLosesNothing) {
  sign_in();
  put_row(R"({"kitchen_routing_effective":"single","writes":0})");
  constexpr int kWrites = 200;
  std::thread writer([&] {
    for (int i = 1; i <= kWrites; ++i) {
      auto locked = store().store_lock();
      // An immediate transaction takes SQLite's write lock before the read, so no other connection
      // can change the row between the SELECT and the UPDATE.
      auto tx = sqlite::Transaction::begin(locked.conn(), sqlite::Transaction::Kind::immediate);
      ASSERT_TRUE(tx.has_value());
      auto data = locked.conn().query_one<std::string>("SELECT data FROM sync_rows WHERE id='B1'");
      ASSERT_TRUE(data.has_value());
      json::Value v = json::parse(*data).value();
      // Only "writes" is changed in the copy just read, so the mode set by the latest patch is
      // written back as found.
      v.set("writes", json::Value(std::int64_t{i}));
      ASSERT_TRUE(locked.conn().execute("UPDATE sync_rows SET data=?1 WHERE id='B1'", json::to_string(v)));
      ASSERT_TRUE(tx->commit().has_value());
    }
  });
  for (int i = 0; i < kWrites; ++i) patch(session::kRoutingModeSettings, "\"mode-" + std::to_string(i) + "\"");
  // Both sides must have finished before the row is compared, and destroying a thread that was not
  // joined would end the program.
  writer.join();
  // The row must end with mode-199 and writes 200. A patch that read writes 199 and stored its
  // copy after the commit of 200 would leave 199 here.
  EXPECT_EQ(row(), "7 " + std::string(R"({"kitchen_routing_effective":"mode-)") + std::to_string(kWrites - 1) +
                       R"(","writes":)" + std::to_string(kWrites) + "}");
}

}  // namespace
}  // namespace velto::sync
