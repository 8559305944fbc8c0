// The ready scope on manual timers over the fake core: the arming step after the first frame, the
// device reset a frame later with a new generation, and the order things are let go in.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QTemporaryDir>

#include "checkout/charge_sheet.h"
#include "design_system/theme.h"
#include "frame/host_vault.h"
#include "frame/providers.h"
#include "frame/timer_source.h"
#include "shell/ready_scope.h"
#include "shell/shell_test_support.h"
#include "core_bridge/gen/api_functions.h"

namespace velto::ui::shell {
namespace ready_scope_test {

namespace fn = testing::fn;
using std::chrono::milliseconds;
constexpr milliseconds kFrame{16};

// Factories that count what the scope made and log when it let go of it.
struct Watchers {
  int armers = 0;
  int rearms = 0;
  int services = 0;
  int refreshes = 0;
  int status_moves = 0;
  ConnectivityHooks hooks;
  QStringList gone;
  QPointer<QObject> service;

  ReadyScope::Config config(const core_bridge::CoreHandle& core, frame::TimerSource* timers) {
    ReadyScope::Config c;
    c.core = core;
    c.timers = timers;
    c.armer = [this](const core_bridge::CoreHandle&, frame::SharedState&) {
      ++armers;
      auto armer = std::make_unique<QObject>();
      QObject::connect(armer.get(), &QObject::destroyed, [this] { gone << QStringLiteral("armer"); });
      return ArmerHandle{std::move(armer), [this] { ++rearms; }};
    };
    c.connectivity = [this](const core_bridge::CoreHandle&, ConnectivityHooks h) {
      ++services;
      hooks = std::move(h);
      auto made = std::make_unique<QObject>();
      service = made.get();
      QObject::connect(made.get(), &QObject::destroyed, [this] { gone << QStringLiteral("service"); });
      return ConnectivityHandle{std::move(made), [this] { ++refreshes; }, [this] { ++status_moves; }};
    };
    return c;
  }
};

using ReadyScopeLife = testing::ShellCoreTest;

TEST_F(ReadyScopeLife, TheWatchersArmOnlyAfterTheFirstFrame) {
  frame::ManualTimerSource timers;
  Watchers w;
  ReadyScope scope;
  scope.start_with(w.config(core, &timers));
  ScopeContainer* c = scope.container();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->shell()->route(), QStringLiteral("order"));
  EXPECT_EQ(w.armers, 0);
  EXPECT_FALSE(c->state()->connectivity_refresh()->is_set());

  // Before the scope is armed a device reset refreshes the shell.
  const int reads = c->shell()->reads();
  c->state()->device_reset()->reset();
  EXPECT_EQ(c->shell()->reads(), reads + 1);
  EXPECT_EQ(scope.generation(), 0);

  timers.advance(kFrame);
  EXPECT_TRUE(c->armed());
  EXPECT_EQ(w.armers, 1);
  EXPECT_EQ(w.services, 1);
  // The device reset's fallback already re-armed through the shell refresh; the arming step once more.
  EXPECT_EQ(w.rearms, 2);
  EXPECT_TRUE(c->state()->connectivity_refresh()->is_set());
  c->state()->connectivity_refresh()->report_error(core_bridge::VeltoError::offline("x"));
  EXPECT_EQ(w.refreshes, 1);

  // The service's hooks: a probe moves the pulse; a network event and coming back online re-arm.
  w.hooks.after_probe();
  EXPECT_EQ(c->state()->connectivity_pulse()->value(), 1);
  w.hooks.on_network_event();
  w.hooks.on_back_online();
  EXPECT_EQ(w.rearms, 4);
  EXPECT_EQ(w.armers, 1);
  // The core's sync status moved (the sync tick): the service is told.
  c->state()->ticks()->sync()->bump();
  EXPECT_EQ(w.status_moves, 1);
}

TEST_F(ReadyScopeLife, ADeviceResetGivesANewGenerationAFrameLaterAndKeepsTheCore) {
  frame::ManualTimerSource timers;
  Watchers w;
  ReadyScope scope;
  scope.start_with(w.config(core, &timers));
  timers.advance(kFrame);
  QPointer<ScopeContainer> first(scope.container());
  QPointer<QObject> first_service(w.service);
  const auto starts = fake.calls_of(fn::new_bridge);

  first->state()->device_reset()->reset();
  EXPECT_EQ(scope.generation(), 0);  // not before the next frame
  timers.advance(kFrame);
  // The frame of the reset: the service went, a new container stands, the old one still lives
  // (its screens go with this frame) and is deleted a frame later.
  EXPECT_EQ(scope.generation(), 1);
  EXPECT_FALSE(first_service);
  ASSERT_NE(scope.container(), first.data());
  EXPECT_EQ(scope.container()->generation(), 1);
  EXPECT_FALSE(scope.container()->armed());
  EXPECT_TRUE(first);
  timers.advance(kFrame);
  EXPECT_FALSE(first);
  EXPECT_TRUE(scope.container()->armed());
  EXPECT_EQ(w.services, 2);
  EXPECT_EQ(w.armers, 2);
  EXPECT_EQ(w.gone, (QStringList{QStringLiteral("service"), QStringLiteral("armer")}));
  EXPECT_EQ(fake.calls_of(fn::new_bridge), starts);
  EXPECT_TRUE(scope.container()->shell()->core().valid());
}

// Taking orders runs on the scope's own timer source and clock and shared state, in every
// generation.
TEST_F(ReadyScopeLife, TheOrderNotifierRunsOnTheScopesTimersAndClock) {
  frame::ManualTimerSource timers;
  Watchers w;
  ReadyScope scope;
  auto config = w.config(core, &timers);
  const QDateTime at(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC);
  config.clock = [at] { return at; };
  scope.start_with(config);
  for (int generation : {0, 1}) {
    SCOPED_TRACE(generation);
    order::OrderNotifier* order = scope.container()->order();
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->timers(), &timers);
    EXPECT_EQ(order->now_utc(), at);
    EXPECT_EQ(order->shared(), scope.container()->state());
    timers.advance(kFrame);
    scope.container()->state()->device_reset()->reset();
    timers.advance(kFrame);
  }
}

// The display choices start from the stored preferences, the kit's look with them; a choice made
// in one generation is what the next one (after a device reset) starts from.
TEST_F(ReadyScopeLife, TheDisplayChoicesStartFromTheVaultAndTheNextGenerationFromWhatWasStored) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  auto opened = frame::HostVault::open(dir.filePath(QStringLiteral("prefs.ini")));
  ASSERT_TRUE(opened.vault);
  opened.vault->set_theme_mode(ThemeChoice::dark);
  frame::ManualTimerSource timers;
  Watchers w;
  ReadyScope scope;
  auto config = w.config(core, &timers);
  config.vault = opened.vault;
  scope.start_with(std::move(config));
  ASSERT_NE(scope.container()->choices(), nullptr);
  EXPECT_EQ(scope.container()->choices()->theme()->choice(), ThemeChoice::dark);
  EXPECT_EQ(Theme::instance()->choice(), ThemeChoice::dark);
  timers.advance(kFrame);
  scope.container()->choices()->theme()->set(ThemeChoice::system);
  scope.container()->state()->device_reset()->reset();
  timers.advance(kFrame);
  EXPECT_EQ(scope.generation(), 1);
  EXPECT_EQ(scope.container()->choices()->theme()->choice(), ThemeChoice::system);
  EXPECT_EQ(Theme::instance()->choice(), ThemeChoice::system);
  Theme::instance()->setChoice(ThemeChoice::light);  // the process's other tests start light
}

TEST_F(ReadyScopeLife, AnArmingStepOfAReplacedContainerDoesNothingAndDisposalStopsTheServiceFirst) {
  frame::ManualTimerSource timers;
  Watchers w;
  auto scope = std::make_unique<ReadyScope>();
  scope->start_with(w.config(core, &timers));
  // A new boot result before the first frame: the first container's arming step is skipped.
  scope->start_with(w.config(core, &timers));
  timers.advance(kFrame);
  EXPECT_EQ(w.armers, 1);
  EXPECT_EQ(w.services, 1);
  scope.reset();
  EXPECT_EQ(w.gone, (QStringList{QStringLiteral("service"), QStringLiteral("armer")}));
}

TEST_F(ReadyScopeLife, WithoutFactoriesNothingRunsAndTheResetStillRebuilds) {
  frame::ManualTimerSource timers;
  ReadyScope scope;
  ReadyScope::Config config;
  config.core = core;
  config.timers = &timers;
  scope.start_with(config);
  timers.advance(kFrame);
  EXPECT_FALSE(scope.connectivity_running());
  EXPECT_FALSE(scope.container()->state()->connectivity_refresh()->is_set());
  scope.container()->state()->device_reset()->reset();
  timers.advance(kFrame);
  EXPECT_EQ(scope.generation(), 1);
}

// A cart's charge reads the cart's dine-in choice as it opens and sends it with the sale, after
// which the choice is back at its start: takeaway for the walk-in cart, dine-in for a table's.
TEST_F(ReadyScopeLife, ACartsChargeSendsItsDineInChoiceAndSetsItBackAfterTheSale) {
  namespace cb = core_bridge;
  core_bridge::TillView till;
  till.id = QStringLiteral("till-1");
  fake.answer(fn::own_open_till, std::optional<cb::TillView>(till));
  cb::PaymentMethodView cash;
  cash.id = QStringLiteral("cash");
  cash.label = QStringLiteral("Cash");
  cash.is_cash = true;
  fake.answer(core_bridge::fn::available_payment_methods, QList<cb::PaymentMethodView>{cash});
  fake.answer(core_bridge::fn::org_logo_local_path, std::optional<QString>());
  cb::CartTotals totals;
  totals.item_count = 1;
  totals.subtotal_minor = totals.total_minor = 2000;
  fake.answer(core_bridge::fn::cart_totals, totals);
  fake.answer(core_bridge::fn::cart_reward_lines, QList<cb::RewardLineInput>{});
  cb::TenderSummaryView tender;
  tender.due_minor = tender.cash_due_minor = 2000;
  tender.change_is_final = true;
  fake.answer(core_bridge::fn::tender_summary, tender);
  fake.answer(core_bridge::fn::cash_quick_tenders, QList<cb::CashQuickTenderView>{});
  cb::ReceiptView receipt;
  receipt.local_order_id = QStringLiteral("ord-1");
  receipt.is_cash = true;
  fake.answer(core_bridge::fn::checkout, receipt);

  frame::ManualTimerSource timers;
  ReadyScope scope;
  ReadyScope::Config config;
  config.core = core;
  config.timers = &timers;
  scope.start_with(config);
  ScopeContainer* container = scope.container();
  container->shell()->refresh();
  QCoreApplication::processEvents();
  const struct {
    QVariant table;
    bool chosen, back;  // the choice made before the charge, the one after the sale
  } cases[] = {{QVariant(), true, false}, {QStringLiteral("t4"), false, true}};
  for (const auto& c : cases) {
    const std::optional<QString> cart = c.table.isNull() ? std::nullopt : std::optional<QString>(c.table.toString());
    container->dine_in()->of(cart)->set(c.chosen);
    checkout::ChargeSheet* sheet = container->charge()->open({{"kind", "cart"}, {"tableId", c.table}});
    ASSERT_TRUE(sheet);
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    ASSERT_TRUE(sheet->can_charge_exact()) << c.chosen;
    sheet->exact();
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    ASSERT_TRUE(sheet->done());
    const QVariantMap input = fake.last(core_bridge::fn::checkout).arg(QStringLiteral("input")).toMap();
    EXPECT_EQ(input.value(QStringLiteral("dine_in")).toBool(), c.chosen);
    EXPECT_EQ(container->dine_in()->of(cart)->value(), c.back);
    container->charge()->close();
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  }
}

}  // namespace ready_scope_test
}  // namespace velto::ui::shell
