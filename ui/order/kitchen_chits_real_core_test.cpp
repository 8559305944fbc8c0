// Kitchen chits through the real libvelto_core.so on a temporary store, the terminal's printer a
// printer stand-in on 127.0.0.1 reached through the core: a fired round's chits arrive in cart
// order, a printer that refuses says "printing.failed"; a parked walk-in cart resumed prints a
// line's chit, the core's bytes.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "order/cart_notifier.h"
#include "order/order_notifier.h"

#ifdef VELTO_CORE_LIBRARY_PATH
#include "core_bridge/gen/stubs.h"
#include "core_bridge/testing/bridge_test_support.h"
#include "core_printer.h"
#include "feedback_log.h"
#include "frame/timer_source.h"
#include "order/held_orders.h"
#include "order/kitchen_chits.h"
#include "order/menu_item_list_model.h"
#include "real_core.h"
#include "testing/printer_sink.h"
#endif

namespace velto::ui::order {
namespace {

#ifdef VELTO_CORE_LIBRARY_PATH
namespace cb = core_bridge;
using ::velto::ui::testing::CorePrinter;
using ::velto::ui::testing::RealCore;
using ::velto::ui::testing::settle_until;

class KitchenChitsRealCore : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(real.start().valid());
    ASSERT_TRUE(real.sign_in()) << real.last_error().toStdString();
    ASSERT_TRUE(real.serve_catalog(velto::testing::generate_catalog(velto::testing::plain_menu(4))))
        << real.last_error().toStdString();
    order = std::make_unique<OrderNotifier>(real.core(), nullptr);
    order->set_timers(&timers);
    bool started = false;
    order->ensure_init([&] { started = true; });
    ASSERT_TRUE(settle_until([&] { return started; }));
    ASSERT_GE(order->menu_items()->rowCount(), 2);
  }
  void TearDown() override { order.reset(); }

  // A cart with the menu's first two items, in that order.
  CartNotifier* filled(const std::optional<QString>& table) {
    CartNotifier* cart = order->cart_of(table);
    EXPECT_TRUE(settle_until([&] { return cart->loaded(); }));
    for (int i = 0; i < 2; ++i) {
      bool added = false;
      cart->add(order->menu_items()->rows()[i], [&](auto) { added = true; });
      EXPECT_TRUE(settle_until([&] { return added; }));
    }
    EXPECT_EQ(cart->lines()->rowCount(), 2);
    return cart;
  }
  // The core's kitchen chits of a fired line without a table label or bill reference, rendered.
  QByteArray chit_bytes(const cb::CartLineView& line) const {
    const auto chits = cb::api::kitchen_chits_for_line(real.core(), line, std::nullopt, std::nullopt);
    EXPECT_TRUE(chits.ok());
    QByteArray out;
    for (const auto& chit : chits.value()) {
      const auto bytes =
          cb::testing::wait(cb::api::render_kitchen_chit(real.core(), chit, 32, cb::CoreEnums::PrinterBrand::Epson));
      EXPECT_TRUE(bytes && bytes->ok());
      if (bytes && bytes->ok()) out += bytes->value();
    }
    return out;
  }
  QStringList toasts() const {
    QStringList out;
    for (const auto& t : feedback.toasts()) out.append(t.message);
    return out;
  }

  RealCore real;
  frame::ManualTimerSource timers;
  ::velto::ui::testing::FeedbackLog feedback;
  std::unique_ptr<OrderNotifier> order;
};

TEST_F(KitchenChitsRealCore, AFiredRoundsChitsReachThePrinterInCartOrderAndARefusingPrinterSaysSo) {
  velto::testing::PrinterSink sink;
  order->set_printer(std::make_shared<CorePrinter>(real.core(), static_cast<quint16>(sink.port())));
  real.stop_cloud();
  const QString table_id = QStringLiteral("7ab1e000-0000-4000-8000-000000000001");
  CartNotifier* cart = filled(table_id);
  const QList<cb::CartLineView> lines = cart->lines()->rows();
  const QList<QByteArray> before{chit_bytes(lines[0]), chit_bytes(lines[1])};
  std::optional<bool> fired;
  cart->fire_or_add_round([&](bool f) { fired = f; });
  ASSERT_TRUE(settle_until([&] { return fired.has_value(); }));
  ASSERT_TRUE(*fired);
  ASSERT_TRUE(settle_until([&] { return sink.received().size() >= 2; }));
  ASSERT_TRUE(sink.wait_for_closed(2));
  const auto received = sink.received();
  ASSERT_EQ(received.size(), 2u);
  // Each connection holds the core's chit of one line, in cart order (rendered as the core does,
  // stamped to the minute: the stamp before the fire or the one after it).
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const QByteArray got = QByteArray::fromStdString(received[i]);
    EXPECT_TRUE(got == before[i] || got == chit_bytes(lines[i]));
    EXPECT_NE(got, chit_bytes(lines[1 - i]));
  }

  // The next round to a printer that takes no connection: the round stands, the failure is said.
  velto::testing::PrinterSink refusing(velto::testing::PrinterSink::Options{.listening = false});
  order->set_printer(std::make_shared<CorePrinter>(real.core(), static_cast<quint16>(refusing.port())));
  filled(table_id);
  feedback.clear();
  fired.reset();
  cart->fire_or_add_round([&](bool f) { fired = f; });
  ASSERT_TRUE(settle_until([&] { return fired.has_value(); }));
  ASSERT_TRUE(*fired);
  const QString failed = order->tr(QStringLiteral("printing.failed"));
  ASSERT_TRUE(settle_until([&] { return toasts().size() >= 2; }));
  EXPECT_TRUE(toasts().last().startsWith(failed + QStringLiteral(" · ") + lines[0].name)) << toasts().last().toStdString();
  EXPECT_TRUE(refusing.received().empty());
}

TEST_F(KitchenChitsRealCore, AParkedWalkInCartResumedPrintsALinesChitTheCoresBytes) {
  velto::testing::PrinterSink sink;
  order->set_printer(std::make_shared<CorePrinter>(real.core(), static_cast<quint16>(sink.port())));
  CartNotifier* walk_in = filled(std::nullopt);
  bool parked = false;
  walk_in->hold([&] { parked = true; });
  ASSERT_TRUE(settle_until([&] { return parked; }));
  ASSERT_EQ(walk_in->lines()->rowCount(), 0);
  ASSERT_EQ(order->held()->drafts().size(), 1);

  std::optional<std::optional<HeldOrders::Resumed>> resumed;
  order->held()->resume(order->held()->drafts()[0].id, std::nullopt, false, [&](auto r) { resumed = r; });
  ASSERT_TRUE(settle_until([&] { return resumed.has_value(); }));
  ASSERT_TRUE(resumed->has_value());
  ASSERT_TRUE(settle_until([&] { return walk_in->lines()->rowCount() == 2; }));
  const cb::CartLineView line = walk_in->lines()->rows()[1];
  const auto line_chit = [&] {
    const auto chit = cb::testing::wait(cb::api::cart_line_chit(real.core(), std::nullopt, line.key, std::nullopt,
                                                                std::nullopt, false, 32, cb::CoreEnums::PrinterBrand::Epson));
    EXPECT_TRUE(chit && chit->ok());
    return chit && chit->ok() ? chit->value().bytes : QByteArray();
  };
  const QByteArray before = line_chit();

  std::optional<checkout::PrintState> outcome;
  order->chits()->print_line(line, std::nullopt, std::nullopt, std::nullopt, [&](auto s) { outcome = s; });
  ASSERT_TRUE(settle_until([&] { return outcome.has_value(); }));
  EXPECT_EQ(*outcome, checkout::PrintState::printed);
  ASSERT_TRUE(sink.wait_for_closed(1));
  ASSERT_EQ(sink.received().size(), 1u);
  // The core's chit of that line (stamped to the minute: before the print or after it).
  const QByteArray got = QByteArray::fromStdString(sink.received()[0]);
  EXPECT_TRUE(got == before || got == line_chit());
  EXPECT_FALSE(got.isEmpty());
  EXPECT_EQ(toasts().last(), order->tr(QStringLiteral("printing.chit_sent")));
}
#else
TEST(KitchenChitsRealCore, AFiredRoundsChitsReachThePrinterInCartOrderAndARefusingPrinterSaysSo) {
  GTEST_SKIP() << "the core library is not built here";
}
TEST(KitchenChitsRealCore, AParkedWalkInCartResumedPrintsALinesChitTheCoresBytes) {
  GTEST_SKIP() << "the core library is not built here";
}
#endif

}  // namespace
}  // namespace velto::ui::order
