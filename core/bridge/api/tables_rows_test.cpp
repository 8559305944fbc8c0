// The open-ticket and kitchen-display rows through the entry points, as the UI calls them, on a
// signed-in core over a FakeCloud: what each call answers, queues, sends and refuses.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <regex>
#include <thread>

#include "core/bridge/bridge_test_support.h"
#include "core/bridge/gen/functions.h"
#include "core/bridge/gen/records.h"
#include "core/bridge/handles.h"
#include "core/cart/cart_keys.h"
#include "core/core.h"
#include "core/core_test_fixture.h"
#include "core/session/session.h"
#include "core/store/outbox_queries.h"
#include "core/store/store.h"
#include "core/sync/event_publisher.h"
#include "testing/fake_cloud.h"
#include "testing/generated_catalog.h"
#include "testing/lan_recorder.h"
#include "testing/manual_clock.h"
#include "testing/temp_dir.h"

namespace velto::bridge::tables_rows_test {
namespace {

using namespace std::chrono_literals;
using testing::call_entry;
using testing::Inbox;
using testing::refusal_text;
using testing::with_handle;
using Text = std::string;
using OptText = std::optional<std::string>;

// Drives the entry points by number with encoded arguments and decodes the reply bytes, so the
// argument layout, the body and the reply are tested together. The fixture builds a real core on a
// temporary store, with a fake service, a manual clock and a LAN recorder. Tests seed the store or
// the service, make a call, then compare the reply with the outbox, the stored keys, the LAN
// messages and the requests sent. Announcements go out in the background, so several tests settle
// the publisher before they look. Refusals are checked by comparing the state before and after.
constexpr std::string_view kBranch = "11111111-1111-4111-8111-111111111111";
constexpr std::string_view kTable = "22222222-2222-4222-8222-222222222222";
constexpr std::string_view kTicket = "66666666-6666-4666-8666-666666666666";

// Writes the values one after another, left to right, with nothing between them. The types decide
// the bytes, so callers spell out Text or OptText to match the entry point's parameters exactly.
template <class... T>
Bytes args(const T&... values) {
  Writer w;
  (put(w, values), ...);
  return w.take();
}

// The first byte of a reply is its status and the rest is the value. Asking for at_end makes a
// reply with surplus bytes fail, which catches a record whose reader and writer disagree.
template <class T>
T value_of(const Bytes& reply) {
  T value{};
  EXPECT_FALSE(reply.empty());
  // An expectation does not stop the function, so an empty reply has to leave here before reply[0]
  // is read.
  if (reply.empty()) return value;
  EXPECT_EQ(reply[0], kReplyOk) << refusal_text(reply);
  Reader r{std::span(reply).subspan(1)};
  EXPECT_TRUE(get(r, value)) << r.error();
  EXPECT_TRUE(r.at_end());
  return value;
}

// The counterpart of value_of for refusals: a reply that succeeded fails the test here, and the
// default error returned for an empty reply keeps the caller's comparison well defined.
VeltoError error_of(const Bytes& reply) {
  VeltoError e;
  EXPECT_FALSE(reply.empty());
  if (reply.empty()) return e;
  EXPECT_EQ(reply[0], kReplyFailure) << refusal_text(reply);
  Reader r{std::span(reply).subspan(1)};
  EXPECT_TRUE(get(r, e)) << r.error();
  return e;
}

// Each test gets its own core, store and service, signed in online with "tickets.void" as the only
// capability. Tests that need other rights or an offline session sign in again.
class TablesRows : public ::testing::Test {
 protected:
  TablesRows() {
    // The service refuses every replay for now: what a call queued stays pending, in view.
    cloud_.script("POST", "/sync/replay", velto::testing::Reply{.status = 503, .body = R"({"error":"busy"})"});
    // The core runs on the manual clock and sleeper, so time limits pass only when a test advances
    // the clock.
    core_ = velto::test::make_test_core(clock_, sleeper_, {.db_path = dir_.file("velto.db"), .base_url = cloud_.base_url()})
                .value();
    // Entry points reach the core through this handle, which call() puts in front of the
    // arguments.
    handle_ = HandleTable::instance().add(core_);
    // The recorder takes the place of the LAN, and the fixture keeps its own share so that tests
    // can read what was announced.
    core_->lan().set(lan_);
    velto::testing::CatalogShape shape;
    // Tests use items 0, 1 and 2 of this catalog, so the count must stay above two.
    shape.items = 20;
    shape.modifier_groups = 0;
    shape.combos = 2;
    auto entries = velto::testing::generate_catalog(shape).entries();
    std::vector<store::KvPair> pairs;
    for (auto& [k, v] : entries) pairs.push_back({k, v});
    EXPECT_TRUE(core_->store().kv_set_batch(pairs));
    sign_in({"tickets.void"});
  }
  // The order matters: the publisher finishes what it has under way, then the handle goes so that
  // no further call can find the core, and the core is released last.
  ~TablesRows() override {
    core_->publisher().wait_idle(5s);
    core_bridge_release(handle_);
    velto::test::release_core(core_);
  }

  // Replaces the whole session, so the capabilities given are the only ones held afterwards;
  // sign_in({}) leaves a signed-in user with no rights.
  void sign_in(std::vector<std::string> capabilities, bool online = true) {
    session::SessionState s;
    s.snapshot.user_id = "U1";
    s.snapshot.branch_id = std::string(kBranch);
    s.snapshot.online = online;
    s.token = "tok";
    s.authz = session::AuthzGrants{.capabilities = std::move(capabilities)};
    velto::test::sign_in(*core_, std::move(s));
  }

  // Waits for the reply, so it cannot be used where the test must act while the call is still
  // running.
  Bytes call(std::int32_t number, const Bytes& a = {}) { return call_entry(inbox_, number, with_handle(handle_, a)); }
  // Waits in real time, not on the manual clock. It returns void because ASSERT_TRUE needs that,
  // so a timeout fails the test but does not stop the caller.
  void settle() { ASSERT_TRUE(core_->publisher().wait_idle(10s)); }

  // Fills a cart with one line of 2 at 1500, 3000 in all. The context is a table id, or "" for the
  // cart without a table, and both keys are written because lines and meta are stored apart.
  void put_cart(std::string_view context, std::string meta = "{}") {
    const std::string line = R"([{"item_id":")" + velto::testing::item_id(0) + R"(","name":"Item 0","unit_price_minor":1500,"qty":2}])";
    ASSERT_TRUE(core_->store().kv_set(cart::cart_key(cart::entry::lines, context), line));
    ASSERT_TRUE(core_->store().kv_set(cart::cart_key(cart::entry::meta, context), meta));
  }
  std::string kv(std::string_view key) { return core_->store().kv_get(key).value().value_or("<none>"); }
  std::vector<store::OutboxEntry> outbox() { return store::outbox_list_open(core_->store()).value(); }
  // Everything a refused call must leave as it was.
  std::string state() {
    // Covers every key in the key-value store and every open outbox entry, so an unexpected write
    // shows up wherever it lands. Rows in sync_rows are not part of it.
    std::string all;
    const auto entries = core_->store().kv_scan_prefix("").value();
    for (const auto& [k, v] : entries) all += k + "=" + v + "\n";
    for (auto& e : outbox()) all += e.id + " " + e.payload + "\n";
    return all;
  }
  // Stands in for a finished sync by writing the row directly. The store lock is held until the
  // function returns, so nothing in here may call something that takes it again.
  void put_row(std::string_view type, std::string_view id, const std::string& data) {
    auto locked = core_->store().store_lock();
    ASSERT_TRUE(locked.conn().execute("INSERT INTO sync_rows(type, id, branch_id, seq, data) VALUES(?1, ?2, ?3, 1, ?4)",
                                      type, id, kBranch, data));
  }

  // Members are destroyed in reverse order, so the service, the folder and the clock outlive the
  // fixture's share in the core that uses them. The sleeper is built from the clock and must come
  // after it.
  velto::testing::FakeCloud cloud_;
  velto::testing::TempDir dir_;
  velto::testing::ManualClock clock_;
  velto::testing::ManualSleeper sleeper_{clock_};
  Inbox inbox_;
  std::shared_ptr<velto::testing::LanRecorder> lan_ = std::make_shared<velto::testing::LanRecorder>();
  std::shared_ptr<Core> core_;
  std::uint64_t handle_ = 0;
};

// One text serves both as a synced row and as the service's answer, so both paths are tested on
// the same shape. Its single line of 3000 matches the subtotal.
std::string open_ticket_row(std::string_view id, std::string_view status) {
  return R"({"id":")" + std::string(id) + R"(","branch_id":")" + std::string(kBranch) + R"(","status":")" +
         std::string(status) +
         R"(","subtotal":3000,"opened_at":"2026-03-01T11:00:00+02:00","opened_by":"5e000000-0000-4000-8000-000000000001",)"
         R"("items":[{"id":"77777777-7777-4777-8777-777777777777","line":{"name":"Soup","qty":2},"line_total":3000,)"
         R"("round_number":1,"round_fired_at":"2026-03-01T11:00:00+02:00","voided":false}]})";
}

TEST_F(TablesRows, FireAndAddRoundQueueTheirCommandsEmptyTheCartsAndAnnounceTheRounds) {
  // The held order is resumed and claimed by this very device, as it is after a cart has been
  // restored from it; firing the cart is then expected to complete it.
  ASSERT_TRUE(core_->store().kv_set(
      "held:mirror", R"([{"id":"H1","branch_id":")" + std::string(kBranch) + R"(","table_id":")" + std::string(kTable) +
                         R"(","name":"Window","status":"resumed","device_id":")" + core_->lan_device_id() +
                         R"(","claimed_by_device":")" + core_->lan_device_id() + R"(","revision":1,"cart":{}}])"));
  // The cart names a customer, but the session lacks "customers.attach", so the request must go
  // out without one.
  put_cart(kTable, R"({"name":"Window","draft_id":"H1","customer_id":"44444444-4444-4444-8444-444444444444"})");

  // No customer name is passed, so the "Window" expected in the request can only come from the
  // cart's meta.
  auto fired = value_of<tables::TicketFiredView>(
      call(fn::fire_ticket, args(OptText(kTable), OptText(), OptText(), std::optional<std::int32_t>(), OptText(), OptText())));
  settle();
  auto items = outbox();
  ASSERT_EQ(items.size(), 1u);
  // The ticket id is also the outbox id and the idempotency key, so the bill keeps one identity
  // before and after the service has seen it.
  EXPECT_EQ(items[0].id, fired.ticket_id);
  // Keys in byte order; no customer without "customers.attach".
  const std::regex want(R"(\{"ticket_id":")" + fired.ticket_id + R"(","request":\{"branch_id":")" + std::string(kBranch) +
                        R"(","customer_name":"Window","idempotency_key":")" + fired.ticket_id +
                        R"(","items":\[\{.*"quantity":2,"unit_price":1500\}\],"round_idempotency_key":"[0-9a-f-]{36}",)"
                        R"("table_id":")" + std::string(kTable) + R"("\}\})");
  // A pattern is needed because the round's own key is new on every run. The item part is loose,
  // pinning only the quantity 2 and the price 1500.
  EXPECT_TRUE(std::regex_match(items[0].payload, want)) << items[0].payload;
  EXPECT_NE(kv("held:mirror").find(R"("status":"completed")"), std::string::npos);
  // The emptied cart keeps its key with an empty list; the key is not removed.
  EXPECT_EQ(kv(cart::cart_key(cart::entry::lines, kTable)), "[]");
  auto sent = lan_->messages();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].event_type, "kitchen.fired");
  EXPECT_NE(sent[0].data.find(R"("round_number":1)"), std::string::npos);

  put_cart("");
  auto round = value_of<tables::TicketFiredView>(call(fn::add_ticket_round, args(OptText(), Text(fired.ticket_id))));
  settle();
  EXPECT_EQ(round.ticket_id, fired.ticket_id);
  items = outbox();
  ASSERT_EQ(items.size(), 2u);
  // The round waits on the command that opens the bill, so it cannot reach the service before the
  // bill exists there.
  EXPECT_EQ(items[1].depends_on_seq, items[0].seq);
  ASSERT_EQ(lan_->messages().size(), 2u);
  // A round added later is announced with number 0, not 2; only the opening round carries its
  // number, 1.
  EXPECT_NE(lan_->messages()[1].data.find(R"("round_number":0)"), std::string::npos);

  // An empty cart: nothing queued, nothing sent; a bill this device does not know keeps the cart.
  EXPECT_EQ(error_of(call(fn::add_ticket_round, args(OptText(), Text(fired.ticket_id)))), VeltoError::validation("cart", "cart is empty"));
  EXPECT_EQ(error_of(call(fn::fire_ticket, args(OptText(), OptText(), OptText(), std::optional<std::int32_t>(), OptText(),
                                    OptText()))),
            VeltoError::validation("cart", "cart is empty"));
  // With a full cart again, the refusal below must be about the bill and not about an empty cart,
  // and the unchanged state shows that the cart was kept.
  put_cart("");
  const std::string before = state();
  EXPECT_EQ(error_of(call(fn::add_ticket_round, args(OptText(), Text(kTicket)))),
            VeltoError::validation("ticket_id", "this bill is not on this device yet"));
  EXPECT_EQ(state(), before);
  EXPECT_EQ(lan_->messages().size(), 2u);
}

TEST_F(TablesRows, VoidsQueueOneCommandEachWithTheReasonAsTheRequest) {
  // The reason is trimmed first. A known word becomes the service's own, so " mistake " gives
  // wrong_order; other text becomes "other" with the text as note; a blank one counts as none and
  // gives an empty request.
  struct Case {
    OptText reason;
    std::string line;
    std::string request;
  } cases[] = {
      {" soup was cold ", "L1", R"({"note":"soup was cold","reason":"other"})"},
      {" mistake ", "L2", R"({"reason":"wrong_order"})"},
      {"  ", "L3", "{}"},
      {std::nullopt, "L4", "{}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_TRUE(value_of<bool>(call(fn::void_ticket_line, args(Text("T"), Text(c.line), c.reason))));
    // The outbox id is built from the line id, which is why a second void of L1 further down finds
    // the waiting command and adds no other.
    auto item = store::outbox_queued_item(core_->store(), c.line + ":void_line").value();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->op_type, "void_ticket_line");
    EXPECT_EQ(item->payload, R"({"ticket_id":"T","item_id":")" + c.line + R"(","request":)" + c.request + "}");
  }
  settle();
  const std::size_t queued = outbox().size();
  EXPECT_TRUE(value_of<bool>(call(fn::void_ticket_line, args(Text("T"), Text("L1"), OptText("quality")))));  // a second: nothing new
  EXPECT_TRUE(value_of<bool>(call(fn::void_ticket, args(Text("T"), OptText("customer")))));
  settle();
  // Two calls were made but only the void of the whole bill is new, hence plus one.
  EXPECT_EQ(outbox().size(), queued + 1);
  EXPECT_EQ(store::outbox_queued_item(core_->store(), "T:void").value()->payload,
            R"({"ticket_id":"T","request":{"reason":"customer_request"}})");

  // Denied the void: nothing queued; signed out: "not signed in".
  sign_in({});
  // Taken after the rights were removed, so the snapshot differs later only if a refused call
  // wrote something.
  const std::string before = state();
  EXPECT_EQ(error_of(call(fn::void_ticket, args(Text("T2"), OptText()))).kind, ErrorKind::forbidden);
  EXPECT_EQ(error_of(call(fn::void_ticket_line, args(Text("T2"), Text("L9"), OptText()))).kind, ErrorKind::forbidden);
  velto::test::sign_out(*core_);
  EXPECT_EQ(error_of(call(fn::void_ticket_line, args(Text("T2"), Text("L9"), OptText()))),
            VeltoError::unauthenticated("not signed in"));
  EXPECT_EQ(state(), before);
}

TEST_F(TablesRows, OneOpenTicketComesFromTheSyncedRowTheQueueOrTheServiceInTime) {
  constexpr std::string_view kSettled = "88888888-8888-4888-8888-888888888888";
  // A settled bill is still answered from its row, although it no longer counts as open.
  put_row("open_ticket", kSettled, open_ticket_row(kSettled, "settled"));
  auto settled = value_of<ledger::TicketView>(call(fn::get_open_ticket, args(Text(kSettled))));
  EXPECT_EQ(settled.status, "settled");
  EXPECT_EQ(settled.lines.size(), 1u);

  put_cart("");
  auto fired = value_of<tables::TicketFiredView>(
      call(fn::fire_ticket, args(OptText(), OptText(), OptText(), std::optional<std::int32_t>(), OptText(), OptText())));
  // The refused replay keeps the command in the outbox, and that is where this bill comes from; it
  // has no synced row.
  EXPECT_EQ(value_of<ledger::TicketView>(call(fn::get_open_ticket, args(Text(fired.ticket_id)))).status, "queued");

  const std::string path = "/open-tickets/" + std::string(kTicket);
  // An answer that arrives but cannot be read is an internal error, not an offline one, so the UI
  // does not mistake it for a lost connection.
  cloud_.set_reply("GET", path, velto::testing::Reply{.headers = {{"Content-Type", "text/plain"}}, .body = "hello"});
  EXPECT_EQ(error_of(call(fn::get_open_ticket, args(Text(kTicket)))),
            VeltoError::internal("decode: Received `text/plain` content type response that cannot be converted to "
                                 "`models::OpenTicketView`"));
  cloud_.set_reply("GET", path, velto::testing::Reply{.body = open_ticket_row(kTicket, "open")});
  EXPECT_EQ(value_of<ledger::TicketView>(call(fn::get_open_ticket, args(Text(kTicket)))).id, kTicket);

  // Held until the answer came: the limit (5 s on the core's clock) answers first. The held request is then let
  // go, so the call's task lets the core go with it.
  std::promise<void> release;
  // The future is shared because a handler must be copyable, and the 30 s bound lets the service
  // finish even if the test fails before the release.
  cloud_.set_reply("GET", path, [held = release.get_future().share(), body = open_ticket_row(kTicket, "open")](
                                    const velto::testing::Request&) {
    held.wait_for(30s);
    return velto::testing::Reply{.body = body};
  });
  // The clock stands still until it is advanced, so the limit set inside the call falls exactly 5
  // s after this reading.
  const std::int64_t due = clock_.monotonic_nanos() + std::chrono::nanoseconds(5s).count();
  cloud_.clear_log();
  const std::int64_t port = inbox_.new_port();
  const Bytes a = with_handle(handle_, args(Text(kTicket)));
  // Dispatched by number and port rather than through call(), which would block here and leave
  // nobody to advance the clock.
  core_dispatch_port(136, port, a.data(), static_cast<std::int32_t>(a.size()));
  // Time may move only once the call sleeps on its limit. Advanced earlier, the limit would be
  // counted from the later time and would not run out.
  ASSERT_TRUE(sleeper_.wait_for_sleeper_due(due));
  // The service holds the request it has read; one still on its way would land in the log below.
  ASSERT_TRUE(cloud_.wait_for_requests(1, 10s));
  clock_.advance(5s);
  auto late = inbox_.wait(port);
  ASSERT_EQ(late.size(), 1u);
  EXPECT_EQ(error_of(late[0]), VeltoError::offline("the server did not answer in time"));
  release.set_value();

  // A path the id would shape, and an unknown bill offline: nothing sent.
  cloud_.clear_log();
  EXPECT_EQ(error_of(call(fn::get_open_ticket, args(Text("../x")))), VeltoError::validation("ticket_id", "bad uuid"));
  sign_in({"tickets.void"}, false);
  EXPECT_EQ(error_of(call(fn::get_open_ticket, args(Text(kTicket)))), VeltoError::offline("this bill is not on this device yet"));
  // Other traffic, such as a replay, may be in the log, so only paths that begin with the bill
  // route count against the test.
  for (const auto& r : cloud_.requests()) EXPECT_NE(r.path.rfind("/open-tickets/", 0), 0u) << r.path;
}

TEST_F(TablesRows, TheRoutingChangeRefusesAnUnknownWordSendsNullForNoneAndIsReadBack) {
  // The words are matched by exact case: "Kds" is refused although "kds" is a mode.
  EXPECT_EQ(error_of(call(fn::set_kitchen_routing_mode, args(OptText("Kds")))),
            VeltoError::validation("mode", "mode must be kds, till, both, or off"));
  EXPECT_TRUE(cloud_.requests().empty() ||
              std::none_of(cloud_.requests().begin(), cloud_.requests().end(),
                           [](const auto& r) { return r.method == "PUT"; }));
  cloud_.script("PUT", "/kitchen/routing-mode", velto::testing::Reply{.body = R"({"effective":"till","mode":null})"});
  // No mode was asked for, so "till" can only come from the "effective" member of the answer.
  EXPECT_EQ(value_of<std::string>(call(fn::set_kitchen_routing_mode, args(OptText()))), "till");
  // Without the flag the loop would also pass when no PUT was sent at all.
  bool sent = false;
  for (const auto& r : cloud_.requests()) {
    if (r.method != "PUT") continue;
    sent = true;
    EXPECT_EQ(r.body, R"({"branch_id":")" + std::string(kBranch) + R"(","mode":null})");
  }
  EXPECT_TRUE(sent);
  // The word in effect is what was kept locally; had the null mode been kept, this read would give
  // nothing.
  EXPECT_EQ(value_of<OptText>(call(fn::kitchen_routing_mode)), OptText("till"));
}

TEST_F(TablesRows, TableHistoryShowsEachSittingByItsReferenceAndNeedsAUuidTableId) {
  cloud_.script("GET", "/floor/tables/" + std::string(kTable) + "/history",
                velto::testing::Reply{.body = R"({"average_bill_minor":0,"average_minutes":0,"covers":2,)"
                                              R"("from":"2026-03-01T00:00:00Z","label":"T4","settled_count":0,)"
                                              R"("table_id":")" + std::string(kTable) + R"(","to":"2026-03-02T00:00:00Z",)"
                                              R"("total_minor":0,"turns_per_day_x100":0,"sittings":[)"
                                              R"({"minutes":5,"open_ticket_id":")" + std::string(kTicket) +
                                              R"(","opened_at":"2026-03-01T12:00:00Z","seated_at":"2026-03-01T12:00:00Z",)"
                                              R"("status":"open","ticket_ref":"A-0042"}]})"});
  auto history = value_of<tables::TableHistoryView>(call(fn::table_history, args(Text(kTable))));
  EXPECT_EQ(history.label, "T4");
  ASSERT_EQ(history.sittings.size(), 1u);
  // The service sends "A-0042" and the core adds the "#" for display.
  EXPECT_EQ(history.sittings[0].display_ref, "#A-0042");
  cloud_.clear_log();
  // The id becomes part of the request path, so a text with a space or a slash is refused before
  // anything is sent. The log was cleared just above, so an empty one proves it.
  EXPECT_EQ(error_of(call(fn::table_history, args(Text("a b/c")))), VeltoError::validation("table_id", "bad uuid"));
  EXPECT_TRUE(cloud_.requests().empty());
}

TEST_F(TablesRows, RenamingAHeldOrderTrimsItsNameAndRefusesOneClaimedElsewhere) {
  // H1 is held and free to rename; H2 is resumed and claimed by another device. The revision of 3
  // lets the test see the step to 4.
  ASSERT_TRUE(core_->store().kv_set(
      "held:mirror",
      R"([{"id":"H1","branch_id":"B","name":"x","status":"held","revision":3,"cart":{}},)"
      R"({"id":"H2","branch_id":"B","name":"y","status":"resumed","claimed_by_device":"elsewhere","revision":1,"cart":{}}])"));
  // A call without a value answers with the status byte alone, so the whole reply can be compared.
  EXPECT_EQ(call(fn::rename_draft, args(Text("H1"), Text(" Table 4 "))), (Bytes{kReplyOk}));
  const std::string held = kv("held:mirror");
  EXPECT_NE(held.find(R"("name":"Table 4")"), std::string::npos) << held;
  EXPECT_NE(held.find(R"("revision":4)"), std::string::npos) << held;
  EXPECT_EQ(error_of(call(fn::rename_draft, args(Text("H2"), Text("z")))),
            VeltoError::validation("draft", "held order is being edited on another till"));
  // The refused rename must not even raise a revision, so the full text is compared with the one
  // read after the first rename.
  EXPECT_EQ(kv("held:mirror"), held);
  velto::test::sign_out(*core_);
  EXPECT_EQ(error_of(call(fn::rename_draft, args(Text("H1"), Text("z")))), VeltoError::unauthenticated("not signed in"));
}

TEST_F(TablesRows, BumpsQueueAndAnnounceAndTheBoardShowsThem) {
  const std::string station = "99999999-9999-4999-8999-999999999999";
  // The board is seeded in the cache of tickets heard over the LAN, so the list has something to
  // show without the service.
  ASSERT_TRUE(core_->store().kv_set(
      "cache:kds:lan",
      R"([{"id":"k1","kitchen_ref":null,"table_label":null,"round_number":1,"source_type":"open_ticket",)"
      R"("status":"firing","created_at":"2026-03-01T12:00:00+00:00","items":[{"id":"line-1","name":"Soup","qty":1,)"
      R"("size_label":null,"modifiers":[],"notes":null,"station_id":")" + station +
          R"(","station_name":"Hot","bumped":false,"combo":null}]}])"));
  EXPECT_EQ(call(fn::kds_bump, args(Text("line-1"))), (Bytes{kReplyOk}));
  auto board = value_of<std::vector<tables::KdsTicketView>>(call(fn::kds_list, args(OptText(station))));
  ASSERT_EQ(board.size(), 1u);
  // The bump shows at once, while its command can still be waiting for the service.
  EXPECT_TRUE(board[0].items[0].bumped);
  EXPECT_EQ(call(fn::kds_unbump, args(Text("line-1"))), (Bytes{kReplyOk}));
  board = value_of<std::vector<tables::KdsTicketView>>(call(fn::kds_list, args(OptText(station))));
  EXPECT_FALSE(board[0].items[0].bumped);
  auto sent = lan_->messages();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].event_type, "kitchen.item_bumped");
  EXPECT_EQ(sent[1].event_type, "kitchen.item_unbumped");

  velto::test::sign_out(*core_);
  // Taken after signing out, so any difference comes from the refused calls.
  const std::string before = state();
  EXPECT_EQ(error_of(call(fn::kds_bump, args(Text("line-1")))), VeltoError::unauthenticated("not signed in"));
  EXPECT_EQ(error_of(call(fn::kds_unbump, args(Text("line-1")))), VeltoError::unauthenticated("not signed in"));
  EXPECT_EQ(state(), before);
  EXPECT_EQ(lan_->messages().size(), 2u);
}

// The board answers in the core's language: a line the service returned names its item, and the
// menu of the language in force names it, whichever language it was sent in.
TEST_F(TablesRows, TheBoardNamesItsLinesInTheCoresLanguage) {
  // The item id is what the display name is looked up by; the name beside it is only the wording
  // the line was sent with.
  const auto line = [](std::string_view id, std::string_view name, const std::string& item) {
    return R"({"bumped":false,"id":")" + std::string(id) + R"(","line":{"name":")" + std::string(name) +
           R"(","menu_item_id":")" + item + R"("},"qty":1})";
  };
  // One line arrives in English and the other in Arabic, so under either language one of the two
  // names has to change.
  put_row("kitchen_ticket", "a1000000-0000-4000-8000-000000000001",
          R"({"branch_id":")" + std::string(kBranch) +
              R"(","created_at":"2026-03-01T10:00:00Z","id":"a1000000-0000-4000-8000-000000000001","items":[)" +
              line("b1000000-0000-4000-8000-000000000001", "Item 1", velto::testing::item_id(1)) + "," +
              line("b1000000-0000-4000-8000-000000000002", "ع Item 2", velto::testing::item_id(2)) +
              R"(],"round_number":1,"source_id":"c1000000-0000-4000-8000-000000000001","source_type":"open_ticket",)"
              R"("status":"firing","table_label":"T1"})");
  // Arabic comes first and English second, which also shows that the first reading did not fix the
  // names for later ones.
  for (const auto& [locale, names] : {std::pair<Text, std::vector<Text>>{"ar", {"ع Item 1", "ع Item 2"}},
                                      std::pair<Text, std::vector<Text>>{"en", {"Item 1", "Item 2"}}}) {
    SCOPED_TRACE(locale);
    EXPECT_EQ(call(fn::set_locale, args(locale)), (Bytes{kReplyOk}));
    const auto board = value_of<std::vector<tables::KdsBoardTicket>>(call(fn::kds_board, args(OptText())));
    ASSERT_EQ(board.size(), 1u);
    std::vector<Text> shown;
    for (const tables::KdsLineView& l : board[0].ticket.items) shown.push_back(l.name);
    EXPECT_EQ(shown, names);
  }
}

TEST_F(TablesRows, TheOtherRowsAnswerFromTheBranchTheyServe) {
  // Stations: the synced settings' list, inactive ones too.
  put_row("branch_settings", kBranch,
          R"({"kitchen_stations":[{"branch_id":")" + std::string(kBranch) +
              R"(","created_at":"2026-01-01T00:00:00Z","id":"99999999-9999-4999-8999-999999999999","is_active":false,)"
              R"("is_default":true,"name":"Hot","name_translations":null,"org_id":")" + std::string(kBranch) +
              R"(","sort_order":0,"updated_at":"2026-01-01T00:00:00Z"}]})");
  auto stations = value_of<std::vector<feeds::KdsStationView>>(call(fn::kds_list_stations));
  ASSERT_EQ(stations.size(), 1u);
  EXPECT_EQ(stations[0].name, "Hot");
  // An inactive station is returned with its flag and not dropped from the list.
  EXPECT_FALSE(stations[0].is_active);
  // The floor and bookings ask for a sync; a held order's act is decided; a bill's customer set.
  EXPECT_EQ(call(fn::refresh_floor), (Bytes{kReplyOk}));
  EXPECT_EQ(call(fn::refresh_bookings), (Bytes{kReplyOk}));
  ASSERT_TRUE(core_->store().kv_set("held:mirror", R"([{"id":"H1","branch_id":"B","name":"x","status":"held","cart":{}}])"));
  EXPECT_EQ(value_of<session::ActDecisionView>(call(fn::decide_draft_act, args(Text("resume"), Text("H1")))).decision, "allow");
  // The session holds "tickets.void" alone, and that does not extend to changing a bill's
  // customer.
  EXPECT_EQ(error_of(call(fn::set_ticket_customer, args(Text("T"), OptText()))).kind, ErrorKind::forbidden);  // no customers.attach
  sign_in({"customers.attach"});
  EXPECT_EQ(call(fn::set_ticket_customer, args(Text("T"), OptText("44444444-4444-4444-8444-444444444444"))), (Bytes{kReplyOk}));
  // The choice is kept under the bill's own key, even though no bill T is stored on this device.
  EXPECT_EQ(kv("ticket_customer:T"), R"({"customer_id":"44444444-4444-4444-8444-444444444444"})");
  velto::test::sign_out(*core_);
  EXPECT_EQ(error_of(call(fn::kds_list_stations)), VeltoError::unauthenticated("not signed in"));
  EXPECT_EQ(error_of(call(fn::refresh_floor)), VeltoError::unauthenticated("not signed in"));
}

// A broken call of any of these rows is refused before its body runs: nothing changes.
TEST_F(TablesRows, BadInputIsRefusedAndChangesNothing) {
  // A full cart gives a body that ran by mistake something to change, so the comparison at the end
  // means more.
  put_cart("");
  const std::string before = state();
  // These rows take arguments, the three further down take none, so each group is broken in its
  // own way.
  const std::int32_t rows[] = {2, 108, 127, 136, 144, 145, 148, 240, 270, 273, 291, 317, 318};
  for (std::int32_t n : rows) {
    SCOPED_TRACE(n);
    // A text whose count runs past the end, and one byte after an empty argument list.
    Writer w;
    w.u8(1);
    // The count promises 100 bytes and none follow, so the reader has to stop at the end of the
    // buffer.
    w.fixed(std::int32_t{100});
    // The refused status is not the failure status: it says the arguments could not be read, while
    // a failure comes from the body itself.
    EXPECT_EQ(call(n, w.bytes()).at(0), kReplyRefused);
  }
  for (std::int32_t n : {146, 228, 231}) EXPECT_EQ(call(n, Bytes{0}).at(0), kReplyRefused);
  EXPECT_EQ(state(), before);
  EXPECT_TRUE(lan_->messages().empty());
}

}  // namespace
}  // namespace velto::bridge::tables_rows_test
