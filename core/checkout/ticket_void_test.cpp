// Voiding an open ticket or one of its lines: the reason words as the request carries them, the
// one command per ticket or line, its dependency on the ticket's queued opening, and the session
// and "tickets.void" decided before anything is queued.
#include "core/checkout/ticket_void.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

#include "core/schema/migrate.h"
#include "core/session/capability_catalogue.h"
#include "core/session/session.h"
#include "core/store/names.h"
#include "core/store/outbox_queries.h"
#include "testing/manual_clock.h"
#include "testing/temp_dir.h"

namespace velto::checkout {
namespace {

constexpr std::string_view kBranch = "11111111-1111-4111-8111-111111111111";

// Every test starts signed out, with a store of its own in a temporary directory. The clock and
// the directory are declared before the store because its initialiser uses them, and members are
// destroyed in reverse order.
class TicketVoid : public ::testing::Test {
 protected:
  testing::ManualClock clock;
  testing::TempDir dir;
  std::shared_ptr<store::Store> store = schema::open_store(dir.file("store.db"), clock).value();
  session::SessionSlot session;
  // Handed to the void calls separately from the session: the queued item takes its user from
  // here, while the session decides only whether the void may happen.
  tables::FloorActor actor{"dev-a", "2026-03-01T12:00:00+00:00", std::string("u1"), 0};

  // Builds a whole new state on each call, so grants from an earlier sign-in in the same test do
  // not carry over.
  void sign_in(session::AuthzGrants grants) {
    session::SessionState state;
    state.snapshot.user_id = "u1";
    state.snapshot.branch_id = std::string(kBranch);
    state.authz = std::move(grants);
    session.set(std::move(state));
  }
  void sign_in_allowed() { sign_in(session::AuthzGrants{.capabilities = {"tickets.void"}}); }

  // The ticket is "T" throughout, so tests vary only the line and the reason.
  Result<QueuedVoid> void_line(std::string_view line, std::optional<std::string> reason) {
    return void_ticket_line(*store, session, "en", actor, "T", line, reason);
  }
  // Acknowledged items are not listed, so an empty result does not mean that the table has no
  // rows.
  std::vector<store::OutboxEntry> outbox() { return store::outbox_list_open(*store).value(); }
};

// Covers each branch of the mapping: absent or blank text, a known word with white space around it
// (" mistake " gives wrong_order), the literal "other", and free text kept as a trimmed note. The
// no-break space shows that trimming goes beyond ASCII.
TEST_F(TicketVoid, TheReasonTextBecomesTheRequest) {
  struct Case {
    std::optional<std::string> text;
    std::string request;
  } cases[] = {
      {std::nullopt, "{}"},
      {"", "{}"},
      {" \t\u00a0", "{}"},
      {" mistake ", R"({"reason":"wrong_order"})"},
      {"customer", R"({"reason":"customer_request"})"},
      {"quality_issue", R"({"reason":"quality_issue"})"},
      {"other", R"({"reason":"other"})"},
      {"Other", R"({"note":"Other","reason":"other"})"},
      {" soup was cold ", R"({"note":"soup was cold","reason":"other"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.value_or("<none>"));
    EXPECT_EQ(json::to_json(void_ticket_request(c.text)), c.request);
  }
}

TEST_F(TicketVoid, ALineVoidIsQueuedOnceAndWaitsForTheTicketsOpening) {
  sign_in_allowed();
  store::NewOutboxEntry open;
  // The opening must carry the ticket's own id, since that is what the void searches for when it
  // sets its dependency.
  open.id = "T";
  open.op_type = store::op::open_ticket;
  open.idempotency_key = "T";
  open.payload = "{}";
  open.event_at = actor.now;
  const std::int64_t open_seq = store::outbox_enqueue(*store, open).value();

  auto first = void_line("L", " soup was cold ");
  ASSERT_TRUE(first) << first.error().display();
  EXPECT_EQ(first->id, "L:void_line");
  EXPECT_TRUE(first->queued);
  // A different reason on purpose: both calls produce the id "L:void_line", and the payload
  // checked below must still hold the first reason, "soup was cold".
  auto again = void_line("L", " mistake ");
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->queued);

  auto items = outbox();
  // Two items for three calls: the opening and a single line void, in the order they were queued.
  ASSERT_EQ(items.size(), 2u);
  const store::OutboxEntry& v = items[1];
  EXPECT_EQ(v.op_type, store::op::void_ticket_line);
  EXPECT_EQ(v.idempotency_key, "L:void_line");
  EXPECT_EQ(v.payload, R"({"ticket_id":"T","item_id":"L","request":{"note":"soup was cold","reason":"other"}})");
  EXPECT_EQ(v.depends_on_seq, open_seq);
  EXPECT_EQ(v.user_id, "u1");

  // The whole ticket: its own id, the same dependency; none once the opening was acknowledged.
  auto whole = void_ticket(*store, session, "en", actor, "T", std::nullopt);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->id, "T:void");
  // The outer value is the outcome of the read, the inner one the item itself, which is absent
  // once it is no longer queued.
  auto queued = store::outbox_queued_item(*store, "T:void").value().value();
  EXPECT_EQ(queued.payload, R"({"ticket_id":"T","request":{}})");
  EXPECT_EQ(queued.depends_on_seq, open_seq);
  {
    // The block releases the store lock before the next void needs the store.
    auto locked = store->store_lock();
    ASSERT_TRUE(store::outbox_mark_acked(locked, open_seq, std::nullopt));
  }
  // A fresh line id is needed: "L:void_line" already exists, so voiding "L" again would insert
  // nothing and leave the old dependency in place.
  ASSERT_TRUE(void_line("L2", std::nullopt));
  EXPECT_FALSE(store::outbox_queued_item(*store, "L2:void_line").value().value().depends_on_seq);
}

TEST_F(TicketVoid, AVoidAfterTheFirstWasAcknowledgedQueuesNothingAndAnswersFalse) {
  sign_in_allowed();
  ASSERT_TRUE(void_line("L", "mistake"));
  {
    // Read before the lock is taken, because outbox() goes to the store by itself.
    const std::int64_t seq = outbox()[0].seq;
    auto locked = store->store_lock();
    ASSERT_TRUE(store::outbox_mark_acked(locked, seq, std::nullopt));
  }
  // The acknowledged item still occupies the id, so nothing is inserted; the lookup afterwards
  // finds no queued item and the answer is false, though the call succeeds.
  auto again = void_line("L", "mistake");
  ASSERT_TRUE(again);
  EXPECT_FALSE(again->queued);
  EXPECT_TRUE(outbox().empty());
}

// Nobody signed in, or a user the rules deny, queues nothing; a void that needs a manager is
// queued for the service to judge (and the manager's review to revive).
TEST_F(TicketVoid, TheSessionAndTheVoidRightAreDecidedBeforeAnythingIsQueued) {
  // No state has been set yet, so the branch check fails before any capability is considered.
  EXPECT_EQ(void_line("L", std::nullopt).error(), VeltoError::unauthenticated("not signed in"));
  EXPECT_EQ(void_ticket(*store, session, "en", actor, "T", std::nullopt).error(),
            VeltoError::unauthenticated("not signed in"));
  // Signed in with a branch but without grants: this passes the first check and is stopped by the
  // second.
  sign_in(session::AuthzGrants{});
  auto denied = void_line("L", std::nullopt);
  ASSERT_FALSE(denied);
  EXPECT_EQ(denied.error().kind, ErrorKind::forbidden);
  EXPECT_EQ(void_ticket(*store, session, "en", actor, "T", std::nullopt).error().kind, ErrorKind::forbidden);
  EXPECT_TRUE(outbox().empty());

  // The sale's void right alone is not the bill's.
  sign_in(session::AuthzGrants{.capabilities = {"orders.void"}});
  auto sale_right = void_ticket(*store, session, "en", actor, "T", std::nullopt);
  ASSERT_FALSE(sale_right);
  EXPECT_EQ(sale_right.error().kind, ErrorKind::forbidden);
  EXPECT_EQ(void_line("L", std::nullopt).error().kind, ErrorKind::forbidden);
  EXPECT_TRUE(outbox().empty());

  // A right that needs a manager's approval is not a "deny", so both voids are queued. The count
  // of two also confirms that the refused calls above left nothing behind.
  session::AuthzGrants ask;
  ask.ask_manager = {"tickets.void"};
  sign_in(ask);
  EXPECT_TRUE(void_line("L", std::nullopt));
  EXPECT_TRUE(void_ticket(*store, session, "en", actor, "T", std::nullopt));
  EXPECT_EQ(outbox().size(), 2u);
}

// What the roles hold by default: a waiter voids a bill and its lines; a kitchen account cannot.
TEST_F(TicketVoid, AWaitersDefaultRightsVoidABillAndALineAndAKitchenAccountsDoNot) {
  // Builds the grants a role has by default. `default_roles` is a bit mask and parse_role gives
  // the bit's position: for position 2 the test is against 1u << 2, which is 4.
  const auto defaults_of = [](std::string_view role) {
    const std::uint8_t bit = session::parse_role(role).value();
    session::AuthzGrants grants;
    for (const session::CapabilityMeta& row : session::capability_rows()) {
      if ((row.default_roles & (1u << bit)) != 0) grants.capabilities.emplace_back(row.key);
    }
    return grants;
  };
  sign_in(defaults_of("waiter"));
  ASSERT_TRUE(void_ticket(*store, session, "en", actor, "T", "mistake"));
  ASSERT_TRUE(void_line("L", std::nullopt));
  EXPECT_EQ(outbox().size(), 2u);

  sign_in(defaults_of("kitchen"));
  // New ids matter here. With "T" and "L" again, the count would stay at two even if the void were
  // allowed, because a repeated id inserts nothing.
  EXPECT_EQ(void_ticket(*store, session, "en", actor, "T2", std::nullopt).error().kind, ErrorKind::forbidden);
  EXPECT_EQ(void_line("L2", std::nullopt).error().kind, ErrorKind::forbidden);
  EXPECT_EQ(outbox().size(), 2u);
}

}  // namespace
}  // namespace velto::checkout
