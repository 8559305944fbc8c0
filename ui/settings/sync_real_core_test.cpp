// The sync health through the real libvelto_core.so (the real-core harness): a cash sale queued
// while the service cannot be reached waits; push now sends it in one replay request and the outbox reads
// all sent. A sale the service refuses is stuck with the refusal in the terminal's language; its
// discard removes it and takes the sale out of the till's ledger.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>

#include "core_bridge/gen/stubs.h"
#include "core_bridge/testing/bridge_test_support.h"
#include "frame/providers.h"
#include "settings/sync_notifier.h"

#ifdef VELTO_CORE_LIBRARY_PATH
#include "real_core.h"
#include "testing/generated_catalog.h"
#include "testing/replay_standin.h"
#endif

namespace velto::ui::settings {
namespace sync_real_core_test {

#ifdef VELTO_CORE_LIBRARY_PATH
using ::velto::ui::core_bridge::testing::wait;
using ::velto::ui::testing::RealCore;
namespace api = ::velto::ui::core_bridge::api;

constexpr const char* kGrants = R"([{"resource":"tills","action":"create","granted":true},)"
                                R"({"resource":"payments","action":"create","granted":true},)"
                                R"({"resource":"orders","action":"create","granted":true}])";

using ::velto::ui::testing::settle_until;

template <class T>
std::string error_of(const std::optional<core_bridge::Reply<T>>& reply) {
  if (!reply) return "no answer";
  return reply->error() ? reply->error()->text_form().toStdString() : std::string();
}

// Serves a small menu with its payment methods and opens the teller's till; the cash method's id.
QString open_till(RealCore& real) {
  const velto::testing::CatalogShape shape = velto::testing::plain_menu(2);
  EXPECT_TRUE(real.serve_catalog(velto::testing::generate_catalog(shape))) << real.last_error().toStdString();
  const core_bridge::CoreHandle& core = real.core();
  auto methods = wait(api::list_payment_methods(core));
  EXPECT_TRUE(methods && methods->ok()) << error_of(methods);
  QString cash;
  if (methods && methods->ok()) {
    for (const auto& method : methods->value()) {
      if (method.is_cash) cash = method.id;
    }
  }
  auto opened = wait(api::open_till(core, 0, std::nullopt));
  EXPECT_TRUE(opened && opened->ok()) << error_of(opened);
  return cash;
}

// Charges one tea in cash; the sale's total (0 when it failed).
qint64 cash_sale(const core_bridge::CoreHandle& core, const QString& cash) {
  auto added = wait(api::cart_add(core, std::nullopt, QStringLiteral("4b000000-0000-4000-8000-000000000001"),
                                  QStringLiteral("Tea"), 1500));
  EXPECT_TRUE(added && added->ok()) << error_of(added);
  auto totals = wait(api::cart_totals(core, std::nullopt));
  if (!totals || !totals->ok()) return 0;
  core_bridge::CheckoutInput input;
  input.payment_method_id = cash;
  input.amount_tendered_minor = totals->value().total_minor;
  input.dine_in = false;
  auto charged = wait(api::checkout(core, std::nullopt, input));
  EXPECT_TRUE(charged && charged->ok()) << error_of(charged);
  return charged && charged->ok() ? charged->value().total_minor : 0;
}

// The service's replay end: applying through the stand-in, unreachable (the connection drops, so
// what is queued waits untried), or refusing every command.
struct Replay {
  enum Mode : int { unreachable, applying, refusing };
  std::shared_ptr<std::atomic<int>> mode = std::make_shared<std::atomic<int>>(applying);
  std::shared_ptr<velto::testing::ReplayStandIn> service = std::make_shared<velto::testing::ReplayStandIn>();
  // The replay requests answered while applying: counted where they are answered, so that a drain
  // of the core's own, between the test's switch and its next step, is counted with the rest.
  std::shared_ptr<std::atomic<int>> applying_requests = std::make_shared<std::atomic<int>>(0);

  explicit Replay(velto::testing::FakeCloud& cloud) {
    cloud.script("GET", "/health", velto::testing::Reply{.status = 200, .body = "{}"});
    cloud.script("POST", "/sync/replay", [mode = mode, service = service,
                                          count = applying_requests](const velto::testing::Request& r) {
      switch (mode->load()) {
        case applying:
          ++*count;
          return service->handle(r);
        case refusing:
          return velto::testing::Reply{.status = 403, .body = R"({"error":"forbidden","detail":"no"})"};
        default:
          return velto::testing::Reply{.drop_connection = true};
      }
    });
  }
};

bool all_sent(const core_bridge::CoreHandle& core) {
  const auto listed = wait(api::list_outbox(core));
  return listed && listed->ok() && listed->value().isEmpty();
}

QStringList ops(const QList<core_bridge::OutboxItemView>& items) {
  QStringList out;
  for (const auto& item : items) out.append(item.op_type);
  return out;
}

TEST(SyncRealCore, AQueuedSaleWaitsAndOnePushSendsIt) {
  RealCore real;
  ASSERT_TRUE(real.start().valid());
  ASSERT_TRUE(real.sign_in("teller", kGrants)) << real.last_error().toStdString();
  Replay replay(real.cloud());
  const QString cash = open_till(real);
  ASSERT_TRUE(settle_until([&] { return all_sent(real.core()); }));
  replay.mode->store(Replay::unreachable);
  ASSERT_GT(cash_sale(real.core(), cash), 0);

  frame::SharedState shared;
  shared.set_core(real.core());
  SyncNotifier sync(real.core(), &shared, {});
  sync.load();
  ASSERT_TRUE(settle_until([&] { return sync.outbox_known(); }));
  EXPECT_EQ(ops(sync.waiting()), QStringList{QStringLiteral("create_order")});
  EXPECT_TRUE(sync.stuck().isEmpty());
  EXPECT_FALSE(sync.all_clear());

  // Nothing is answered while unreachable, so the count starts from nought before the switch; the
  // core's own retry may then come before the push, and the two together still send it once.
  replay.applying_requests->store(0);
  replay.mode->store(Replay::applying);
  sync.syncNow();
  ASSERT_TRUE(settle_until([&] { return !sync.pushing() && sync.all_clear(); }))
      << "left: " << ops(sync.outbox()).join(',').toStdString();
  EXPECT_EQ(replay.applying_requests->load(), 1);
  EXPECT_EQ(replay.service->applied().size(), 2u);  // the opening, then the sale
}

using ::velto::ui::testing::has_arabic;

TEST(SyncRealCore, ARefusedSaleIsStuckWithItsRefusalAndItsDiscardRevertsTheLedger) {
  for (const char* locale : {"en", "ar"}) {
    SCOPED_TRACE(locale);
    RealCore real;
    ASSERT_TRUE(real.start(QString::fromLatin1(locale)).valid());
    // A manager sees the open till's figures.
    ASSERT_TRUE(real.sign_in("branch_manager", kGrants)) << real.last_error().toStdString();
    Replay replay(real.cloud());
    const QString cash = open_till(real);
    ASSERT_TRUE(settle_until([&] { return all_sent(real.core()); }));
    replay.mode->store(Replay::unreachable);
    const qint64 total = cash_sale(real.core(), cash);
    ASSERT_GT(total, 0);
    auto before = wait(api::till_report(real.core()));
    ASSERT_TRUE(before && before->ok()) << error_of(before);
    EXPECT_EQ(before->value().total_payments_minor, total);

    frame::SharedState shared;
    shared.set_core(real.core());
    SyncNotifier sync(real.core(), &shared, {});
    replay.mode->store(Replay::refusing);
    sync.syncNow();
    ASSERT_TRUE(settle_until([&] { return !sync.pushing() && !sync.stuck().isEmpty(); }))
        << "outbox: " << ops(sync.outbox()).join(',').toStdString();
    const auto stuck = sync.stuck();
    const auto sale = std::find_if(stuck.begin(), stuck.end(), [](const core_bridge::OutboxItemView& item) {
      return item.op_type == QLatin1String("create_order");
    });
    ASSERT_NE(sale, stuck.end()) << ops(stuck).join(',').toStdString();
    ASSERT_TRUE(sale->last_error);
    const QString reason = sale->last_error->trimmed();
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_EQ(has_arabic(reason), QString::fromLatin1(locale) == QLatin1String("ar")) << reason.toStdString();

    const QString id = sale->id;
    sync.discard(id);
    ASSERT_TRUE(settle_until([&] {
      const auto now = sync.outbox();
      return std::none_of(now.begin(), now.end(), [&](const core_bridge::OutboxItemView& item) { return item.id == id; });
    }));
    auto after = wait(api::till_report(real.core()));
    ASSERT_TRUE(after && after->ok()) << error_of(after);
    EXPECT_EQ(after->value().total_payments_minor, 0);
  }
}
#else
TEST(SyncRealCore, AQueuedSaleWaitsAndOnePushSendsIt) { GTEST_SKIP() << "the core library is not built here"; }
TEST(SyncRealCore, ARefusedSaleIsStuckWithItsRefusalAndItsDiscardRevertsTheLedger) {
  GTEST_SKIP() << "the core library is not built here";
}
#endif

}  // namespace sync_real_core_test
}  // namespace velto::ui::settings
