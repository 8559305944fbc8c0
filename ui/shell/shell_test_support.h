// The shell's tests on the scripted fake core (ui/testing/scripted_core.h): the core started on it,
// replies of records by function number, and the program's own shell in a window driven by taps.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QPoint>
#include <QPointF>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSize>
#include <QString>
#include <QTest>
#include <QTime>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

#include "core_bridge/core_bridge.h"
#include "core_bridge/gen/api_functions.h"
#include "core_bridge/gen/records.h"
#include "core_bridge/testing/bridge_test_support.h"
#include "core_bridge/velto_core_start.h"
#include "core_bridge/wire.h"
#include "frame/timer_source.h"
#include "scripted_core.h"
#include "shell/ready_scope.h"
#include "ui_test_support.h"

namespace velto::ui::shell::testing {

// Function numbers the shell calls.
namespace fn = core_bridge::fn;

using ::velto::ui::testing::ok;

// The program's frame as a test window: the shell and its route host over the scope container
// the test gives (no sign-in or kitchen screens: the scripted core is signed in already).
inline constexpr const char* kRouteHostWindow = R"(
import QtQuick
import QtQuick.Window
import Velto.DesignSystem
import Velto.Shell
Window {
    id: frame
    required property ScopeContainer container
    visible: true
    VeltoShell {
        anchors.fill: parent
        RouteHost {
            anchors.fill: parent
            container: frame.container
            loginScreen: Component { Item {} }
            kitchenAccountScreen: Component { Item {} }
        }
    }
}
)";

// Which items a search by object name may answer: any, only a shown one, or only one whose
// ancestors are all shown too.
enum class Shown { any, self, subtree };

// The first item named `name` at or under `item`, depth first.
inline QQuickItem* find_item(QQuickItem* item, const QString& name, Shown shown = Shown::any) {
  if (item == nullptr || (shown == Shown::subtree && !item->isVisible())) return nullptr;
  if (item->objectName() == name && (shown == Shown::any || item->isVisible())) return item;
  for (QQuickItem* child : item->childItems())
    if (QQuickItem* found = find_item(child, name, shown)) return found;
  return nullptr;
}
// A reply the client cannot read: the call fails without a value.
inline QByteArray broken() { return QByteArray(); }

inline core_bridge::SessionSnapshot session_of(const QString& user, const QString& name = QStringLiteral("Sara Adel")) {
  core_bridge::SessionSnapshot s;
  s.user_id = user;
  s.display_name = name;
  s.role = QStringLiteral("teller");
  s.currency_code = QStringLiteral("EGP");
  return s;
}

inline core_bridge::TillView till_of(const QString& id) {
  core_bridge::TillView t;
  t.id = id;
  t.status = QStringLiteral("open");
  t.is_open = true;
  return t;
}

// The one category of the shell's sell fixtures, "Coffee", and its latte at 45.00; the latte as a
// cart line of one.
inline core_bridge::CategoryView coffee_category() {
  core_bridge::CategoryView c;
  c.id = QStringLiteral("c1");
  c.name = QStringLiteral("Coffee");
  c.is_active = true;
  return c;
}
inline core_bridge::MenuItemView latte_item() {
  core_bridge::MenuItemView m;
  m.id = QStringLiteral("latte");
  m.name = QStringLiteral("Latte");
  m.base_price_minor = 4500;
  m.category_id = QStringLiteral("c1");
  m.is_active = true;
  m.kind = QStringLiteral("item");
  return m;
}
inline core_bridge::CartLineView latte_line() {
  core_bridge::CartLineView line;
  line.key = QStringLiteral("k1");
  line.item_id = QStringLiteral("latte");
  line.name = QStringLiteral("Latte");
  line.qty = 1;
  line.unit_price_minor = line.line_total_minor = 4500;
  line.kind = QStringLiteral("item");
  return line;
}

// The latte and 24 items after it, i01 to i24 ("Item 1" ...): a menu whose tiles fill a screen.
inline QList<core_bridge::MenuItemView> latte_and_24_items() {
  QList<core_bridge::MenuItemView> menu{latte_item()};
  for (int i = 1; i <= 24; ++i) {
    core_bridge::MenuItemView item = latte_item();
    item.id = QStringLiteral("i%1").arg(i, 2, 10, QLatin1Char('0'));
    item.name = QStringLiteral("Item %1").arg(i);
    menu.append(item);
  }
  return menu;
}

// What the core answers a load of the cart: `lines`, `totals` (by default the lines' count and
// sum) and the header `meta`.
inline core_bridge::CartView cart_view_of(const QList<core_bridge::CartLineView>& lines,
                                          std::optional<core_bridge::CartTotals> totals = {},
                                          const core_bridge::CartMeta& meta = {}) {
  core_bridge::CartView v;
  v.lines = lines;
  if (totals) {
    v.totals = *totals;
  } else {
    for (const core_bridge::CartLineView& line : lines) {
      v.totals.item_count += line.qty;
      v.totals.subtotal_minor += line.line_total_minor;
    }
    v.totals.total_minor = v.totals.subtotal_minor;
  }
  v.meta = meta;
  return v;
}

inline core_bridge::PaymentMethodView payment_method(const char* id, const char* label, bool cash) {
  core_bridge::PaymentMethodView m;
  m.id = QString::fromLatin1(id);
  m.label = QString::fromLatin1(label);
  m.is_cash = cash;
  if (!cash) m.icon = QStringLiteral("card");
  return m;
}

// The receipt of a card sale the core answers.
inline core_bridge::ReceiptView card_receipt(const char* local_id, const char* ref, qint64 total, const char* at) {
  core_bridge::ReceiptView receipt;
  receipt.local_order_id = QString::fromLatin1(local_id);
  receipt.order_ref = QString::fromLatin1(ref);
  receipt.payment_label = QStringLiteral("Card");
  receipt.total_minor = total;
  receipt.created_at = QString::fromLatin1(at);
  return receipt;
}

inline core_bridge::CustomerView mona() {
  core_bridge::CustomerView c;
  c.id = QStringLiteral("c2");
  c.name = QStringLiteral("Mona Hassan");
  c.phone = QStringLiteral("+201001234567");
  return c;
}

// A teller's sale as the scripted core answers it: the teller's own till open, the menu of "Coffee"
// with its latte, the walk-in cart holding one latte (45.00), no held orders, bills or floor; the
// charge's reads (cash and card, no discount presets, 45.00 due), the branch's loyalty programme
// on, Mona found by any search, and a printer brand without a printer (nothing prints).
inline void script_a_tellers_sale(const ::velto::ui::testing::ScriptedCore& fake) {
  namespace fn = core_bridge::fn;
  fake.reply_to(fn::own_open_till, ok(std::optional<core_bridge::TillView>(till_of(QStringLiteral("till-1")))));
  fake.answer(fn::can, true);
  fake.answer(fn::list_categories, QList<core_bridge::CategoryView>{coffee_category()});
  fake.answer(fn::list_menu_items, QList<core_bridge::MenuItemView>{latte_item()});
  fake.answer(fn::list_item_modifier_groups, QList<core_bridge::ModifierGroupView>{});
  fake.answer(fn::list_item_addons, QList<core_bridge::ItemAddonView>{});
  core_bridge::CartTotals totals;
  totals.item_count = 1;
  totals.subtotal_minor = totals.total_minor = 4500;
  fake.answer(fn::cart_view, cart_view_of({latte_line()}, totals));
  fake.answer(fn::cart_totals, totals);  // the checkout's own read
  fake.answer(fn::cart_meta, core_bridge::CartMeta{});
  fake.answer(fn::list_open_tickets, QList<core_bridge::TicketView>{});
  fake.answer(fn::list_drafts, QList<core_bridge::DraftView>{});
  fake.answer(fn::floor_layout, core_bridge::FloorLayoutView{});
  fake.answer(fn::available_payment_methods, QList<core_bridge::PaymentMethodView>{
                                                 payment_method("cash", "Cash", true), payment_method("card", "Card", false)});
  fake.answer(fn::org_logo_local_path, std::optional<QString>());
  fake.answer(fn::list_discounts, QList<core_bridge::DiscountView>{});
  fake.answer(fn::cart_discount_id, std::optional<QString>());
  fake.answer(fn::cart_discount, core_bridge::CartDiscountView{});
  fake.answer(fn::cart_reward_lines, QList<core_bridge::RewardLineInput>{});
  core_bridge::TenderSummaryView tender;
  tender.due_minor = tender.cash_due_minor = 4500;
  tender.due_label_key = QStringLiteral("order.total");
  tender.change_is_final = true;
  fake.answer(fn::tender_summary, tender);
  core_bridge::LoyaltyProgrammeView programme;
  programme.enabled = true;
  programme.mode = QStringLiteral("points");
  programme.program_name = QStringLiteral("Stars");
  fake.answer(fn::loyalty_settings, programme);
  fake.answer(fn::search_customers, QList<core_bridge::CustomerView>{mona()});
  fake.answer(fn::customer_by_id, std::optional<core_bridge::CustomerView>(mona()));
  core_bridge::DeviceConfigView device;
  device.printer_brand = QStringLiteral("epson");
  fake.answer(fn::device_config, device);
}

// The bill of T3 as the core lists it: a 12 % service charge on what stands of its two lines,
// Mixed grill 85.00 and Molokhia 35.00 (voided or not), VAT 14 % inside.
inline core_bridge::TicketView t3_bill(bool molokhia_voided) {
  core_bridge::TicketLineView grill;
  grill.id = QStringLiteral("5b0c7a12-9d3e-4f61-8a2b-3c4d5e6f7a81");
  grill.name = QStringLiteral("Mixed grill");
  grill.qty = 1;
  grill.line_total_minor = 8500;
  grill.round_number = 1;
  grill.round_fired_at = QStringLiteral("2026-03-01T09:05:00Z");
  core_bridge::TicketLineView molokhia = grill;
  molokhia.id = QStringLiteral("6c1d8b23-ae4f-4072-9b3c-4d5e6f7a8b92");
  molokhia.name = QStringLiteral("Molokhia");
  molokhia.line_total_minor = 3500;
  molokhia.voided = molokhia_voided;
  core_bridge::TicketView t;
  t.id = QStringLiteral("3f2e1d0c-4b5a-4687-9a8b-7c6d5e4f3a21");
  t.ticket_ref = QStringLiteral("T3-0001");
  t.status = QStringLiteral("open");
  t.opened_by_name = QStringLiteral("Youssef");
  t.guest_count = 2;
  t.opened_at = QStringLiteral("2026-03-01T09:00:00Z");
  t.items = {grill, molokhia};
  t.subtotal = molokhia_voided ? 8500 : 12000;
  core_bridge::TicketBillView bill;
  bill.subtotal = t.subtotal;
  bill.service_charge = molokhia_voided ? 1020 : 1440;
  bill.total = bill.subtotal + bill.service_charge;  // 95.20, or 134.40
  bill.tax = molokhia_voided ? 1169 : 1651;
  bill.tax_rate = 0.14;
  bill.service_charge_rate = 0.12;
  bill.tax_inclusive = true;
  t.bill = bill;
  return t;
}

inline core_bridge::TenderSummaryView bill_tender(qint64 total, qint64 split_remaining) {
  core_bridge::TenderSummaryView t;
  t.due_minor = t.cash_due_minor = total;
  t.split_remaining_minor = split_remaining;
  t.due_label_key = QStringLiteral("order.total");
  t.change_is_final = true;
  return t;
}

// T3's bill open and charged from the queue (its reward lines, no split, 134.40 due, quick cash of
// 150 and 200), its settlement queued: no receipt to print.
inline void script_t3_bill(const ::velto::ui::testing::ScriptedCore& fake) {
  namespace fn = core_bridge::fn;
  fake.answer(fn::list_open_tickets, QList<core_bridge::TicketView>{t3_bill(false)});
  fake.answer(fn::ticket_reward_lines, QList<core_bridge::RewardLineInput>{});
  fake.answer(fn::split_auto_fill, std::optional<core_bridge::CheckoutSplit>());
  fake.answer(fn::tender_summary, bill_tender(13440, 0));
  fake.answer(fn::cash_quick_tenders, QList<core_bridge::CashQuickTenderView>{{15000, QStringLiteral("150")},
                                                                               {20000, QStringLiteral("200")}});
  fake.answer(fn::settle_ticket, std::optional<QString>());
}

// The fake core loaded and started (handle 7); a signed-in teller at the order route, no lock,
// no own till, by default.
class ShellCoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core_bridge::VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
    core = fake.start_core();
    ASSERT_TRUE(core.valid());
    fake.reply_to(fn::till_lock, ok(core_bridge::TillLockView{}));
    fake.reply_to(fn::own_open_till, ok(std::optional<core_bridge::TillView>{}));
    fake.reply_to(fn::app_route, ok(core_bridge::CoreEnums::AppRoute::Order));
    fake.reply_to(fn::current_session, ok(std::optional<core_bridge::SessionSnapshot>(session_of("u1"))));
  }
  void TearDown() override {
    core_bridge::VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
  }

  ::velto::ui::testing::ScriptedCore fake;
  core_bridge::CoreHandle core;
};

// The program's own scope and shell in a window (`kRouteHostWindow`), on the tab asked for, driven
// as a person drives it: by taps at the middle of items found by object name once they came to
// rest. A teller's shell, or a waiter's (who takes no money); at 09:30 UTC on 1 March 2026. The
// animations run on real time, or on a manual clock that every wait moves 16 ms a round once
// `use_manual_clock` gave one.
class ShellWindowTest : public ShellCoreTest {
 protected:
  void TearDown() override {
    close_shell();
    ShellCoreTest::TearDown();
  }
  void use_manual_clock() { clock = std::make_unique<ManualAnimationClock>(); }
  // The window and the scope gone, as when the program's signed-in frame ends.
  void close_shell() {
    host.reset();
    window = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    scope.reset();
  }
  // The shell in a window of `size` on `tab`, once `screen` shows; a shell already shown goes first.
  QQuickItem* open_tab(const char* tab, const char* screen, bool waiter = false, QSize size = {1280, 800}) {
    close_shell();
    fake.answer(core_bridge::fn::can, !waiter);
    scope = std::make_unique<ReadyScope>();
    ReadyScope::Config config;
    config.core = core;
    config.timers = &timers;
    config.clock = [] { return QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC); };
    config.capabilities = [waiter](const core_bridge::CoreHandle&) -> CapabilityTest {
      return [waiter](const QString& capability) {
        return !waiter || (capability != QStringLiteral("payments.take") && capability != QStringLiteral("till.open"));
      };
    };
    scope->start_with(config);
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData(kRouteHostWindow, QUrl::fromLocalFile(QStringLiteral("/shell_window_test.qml")));
    host.reset(component.createWithInitialProperties({{QStringLiteral("container"), QVariant::fromValue(scope->container())}}));
    if (!host) {
      ADD_FAILURE() << component.errorString().toStdString();
      return nullptr;
    }
    window = qobject_cast<QQuickWindow*>(host.get());
    window->resize(size);
    QQuickItem* shell = wait_for(QStringLiteral("role-shell"));
    if (!shell) return nullptr;
    QQuickItem* found = nullptr;
    EXPECT_TRUE(until([&] {
      QMetaObject::invokeMethod(shell, "selectTab", Q_ARG(QVariant, QString::fromLatin1(tab)));
      return (found = shown(QString::fromLatin1(screen))) != nullptr;
    })) << screen;
    return found;
  }
  // Runs the event loop (and the manual clock, if any) until `done` holds, 30 s at most (the
  // core's answers hop through its threads, so on a loaded machine they land after any fixed
  // number of rounds); whether it does.
  bool until(const std::function<bool()>& done) {
    return QTest::qWaitFor(
        [&] {
          if (clock) clock->advance(16);
          return done();
        },
        30000);
  }
  // The item of that name on screen (it and all above it shown).
  QQuickItem* shown(const QString& name) const {
    return window ? find_item(window->contentItem(), name, Shown::subtree) : nullptr;
  }
  QQuickItem* wait_for(const QString& name) {
    QQuickItem* found = nullptr;
    EXPECT_TRUE(until([&] { return (found = shown(name)) != nullptr; })) << name.toStdString();
    return found;
  }
  bool gone(const QString& name) {
    return until([&] { return shown(name) == nullptr; });
  }
  // The middle of a shown item once it came to rest inside the window (a sheet slides in). The
  // item is looked up again at each look: a list's delegate may be made anew meanwhile.
  std::optional<QPoint> rest_point(const QString& name) {
    const std::optional<QRectF> box = rest_box(name);
    if (!box) return std::nullopt;
    return box->center().toPoint();
  }
  // The scene box of a shown item once it came to rest inside the window, enabled unless `enabled`
  // is false.
  std::optional<QRectF> rest_box(const QString& name, bool enabled = true) {
    if (!wait_for(name)) return std::nullopt;
    QQuickItem* item = nullptr;
    QRectF last(-1, -1, 0, 0);
    int still = 0;
    const bool rests = until([&] {
      item = shown(name);
      if (!item) return false;
      const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
      still = box == last ? still + 1 : 0;
      last = box;
      const QPointF at = box.center();
      return item->window() && item->isVisible() && (item->isEnabled() || !enabled) && at.x() >= 0 && at.y() >= 0 &&
             at.x() < window->width() && at.y() < window->height() && still >= 3;
    });
    EXPECT_TRUE(rests) << name.toStdString() << (item && !item->isEnabled() ? " stays disabled" : " does not come to rest");
    if (!rests) return std::nullopt;
    return last;
  }
  // A press and release at the middle of a shown item, as a finger does.
  void tap(const QString& name) {
    if (const auto at = rest_point(name)) QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, *at);
  }
  // A press held until `held` is there, then let go.
  void long_press(const QString& name, const QString& held) {
    const auto at = rest_point(name);
    if (!at) return;
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, *at);
    EXPECT_TRUE(until([&] { return shown(held) != nullptr; })) << held.toStdString();
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, *at);
  }
  void set_text(const QString& field, const QString& text) {
    QQuickItem* item = wait_for(field);
    if (item) item->setProperty("text", text);
  }

  frame::ManualTimerSource timers;
  std::unique_ptr<ReadyScope> scope;
  QQmlEngine engine;
  std::unique_ptr<QObject> host;
  QQuickWindow* window = nullptr;
  std::unique_ptr<ManualAnimationClock> clock;
};

}  // namespace velto::ui::shell::testing
