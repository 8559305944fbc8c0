// The charge as the signed-in shell runs it, on the scripted core, by taps and object names: a cart
// sale with a customer picked in the sheet sends their name, its discount preset named with its
// figure reads the figure once, and its done card adds points for the sale; an online order charged
// from the queue with a customer picked in the sheet is given that customer once it is finalised,
// and its card offers the points too; the sell screen's kitchen chits open their previews, whose
// send goes through the scope's printer.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <functional>
#include <memory>

#include "checkout/charge_desk.h"
#include "design_system/motion.h"
#include "design_system/toasts.h"
#include "frame/timer_source.h"
#include "shell/ready_scope.h"
#include "shell/shell_test_support.h"

namespace velto::ui::shell {
namespace checkout_routes_test {

namespace cb = core_bridge;
using ::velto::ui::testing::ok;

namespace f {
constexpr int attach_customer = 14;
constexpr int available_payment_methods = 16;
constexpr int can = 23;
constexpr int cart_applied_deals = 34;
constexpr int cart_change = 104;
constexpr int cart_deal_suggestions = 44;
constexpr int cart_discount = 45;
constexpr int cart_discount_id = 46;
constexpr int cart_kitchen_chit = 47;
constexpr int cart_line_chit = 49;
constexpr int cart_lines = 51;
constexpr int cart_meta = 53;
constexpr int cart_reward_lines = 60;
constexpr int cart_totals = 69;
constexpr int checkout = 77;
constexpr int classify_loyalty_input = 78;
constexpr int customer_by_id = 101;
constexpr int delivery_finalize = 112;
constexpr int delivery_settings = 117;
constexpr int device_config = 119;
constexpr int floor_layout = 128;
constexpr int list_categories = 164;
constexpr int list_delivery_orders = 165;
constexpr int list_discounts = 167;
constexpr int list_drafts = 168;
constexpr int list_item_addons = 169;
constexpr int list_item_modifier_groups = 170;
constexpr int list_menu_items = 171;
constexpr int list_open_tickets = 172;
constexpr int loyalty_award = 186;
constexpr int loyalty_settings = 191;
constexpr int order_receipt_view = 202;
constexpr int org_logo_local_path = 203;
constexpr int search_customers = 254;
constexpr int take_deal_notices = 292;
constexpr int take_staff_drink_notices = 294;
constexpr int tender_summary = 295;
}  // namespace f

// Runs the event loop until `done` holds, 30 s at most (the core's answers hop through its threads,
// so on a loaded machine they land after any fixed number of event rounds); whether it does.
bool until(const std::function<bool()>& done) { return QTest::qWaitFor(done, 30000); }

QQuickItem* find_item(QQuickItem* item, const QString& name) {
  return shell::testing::find_item(item, name, shell::testing::Shown::subtree);
}

cb::PaymentMethodView method(const char* id, const char* label, bool cash) {
  cb::PaymentMethodView m;
  m.id = QString::fromLatin1(id);
  m.label = QString::fromLatin1(label);
  m.is_cash = cash;
  if (!cash) m.icon = QStringLiteral("card");
  return m;
}

cb::CustomerView mona() {
  cb::CustomerView c;
  c.id = QStringLiteral("c2");
  c.name = QStringLiteral("Mona Hassan");
  c.phone = QStringLiteral("+201001234567");
  return c;
}

cb::ChitLineView chit_line(const char* text, bool large = false) {
  cb::ChitLineView l;
  l.text = QString::fromUtf8(text);
  l.large = large;
  l.bold = large;
  return l;
}

class CheckoutThroughTheShell : public testing::ShellCoreTest {
 protected:
  void SetUp() override {
    ShellCoreTest::SetUp();
    Motion::instance()->setChoice(QStringLiteral("reduced"));
    // The teller's own till is open.
    fake.reply_to(shell::testing::fn::own_open_till,
                  ok(std::optional<cb::TillView>(shell::testing::till_of(QStringLiteral("till-1")))));
    fake.answer(f::can, true);
    cb::CategoryView coffee;
    coffee.id = QStringLiteral("c1");
    coffee.name = QStringLiteral("Coffee");
    coffee.is_active = true;
    fake.answer(f::list_categories, QList<cb::CategoryView>{coffee});
    cb::MenuItemView latte;
    latte.id = QStringLiteral("latte");
    latte.name = QStringLiteral("Latte");
    latte.base_price_minor = 4500;
    latte.category_id = QStringLiteral("c1");
    latte.is_active = true;
    latte.kind = QStringLiteral("item");
    fake.answer(f::list_menu_items, QList<cb::MenuItemView>{latte});
    fake.answer(f::list_item_modifier_groups, QList<cb::ModifierGroupView>{});
    fake.answer(f::list_item_addons, QList<cb::ItemAddonView>{});
    cb::CartLineView line;
    line.key = QStringLiteral("k1");
    line.item_id = QStringLiteral("latte");
    line.name = QStringLiteral("Latte");
    line.qty = 1;
    line.unit_price_minor = line.line_total_minor = 4500;
    line.kind = QStringLiteral("item");
    fake.answer(f::cart_lines, QList<cb::CartLineView>{line});
    cb::CartTotals totals;
    totals.item_count = 1;
    totals.subtotal_minor = totals.total_minor = 4500;
    fake.answer(f::cart_totals, totals);
    fake.answer(f::cart_meta, cb::CartMeta{});
    fake.answer(f::take_deal_notices, QList<QString>{});
    fake.answer(f::take_staff_drink_notices, QList<QString>{});
    fake.answer(f::cart_deal_suggestions, QList<cb::DealSuggestion>{});
    fake.answer(f::cart_applied_deals, QList<cb::AppliedDealView>{});
    fake.answer(f::list_open_tickets, QList<cb::TicketView>{});
    fake.answer(f::list_drafts, QList<cb::DraftView>{});
    fake.answer(f::floor_layout, cb::FloorLayoutView{});
    // The charge sheet's reads: two methods, no discount presets, the cart's totals.
    fake.answer(f::available_payment_methods,
                QList<cb::PaymentMethodView>{method("cash", "Cash", true), method("card", "Card", false)});
    fake.answer(f::org_logo_local_path, std::optional<QString>());
    fake.answer(f::list_discounts, QList<cb::DiscountView>{});
    fake.answer(f::cart_discount_id, std::optional<QString>());
    fake.answer(f::cart_discount, cb::CartDiscountView{});
    fake.answer(f::cart_reward_lines, QList<cb::RewardLineInput>{});
    cb::TenderSummaryView tender;
    tender.due_minor = tender.cash_due_minor = 4500;
    tender.due_label_key = QStringLiteral("order.total");
    tender.change_is_final = true;
    fake.answer(f::tender_summary, tender);
    // The branch's loyalty programme is on.
    cb::LoyaltyProgrammeView programme;
    programme.enabled = true;
    programme.mode = QStringLiteral("points");
    programme.program_name = QStringLiteral("Stars");
    fake.answer(f::loyalty_settings, programme);
    fake.answer(f::search_customers, QList<cb::CustomerView>{mona()});
    fake.answer(f::customer_by_id, std::optional<cb::CustomerView>(mona()));
    // A printer brand and no printer: the chits are made for the brand, and nothing prints.
    cb::DeviceConfigView device;
    device.printer_brand = QStringLiteral("epson");
    fake.answer(f::device_config, device);
  }
  void TearDown() override {
    for (int i = 0; i < 8 && AppToastNotifier::instance()->current(); ++i)
      AppToastNotifier::instance()->dismiss(AppToastNotifier::instance()->current()->id);
    host.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    scope.reset();
    ShellCoreTest::TearDown();
  }
  // The program's own scope and shell in a tablet's window, on the tab asked for.
  QQuickItem* open_tab(const char* tab, const char* screen) {
    scope = std::make_unique<ReadyScope>();
    ReadyScope::Config config;
    config.core = core;
    config.timers = &timers;
    config.clock = [] { return QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC); };
    config.capabilities = [](const cb::CoreHandle&) -> CapabilityTest { return [](const QString&) { return true; }; };
    scope->start_with(config);
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData(shell::testing::kRouteHostWindow, QUrl::fromLocalFile(QStringLiteral("/checkout_routes_test.qml")));
    host.reset(component.createWithInitialProperties({{QStringLiteral("container"), QVariant::fromValue(scope->container())}}));
    if (!host) {
      ADD_FAILURE() << component.errorString().toStdString();
      return nullptr;
    }
    window = qobject_cast<QQuickWindow*>(host.get());
    window->resize(1280, 800);
    QQuickItem* shell = wait_for(QStringLiteral("role-shell"));
    if (!shell) return nullptr;
    QQuickItem* found = nullptr;
    EXPECT_TRUE(until([&] {
      QMetaObject::invokeMethod(shell, "selectTab", Q_ARG(QVariant, QString::fromLatin1(tab)));
      return (found = find_item(window->contentItem(), QString::fromLatin1(screen))) != nullptr;
    })) << screen;
    return found;
  }
  QQuickItem* shown(const QString& name) const { return find_item(window->contentItem(), name); }
  QQuickItem* wait_for(const QString& name) {
    QQuickItem* found = nullptr;
    EXPECT_TRUE(until([&] { return (found = shown(name)) != nullptr; })) << name.toStdString();
    return found;
  }
  bool gone(const QString& name) {
    return until([&] { return shown(name) == nullptr; });
  }
  // The middle of a shown item once it came to rest inside the window (a sheet slides in).
  // The item is looked up again at each look: a list's delegate may be made anew meanwhile.
  std::optional<QPoint> rest_point(const QString& name) {
    if (!wait_for(name)) return std::nullopt;
    QQuickItem* item = nullptr;
    QPointF last(-1, -1);
    int still = 0;
    const bool rests = until([&] {
      item = shown(name);
      if (!item) return false;
      const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
      still = at == last ? still + 1 : 0;
      last = at;
      return item->window() && item->isVisible() && item->isEnabled() && at.x() >= 0 && at.y() >= 0 &&
             at.x() < window->width() && at.y() < window->height() && still >= 3;
    });
    EXPECT_TRUE(rests) << name.toStdString() << (item && !item->isEnabled() ? " stays disabled" : " does not come to rest");
    if (!rests) return std::nullopt;
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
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
  checkout::ChargeSheet* charge_sheet() const {
    checkout::ChargeDesk* desk = scope->container()->charge();
    return desk ? desk->sheet() : nullptr;
  }
  // The charge sheet open and read.
  bool sheet_loaded() {
    return until([&] { return charge_sheet() && charge_sheet()->loaded() && shown(QStringLiteral("charge-charge")); });
  }
  // Picks Mona in the customer sheet the charge sheet's customer row opens.
  void pick_customer() {
    tap(QStringLiteral("charge-customer"));
    ASSERT_TRUE(wait_for(QStringLiteral("customer-sheet")));
    set_text(QStringLiteral("customer-search"), QStringLiteral("Mona"));
    tap(QStringLiteral("customer-tile-0"));
    ASSERT_TRUE(gone(QStringLiteral("customer-sheet")));
    ASSERT_TRUE(until([&] {
      const QQuickItem* row = shown(QStringLiteral("charge-customer"));
      return row && row->property("value").toString() == QStringLiteral("Mona Hassan");
    }));
  }
  QStringList toasts() const {
    QStringList out;
    for (const ToastData& t : fake.feedback()->toasts()) out.append(t.message);
    return out;
  }

  frame::ManualTimerSource timers;
  std::unique_ptr<ReadyScope> scope;
  QQmlEngine engine;
  std::unique_ptr<QObject> host;
  QQuickWindow* window = nullptr;
};

// The walk-in cart charged from the sell screen's Charge with Mona picked in the sheet: the sale
// sends her name with her id; the cart's preset "Staff 10%" reads its figure once, at the foot and
// on the sheet; the done card's "Add points" opens the award sheet, whose look-up by phone gives
// the points for this sale.
TEST_F(CheckoutThroughTheShell, ACartSaleCarriesThePickedCustomersNameAndItsCardAddsPoints) {
  cb::DiscountView staff;
  staff.id = QStringLiteral("d10");
  staff.name = QStringLiteral("Staff 10%");
  staff.dtype = QStringLiteral("percentage");
  staff.value = 0.10;
  staff.is_active = true;
  fake.answer(f::list_discounts, QList<cb::DiscountView>{staff});
  cb::CartDiscountView preset;
  preset.kind = QStringLiteral("preset");
  preset.preset_id = staff.id;
  fake.answer(f::cart_discount, preset);
  fake.answer(f::cart_discount_id, std::optional<QString>(staff.id));
  cb::CartTotals totals;
  totals.item_count = 1;
  totals.subtotal_minor = 4500;
  totals.discount_minor = 450;
  totals.total_minor = 4050;
  fake.answer(f::cart_totals, totals);
  cb::ReceiptView receipt;
  receipt.local_order_id = QStringLiteral("L-7f3a9c21-0001");
  receipt.order_ref = QStringLiteral("CAI-0301-12");
  receipt.order_number = 12;
  receipt.payment_label = QStringLiteral("Card");
  receipt.total_minor = 4500;
  receipt.customer_name = QStringLiteral("Mona Hassan");
  receipt.created_at = QStringLiteral("2026-03-01T09:30:00Z");
  fake.answer(f::checkout, receipt);
  ASSERT_TRUE(open_tab("sell", "screen-sell"));

  QQuickItem* foot = wait_for(QStringLiteral("cart-discount-label"));
  ASSERT_TRUE(foot);
  EXPECT_TRUE(until([&] { return foot->property("text").toString().endsWith(QStringLiteral(" · Staff 10%")); }))
      << foot->property("text").toString().toStdString();
  tap(QStringLiteral("cart-cta"));
  ASSERT_TRUE(sheet_loaded());
  QQuickItem* discount = wait_for(QStringLiteral("charge-discount"));
  ASSERT_TRUE(discount);
  // The cart's discount is read after the sheet's first figures.
  EXPECT_TRUE(until([&] { return discount->property("value").toString().startsWith(QStringLiteral("Staff 10% \u00b7 \u2212")); }))
      << discount->property("value").toString().toStdString();

  pick_customer();
  tap(QStringLiteral("charge-method-card"));
  tap(QStringLiteral("charge-charge"));
  ASSERT_TRUE(until([&] { return fake.calls_of(f::checkout) == 1; }));
  const QVariantMap input = fake.last(f::checkout).arg(QStringLiteral("input")).toMap();
  EXPECT_EQ(input.value(QStringLiteral("customer_id")).toString().toStdString(), "c2");
  EXPECT_EQ(input.value(QStringLiteral("customer_name")).toString().toStdString(), "Mona Hassan");

  // The done card, with no printer kept open: "Add points" opens the sheet for this sale.
  ASSERT_TRUE(wait_for(QStringLiteral("done-card")));
  tap(QStringLiteral("done-add-points"));
  ASSERT_TRUE(wait_for(QStringLiteral("loyalty-award-input")));
  EXPECT_EQ(fake.calls_of(f::loyalty_award), 0) << "no member at checkout: the sheet asks for one";
  cb::LoyaltyScanInput phone;
  phone.kind = QStringLiteral("phone");
  phone.value = QStringLiteral("+201001234567");
  fake.answer(f::classify_loyalty_input, phone);
  cb::LoyaltyMemberView member;
  member.name = QStringLiteral("Mona Hassan");
  member.mode = QStringLiteral("points");
  member.balance = 262;
  cb::LoyaltyAwardOutcome awarded;
  awarded.member = member;
  awarded.points_awarded = 12;
  fake.answer(f::loyalty_award, awarded);
  tap(QStringLiteral("loyalty-switch"));
  set_text(QStringLiteral("loyalty-phone"), QStringLiteral("01001234567"));
  tap(QStringLiteral("loyalty-look-up"));
  ASSERT_TRUE(until([&] { return fake.calls_of(f::loyalty_award) == 1; }));
  const auto award = fake.last(f::loyalty_award);
  EXPECT_TRUE(award.args.value(0).isNull()) << "no order id yet";
  EXPECT_EQ(award.args.value(1).toString(), receipt.local_order_id);
  EXPECT_EQ(award.args.value(2).toString(), receipt.created_at);
  EXPECT_EQ(award.args.value(4).toString(), phone.value);
  QQuickItem* detail = wait_for(QStringLiteral("loyalty-award-detail"));
  ASSERT_TRUE(detail);
  EXPECT_TRUE(detail->property("text").toString().contains(QStringLiteral("262"))) << detail->property("text").toString().toStdString();
  EXPECT_TRUE(shown(QStringLiteral("done-card"))) << "the card stays under the sheet";
}

// A pickup order ready to charge, charged from the queue's online orders with Mona picked in the
// sheet: the order is finalised, then the sale it became is given Mona; its card offers the
// points, the branch's programme being on.
TEST_F(CheckoutThroughTheShell, AnOnlineOrdersPickedCustomerIsAttachedToItsSaleOnceFinalised) {
  cb::DeliveryOrderView order;
  order.id = QStringLiteral("d-1");
  order.channel = QStringLiteral("pickup");
  order.status = QStringLiteral("confirmed");
  order.customer_name = QStringLiteral("Salma");
  order.total_minor = order.subtotal_minor = 9000;
  order.line_count = 1;
  order.created_at = QStringLiteral("2026-03-01T09:00:00Z");
  fake.answer(f::list_delivery_orders, QList<cb::DeliveryOrderView>{order});
  fake.answer(f::delivery_settings, cb::DeliverySettingsView{});
  cb::DeliveryFinalizeView finalised;
  finalised.order_id = QStringLiteral("o-9");
  fake.answer(f::delivery_finalize, finalised);
  fake.answer(f::attach_customer, true);
  cb::ReceiptView receipt;
  receipt.local_order_id = QStringLiteral("L-o9");
  receipt.order_ref = QStringLiteral("CAI-0301-13");
  receipt.payment_label = QStringLiteral("Card");
  receipt.total_minor = 9000;
  receipt.created_at = QStringLiteral("2026-03-01T09:31:00Z");
  fake.answer(f::order_receipt_view, receipt);
  QQuickItem* queue = open_tab("queue", "screen-queue");
  ASSERT_TRUE(queue);
  tap(QStringLiteral("queue-segment-online"));
  tap(QStringLiteral("queue-primary-d-1"));
  ASSERT_TRUE(sheet_loaded());
  EXPECT_EQ(charge_sheet()->target_kind(), QStringLiteral("online"));

  pick_customer();
  tap(QStringLiteral("charge-method-card"));
  tap(QStringLiteral("charge-charge"));
  ASSERT_TRUE(wait_for(QStringLiteral("done-card")));
  EXPECT_TRUE(wait_for(QStringLiteral("done-add-points")));
  ASSERT_EQ(fake.calls_of(f::delivery_finalize), 1);
  ASSERT_TRUE(until([&] { return fake.calls_of(f::attach_customer) == 1; })) << "the picked customer is told";
  const auto attach = fake.last(f::attach_customer);
  EXPECT_LT(fake.last(f::delivery_finalize).index, attach.index) << "told once the order is final";
  EXPECT_EQ(attach.args.value(0).toString(), QStringLiteral("o-9"));
  EXPECT_EQ(attach.args.value(1).toString(), QStringLiteral("c2"));
}

// A line's long press opens its kitchen sheet, whose "Preview" shows the line's chit on paper; the
// whole cart's chit button previews the cart's on a long press. The preview's send goes to the
// scope's printer (none is set up here, and the toast says so).
TEST_F(CheckoutThroughTheShell, TheSellScreensKitchenChitsOpenTheirPreviewsWhoseSendPrints) {
  cb::CartLineChit line_chit;
  line_chit.lines = {chit_line("KITCHEN", true), chit_line("1 x Latte")};
  fake.answer(f::cart_line_chit, line_chit);
  cb::CartKitchenChit cart_chit;
  cart_chit.lines = {chit_line("WHOLE CART", true), chit_line("1 x Latte"), chit_line("No sugar")};
  fake.answer(f::cart_kitchen_chit, cart_chit);
  ASSERT_TRUE(open_tab("sell", "screen-sell"));

  long_press(QStringLiteral("line-edit-latte"), QStringLiteral("row-kitchen-sheet"));
  tap(QStringLiteral("row-kitchen-preview"));
  ASSERT_TRUE(wait_for(QStringLiteral("chit-sheet")));
  ASSERT_TRUE(gone(QStringLiteral("row-kitchen-sheet")));
  EXPECT_EQ(fake.last(f::cart_line_chit).args.value(1).toString(), QStringLiteral("k1"));
  QQuickItem* first = wait_for(QStringLiteral("chit-line-1"));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->property("text").toString(), QStringLiteral("1 x Latte"));
  tap(QStringLiteral("preview-print"));
  EXPECT_TRUE(until([&] { return toasts().contains(QStringLiteral("printing.no_printer")); })) << toasts().join(" | ").toStdString();
  tap(QStringLiteral("preview-done"));
  ASSERT_TRUE(gone(QStringLiteral("chit-sheet")));

  long_press(QStringLiteral("cart-kitchen-chit"), QStringLiteral("chit-sheet"));
  QQuickItem* whole = wait_for(QStringLiteral("chit-line-2"));
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->property("text").toString(), QStringLiteral("No sugar"));
  EXPECT_EQ(fake.calls_of(f::cart_kitchen_chit), 1);
}

// The done card leaves the sell screen usable: a tap on a tile beside it, or as it rises away
// after "New sale", is the tile's (the card goes, the item is added). A dialog's taps never reach
// the tile (order/qml_tests/tst_order_under_overlay.qml).
TEST_F(CheckoutThroughTheShell, ATileTappedBesideTheDoneCardOrAsItLeavesAddsItsItem) {
  // The card rises away over its own time, as a person sees it.
  Motion::instance()->setChoice(QStringLiteral("full"));
  cb::ReceiptView receipt;
  receipt.local_order_id = QStringLiteral("L-7f3a9c21-0001");
  receipt.order_ref = QStringLiteral("CAI-0301-12");
  receipt.order_number = 12;
  receipt.payment_label = QStringLiteral("Card");
  receipt.total_minor = 4500;
  receipt.created_at = QStringLiteral("2026-03-01T09:30:00Z");
  fake.answer(f::checkout, receipt);
  fake.answer(f::cart_change, cb::CartView{});
  ASSERT_TRUE(open_tab("sell", "screen-sell"));
  const std::optional<QPoint> tile = rest_point(QStringLiteral("tile-latte"));
  ASSERT_TRUE(tile);
  for (const bool new_sale : {false, true}) {
    SCOPED_TRACE(new_sale ? "as the card leaves after New sale" : "beside the card");
    tap(QStringLiteral("cart-cta"));
    ASSERT_TRUE(sheet_loaded());
    const int adds = fake.calls_of(f::cart_change);
    tap(QStringLiteral("charge-method-card"));
    tap(QStringLiteral("charge-charge"));
    ASSERT_TRUE(wait_for(QStringLiteral("done-card")));
    if (new_sale) {
      const std::optional<QPoint> at = rest_point(QStringLiteral("done-new-sale"));
      ASSERT_TRUE(at);
      QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, *at);
      ASSERT_TRUE(shown(QStringLiteral("done-card"))) << "the card has its exit to play";
    }
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, *tile);
    EXPECT_TRUE(until([&] { return fake.calls_of(f::cart_change) == adds + 1; })) << "the tile's tap was lost";
    EXPECT_TRUE(gone(QStringLiteral("done-card")));
  }
}

}  // namespace checkout_routes_test
}  // namespace velto::ui::shell
