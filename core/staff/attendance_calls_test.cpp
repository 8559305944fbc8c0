/*
 * Runs queued attendance calls against a fake cloud on this machine, in two ways. Some tests build
 * an item in memory, hand it straight to the replay or send step and compare the outcome with the
 * requests the cloud received. Others store the item in the outbox, run flush_outbox and then read
 * its status, its next attempt time and the requests. Time moves only when a test advances the
 * clock, so ages and retry times are exact. Sent bodies and the stored anchor are compared as
 * text, so the order of JSON members counts.
 */
#include "core/staff/attendance_calls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "base/json/json.h"
#include "core/net/net_state.h"
#include "core/staff/attendance_test_fixture.h"
#include "core/store/outbox.h"
#include "core/store/outbox_queries.h"
#include "core/store/store.h"
#include "core/sync/scheduler.h"
#include "core/wiring/outbox_wiring.h"
#include "testing/temp_dir.h"

namespace velto::staff::attendance_calls_test {

using testing::FakeCloud;
using testing::Reply;
using testing::Request;

// Sixty-four hexadecimal digits, the exact length the time header needs; the anchor test uses 63
// of them for a header that must not read.
const std::string kSig64(64, 'a');
const std::string kCheckIn = "/staff/me/check-in";

// A payload queued `age_ms` before the clock's now.
std::string payload(const Clock& clock, std::int64_t age_ms, const std::string& path = kCheckIn,
                    const std::string& body = R"({"lat":30.1})") {
  // "offline" is in the payload at every age, so for an object body `age_ms` alone decides whether
  // it is sent: 30,000 leaves it out, 30,001 adds it.
  json::Value p{json::Object{}};
  p.set("body", json::parse(body).value());
  p.set("offline", json::parse(R"({"at":"2025-01-15T06:00:00Z"})").value());
  p.set("path", json::Value(path));
  p.set("queued_ms", json::Value(clock.now_unix_millis() - age_ms));
  return json::to_string(p);
}

// An item made in memory and never stored, so a replay test sees the outcome alone, without
// attempts or status. The default person is the one the fixture signs in; nullopt stands for an
// item queued without a person.
store::OutboxEntry item(std::string payload, std::optional<std::string> user = std::string(test::kUser),
                        std::string op = "wenra_check_in") {
  store::OutboxEntry e;
  e.seq = 1;
  e.id = "i1";
  e.op_type = std::move(op);
  e.payload = std::move(payload);
  e.user_id = std::move(user);
  return e;
}

class AttendanceCallsTest : public test::AttendanceFixture {
 protected:
  // Paused so that a stored item waits for the test's own flush_outbox instead of going out at a
  // moment the test does not choose.
  AttendanceCallsTest() { core->scheduler().set_paused(true); }
  // Built afresh for each replay, so a set_locale between two replays reaches the second one.
  AttendanceHost host() { return attendance_host(*core); }
  AttendanceOutcome replay(const store::OutboxEntry& e) { return replay_attendance_call(host(), e); }
  std::optional<std::string> kv(std::string_view key) { return core->store().kv_get(key).value(); }

  // Stores an item and returns its seq. The counter gives each item its own id and idempotency
  // key, so items with equal payloads stay separate rows.
  std::int64_t queue(std::string payload_text, std::string op = "wenra_check_in",
                     std::optional<std::string> user = std::string(test::kUser)) {
    static int n = 0;
    store::NewOutboxEntry e;
    e.id = "att-" + std::to_string(++n);
    e.op_type = std::move(op);
    e.idempotency_key = e.id;
    e.payload = std::move(payload_text);
    e.event_at = "2025-01-15T09:00:00+00:00";
    e.user_id = std::move(user);
    return store::outbox_enqueue(core->store(), e).value();
  }
  // "gone" stands for a seq without a row, so a vanished item shows up as a plain text mismatch.
  std::string status(std::int64_t seq) { return store::outbox_status_of(core->store(), seq).value().value_or("gone"); }
  // Gives nullopt when the open list does not hold `seq`. Callers dereference the result
  // unchecked, so ask only for items that should still be open.
  std::optional<store::OutboxEntry> open_item(std::int64_t seq) {
    const auto open = store::outbox_list_open(core->store()).value();
    for (const auto& e : open) {
      if (e.seq == seq) return e;
    }
    return std::nullopt;
  }
};

// Pins the lateness limit from both sides and the three kinds of body a late call can have:
// object, null and neither. The cloud keeps the requests in sending order, so sent[0] to sent[4]
// belong to the five replays from top to bottom.
TEST_F(AttendanceCallsTest, ALateCallGainsOfflineFromTheThirtyFirstSecondOnAndIsSentAsPost) {
  cloud.script("POST", kCheckIn, Reply{.body = " {\"ok\":true} "});
  EXPECT_EQ(replay(item(payload(clock, 30'000))).answer, json::parse(R"({"ok":true})").value());
  EXPECT_EQ(replay(item(payload(clock, 30'001))).kind, AttendanceOutcomeKind::acked);
  // No "queued_ms": queued at the epoch, so late; a null body becomes {"offline": ...}.
  EXPECT_EQ(replay(item(R"({"path":"/staff/me/check-in"})")).kind, AttendanceOutcomeKind::acked);
  // A late body that cannot carry "offline" goes unchanged, with a warning.
  EXPECT_EQ(replay(item(payload(clock, 60'000, kCheckIn, "[1]"))).kind, AttendanceOutcomeKind::acked);
  // A text "queued_ms" with a fraction of .6 rounds up: 30,000.6 ms old reads as 30,000.
  const std::string text_ms = R"({"body":{},"path":"/staff/me/check-in","queued_ms":")" +
                              std::to_string(clock.now_unix_millis() - 30'001) + R"(.6"})";
  EXPECT_EQ(replay(item(text_ms)).kind, AttendanceOutcomeKind::acked);

  const auto sent = cloud.requests();
  ASSERT_EQ(sent.size(), 5u);
  for (const Request& r : sent) {
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.header("authorization"), "Bearer tok");
    EXPECT_FALSE(r.header("x-velto-sync-seq"));
  }
  EXPECT_EQ(sent[0].body, R"({"lat":30.1})");
  EXPECT_EQ(sent[1].body, R"({"lat":30.1,"offline":{"at":"2025-01-15T06:00:00Z"}})");
  // This payload held no "offline" member either, so the late body gains the member with null
  // rather than staying null.
  EXPECT_EQ(sent[2].body, R"({"offline":null})");
  EXPECT_EQ(sent[3].body, "[1]");
  EXPECT_TRUE(logged("wenra_check_in went out late with a body that cannot carry \"offline\""));
  // The stored text is now - 30,001 + 0.6, which rounds to now - 30,000: an age of 30,000, not
  // late. Cutting the fraction off would give 30,001, and this body would have gained
  // "offline":null.
  EXPECT_EQ(sent[4].body, "{}");
}

// An answer that holds no JSON still counts as an answer: the item succeeds with a null value. A
// payload that does not parse fails before anything is sent, which is why the request count stays
// at the two calls above.
TEST_F(AttendanceCallsTest, EmptyOrUnreadableAnswersAreNullAndBadPayloadsAreNeverSent) {
  cloud.script("POST", kCheckIn, Reply{.body = ""});
  EXPECT_EQ(replay(item(payload(clock, 0))).answer, json::Value());
  cloud.set_reply("POST", kCheckIn, Reply{.body = "<html>"});
  EXPECT_EQ(replay(item(payload(clock, 0))).answer, json::Value());

  auto bad = send_queued_attendance_call(host(), item("{not json"));
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().kind, ErrorKind::validation);
  EXPECT_EQ(bad.error().field(), "payload");
  EXPECT_EQ(cloud.requests().size(), 2u);
}

TEST_F(AttendanceCallsTest, OnlyAModulePathOnTheServiceItselfIsSent) {
  const std::string port = std::to_string(cloud.port());
  // A reply stands ready for any path, so a path that slipped through the check would come back as
  // a success and fail the loop below.
  cloud.script("POST", "*", Reply{.body = "{}"});
  for (const std::string& path : {std::string(), "@127.0.0.1:" + port + "/x", "//127.0.0.1:" + port + "/x",
                                  std::string("staff/me"), std::string("\\\\127.0.0.1/x"), std::string("/x#frag"),
                                  std::string("/a b"), std::string("/a\r\nX-Evil: 1"), std::string("/a\tb")}) {
    auto r = send_queued_attendance_call(host(), item(payload(clock, 0, path)));
    ASSERT_FALSE(r) << path;
    EXPECT_EQ(r.error().field(), "path") << path;
  }
  EXPECT_TRUE(cloud.requests().empty());
  // The mirror image: a module path with a query goes out.
  EXPECT_TRUE(send_queued_attendance_call(host(), item(payload(clock, 0, "/staff/me/check-in?src=till"))));
  ASSERT_EQ(cloud.requests().size(), 1u);
  // The fake cloud reports the path without its query, so "?src=till" does not show here.
  EXPECT_EQ(cloud.requests()[0].path, kCheckIn);
  EXPECT_EQ(check_attendance_path("http://h.test/api", "/staff/x"), Result<void>{});
}

TEST_F(AttendanceCallsTest, TheAnchorIsTheModulesSignedTimeOrTheDevicesOwnClocks) {
  const std::string header = " v1.1736960000000." + kSig64 + " ";
  cloud.script("POST", kCheckIn, Reply{.headers = {{"x-wenra-time", header}}, .body = "{}"});
  ASSERT_EQ(replay(item(payload(clock, 0))).kind, AttendanceOutcomeKind::acked);
  // The clock stands still during this test, so this one "boot_ms" and "wall_ms" text fits all
  // three anchors.
  const std::string at =
      std::to_string(clock.monotonic_millis()) + R"(,"wall_ms":)" + std::to_string(clock.now_unix_millis());
  EXPECT_EQ(kv(kAttendanceAnchorKey),
            R"({"server_ms":1736960000000,"boot_ms":)" + at + R"(,"sig":"v1.1736960000000.)" + kSig64 + R"("})");

  // 63 hexadecimal digits, or another version: built from the device's clocks (with the skew).
  core->net().set_clock_skew(7);
  for (const std::string& h : {"v1.1736960000000." + std::string(63, 'a'), "v2.1736960000000." + kSig64}) {
    cloud.set_reply("POST", kCheckIn, Reply{.headers = {{"x-wenra-time", h}}, .body = "{}"});
    ASSERT_EQ(replay(item(payload(clock, 0))).kind, AttendanceOutcomeKind::acked);
    // The skew is in seconds: 7 adds 7,000 ms to "server_ms", while "wall_ms" stays the raw device
    // time. The signed anchor written earlier is replaced, not kept, when a later header does not
    // read.
    EXPECT_EQ(kv(kAttendanceAnchorKey), R"({"server_ms":)" + std::to_string(clock.now_unix_millis() + 7000) +
                                            R"(,"boot_ms":)" + at + R"(,"sig":null})")
        << h;
  }
  // A negative time is a valid int64. One past the largest int64 is refused rather than saturated,
  // and so is an empty number.
  EXPECT_EQ(wenra_time_ms("v1.-5." + kSig64), -5);
  EXPECT_EQ(wenra_time_ms("v1.9223372036854775808." + kSig64), std::nullopt);
  EXPECT_EQ(wenra_time_ms("v1.." + kSig64), std::nullopt);
}

// Pacing is decided before sending, so the request list stays empty while the item's person is not
// the one signed in. The privacy refusal needs a real send and therefore comes last.
TEST_F(AttendanceCallsTest, AnotherPersonsItemWaitsAndAPrivacyRefusalIsDeferred) {
  cloud.script("POST", kCheckIn, Reply{.body = "{}"});
  const AttendanceOutcome waits = replay(item(payload(clock, 0), "U2"));
  EXPECT_EQ(waits, (AttendanceOutcome{AttendanceOutcomeKind::paced, "waits for its own person to sign in", {}}));
  EXPECT_EQ(waits.message.size(), 35u);
  // With nobody signed in, the item of the usual person has to wait as well.
  velto::test::sign_out(*core);
  EXPECT_EQ(replay(item(payload(clock, 0))).kind, AttendanceOutcomeKind::paced);
  EXPECT_TRUE(cloud.requests().empty());
  // An item queued without a person goes whoever is signed in.
  EXPECT_EQ(replay(item(payload(clock, 0), std::nullopt)).kind, AttendanceOutcomeKind::acked);

  // Without this sign-in the next item would be paced and never reach the 403 reply.
  test::AttendanceFixture::sign_in_as("U1");
  cloud.set_reply("POST", kCheckIn,
                  Reply{.status = 403, .body = R"({"code":"PRIVACY_NOT_ACCEPTED","error":"accept first"})"});
  EXPECT_EQ(
      replay(item(payload(clock, 0))),
      (AttendanceOutcome{AttendanceOutcomeKind::deferred, "Accept the location notice first, then try again.", {}}));
}

TEST_F(AttendanceCallsTest, RefusalsAreWordedForThePersonInTheirLanguage) {
  const std::string punch = "/staff/attendance/punch";
  cloud.script("POST", punch, Reply{.status = 422, .body = R"({"code":"REASON_REQUIRED","error":"reason please"})"});
  // Sets the language on a copy of the host, so the core's own locale stays as it was. "sent" is
  // returned on success to make a missing refusal readable in the test output.
  const auto detail = [&](const std::string& language) {
    AttendanceHost h = host();
    h.language = language;
    auto r =
        send_queued_attendance_call(h, item(payload(clock, 0, punch), std::string(test::kUser), "wenra_punch_for"));
    return r ? std::string("sent") : r.error().detail;
  };
  EXPECT_EQ(detail("en"), "Say why you're punching for them.");
  // A language with a region finds the Arabic text too.
  EXPECT_EQ(detail("ar-EG"), "قول ليه بتسجّل بداله.");

  // A refused offline clock-in shown in Arabic never carries the module's English.
  cloud.script("POST", kCheckIn, Reply{.status = 409, .body = R"({"error":"Conflict: clock-in refused"})"});
  core->set_locale("ar");
  // This 409 has no "code", so the wording rests on the operation and the language: Arabic gets a
  // fixed sentence, while English below shows the module's own text without its "Conflict: "
  // prefix.
  EXPECT_EQ(replay(item(payload(clock, 0))),
            (AttendanceOutcome{
                AttendanceOutcomeKind::rejected, "الحضور اللي سجّلته من غير نت اترفض. اطلب من مديرك يضيفه.", {}}));
  core->set_locale("en");
  EXPECT_EQ(replay(item(payload(clock, 0))).message, "clock-in refused");
}

// Follows the offline count through a whole cycle: the first dropped connection leaves the session
// online, the second turns it offline, and one answer turns it online again and sets the count
// back to 0.
TEST_F(AttendanceCallsTest, OfflineResultsCountAndAnAnswerMarksTheSessionOnline) {
  cloud.script("POST", kCheckIn, Reply{.drop_connection = true});
  EXPECT_EQ(replay(item(payload(clock, 0))).kind, AttendanceOutcomeKind::offline);
  EXPECT_TRUE(core->session().snapshot()->online);  // the first one only counts
  EXPECT_EQ(replay(item(payload(clock, 0))).kind, AttendanceOutcomeKind::offline);
  EXPECT_FALSE(core->session().snapshot()->online);
  cloud.set_reply("POST", kCheckIn, Reply{.body = "{}"});
  EXPECT_EQ(replay(item(payload(clock, 0))).kind, AttendanceOutcomeKind::acked);
  EXPECT_TRUE(core->session().snapshot()->online);
  EXPECT_EQ(core->session().offline_results(), 0u);
}

// ---- through the drain ----

TEST_F(AttendanceCallsTest, TheDrainSendsOwnItemsOnceAndSettlesTheirOutcomes) {
  cloud.script("POST", kCheckIn,
               Reply{.headers = {{"x-wenra-time", "v1.1736960000000." + kSig64}}, .body = R"({"id":"a1"})"});
  cloud.script("POST", "/staff/me/check-out",
               Reply{.status = 403, .body = R"({"code":"PRIVACY_NOT_ACCEPTED","error":"accept first"})"});
  // Four items, four ways to settle: sent and acked, paced for another person, deferred by the
  // privacy refusal, and dead because an empty path can never become valid by retrying. One item's
  // outcome does not stop those after it.
  const auto mine = queue(payload(clock, 60'000));
  const auto theirs = queue(payload(clock, 60'000), "wenra_check_in", "U2");
  const auto privacy = queue(payload(clock, 0, "/staff/me/check-out"), "wenra_check_out");
  const auto no_path = queue(payload(clock, 0, ""));
  ASSERT_TRUE(velto::flush_outbox(*core));

  EXPECT_EQ(status(mine), "acked");
  EXPECT_TRUE(kv(kAttendanceAnchorKey)->starts_with(R"({"server_ms":1736960000000,)"));
  EXPECT_EQ(status(theirs), "pending");
  // A paced item is due again after 2 seconds, a deferred one (checked below) after 5 minutes;
  // both stay pending.
  EXPECT_EQ(open_item(theirs)->next_attempt_at, clock.now_unix_millis() + 2'000);
  EXPECT_TRUE(logged("sync paced by the server: waits for its own person to sign in"));
  EXPECT_EQ(status(privacy), "pending");
  EXPECT_EQ(open_item(privacy)->next_attempt_at, clock.now_unix_millis() + 300'000);
  EXPECT_TRUE(logged("wenra_check_out waits: Accept the location notice first, then try again."));
  EXPECT_EQ(status(no_path), "dead");
  const auto sent = cloud.requests();
  // Only two requests for four items: the other person's item and the one without a path never
  // reach the network.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].path, kCheckIn);
  EXPECT_EQ(sent[0].body, R"({"lat":30.1,"offline":{"at":"2025-01-15T06:00:00Z"}})");
  EXPECT_EQ(sent[1].path, "/staff/me/check-out");
}

// A 503 is a transient failure. Starting from 30 attempts, one more raises the count to 31 and the
// item must still be pending, so no attempt limit up to there may end it.
TEST_F(AttendanceCallsTest, AnAttendanceItemIsNeverDeadOfItsTransientFailures) {
  cloud.script("POST", kCheckIn, Reply{.status = 503, .body = R"({"error":"busy"})"});
  const auto seq = queue(payload(clock, 0));
  {
    // The lock lives only in this block; the drain needs the store and must find it free.
    auto locked = core->store().store_lock();
    ASSERT_TRUE(locked.conn().execute("UPDATE outbox SET attempts=30 WHERE seq=?1", seq));
  }
  ASSERT_TRUE(velto::flush_outbox(*core));
  EXPECT_EQ(status(seq), "pending");
  EXPECT_EQ(open_item(seq)->attempts, 31);
}

// Two cores run one after the other on the same database file, as when a till restarts: the first
// meets a closed port, the second a working service. The item has to outlive the first core and go
// out once.
TEST(AttendanceCallsOfflineTest, ACallStaysPendingWhileTheServiceRefusesConnectionsThenGoesOnce) {
  velto::testing::TempDir dir;
  const std::string db = (dir.path() / "till.db").string();
  velto::testing::ManualClock clock;
  velto::testing::ManualSleeper sleeper{clock};
  std::string refused_url;
  {
    // Takes a port that was really in use and frees it at the end of the block, so connections to
    // this URL are refused.
    FakeCloud gone;  // its port is closed once it goes
    refused_url = gone.base_url();
  }
  const auto start = [&](const std::string& url) {
    auto core = velto::test::make_test_core(clock, sleeper, {.db_path = db, .base_url = url}).value();
    session::SessionState state;
    state.snapshot.user_id = "U1";
    state.snapshot.online = true;
    velto::test::sign_in(*core, state);
    core->net().set_token("tok");
    core->scheduler().set_paused(true);
    return core;
  };
  std::int64_t seq = 0;
  {
    auto core = start(refused_url);
    store::NewOutboxEntry e{.id = "c1",
                            .op_type = "wenra_check_in",
                            .idempotency_key = "c1",
                            .payload = payload(clock, 0),
                            .event_at = "2025-01-15T09:00:00+00:00"};
    e.user_id = "U1";
    seq = store::outbox_enqueue(core->store(), e).value();
    ASSERT_TRUE(velto::flush_outbox(*core));
    EXPECT_EQ(store::outbox_status_of(core->store(), seq).value(), "pending");
    // The first core is released before the second opens the same file, so the second reads the
    // item from the database and not from memory.
    velto::test::release_core(core);
  }
  // 15 seconds is long enough for the failed item to be due again and short enough to stay below
  // the 30,001 ms limit.
  clock.advance(std::chrono::milliseconds(15'000));
  FakeCloud cloud;
  cloud.script("POST", kCheckIn, Reply{.body = "{}"});
  auto core = start(cloud.base_url());
  ASSERT_TRUE(velto::flush_outbox(*core));
  // The second flush shows that an acked item is not sent again; the request count below must stay
  // 1.
  ASSERT_TRUE(velto::flush_outbox(*core));
  EXPECT_EQ(store::outbox_status_of(core->store(), seq).value(), "acked");
  ASSERT_EQ(cloud.requests().size(), 1u);
  EXPECT_EQ(cloud.requests()[0].body, R"({"lat":30.1})");  // 15 s after queuing: not late
  velto::test::release_core(core);
}

// Each till has its own database and idempotency key, so nothing on the tills links the two
// check-ins. The module alone sees the duplicate, and its ALREADY_CHECKED_IN refusal must count as
// done, leaving both items acked.
TEST(AttendanceTwoTerminalsTest, TheSameCheckInFromTwoTerminalsIsOneAct) {
  velto::testing::TempDir dir;
  velto::testing::ManualClock clock;
  velto::testing::ManualSleeper sleeper{clock};
  FakeCloud cloud;
  auto acts = std::make_shared<std::atomic<int>>(0);
  cloud.script("POST", kCheckIn, [acts](const Request&) {
    // fetch_add returns the value before adding. The first request gets 0 and leaves the count at
    // 1; the second gets 1, takes its own addition back and answers 409, so the count ends at 1.
    if (acts->fetch_add(1) == 0) return Reply{.body = R"({"record":{"id":"r1"}})"};
    acts->fetch_sub(1);
    return Reply{.status = 409, .body = R"({"code":"ALREADY_CHECKED_IN","error":"Already checked in."})"};
  });
  std::vector<std::shared_ptr<Core>> tills;
  std::vector<std::int64_t> seqs;
  for (const char* name : {"a.db", "b.db"}) {
    auto core = velto::test::make_test_core(clock, sleeper,
                                            {.db_path = (dir.path() / name).string(), .base_url = cloud.base_url()})
                    .value();
    session::SessionState state;
    state.snapshot.user_id = "U1";
    velto::test::sign_in(*core, state);
    core->net().set_token("tok");
    core->scheduler().set_paused(true);
    store::NewOutboxEntry e{.id = std::string("c-") + name,
                            .op_type = "wenra_check_in",
                            .idempotency_key = std::string("c-") + name,
                            .payload = payload(clock, 0),
                            .event_at = "2025-01-15T09:00:00+00:00"};
    e.user_id = "U1";
    seqs.push_back(store::outbox_enqueue(core->store(), e).value());
    tills.push_back(std::move(core));
  }
  for (auto& core : tills) ASSERT_TRUE(velto::flush_outbox(*core));
  for (std::size_t i = 0; i < tills.size(); ++i) {
    EXPECT_EQ(store::outbox_status_of(tills[i]->store(), seqs[i]).value(), "acked") << i;
  }
  EXPECT_EQ(cloud.requests().size(), 2u);
  EXPECT_EQ(acts->load(), 1);
  for (auto& core : tills) velto::test::release_core(core);
}

}  // namespace velto::staff::attendance_calls_test
