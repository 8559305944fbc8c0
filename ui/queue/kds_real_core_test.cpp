// The kitchen board's notifier through the real libvelto_core.so (the real-core harness): a
// kitchen ticket the pull brings is listed and bumped (one "bump_kitchen" item waits in the
// outbox); the service refuses it, the board counts one refused bump, and a discard leaves no
// kitchen item. In Arabic the board's texts are Arabic.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <functional>

#include "core_bridge/gen/stubs.h"
#include "core_bridge/testing/bridge_test_support.h"
#include "frame/providers.h"
#include "queue/kds_notifier.h"

#ifdef VELTO_CORE_LIBRARY_PATH
#include "real_core.h"
#endif

namespace velto::ui::queue {
namespace {

#ifdef VELTO_CORE_LIBRARY_PATH
using ::velto::ui::core_bridge::testing::wait;
using ::velto::ui::testing::RealCore;
namespace api = ::velto::ui::core_bridge::api;

constexpr const char* kKitchenId = "6c000000-0000-4000-8000-000000000001";
constexpr const char* kLineId = "6c000000-0000-4000-8000-0000000000a1";

using ::velto::ui::testing::settle_until;

// One pull page holding one kitchen ticket of the branch, as the service sends it.
std::string kitchen_page() {
  const std::string data = std::string(R"({"branch_id":")") + RealCore::kBranch +
                           R"(","created_at":"2026-03-01T12:00:00+02:00","id":")" + kKitchenId +
                           R"(","items":[{"bumped":false,"id":")" + kLineId +
                           R"(","line":{"name":"Soup"},"qty":2}],"kitchen_ref":"K-12","round_number":1,)"
                           R"("source_id":"6c000000-0000-4000-8000-0000000000b1","source_type":"order","status":"firing"})";
  return R"({"changes":[{"data":)" + data + R"(,"id":")" + kKitchenId +
         R"(","op":"upsert","seq":1,"type":"kitchen_ticket"}],"full":false,"has_more":false,"next":1,)"
         R"("server_time":"2026-03-01T12:00:00Z"})";
}

QList<core_bridge::OutboxItemView> kitchen_items(const core_bridge::CoreHandle& core) {
  QList<core_bridge::OutboxItemView> out;
  auto listed = wait(api::list_outbox(core));
  if (!listed || !listed->ok()) return out;
  for (const auto& item : listed->value()) {
    if (item.op_type == QLatin1String("bump_kitchen") || item.op_type == QLatin1String("unbump_kitchen")) {
      out.append(item);
    }
  }
  return out;
}

using ::velto::ui::testing::has_arabic;

TEST(KdsRealCore, APulledTicketIsBumpedRefusedCountedAndDiscarded) {
  for (const char* locale : {"en", "ar"}) {
    SCOPED_TRACE(locale);
    RealCore real;
    ASSERT_TRUE(real.start(QString::fromLatin1(locale)).valid());
    ASSERT_TRUE(real.sign_in()) << real.last_error().toStdString();
    // The service is busy at first: the bump waits in the outbox.
    real.cloud().script("POST", "/sync/replay", velto::testing::Reply{.status = 503, .body = R"({"error":"busy"})"});
    real.cloud().script("POST", "/sync/pull", velto::testing::Reply{.status = 200, .body = kitchen_page()});
    auto pulled = wait(api::sync_now(real.core()));
    ASSERT_TRUE(pulled && pulled->ok()) << (pulled && pulled->error() ? pulled->error()->text_form().toStdString() : "");

    frame::SharedState shared;
    shared.set_core(real.core());
    KdsNotifier board(real.core(), &shared, std::nullopt);
    board.load();
    ASSERT_TRUE(settle_until([&] { return board.loaded(); }));
    ASSERT_EQ(board.tickets()->rows().size(), 1);
    EXPECT_EQ(board.tickets()->rows()[0].id, QString::fromLatin1(kKitchenId));

    board.toggleLine(QString::fromLatin1(kLineId));
    ASSERT_TRUE(settle_until([&] { return !board.line_busy(QString::fromLatin1(kLineId)); }));
    const auto queued = kitchen_items(real.core());
    ASSERT_EQ(queued.size(), 1);
    EXPECT_EQ(queued[0].op_type, QStringLiteral("bump_kitchen"));
    // The board shows the line bumped at once (the queued bump laid over the pulled ticket).
    ASSERT_TRUE(settle_until([&] {
      const auto& rows = board.tickets()->rows();
      return !rows.isEmpty() && rows[0].items.size() == 1 && rows[0].items[0].bumped;
    }));

    // The service refuses the bump: the board counts it.
    real.cloud().set_reply("POST", "/sync/replay",
                           velto::testing::Reply{.status = 403, .body = R"({"error":"forbidden","detail":"no"})"});
    wait(api::sync_now(real.core()));
    board.loadOutbox();
    ASSERT_TRUE(settle_until([&] { return board.refused_count() == 1; }))
        << "kitchen items: " << kitchen_items(real.core()).size();

    board.discardRefused();
    ASSERT_TRUE(settle_until([&] { return kitchen_items(real.core()).isEmpty(); }));
    ASSERT_TRUE(settle_until([&] { return board.refused_count() == 0; }));

    if (QString::fromLatin1(locale) == QLatin1String("ar")) {
      for (const char* key : {"kds.refused", "kds.offline_banner", "kds.reconnecting", "kds.retry", "kds.discard",
                              "kds.load_failed", "queue.order_changed", "queue.accepted"}) {
        auto text = api::tr(real.core(), QString::fromLatin1(key));
        ASSERT_TRUE(text.ok());
        EXPECT_TRUE(has_arabic(text.value())) << key << ": " << text.value().toStdString();
      }
    }
  }
}
#else
TEST(KdsRealCore, APulledTicketIsBumpedRefusedCountedAndDiscarded) { GTEST_SKIP() << "the core library is not built here"; }
#endif

}  // namespace
}  // namespace velto::ui::queue
