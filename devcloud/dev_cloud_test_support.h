// What the tests of a real core against the stand-in share beyond standin_test_support.h: a
// terminal's own steps of a day (signed in, the till open, an espresso sold, a bill settled, the
// queue delivered and the service's changes pulled back), each through the core's own calls.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "api/models/receipts.h"
#include "core/cart/add_item.h"
#include "core/core.h"
#include "core/store/outbox_queries.h"
#include "core/sync/event_publisher.h"
#include "core/tables/open_tickets.h"
#include "core/wiring/cart_wiring.h"
#include "core/wiring/catalog_wiring.h"
#include "core/wiring/charge_wiring.h"
#include "core/wiring/outbox_wiring.h"
#include "core/wiring/pull_wiring.h"
#include "core/wiring/settle_wiring.h"
#include "core/wiring/sign_in_wiring.h"
#include "core/wiring/till_wiring.h"
#include "devcloud/standin_test_support.h"

namespace velto::devcloud {

// Everything queued delivered, and the service's changes pulled back.
inline void delivered(Core& core) {
  ASSERT_TRUE(flush_outbox(core).has_value());
  EXPECT_EQ(store::outbox_pending_count(core.store()).value(), 0u);
  ASSERT_TRUE(pull_sync_with_status(core, false, true).has_value());
}

// The branch's one open bill, `ticket`, settled by card on `till` and delivered: what it came to.
inline std::int64_t settle_the_bill(Core& core, const std::string& branch, const std::string& till, const std::string& ticket) {
  const auto bills = tables::open_tickets_from_rows(core.store(), branch);
  if (bills.size() != 1u) {
    ADD_FAILURE() << bills.size() << " bills open";
    return 0;
  }
  const std::int64_t total = bills[0].bill.value().total;
  checkout::SettleTicketInput input;
  input.ticket_id = ticket;
  input.till_id = till;
  input.payment_method_id = "55cbef53-26e9-5554-93ae-e885626f6816";
  EXPECT_TRUE(settle_open_ticket(core, input).has_value());
  delivered(core);
  return total;
}

// Mona signed in on the enrolled terminal, the branch pulled and the catalog read.
inline void mona_signed_in(Core& core, const std::string& branch) {
  net::LoginRequest mona;
  mona.pin = "1234";
  mona.branch_id = branch;
  ASSERT_TRUE(sign_in(core, mona).has_value());
  ASSERT_TRUE(pull_sync_with_status(core, true, true).has_value());
  ASSERT_TRUE(refresh_catalog(core, true).has_value());
}

// The same, and her till open.
inline void monas_till_open(Core& core, const std::string& branch) {
  mona_signed_in(core, branch);
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(open_till(core, 0, std::nullopt).has_value());
}

// An espresso charged in cash with 100.00 tendered on the open till, once the sale's own try to
// reach the service (the publisher's pass, on a thread of its own) has ended: a try that fails is
// recorded on the test's clock as it stands then, never after the test has moved it. Its receipt,
// none when the charge was refused (the failure added).
inline std::optional<api::ReceiptView> sell_espresso(Core& core) {
  if (!cart::add_item_to_cart(cart_env(core), "", "d684ee2a-c550-5d76-8476-18f9409ef91d", "", 0)) {
    ADD_FAILURE() << "the espresso did not go in the cart";
    return std::nullopt;
  }
  checkout::CheckoutInput in;
  in.payment_method_id = "1b2097c1-98e7-583c-b516-ea1dbfa4e722";  // cash
  in.tendered_minor = 10000;
  auto receipt = charge(core, std::nullopt, in);
  if (!receipt) {
    ADD_FAILURE() << receipt.error().display();
    return std::nullopt;
  }
  if (!core.publisher().wait_idle(std::chrono::minutes(1))) ADD_FAILURE() << "the sale's own pass never ended";
  return *receipt;
}

}  // namespace velto::devcloud
