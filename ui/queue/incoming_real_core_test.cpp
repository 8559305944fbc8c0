// The queue's notifier through the real libvelto_core.so (the real-core harness): an online order
// the pull brings, as a delivery row of the branch, lists first (received before an older order
// being prepared); accepting it at the branch's default + 25 minutes asks the service to confirm
// it, then for the 25 extra minutes, in that order. In Arabic the queue's banners, notices and
// toasts read Arabic.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <functional>

#include "core_bridge/gen/stubs.h"
#include "core_bridge/testing/bridge_test_support.h"
#include "frame/providers.h"
#include "queue/incoming_notifier.h"

#ifdef VELTO_CORE_LIBRARY_PATH
#include "queue/delivery_orders_model.h"
#include "real_core.h"
#endif

namespace velto::ui::queue {
namespace {

#ifdef VELTO_CORE_LIBRARY_PATH
using ::velto::ui::core_bridge::testing::wait;
using ::velto::ui::testing::RealCore;
namespace api = ::velto::ui::core_bridge::api;

// Both ids go into the pulled page, and the received one also into the expected request paths, so
// the page and the checks can't drift apart.
constexpr const char* kReceivedId = "d2000000-0000-4000-8000-000000000001";
constexpr const char* kPreparingId = "d2000000-0000-4000-8000-000000000002";

using ::velto::ui::testing::settle_until;

// A delivery order of the branch as the service sends it (a pulled row, a command's answer).
std::string delivery_order(const char* id, const char* status, const char* created) {
  // `created` fills both created_at and updated_at, so the order reads as untouched since it was
  // made. The arguments are pasted in without escaping, so they must hold no quotes or
  // backslashes.
  return std::string(R"({"branch_id":")") + RealCore::kBranch + R"(","cart":null,"channel":"in_mall","created_at":")" +
         created + R"(","customer_name":"Salma","customer_phone":"0100","delivery_fee":0,"extra_prep_minutes":0,"id":")" +
         id + R"(","org_id":"e0e0e0e0-e0e0-4e0e-8e0e-e0e0e0e0e0e0","otp_verified":false,"status":")" + status +
         R"(","subtotal":4500,"total":4500,"updated_at":")" + created + R"("})";
}

// The order being prepared comes first in the page and has the earlier time, so neither page order
// nor oldest-first would pass the test. The received one's 11:55 at +02:00 is 09:55Z, 55 minutes
// after the other's 09:00Z.
std::string delivery_page() {
  const auto change = [](const char* id, const std::string& data, int seq) {
    return R"({"data":)" + data + R"(,"id":")" + id + R"(","op":"upsert","seq":)" + std::to_string(seq) +
           R"(,"type":"delivery"})";
  };
  return R"({"changes":[)" + change(kPreparingId, delivery_order(kPreparingId, "preparing", "2026-03-01T09:00:00Z"), 1) +
         "," + change(kReceivedId, delivery_order(kReceivedId, "received", "2026-03-01T11:55:00+02:00"), 2) +
         R"(],"full":false,"has_more":false,"next":2,"server_time":"2026-03-01T12:00:00Z"})";
}

using ::velto::ui::testing::has_arabic;

TEST(IncomingRealCore, APulledOrderListsFirstAndItsAcceptAsksForTheMinutesBeyondTheDefault) {
  for (const char* locale : {"en", "ar"}) {
    SCOPED_TRACE(locale);
    // A fresh core for each language, so the second pass starts without the first one's orders or
    // session.
    RealCore real;
    ASSERT_TRUE(real.start(QString::fromLatin1(locale)).valid());
    ASSERT_TRUE(real.sign_in()) << real.last_error().toStdString();
    real.cloud().script("POST", "/sync/pull", velto::testing::Reply{.status = 200, .body = delivery_page()});
    auto pulled = wait(api::sync_now(real.core()));
    // The wait can end with no reply at all, so the failure text checks `pulled` before it reads
    // the error.
    ASSERT_TRUE(pulled && pulled->ok()) << (pulled && pulled->error() ? pulled->error()->text_form().toStdString() : "");

    frame::SharedState shared;
    shared.set_core(real.core());
    // Declared after the core and the shared state, so it is destroyed before them; it holds a
    // pointer to `shared`.
    IncomingNotifier queue(real.core(), &shared);
    queue.loadDeliveryOrders();
    ASSERT_TRUE(settle_until([&] { return !queue.loading_delivery() && queue.orders()->rows().size() == 2; }))
        << "orders: " << queue.orders()->rows().size();
    // The received order leads although the other is older.
    EXPECT_EQ(queue.orders()->rows()[0].id, QString::fromLatin1(kReceivedId));
    // The settings arrive on their own, after or before the orders, and the next line dereferences
    // them, so the test must stop here if they don't come.
    ASSERT_TRUE(settle_until([&] { return queue.delivery_settings().has_value(); }));
    const qint64 default_minutes = queue.delivery_settings()->prep_time_minutes;
    EXPECT_EQ(queue.qml_prep_choices().value(0).toLongLong(), default_minutes);

    const std::string status_path = std::string("/delivery-orders/") + kReceivedId + "/status";
    const std::string prep_path = std::string("/delivery-orders/") + kReceivedId + "/prep-time";
    // One body answers both requests. It keeps extra_prep_minutes at 0, because the test checks
    // what is asked, not what the answer changes.
    const std::string confirmed = delivery_order(kReceivedId, "confirmed", "2026-03-01T11:55:00+02:00");
    real.cloud().set_reply("POST", status_path, velto::testing::Reply{.status = 200, .body = confirmed});
    real.cloud().set_reply("POST", prep_path, velto::testing::Reply{.status = 200, .body = confirmed});
    // Drops the requests of the sign-in, the pull and the loads, so the log holds only what
    // follows the accept.
    real.cloud().clear_log();
    // The call takes the total minutes, while the service is asked for the difference: with a
    // default of 20, say, 45 goes in here and the body below still says 25.
    queue.acceptDelivery(QString::fromLatin1(kReceivedId), static_cast<int>(default_minutes) + 25);
    ASSERT_TRUE(settle_until([&] { return queue.busy_order_ids().isEmpty() && queue.delivery_orders().size() == 2; }));
    std::vector<std::pair<std::string, std::string>> asked;
    for (const auto& r : real.cloud().requests()) {
      // A match at position 0 means the path starts with the prefix; other requests made meanwhile
      // don't count.
      if (r.path.rfind("/delivery-orders/", 0) == 0) asked.emplace_back(r.path, r.body);
    }
    // Stops the test on another count, since both entries are indexed below.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].first, status_path);
    // The whole body is compared, so an added field fails the test too.
    EXPECT_EQ(asked[0].second, R"({"status":"confirmed"})");
    EXPECT_EQ(asked[1].first, prep_path);
    EXPECT_EQ(asked[1].second, R"({"extra_prep_minutes":25})");
    EXPECT_TRUE(queue.notices().isEmpty());
    EXPECT_FALSE(queue.error());

    if (QString::fromLatin1(locale) == QLatin1String("ar")) {
      for (const char* key : {"queue.offline_notice", "queue.order_changed", "queue.accepted", "queue.declined",
                              "err.generic", "queue.need_shift", "queue.bill_not_synced"}) {
        auto text = api::tr(real.core(), QString::fromLatin1(key));
        ASSERT_TRUE(text.ok());
        EXPECT_TRUE(has_arabic(text.value())) << key << ": " << text.value().toStdString();
      }
    }
  }
}
#else
// Keeps the same test name in a build without the core library, so it is reported as skipped
// instead of vanishing.
TEST(IncomingRealCore, APulledOrderListsFirstAndItsAcceptAsksForTheMinutesBeyondTheDefault) {
  GTEST_SKIP() << "the core library is not built here";
}
#endif

}  // namespace
}  // namespace velto::ui::queue
