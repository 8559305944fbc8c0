// A core pulls the cloud's pages from a FakeCloud on 127.0.0.1 while commands wait in its outbox;
// every feed then shows the pulled rows with the waiting commands laid over them. A page cut
// part-way changes no feed.
#include <gtest/gtest.h>

#include <string>

#include "core/core_test_fixture.h"
#include "core/feeds/arrivals.h"
#include "core/feeds/delivery_feed.h"
#include "core/feeds/kitchen_feed.h"
#include "core/feeds/open_ticket_feed.h"
#include "core/delivery/delivery_test_orders.h"
#include "core/store/outbox.h"
#include "core/wiring/pull_wiring.h"
#include "testing/fake_cloud.h"

namespace velto::feeds {
namespace {

// The session is signed in to this branch, and the ticket, kitchen and booking records below all
// name it.
constexpr std::string_view kE2eBranch = "11111111-1111-4111-8111-111111111111";
constexpr std::string_view kTicket = "a2000000-0000-4000-8000-000000000001";
constexpr std::string_view kKitchen = "a2000000-0000-4000-8000-000000000002";
constexpr std::string_view kBooking = "a2000000-0000-4000-8000-000000000003";

// Wraps a record as one entry of a pulled page. The data goes in as raw JSON, so it must already
// be a complete value, while type and id are put between quotes without escaping.
std::string change(std::string_view type, std::string_view id, int seq, std::string_view data) {
  return R"({"data":)" + std::string(data) + R"(,"id":")" + std::string(id) + R"(","op":"upsert","seq":)" +
         std::to_string(seq) + R"(,"type":")" + std::string(type) + R"("})";
}

// An open bill with a single line. The feed's count of 2 in the test therefore needs one more
// line, which only the queued round can supply.
std::string ticket_data() {
  return R"({"branch_id":")" + std::string(kE2eBranch) + R"(","id":")" + std::string(kTicket) +
         R"(","items":[{"id":"a2000000-0000-4000-8000-0000000000f1","line":{"name":"Tea"},"line_total":1000,)"
         R"("menu_item_id":null,"round_fired_at":"2026-03-01T10:00:00Z","round_number":1,"voided":false}],)"
         R"("opened_at":"2026-03-01T10:00:00Z","opened_by":"5e000000-0000-4000-8000-000000000001","status":"open",)"
         R"("subtotal":1000})";
}

// The one line here is not bumped and the ticket is "firing", so a queued bump of that line is
// enough to change the whole ticket's status. The source_id ties the ticket to the bill above;
// withdrawing that bill here would take this ticket off the board.
std::string kitchen_data() {
  return R"({"branch_id":")" + std::string(kE2eBranch) + R"(","created_at":"2026-03-01T12:00:00+02:00","id":")" +
         std::string(kKitchen) +
         R"(","items":[{"bumped":false,"id":"a2000000-0000-4000-8000-0000000000f2","line":{"name":"Tea"},"qty":1}],)"
         R"("round_number":1,"source_id":")" +
         std::string(kTicket) + R"(","source_type":"open_ticket","status":"firing"})";
}

// The status is "confirmed", so "seated" in a feed can only come from the queued command.
std::string booking_data() {
  return R"({"branch_id":")" + std::string(kE2eBranch) +
         R"(","created_at":"2026-02-20T10:00:00Z","ends_at":"2026-03-01T19:00:00Z","guest_name":"Hana",)"
         R"("guest_phone":"0100","held_from":"2026-03-01T17:45:00Z","id":")" +
         std::string(kBooking) +
         R"(","locale":"ar","needs_table":true,"party_size":4,"phone_verified":true,"source":"web",)"
         R"("starts_at":"2026-03-01T18:00:00Z","status":"confirmed","table_ids":[],"table_labels":[],)"
         R"("updated_at":"2026-02-20T10:00:00Z"})";
}

// The changes are comma-joined entries without brackets of their own; next matches the highest seq
// among them in both pages the test builds, 4 and then 6.
std::string page(std::string_view changes, int next) {
  return R"({"changes":[)" + std::string(changes) + R"(],"full":false,"has_more":false,"next":)" +
         std::to_string(next) + R"(,"server_time":"2026-03-01T12:00:00Z"})";
}

// Owns one core wired to a fake cloud, with time under the test's control. Tests queue commands,
// set the cloud's replies, pull, and compare the text that feeds() builds.
class FeedsEndToEnd : public ::testing::Test {
 protected:
  // The order of these members matters: the sleeper is built on the clock, and the core takes both
  // as well as the cloud's address, so each must exist before the core is made.
  velto::testing::ManualClock clock{*DateTime::parse_rfc3339("2026-03-01T12:00:00Z")};
  velto::testing::ManualSleeper sleeper{clock};
  velto::testing::FakeCloud cloud;
  std::shared_ptr<Core> core = velto::test::make_test_core(clock, sleeper, {.base_url = cloud.base_url()}).value();
  // A destructor's body runs before the members are destroyed, so the core is released while the
  // cloud, sleeper and clock still exist.
  ~FeedsEndToEnd() override { velto::test::release_core(core); }

  void SetUp() override {
    session::SessionState state;
    // Without a branch feed_branch_id fails, and the kitchen and delivery feeds would answer with
    // an error instead of rows.
    state.snapshot.branch_id = std::string(kE2eBranch);
    state.token = "tok";
    velto::test::sign_in(*core, std::move(state));
    core->store().kv_set("sync:last_full_at:" + std::string(kE2eBranch), "2026-03-01T09:00:00Z").value();
    core->store().kv_set("branch_tz", "UTC").value();
  }

  // The id doubles as the idempotency key, so each queued command needs an id of its own.
  // ASSERT_TRUE leaves only this helper on failure; the calling test goes on.
  void queue(std::string id, std::string op_type, std::string payload) {
    store::NewOutboxEntry e;
    e.id = std::move(id);
    e.op_type = std::move(op_type);
    e.idempotency_key = e.id;
    e.payload = std::move(payload);
    e.event_at = "2026-03-01T11:00:00Z";
    auto locked = core->store().store_lock();
    ASSERT_TRUE(store::outbox_insert(locked, e));
  }

  // What the four feeds show, as one text.
  std::string feeds() {
    store::Store& store = core->store();
    std::string out;
    auto tickets = read_open_tickets(store, core->session(), "en");
    EXPECT_TRUE(tickets);
    for (const auto& t : *tickets) out += "ticket " + t.id + " lines " + std::to_string(t.lines.size()) + "\n";
    // No station is given, so tickets are not filtered by who has work left on them.
    auto board = read_kitchen_tickets(store, core->session(), std::nullopt, "en");
    EXPECT_TRUE(board);
    for (const auto& k : *board) out += "kitchen " + k.id + " " + k.status + "\n";
    auto arrivals = read_booking_arrivals(store, core->session());
    EXPECT_TRUE(arrivals);
    for (const auto& b : *arrivals) out += "booking " + b.id + " " + b.status + "\n";
    auto orders = read_delivery_orders(store, core->session(), std::nullopt, "en");
    EXPECT_TRUE(orders);
    for (const auto& o : *orders) out += "delivery " + o.id + " " + o.status + "\n";
    return out;
  }
};

TEST_F(FeedsEndToEnd, PulledRowsShowWithTheWaitingCommandsAndACutPageChangesNothing) {
  // Commands waiting while the pull runs: a round, a bump and a seating.
  queue("round", "ticket_add_round",
        R"({"request":{"items":[{"quantity":1,"unit_price":500}]},"round_id":"r1","ticket_id":")" +
            std::string(kTicket) + R"("})");
  // This is the kitchen ticket's only line. The feed sets it to bumped, then works the ticket's
  // state out again from its lines, which turns "firing" into "ready".
  queue("bump", "bump_kitchen", R"({"item_id":"a2000000-0000-4000-8000-0000000000f2"})");
  queue("seat", "seat_booking", R"({"booking_id":")" + std::string(kBooking) + R"(","request":{}})");
  // The first three records each have a command waiting on them; the delivery order has none and
  // must come through as pulled.
  const std::string changes = change("open_ticket", kTicket, 1, ticket_data()) + "," +
                              change("kitchen_ticket", kKitchen, 2, kitchen_data()) + "," +
                              change("booking", kBooking, 3, booking_data()) + "," +
                              change("delivery", delivery::test::kOrderId, 4, delivery::test::kRequiredOnly);
  cloud.script("POST", "/sync/pull", velto::testing::Reply{200, {}, page(changes, 4)});
  ASSERT_TRUE(pull_sync_with_status(*core, false, true));

  const std::string shown = feeds();
  // Each line proves one overlay: 1 pulled line plus 1 queued makes 2, the bump gives "ready", the
  // seating gives "seated". The delivery order keeps its pulled "received".
  EXPECT_EQ(shown, "ticket " + std::string(kTicket) + " lines 2\n" + "kitchen " + std::string(kKitchen) +
                       " ready\n" + "booking " + std::string(kBooking) + " seated\n" + "delivery " +
                       std::string(delivery::test::kOrderId) + " received\n");

  // The next page closes the kitchen ticket and cancels the booking, but arrives cut part-way.
  const std::string next = page(change("kitchen_ticket", kKitchen, 5,
                                       std::string(kitchen_data()).insert(1, R"("closed_at":"2026-03-01T12:30:00Z",)")) +
                                    "," + change("booking", kBooking, 6, booking_data()),
                                6);
  // Half of the text leaves the outer JSON object unclosed, so the page cannot be parsed. The
  // kitchen change sits at its front; had it been stored, its closed_at would take the ticket off
  // the board.
  cloud.set_reply("POST", "/sync/pull", velto::testing::Reply{200, {}, next.substr(0, next.size() / 2)});
  EXPECT_FALSE(pull_sync_with_status(*core, false, true));
  EXPECT_EQ(cloud.requests().back().path, "/sync/pull");
  // Comparing the whole text catches a change in any of the four feeds, including a kitchen ticket
  // that has gone missing.
  EXPECT_EQ(feeds(), shown);
}

}  // namespace
}  // namespace velto::feeds
