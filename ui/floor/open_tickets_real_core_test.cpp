// A waiter's order sent to the kitchen through the real libvelto_core.so (the real-core harness):
// the walk-in cart fired through the bridge is on the bills list at once, waiting to be sent.
#include <gtest/gtest.h>

#include "core_bridge/gen/stubs.h"
#include "core_bridge/testing/bridge_test_support.h"

#ifdef VELTO_CORE_LIBRARY_PATH
#include "real_core.h"
#endif

namespace velto::ui::floor {
namespace {

#ifdef VELTO_CORE_LIBRARY_PATH
using ::velto::ui::core_bridge::testing::wait;
using ::velto::ui::testing::RealCore;
namespace api = ::velto::ui::core_bridge::api;

TEST(OpenTicketsRealCore, AFiredWalkInCartIsOnTheBillsListAsQueued) {
  RealCore real;
  ASSERT_TRUE(real.start().valid());
  ASSERT_TRUE(real.sign_in()) << real.last_error().toStdString();
  // The service is busy: the ticket's command stays queued here.
  real.cloud().script("POST", "/sync/replay", velto::testing::Reply{.status = 503, .body = R"({"error":"busy"})"});

  auto added = wait(api::cart_add(real.core(), std::nullopt, QStringLiteral("4b000000-0000-4000-8000-000000000001"),
                                  QStringLiteral("Soup"), 450));
  ASSERT_TRUE(added && added->ok()) << (added && added->error() ? added->error()->text_form().toStdString() : "");
  auto fired = wait(api::fire_ticket(real.core(), std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                     std::nullopt));
  ASSERT_TRUE(fired && fired->ok()) << (fired && fired->error() ? fired->error()->text_form().toStdString() : "");
  const QString ticket = fired->value().ticket_id;
  EXPECT_FALSE(ticket.isEmpty());

  auto listed = wait(api::list_open_tickets(real.core()));
  ASSERT_TRUE(listed && listed->ok()) << (listed && listed->error() ? listed->error()->text_form().toStdString() : "");
  const auto& bills = listed->value();
  ASSERT_EQ(bills.size(), 1);
  EXPECT_EQ(bills[0].id, ticket);
  EXPECT_EQ(bills[0].status, QStringLiteral("queued"));
  EXPECT_TRUE(bills[0].unsynced);
}
#else
TEST(OpenTicketsRealCore, AFiredWalkInCartIsOnTheBillsListAsQueued) { GTEST_SKIP() << "the core library is not built here"; }
#endif

}  // namespace
}  // namespace velto::ui::floor
