/*
 * Drives the attach command, the settle's customer choice and the moving of links through a real
 * store, then reads the outbox items and key-value rows back to see what was written. The tests
 * plant outbox items in a chosen status first, because the status of an earlier item decides
 * whether a change rewrites it, queues behind it or replaces it. Links are planted as raw JSON
 * text, so unreadable and half-filled ones are covered too. Expected payloads are compared as
 * exact text, which also fixes the order of their keys.
 */
#include "core/customers/attach_customer.h"

#include <gtest/gtest.h>

#include "base/json/json.h"
#include "core/customers/customer_links.h"
#include "core/customers/customer_test_fixture.h"
#include "core/customers/settle_customer.h"

namespace velto::customers {
namespace {

using test::kCustomerA;
using test::kCustomerB;

const DateTime kAt = DateTime::parse_rfc3339("2025-03-01T10:00:00Z").value();

class AttachCustomerTest : public test::CustomerFixture {
 protected:
  // Asks for the session on each call, so a test can sign in with fewer capabilities between two
  // attaches.
  Result<bool> attach(std::string_view order, const std::optional<std::string>& customer) {
    return attach_customer(st(), core->session(), stamp(), kAt, order, customer);
  }
};

TEST_F(AttachCustomerTest, AnAttachWaitsForTheLatestOfItsOrderSettleAndNewCustomerThenRewritesItsPendingItem) {
  const auto order_seq = put_item("o1");
  // The create is planted dead on purpose: a dead item is still open, so the attach has to wait
  // for it as it would for a pending one.
  const auto customer_seq = put_item("customer:" + std::string(kCustomerA), "dead", "create_customer");
  ASSERT_TRUE(attach("o1", std::string(kCustomerA)).value());

  auto items = items_with_prefix("attach:o1");
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].op_type, "attach_customer");
  // Its own key: the id and a new UUID, so a later change is a new act at the service.
  EXPECT_TRUE(items[0].idempotency_key.starts_with("attach:o1:")) << items[0].idempotency_key;
  // A UUID in text form has 36 characters: 32 hex digits and 4 hyphens.
  EXPECT_EQ(items[0].idempotency_key.size(), std::string("attach:o1:").size() + 36);
  const std::string first_key = items[0].idempotency_key;
  EXPECT_EQ(items[0].depends_on_seq, std::max(order_seq, customer_seq));
  EXPECT_EQ(items[0].payload, R"({"customer_id":")" + std::string(kCustomerA) + R"(","order_id":"o1"})");
  EXPECT_EQ(items[0].entity_type, "order_customer");
  EXPECT_EQ(items[0].user_id, "u1");
  EXPECT_EQ(kv("order_customer:o1"), R"({"customer_id":")" + std::string(kCustomerA) + "\"}");

  // Again before the replay, taking the customer off: the same item, new payload and dependency.
  ASSERT_TRUE(st().store_lock().conn().execute("UPDATE outbox SET status='dead', attempts=3 WHERE id='attach:o1'"));
  // The spaces around "o1" are trimmed, so this reaches the same item, and the blank customer id
  // becomes null in the payload and in the link.
  ASSERT_TRUE(attach("  o1 ", "  ").value());
  items = items_with_prefix("attach:o1");
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].status, "pending");
  EXPECT_EQ(items[0].attempts, 0);
  // With no customer named, the create that is still dead no longer counts, and the dependency
  // falls back to the order's own item.
  EXPECT_EQ(items[0].depends_on_seq, order_seq);
  EXPECT_EQ(items[0].payload, R"({"customer_id":null,"order_id":"o1"})");
  EXPECT_NE(items[0].idempotency_key, first_key) << "the change is a new act";
  EXPECT_TRUE(items[0].idempotency_key.starts_with("attach:o1:"));
  EXPECT_EQ(kv("order_customer:o1"), R"({"customer_id":null})");
}

TEST_F(AttachCustomerTest, AnAttachInFlightIsLeftAloneAndAnAcknowledgedOneMakesRoom) {
  const auto inflight = put_item("attach:o2", "inflight", "attach_customer");
  ASSERT_TRUE(attach("o2", std::string(kCustomerB)).value());
  auto items = items_with_prefix("attach:o2");
  ASSERT_EQ(items.size(), 2u);
  // The planted payload is unchanged, which shows that the item in flight was not rewritten.
  EXPECT_EQ(items[0].payload, "{}");
  EXPECT_EQ(items[1].id.size(), std::string("attach:o2:").size() + 36);
  EXPECT_EQ(items[1].id, items[1].idempotency_key);
  // The second change waits for the one in flight, so the later choice of customer is also the
  // last one applied.
  EXPECT_EQ(items[1].depends_on_seq, inflight);

  put_item("attach:o3", "acked", "attach_customer");
  // The acknowledged item still holds the id "attach:o3"; it has to be deleted before a new item
  // can take that id.
  ASSERT_TRUE(attach("o3", std::string(kCustomerB)).value());
  items = items_with_prefix("attach:o3");
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].status, "pending");
  EXPECT_NE(items[0].payload, "{}");
  EXPECT_NE(items[0].idempotency_key, "attach:o3") << "not the key the service applied already";
}

TEST_F(AttachCustomerTest, AnAttachIsRefusedWithoutTheRightOrAnOrderAndThenWritesNothing) {
  // Asked with the full rights, so the blank order alone causes the refusal; the next attach names
  // a good order and lacks only the right.
  EXPECT_EQ(attach(" ", std::nullopt).error(), VeltoError::validation("order_id", "no order to attach to"));
  sign_in_with({"customers.view"});
  EXPECT_EQ(attach("o1", std::nullopt).error(), VeltoError::forbidden("customers", "customers.attach"));
  EXPECT_TRUE(items_with_prefix("attach:").empty());
  EXPECT_FALSE(kv("order_customer:o1"));
}

TEST_F(AttachCustomerTest, ASettleDropsOnlyItsOwnBillsUnsentCustomerCommands) {
  // Bill ids that are patterns to LIKE: each settle must leave the other bills' commands alone.
  for (const std::string bill : {"%", "_", "b1"}) {
    put_item("ticket-customer:" + bill, "pending", "set_ticket_customer");
    put_item("ticket-customer:" + bill + ":u1", "dead", "set_ticket_customer");
    put_item("ticket-customer:" + bill + ":u2", "inflight", "set_ticket_customer");
  }
  // Shares the text "ticket-customer:b1" with bill b1 but has no colon after it, so a match on the
  // bare prefix would wrongly take it.
  put_item("ticket-customer:b1x", "pending", "set_ticket_customer");
  for (const std::string bill : {"%", "_", "b1"}) {
    // Counted anew for each bill, since the rounds before have removed items: 10 at the start,
    // then 8, 6 and 4. The 4 left are the three in flight and the one of b1x.
    const auto before = items_with_prefix("ticket-customer:").size();
    {
      // The inner block gives the store lock back before the outbox is read again below.
      auto locked = st().store_lock();
      ASSERT_TRUE(apply_settle_customer(locked.conn(), bill, {SettleCustomerChoice::Kind::clear, {}}, "t"));
    }
    auto left = items_with_prefix("ticket-customer:");
    EXPECT_EQ(left.size(), before - 2) << bill;
    for (const auto& item : left) {
      if (item.id.starts_with("ticket-customer:" + bill + ":") || item.id == "ticket-customer:" + bill) {
        EXPECT_EQ(item.status, "inflight") << item.id;
      }
    }
  }
  EXPECT_EQ(items_with_prefix("ticket-customer:b1x").size(), 1u);
}

TEST_F(AttachCustomerTest, ASettleWritesTheOrderLinkAndDropsTheBillLinkAsItsChoiceSays) {
  const Uuid a = Uuid::parse(kCustomerA).value();
  struct Case {
    SettleCustomerChoice choice;
    // None means that no order link may be written at all, which differs from a link whose
    // customer is null.
    std::optional<std::string> order_link;
    bool commands_dropped;
  };
  const Case cases[] = {
      {{SettleCustomerChoice::Kind::set, a}, R"({"customer_id":")" + std::string(kCustomerA) + "\"}", true},
      {{SettleCustomerChoice::Kind::clear, {}}, R"({"customer_id":null})", true},
      {{SettleCustomerChoice::Kind::keep, {}}, std::nullopt, false},
  };
  for (const Case& c : cases) {
    // Each case starts with a bill link and without an order link, so a link found afterwards was
    // written by this settle.
    ASSERT_TRUE(st().kv_set("ticket_customer:t1", "{}"));
    ASSERT_TRUE(st().kv_delete("order_customer:t1"));
    put_item("ticket-customer:t1", "pending", "set_ticket_customer");
    {
      auto locked = st().store_lock();
      ASSERT_TRUE(apply_settle_customer(locked.conn(), "t1", c.choice, "2025-03-01T10:00:00Z"));
    }
    EXPECT_EQ(kv("order_customer:t1"), c.order_link);
    // The bill link goes in all three cases, even for keep, which writes no order link and leaves
    // the queued command alone.
    EXPECT_FALSE(kv("ticket_customer:t1"));
    EXPECT_EQ(items_with_prefix("ticket-customer:t1").empty(), c.commands_dropped);
    // The keep case leaves its item behind; emptying the outbox lets each case plant the same id.
    ASSERT_TRUE(st().store_lock().conn().execute("DELETE FROM outbox"));
  }
}

TEST_F(AttachCustomerTest, TheSettlesChoiceFollowsTheArgumentThenTheBillLink) {
  const Uuid a = Uuid::parse(kCustomerA).value();
  using K = SettleCustomerChoice::Kind;
  struct Case {
    std::optional<std::string> link;
    std::optional<std::string> given;
    SettleCustomerChoice want;
  };
  // An argument that is no UUID gives keep even when the link says null, so it does not fall back
  // to the link. Without an argument the link decides: a customer gives set, null gives clear, and
  // a missing or unreadable link gives keep.
  const Case cases[] = {
      {std::nullopt, " " + std::string(kCustomerA) + " ", {K::set, a}},
      {R"({"customer_id":null})", "not-a-uuid", {K::keep, {}}},
      {R"({"customer_id":")" + std::string(kCustomerA) + "\"}", std::nullopt, {K::set, a}},
      {R"({"customer_id":"walk-in"})", "  ", {K::keep, {}}},
      {R"({"customer_id":null})", std::nullopt, {K::clear, {}}},
      {"not json", std::nullopt, {K::keep, {}}},
      {std::nullopt, std::nullopt, {K::keep, {}}},
  };
  for (const Case& c : cases) {
    if (c.link) {
      ASSERT_TRUE(st().kv_set("ticket_customer:t1", *c.link));
    } else {
      ASSERT_TRUE(st().kv_delete("ticket_customer:t1"));
    }
    EXPECT_EQ(settle_customer_choice(st(), core->session(), "t1", c.given), c.want) << c.link.value_or("-");
  }
  sign_in_with({"customers.view"});
  ASSERT_TRUE(st().kv_set("ticket_customer:t1", R"({"customer_id":null})"));
  // Without the right, neither the named customer nor the link that asks for clear has an effect;
  // the default choice comes back.
  EXPECT_EQ(settle_customer_choice(st(), core->session(), "t1", std::string(kCustomerA)), SettleCustomerChoice{});
}

TEST_F(AttachCustomerTest, ASalesMemberWinsOverTheNamedCustomer) {
  put_row("c-m", R"({"id":"c-m","name":"M","loyalty_customer_id":"m1"})");
  struct Case {
    std::optional<std::string> customer;
    std::optional<std::string> member;
    SaleCustomer want;
  };
  // A blank member counts as none and leaves the customer as named. A member that no row knows,
  // such as m2, still wins: the named customer is dropped and only the member remains.
  const Case cases[] = {
      {"c-x", std::nullopt, {"c-x", std::nullopt}},
      {"c-x", "  ", {"c-x", std::nullopt}},
      {std::nullopt, "m1", {"c-m", "m1"}},
      {"c-m", "m1", {"c-m", "m1"}},
      {"c-x", "m1", {"c-m", "m1"}},
      {"c-m", "c-m", {"c-m", "c-m"}},  // a member id may be the row's own id
      {"c-x", "m2", {std::nullopt, "m2"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(reconcile_sale_customer(st(), core->session(), c.customer, c.member), c.want)
        << c.customer.value_or("-") << " " << c.member.value_or("-");
  }
}

TEST_F(AttachCustomerTest, ASettleTheServerTookWithoutItsCustomerQueuesTheAttachOnce) {
  const auto server_order = [](std::string_view text) { return json::parse(text).value(); };
  ASSERT_TRUE(st().kv_set("order_customer:t1", R"({"customer_id":")" + std::string(kCustomerA) + "\"}"));
  // Any text id on the server's order settles the matter, even "srv", which is not the linked
  // customer.
  reconcile_settle_customer(st(), stamp(), kAt, "t1", server_order(R"({"customer_id":"srv"})"));
  EXPECT_TRUE(items_with_prefix("attach:").empty());
  reconcile_settle_customer(st(), stamp(), kAt, "t1", server_order(R"({"customer_id":null})"));
  // A null id and an absent one count the same, but the attach queued by the call before is still
  // open, so no second one is added.
  reconcile_settle_customer(st(), stamp(), kAt, "t1", server_order("{}"));
  ASSERT_EQ(items_with_prefix("attach:").size(), 1u);
  EXPECT_EQ(items_with_prefix("attach:")[0].id, "attach:t1");

  // A link that says "no customer" leaves nothing to attach.
  ASSERT_TRUE(st().kv_set("order_customer:t2", R"({"customer_id":null})"));
  reconcile_settle_customer(st(), stamp(), kAt, "t2", server_order("{}"));
  EXPECT_EQ(items_with_prefix("attach:").size(), 1u);
}

TEST_F(AttachCustomerTest, ABillsLinkMovesToTheServersTicketIdWithItsSequence) {
  ASSERT_TRUE(st().kv_set("ticket_customer:local", R"({"customer_id":null})"));
  rekey_ticket_customer(st(), clock, "local", "srv", 42);
  EXPECT_FALSE(kv("ticket_customer:local"));
  EXPECT_EQ(kv("ticket_customer:srv"), R"({"customer_id":null,"sent_seq":42})");

  // The same id on both sides keeps the link and adds the sequence (0 without one).
  ASSERT_TRUE(st().kv_set("ticket_customer:same", R"({"customer_id":"c"})"));
  rekey_ticket_customer(st(), clock, "same", "same", std::nullopt);
  EXPECT_EQ(kv("ticket_customer:same"), R"({"customer_id":"c","sent_seq":0})");

  // No link exists under "none", so none may appear under the server's id either.
  rekey_ticket_customer(st(), clock, "none", "srv2", 1);
  EXPECT_FALSE(kv("ticket_customer:srv2"));

  ASSERT_TRUE(st().kv_set("ticket_customer:bad", "not json"));
  const auto links = linked_ticket_customers(st());
  // Only "srv" and "same" are counted; the link that does not parse is left out without failing
  // the whole read.
  EXPECT_EQ(links.size(), 2u);
  // The entry is present and holds no customer; at() would throw if the bill were missing from the
  // map.
  EXPECT_EQ(links.at("srv"), std::nullopt);
  EXPECT_EQ(links.at("same"), "c");
}

}  // namespace
}  // namespace velto::customers
