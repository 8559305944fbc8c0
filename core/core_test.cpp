/*
 * Checks how a core starts, what state it takes over from the last run, and how it wipes or checks
 * its store, with time moved by hand. Most tests go the same way: a store is opened directly to
 * plant rows or settings, it closes at the end of its scope, a core is made on that path, and kv,
 * tables, files and the event log are compared. The closing matters, because a store already open
 * in another core is refused. Tests that involve the integrity thread first wait for it to be
 * asleep and only then advance the clock, so each deadline counts from a known moment. Expected
 * times and export file names derive from the fixture's fixed start.
 */
#include "core/schema/migrate.h"
#include "core/core_test_fixture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "base/sqlite/transaction.h"
#include "base/uuid.h"
#include "core/assets/asset_store.h"
#include "core/obs/event_log.h"
#include "core/obs/report.h"
#include "core/obs/reporter.h"
#include "core/session/device_config.h"
#include "core/session/reconfigure.h"
#include "core/obs/integrity.h"
#include "core/print/display_format.h"
#include "core/print/time_format.h"
#include "core/session/session.h"
#include "core/store/kv.h"
#include "core/store/store.h"
#include "testing/fake_cloud.h"
#include "testing/manual_clock.h"
#include "testing/process_threads.h"
#include "testing/temp_dir.h"
#include "testing/test_data.h"

namespace velto {
namespace {

using namespace std::chrono_literals;
using testing::has_thread_named;
using testing::ManualClock;
using testing::ManualSleeper;
using testing::TempDir;

// Replaces what the file held before, in binary mode so the bytes land as given. A failed open or
// write is not reported, so the parent folder must exist already; a test that depends on the file
// has to check for it.
void write_file(const std::string& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// A core on the manual clock and sleeper; the clock starts at 2024-07-15T09:00:00Z.
class CoreTest : public ::testing::Test {
 protected:
  // The order of these members counts: the sleeper is built on the clock, and the database path on
  // the folder. As fixture members they also outlive a core held by a test body, which the core
  // requires of its clock and sleeper.
  ManualClock clock;
  ManualSleeper sleeper{clock};
  TempDir dir;
  // Kept one level down so that the images, animations and assets folders, which lie beside the
  // database, also fall inside the temporary folder.
  std::string db = dir.file("data/velto.db");

  // Hands back the whole Result, for tests that expect a refusal and look at its error.
  Result<std::shared_ptr<Core>> make(const std::string& path) {
    return velto::test::make_test_core(clock, sleeper, {.db_path = path, .app_version = "1.2.3"});
  }
  // A failure is recorded without ending the test and gives null, so a caller asserts the pointer
  // before using it. The error is read only when the expectation has failed.
  std::shared_ptr<Core> make_ok(const std::string& path) {
    auto c = make(path);
    EXPECT_TRUE(c) << c.error().display();
    return c ? *c : nullptr;
  }
  // Writes kv entries into the store at `path` before a core opens it.
  void seed(const std::string& path, const std::vector<store::KvPair>& pairs) {
    // The store is local and closes when seed returns, leaving the file free for the core. The
    // assertion below leaves only this helper; the calling test would go on.
    auto store = schema::open_store(path, clock).value();
    ASSERT_TRUE(store->kv_set_batch(pairs));
  }
};

TEST_F(CoreTest, EmptyPathGivesTheFullSchemaInMemoryWithoutFoldersOrThreads) {
  auto core = make_ok("");
  ASSERT_TRUE(core);
  EXPECT_FALSE(core->images_dir());
  EXPECT_FALSE(core->animations_dir());
  EXPECT_FALSE(has_thread_named("velto-integrity"));

  // Declared after the core, so the lock is released before the core goes at the end of the test.
  auto locked = core->store().store_lock();
  auto& c = locked.conn();
  EXPECT_EQ(store::read_user_version(c).value(), schema::kLedgerSchemaVersion);
  // The golden schema: every table and index of the base schema and the eleven steps.
  auto rows = c.query_all<std::string, std::string, std::string, std::optional<std::string>>(
                   "SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type DESC, name")
                  .value();
  // Builds one text from the rows, a heading line and then the SQL for each object, to compare it
  // with the golden file in one go; a change to the schema therefore needs that file changed too.
  // The descending type order puts tables ahead of indexes. SQLite stores no SQL for the indexes
  // it makes for UNIQUE and PRIMARY KEY constraints, hence the optional column.
  std::string actual;
  for (const auto& [type, name, table, sql] : rows) {
    actual += "-- " + type + " " + name + " ON " + table + "\n" + sql.value_or("(made by SQLite)") + "\n";
  }
  EXPECT_EQ(actual, testing::read_test_file(testing::test_data_path("core/schema/testdata/schema_v11.sql")));
}

// A ledger in memory keeps its downloaded pictures in a folder of the system's temporary folder;
// the folder ends with its core. A ledger in a file keeps its folder beside it.
TEST_F(CoreTest, APicturesFolderInTheTemporaryFolderEndsWithItsCoreInMemoryOnly) {
  // Lives outside the block so that the path can still be looked up after the core has gone.
  std::filesystem::path temp;
  {
    auto core = make_ok("");
    ASSERT_TRUE(core);
    auto made = assets::assets_dir(core->db_path(), core->lan_device_id());
    ASSERT_TRUE(made) << made.error().display();
    temp = *made;
    write_file((temp / "a.webp").string(), "picture");
    // Confirms that the folder was really there and writable; without this, the check after the
    // block would also pass if no picture had ever been written.
    ASSERT_TRUE(std::filesystem::exists(temp / "a.webp"));
  }
  EXPECT_FALSE(std::filesystem::exists(temp)) << temp;

  std::filesystem::path beside;
  {
    auto core = make_ok(db);
    ASSERT_TRUE(core);
    auto made = assets::assets_dir(core->db_path(), core->lan_device_id());
    ASSERT_TRUE(made);
    beside = *made;
    // For a file store the test makes the folder itself before writing, while the in-memory case
    // above writes straight into the folder it was given.
    std::filesystem::create_directories(beside);
    write_file((beside / "a.webp").string(), "picture");
  }
  EXPECT_TRUE(std::filesystem::exists(beside / "a.webp"));
  EXPECT_EQ(beside, std::filesystem::path(dir.file("data/assets")));
}

TEST_F(CoreTest, ConstructionRepairsTheStateOfTheLastRun) {
  // The scope leaves out org_id and carries an unknown key: the first must read as absent and the
  // second must be ignored.
  seed(db, {{"cart:context", "table:7"},
            {"clock_skew_secs", "-90"},
            {"lan_device_id", "5b0c8a0e-8a57-4b8e-9d51-1f6f3a3c2b10"},
            {"dashboard:active_scope", R"({"branch_id":"B1","extra":1})"}});
  {
    // The two rows differ in status: the dead claim has to be purged at start, the pending one
    // still has to be sent and must stay. The block closes this store before the core opens the
    // file.
    auto store = schema::open_store(db, clock).value();
    auto locked = store->store_lock();
    ASSERT_TRUE(locked.conn().exec(R"sql(
      INSERT INTO outbox(id, op_type, idempotency_key, payload, event_at, enqueued_at, status) VALUES
        ('h1', 'claim_held_order', 'h1', '{}', 't', 't', 'dead'),
        ('h2', 'park_held_order', 'h2', '{}', 't', 't', 'pending');
    )sql"));
  }
  auto core = make_ok(db);
  ASSERT_TRUE(core);
  EXPECT_EQ(core->store().kv_get("cart:context").value(), std::nullopt);
  EXPECT_EQ(core->clock_skew()->load(), -90);
  // The minute view cuts towards zero: -90 s is -1.5 minutes and gives -1, where rounding down
  // would give -2.
  EXPECT_EQ(core->clock_skew_minutes(), -1);
  // 09:00:00 on the manual clock less 90 s is 08:58:30.
  EXPECT_EQ(core->now_with_clock_skew().to_rfc3339(), "2024-07-15T08:58:30Z");
  EXPECT_EQ(core->lan_device_id(), "5b0c8a0e-8a57-4b8e-9d51-1f6f3a3c2b10");
  // The network state must carry the same device id as the core; a second id made separately would
  // show up here.
  EXPECT_EQ(core->net().device_id(), "5b0c8a0e-8a57-4b8e-9d51-1f6f3a3c2b10");
  EXPECT_EQ(core->net().base_url(), "https://api.example.test");
  EXPECT_EQ(core->net().clock_skew(), -90);
  EXPECT_EQ(core->active_scope(), (ActiveScopeView{std::nullopt, "B1"}));
  EXPECT_EQ(core->images_dir(), std::filesystem::path(dir.file("data/images")));
  EXPECT_EQ(core->animations_dir(), std::filesystem::path(dir.file("data/animations")));
  // Construction only works out the folder paths; it does not create the folder.
  EXPECT_FALSE(std::filesystem::exists(dir.file("data/images")));
  EXPECT_EQ(core->current_locale(), "en");
  ASSERT_TRUE(sleeper.wait_for_sleepers(1));  // the integrity check waits its 20 s
  EXPECT_TRUE(has_thread_named("velto-integrity"));

  // Had the purge missed the dead row, the joined ids would hold h1 as well, so one comparison
  // covers both rows.
  auto locked = core->store().store_lock();
  EXPECT_EQ(locked.conn().query_one<std::string>("SELECT group_concat(id) FROM outbox").value(), "h2");
}

// The text counts only as a whole: a space, a unit or a second sign gives 0, not the digits read
// so far. At the ends of the range the last int64 value is kept and the next one beyond it gives
// 0; it is not clamped.
TEST_F(CoreTest, ClockSkewParsing) {
  struct Case {
    const char* text;
    std::int64_t skew;
  };
  const Case cases[] = {{"+5", 5},       {"-12", -12},  {"0", 0},   {"", 0},     {"+", 0},   {"-", 0},
                        {" 5", 0},       {"5 ", 0},     {"5s", 0},  {"1e3", 0},  {"--5", 0}, {"0x10", 0},
                        {"9223372036854775807", INT64_MAX},         {"-9223372036854775808", INT64_MIN},
                        {"9223372036854775808", 0},                 {"-9223372036854775809", 0}};
  for (const auto& c : cases) EXPECT_EQ(parse_clock_skew(c.text), c.skew) << c.text;

  // Through a construction, and the minute view of it.
  seed(db, {{"clock_skew_secs", "119"}});
  // 119 s is one minute and 59 seconds, and 119 / 60 gives 1.
  auto core = make_ok(db);
  EXPECT_EQ(core->clock_skew_minutes(), 1);
  core->clock_skew()->store(INT64_MAX);  // saturates instead of overflowing
  EXPECT_EQ(core->now_with_clock_skew().unix_nanos(), INT64_MAX);
}

TEST_F(CoreTest, LanDeviceIdIsMadeOnceAndKept) {
  // An empty stored id counts as missing, so the core has to make a new one and not hand out the
  // empty text.
  seed(db, {{"lan_device_id", ""}});
  std::string first;
  {
    auto core = make_ok(db);
    first = core->lan_device_id();
    auto id = Uuid::parse(first);
    ASSERT_TRUE(id) << first;
    EXPECT_EQ(id->version(), 4);
    // Parsing and printing again gives the same text only if the id was already in canonical form.
    EXPECT_EQ(id->to_string(), first);  // lower-case, hyphenated
    EXPECT_EQ(core->store().kv_get("lan_device_id").value(), first);
  }
  // The first core went at the end of the block, so this one can open the file and must find the
  // stored id.
  auto again = make_ok(db);
  EXPECT_EQ(again->lan_device_id(), first);
}

TEST_F(CoreTest, DashboardScopeReadsLeniently) {
  struct Case {
    const char* text;
    std::optional<ActiveScopeView> scope;
  };
  // An array is read by position, organisation first and branch second, so ["O1",null] has no
  // branch. An empty object is a scope with neither value, whereas an empty array gives no scope.
  // A field of the wrong type, or text after the JSON, rejects the whole value; unknown keys and
  // surrounding spaces do not.
  const Case cases[] = {
      {R"({"org_id":"O1","branch_id":"B1"})", ActiveScopeView{"O1", "B1"}},
      {R"({"branch_id":"B1"})", ActiveScopeView{std::nullopt, "B1"}},
      {R"({"org_id":null,"branch_id":"B1","x":[1]})", ActiveScopeView{std::nullopt, "B1"}},
      {R"(["O1",null])", ActiveScopeView{"O1", std::nullopt}},
      {R"( {"org_id":"O1"} )", ActiveScopeView{"O1", std::nullopt}},
      {"{}", ActiveScopeView{}},
      {"[]", std::nullopt},
      {"7", std::nullopt},
      {R"({"org_id":5})", std::nullopt},
      {R"({"org_id":"O1"} x)", std::nullopt},
      {"not json", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_active_scope(c.text), c.scope) << c.text;
}

TEST_F(CoreTest, NewerStoreIsReportedOnceAndRefusesWrites) {
  // Declared before the core, so the server is still there to answer while the core shuts down.
  testing::FakeCloud cloud;
  // The path follows from the DSN given below: project 1 of a Sentry DSN posts its envelopes to
  // /api/1/envelope/.
  cloud.script("POST", "/api/1/envelope/", testing::Reply{.status = 201});
  const std::string path = dir.file("newer.db");
  {
    auto store = schema::open_store(path, clock).value();  // a store of this build ...
    ASSERT_TRUE(store->kv_set("lan_device_id", "2f1c0f5e-3a31-4c59-9a55-0e1a8a1d1f11"));
  }
  {
    // Raises only the version number, on a plain connection once the store has closed; the tables
    // stay those of this build, so reads still work.
    auto c = sqlite::Connection::open(path, sqlite::OpenMode::read_write).value();
    ASSERT_TRUE(c.set_user_version(schema::kLedgerSchemaVersion + 1));  // ... that a newer build has moved on
  }
  auto made = velto::test::make_test_core(
      clock, sleeper,
      {.db_path = path, .app_version = "1.2.3", .dsn = "http://pub@127.0.0.1:" + std::to_string(cloud.port()) + "/1"});
  ASSERT_TRUE(made);
  auto core = *made;
  EXPECT_TRUE(core->store().future_schema());
  // The queue lives in the read-only store, so the report goes out from memory.
  ASSERT_TRUE(cloud.wait_for_requests(1, 5s));
  EXPECT_NE(cloud.requests()[0].body.find("store.future_schema"), std::string::npos);
  // The one report was offered and its queueing in the store failed, as expected of a read-only
  // file; yet it arrived above, so a failed queue write must not drop a report.
  const auto stats = obs::current_crash_reporter()->stats();
  EXPECT_EQ(stats.offered, 1u);
  EXPECT_EQ(stats.store_failed, 1u);
  // The id comes from the file, which shows that reading goes on; a newly made id could not be
  // stored and would differ at each start.
  EXPECT_EQ(core->lan_device_id(), "2f1c0f5e-3a31-4c59-9a55-0e1a8a1d1f11");
  auto w = core->store().kv_set("x", "y");
  ASSERT_FALSE(w);
  EXPECT_EQ(w.error().display(), "internal: db: attempt to write a readonly database");
  // The file keeps the newer version number: opening it here must not take it back to the number
  // this build knows.
  auto locked = core->store().store_lock();
  EXPECT_EQ(store::read_user_version(locked.conn()).value(), schema::kLedgerSchemaVersion + 1);
}

// Two cores on one file would share the LAN device id and fight over the file: the second is
// refused, naming the store, and the first goes on; once it is gone the file opens again.
TEST_F(CoreTest, ASecondCoreOnTheSameStoreIsRefused) {
  auto first = make_ok(db);
  ASSERT_TRUE(first);
  // A value to follow through the test: it must survive the refused second open and still be there
  // when the file is opened again.
  ASSERT_TRUE(first->store().kv_set("sale", "S1"));
  auto second = make(db);
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().detail, "db: the store " + db + " is already open in another core (this process or another)");
  EXPECT_EQ(first->store().kv_get("sale").value(), "S1");
  const std::string device = first->lan_device_id();
  first.reset();
  auto again = make_ok(db);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->lan_device_id(), device);
  EXPECT_EQ(again->store().kv_get("sale").value(), "S1");
}

TEST_F(CoreTest, TheLocaleChoosesTheTextsAndTheDirectionAndReadersRaceASwapCleanly) {
  auto core = make_ok("");
  EXPECT_EQ(core->tr("receipt.thank_you"), "Thank you!");
  core->set_locale("ar");
  EXPECT_EQ(core->tr("receipt.thank_you"), "\u0634\u0643\u0631\u0627\u064b \u0644\u0643!");
  EXPECT_TRUE(core->is_rtl());
  core->set_locale("en");
  EXPECT_EQ(core->tr("receipt.thank_you"), "Thank you!");
  EXPECT_FALSE(core->is_rtl());
  core->set_locale("not a tag");  // taken unchecked; reads as English
  EXPECT_EQ(core->tr("receipt.thank_you"), "Thank you!");
  // A key missing from the catalog comes back as itself, so a missing text shows on screen as its
  // key and not as a blank.
  EXPECT_EQ(core->tr("no.such.key"), "no.such.key");

  // Readers see one language or the other, never a torn tag (ThreadSanitizer checks the lock).
  std::atomic<bool> stop{false};
  std::vector<std::thread> readers;
  for (int i = 0; i < 3; ++i) {
    readers.emplace_back([&] {
      while (!stop) {
        const std::string text = core->tr("receipt.thank_you");
        // Text and direction are two separate reads with a possible swap between them, so they may
        // belong to different languages. That is why they are not compared; the call is here to
        // race the lock.
        const bool rtl = core->is_rtl();
        (void)rtl;
        if (text != "Thank you!" && text != "\u0634\u0643\u0631\u0627\u064b \u0644\u0643!") ADD_FAILURE() << text;
      }
    });
  }
  // Ends on "ar-EG", as the last i is 1999 and odd. The region suffix matters too: readers accept
  // only the two known texts, so "ar-EG" has to give the Arabic one.
  for (int i = 0; i < 2000; ++i) core->set_locale(i % 2 ? "ar-EG" : "en");
  // Must come before the joins, since the readers loop until they see it. No assertion stands
  // between starting and joining them, because leaving early would destroy threads that are still
  // joinable and end the process.
  stop = true;
  for (auto& t : readers) t.join();
}

TEST_F(CoreTest, AccessorsWithoutASession) {
  auto core = make_ok("");
  EXPECT_FALSE(core->is_signed_in());
  EXPECT_EQ(core->session_snapshot(), std::nullopt);
  EXPECT_EQ(core->session_branch_id().error(), VeltoError::unauthenticated("not signed in"));
  // Signs in with a user but no branch, which separates the two errors: without a session the
  // branch id is unauthenticated, with one that lacks a branch it is a validation error.
  velto::test::sign_in(*core, session::SessionState{.snapshot = {.user_id = "u1"}});
  EXPECT_TRUE(core->is_signed_in());
  EXPECT_EQ(core->session_snapshot()->user_id, "u1");
  EXPECT_EQ(core->session_branch_id().error(), VeltoError::validation("branch_id", "session has no branch"));
  core->session().update([](session::SessionState& s) { s.snapshot.branch_id = "B9"; });
  EXPECT_EQ(core->session_branch_id().value(), "B9");

  EXPECT_FALSE(core->is_rtl());
  // Direction and language are decided separately: Persian is laid out right to left although a
  // tag that is not Arabic gets the English texts.
  core->set_locale("fa-IR");
  EXPECT_TRUE(core->is_rtl());
  // The underscore form of the tag has to work like the hyphenated one. 2500 minor units are 25.00
  // pounds, and the marks U+2066 and U+2069 isolate the number so that it keeps its left-to-right
  // order inside Arabic text.
  core->set_locale("ar_EG");
  EXPECT_EQ(print::format_money_minor(2500, "EGP", core->current_locale(), false),
            "\u206625.00\u2069 \u062c.\u0645");
  EXPECT_EQ(print::currency_symbol("egp", core->current_locale()), "\u062c.\u0645");
  // 2700 s / 60 is 45 minutes.
  EXPECT_EQ(print::format_duration_compact(2700, core->current_locale()), "45 \u062f");
  core->set_locale("en");
  // No branch_tz is stored yet, so this is the default zone. Cairo is two hours ahead of UTC in
  // January: 13:07 becomes 15:07, printed as 03:07 PM with the day before the month.
  EXPECT_EQ(core->branch_timezone(), "Africa/Cairo");
  EXPECT_EQ(print::format_branch_time(core->store(), "2024-01-05T13:07:00Z", print::TimeStyle::receipt,
                                      core->current_locale()),
            "05/01/2024 03:07 PM");
  // A time that does not parse is returned as it came, neither blank nor an error.
  EXPECT_EQ(print::format_branch_time(core->store(), "soon", print::TimeStyle::time, core->current_locale()),
            "soon");
  // Takes effect on the next call without a new core. Riyadh is three hours ahead of UTC, so 13:07
  // becomes 16:07.
  ASSERT_TRUE(core->store().kv_set("branch_tz", "Asia/Riyadh"));
  EXPECT_EQ(print::format_branch_time(core->store(), "2024-01-05T13:07:00Z", print::TimeStyle::time,
                                      core->current_locale()),
            "04:07 PM");

  core->event_log().append("info", "x");
  core->clear_logs();
  EXPECT_TRUE(core->event_log().entries().empty());
}

// --- the reconfiguration marker ---

class ReconfigureTest : public CoreTest {
 protected:
  // The marker's name is the database path with a suffix. The base class is built first, so db is
  // ready here.
  std::string marker = db + ".reconfigure-wipe";
  // Leaves a terminal as if in use: settings, a session blob, a cached catalog, a picture, an
  // order and an outbox row. That row is acked on purpose, as an unsent command would make the
  // wipe refuse. The store closes on return, ready for a core.
  void seed_terminal() {
    std::filesystem::create_directories(dir.file("data/images"));
    write_file(dir.file("data/images/logo.png"), "png");
    std::filesystem::create_directories(dir.file("data/assets"));
    seed(db, {{"device_config", R"({"branch_id":"B1","printer_host":"10.0.0.9","printer_port":9100,)"
                                R"("scan_camera":"front","lan_hub":"hub","hide_receipt_stub":true})"},
              {"lan_device_id", "5b0c8a0e-8a57-4b8e-9d51-1f6f3a3c2b10"},
              {"catalog:unified", "{}"},
              {"migr:custom", "done"}});
    auto store = schema::open_store(db, clock).value();
    ASSERT_TRUE(store->blob_set("session:blob", std::vector<std::uint8_t>{1, 2}));
    ASSERT_TRUE(store->store_auto_vacuum_once());
    auto locked = store->store_lock();
    ASSERT_TRUE(locked.conn().exec(R"sql(
      INSERT INTO outbox(id, op_type, idempotency_key, payload, event_at, enqueued_at, status)
        VALUES ('a1', 'create_order', 'a1', '{}', 't', 't', 'acked');
      INSERT INTO ledger_orders(okey, branch_id, till_id, status, payment_method, created_at, raw, origin, local_updated_at)
        VALUES ('o1', 'B1', 'T1', 'completed', 'cash', 't', '{}', 'server', 0);
    )sql"));
  }
  // The empty prefix matches each key. Callers compare the list in order, so they rely on the scan
  // giving the keys sorted.
  std::vector<std::string> kv_keys(Core& core) {
    std::vector<std::string> keys;
    const auto pairs = core.store().kv_scan_prefix("").value();
    for (const auto& [k, v] : pairs) keys.push_back(k);
    return keys;
  }
};

TEST_F(ReconfigureTest, MarkerWithKeptSettingsWipesTheStore) {
  seed_terminal();
  // Names the device id seeded above, which is what lets the wipe go ahead; the unknown key
  // "other" is ignored.
  write_file(marker, R"({"printer":{"printer_host":"192.168.1.50","printer_brand":"star"},"other":1,)"
                     R"("lan_device_id":"5b0c8a0e-8a57-4b8e-9d51-1f6f3a3c2b10"})");
  auto core = make_ok(db);
  ASSERT_TRUE(core);
  EXPECT_FALSE(std::filesystem::exists(marker));
  EXPECT_FALSE(std::filesystem::exists(dir.file("data/images")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("data/assets")));
  // device_config is here because the wipe writes it anew, and lan_device_id because it gets a new
  // one; the migration notes survive, so those steps are not taken as still to do. The cached
  // catalog is gone.
  EXPECT_EQ(kv_keys(*core), (std::vector<std::string>{"device_config", "lan_device_id", "migr:custom",
                                                      "migr:tills_v1", "store:auto_vacuum_migrated"}));
  // Only the printer values from the marker are set. The old branch, port, camera, hub role and
  // receipt choice must all be back at their defaults, or the terminal would carry settings over
  // to its new place.
  session::DeviceConfig expected;
  expected.printer_host = "192.168.1.50";
  expected.printer_brand = "star";
  EXPECT_EQ(session::device_config_load(core->store()), expected);
  // The id the wipe stored is the one the core uses.
  const std::string id = core->lan_device_id();
  EXPECT_NE(id, "5b0c8a0e-8a57-4b8e-9d51-1f6f3a3c2b10");
  EXPECT_EQ(core->net().device_id(), id);
  EXPECT_EQ(core->store().blob_get("session:blob").value(), std::nullopt);
  auto locked = core->store().store_lock();
  auto& c = locked.conn();
  EXPECT_EQ(c.query_one<std::int64_t>("SELECT count(*) FROM ledger_orders").value(), 0);
  EXPECT_EQ(c.query_one<std::int64_t>("SELECT count(*) FROM outbox").value(), 0);
  // With no rows left in sqlite_sequence, SQLite starts the AUTOINCREMENT numbers again from 1.
  EXPECT_EQ(c.query_one<std::int64_t>("SELECT count(*) FROM sqlite_sequence").value(), 0);
}

// A marker that does not read, names no device id, or names one the store no longer holds (the
// leftover of a wipe that landed) is dropped and wipes nothing.
TEST_F(ReconfigureTest, AMarkerWithoutTheStoresDeviceIdWipesNothing) {
  // Seeded once for the whole loop: each round relies on the round before having wiped nothing.
  // The core of a round goes at the end of its body, which frees the file for the next one.
  seed_terminal();
  for (const char* content :
       {"not json", R"({"other":1})", R"({"printer":{}} trailing)", R"({"printer":{}})",
        R"({"printer":{},"lan_device_id":"6b0c8a0e-8a57-4b8e-9d51-1f6f3a3c2b10"})"}) {
    SCOPED_TRACE(content);
    write_file(marker, content);
    auto core = make_ok(db);
    EXPECT_FALSE(std::filesystem::exists(marker));
    EXPECT_EQ(session::device_config_load(core->store()).branch_id, "B1");
    EXPECT_EQ(core->store().kv_get("catalog:unified").value(), "{}");
    EXPECT_EQ(core->lan_device_id(), "5b0c8a0e-8a57-4b8e-9d51-1f6f3a3c2b10");
    EXPECT_TRUE(std::filesystem::exists(dir.file("data/images/logo.png")));
  }
}

TEST_F(ReconfigureTest, NoWipeWithoutAReadableMarker) {
  seed_terminal();
  {
    auto core = make_ok(db);  // no marker
    EXPECT_EQ(core->store().kv_get("catalog:unified").value(), "{}");
  }
  write_file(marker, "{\"printer\":{\"printer_host\":\"\xff\xfe\"}}");  // not UTF-8
  auto core = make_ok(db);
  // The bytes 0xff and 0xfe cannot occur in UTF-8. Unlike the markers in the test before, which
  // were dropped, a marker whose text cannot be read stays on disk, and the store is left alone as
  // well.
  EXPECT_TRUE(std::filesystem::exists(marker));
  EXPECT_EQ(core->store().kv_get("catalog:unified").value(), "{}");
  EXPECT_EQ(core->lan_device_id(), "5b0c8a0e-8a57-4b8e-9d51-1f6f3a3c2b10");
}

// Work queued after the readiness check is never wiped: the wipe refuses inside its own
// transaction and drops the marker, so the manager starts again once it has gone out.
TEST_F(ReconfigureTest, WipeRefusesCommandsThatHaveNotReachedTheServer) {
  seed_terminal();
  {
    auto store = schema::open_store(db, clock).value();
    auto locked = store->store_lock();
    ASSERT_TRUE(locked.conn().exec(
        "INSERT INTO outbox(id, op_type, idempotency_key, payload, event_at, enqueued_at, status) "
        "VALUES ('s1', 'create_order', 's1', '{\"total\":1500}', 't', 't', 'pending');"));
  }
  // The id matches the store, so the pending command alone has to stop this wipe.
  write_file(marker, R"({"printer":{},"lan_device_id":"5b0c8a0e-8a57-4b8e-9d51-1f6f3a3c2b10"})");
  {
    auto core = make_ok(db);
    EXPECT_FALSE(std::filesystem::exists(marker));
    EXPECT_EQ(core->store().kv_get("catalog:unified").value(), "{}");
    {
      // The inner block gives the store lock back before the wipe is called on the same store
      // further down.
      auto locked = core->store().store_lock();
      EXPECT_EQ(locked.conn().query_one<std::int64_t>("SELECT count(*) FROM outbox WHERE id='s1'").value(), 1);
    }
    // Puts a marker back, since the start above dropped the first one, to show that a refused
    // direct call also removes it.
    write_file(marker, "{}");
    auto r = session::wipe_store_for_reconfigure(core->store(), db, session::DeviceConfig{});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), "invalid: reconfigure: 1 queued command(s) have not reached the server yet");
    EXPECT_FALSE(std::filesystem::exists(marker));
  }
  {
    auto store = schema::open_store(db, clock).value();
    auto locked = store->store_lock();
    // Stands in for the server's acknowledgement; from here on nothing unsent holds the wipe back.
    ASSERT_TRUE(locked.conn().exec("UPDATE outbox SET status='acked' WHERE id='s1'"));
  }
  auto core = make_ok(db);  // no marker: nothing happens at this start
  EXPECT_EQ(core->store().kv_get("catalog:unified").value(), "{}");
  // Limited to one device id, which is the one this store holds, so the wipe runs. It returns the
  // new id, and that must be the id now in kv.
  auto id = session::wipe_store_for_reconfigure(core->store(), db, session::DeviceConfig{},
                                                {.only_for_device = core->lan_device_id()});
  ASSERT_TRUE(id) << id.error().display();
  EXPECT_EQ(core->store().kv_get("lan_device_id").value(), *id);
  EXPECT_EQ(core->store().kv_get("catalog:unified").value(), std::nullopt);
}

TEST_F(ReconfigureTest, WipeKeepsListedKeysAndRollsBackWhole) {
  seed_terminal();
  auto core = make_ok(db);
  // The second key does not exist in the store; naming it must not make the wipe fail.
  const std::vector<std::string> keep = {"catalog:unified", "absent:key"};
  ASSERT_TRUE(session::wipe_store_for_reconfigure(core->store(), db, session::DeviceConfig{}, {.kept_keys = keep}));
  EXPECT_EQ(core->store().kv_get("catalog:unified").value(), "{}");

  // A full disk part-way leaves the store as it was.
  ASSERT_TRUE(core->store().kv_set("later", "1"));
  // Only armed here; it comes into force with the store lock taken in the block below.
  core->store().arm_fault(store::StoreFaultMode::disk_full, 0);
  // SQLite pages hold at most 65,536 bytes, so a setting of 100,000 characters cannot fit on one
  // page and has to ask for more space.
  std::string big(100'000, 'x');
  {
    auto locked = core->store().store_lock();  // the fault fires here: no new page from now on
  }
  auto r = session::wipe_store_for_reconfigure(core->store(), db, session::DeviceConfig{.printer_host = big});
  EXPECT_FALSE(r);
  EXPECT_EQ(core->store().kv_get("later").value(), "1");
}

// --- the integrity check ---

class IntegrityTest : public CoreTest {
 protected:
  // The check's own entries, without any background report line.
  std::vector<obs::EventLogEntry> check_entries(Core& core) {
    // Entries that begin with the report's own prefix are left out, so counts in the tests do not
    // depend on whether a report was logged too.
    std::vector<obs::EventLogEntry> out;
    for (auto& e : core.event_log().entries()) {
      if (!e.message.starts_with("store.integrity: ")) out.push_back(std::move(e));
    }
    return out;
  }
  // Fills an empty outbox, so the rows get seq 1 to 5 in this order; p2 depends on p1 (1) and p3
  // on p2 (3). They cover four statuses, and acked x1 is the one that must stay out of an export.
  // The 2000 filler rows of 200 characters, about 400 kB, give a table of many pages to damage
  // without touching the outbox.
  void queue(store::Store& store) {
    auto locked = store.store_lock();
    ASSERT_TRUE(locked.conn().exec(R"sql(
      INSERT INTO outbox(id, op_type, idempotency_key, payload, event_at, enqueued_at, status, attempts, last_error, depends_on_seq, till_id) VALUES
        ('p1', 'open_till', 'k1', '{"a":1}', '2024-07-15T08:00:00+03:00', 't', 'pending', 0, NULL, NULL, 'T1'),
        ('x1', 'create_order', 'k2', '{}', 't', 't', 'acked', 1, NULL, NULL, 'T1'),
        ('p2', 'create_order', 'k3', '{"b":[2]}', 't2', 't', 'inflight', 2, 'timeout', 1, 'T1'),
        ('d1', 'void_order', 'k4', '{}', 't3', 't', 'dead', 5, 'refused', NULL, NULL),
        ('p3', 'cash_movement', 'k5', '{}', 't4', 't', 'pending', 0, NULL, 3, 'T1');
      CREATE TABLE filler (x TEXT);
    )sql"));
    // One transaction spares a commit for each of the 2000 rows. It is declared after the lock, so
    // it ends while the connection is still held.
    auto tx = sqlite::Transaction::begin(locked.conn()).value();
    for (int i = 0; i < 2000; ++i) ASSERT_TRUE(locked.conn().execute("INSERT INTO filler VALUES (?1)", std::string(200, 'a' + i % 26)));
    ASSERT_TRUE(tx.commit());
  }
  // Overwrites the header of the filler table's root page: quick_check finds it, the outbox
  // still reads.
  void damage() {
    // Call this with no core or store open on the file. The page number and size are read through
    // SQLite, and the connection closes before the raw write.
    std::int64_t root = 0, page_size = 0;
    {
      auto c = sqlite::Connection::open(db, sqlite::OpenMode::read_write).value();
      root = c.query_one<std::int64_t>("SELECT rootpage FROM sqlite_master WHERE name='filler'").value();
      page_size = c.query_one<std::int64_t>("PRAGMA page_size").value();
      // Moves what is still in the write-ahead log into the main file and empties the log;
      // otherwise a good copy of the page in the log could hide the damage.
      ASSERT_TRUE(c.exec("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    std::fstream f(db, std::ios::in | std::ios::out | std::ios::binary);
    // Pages count from 1, so page 5 of 4096 bytes would start at 4 * 4096 = 16384. The bytes there
    // begin the b-tree header, whose first byte is the page type; the junk is no type that SQLite
    // knows.
    f.seekp((root - 1) * page_size);
    const char junk[8] = {0x7f, 0x7f, 0x7f, 0x7f, 0x7f, 0x7f, 0x7f, 0x7f};
    f.write(junk, sizeof junk);
  }
};

TEST_F(IntegrityTest, HealthyFileIsNotedTwentySecondsAfterStart) {
  auto core = make_ok(db);
  // The thread must already be waiting before time moves. If the clock advanced first, its 20 s
  // would count from the later time and the steps below would miss them.
  ASSERT_TRUE(sleeper.wait_for_sleepers(1));
  clock.advance(19s);
  EXPECT_EQ(core->store().kv_get("store:integrity").value(), std::nullopt);
  clock.advance(1s);
  // The check runs on its own thread; wait (bounded) for its note.
  std::optional<std::string> note;
  // Real sleeps, as the manual clock does not say when the check has finished; gives up after
  // about five seconds.
  for (int i = 0; i < 5000 && !note; ++i) {
    note = core->store().kv_get("store:integrity").value();
    if (!note) std::this_thread::sleep_for(1ms);
  }
  // The start, 09:00:00Z, is 1721034000000 in Unix milliseconds; 20 s later is 1721034020000.
  EXPECT_EQ(note, "ok 1721034020000");
  EXPECT_TRUE(core->event_log().entries().empty());
  velto::test::release_core(core);  // the core goes here
}

TEST_F(IntegrityTest, ACoreDroppedEarlyEndsTheThreadWithoutACheck) {
  {
    auto core = make_ok(db);
    ASSERT_TRUE(sleeper.wait_for_sleepers(1));
    clock.advance(10s);
  }
  // The core's end joined its threads, so no waiter is left although only 10 of the 20 s have
  // passed.
  EXPECT_EQ(sleeper.sleepers(), 0u);
  auto store = schema::open_store(db, clock).value();
  EXPECT_EQ(store->kv_get("store:integrity").value(), std::nullopt);
}

TEST_F(IntegrityTest, DamagedFileExportsTheLiveOutbox) {
  {
    auto store = schema::open_store(db, clock).value();
    queue(*store);
  }
  // The store of the block above has closed, and the core below is not yet made, so nothing holds
  // the file during the raw write.
  damage();
  auto core = make_ok(db);
  ASSERT_TRUE(core);
  // Runs the check on the test's own thread. The clock stays at the start time, so the core's
  // thread sleeps on and the export carries 1721034000000 in its name.
  obs::store_quick_check(integrity_target(*core));

  const std::string export_path = db + ".outbox-1721034000000.json";
  struct stat st {};
  ASSERT_EQ(::stat(export_path.c_str(), &st), 0);
  // The export holds payloads of sales, so only the owner may read or write it. The mask drops the
  // file type bits from the mode.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // In seq order without 2, the acked x1. The row p2 was queued as inflight and comes out as
  // pending, while the dead d1 keeps its status; payloads are exported as text, not as nested
  // JSON.
  EXPECT_EQ(testing::read_test_file(export_path), R"([
  {
    "attempts": 0,
    "depends_on_seq": null,
    "event_at": "2024-07-15T08:00:00+03:00",
    "id": "p1",
    "idempotency_key": "k1",
    "last_error": null,
    "op_type": "open_till",
    "payload": "{\"a\":1}",
    "seq": 1,
    "status": "pending",
    "till_id": "T1"
  },
  {
    "attempts": 2,
    "depends_on_seq": 1,
    "event_at": "t2",
    "id": "p2",
    "idempotency_key": "k3",
    "last_error": "timeout",
    "op_type": "create_order",
    "payload": "{\"b\":[2]}",
    "seq": 3,
    "status": "pending",
    "till_id": "T1"
  },
  {
    "attempts": 5,
    "depends_on_seq": null,
    "event_at": "t3",
    "id": "d1",
    "idempotency_key": "k4",
    "last_error": "refused",
    "op_type": "void_order",
    "payload": "{}",
    "seq": 4,
    "status": "dead",
    "till_id": null
  },
  {
    "attempts": 0,
    "depends_on_seq": 3,
    "event_at": "t4",
    "id": "p3",
    "idempotency_key": "k5",
    "last_error": null,
    "op_type": "cash_movement",
    "payload": "{}",
    "seq": 5,
    "status": "pending",
    "till_id": "T1"
  }
])");

  const std::string note = core->store().kv_get("store:integrity").value().value_or("");
  EXPECT_TRUE(note.starts_with("failed 1721034000000: ")) << note;
  const auto entries = check_entries(*core);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].level, "error");
  EXPECT_TRUE(entries[0].message.starts_with("local store failed its integrity check: ")) << entries[0].message;
  // Tells damage that the check found from a check that could not run, which is logged with this
  // wording and tested at the end.
  EXPECT_EQ(entries[0].message.find("quick_check failed to run"), std::string::npos) << entries[0].message;
  EXPECT_TRUE(entries[0].message.ends_with("; live outbox exported to " + export_path)) << entries[0].message;

  // A second check in the same millisecond cannot overwrite the export.
  obs::store_quick_check(integrity_target(*core));
  // The clock has not moved, so the second export gets the same file name. It must fail because
  // the file exists, and the check must still log its result.
  const auto again = check_entries(*core);
  ASSERT_EQ(again.size(), 2u);
  EXPECT_TRUE(again[1].message.ends_with("; live outbox exported to (export failed)")) << again[1].message;
  EXPECT_NE(again[1].message.find("; outbox export failed to write: File exists"), std::string::npos);
}

// The whole path on the manual clock: a store damaged in one table's pages is found by the
// thread 20 s after start, which leaves the export, the marker, the report and the log entry.
TEST_F(IntegrityTest, DamagedStoreIsReportedTwentySecondsAfterStart) {
  {
    auto store = schema::open_store(db, clock).value();
    queue(*store);
  }
  damage();
  // Reporting on, towards a closed local port: the report is made and queued, never delivered.
  auto made = velto::test::make_test_core(clock, sleeper,
                                   {.db_path = db, .app_version = "1.2.3", .dsn = "http://pub@127.0.0.1:9/1"});
  ASSERT_TRUE(made) << made.error().display();
  auto core = std::move(*made);
  ASSERT_TRUE(core);
  // A token that is easy to search for: the export and the log entry are checked below for not
  // containing it.
  velto::test::sign_in(*core, session::SessionState{.token = "bearer-secret-token"});
  ASSERT_TRUE(sleeper.wait_for_sleepers(2));  // the integrity check and the report drain
  clock.advance(19s);
  EXPECT_TRUE(core->event_log().entries().empty());
  clock.advance(1s);
  // The log entry is waited for because it is the check's last trace: the export, the kv note and
  // the report, looked at next, are expected to be there once it appears.
  for (int i = 0; i < 5000 && check_entries(*core).empty(); ++i) std::this_thread::sleep_for(1ms);

  const std::string export_path = db + ".outbox-1721034020000.json";
  struct stat st {};
  ASSERT_EQ(::stat(export_path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const std::string exported = testing::read_test_file(export_path);
  // The quotes are part of the search, so an id matches only as a complete JSON string.
  for (const char* id : {"\"p1\"", "\"p2\"", "\"d1\"", "\"p3\""}) EXPECT_NE(exported.find(id), std::string::npos) << id;
  EXPECT_EQ(exported.find("\"x1\""), std::string::npos);  // acknowledged: not exported
  EXPECT_EQ(exported.find("bearer-secret-token"), std::string::npos);

  EXPECT_TRUE(core->store().kv_get("store:integrity").value().value_or("").starts_with("failed 1721034020000: "));
  const auto reporter = obs::current_crash_reporter();
  ASSERT_TRUE(reporter);
  EXPECT_EQ(reporter->stats().offered, 1u);  // the "store.integrity" report
  // Reads the log unfiltered, unlike check_entries, so a line about the report itself would fail
  // the count.
  const auto entries = core->event_log().entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].level, "error");  // the check's own entry
  EXPECT_TRUE(entries[0].message.starts_with("local store failed its integrity check: "));
  EXPECT_TRUE(entries[0].message.ends_with("; live outbox exported to " + export_path)) << entries[0].message;
  EXPECT_EQ(entries[0].message.find("bearer-secret-token"), std::string::npos);
  // The thread lets go of the core right after its last entry; the core must go here.
  velto::test::release_core(core);
}

TEST_F(IntegrityTest, CheckThatCannotRunCountsAsFailed) {
  auto core = make_ok(db);
  // On POSIX a removed file stays usable for those who have it open, so the core's store goes on
  // while a new connection by path finds nothing.
  std::filesystem::remove(db);  // the read-only connection cannot open the file any more
  std::filesystem::remove(db + "-wal");
  obs::store_quick_check(integrity_target(*core));
  const auto entries = check_entries(*core);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_TRUE(entries[0].message.starts_with("local store failed its integrity check: quick_check failed to run: "))
      << entries[0].message;
  // The export is made here as well: a check that cannot run is treated like damage, so the queued
  // commands get their copy.
  EXPECT_TRUE(std::filesystem::exists(db + ".outbox-1721034000000.json"));
}

}  // namespace
}  // namespace velto
