/*
 * Runs the catalog refresh of a test core against a fake cloud and checks the requests sent, the
 * store entries left behind, the menu drops, the change messages and the stream status row. The
 * base fixture gives good replies and a signed-in branch. A test then changes a reply, the stored
 * entries or the session, calls refresh(), and compares. The derived fixture adds twelve pictures
 * whose replies wait at a gate, so the run goes on another thread while the test thread lets them
 * through. Time is moved by hand through the clock behind the sleeper, so the picture phase limit
 * can be reached without waiting.
 */
#include "core/sync/catalog_refresh.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <algorithm>
#include <future>
#include <mutex>

#include "base/sqlite/connection.h"
#include "core/core_test_fixture.h"
#include "core/menu/image_cache.h"
#include "core/menu/item_alone.h"
#include "core/menu/menu_slot.h"
#include "core/session/session.h"
#include "core/store/change_broadcast.h"
#include "core/store/store.h"
#include "testing/fake_cloud.h"
#include "testing/temp_dir.h"

namespace velto::sync {
namespace {

using testing::Reply;

const std::string kOrg = "0a000000-0000-4000-8000-000000000001";
const std::string kBranch = "0b000000-0000-4000-8000-000000000002";
const std::string kU1 = "11111111-1111-4111-8111-111111111111";
const std::string kU2 = "22222222-2222-4222-8222-222222222222";

// Sent with blanks and keys out of order; the stored copy is compact, keys in order, absent
// members left out and nulls kept.
const std::string kCategoriesReply =
    R"([{"name":"Drinks", "id":")" + kU1 + R"(", "org_id":")" + kOrg +
    R"(", "name_translations":{"ar":"مشروبات"}, "display_order":1, "is_active":true, "image_url":null,)"
    R"( "image":{"group_id":")" + kU2 + R"(","has_alpha":false,"variants":{"thumb":{"bytes":10,"content_hash":"h",)"
    R"("url":"https://cdn.test/t.png"}}}, "created_at":"2025-03-01T10:00:00+02:00", "updated_at":"2025-03-01T08:00:00Z"},)"
    R"( {"name":"Food", "id":")" + kU2 + R"(", "org_id":")" + kOrg +
    R"(", "name_translations":null, "display_order":2, "is_active":false, "deleted_at":null,)"
    R"( "image":{"job_id":")" + kU1 + R"(","status":"processing"}, "created_at":"2025-03-01T10:00:00Z",)"
    R"( "updated_at":"2025-03-01T10:00:00Z"}])";
// Compared as exact text with what the refresh writes after parsing kCategoriesReply into records
// and writing them out again. The first created_at keeps its +02:00 offset, so times are not
// turned into UTC. Only the second category has deleted_at and only the first has image_url, as in
// the reply: an absent member must not come back as null.
const std::string kCategoriesStored =
    R"([{"created_at":"2025-03-01T10:00:00+02:00","display_order":1,"id":")" + kU1 + R"(","image":{"group_id":")" +
    kU2 + R"(","has_alpha":false,"variants":{"thumb":{"bytes":10,"content_hash":"h","url":"https://cdn.test/t.png"}}},)"
    R"("image_url":null,"is_active":true,"name":"Drinks","name_translations":{"ar":"مشروبات"},"org_id":")" + kOrg +
    R"(","updated_at":"2025-03-01T08:00:00Z"},{"created_at":"2025-03-01T10:00:00Z","deleted_at":null,"display_order":2,)"
    R"("id":")" + kU2 + R"(","image":{"job_id":")" + kU1 + R"(","status":"processing"},"is_active":false,"name":"Food",)"
    R"("name_translations":null,"org_id":")" + kOrg + R"(","updated_at":"2025-03-01T10:00:00Z"}])";
// Already compact and in key order, so parsing it and writing it again gives the same text. One
// constant can therefore serve as both the reply and the expected entry; kDiscounts below works
// the same way.
const std::string kPaymentMethods =
    R"([{"color":"#fff","created_at":"2025-03-01T10:00:00Z","icon":"cash","id":")" + kU1 +
    R"(","is_active":true,"is_cash":true,"label_translations":null,"name":"cash","org_id":")" + kOrg +
    R"(","updated_at":"2025-03-01T10:00:00Z","visible_in_integrations":false}])";
const std::string kDiscounts =
    R"([{"created_at":"2025-03-01T10:00:00Z","dtype":"percentage","id":")" + kU2 +
    R"(","is_active":true,"name":"Staff","name_translations":{},"org_id":")" + kOrg +
    R"(","updated_at":"2025-03-01T10:00:00Z","value":1500}])";
// The bare 7 and the blank before it are deliberate: the list is only checked to be a JSON array
// and is stored as received, so both must survive. It names no picture, so tests using it make no
// picture requests.
const std::string kMenuItems = R"([{"id":"m1","name":"Latte"}, 7])";
const std::string kAddons = R"([{"id":"a1"}])";
// Has no "changed" member, so catalog_sync_unchanged is false for it and the document is stored.
const std::string kUnified = R"({"catalog_revision":9,"items":[]})";

// What the catalog entries held before a run; a failed run must leave exactly these.
const std::vector<store::KvPair> kEarlier = {
    {"catalog:menu_items", "[\"old items\"]"}, {"catalog:categories", "[\"old categories\"]"},
    {"catalog:addons", "[\"old addons\"]"},    {"catalog:unified", "{\"old\":1}"},
    {"catalog:payment_methods", "[\"old pm\"]"}, {"catalog:discounts", "[\"old discounts\"]"},
    {"catalog:bundles", "[]"}};

// Lets picture requests through a few at a time.
class Gate {
 public:
  // Permits add up, so opening before a request arrives is not lost. All waiters are woken because
  // one call may let several through.
  void open(int n) {
    std::lock_guard lock(mutex_);
    permits_ += n;
    changed_.notify_all();
  }
  void pass() {
    std::unique_lock lock(mutex_);
    // The wait is bounded so that a test which stops early cannot hold a server thread for longer
    // than 20 s. The permit is taken under the same lock as the check, so two requests cannot use
    // the same one.
    changed_.wait_for(lock, std::chrono::seconds(20), [&] { return permits_ > 0; });
    --permits_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  // Guarded by mutex_.
  int permits_ = 0;
};

class CatalogRefreshTest : public ::testing::Test {
 protected:
  // Gives the common starting point: good replies, a bearer token and a session with an
  // organisation and a branch. Tests that need another session sign in or out again afterwards.
  void SetUp() override {
    good_replies();
    core->net().set_token("tok");
    sign_in_to(kBranch);
  }

  // Also called in the middle of a test to undo a failing reply, so it must cover each path that a
  // test overrides.
  void good_replies() {
    reply("/menu-items", kMenuItems);
    reply("/addon-items", kAddons);
    reply("/categories", kCategoriesReply);
    reply("/payment-methods", kPaymentMethods);
    reply("/discounts", kDiscounts);
    reply("/catalog/sync", kUnified);
  }

  // The reply of the GET of `path` under "/api".
  void reply(const std::string& path, std::string body, int status = 200) {
    cloud.set_reply("GET", "/api" + path, Reply{.status = status, .body = std::move(body)});
  }
  // Passing nullopt signs in to the organisation without a branch, which leaves out the unified
  // document and the stream status.
  void sign_in_to(std::optional<std::string> branch) {
    session::SessionState state;
    state.snapshot.user_id = "u1";
    state.snapshot.org_id = kOrg;
    state.snapshot.branch_id = std::move(branch);
    test::sign_in(*core, state);
  }
  // A failed ASSERT returns from this helper only; the calling test is marked failed but runs on.
  void seed(const std::vector<store::KvPair>& pairs) { ASSERT_TRUE(core->store().kv_set_batch(pairs)); }
  // nullopt means that the entry is absent, which differs from a stored empty list "[]".
  std::optional<std::string> kv(std::string_view key) { return core->store().kv_get(key).value(); }

  // Holds references into core, clock and sleeper, so it is built afresh for each run and must not
  // outlive the fixture. picture_phase_limit is left at its default, kPicturePhaseLimit.
  CatalogRefreshContext context() {
    return CatalogRefreshContext{.store = core->store(),
                                 .net = core->net(),
                                 .session = core->session(),
                                 .menu = core->menu(),
                                 .clock = clock,
                                 .sleeper = sleeper,
                                 .locale = core->current_locale(),
                                 .base_url = core->base_url(),
                                 .images_dir = core->images_dir(),
                                 .animations_dir = core->animations_dir()};
  }
  // Goes through refresh_catalog_task rather than refresh_catalog_caches, so the stream status is
  // recorded too.
  Result<void> refresh(bool force = false) { return refresh_catalog_task(context(), force); }
  // How often the shared menu was dropped: each drop moves the slot to its next generation.
  int menu_drops() const { return static_cast<int>(core->menu().find("en").generation); }

  // The paths and queries of the requests made, in order.
  std::vector<std::string> sent() const {
    // The "?" is added only when there is a query, so the payment methods request reads plainly
    // "/api/payment-methods".
    std::vector<std::string> out;
    for (const auto& r : cloud.requests()) out.push_back(r.path + (r.query.empty() ? "" : "?" + r.query));
    return out;
  }

  struct StreamRow {
    std::string state;
    std::optional<std::string> err_kind;
    std::optional<std::int64_t> last_ok_at;
  };
  // Reads the status row of kBranch's catalog stream straight from the database, under the store's
  // lock. A failed query and a missing row both give nullopt.
  std::optional<StreamRow> stream_row() {
    auto locked = core->store().store_lock();
    auto row = locked.conn().query_optional<std::string, std::optional<std::string>, std::optional<std::int64_t>>(
        "SELECT state, last_err_kind, last_ok_at FROM sync_streams WHERE stream = ?1", "catalog:" + kBranch);
    if (!row || !*row) return std::nullopt;
    auto [state, kind, ok] = **row;
    return StreamRow{state, kind, ok};
  }

  // The order of these members matters: core is built from the directory, cloud, clock and
  // sleeper, so it is declared after them and destroyed before them.
  testing::TempDir dir;
  testing::FakeCloud cloud;
  testing::ManualClock clock;
  testing::ManualSleeper sleeper{clock};
  std::shared_ptr<Core> core =
      test::make_test_core(clock, sleeper, {.db_path = dir.file("velto.db"), .base_url = cloud.base_url() + "/api"})
          .value();
  // A destructor's body runs before the members are destroyed, so core is released while the
  // cloud, clock and directory still exist.
  ~CatalogRefreshTest() { velto::test::release_core(core); }
};

TEST_F(CatalogRefreshTest, StoresEveryPartInOneBatchAfterAskingInOrder) {
  seed(kEarlier);
  // Replaces the unified entry just seeded, which has no revision. The 41 must come back as
  // since=41 in the last request.
  seed({{"catalog:unified", R"({"catalog_revision":41,"items":[]})"}});
  const int drops_before = menu_drops();
  ASSERT_TRUE(refresh());
  const int invalidated = menu_drops() - drops_before;

  // The order is part of the check. Categories and discounts are asked for by organisation only,
  // payment methods without any parameter.
  EXPECT_EQ(sent(), (std::vector<std::string>{
                        "/api/menu-items?org_id=" + kOrg + "&full=true&branch_id=" + kBranch,
                        "/api/addon-items?org_id=" + kOrg + "&branch_id=" + kBranch,
                        "/api/categories?org_id=" + kOrg,
                        "/api/payment-methods",
                        "/api/discounts?org_id=" + kOrg,
                        "/api/catalog/sync?branch_id=" + kBranch + "&since=41",
                    }));
  for (const auto& r : cloud.requests()) EXPECT_EQ(r.header("authorization"), "Bearer tok") << r.path;
  EXPECT_EQ(kv("catalog:menu_items"), kMenuItems);
  EXPECT_EQ(kv("catalog:addons"), kAddons);
  EXPECT_EQ(kv("catalog:categories"), kCategoriesStored);
  EXPECT_EQ(kv("catalog:payment_methods"), kPaymentMethods);
  EXPECT_EQ(kv("catalog:discounts"), kDiscounts);
  EXPECT_EQ(kv("catalog:unified"), kUnified);
  // The seeded "[]" must be gone altogether: the entry is deleted after the batch, not emptied.
  EXPECT_EQ(kv("catalog:bundles"), std::nullopt);
  // One drop only, because no picture was missing and so the second drop after the downloads does
  // not happen.
  EXPECT_EQ(invalidated, 1);
  // Both lists indexed for one-item reads on the refresh's thread, of the texts it stored.
  for (std::size_t list = 0; list < 2; ++list) {
    // List 0 is the menu items and list 1 the add-ons.
    const auto index = core->menu().item_indexes().get(list);
    ASSERT_NE(index, nullptr) << list;
    EXPECT_EQ(index->text, list == 0 ? kMenuItems : kAddons);
  }
  const auto row = stream_row();
  ASSERT_TRUE(row);
  EXPECT_EQ(row->state, "live");
  // Exact equality works because nothing in this test advances the clock.
  EXPECT_EQ(row->last_ok_at, clock.now_unix_millis());
}

TEST_F(CatalogRefreshTest, EmptyCategoryListIsStoredAsEmptyArray) {
  reply("/categories", "[]");
  ASSERT_TRUE(refresh());
  EXPECT_EQ(kv("catalog:categories"), "[]");
}

// Fails one mandatory part at a time. In the later cases earlier parts have already arrived, yet
// they must not be written either, since the batch is the first write to the catalog entries.
TEST_F(CatalogRefreshTest, MandatoryFailureChangesNoEntryAndMarksTheStream) {
  struct Case {
    std::string name;
    std::string path;
    int status;
    std::string body;
    ErrorKind kind;
    std::string err_kind;
  };
  // The three "not an array" and "cut short" replies come with status 200 and are refused by
  // checked_list. The unreadable category is a valid array, but its id is a number, so it fails
  // when the records are built. All four end as internal with a "decode: " detail.
  const std::vector<Case> cases = {
      {"menu items 500", "/menu-items", 500, R"({"code":"BOOM","error":"x"})", ErrorKind::transient, "offline"},
      {"menu items not an array", "/menu-items", 200, R"({"items":[]})", ErrorKind::internal, "decode"},
      {"menu items cut short", "/menu-items", 200, R"([{"id":"m1")", ErrorKind::internal, "decode"},
      {"add-ons not an array", "/addon-items", 200, R"("oops")", ErrorKind::internal, "decode"},
      {"categories 403", "/categories", 403, R"({"code":"FORBIDDEN","error":"x"})", ErrorKind::forbidden,
       "forbidden"},
      {"categories unreadable", "/categories", 200, R"([{"id":1}])", ErrorKind::internal, "decode"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    seed(kEarlier);
    reply(c.path, c.body, c.status);
    const auto r = refresh();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, c.kind) << r.error().display();
    if (c.kind == ErrorKind::internal) {
      EXPECT_TRUE(r.error().detail.starts_with("decode: ")) << r.error().detail;
    }
    // The list includes "catalog:bundles": its deletion comes after the batch, so a failed run
    // must not reach it.
    for (const auto& [key, value] : kEarlier) EXPECT_EQ(kv(key), value) << key;
    const auto row = stream_row();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->state, "bootstrapping");  // never succeeded yet
    EXPECT_EQ(row->err_kind, c.err_kind);
    // Without this the next case would still meet this one's failing reply, perhaps before
    // reaching its own.
    good_replies();
  }
  // After one success a failure leaves the stream stale.
  ASSERT_TRUE(refresh());
  // The same kind of failure as above, but the row now remembers a success, so the state is
  // "stale" instead of "bootstrapping".
  reply("/menu-items", "<html>", 200);
  ASSERT_FALSE(refresh());
  EXPECT_EQ(stream_row()->state, "stale");
}

// A failed optional part is left out of the batch, so its old entry is neither overwritten nor
// deleted, and the stream still counts as live.
TEST_F(CatalogRefreshTest, OptionalFailuresKeepTheirEntriesAndTheRefreshSucceeds) {
  seed(kEarlier);
  reply("/discounts", "{}", 500);
  reply("/payment-methods", "{}", 502);
  reply("/catalog/sync", "{}", 500);
  ASSERT_TRUE(refresh());
  EXPECT_EQ(kv("catalog:discounts"), "[\"old discounts\"]");
  EXPECT_EQ(kv("catalog:payment_methods"), "[\"old pm\"]");
  EXPECT_EQ(kv("catalog:unified"), "{\"old\":1}");
  EXPECT_EQ(kv("catalog:menu_items"), kMenuItems);
  EXPECT_EQ(stream_row()->state, "live");
}

TEST_F(CatalogRefreshTest, UnifiedDocumentFollowsTheReplyAndForce) {
  const std::string earlier = R"({"catalog_revision":7,"old":1})";  // the stored revision is the `since`
  struct Case {
    std::string reply;
    bool force;
    std::string query;
    std::string stored;
  };
  // In turn: "changed" false keeps the stored document; "changed" true stores the reply; force
  // sends no since although revision 7 is stored; and a reply that does not parse is not taken as
  // unchanged, so its text is stored as received.
  const std::vector<Case> cases = {
      {R"({"changed":false,"revision":7})", false, "branch_id=" + kBranch + "&since=7", earlier},
      {R"({"changed":true,"items":[]})", false, "branch_id=" + kBranch + "&since=7", R"({"changed":true,"items":[]})"},
      {R"({"items":[]})", true, "branch_id=" + kBranch, R"({"items":[]})"},
      {R"({"changed":false} x)", false, "branch_id=" + kBranch + "&since=7", R"({"changed":false} x)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    seed(kEarlier);
    seed({{"catalog:unified", earlier}});
    reply("/catalog/sync", c.reply);
    cloud.clear_log();
    ASSERT_TRUE(refresh(c.force));
    // The sync request is the last one here because this catalog names no pictures to fetch.
    EXPECT_EQ(cloud.requests().back().query, c.query);
    EXPECT_EQ(kv("catalog:unified"), c.stored);
  }
}

// Payment methods are asked for here, since without a branch there is no full pull to keep them.
// The unified entry stays as seeded because the sync request is not made.
TEST_F(CatalogRefreshTest, WithoutBranchAsksNoBranchAndRecordsNoStream) {
  seed(kEarlier);
  sign_in_to(std::nullopt);
  ASSERT_TRUE(refresh());
  EXPECT_EQ(sent(), (std::vector<std::string>{"/api/menu-items?org_id=" + kOrg + "&full=true",
                                              "/api/addon-items?org_id=" + kOrg, "/api/categories?org_id=" + kOrg,
                                              "/api/payment-methods", "/api/discounts?org_id=" + kOrg}));
  EXPECT_EQ(kv("catalog:unified"), "{\"old\":1}");
  EXPECT_FALSE(stream_row());
}

TEST_F(CatalogRefreshTest, SignedOutOrWithoutOrgFailsBeforeAnyRequest) {
  test::sign_out(*core);
  auto r = refresh();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), VeltoError::unauthenticated("not signed in"));
  // An empty state is a session without an organisation, which gives a different error from having
  // no session.
  test::sign_in(*core, {});
  r = refresh();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), VeltoError::validation("org_id", "session has no org"));
  EXPECT_TRUE(cloud.requests().empty());
}

TEST_F(CatalogRefreshTest, WhatTheBranchPullKeepsIsNotFetched) {
  struct Case {
    std::optional<std::string> types;
    std::optional<std::string> stored_addons;
    bool asks_addons;
    std::string addons_after;
  };
  // In turn: the stored add-ons are kept; with none stored, "[]" is written; a pull that does not
  // carry add-ons leads to a fetch, which replaces the kept text.
  const std::vector<Case> cases = {
      {R"(["addon_item","menu_item"])", R"(["kept"])", false, R"(["kept"])"},
      {R"(["addon_item"])", std::nullopt, false, "[]"},
      {R"(["menu_item"])", R"(["kept"])", true, kAddons},
      {R"(["addon_item",3])", R"(["kept"])", true, kAddons},  // not an array of texts: names nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.types.value_or("none"));
    seed({{"sync:last_full_at:" + kBranch, "2025-03-01T10:00:00Z"}, {"sync:types:" + kBranch, *c.types},
          {"catalog:payment_methods", "[\"pulled\"]"}});
    // Clears what the previous case left, since the second case needs the entry to be absent.
    ASSERT_TRUE(core->store().kv_delete("catalog:addons"));
    if (c.stored_addons) seed({{"catalog:addons", *c.stored_addons}});
    cloud.clear_log();
    ASSERT_TRUE(refresh());
    const auto paths = sent();
    EXPECT_EQ(std::ranges::count_if(paths, [](const auto& p) { return p.starts_with("/api/addon-items"); }),
              c.asks_addons ? 1 : 0);
    // Payment methods depend on the full pull alone, not on the listed types, so no case asks for
    // them.
    EXPECT_EQ(std::ranges::count_if(paths, [](const auto& p) { return p.starts_with("/api/payment-methods"); }), 0);
    EXPECT_EQ(kv("catalog:addons"), c.addons_after);
    EXPECT_EQ(kv("catalog:payment_methods"), "[\"pulled\"]");
  }
}

// The picture replies block until the test opens the gate, so the number of requests seen while it
// is closed shows how many downloads run at once.
class CatalogPicturesTest : public CatalogRefreshTest {
 protected:
  void SetUp() override {
    CatalogRefreshTest::SetUp();
    // The handler holds its own share of the gate, so the gate lasts as long as the handler does.
    cloud.script("GET", "/pics/*", [gate = gate](const testing::Request&) {
      gate->pass();
      return Reply{.headers = {{"Content-Type", "image/png"}}, .body = "PNG"};
    });
    // Twelve items, each with its own picture on the fake cloud.
    std::string items = "[";
    for (int i = 0; i < 12; ++i) {
      const std::string url = cloud.base_url() + "/pics/" + std::to_string(i) + ".png";
      urls.insert(url);
      char id[40];
      // Numbers the items from 1 in the last twelve digits, so item 0 ends in 000000000001 and no
      // two ids are equal. The text is 36 characters long and fits the buffer with its end mark.
      std::snprintf(id, sizeof id, "aaaaaaaa-0000-4000-8000-%012d", i + 1);
      items += std::string(i == 0 ? "" : ",") + R"({"id":")" + id + R"(","name":"Item )" + std::to_string(i) +
               R"(","base_price":100,"is_active":true,"image_url":")" + url + R"("})";
    }
    reply("/menu-items", items + "]");
  }
  // Lets out the requests still waiting when a test ends, such as the second group of the phase
  // limit test, which would otherwise wait out their 20 s.
  void TearDown() override { gate->open(1000); }

  std::size_t picture_requests() const {
    return std::ranges::count_if(cloud.requests(), [](const auto& r) { return r.path.starts_with("/pics/"); });
  }
  // Waits for the picture requests to reach `n`, then checks no more came.
  void expect_pictures_asked(std::size_t n) {
    // Six catalog requests come before the pictures, so five pictures make eleven in the log. The
    // count covers the whole log, so this must not follow a clear_log.
    ASSERT_TRUE(cloud.wait_for_requests(6 + n, std::chrono::seconds(10)));
    EXPECT_EQ(picture_requests(), n);
  }

  std::shared_ptr<Gate> gate = std::make_shared<Gate>();  // shared with the server's threads
  std::set<std::string> urls;
};

TEST_F(CatalogPicturesTest, TwelveMissingPicturesGoFiveFiveTwoWithoutTheToken) {
  // The refresh returns only after its downloads have, so it needs its own thread while this one
  // opens the gate.
  auto run = std::async(std::launch::async, [this] { return refresh(); });
  expect_pictures_asked(5);
  gate->open(5);
  expect_pictures_asked(10);
  gate->open(5);
  expect_pictures_asked(12);
  gate->open(2);
  ASSERT_TRUE(run.get());
  for (const auto& r : cloud.requests()) {
    if (r.path.starts_with("/pics/")) {
      // Picture addresses come from the catalog and may lie on another host, so the API token must
      // not go with them.
      EXPECT_EQ(r.header("authorization"), std::nullopt);
    }
  }
  for (const auto& url : urls) EXPECT_TRUE(menu::image_cache_contains(core->images_dir(), url)) << url;

  // Already cached pictures are not asked for again.
  cloud.clear_log();
  ASSERT_TRUE(refresh());
  EXPECT_EQ(picture_requests(), 0u);
}

// A screen reads the menu when it hears the catalog changed: by then the menu built from the old
// catalog is gone, though the pictures are still on their way. Once they are in, the menu (which
// names the cached files) goes again and the change is told once more; a refresh whose pictures
// are all cached already tells it once.
TEST_F(CatalogPicturesTest, TheOldMenuIsGoneWhenTheChangeIsToldAndThePicturesTellAgain) {
  // Subscribed before the run starts, so that the first message cannot be missed.
  auto changes = core->store().store_subscribe_changes();
  const auto told_catalog = [&changes] {
    int n = 0;
    // Empties the receiver, so each call counts only what was told since the last one. A message
    // naming both "catalog" and "payment_methods" counts once.
    for (auto got = changes.try_recv(); got.status != store::ChangeReceiver::Status::empty; got = changes.try_recv()) {
      if (got.status == store::ChangeReceiver::Status::message && std::ranges::count(got.message, "catalog") > 0) ++n;
    }
    return n;
  };
  const int drops_before = menu_drops();
  auto run = std::async(std::launch::async, [this] { return refresh(); });
  // Also puts the threads in order: the change is published before the first download starts, so
  // once pictures are asked for the message is already there.
  expect_pictures_asked(5);
  EXPECT_EQ(told_catalog(), 1) << "the change is told before the pictures come";
  EXPECT_EQ(menu_drops() - drops_before, 1) << "the menu of the old catalog is gone when it is told";
  // Enough permits for all three groups at once, since the grouping is not under test here.
  gate->open(12);
  ASSERT_TRUE(run.get());
  EXPECT_EQ(told_catalog(), 1) << "the pictures are told";
  EXPECT_EQ(menu_drops() - drops_before, 2);

  ASSERT_TRUE(refresh());
  EXPECT_EQ(told_catalog(), 1) << "every picture cached: told once";
  // One more drop, not two: with nothing missing, fill_file_cache returns false and the view is
  // not dropped a second time.
  EXPECT_EQ(menu_drops() - drops_before, 3);
}

TEST_F(CatalogPicturesTest, PhaseEndedOnTheClockStartsNoFurtherGroupYetSucceeds) {
  auto run = std::async(std::launch::async, [this] { return refresh(); });
  expect_pictures_asked(5);
  gate->open(5);
  expect_pictures_asked(10);
  // The watching thread must be asleep on the sleeper before the clock moves, or the advance could
  // come before its sleep has begun and the limit would not pass.
  ASSERT_TRUE(sleeper.wait_for_sleepers(1));
  clock.advance(kPicturePhaseLimit);
  // Still a success: the catalog was stored before the pictures, and running out of time for them
  // is not a failure.
  ASSERT_TRUE(run.get());
  EXPECT_EQ(picture_requests(), 10u);
  std::size_t stored = 0;
  for (const auto& url : urls) stored += menu::image_cache_contains(core->images_dir(), url) ? 1 : 0;
  // The first group was let through and stored. The second was stopped while waiting at the gate,
  // and a stopped download stores nothing; the last two were never asked for.
  EXPECT_EQ(stored, 5u);
}

TEST_F(CatalogPicturesTest, PrunesOnlyWhenTheWantedSetIsKnown) {
  const std::string stray = cloud.base_url() + "/gone.png";
  ASSERT_TRUE(menu::image_cache_store(core->images_dir(), stray, "old"));
  // The items could not be loaded: the picture step is given no wanted set.
  fill_file_cache(core->net(), sleeper, kPicturePhaseLimit, core->images_dir(), std::nullopt);
  // Without a wanted set fill_file_cache returns before pruning, so the stray file stays.
  EXPECT_TRUE(menu::image_cache_contains(core->images_dir(), stray));

  // Here the wanted set is known but empty, unlike the missing set above, so the stray file is
  // pruned and nothing is downloaded.
  reply("/menu-items", kMenuItems);  // the catalog names none
  ASSERT_TRUE(refresh());
  EXPECT_TRUE(std::filesystem::is_empty(*core->images_dir()));
  EXPECT_EQ(picture_requests(), 0u);
}

}  // namespace
}  // namespace velto::sync
