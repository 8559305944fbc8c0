#include "core/checkout/ticket_customer.h"

#include <gtest/gtest.h>

#include "core/checkout/order_acts_test_fixture.h"
#include "core/session/session.h"
#include "core/tables/open_tickets.h"

namespace velto::checkout {
namespace {

using test::j;
using Names = std::vector<std::string>;

constexpr std::string_view kNamedBill = "b1110000-0000-4000-8000-000000000001";
constexpr std::string_view kOtherBill = "b1110000-0000-4000-8000-000000000002";
constexpr std::string_view kBillCustomer = "c0000000-0000-4000-8000-000000000001";
constexpr std::string_view kBillBranch = "11111111-1111-4111-8111-111111111111";

class TicketCustomerTest : public test::OrderActsFixture {
 protected:
  void SetUp() override {
    OrderActsFixture::SetUp();
    core->session().update([](session::SessionState& s) {
      s.authz = session::AuthzGrants{};
      s.authz->capabilities = {"customers.attach"};
    });
  }
  Result<void> set(std::string_view bill, std::optional<std::string> customer) {
    return set_ticket_customer(store, core->session(), bill, customer, DateTime::from_unix_millis(1721034000000), 0);
  }
  // A synced open bill; `customer` is its server customer.
  void synced_bill(std::string_view id, std::optional<std::string_view> customer, std::string_view opened_at,
                   std::string_view status = "open") {
    std::string data = R"({"branch_id":")" + std::string(kBillBranch) + R"(","id":")" + std::string(id) +
                       R"(","items":[],"opened_at":")" + std::string(opened_at) +
                       R"(","opened_by":"5e11e500-0000-4000-8000-000000000001","status":")" + std::string(status) +
                       R"(","subtotal":0)";
    if (customer) data += R"(,"customer_id":")" + std::string(*customer) + "\"";
    data += "}";
    auto locked = store.store_lock();
    ASSERT_TRUE(locked.conn().execute(
        "INSERT INTO sync_rows(type, id, branch_id, seq, data) VALUES('open_ticket', ?1, ?2, 1, ?3)", id, kBillBranch,
        data));
  }
  std::optional<std::string> link(std::string_view bill) {
    return store.kv_get("ticket_customer:" + std::string(bill)).value();
  }
  Names ids() {
    auto locked = store.store_lock();
    return locked.conn().query_all<std::string>("SELECT id FROM outbox ORDER BY seq").value();
  }
};

// A bill opened offline whose own command still waits takes the customer into that command.
TEST_F(TicketCustomerTest, FoldsIntoTheBillsOwnUnsentCommand) {
  queue(std::string(kNamedBill), "open_ticket", std::nullopt, std::nullopt, R"({"request":{"table_id":"t1"}})");
  queue("customer:" + std::string(kBillCustomer), "create_customer", std::nullopt, std::nullopt);
  auto rx = store.store_subscribe_changes();
  ASSERT_TRUE(set(kNamedBill, std::string(kBillCustomer)));
  auto own = item(kNamedBill);
  EXPECT_EQ(own->payload, R"({"request":{"customer_id":")" + std::string(kBillCustomer) + R"(","table_id":"t1"}})");
  EXPECT_EQ(own->depends_on_seq, item("customer:" + std::string(kBillCustomer))->seq);
  EXPECT_EQ(ids(), (Names{std::string(kNamedBill), "customer:" + std::string(kBillCustomer)}));
  EXPECT_EQ(link(kNamedBill), R"({"customer_id":")" + std::string(kBillCustomer) + R"("})");
  EXPECT_EQ(rx.try_recv().message, (Names{"open_tickets", "outbox"}));

  ASSERT_TRUE(set(kNamedBill, "  "));  // cleared
  EXPECT_EQ(item(kNamedBill)->payload, R"({"request":{"table_id":"t1"}})");
  EXPECT_EQ(link(kNamedBill), std::nullopt);
}

// A synced bill gets its own command, rewritten while unsent; clearing what the server never had
// sends nothing.
TEST_F(TicketCustomerTest, ASyncedBillGetsItsOwnCommand) {
  synced_bill(kNamedBill, std::nullopt, "2024-07-15T08:00:00Z");
  ASSERT_TRUE(set(kNamedBill, std::string(kBillCustomer)));
  const std::string id = "ticket-customer:" + std::string(kNamedBill);
  auto it = item(id);
  ASSERT_TRUE(it);
  EXPECT_EQ(it->op_type, "set_ticket_customer");
  EXPECT_EQ(it->payload, R"({"customer_id":")" + std::string(kBillCustomer) + R"(","ticket_id":")" + std::string(kNamedBill) +
                             R"("})");
  EXPECT_FALSE(it->depends_on_seq);
  // Each change its own key: the id and a new UUID, so the service applies a later change too.
  EXPECT_EQ(it->idempotency_key.substr(0, id.size() + 1), id + ":");
  EXPECT_EQ(it->idempotency_key.size(), id.size() + 37);
  ASSERT_TRUE(set(kNamedBill, std::string(kBillCustomer)));
  EXPECT_NE(item(id)->idempotency_key, it->idempotency_key) << "the same choice made again is another act";

  ASSERT_TRUE(set(kNamedBill, std::nullopt));
  EXPECT_EQ(ids(), Names{});
  EXPECT_EQ(link(kNamedBill), std::nullopt);

  // A bill whose server copy names a customer: clearing is sent, the null link kept.
  synced_bill(kOtherBill, kBillCustomer, "2024-07-15T07:00:00Z");
  ASSERT_TRUE(set(kOtherBill, std::nullopt));
  EXPECT_EQ(item("ticket-customer:" + std::string(kOtherBill))->payload,
            R"({"customer_id":null,"ticket_id":")" + std::string(kOtherBill) + R"("})");
  EXPECT_EQ(link(kOtherBill), R"({"customer_id":null})");
}

// While the bill's command is in flight, a new choice queues a suffixed copy behind it.
TEST_F(TicketCustomerTest, BehindACommandInFlightQueuesACopy) {
  const std::string id = "ticket-customer:" + std::string(kNamedBill);
  queue(id, "set_ticket_customer", std::nullopt, std::nullopt, "{}", "inflight");
  queue(id + ":old", "set_ticket_customer", std::nullopt, std::nullopt, "{}", "pending");
  ASSERT_TRUE(set(kNamedBill, std::string(kBillCustomer)));
  const Names queued = ids();
  ASSERT_EQ(queued.size(), 2u);
  EXPECT_EQ(queued[0], id);
  EXPECT_EQ(queued[1].substr(0, id.size() + 1), id + ":");
  EXPECT_EQ(queued[1].size(), id.size() + 37);
  EXPECT_EQ(item(queued[1])->depends_on_seq, item(id)->seq);
}

// The commands of a bill are matched by exact prefix: no bill id reaches another bill's commands.
TEST_F(TicketCustomerTest, ABillIdWithLikeWildcardsTouchesNoOtherBill) {
  for (const char* other : {"ticket-customer:abc", "ticket-customer:abc:1", "ticket-customer:x_y",
                            "ticket-customer:%x"}) {
    queue(other, "set_ticket_customer", std::nullopt, std::nullopt);
  }
  for (const char* bill : {"%", "_", "ab%", "x%y", "%x:"}) {
    SCOPED_TRACE(bill);
    ASSERT_TRUE(set(bill, std::nullopt));  // not synced: the clearing is queued for that bill alone
  }
  EXPECT_EQ(count("SELECT COUNT(*) FROM outbox WHERE id IN ('ticket-customer:abc','ticket-customer:abc:1',"
                  "'ticket-customer:x_y','ticket-customer:%x')"),
            4);
  // Mirror image: the bill's own unsent commands, suffixed or not, do go (here on a fold).
  queue("abc", "open_ticket", std::nullopt, std::nullopt, R"({"request":{}})");
  ASSERT_TRUE(set("abc", std::nullopt));
  EXPECT_EQ(count("SELECT COUNT(*) FROM outbox WHERE id LIKE 'ticket-customer:abc%'"), 0);
}

TEST_F(TicketCustomerTest, RefusalsWriteNothing) {
  ASSERT_FALSE(set("  ", std::string(kBillCustomer)));
  EXPECT_EQ(set(" ", std::nullopt).error().display(), "invalid: ticket_id: no bill to attach to");
  grant({});
  EXPECT_EQ(set(kNamedBill, std::string(kBillCustomer)).error().display(), "forbidden: customers/customers.attach");
  EXPECT_EQ(count("SELECT (SELECT COUNT(*) FROM outbox) + (SELECT COUNT(*) FROM kv WHERE k LIKE 'ticket_customer:%')"),
            0);
}

TEST_F(TicketCustomerTest, OpenBillsOldestFirstAndOnlyOpenOnes) {
  synced_bill(kNamedBill, std::nullopt, "2024-07-15T10:00:00+03:00");  // 07:00Z
  synced_bill(kOtherBill, std::nullopt, "2024-07-15T08:00:00Z");
  synced_bill("b1110000-0000-4000-8000-000000000003", std::nullopt, "2024-07-15T06:00:00Z", "closed");
  const auto open = tables::cached_open_tickets(store, core->session());
  ASSERT_EQ(open.size(), 2u);
  EXPECT_EQ(open[0].id.to_string(), kNamedBill);
  EXPECT_EQ(open[1].id.to_string(), kOtherBill);
  velto::test::sign_out(*core);
  EXPECT_TRUE(tables::cached_open_tickets(store, core->session()).empty());
}

}  // namespace
}  // namespace velto::checkout
