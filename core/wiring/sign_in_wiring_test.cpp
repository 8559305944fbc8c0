/*
 * Drives staff sign-in, sign-out, session restore and manual sync on a core that talks to a
 * scripted fake HTTP service and runs on a hand-moved clock. A test prepares the store, calls the
 * wiring functions, then compares four places that must agree: the session in force, the network
 * layer's token, the rows in the store and the requests the service logged. Restarts are played by
 * releasing the core and making another on the same database file. Races are made repeatable by
 * holding a reply until the competing step is done, and crashes by killing a child at a chosen
 * table write. The helpers at the top build the JSON documents and tokens that the scripted
 * replies and the offline bundle are made of.
 */
#include "core/wiring/sign_in_wiring.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "base/json/json.h"
#include "base/sqlite/transaction.h"
#include "core/auth/session_fetches.h"
#include "core/cart/cart_lines.h"
#include "core/cart/cart_meta.h"
#include "core/cart/held_orders.h"
#include "core/cart/cart_test_fixture.h"
#include "core/core_test_fixture.h"
#include "core/ledger/rows.h"
#include "core/ledger/writer.h"
#include "core/ledger_ops/ledger_rows_test_support.h"
#include "core/net/net_state.h"
#include "core/obs/event_log.h"
#include "core/session/manager_approval.h"
#include "core/session/offline_pin.h"
#include "core/session/pin_throttle.h"
#include "core/session/session_blob.h"
#include "core/session/snapshot_test_fixture.h"
#include "core/store/outbox.h"
#include "core/store/outbox_queries.h"
#include "core/store/store.h"
#include "core/store/store_tx.h"
#include "core/wiring/outbox_wiring.h"
#include "core/wiring/pull_wiring.h"
#include "core/wiring/held_order_wiring.h"
#include "testing/argon2_phc.h"
#include "testing/fake_cloud.h"
#include "testing/kill_child.h"
#include "testing/printer_sink.h"
#include "testing/temp_dir.h"

namespace velto {
namespace {

using testing::FakeCloud;
using testing::Reply;

constexpr std::string_view kOrg = "0b4f6d2e-1c3a-4e5f-8a9b-0c1d2e3f4a5b";
// The letters in this id matter: the moved-terminal test upper-cases it and expects it to count as
// the same branch. An id of digits only would make that case prove nothing.
constexpr std::string_view kBranch = "1c5a7e3f-2d4b-4f60-9bac-1d2e3f4a5b6c";
constexpr std::string_view kMona = "2d6b8f40-3e5c-4071-8cbd-2e3f4a5b6c7d";
constexpr std::string_view kOmar = "3e7c9051-4f6d-4182-9dce-3f4a5b6c7d8e";
constexpr std::string_view kSara = "4f8da162-507e-4293-8edf-4a5b6c7d8e9f";

// A JWT-shaped token: base64url of the claims between two dots; nothing checks a signature.
std::string jwt(std::string_view claims) {
  // The URL alphabet: places 62 and 63 are '-' and '_', which can stand in a header or a path
  // without escaping.
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  std::uint32_t acc = 0;
  int bits = 0;
  for (unsigned char c : claims) {
    // The accumulator is never masked. At most 4 bits are left over when a new byte comes in, so
    // 12 bits are the most that count, and older ones fall off the top of the unsigned value
    // harmlessly. For the two bytes {" (0x7B 0x22) the loop emits 30 'e' and 50 'y', and 4 bits,
    // 0010, stay behind.
    acc = (acc << 8) | c;
    bits += 8;
    while (bits >= 6) {
      bits -= 6;
      out.push_back(kAlphabet[(acc >> bits) & 63]);
    }
  }
  // The 2 or 4 bits left over are filled up with zeros on the right and no '=' is added. In the
  // example above 0010 becomes 001000, which is 8, 'I', so the whole result is "eyI".
  if (bits > 0) out.push_back(kAlphabet[(acc << (6 - bits)) & 63]);
  // The first and last parts are constant, so two tokens differ only through their claims and
  // equal claims give equal tokens. Tests that must tell two tokens of one person apart therefore
  // give them different "exp" values.
  return "eyJhbGciOiJIUzI1NiJ9." + out + ".c2ln";
}

// Builds one entry of the bundle's "tellers". An empty hash becomes JSON null, which stands for
// somebody who cannot sign in offline yet. The texts are spliced in without escaping, so a name or
// hash with a quote or a backslash would break the document.
std::string person(std::string_view id, std::string_view name, std::string_view pin_hash, bool active = true) {
  std::string hash = pin_hash.empty() ? "null" : "\"" + std::string(pin_hash) + "\"";
  return R"({"is_active":)" + std::string(active ? "true" : "false") + R"(,"name":")" + std::string(name) +
         R"(","offline_pin_hash":)" + hash + R"(,"role":"teller","user_id":")" + std::string(id) + "\"}";
}

// Wraps the entries in a whole bundle for kOrg, in the order given; an empty list gives
// "tellers":[]. The "lan_secret" is a recognisable marker that the leak test searches for in the
// store and the event log, so changing it here means changing it there.
std::string bundle_of(const std::vector<std::string>& people) {
  std::string out = R"({"generated_at":"2024-07-15T08:00:00Z","lan_secret":"lan-SENTINEL","org_id":")" +
                    std::string(kOrg) + R"(","tellers":[)";
  // The comma goes before each entry except the first, so one person gives no comma and three give
  // two, with none trailing.
  for (std::size_t i = 0; i < people.size(); ++i) out += (i ? "," : "") + people[i];
  return out + "]}";
}

// The PIN hashes are made once: Argon2 is slow on purpose, even at its smallest costs.
const std::string& hash_1234() {
  static const std::string h = testing::argon2id_phc("1234");
  return h;
}
// A second PIN with its own hash lets a test pick one of two people by PIN alone. Like the first,
// it is computed on first use and kept for the rest of the process.
const std::string& hash_5678() {
  static const std::string h = testing::argon2id_phc("5678");
  return h;
}

// The service's answer to an accepted sign-in. The name is "Mona" whatever the user id, so tests
// tell people apart by user_id and not by name. The tax rate of 14 is what the first test expects
// to find in the snapshot.
std::string login_reply(std::string_view user_id, std::string_view token) {
  return R"({"token":")" + std::string(token) + R"(","user":{"id":")" + std::string(user_id) +
         R"(","name":"Mona","role":"teller","org_id":")" + std::string(kOrg) +
         R"(","is_active":true},"currency_code":"EGP","tax_rate":14,)"
         R"("tax_policy":{"tax_rate":14,"tax_inclusive":true,"service_charge_rate":12,"service_charge_taxable":false}})";
}

// The terminal's stored configuration with only the branch filled in. Tests that need a configured
// terminal store it under "device_config", where it ties the terminal to that branch.
std::string device_config_of(std::string_view branch) {
  return R"({"branch_id":")" + std::string(branch) +
         R"(","branch_name":null,"station_id":null,"printer_host":null,"printer_port":null,)"
         R"("printer_brand":null,"printer_transport":null,"printer_bt_address":null,)"
         R"("printer_bt_name":null,"printer_paper_dots":null,"reconfiguring":false,"lan_hub":null,)"
         R"("scan_camera":null,"hide_receipt_stub":false,"hide_receipt_get_velto":false})";
}

// A sign-in by PIN at kBranch, with a name only when one is given. Email and organisation stay
// unset, which is why the login body checked below carries them as null.
net::LoginRequest pin_request(std::string pin, std::optional<std::string> name = std::nullopt) {
  net::LoginRequest r;
  r.mode = net::LoginMode::pin;
  r.pin = std::move(pin);
  r.name = std::move(name);
  r.branch_id = std::string(kBranch);
  return r;
}

// A reply the fake service holds until the test lets it go (at most 10 s, so a failed test ends).
class Gate {
 public:
  // Called on the service's thread. It reports the arrival before it waits, and the wait gives up
  // the mutex, so the test can see the request and then open the gate. When the gate is already
  // open the predicate holds at once and nothing waits.
  void hold() {
    std::unique_lock lock(mutex_);
    arrived_ = true;
    changed_.notify_all();
    // The result is dropped on purpose: after 10 s the handler simply answers as if it had been
    // let go, and the test fails on its own checks instead of hanging.
    changed_.wait_for(lock, std::chrono::seconds(10), [&] { return open_; });
  }
  // Returns false when no request has reached the gate within 5 s. That is shorter than the 10 s
  // hold, so a test learns of an arrival well before the handler gives up.
  bool wait_arrived() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(5), [&] { return arrived_; });
  }
  // Opening lasts until reset(): requests that come later pass straight through as well.
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  // Must run before the request that is to be held is started, since a gate left open by the
  // previous case would let it through. It must also run when nobody is waiting, because a handler
  // still inside hold() would see the gate closed again.
  void reset() {
    std::lock_guard lock(mutex_);
    arrived_ = open_ = false;
  }

 private:
  std::mutex mutex_;
  // One condition variable serves both directions, the handler waiting for open_ and the test
  // waiting for arrived_. That is why both sides use notify_all: waking one waiter could pick the
  // one whose condition has not changed.
  std::condition_variable changed_;
  bool arrived_ = false;
  bool open_ = false;
};

class SignIn : public velto::test::CoreFixture {
 protected:
  FakeCloud cloud;
  // Replaces the fixture's core by one that talks to the fake service. Called again with the same
  // db_path it plays a restart: what was stored is found again, what was only in memory is gone,
  // and the clock goes on from where it stood.
  void use_cloud(std::string locale = "en", std::string db_path = {}) {
    // The old core is released before the new one is made, so the two do not have the same
    // database file open together.
    velto::test::release_core(core);
    core = velto::test::make_test_core(clock, sleeper,
                                {.db_path = std::move(db_path), .locale = std::move(locale), .base_url = cloud.base_url()})
               .value();
  }
  // Stores the bundle directly, as an online sign-in would have left it, so offline tests need no
  // service. A failed ASSERT here ends only this helper; the test that called it runs on.
  void cache_bundle(const std::vector<std::string>& people) {
    ASSERT_TRUE(core->store().kv_set(session::kOfflineBundleKey, bundle_of(people)));
  }
  // The stored session, as a restart would find it.
  std::optional<session::SessionState> stored_session() {
    auto bytes = core->store().blob_get(session::kSessionBlobKey);
    // A failed read, an absent blob and bytes that do not decode all come back as empty, so an
    // empty result means "a restart would find no session" and not why.
    if (!bytes || !*bytes) return std::nullopt;
    auto state = session::decode_session_blob(std::string((*bytes)->begin(), (*bytes)->end()));
    return state ? std::optional<session::SessionState>(std::move(*state)) : std::nullopt;
  }
  // Every bearer token the service was sent since the log was cleared.
  std::vector<std::string> bearers() const {
    std::vector<std::string> out;
    for (const testing::Request& r : cloud.requests()) {
      // The whole header value is kept, "Bearer " included, so callers compare with that prefix.
      // Requests without the header add nothing, and the list may be shorter than the log.
      if (auto h = r.header("Authorization")) out.push_back(*h);
    }
    return out;
  }
  // Queues one kitchen command in the name of the given person. The id doubles as the idempotency
  // key, so a test that queues several in one database has to give each its own id.
  void queue_command_of(std::string_view user_id, std::string_view id) {
    ASSERT_TRUE(store::outbox_enqueue(core->store(), {.id = std::string(id), .op_type = "bump_kitchen",
                                                      .idempotency_key = std::string(id),
                                                      .payload = R"({"item_id":"K1"})",
                                                      .event_at = "2024-07-15T09:00:00+00:00",
                                                      .user_id = std::string(user_id)}));
  }
  // The logged requests as "METHOD /path", in the order they arrived. The query is a separate
  // field of the request and is not part of the text, so "GET /authz/me" matches whatever branch
  // was asked for.
  std::vector<std::string> paths() const {
    std::vector<std::string> out;
    for (const testing::Request& r : cloud.requests()) out.push_back(r.method + " " + r.path);
    return out;
  }
};

TEST_F(SignIn, OnlineSendsTheLoginThenTheCompletionInOrderAndKeepsTheTokenOffForeignHosts) {
  // A second service plays a foreign host: the branch record's logo URL points at it, and its own
  // log shows which headers were sent there.
  FakeCloud cdn;
  use_cloud();
  store::Store& store = core->store();
  ASSERT_TRUE(store.kv_set("device:credential", "dev-cred"));
  ASSERT_TRUE(store.kv_set("device_config", device_config_of(kBranch)));
  for (std::string till : {"T-A", "T-B"}) {  // two closes still queued, in this order
    ASSERT_TRUE(store::outbox_enqueue(store, {.id = "close-" + till, .op_type = "close_till", .idempotency_key = "close-" + till,
                                              .payload = "{}", .till_id = till}));
  }
  const std::string token = jwt(R"({"sub":"2d6b8f40-3e5c-4071-8cbd-2e3f4a5b6c7d","exp":1999999999})");
  cloud.script("POST", "/auth/login", Reply{.body = login_reply(kMona, token)});
  cloud.script("GET", "/auth/permissions", Reply{.body = R"({"permissions":[{"resource":"orders","action":"create","granted":true}]})"});
  cloud.script("GET", "/orgs/" + std::string(kOrg) + "/offline-auth-bundle",
               Reply{.body = bundle_of({person(kMona, "Mona", hash_1234())})});
  cloud.script("GET", "/orgs/" + std::string(kOrg) + "/modules", Reply{.body = "[]"});
  cloud.script("GET", "/authz/me",
               Reply{.body = R"({"ask_manager":[],"capabilities":["orders.create"],"epoch":1,"limits":{},"owner":false,)"
                             R"("platform":false,"role_kinds":[],"spec_version":1,"user_id":")" + std::string(kMona) + "\"}"});
  cloud.script("GET", "/branches/" + std::string(kBranch),
               Reply{.body = R"({"code":"B1","created_at":"2024-01-01T00:00:00Z","id":")" + std::string(kBranch) +
                             R"(","is_active":true,"kind":"branch","name":"Main","old_bill_hours":0,"org_id":")" +
                             std::string(kOrg) + R"(","org_logo_url":")" + cdn.base_url() +
                             R"(/logo.png","timezone":"Africa/Cairo","updated_at":"2024-01-01T00:00:00Z"})"});
  cdn.script("GET", "/logo.png", Reply{.headers = {{"Content-Type", "image/png"}}, .body = "PNG"});

  // The spaces around the PIN are deliberate. The body checked further down holds "1234", so an
  // online PIN is trimmed before it is sent, unlike an offline one.
  auto signed_in = sign_in(*core, pin_request(" 1234 "));
  ASSERT_TRUE(signed_in.has_value()) << signed_in.error().display();
  EXPECT_TRUE(signed_in->online);
  EXPECT_TRUE(signed_in->permissions_loaded);
  EXPECT_EQ(signed_in->tax_rate, 14.0);

  // The required order. GET /devices/me/authz-snapshot has no scripted reply in this test, and the
  // sign-in succeeds all the same, which shows that this step is best effort.
  const std::vector<std::string> expected = {"POST /auth/login",
                                             "GET /auth/permissions",
                                             "GET /orgs/" + std::string(kOrg) + "/offline-auth-bundle",
                                             "GET /orgs/" + std::string(kOrg) + "/modules",
                                             "GET /authz/me",
                                             "GET /devices/me/authz-snapshot",
                                             "GET /branches/" + std::string(kBranch)};
  // Only requests named in the list are kept, so others in between, such as pushes of the two
  // queued closes, do not disturb the comparison. A listed request that is left out, repeated or
  // swapped still makes the two lists differ.
  std::vector<std::string> seen;
  for (const std::string& p : paths()) {
    if (std::find(expected.begin(), expected.end(), p) != expected.end()) seen.push_back(p);
  }
  EXPECT_EQ(seen, expected);

  const testing::Request login = cloud.requests().front();
  // The ids of the tills whose closes are still queued, in queue order and joined by a comma
  // without a space. The order in which the loop above queued them is therefore part of what is
  // tested.
  EXPECT_EQ(login.header("X-Velto-Closing-Shifts"), "T-A,T-B");
  EXPECT_EQ(login.header("X-Velto-Device-Id"), core->lan_device_id());
  // The body is compared as text, so the order of the keys and the explicit nulls for unset fields
  // count too.
  EXPECT_EQ(login.body, R"({"branch_id":")" + std::string(kBranch) + R"(","email":null,"org_id":null,"pin":"1234"})");
  // The checks inside this loop would pass silently if a path were never requested. The sequence
  // compared above already guarantees that both were.
  for (const testing::Request& r : cloud.requests()) {
    if (r.path == "/authz/me") {
      EXPECT_EQ(r.query, "branch_id=" + std::string(kBranch));
      EXPECT_EQ(r.header("Authorization"), "Bearer " + token);
    }
    if (r.path == "/devices/me/authz-snapshot") {
      EXPECT_FALSE(r.header("Authorization").has_value());
    }
  }
  // The size is asserted before the first element is read, as an empty log would make the next
  // line read outside the vector.
  ASSERT_EQ(cdn.requests().size(), 1u);
  EXPECT_FALSE(cdn.requests()[0].header("Authorization").has_value());
  auto logo = store.blob_get("org_logo_png");
  ASSERT_TRUE(logo && *logo);
  EXPECT_EQ(std::string((*logo)->begin(), (*logo)->end()), "PNG");

  // The state in force and on disk: the token, the grants, the bundle for the next offline sign-in.
  const auto state = core->session().state();
  ASSERT_TRUE(state.has_value());
  EXPECT_EQ(state->token, token);
  ASSERT_TRUE(state->authz.has_value());
  EXPECT_EQ(state->authz->capabilities, std::vector<std::string>{"orders.create"});
  EXPECT_EQ(core->net().token(), token);
  auto stored = store.blob_get(session::kSessionBlobKey);
  ASSERT_TRUE(stored && *stored);
  // The stored bytes must equal the encoding of the state in force. That catches a completion step
  // that changed the session in memory, for instance by adding the grants, without storing it
  // again.
  EXPECT_EQ(std::string((*stored)->begin(), (*stored)->end()), session::encode_session_blob(*state));
  EXPECT_TRUE(store.kv_get(session::kOfflineBundleKey).value().has_value());
  EXPECT_EQ(store.kv_get(session::kActiveUserKey).value(), std::string(kMona));
}

// A command the service refused the ended session's token for waits out its deferral no longer
// once the teller signs in again online: the sign-in sends it; one the service itself failed keeps
// its backoff.
TEST_F(SignIn, ASignInAfterARefusedTokenSendsWhatTheRefusalHeldBack) {
  use_cloud();
  store::Store& store = core->store();
  ASSERT_TRUE(store.kv_set("device_config", device_config_of(kBranch)));
  queue_command_of(kMona, "held");
  queue_command_of(kMona, "failing");
  // The clock is not moved in this test, so neither item comes due by itself. Whatever is sent
  // before these 15 s have passed was released by the sign-in.
  const std::int64_t later = clock.now_unix_millis() + 15'000;
  {
    auto items = store::outbox_list_pending(store).value();
    ASSERT_EQ(items.size(), 2u);
    ASSERT_TRUE(store::outbox_defer(store, items[0].seq, later));  // as the drain defers a refused token's
    // A scheduled retry counts as an attempt, a deferral does not, and that is the difference the
    // sign-in goes by. The item refused for its token is still untried and is made ready; this one
    // has one attempt behind it and keeps its waiting time.
    ASSERT_TRUE(store::outbox_schedule_retry(store, items[1].seq, "server error 500", later));
  }
  const std::string token = jwt(R"({"sub":"2d6b8f40-3e5c-4071-8cbd-2e3f4a5b6c7d","exp":1999999999})");
  cloud.script("POST", "/auth/login", Reply{.body = login_reply(kMona, token)});
  cloud.script("POST", "/sync/replay", Reply{.body = "{}"});
  ASSERT_TRUE(login(*core, pin_request("1234")));
  std::vector<std::string> replayed;
  for (const testing::Request& r : cloud.requests()) {
    if (r.path == "/sync/replay") replayed.push_back(r.body);
  }
  EXPECT_EQ(replayed.size(), 1u) << "the held command sent, the failing one left to its backoff";
  // Read straight from the table: the count of 1 comes from the retry scheduled above, so another
  // failed send would have raised it.
  auto locked = store.store_lock();
  EXPECT_EQ(locked.conn().query_one<std::int64_t>("SELECT attempts FROM outbox WHERE id='failing'").value(), 1)
      << "the one the service failed was not sent again";
}

// Each row is a refusal as the service words it and the error the caller must get. The
// wrong-branch refusal is recognised by its code and also, in the first row, by its English text
// alone; another 403 keeps the service's own sentence under LOGIN_REFUSED. The throttled reply
// carries its seconds as the message.
TEST_F(SignIn, RefusalsAreWordedInTheCurrentLanguageAndTheServiceWaitIsKept) {
  struct Case {
    std::string locale;
    int status;
    std::string body;
    VeltoError expected;
  };
  const std::vector<Case> cases = {
      {"en", 403, R"({"error":"You can't sign in at a till in this branch"})",
       VeltoError::forbidden("PIN_WRONG_BRANCH", "Your PIN is right, but you can't sign in at a till in this branch. "
                                                 "Ask a manager to add you to it.")},
      {"ar", 403, R"({"code":"PIN_WRONG_BRANCH","error":"x"})",
       VeltoError::forbidden("PIN_WRONG_BRANCH", "الرقم السري صحيح، لكن لا يمكنك الدخول على نقطة بيع في هذا الفرع. "
                                                 "اطلب من المدير إضافتك إليه.")},
      {"en", 403, R"({"error":"Account locked"})", VeltoError::forbidden("LOGIN_REFUSED", "Account locked")},
      {"en", 429, R"({"code":"PIN_THROTTLED","retry_after_seconds":30})",
       VeltoError::server(429, "PIN_THROTTLED", "30")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    // The language is fixed when a core is made, so each row gets a fresh one. The checks after
    // the loop read the core of the last row, which is why the throttled reply has to stay last in
    // the table.
    use_cloud(c.locale);
    cloud.set_reply("POST", "/auth/login", Reply{.status = c.status, .body = c.body});
    auto r = login(*core, pin_request("1234"));
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), c.expected);
    EXPECT_FALSE(core->session().is_signed_in());
  }
  // The wait is stored as a moment in whole seconds, not as a length: now + 30. That is why
  // pin_wait_seconds falls with the clock, from 30 to 18 once 12 seconds have passed, without
  // anything being written.
  const std::int64_t now = clock.now_unix_millis() / 1000;
  EXPECT_EQ(core->store().kv_get(session::kPinBlockedUntilKey).value(), std::to_string(now + 30));
  EXPECT_EQ(pin_wait_seconds(*core), 30u);
  clock.advance(std::chrono::seconds(12));
  EXPECT_EQ(pin_wait_seconds(*core), 18u);
}

// With no till close queued the header still goes out, empty. Read off the wire: the fake
// service's HTTP library drops a header without a value.
TEST_F(SignIn, TheClosingShiftsHeaderGoesOutEvenWhenEmpty) {
  // A plain socket that records the raw bytes and answers with a fixed refusal. Content-Length 2
  // matches the body {} exactly, and the connection is closed so that the wait below can tell when
  // the request is complete.
  testing::PrinterSink wire({.talk_back = "HTTP/1.1 403 Forbidden\r\nContent-Type: application/json\r\n"
                                          "Content-Length: 2\r\nConnection: close\r\n\r\n{}"});
  velto::test::release_core(core);
  core = velto::test::make_test_core(clock, sleeper, {.base_url = "http://127.0.0.1:" + std::to_string(wire.port())})
             .value();
  // The refusal is expected; it only ends the exchange quickly. What matters is the request that
  // was sent.
  EXPECT_FALSE(login(*core, pin_request("1234")).has_value());
  ASSERT_TRUE(wire.wait_for_closed(1));
  const std::string request = wire.received().at(0);
  EXPECT_TRUE(request.starts_with("POST /auth/login ")) << request;
  // The leading line break ties the match to the start of a header line, so the name cannot be
  // found inside another header's value.
  const std::size_t at = request.find("\r\nX-Velto-Closing-Shifts:");
  ASSERT_NE(at, std::string::npos) << request;
  // The search starts two characters on, past the line break that the match itself begins with.
  // Started at the match it would find that same break and give an empty line.
  const std::size_t end = request.find("\r\n", at + 2);
  const std::string line = request.substr(at + 2, end - at - 2);
  // A space after the colon is optional in HTTP, so both spellings count as an empty value.
  // Anything after it would mean that a till was named although no close is queued.
  EXPECT_TRUE(line == "X-Velto-Closing-Shifts:" || line == "X-Velto-Closing-Shifts: ") << line;
}

// After a wrong-branch refusal the terminal's signed snapshot decides the wording. When it names
// another branch than the configured one, the terminal itself was moved and the answer is
// DEVICE_MOVED; otherwise the refusal stays PIN_WRONG_BRANCH.
TEST_F(SignIn, AWrongBranchOfATerminalMovedInTheDashboardSaysSo) {
  use_cloud();
  ASSERT_TRUE(core->store().kv_set("device:credential", "dev-cred"));
  ASSERT_TRUE(core->store().kv_set("device_config", device_config_of(kBranch)));
  cloud.script("POST", "/auth/login", Reply{.status = 403, .body = R"({"code":"PIN_WRONG_BRANCH","error":"x"})"});
  velto::test::SnapshotSigner signer;
  struct Case {
    std::string snapshot_branch;
    std::string code;
  };
  std::string upper(kBranch);
  // The cast to unsigned char is required: toupper is undefined for a negative char value.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The same branch in capitals is no move, and neither is a snapshot without a branch. kOrg
  // serves merely as an id that is not the configured branch.
  for (const Case& c : std::vector<Case>{{upper, "PIN_WRONG_BRANCH"}, {"", "PIN_WRONG_BRANCH"},
                                         {std::string(kOrg), "DEVICE_MOVED"}}) {
    SCOPED_TRACE(c.snapshot_branch);
    // Replaces the previous row's snapshot. All rows run on the same core, and the scripted
    // refusal of the login stays the same throughout.
    cloud.set_reply("GET", "/devices/me/authz-snapshot",
                    Reply{.body = signer.envelope(velto::test::snapshot_body(core->lan_device_id(), c.snapshot_branch, 1))});
    auto r = login(*core, pin_request("1234"));
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().resource(), c.code);
    EXPECT_FALSE(cloud.requests().back().header("Authorization").has_value());
  }
}

// Two sides of the time limit. Once the service has accepted the PIN, running past the limit must
// not turn the result into an offline session. With no answer at all, the same limit leads to the
// offline sign-in.
TEST_F(SignIn, AnAcceptedSignInCompletesPastTheBoundWhileNoAnswerFallsBackOffline) {
  use_cloud();
  const std::string token = jwt(R"({"sub":"2d6b8f40-3e5c-4071-8cbd-2e3f4a5b6c7d","exp":1999999999})");
  cloud.script("POST", "/auth/login", Reply{.body = login_reply(kMona, token)});
  // The permissions answer late: the bound runs out while the completion waits for them.
  cloud.script("GET", "/auth/permissions", Reply{.body = R"({"permissions":[]})", .delay = std::chrono::milliseconds(300)});
  // sign_in blocks, so it runs on its own thread while this one moves the clock. Its limit is
  // measured on the manual clock, whereas the reply's 300 ms delay is real time.
  auto slow = std::async(std::launch::async, [&] { return sign_in(*core, pin_request("1234")); });
  // The second request is the one for the permissions. Once it has arrived the login is known to
  // have been accepted, and only then is the clock moved 8 s, past the 7 s limit.
  ASSERT_TRUE(cloud.wait_for_requests(2, std::chrono::seconds(5)));
  clock.advance(std::chrono::seconds(8));
  auto online = slow.get();
  ASSERT_TRUE(online.has_value()) << online.error().display();
  EXPECT_TRUE(online->online);
  EXPECT_EQ(core->net().token(), token);
  EXPECT_EQ(core->session().state()->token, token);

  // No answer at all within the bound: the PIN signs in offline from the bundle.
  cache_bundle({person(kOmar, "Omar", hash_5678())});
  cloud.set_reply("POST", "/auth/login", Reply{.body = login_reply(kOmar, token), .delay = std::chrono::seconds(3)});
  // The log still holds the first half's requests, so the wait below counts from here: one more
  // than before means that the new login has reached the service.
  const std::size_t before = cloud.requests().size();
  auto fallback = std::async(std::launch::async, [&] { return sign_in(*core, pin_request("5678")); });
  ASSERT_TRUE(cloud.wait_for_requests(before + 1, std::chrono::seconds(5)));
  // The bound's watch may not sleep yet when the request arrives: move the clock until it fires.
  while (fallback.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
    clock.advance(std::chrono::seconds(7));
  }
  auto offline = fallback.get();
  ASSERT_TRUE(offline.has_value()) << offline.error().display();
  EXPECT_FALSE(offline->online);
  // The reply still on its way names Omar too, so the user id alone would not tell the two
  // outcomes apart; the offline flag checked above does.
  EXPECT_EQ(offline->user_id, kOmar);
}

// The four entries cover the ways a match can fail: Mona and Omar share a PIN, Sara is inactive
// and the only one with 5678, and Nour has no hash. Names are matched without regard to case or
// outer spaces.
TEST_F(SignIn, OfflineByNameOrPinAlone) {
  cache_bundle({person(kMona, "Mona Adel", hash_1234()), person(kOmar, "Omar", hash_1234()),
                person(kSara, "Sara", hash_5678(), false), person(kSara, "Nour", "")});
  struct Case {
    std::string name;
    std::string pin;
    std::string user_or_error;
  };
  // The rows share one core and the clock stands still, so wrong PINs add up across them. Five
  // wrong PINs start a wait, so further wrong-PIN rows can come back with the waiting message
  // instead of their own.
  const std::vector<Case> cases = {
      {"  mona adel ", "1234", std::string(kMona)},
      {"OMAR", "1234", std::string(kOmar)},
      {"", "1234", "auth required: this PIN belongs to more than one person"},
      {"", "5678", "auth required: PIN not recognized."},  // only an inactive person has it
      {"Sara", "5678", "auth required: No active user named \u201cSara\u201d on this device. Check the name, or sign in online once to refresh."},
      {"Nour", "1", "auth required: \u201cNour\u201d hasn\u2019t signed in online on this device yet \u2014 connect once to enable offline unlock."},
      {"Omar", "1234 ", "auth required: PIN not recognized."},  // offline PINs are not trimmed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + "/" + c.pin);
    auto r = offline_sign_in(*core, c.name, c.pin, kBranch);
    // One column serves both outcomes: the person's id on success, the full error text otherwise.
    // A row that succeeds where it should fail therefore shows up as an id in place of a message.
    EXPECT_EQ(r ? r->user_id : r.error().display(), c.user_or_error);
    if (r) {
      EXPECT_FALSE(r->online);
      EXPECT_EQ(r->branch_id, std::string(kBranch));
      EXPECT_TRUE(r->service_charge_taxable);  // no org_config: the defaults
    }
  }
}

// Goes through the header's table of what happens to the previous session's token. What counts is
// the token's own claims, not who was signed in before.
TEST_F(SignIn, OfflineHandsThePreviousTokenOverByItsClaims) {
  cache_bundle({person(kOmar, "Omar", hash_5678())});
  const std::int64_t now = clock.now_unix_millis() / 1000;
  const auto token_of = [&](std::string_view sub, std::int64_t exp) {
    return jwt(R"({"sub":")" + std::string(sub) + R"(","exp":)" + std::to_string(exp) + "}");
  };
  struct Case {
    std::string label;
    std::optional<std::string> previous;
    bool kept;
    bool previous_teller;
    bool paused;
  };
  // "exp" equal to now already counts as expired; now + 600 is valid for ten more minutes. In the
  // "same person" row the earlier session is Mona's while the token's "sub" is Omar, and the token
  // passes without a hand-over: the claim decides.
  const std::vector<Case> cases = {
      {"none", std::nullopt, false, false, false},
      {"expired", token_of(kMona, now), false, false, true},
      {"no claims", std::string("opaque"), false, false, true},
      {"same person", token_of(kOmar, now + 600), true, false, false},
      {"another person", token_of(kMona, now + 600), true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    session::SessionState previous;
    previous.snapshot.user_id = std::string(kMona);
    previous.token = c.previous;
    velto::test::sign_in(*core, previous);
    // The token cell starts with a value that no row expects, so both results, the kept token and
    // none, must have been put there by the sign-in under test.
    core->net().set_token(std::string("cell"));
    // One command is added per row and none is sent, so the queue grows from one to five. In the
    // last row the hand-over must reach up to the newest of them.
    ASSERT_TRUE(store::outbox_enqueue(core->store(), {.id = "cmd-" + c.label, .op_type = "create_order", .idempotency_key = "cmd-" + c.label, .payload = "{}"}));
    auto r = offline_sign_in(*core, "", "5678", kBranch);
    ASSERT_TRUE(r.has_value()) << r.error().display();
    EXPECT_EQ(core->net().token(), c.kept ? c.previous : std::nullopt);
    EXPECT_EQ(core->session().previous_teller_token(), c.previous_teller);
    EXPECT_EQ(core->session().auth_paused(), c.paused);
    // Even when the previous token stays in the network layer's cell, the offline session itself
    // holds none, and so it is not stored as the new person's token.
    EXPECT_FALSE(core->session().state()->token.has_value());
    if (c.previous_teller) {
      auto pending = store::outbox_list_pending(core->store());
      ASSERT_TRUE(pending.has_value());
      // The hand-over ends at the last command queued before the sign-in: up to there the commands
      // belong to the previous teller's time, and what is queued later does not.
      EXPECT_EQ(core->session().handover_seq(), pending->back().seq);
    }
  }
}

TEST_F(SignIn, FiveWrongPinsStartAWaitThatHoldsEverywhereAndOutlivesARestart) {
  testing::TempDir dir;
  const std::string db = (dir.path() / "pos.db").string();
  use_cloud("en", db);
  cache_bundle({person(kMona, "Mona", hash_1234()), person(kOmar, "Omar", hash_5678())});
  // The fifth wrong PIN still gets the ordinary answer. The wait it starts shows only in
  // pin_wait_seconds and in the attempts that follow.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(offline_sign_in(*core, "", "0000", kBranch).error().detail, "PIN not recognized.");
  EXPECT_EQ(pin_wait_seconds(*core), 30u);

  // Restarted on the same file: the wait holds for the sign-in, the unlock and an approval, and
  // the right PIN does not end it.
  use_cloud("ar", db);
  EXPECT_EQ(offline_sign_in(*core, "", "1234", kBranch).error(),
            VeltoError::unauthenticated("أرقام سرية خاطئة كثيرة. حاول مجددًا بعد 30 ث."));
  // Name and PIN are both right here, and unlocking is refused all the same, because the wait is
  // checked for the unlock as well as for the sign-in.
  EXPECT_EQ(unlock_offline(*core, "Mona", "1234", kBranch).error().kind, ErrorKind::unauthenticated);
  // The right PIN of another person, asked directly of the store and without a language, hence the
  // English text on a terminal set to Arabic. The clock has not moved since the fifth failure, so
  // the full 30 s are left.
  EXPECT_EQ(session::offline_verify_pin(core->store(), "5678").error(),
            VeltoError::unauthenticated("Too many wrong PINs. Try again in 30s."));
  EXPECT_FALSE(core->session().is_signed_in());
  {
    // A signed-in teller asking for a manager's approval waits too, the manager's right PIN included.
    session::SessionState teller;
    teller.snapshot.user_id = std::string(kSara);
    velto::test::sign_in(*core, teller);
    EXPECT_EQ(session::approve_capability(core->session(), core->store(), "en", "5678", "orders.void", std::nullopt,
                                          std::nullopt, std::nullopt)
                  .error(),
              VeltoError::unauthenticated("Too many wrong PINs. Try again in 30s."));
    // Ends the teller's session again before the sign-in tests go on.
    velto::test::sign_out(*core);
  }

  // After the wait, one right PIN signs in; the count stays, so the next wrong one waits 60 s.
  clock.advance(std::chrono::seconds(30));
  ASSERT_TRUE(offline_sign_in(*core, "", "1234", kBranch).has_value());
  EXPECT_FALSE(offline_sign_in(*core, "", "0000", kBranch).has_value());
  // The successful sign-in did not clear the five failures, so this was the sixth, and the wait
  // doubles from 30 s to 60 s.
  EXPECT_EQ(pin_wait_seconds(*core), 60u);
  // Fifteen minutes without a failure start the count again.
  clock.advance(std::chrono::minutes(16));
  EXPECT_EQ(offline_sign_in(*core, "", "0000", kBranch).error().detail, "PIN not recognized.");
  // Sixteen minutes are more than both the 60 s wait and the fifteen-minute memory. The failure
  // just made counts as the first again, and a single one starts no wait.
  EXPECT_EQ(pin_wait_seconds(*core), 0u);
}

TEST_F(SignIn, OnlyATerminalThatSignedInOnlineCanSignInOffline) {
  testing::TempDir dir;
  use_cloud("en", (dir.path() / "a.db").string());
  // The token is only a marker here: the queries below look for it wherever it does not belong.
  const std::string token = jwt(R"({"sub":"x","exp":1999999999})");
  cloud.script("POST", "/auth/login", Reply{.body = login_reply(kMona, token)});
  cloud.script("GET", "/orgs/" + std::string(kOrg) + "/offline-auth-bundle",
               Reply{.body = bundle_of({person(kMona, "Mona", hash_1234())})});
  ASSERT_TRUE(login(*core, pin_request("1234")).has_value());
  // The PIN 9999 appears nowhere else in this test, so finding it in an error text or in the store
  // would mean that a typed PIN had been written down.
  auto wrong = offline_sign_in(*core, "", "9999", kBranch);
  ASSERT_FALSE(wrong.has_value());
  EXPECT_EQ(wrong.error().display().find("9999"), std::string::npos) << wrong.error().display();

  // The secrets stay where they belong: the token in the session's blob, the PIN hashes and the LAN
  // secret in the bundle; no other entry and no log line holds them, and the files are the owner's.
  {
    auto locked = core->store().store_lock();
    // The bundle's own entry is left out because the LAN secret belongs there. An underscore in
    // the token acts as a wildcard in LIKE, which can only find more and never hide a leak.
    auto leaks = locked.conn().query_one<std::int64_t>(
        "SELECT count(*) FROM kv WHERE k <> 'offline_auth_bundle' AND (v LIKE '%' || ?1 || '%' OR v LIKE "
        "'%lan-SENTINEL%' OR v LIKE '%9999%')",
        token);
    ASSERT_TRUE(leaks.has_value());
    EXPECT_EQ(*leaks, 0);
    // Nor does any other blob: the token belongs to the session's alone.
    auto blob_leaks = locked.conn().query_one<std::int64_t>(
        "SELECT count(*) FROM blob WHERE k <> 'session:blob' AND (instr(v, CAST(?1 AS BLOB)) > 0 OR "
        "instr(v, CAST('lan-SENTINEL' AS BLOB)) > 0 OR instr(v, CAST('9999' AS BLOB)) > 0)",
        token);
    // The blob query uses instr on two blobs, which compares raw bytes, so the marker is found
    // inside binary values too.
    ASSERT_TRUE(blob_leaks.has_value());
    EXPECT_EQ(*blob_leaks, 0);
  }
  for (const auto& e : core->event_log().entries()) {
    EXPECT_EQ(e.message.find(token), std::string::npos) << e.message;
    EXPECT_EQ(e.message.find("lan-SENTINEL"), std::string::npos) << e.message;
  }
  for (std::string suffix : {"", "-wal", "-shm"}) {
    std::error_code ec;
    const auto perms = std::filesystem::status(dir.path() / ("a.db" + suffix), ec).permissions();
    // The two side files exist only while the database uses them, so a name that cannot be looked
    // up is passed over instead of failing the test.
    if (ec) continue;
    // Exactly read and write for the owner: a right for the group or for others, or an execute
    // bit, makes the comparison fail.
    EXPECT_EQ(perms & std::filesystem::perms::all, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
        << suffix;
  }
  ASSERT_TRUE(logout(*core, false).has_value());
  EXPECT_EQ(offline_sign_in(*core, "", "1234", kBranch).value().user_id, kMona);  // the bundle outlives sign-out

  // A second terminal with its own clock and an empty database on the same service. The first
  // one's bundle is of no use to it, because signing in offline reads only what this terminal has
  // stored.
  testing::ManualClock clock_b;
  testing::ManualSleeper sleeper_b{clock_b};
  auto b = velto::test::make_test_core(clock_b, sleeper_b, {.db_path = (dir.path() / "b.db").string(), .base_url = cloud.base_url()}).value();
  EXPECT_EQ(offline_sign_in(*b, "", "1234", kBranch).error(),
            VeltoError::unauthenticated("no offline bundle cached \u2014 sign in online once first"));
  velto::test::release_core(b);
}

TEST_F(SignIn, RestoreStoresOnlyBytesThatReadAndResumesOffline) {
  session::SessionState state;
  // The snapshot is filled by position, so a field added or moved in that type shifts the values
  // here without a compile error when the types still fit.
  state.snapshot = {std::string(kMona), "Mona", "teller", std::string(kOrg), std::string(kBranch), "EGP", 14.0, true,
                    12.0, false, false, true, true};
  state.token = "tok-SENTINEL";
  install_session(*core, state);
  const std::string good = session::encode_session_blob(state);
  // The fixture's sign-out only takes the session out of force. The stored blob stays, which the
  // loop below relies on; the real logout would delete it.
  velto::test::sign_out(*core);

  // Empty bytes, text that is cut off, and well-formed JSON without the session's contents. All
  // three must be turned away before anything is stored, since storing first would cost the good
  // session.
  for (std::string_view bad : {"", "{", R"({"snapshot":{}})"}) {
    EXPECT_FALSE(restore_session(*core, bad).has_value());
    auto stored = core->store().blob_get(session::kSessionBlobKey);
    EXPECT_EQ(std::string((*stored)->begin(), (*stored)->end()), good);
    EXPECT_FALSE(core->session().is_signed_in());
  }
  auto restored = restore_session_cached(*core);
  ASSERT_TRUE(restored.has_value());
  // Everything comes back as it was installed except the online flag: a restored session counts as
  // offline until the service has been reached.
  auto expected = state.snapshot;
  expected.online = false;
  EXPECT_EQ(*restored, expected);
  EXPECT_EQ(core->net().token(), "tok-SENTINEL");
}

// A start resuming the stored session writes none of what the store holds already (its first write
// syncs the fresh write-ahead log, on the thread that makes the first screen); what is missing is
// still written, and a session handed in as bytes is stored as before.
TEST_F(SignIn, ResumingTheStoredSessionRewritesNothingStoredAlready) {
  session::SessionState state;
  state.snapshot.user_id = std::string(kMona);
  state.snapshot.display_name = "Mona";
  state.snapshot.branch_id = std::string(kBranch);
  state.token = "tok-SENTINEL";
  install_session(*core, state);
  // Reads one row's value together with its time of writing, so a rewrite with the same contents
  // can be noticed too. The store's lock is taken for the read only and is free again when the
  // lambda returns.
  const auto row = [&](const char* table, std::string_view key) {
    auto locked = core->store().store_lock();
    auto got = locked.conn().query_optional<std::string, std::string>(
        std::string("SELECT CAST(v AS TEXT), updated_at FROM ") + table + " WHERE k=?1", key);
    return got && *got ? std::optional<std::pair<std::string, std::string>>(
                             std::pair{std::get<0>(**got), std::get<1>(**got)})
                       : std::nullopt;
  };
  // This first resume may still write what is absent. The rows are recorded after it, so the
  // second resume starts from a store that has everything.
  ASSERT_TRUE(restore_session_cached(*core).has_value());
  const auto blob = row("blob", session::kSessionBlobKey);
  const auto mark = row("kv", session::kSignedInBeforeKey);
  const auto active = row("kv", session::kActiveUserKey);
  ASSERT_TRUE(blob.has_value());
  ASSERT_TRUE(mark.has_value());
  ASSERT_TRUE(active.has_value());
  EXPECT_EQ(mark->first, "1");
  EXPECT_EQ(active->first, kMona);

  // Without moving the clock a rewritten row would carry the same time as before, and the
  // comparisons below could not tell it from one left alone.
  clock.advance(std::chrono::seconds(60));
  auto resumed = restore_session_cached(*core);
  ASSERT_TRUE(resumed.has_value());
  EXPECT_EQ(resumed->user_id, kMona);
  EXPECT_EQ(core->net().token(), "tok-SENTINEL");
  EXPECT_TRUE(core->session().is_signed_in());
  EXPECT_EQ(row("blob", session::kSessionBlobKey), blob);
  EXPECT_EQ(row("kv", session::kSignedInBeforeKey), mark);
  EXPECT_EQ(row("kv", session::kActiveUserKey), active);

  // A store from before the signed-in mark and the active user were kept: both are written.
  ASSERT_TRUE(core->store().kv_delete(session::kSignedInBeforeKey));
  ASSERT_TRUE(core->store().kv_delete(session::kActiveUserKey));
  ASSERT_TRUE(restore_session_cached(*core).has_value());
  EXPECT_EQ(row("kv", session::kSignedInBeforeKey)->first, "1");
  EXPECT_EQ(row("kv", session::kActiveUserKey)->first, kMona);

  // Bytes handed in are the caller's: stored, with the time they were.
  const auto stored = row("blob", session::kSessionBlobKey);
  // The clock moves again for the same reason: only a later time of writing shows that the
  // handed-in bytes were stored.
  clock.advance(std::chrono::seconds(60));
  ASSERT_TRUE(restore_session(*core, session::encode_session_blob(state)).has_value());
  EXPECT_NE(row("blob", session::kSessionBlobKey)->second, stored->second);
}

// Logging out with discard_outbox set, the harsher variant: even then only the acknowledged
// command may go, and the walk-in cart becomes a held order instead of being emptied.
TEST_F(SignIn, SignOutParksTheWalkInCartAndKeepsEverythingUnsent) {
  session::SessionState state;
  state.snapshot.user_id = std::string(kMona);
  state.snapshot.display_name = "Mona";
  state.snapshot.branch_id = std::string(kBranch);
  install_session(*core, state);
  cache_bundle({person(kMona, "Mona", hash_1234())});
  ASSERT_TRUE(store::write_in_store_tx(core->store(), [](const store::StoreLock& locked, std::vector<std::string>&) {
    return cart::store_cart_lines(cart::cart_conn(locked), "",
                                  {cart::test::line_of("latte", 500, 2), cart::test::line_of("bun", 300)});
  }));
  store::Store& store = core->store();
  // One command for each state, named by its initial: pending, in flight, dead and acknowledged.
  // All four start out pending.
  for (std::string id : {"p", "i", "d", "a"}) {
    ASSERT_TRUE(store::outbox_enqueue(store, {.id = id, .op_type = "create_order", .idempotency_key = id, .payload = "{}"}));
  }
  // The list is taken before any state changes, so the positions match the order of queuing: [1]
  // is "i", [2] is "d", [3] is "a", while [0] is left pending.
  auto open = store::outbox_list_pending(store).value();
  ASSERT_TRUE(store::outbox_mark_inflight(store, open[1].seq));
  ASSERT_TRUE(store::outbox_mark_dead(store, open[2].seq, "refused"));
  ASSERT_TRUE(store::write_in_store_tx(store, [&](const store::StoreLock& locked, std::vector<std::string>&) {
    return store::outbox_mark_acked(locked, open[3].seq, std::nullopt);
  }));

  ASSERT_TRUE(logout(*core, true).has_value());
  EXPECT_FALSE(core->session().is_signed_in());
  EXPECT_TRUE(cart::load_cart_lines(store, "").value().empty());
  auto drafts = list_drafts(*core);
  ASSERT_TRUE(drafts.has_value());
  ASSERT_EQ(drafts->size(), 1u);
  // The number counts pieces, not lines: two lattes and one bun make 3 out of two lines.
  EXPECT_EQ((*drafts)[0].item_count, 3);
  EXPECT_EQ(store::outbox_list_open(store).value().size(), 3u);  // pending, in flight and dead stay
  EXPECT_FALSE(store.blob_get(session::kSessionBlobKey).value().has_value());
  // The expiry is emptied, not deleted, so the key is present with an empty value. The session
  // blob checked above is really gone.
  EXPECT_EQ(store.kv_get(session::kTokenExpiresAtKey).value(), "");
  EXPECT_TRUE(store.kv_get(session::kOfflineBundleKey).value().has_value());
  EXPECT_FALSE(core->net().token().has_value());
}

// A fresh table cart, a table cart resumed from a held order and grown since, and an empty one
// resumed and left so: none of what was rung up is lost, and every claim is given back.
TEST_F(SignIn, SignOutParksEveryCartAndResetsTheEmptyOnes) {
  session::SessionState state;
  state.snapshot.user_id = std::string(kMona);
  state.snapshot.display_name = "Mona";
  state.snapshot.branch_id = std::string(kBranch);
  install_session(*core, state);
  store::Store& store = core->store();
  const std::string device = core->lan_device_id();
  // Builds a held order that this terminal has taken up again: status "resumed" and claimed by its
  // own device id. The sign-out must undo both.
  const auto resumed = [&](std::string id, std::string table) {
    cart::HeldWire h;
    h.id = std::move(id);
    h.branch_id = std::string(kBranch);
    h.table_id = std::move(table);
    h.name = "Held";
    h.status = "resumed";
    h.claimed_by_device = device;
    h.revision = 1;
    return h;
  };
  // Four carts in one transaction: the walk-in and T1 are new, T2 was resumed from H2 and has
  // lines, T3 was resumed from H3 and is empty. The first failing step returns its error, so a
  // half-made setup does not pass for a complete one.
  ASSERT_TRUE(store::write_in_store_tx(store, [&](const store::StoreLock& locked, std::vector<std::string>&) -> Result<void> {
    const cart::CartConn db = cart::cart_conn(locked);
    if (auto r = cart::save_held_mirror(db, {resumed("H2", "T2"), resumed("H3", "T3")}); !r) return r;
    if (auto r = cart::store_cart_lines(db, "", {cart::test::line_of("latte", 500, 2), cart::test::line_of("bun", 300)}); !r)
      return r;
    if (auto r = cart::store_cart_lines(db, "T1", {cart::test::line_of("tea", 200)}); !r) return r;
    if (auto r = cart::store_cart_lines(db, "T2", {cart::test::line_of("soup", 400, 3)}); !r) return r;
    // The draft_id ties the cart to the held order it came from. With it the sign-out writes the
    // soup back into H2; without it the cart would look new and a further held order would be
    // made.
    if (auto r = cart::store_cart_meta(db, "T2", cart::CartMeta{.name = "Two", .draft_id = "H2"}); !r) return r;
    if (auto r = cart::store_cart_lines(db, "T3", {}); !r) return r;
    return cart::store_cart_meta(db, "T3", cart::CartMeta{.name = "Three", .draft_id = "H3"});
  }));
  ASSERT_TRUE(store.kv_set("cart:kitchen_note@table:T3", "no onions"));
  // Points the screen at a table, so that the check at the end can show that a sign-out which went
  // through all carts deletes the key.
  ASSERT_TRUE(store.kv_set("cart:context", "T1"));

  ASSERT_TRUE(logout(*core, false).has_value());
  for (std::string_view context : {"", "T1", "T2", "T3"}) {
    EXPECT_TRUE(cart::load_cart_lines(store, context).value().empty()) << context;
  }
  auto held = cart::load_held_mirror(store).value();
  // H2 and H3 were there already, and the walk-in and T1 add one each, which makes 4. Five would
  // mean that T2 had been parked as a new order instead of into H2.
  ASSERT_EQ(held.size(), 4u);
  // Names work as keys because H2 takes over its cart's name, "Two", which leaves "Held" to H3
  // alone. Had H2 kept its old name, the two would overwrite each other here.
  std::map<std::string, cart::HeldWire> by_name;
  for (const cart::HeldWire& h : held) {
    EXPECT_EQ(h.status, "held") << h.name;
    EXPECT_FALSE(h.claimed_by_device.has_value()) << h.name;
    by_name[h.name] = h;
  }
  // Counted before it is read, since operator[] on the map would quietly add an empty order under
  // a name that is not there.
  ASSERT_EQ(by_name.count("Walk-in"), 1u);
  EXPECT_EQ(by_name["Walk-in"].created_by, std::string(kMona));
  ASSERT_EQ(by_name.count("T1"), 1u);
  ASSERT_EQ(by_name.count("Two"), 1u);
  EXPECT_EQ(by_name["Two"].id, "H2");  // written back into the order it was resumed from
  EXPECT_NE(json::to_string(by_name["Two"].cart).find("\"soup\""), std::string::npos);
  EXPECT_EQ(by_name["Held"].id, "H3");  // the empty cart's order given back as it was
  EXPECT_EQ(store.kv_get("cart:kitchen_note@table:T3").value(), "");
  EXPECT_FALSE(store.kv_get("cart:context").value().has_value());
}

// Works through the three conditions in turn: nobody signed in, signed in without grants, then
// grants that list one key as held and another as one to ask for.
TEST_F(SignIn, AskingAManagerNeedsGrantsThatNameTheKeyAndNoRightOfOwn) {
  EXPECT_FALSE(can_ask_manager(*core, "orders.void"));
  session::SessionState state;
  state.snapshot.user_id = "u";
  velto::test::sign_in(*core, state);
  EXPECT_FALSE(can_ask_manager(*core, "orders.void"));  // no grants yet (an offline session)
  // Filled by position: first what the teller may do, then what a manager may be asked for. So
  // "orders.void" can be asked for, "orders.create" needs no asking, and "orders.refund" is in
  // neither list.
  state.authz = session::AuthzGrants{{"orders.create"}, {"orders.void"}, {}, false};
  velto::test::sign_in(*core, state);
  EXPECT_TRUE(can_ask_manager(*core, "orders.void"));
  EXPECT_FALSE(can_ask_manager(*core, "orders.create"));
  EXPECT_FALSE(can_ask_manager(*core, "orders.refund"));
}

// A process killed inside or right after the install of a new session, or the sign-out's park,
// leaves after a restart the old or the new session whole, and the walk-in cart in one place.
TEST_F(SignIn, AKilledSignInOrSignOutLeavesOneWholeSessionAndEveryCart) {
  testing::TempDir dir;
  const std::string db = (dir.path() / "pos.db").string();
  use_cloud("en", db);
  cache_bundle({person(kMona, "Mona", hash_1234()), person(kOmar, "Omar", hash_5678())});
  ASSERT_TRUE(offline_sign_in(*core, "", "1234", kBranch).has_value());
  ASSERT_TRUE(store::write_in_store_tx(core->store(), [](const store::StoreLock& locked, std::vector<std::string>&) {
    return cart::store_cart_lines(cart::cart_conn(locked), "",
                                  {cart::test::line_of("latte", 500, 2), cart::test::line_of("bun", 300)});
  }));
  // Released before the first kill, because the child opens the same database file itself.
  velto::test::release_core(core);
  const auto reopen = [&] { core = velto::test::make_test_core(clock, sleeper, {.db_path = db}).value(); };
  // Runs the act in a child with its own core and kills it, either inside its write to the given
  // table or after the act, then opens the file again as a restart would. The core must have been
  // released before each call, hence the release_core lines between the steps.
  const auto kill = [&](std::string_view table, bool inside, const std::function<bool()>& act) {
    ASSERT_TRUE(velto::test::run_child_and_kill(
        [&] {
          reopen();
          return core->store().store_lock().conn().raw();
        },
        table, inside, act));
    reopen();
  };
  // Answers what a start-up would: the person in the stored session, or "nobody". It also puts
  // that session in force on the reopened core.
  const auto who = [&]() -> std::string {
    auto s = restore_session_cached(*core);
    return s ? s->user_id : "nobody";
  };
  const auto walk_in_lines = [&] { return cart::load_cart_lines(core->store(), "").value().size(); };
  const auto sign_in_omar = [&] { return offline_sign_in(*core, "", "5678", kBranch).has_value(); };

  // Killed inside the session's write, the transaction is rolled back and Mona's session is still
  // whole. The second run is killed after the sign-in returned, so Omar's has to be there.
  kill("blob", true, sign_in_omar);
  EXPECT_EQ(who(), kMona);
  velto::test::release_core(core);
  kill("blob", false, sign_in_omar);
  EXPECT_EQ(who(), kOmar);
  velto::test::release_core(core);

  const auto sign_out = [&] {
    // The session the start-up restores, put in force without a write of its own.
    const auto bytes = core->store().blob_get(session::kSessionBlobKey).value().value();
    core->session().set(session::decode_session_blob(std::string(bytes.begin(), bytes.end())).value());
    return logout(*core, false).has_value();
  };
  // Killed as the session leaves the store, after the park: the session is whole and the cart is
  // the held order, not lost between the two.
  kill("blob", true, sign_out);
  EXPECT_EQ(who(), kOmar);
  EXPECT_EQ(walk_in_lines(), 0u);
  EXPECT_EQ(list_drafts(*core).value().size(), 1u);
  velto::test::release_core(core);
  kill("blob", false, sign_out);
  EXPECT_EQ(who(), "nobody");
  EXPECT_EQ(walk_in_lines(), 0u);
  // Still one held order: the killed sign-out before this one had already parked the cart, and
  // this one found it empty and had nothing to add.
  EXPECT_EQ(list_drafts(*core).value().size(), 1u);
}

// Killed inside the park of three carts, the sign-out leaves all three carts and the session as
// they were; killed once the park is in, all three are held orders and the session is still
// whole; killed after the sign-out, nobody is signed in and nothing rung up is lost.
TEST_F(SignIn, AKilledSignOutParksEveryCartOrNone) {
  testing::TempDir dir;
  const std::string db = (dir.path() / "pos.db").string();
  use_cloud("en", db);
  cache_bundle({person(kMona, "Mona", hash_1234())});
  ASSERT_TRUE(offline_sign_in(*core, "", "1234", kBranch).has_value());
  // Three carts with the same contents, walk-in and two tables, so a park that stops half-way
  // would show as a count between none and three.
  ASSERT_TRUE(store::write_in_store_tx(core->store(), [](const store::StoreLock& locked, std::vector<std::string>&) -> Result<void> {
    const cart::CartConn cdb = cart::cart_conn(locked);
    for (std::string_view context : {"", "T1", "T2"}) {
      if (auto r = cart::store_cart_lines(cdb, context, {cart::test::line_of("latte", 500, 2)}); !r) return r;
    }
    return {};
  }));
  velto::test::release_core(core);
  const auto reopen = [&] { core = velto::test::make_test_core(clock, sleeper, {.db_path = db}).value(); };
  // Each run goes on from what the previous one left in the file. The first must therefore change
  // nothing, or the second would not find three carts left to park.
  const auto kill = [&](std::string_view table, bool inside) {
    ASSERT_TRUE(velto::test::run_child_and_kill(
        [&] {
          reopen();
          return core->store().store_lock().conn().raw();
        },
        table, inside, [&] {
          // The child's core is new and has nobody signed in, and the session is set in force
          // directly instead of restored. A restore could write rows of its own, and the kill
          // might then hit those and not the sign-out's.
          const auto bytes = core->store().blob_get(session::kSessionBlobKey).value().value();
          core->session().set(session::decode_session_blob(std::string(bytes.begin(), bytes.end())).value());
          return logout(*core, false).has_value();
        }));
    reopen();
  };
  const auto who = [&]() -> std::string {
    auto s = restore_session_cached(*core);
    return s ? s->user_id : "nobody";
  };
  const auto carts_with_lines = [&] {
    int n = 0;
    for (std::string_view context : {"", "T1", "T2"}) n += cart::load_cart_lines(core->store(), context).value().empty() ? 0 : 1;
    return n;
  };
  const auto held = [&] { return cart::load_held_mirror(core->store()).value().size(); };

  kill("kv", true);  // the park is the sign-out's first write
  EXPECT_EQ(who(), kMona);
  EXPECT_EQ(carts_with_lines(), 3);
  EXPECT_EQ(held(), 0u);
  velto::test::release_core(core);
  kill("blob", true);  // the session leaving the store
  EXPECT_EQ(who(), kMona);
  EXPECT_EQ(carts_with_lines(), 0);
  EXPECT_EQ(held(), 3u);
  velto::test::release_core(core);
  // No table is named here: the child is killed only once the whole sign-out has returned.
  kill("", false);
  EXPECT_EQ(who(), "nobody");
  EXPECT_EQ(carts_with_lines(), 0);
  EXPECT_EQ(held(), 3u);
}


// The branch profile's till step: the open till's order numbers go on from the highest its ledger
// holds, never lower than the stored base, also when the branch record cannot be fetched (this
// cloud answers no /branches/ request).
TEST_F(SignIn, TheBranchProfileRaisesTheOpenTillsOrderBase) {
  use_cloud();
  store::Store& store = core->store();
  // Writes the till's ledger row anew with the given status, in a transaction of its own. The lock
  // ends with the lambda and so is not held when fetch_branch_profile needs the store.
  const auto put_till = [&](std::string_view status) {
    auto locked = store.store_lock();
    auto tx = sqlite::Transaction::begin(locked.conn(), sqlite::Transaction::Kind::immediate);
    ASSERT_TRUE(tx.has_value());
    ASSERT_TRUE(ledger::ledger_upsert(ledger::ledger_conn(locked), ledger::kTill, "T1",
                                      json::parse(R"({"id":"T1","branch_id":"B1","status":")" + std::string(status) +
                                                  R"(","opened_at":"2024-07-15T08:00:00Z","opening_cash":0})").value(),
                                      ledger::LedgerWriteOrigin::Local()));
    ASSERT_TRUE(tx->commit().has_value());
  };
  // Till T1 holds the numbers 7 and 12 and one order without a number, so its highest is 12. The
  // 40 belongs to T2 and would show up in the result if orders were not kept apart by till.
  ledger_ops::test::put_order(store, "o1", "T1", R"({"order_number":7})");
  ledger_ops::test::put_order(store, "o2", "T1", R"({"status":"completed"})");
  ledger_ops::test::put_order(store, "o3", "T1", R"({"order_number":12})");
  ledger_ops::test::put_order(store, "o4", "T2", R"({"order_number":40})");  // another till's
  // Names T1 as the current till for user U1, which is why the sessions below are signed in under
  // that id.
  ASSERT_TRUE(store.kv_set("device_till:U1", "T1"));

  struct Case {
    const char* what;
    std::optional<std::string> base;
    std::string_view status;
    bool with_branch;
    // The base ends up as the larger of the stored and the ledger's number: 9 against 12 gives 12,
    // and 15 against 12 stays 15. A closed till or a session without a branch leaves the 9
    // untouched.
    std::optional<std::string> expected;
  } cases[] = {
      {"below the ledger", "9", "open", true, "12"},
      {"none yet", std::nullopt, "open", true, "12"},
      {"above the ledger", "15", "open", true, "15"},
      {"closed till", "9", "closed", true, "9"},
      {"no branch", "9", "open", false, "9"},
  };
  for (const Case& c : cases) {
    put_till(c.status);
    if (c.base) {
      ASSERT_TRUE(store.kv_set("order_base:T1", *c.base));
    } else {
      // The row before left a base behind, so "none yet" has to be produced by deleting it.
      ASSERT_TRUE(store.kv_delete("order_base:T1"));
    }
    session::SessionState state;
    state.snapshot.user_id = "U1";
    state.snapshot.org_id = std::string(kOrg);
    if (c.with_branch) state.snapshot.branch_id = std::string(kBranch);
    install_session(*core, state);
    cloud.clear_log();
    fetch_branch_profile(*core);
    EXPECT_EQ(store.kv_get("order_base:T1").value(), c.expected) << c.what;
    EXPECT_FALSE(store.kv_get("order_base:T2").value().has_value()) << c.what;
    bool asked_branch = false;
    for (const std::string& p : paths()) asked_branch |= p.starts_with("GET /branches/");
    // The record is asked for only with a branch in the session. In the rows that have one, the
    // request fails and the expected base still comes out, so the till step does not depend on the
    // answer.
    EXPECT_EQ(asked_branch, c.with_branch) << c.what;
  }
}

// A manual sync first brings the session up to date: the paused token is tried again, and the
// service's sales settings reach the session unless the synced branch settings carry them.
TEST_F(SignIn, AManualSyncRefreshesTheSessionBeforeItPulls) {
  use_cloud();
  store::Store& store = core->store();
  cloud.script("GET", "/auth/permissions", Reply{.body = R"({"permissions":[]})"});
  cloud.script("GET", "/auth/me",
               Reply{.body = R"({"user":{"id":")" + std::string(kMona) + R"(","name":"Mona","role":"teller","is_active":true},)"
                             R"("tax_policy":{"tax_rate":10,"tax_inclusive":false,"service_charge_rate":5,"service_charge_taxable":true},)"
                             R"("require_table_for_orders":true})"});
  cloud.script("GET", "/orgs/" + std::string(kOrg) + "/modules", Reply{.body = "[]"});
  // Puts the session back to its first settings, a tax rate of 14 and a service charge of 12, so
  // that the second kind of sync has something to change again. Session and network layer get the
  // same token.
  const auto signed_in = [&] {
    session::SessionState state;
    state.snapshot = {std::string(kMona), "Mona", "teller", std::string(kOrg), std::string(kBranch), "EGP", 14.0, true,
                      12.0, false, false, true, true};
    state.token = "tok";
    install_session(*core, state);
    core->net().set_token(std::string("tok"));
  };
  const auto asked = [&](std::string_view path) {
    const auto all = paths();
    return std::find(all.begin(), all.end(), path) != all.end();
  };

  // Both kinds of sync start with the same phase, so both must pass the same checks. Their results
  // are dropped because only that phase is looked at.
  for (const auto& sync : {std::function<void()>([&] { (void)sync_now(*core); }),
                           std::function<void()>([&] { (void)sync_full(*core); })}) {
    signed_in();
    core->session().set_auth_paused(true);
    cloud.clear_log();
    sync();
    EXPECT_FALSE(core->session().auth_paused());
    EXPECT_TRUE(asked("GET /auth/permissions"));
    EXPECT_TRUE(asked("GET /auth/me"));
    const auto now = core->session().snapshot().value();
    // The service's 10 and 5 have replaced the 14 and 12 the session was installed with. The check
    // after these reads the stored blob, so that a restart finds the new rate too and not only the
    // running core.
    EXPECT_EQ(now.tax_rate, 10.0);
    EXPECT_FALSE(now.tax_inclusive);
    EXPECT_EQ(now.service_charge_rate, 5.0);
    EXPECT_TRUE(now.service_charge_taxable);
    EXPECT_TRUE(now.require_table_for_orders);
    EXPECT_EQ(session::decode_session_blob(
                  [&] {
                    const auto b = store.blob_get(session::kSessionBlobKey).value().value();
                    return std::string(b.begin(), b.end());
                  }())
                  ->snapshot.tax_rate,
              10.0);
  }

  // Synced branch settings with a tax policy: the service is not asked.
  {
    // The row is written under the store's lock, and the braces end that lock before the sync
    // starts. The mere presence of "tax_policy" in the branch's row is what keeps GET /auth/me
    // from being sent.
    auto locked = store.store_lock();
    ASSERT_TRUE(locked.conn().execute(
        "INSERT OR REPLACE INTO sync_rows(type, id, branch_id, seq, data) VALUES('branch_settings', ?1, ?1, 1, ?2)",
        std::string(kBranch), std::string(R"({"tax_policy":{"tax_rate":14}})")));
  }
  signed_in();
  cloud.clear_log();
  (void)sync_now(*core);
  EXPECT_FALSE(asked("GET /auth/me"));
  // Signed out: nothing to refresh.
  velto::test::sign_out(*core);
  cloud.clear_log();
  (void)sync_now(*core);
  EXPECT_FALSE(asked("GET /auth/me"));
  EXPECT_FALSE(asked("GET /auth/permissions"));
}


// An online sign-in killed as its session is stored leaves the previous session whole after a
// restart; killed once it returned, the new one with its token.
TEST_F(SignIn, AKilledOnlineSignInLeavesTheOldSessionOrTheNewWhole) {
  testing::TempDir dir;
  const std::string db = (dir.path() / "pos.db").string();
  use_cloud("en", db);
  cache_bundle({person(kMona, "Mona", hash_1234())});
  // The session that must survive the first kill. Mona signs in offline and so has no token, which
  // is why none is expected after the restart.
  ASSERT_TRUE(offline_sign_in(*core, "", "1234", kBranch).has_value());
  const std::string token = jwt(R"({"sub":"3e7c9051-4f6d-4182-9dce-3f4a5b6c7d8e","exp":1999999999})");
  std::string reply = login_reply(kOmar, token);
  cloud.script("POST", "/auth/login", Reply{.body = reply});
  velto::test::release_core(core);
  const auto reopen = [&] {
    // Unlike the other kill tests this one needs the fake service's address, because the act is an
    // online login.
    core = velto::test::make_test_core(clock, sleeper, {.db_path = db, .base_url = cloud.base_url()}).value();
  };
  const auto kill = [&](bool inside) {
    ASSERT_TRUE(velto::test::run_child_and_kill(
        [&] {
          reopen();
          return core->store().store_lock().conn().raw();
        },
        "blob", inside, [&] { return login(*core, pin_request("5678")).has_value(); }));
    reopen();
  };
  kill(true);
  auto restored = restore_session_cached(*core);
  ASSERT_TRUE(restored.has_value());
  EXPECT_EQ(restored->user_id, kMona);
  EXPECT_FALSE(core->net().token().has_value());
  velto::test::release_core(core);
  kill(false);
  restored = restore_session_cached(*core);
  ASSERT_TRUE(restored.has_value());
  EXPECT_EQ(restored->user_id, kOmar);
  // The token comes from the stored session alone, as the reopened core has made no login of its
  // own.
  EXPECT_EQ(core->net().token(), token);
}

// A renewal of the first teller's token that answers after she signed out and another teller
// signed in (online or offline) belongs to no session in force: it is dropped, and the second
// teller's queued command goes out under no token of hers, before and after a restart. Answered
// before the sign-out, it is her session's until she signs out.
TEST_F(SignIn, ARenewalAnsweringAfterASignOutNeverReachesTheNextTeller) {
  const std::string mona = jwt(R"({"sub":"2d6b8f40-3e5c-4071-8cbd-2e3f4a5b6c7d","exp":1999999999})");
  const std::string renewed = jwt(R"({"sub":"2d6b8f40-3e5c-4071-8cbd-2e3f4a5b6c7d","exp":2000000000})");
  const std::string omar = jwt(R"({"sub":"3e7c9051-4f6d-4182-9dce-3f4a5b6c7d8e","exp":1999999999})");
  // Both of Mona's tokens as they would appear on the wire. They differ only in "exp", so a late
  // renewal can be told from her first token.
  const std::vector<std::string> hers = {"Bearer " + mona, "Bearer " + renewed};
  // True for an empty list as well, so the online cases also assert that something was sent. An
  // offline Omar has no token, and there an empty list is a legitimate result.
  const auto none_of_hers = [&](const std::vector<std::string>& sent) {
    return std::none_of(sent.begin(), sent.end(),
                        [&](const std::string& b) { return std::find(hers.begin(), hers.end(), b) != hers.end(); });
  };
  Gate gate;
  // The renewal's answer waits at the gate, which lets each case choose whether it comes before
  // the sign-out or after the next sign-in.
  cloud.script("POST", "/auth/staff/refresh", [&](const testing::Request&) {
    gate.hold();
    return Reply{.body = R"({"token":")" + renewed + R"(","expires_at":"2031-01-01T00:00:00Z"})"};
  });
  cloud.script("POST", "/auth/login", Reply{.body = login_reply(kOmar, omar)});
  cloud.script("POST", "/sync/replay", Reply{});
  struct Case {
    const char* label;
    bool omar_online;
    bool answered_first;
  };
  for (const Case& c : {Case{"online, answered after", true, false}, Case{"offline, answered after", false, false},
                        Case{"online, answered first", true, true}, Case{"offline, answered first", false, true}}) {
    SCOPED_TRACE(c.label);
    testing::TempDir dir;
    const std::string db = (dir.path() / "pos.db").string();
    use_cloud("en", db);
    cache_bundle({person(kOmar, "Omar", hash_5678())});
    // Mona's session with a staff credential, paused by a refused token.
    const std::string credential = "staff-cred";
    // Stored before the restore, since restore_session is what hands the staff credential to the
    // HTTP layer. Added afterwards it would not reach the renewal.
    ASSERT_TRUE(core->store().blob_set(session::kStaffDeviceKey,
                                       {reinterpret_cast<const std::uint8_t*>(credential.data()), credential.size()}));
    session::SessionState state;
    state.snapshot.user_id = std::string(kMona);
    state.snapshot.branch_id = std::string(kBranch);
    state.token = mona;
    ASSERT_TRUE(restore_session(*core, session::encode_session_blob(state)).has_value());
    core->session().set_auth_paused(true);

    // Closed again before the renewal starts: the previous case left the gate open, and the answer
    // would otherwise slip through at once.
    gate.reset();
    auto renewing = std::async(std::launch::async, [&] {
      auth::refresh_token_and_permissions(core->net(), core->session(), core->store());
    });
    // From here the renewal is known to have begun for Mona's session, so whatever happens next
    // really overtakes it.
    ASSERT_TRUE(gate.wait_arrived());
    if (c.answered_first) {
      gate.open();
      // get() waits until the renewal has been fully applied, not just answered. It may be called
      // once per future, which is why the two places that call it exclude each other.
      renewing.get();
      EXPECT_EQ(core->session().state()->token, renewed);
    }
    ASSERT_TRUE(logout(*core, false).has_value());
    // The log is cleared after the sign-out, so the bearers judged below are only those sent once
    // Mona's session had ended.
    cloud.clear_log();
    if (c.omar_online) {
      ASSERT_TRUE(login(*core, pin_request("5678")).has_value());
    } else {
      ASSERT_TRUE(offline_sign_in(*core, "", "5678", kBranch).has_value());
    }
    if (!c.answered_first) {
      gate.open();
      // The late answer has been dealt with completely before anything is compared, so a wrongly
      // accepted token could not turn up later, after the checks had passed.
      renewing.get();
    }
    // Omar's own token after an online sign-in, none after an offline one. Network layer, session
    // in force and stored session must all agree on it.
    const std::optional<std::string> his = c.omar_online ? std::optional<std::string>(omar) : std::nullopt;
    EXPECT_EQ(core->net().token(), his);
    EXPECT_EQ(core->session().state()->token, his);
    EXPECT_EQ(stored_session()->token, his);
    // Still empty, as the sign-out left it. A dropped renewal must not leave its expiry behind
    // either.
    EXPECT_EQ(core->store().kv_get(session::kTokenExpiresAtKey).value(), "");

    queue_command_of(kOmar, std::string("omar-") + c.label);
    (void)flush_outbox(*core);
    EXPECT_TRUE(none_of_hers(bearers()));
    if (c.omar_online) {
      ASSERT_FALSE(bearers().empty());
      EXPECT_EQ(bearers().back(), "Bearer " + omar);
    }

    // After a restart: still nothing of hers.
    velto::test::release_core(core);
    core = velto::test::make_test_core(clock, sleeper, {.db_path = db, .base_url = cloud.base_url()}).value();
    ASSERT_EQ(restore_session_cached(*core).value().user_id, kOmar);
    EXPECT_EQ(core->net().token(), his);
    // A second command with a new id, so that there is something to send after the restart
    // whatever became of the first.
    queue_command_of(kOmar, std::string("omar-again-") + c.label);
    cloud.clear_log();
    (void)flush_outbox(*core);
    EXPECT_TRUE(none_of_hers(bearers()));
    velto::test::release_core(core);
  }
}

// A sign-in that began before somebody else signed in (online or offline) or the teller signed
// out, and whose answer or completion comes after, fails as superseded and changes nothing: the
// session that came meanwhile stays in force with its token, also after a restart. The mirror:
// the other teller's sign-in held, and nothing meanwhile (the held sign-in then goes through).
TEST_F(SignIn, ASlowSignInNeverInstallsOverTheSessionThatCameMeanwhile) {
  const std::string sara = jwt(R"({"sub":"4f8da162-507e-4293-8edf-4a5b6c7d8e9f","exp":1999999999})");
  const std::map<std::string, std::string, std::less<>> token_of = {
      {std::string(kMona), jwt(R"({"sub":"2d6b8f40-3e5c-4071-8cbd-2e3f4a5b6c7d","exp":1999999999})")},
      {std::string(kOmar), jwt(R"({"sub":"3e7c9051-4f6d-4182-9dce-3f4a5b6c7d8e","exp":1999999999})")}};
  const std::map<std::string, std::string, std::less<>> pin_of = {{std::string(kMona), "1234"},
                                                                   {std::string(kOmar), "5678"}};
  // Where the slow sign-in is stopped: before the service answers the login, or later, when its
  // token is accepted and its completion asks for the permissions.
  enum class Hold { login, completion };
  enum class Meanwhile { online, offline, sign_out, nothing };
  // Guards slow_pin and hold, which the test sets and the service's handlers read on other
  // threads.
  std::mutex mutex;
  std::string slow_pin;
  Hold hold = Hold::login;
  Gate gate;
  // Decides under the lock and waits without it. Waiting at the gate with the mutex held would
  // block the quick teller's requests as well, and the step meant to happen meanwhile could never
  // finish.
  const auto held = [&](Hold at, bool mine) {
    std::unique_lock lock(mutex);
    const bool wait = mine && hold == at;
    lock.unlock();
    if (wait) gate.hold();
  };
  cloud.script("POST", "/auth/login", [&](const testing::Request& r) {
    const std::string who = r.body.find("\"1234\"") != std::string::npos ? std::string(kMona) : std::string(kOmar);
    const std::string pin = pin_of.find(who)->second;
    // The inner lambda takes and releases the mutex while the argument is being evaluated, before
    // held() locks it. Nesting the two would deadlock, since the mutex is not recursive.
    held(Hold::login, [&] {
      std::lock_guard lock(mutex);
      return pin == slow_pin;
    }());
    return Reply{.body = login_reply(who, token_of.find(who)->second)};
  });
  cloud.script("GET", "/auth/permissions", [&](const testing::Request& r) {
    const std::string slow_user = [&] {
      std::lock_guard lock(mutex);
      return slow_pin == "1234" ? std::string(kMona) : std::string(kOmar);
    }();
    // This request has no PIN to go by, so the slow teller is recognised by the token the login
    // gave. The quick teller's token differs and passes unheld.
    held(Hold::completion, r.header("Authorization") == "Bearer " + token_of.find(slow_user)->second);
    return Reply{.body = R"({"permissions":[]})"};
  });
  cloud.script("POST", "/sync/replay", Reply{});

  struct Case {
    const char* label;
    std::string_view slow;
    std::string_view quick;
    Hold hold;
    Meanwhile meanwhile;
  };
  // Each row crosses a stopping place with what comes first meanwhile. Two rows swap the tellers,
  // so the result does not hang on who is who, and the last is the control: a sign-in that is
  // merely slow must still succeed.
  const Case cases[] = {
      {"login held, the other online", kMona, kOmar, Hold::login, Meanwhile::online},
      {"login held, the other offline", kMona, kOmar, Hold::login, Meanwhile::offline},
      {"login held, signed out", kMona, kOmar, Hold::login, Meanwhile::sign_out},
      {"completion held, the other online", kMona, kOmar, Hold::completion, Meanwhile::online},
      {"completion held, the other offline", kMona, kOmar, Hold::completion, Meanwhile::offline},
      {"completion held, signed out", kMona, kOmar, Hold::completion, Meanwhile::sign_out},
      {"the other teller's held, online", kOmar, kMona, Hold::completion, Meanwhile::online},
      {"the other teller's held, offline", kOmar, kMona, Hold::login, Meanwhile::offline},
      {"nothing meanwhile", kMona, kOmar, Hold::completion, Meanwhile::nothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    testing::TempDir dir;
    const std::string db = (dir.path() / "pos.db").string();
    use_cloud("en", db);
    cache_bundle({person(kMona, "Mona", hash_1234()), person(kOmar, "Omar", hash_5678())});
    session::SessionState state;  // Sara is signed in
    state.snapshot.user_id = std::string(kSara);
    state.snapshot.branch_id = std::string(kBranch);
    state.token = sara;
    ASSERT_TRUE(restore_session(*core, session::encode_session_blob(state)).has_value());
    {
      std::lock_guard lock(mutex);
      // Set before the sign-in starts, because the handlers compare the incoming PIN with it to
      // choose which request to hold.
      slow_pin = pin_of.find(c.slow)->second;
      hold = c.hold;
    }
    gate.reset();
    auto slow = std::async(std::launch::async, [&] { return login(*core, pin_request(pin_of.find(c.slow)->second)); });
    // The slow sign-in is now under way and has noted the generation it began from. Starting the
    // competing step earlier could let it finish first, and then nothing would be superseded.
    ASSERT_TRUE(gate.wait_arrived());
    switch (c.meanwhile) {
      case Meanwhile::online:
        ASSERT_TRUE(login(*core, pin_request(pin_of.find(c.quick)->second)).has_value());
        break;
      case Meanwhile::offline:
        ASSERT_TRUE(offline_sign_in(*core, "", pin_of.find(c.quick)->second, kBranch).has_value());
        break;
      case Meanwhile::sign_out:
        ASSERT_TRUE(logout(*core, false).has_value());
        break;
      case Meanwhile::nothing:
        break;
    }
    // Recorded after the competing step and before the gate opens, so any difference found later
    // was made by the slow sign-in.
    const auto in_force_before = core->session().state();
    const auto cell_before = core->net().token();
    gate.open();
    auto r = slow.get();

    const std::string slow_token = token_of.find(c.slow)->second;
    // Nothing changed the generation here, so the held sign-in replaces Sara's session in all
    // three places: in force, in the token cell and in the store.
    if (c.meanwhile == Meanwhile::nothing) {
      ASSERT_TRUE(r.has_value()) << r.error().display();
      EXPECT_EQ(core->session().snapshot()->user_id, c.slow);
      EXPECT_EQ(core->net().token(), slow_token);
      EXPECT_EQ(stored_session()->token, slow_token);
      velto::test::release_core(core);
      continue;
    }
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), VeltoError::validation("session", "another sign-in or sign-out came first"));
    EXPECT_EQ(core->session().state(), in_force_before);
    EXPECT_EQ(core->net().token(), cell_before);
    // Also rules out that the cell held the slow token already when it was recorded, which the
    // comparison before this line would not notice.
    EXPECT_NE(core->net().token(), slow_token);
    const auto stored = stored_session();
    if (c.meanwhile == Meanwhile::sign_out) {
      EXPECT_FALSE(stored.has_value());
      EXPECT_FALSE(core->session().is_signed_in());
    } else {
      ASSERT_TRUE(stored.has_value());
      EXPECT_EQ(stored->snapshot.user_id, c.quick);
      // The stored session equals the one in force in full, not only in its person, so the
      // superseded completion has written none of its fields.
      EXPECT_EQ(stored, in_force_before);
    }

    // The one in force sends its queued command under no token of the slow sign-in, also after a restart.
    const std::string quick_user = c.meanwhile == Meanwhile::sign_out ? std::string(kSara) : std::string(c.quick);
    queue_command_of(quick_user, std::string("q-") + c.label);
    cloud.clear_log();
    (void)flush_outbox(*core);
    velto::test::release_core(core);
    core = velto::test::make_test_core(clock, sleeper, {.db_path = db, .base_url = cloud.base_url()}).value();
    const auto restored = restore_session_cached(*core);
    EXPECT_EQ(restored ? restored->user_id : "nobody", c.meanwhile == Meanwhile::sign_out ? "nobody" : quick_user);
    EXPECT_NE(core->net().token(), slow_token);
    (void)flush_outbox(*core);
    // The log was cleared before the first flush and not since, so this covers what was sent both
    // before and after the restart.
    for (const std::string& b : bearers()) EXPECT_NE(b, "Bearer " + slow_token);
    // Released while the case's temporary directory still exists, because the database file lies
    // in it.
    velto::test::release_core(core);
  }
}


}  // namespace
}  // namespace velto
