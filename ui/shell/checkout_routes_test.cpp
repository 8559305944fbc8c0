// The charge as the signed-in shell runs it, on the scripted core, by taps and object names: a cart
// sale with a customer picked in the sheet sends their name, its discount preset named with its
// figure reads the figure once, and its done card adds points for the sale; an online order charged
// from the queue with a customer picked in the sheet is given that customer once it is finalised,
// and its card offers the points too; the sell screen's kitchen chits open their previews, whose
// send goes through the scope's printer, on the sell pages a bill and the Bills tab push too; the
// customer on the walk-in cart, as the core holds it when Charge is tapped, is the sale's. A table's
// bill charged from the queue follows its bill as another terminal changes it, and says so when a
// refusal came of that; a quick cash tile only tenders. An online order arriving leaves the order in
// the pane where it is. After "New sale" a tap is taken whatever its time.
#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QScopeGuard>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "checkout/charge_sheet.h"
#include "core_bridge/gen/api_functions.h"
#include "checkout/charge_desk.h"
#include "design_system/motion.h"
#include "design_system/texts.h"
#include "design_system/toasts.h"
#include "frame/timer_source.h"
#include "order/cart_notifier.h"
#include "shell/ready_scope.h"
#include "screen_references.h"
#include "shell/shell_test_support.h"
#include "watch/view_ticks.h"

namespace velto::ui::shell {
namespace checkout_routes_test {

namespace cb = core_bridge;
using ::velto::ui::testing::ok;
using shell::testing::bill_tender;
using shell::testing::card_receipt;
using shell::testing::cart_view_of;
using shell::testing::t3_bill;
using shell::testing::latte_line;
using shell::testing::mona;

namespace f {
constexpr int approve_bill_discount = ::velto::ui::core_bridge::fn::approve_bill_discount;
constexpr int attach_customer = ::velto::ui::core_bridge::fn::attach_customer;
constexpr int available_payment_methods = ::velto::ui::core_bridge::fn::available_payment_methods;
constexpr int can = ::velto::ui::core_bridge::fn::can;
constexpr int cart_applied_deals = ::velto::ui::core_bridge::fn::cart_applied_deals;
constexpr int cart_change = ::velto::ui::core_bridge::fn::cart_change;
constexpr int cart_deal_suggestions = ::velto::ui::core_bridge::fn::cart_deal_suggestions;
constexpr int cart_kitchen_note = ::velto::ui::core_bridge::fn::cart_kitchen_note;
constexpr int cart_discount = ::velto::ui::core_bridge::fn::cart_discount;
constexpr int cart_discount_id = ::velto::ui::core_bridge::fn::cart_discount_id;
constexpr int cart_kitchen_chit = ::velto::ui::core_bridge::fn::cart_kitchen_chit;
constexpr int cart_line_chit = ::velto::ui::core_bridge::fn::cart_line_chit;
constexpr int cart_lines = ::velto::ui::core_bridge::fn::cart_lines;
constexpr int cart_meta = ::velto::ui::core_bridge::fn::cart_meta;
constexpr int cart_reward_lines = ::velto::ui::core_bridge::fn::cart_reward_lines;
constexpr int cart_totals = ::velto::ui::core_bridge::fn::cart_totals;
constexpr int cart_view = core_bridge::fn::cart_view;
constexpr int cash_quick_tenders = ::velto::ui::core_bridge::fn::cash_quick_tenders;
constexpr int checkout = ::velto::ui::core_bridge::fn::checkout;
constexpr int classify_loyalty_input = ::velto::ui::core_bridge::fn::classify_loyalty_input;
constexpr int customer_by_id = ::velto::ui::core_bridge::fn::customer_by_id;
constexpr int decide_bill_discount = ::velto::ui::core_bridge::fn::decide_bill_discount;
constexpr int delivery_finalize = ::velto::ui::core_bridge::fn::delivery_finalize;
constexpr int delivery_set_status = ::velto::ui::core_bridge::fn::delivery_set_status;
constexpr int delivery_settings = ::velto::ui::core_bridge::fn::delivery_settings;
constexpr int device_config = ::velto::ui::core_bridge::fn::device_config;
constexpr int floor_layout = ::velto::ui::core_bridge::fn::floor_layout;
constexpr int get_open_ticket = ::velto::ui::core_bridge::fn::get_open_ticket;
constexpr int list_categories = ::velto::ui::core_bridge::fn::list_categories;
constexpr int list_delivery_orders = ::velto::ui::core_bridge::fn::list_delivery_orders;
constexpr int list_discounts = ::velto::ui::core_bridge::fn::list_discounts;
constexpr int list_drafts = ::velto::ui::core_bridge::fn::list_drafts;
constexpr int list_item_addons = ::velto::ui::core_bridge::fn::list_item_addons;
constexpr int list_item_modifier_groups = ::velto::ui::core_bridge::fn::list_item_modifier_groups;
constexpr int list_menu_items = ::velto::ui::core_bridge::fn::list_menu_items;
constexpr int list_open_tickets = ::velto::ui::core_bridge::fn::list_open_tickets;
constexpr int loyalty_award = ::velto::ui::core_bridge::fn::loyalty_award;
constexpr int loyalty_settings = ::velto::ui::core_bridge::fn::loyalty_settings;
constexpr int order_receipt_view = ::velto::ui::core_bridge::fn::order_receipt_view;
constexpr int org_logo_local_path = ::velto::ui::core_bridge::fn::org_logo_local_path;
constexpr int search_customers = ::velto::ui::core_bridge::fn::search_customers;
constexpr int settle_ticket = ::velto::ui::core_bridge::fn::settle_ticket;
constexpr int split_auto_fill = ::velto::ui::core_bridge::fn::split_auto_fill;
constexpr int split_rest_here = ::velto::ui::core_bridge::fn::split_rest_here;
constexpr int take_staff_drink_notices = ::velto::ui::core_bridge::fn::take_staff_drink_notices;
constexpr int tender_summary = ::velto::ui::core_bridge::fn::tender_summary;
constexpr int ticket_reward_lines = ::velto::ui::core_bridge::fn::ticket_reward_lines;
}  // namespace f

// The catalog's "Staff 10%" preset.
cb::DiscountView staff_discount() {
  cb::DiscountView staff;
  staff.id = QStringLiteral("d10");
  staff.name = QStringLiteral("Staff 10%");
  staff.dtype = QStringLiteral("percentage");
  staff.value = 0.10;
  staff.is_active = true;
  return staff;
}

cb::ChitLineView chit_line(const char* text, bool large = false) {
  cb::ChitLineView l;
  l.text = QString::fromUtf8(text);
  l.large = large;
  l.bold = large;
  return l;
}

class CheckoutThroughTheShell : public testing::ShellWindowTest {
 protected:
  void SetUp() override {
    ShellWindowTest::SetUp();
    Motion::instance()->setChoice(QStringLiteral("reduced"));
    testing::script_a_tellers_sale(fake);
  }
  void TearDown() override {
    for (int i = 0; i < 8 && AppToastNotifier::instance()->current(); ++i)
      AppToastNotifier::instance()->dismiss(AppToastNotifier::instance()->current()->id);
    ShellWindowTest::TearDown();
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

};

// The walk-in cart charged from the sell screen's Charge with Mona picked in the sheet: the sale
// sends her name with her id; the cart's preset "Staff 10%" reads its figure once, at the foot and
// on the sheet; the done card's "Add points" opens the award sheet, whose look-up by phone gives
// the points for this sale.
TEST_F(CheckoutThroughTheShell, ACartSaleCarriesThePickedCustomersNameAndItsCardAddsPoints) {
  const cb::DiscountView staff = staff_discount();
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
  fake.answer(f::cart_view, cart_view_of({latte_line()}, totals));
  fake.answer(f::cart_totals, totals);
  cb::ReceiptView receipt = card_receipt("L-7f3a9c21-0001", "CAI-0301-12", 4500, "2026-03-01T09:30:00Z");
  receipt.order_number = 12;
  receipt.customer_name = QStringLiteral("Mona Hassan");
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
// The split's remaining amount reads as every amount does, in Arabic the number then "ج.م" (the
// core's money text), never turned round by an isolate of its own; below zero when the legs pass
// the total.
TEST_F(CheckoutThroughTheShell, TheSplitsRemainingAmountReadsAsEveryAmount) {
  const auto locale_back = qScopeGuard([] { VeltoLocale::instance()->set(QStringLiteral("en")); });
  VeltoLocale::instance()->set(QStringLiteral("ar"));
  ASSERT_TRUE(open_tab("sell", "screen-sell"));
  tap(QStringLiteral("cart-cta"));
  ASSERT_TRUE(sheet_loaded());
  cb::TenderSummaryView split;
  split.due_minor = split.cash_due_minor = 4500;
  split.due_label_key = QStringLiteral("order.total");
  split.split_remaining_minor = 1750;
  fake.answer(f::tender_summary, split);
  tap(QStringLiteral("charge-split"));
  QQuickItem* amount = wait_for(QStringLiteral("charge-split-remaining-amount"));
  ASSERT_TRUE(amount);
  // The text the person sees: the amount's shown run.
  const auto shown_text = [amount] {
    for (QQuickItem* run : amount->childItems())
      if (run->opacity() == 1 && run->property("text").isValid()) return run->property("text").toString();
    return QString();
  };
  EXPECT_TRUE(until([&] { return shown_text() == QString::fromUtf8("\u206617.50\u2069 ج.م"); }))
      << shown_text().toStdString();
  split.split_remaining_minor = -500;
  fake.answer(f::tender_summary, split);
  tap(QStringLiteral("charge-split-card"));
  for (const char c : {'5', '0'}) QTest::keyClick(window, c);
  EXPECT_TRUE(until([&] { return shown_text() == QString::fromUtf8("\u2066\u22125.00\u2069 ج.م"); }))
      << shown_text().toStdString();
}

// Which way a chevron drawn in the box `box` of the window points, as its pixels show it: its tip
// is the column of its drawn pixels furthest along the middle row from its arms' ends at the top.
// "forward" in a left-to-right layout points right, in Arabic left.
enum class Points { left, right, unknown };
Points chevron_in(const QImage& shot, const QRectF& box) {
  const QRect r = box.toAlignedRect().intersected(shot.rect());
  if (r.isEmpty()) return Points::unknown;
  const QColor ground = shot.pixelColor(r.topLeft());
  const auto ink_x = [&](int from_y, int to_y) {
    double sum = 0;
    int n = 0;
    for (int y = from_y; y < to_y; ++y)
      for (int x = r.left(); x <= r.right(); ++x) {
        const QColor c = shot.pixelColor(x, y);
        if (std::abs(c.lightness() - ground.lightness()) > 60) {
          sum += x;
          ++n;
        }
      }
    return n > 0 ? sum / n : -1.0;
  };
  const int third = r.height() / 3;
  const double arms = ink_x(r.top(), r.top() + third);
  const double tip = ink_x(r.top() + third, r.top() + 2 * third);
  if (arms < 0 || tip < 0 || std::abs(tip - arms) < 1) return Points::unknown;
  return tip > arms ? Points::right : Points::left;
}

// The charge sheet's link ("Add tip", drawn as "Use their rewards" is) and its rows point forward as
// the layout reads, by the pixels drawn: right in English, left in Arabic with the catalog's own
// words, the sheet made in English first and the language switched while the program runs.
TEST_F(CheckoutThroughTheShell, TheChargeSheetsLinksPointForwardInTheLanguageShown) {
  const auto locale_back = qScopeGuard([] {
    VeltoLocale::instance()->set(QStringLiteral("en"));
    Texts::instance()->set_provider({});
  });
  // The catalog's own words, Arabic script in Arabic.
  ASSERT_TRUE(screen_references::use_catalog_texts());
  fake.answer(f::customer_by_id, std::optional<cb::CustomerView>(mona()));
  // The chevron drawn in the item `name` (the first glyph found under it).
  const auto chevron_of = [&](const QString& name) -> std::optional<QRectF> {
    QQuickItem* item = shown(name);
    if (!item) return std::nullopt;
    std::function<QQuickItem*(QQuickItem*)> glyph = [&](QQuickItem* at) -> QQuickItem* {
      if (at->isVisible() && at->inherits("velto::ui::VeltoGlyphIcon")) return at;
      for (QQuickItem* c : at->childItems())
        if (QQuickItem* g = glyph(c)) return g;
      return nullptr;
    };
    QQuickItem* g = glyph(item);
    if (!g) return std::nullopt;
    return g->mapRectToScene(QRectF(0, 0, g->width(), g->height()));
  };
  ASSERT_TRUE(open_tab("sell", "screen-sell"));
  for (const char* language : {"en", "ar"}) {
    SCOPED_TRACE(language);
    VeltoLocale::instance()->set(QString::fromLatin1(language));
    tap(QStringLiteral("cart-cta"));
    ASSERT_TRUE(sheet_loaded());
    const Points forward = QByteArray(language) == "ar" ? Points::left : Points::right;
    for (const char* name : {"charge-tip", "charge-customer"}) {
      SCOPED_TRACE(name);
      ASSERT_TRUE(rest_box(QString::fromLatin1(name)));
      const std::optional<QRectF> box = chevron_of(QString::fromLatin1(name));
      ASSERT_TRUE(box);
      for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
      EXPECT_EQ(chevron_in(window->grabWindow(), *box), forward);
    }
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(gone(QStringLiteral("charge-charge")));
  }
}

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
  fake.answer(f::order_receipt_view, card_receipt("L-o9", "CAI-0301-13", 9000, "2026-03-01T09:31:00Z"));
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

  // Sent, the cart's notes are gone at the core: once the preview closes the panel reads them
  // again and shows none.
  fake.answer(f::cart_kitchen_note, std::optional<QString>(QStringLiteral("Less ice")));
  QMetaObject::invokeMethod(shown(QStringLiteral("screen-sell"))->property("cart").value<QObject*>(), "reload");
  tap(QStringLiteral("preview-done"));
  ASSERT_TRUE(gone(QStringLiteral("chit-sheet")));
  const int kitchen_reads = fake.calls_of(f::cart_kitchen_note);
  long_press(QStringLiteral("cart-kitchen-chit"), QStringLiteral("chit-sheet"));
  ASSERT_TRUE(wait_for(QStringLiteral("chit-line-2")));
  fake.answer(f::cart_kitchen_note, std::optional<QString>());
  tap(QStringLiteral("preview-done"));
  ASSERT_TRUE(gone(QStringLiteral("chit-sheet")));
  EXPECT_TRUE(until([&] { return fake.calls_of(f::cart_kitchen_note) > kitchen_reads; })) << "the notes are read again";
}

// The done card leaves the sell screen usable: a tap on a tile beside it, or as it rises away
// after "New sale", is the tile's (the card goes, the item is added); a tap on the rail's Orders
// as it rises away opens the orders. A dialog's taps never reach the tile
// (order/qml_tests/tst_order_under_overlay.qml).
TEST_F(CheckoutThroughTheShell, ATileTappedBesideTheDoneCardOrAsItLeavesAddsItsItem) {
  // The card rises away over its own time, as a person sees it.
  Motion::instance()->setChoice(QStringLiteral("full"));
  cb::ReceiptView receipt = card_receipt("L-7f3a9c21-0001", "CAI-0301-12", 4500, "2026-03-01T09:30:00Z");
  receipt.order_number = 12;
  fake.answer(f::checkout, receipt);
  // The tile's add: the emptied cart holds the latte again.
  fake.answer(f::cart_change, cart_view_of({latte_line()}));
  QQuickItem* shell = open_tab("sell", "screen-sell") ? shown(QStringLiteral("role-shell")) : nullptr;
  ASSERT_TRUE(shell);
  const std::optional<QPoint> tile = rest_point(QStringLiteral("tile-latte"));
  ASSERT_TRUE(tile);
  // A card sale up to its done card; with `new_sale`, its "New sale" tapped, the card still leaving.
  const auto sell_to_the_card = [&](bool new_sale) {
    tap(QStringLiteral("cart-cta"));
    ASSERT_TRUE(sheet_loaded());
    tap(QStringLiteral("charge-method-card"));
    tap(QStringLiteral("charge-charge"));
    ASSERT_TRUE(wait_for(QStringLiteral("done-card")));
    if (!new_sale) return;
    const std::optional<QPoint> at = rest_point(QStringLiteral("done-new-sale"));
    ASSERT_TRUE(at);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, *at);
    ASSERT_TRUE(shown(QStringLiteral("done-card"))) << "the card has its exit to play";
  };
  for (const bool new_sale : {false, true}) {
    SCOPED_TRACE(new_sale ? "as the card leaves after New sale" : "beside the card");
    const int adds = fake.calls_of(f::cart_change);
    ASSERT_NO_FATAL_FAILURE(sell_to_the_card(new_sale));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, *tile);
    EXPECT_TRUE(until([&] { return fake.calls_of(f::cart_change) == adds + 1; })) << "the tile's tap was lost";
    EXPECT_TRUE(gone(QStringLiteral("done-card")));
  }
  const qsizetype orders =
      shell->property("model").value<QObject*>()->property("barTabs").toStringList().indexOf(QStringLiteral("orders"));
  ASSERT_GE(orders, 0);
  const std::optional<QPoint> rail = rest_point(QStringLiteral("rail-tab-") + QString::number(orders));
  ASSERT_TRUE(rail);
  ASSERT_NO_FATAL_FAILURE(sell_to_the_card(true));
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, *rail);
  EXPECT_TRUE(until([&] { return shown(QStringLiteral("screen-orders")) != nullptr; })) << "the rail's tap was lost";
}

// After "New sale" the screen is the person's again, whatever the time since: a tap on a tile or on
// the rail's Orders 0, 120, 350 or 600 ms later is taken, as the done card rises away beside the
// tile in the standard layout, and as fast-sell's done page leaves the menu it covered.
TEST_F(CheckoutThroughTheShell, ATapAfterNewSaleIsTakenWhateverItsTime) {
  use_manual_clock();
  Motion::instance()->setChoice(QStringLiteral("full"));
  cb::ReceiptView receipt = card_receipt("L-7f3a9c21-0001", "CAI-0301-12", 4500, "2026-03-01T09:30:00Z");
  receipt.order_number = 12;
  fake.answer(f::checkout, receipt);
  fake.answer(f::cart_change, cart_view_of({latte_line()}));
  for (const char* layout : {"standard", "fast"}) {
    SCOPED_TRACE(layout);
    ASSERT_TRUE(open_tab("sell", "screen-sell"));
    scope->container()->choices()->sell_layout()->set(QString::fromLatin1(layout));
    QQuickItem* shell = shown(QStringLiteral("role-shell"));
    const qsizetype orders =
        shell->property("model").value<QObject*>()->property("barTabs").toStringList().indexOf(QStringLiteral("orders"));
    ASSERT_GE(orders, 0);
    const QString rail = QStringLiteral("rail-tab-") + QString::number(orders);
    for (const bool on_the_rail : {false, true}) {
      for (const int delay : {0, 120, 350, 600}) {
        SCOPED_TRACE((on_the_rail ? "the rail's Orders " : "a tile ") + std::to_string(delay) + " ms after");
        QMetaObject::invokeMethod(shell, "selectTab", Q_ARG(QVariant, QStringLiteral("sell")));
        ASSERT_TRUE(until([&] { return shown(QStringLiteral("tile-latte")) || shown(QStringLiteral("category-box-c1")); }));
        if (!shown(QStringLiteral("tile-latte"))) tap(QStringLiteral("category-box-c1"));
        const std::optional<QPoint> at = rest_point(on_the_rail ? rail : QStringLiteral("tile-latte"));
        ASSERT_TRUE(at);
        tap(QStringLiteral("cart-cta"));
        ASSERT_TRUE(sheet_loaded());
        tap(QStringLiteral("charge-method-card"));
        tap(QStringLiteral("charge-charge"));
        const std::optional<QPoint> new_sale = rest_point(QStringLiteral("done-new-sale"));
        ASSERT_TRUE(new_sale);
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, *new_sale);
        clock->advance(delay);
        const int adds = fake.calls_of(f::cart_change);
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, *at);
        if (on_the_rail)
          EXPECT_TRUE(until([&] { return shown(QStringLiteral("screen-orders")) != nullptr; })) << "the tap was lost";
        else
          EXPECT_TRUE(until([&] { return fake.calls_of(f::cart_change) == adds + 1; })) << "the tap was lost";
        ASSERT_TRUE(gone(QStringLiteral("done-new-sale")));
      }
    }
  }
}

// "Exact" charges at once, and staff tap on where "Charge" stood, as after a quick tile: that tap
// puts the done card away and nothing beneath the sheet's place acts (no tile adds its item, the
// phone's cart bar opens no second charge), on a tablet's dialog and a phone's sheet. The tap
// after it, the card gone, is the screen's again, as is a tap there a second after "Exact" with
// the card still up; and a tap beside the sheet's place still puts the card away and reaches what
// it lands on.
TEST_F(CheckoutThroughTheShell, TheTapAfterExactWhereTheSheetStoodPutsTheCardAwayAndNothingElse) {
  use_manual_clock();
  Motion::instance()->setChoice(QStringLiteral("full"));
  fake.answer(f::list_menu_items, testing::latte_and_24_items());
  cb::ReceiptView receipt;
  receipt.local_order_id = QStringLiteral("L-7f3a9c21-0003");
  receipt.order_number = 14;
  receipt.payment_label = QStringLiteral("Cash");
  receipt.is_cash = true;
  receipt.total_minor = receipt.amount_tendered_minor = 4500;
  receipt.created_at = QStringLiteral("2026-03-01T09:30:00Z");
  fake.answer(f::checkout, receipt);
  fake.answer(f::cart_change, cart_view_of({latte_line()}));
  // What the screen beneath has done so far: items added, tabs left, charges opened.
  const auto acts = [&] {
    const QQuickItem* shell = shown(QStringLiteral("role-shell"));
    const QString tab = shell ? shell->property("model").value<QObject*>()->property("activeTab").toString() : QString();
    return fake.calls_of(f::cart_change) + (tab != QStringLiteral("sell") ? 1 : 0) +
           (shown(QStringLiteral("charge-charge")) ? 1 : 0);
  };
  const auto play_out = [&] {
    for (int i = 0; i < 30; ++i) {
      clock->advance(16);
      QCoreApplication::processEvents();
    }
  };
  for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
    SCOPED_TRACE(size.width() == 390 ? "phone" : "tablet");
    ASSERT_TRUE(open_tab("sell", "screen-sell", false, size));
    const int sales = fake.calls_of(f::checkout);
    tap(QString::fromLatin1(size.width() == 390 ? "sell-bar-cta" : "cart-cta"));
    ASSERT_TRUE(sheet_loaded());
    tap(QStringLiteral("charge-method-cash"));
    // Charge waits for what was handed over; where it stands is what counts.
    const std::optional<QRectF> charge_box = rest_box(QStringLiteral("charge-charge"), false);
    ASSERT_TRUE(charge_box);
    const QPoint charge = charge_box->center().toPoint();
    tap(QStringLiteral("charge-exact"));
    ASSERT_TRUE(until([&] { return fake.calls_of(f::checkout) == sales + 1; }));
    ASSERT_TRUE(rest_point(QStringLiteral("done-new-sale")));
    ASSERT_TRUE(gone(QStringLiteral("charge-charge")));
    const int before = acts();
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, charge);
    EXPECT_TRUE(gone(QStringLiteral("done-card"))) << "the tap did not put the card away";
    play_out();
    EXPECT_EQ(acts(), before) << "what lay under the sheet's place took the tap";
    EXPECT_EQ(fake.calls_of(f::checkout), sales + 1);
    // The card gone, the same point is the screen's again.
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, charge);
    EXPECT_TRUE(until([&] { return acts() > before; })) << "the next tap was lost";
    // The sheet's place is kept only for a moment: a tap there a second after "Exact" puts the
    // card away and reaches what lies beneath, as a tap beside the card always does.
    ASSERT_TRUE(open_tab("sell", "screen-sell", false, size));
    tap(QString::fromLatin1(size.width() == 390 ? "sell-bar-cta" : "cart-cta"));
    ASSERT_TRUE(sheet_loaded());
    tap(QStringLiteral("charge-method-cash"));
    tap(QStringLiteral("charge-exact"));
    ASSERT_TRUE(until([&] { return fake.calls_of(f::checkout) == sales + 2; }));
    ASSERT_TRUE(rest_point(QStringLiteral("done-new-sale")));
    for (int i = 0; i < 70; ++i) {
      clock->advance(16);
      QCoreApplication::processEvents();
    }
    ASSERT_TRUE(shown(QStringLiteral("done-card"))) << "the card closed itself before the test's tap";
    const int later = acts();
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, charge);
    EXPECT_TRUE(gone(QStringLiteral("done-card"))) << "the later tap did not put the card away";
    EXPECT_TRUE(until([&] { return acts() > later; })) << "the later tap at the sheet's place was kept from the screen";
  }
  // Beside the sheet's place (the tablet's first tile, left of the dialog) the tap still puts the
  // card away and adds its item.
  ASSERT_TRUE(open_tab("sell", "screen-sell"));
  const std::optional<QPoint> tile = rest_point(QStringLiteral("tile-latte"));
  ASSERT_TRUE(tile);
  tap(QStringLiteral("cart-cta"));
  ASSERT_TRUE(sheet_loaded());
  tap(QStringLiteral("charge-method-cash"));
  tap(QStringLiteral("charge-exact"));
  ASSERT_TRUE(rest_point(QStringLiteral("done-new-sale")));
  const int changes = fake.calls_of(f::cart_change);
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, *tile);
  EXPECT_TRUE(until([&] { return fake.calls_of(f::cart_change) == changes + 1; })) << "the tile's tap was lost";
  EXPECT_TRUE(gone(QStringLiteral("done-card")));
}

// A bill charged from the queue's pane, with the catalog's English texts, the teller's till open.
class BillChargeThroughTheShell : public CheckoutThroughTheShell {
 protected:
  void SetUp() override {
    CheckoutThroughTheShell::SetUp();
    ASSERT_TRUE(screen_references::use_catalog_texts());
    testing::script_t3_bill(fake);
  }
  void TearDown() override {
    CheckoutThroughTheShell::TearDown();
    Texts::instance()->set_provider({});
  }
  // The queue's bills, T3's in the pane, its Charge tapped: the sheet up and read.
  bool open_bill_sheet() {
    if (!open_tab("queue", "screen-queue")) return false;
    tap(QStringLiteral("queue-segment-bills"));
    tap(QStringLiteral("queue-pane-charge"));
    return sheet_loaded() && charge_sheet()->target_kind() == QStringLiteral("bill");
  }
  // Types into an amount field as a finger and the keyboard do.
  void type_amount(const QString& field, const QString& text) {
    tap(field);
    for (const QChar c : text) QTest::keyClick(window, c.toLatin1());
  }
  // 50.00 in cash and "Rest here" on the card: 84.40 of 134.40.
  void split_fifty_and_rest_on_card() {
    tap(QStringLiteral("charge-split"));
    fake.answer(f::tender_summary, bill_tender(13440, 8440));
    type_amount(QStringLiteral("charge-split-cash"), QStringLiteral("50"));
    fake.answer(f::split_rest_here, qint64{8440});
    fake.answer(f::tender_summary, bill_tender(13440, 0));
    tap(QStringLiteral("charge-rest-card"));
    ASSERT_TRUE(until([&] { return leg(QStringLiteral("card")) == 8440; }));
  }
  // What a leg's field holds, in minor units (-1 when it is not shown).
  qint64 leg(const QString& method) const {
    const QQuickItem* field = shown(QStringLiteral("charge-split-") + method);
    return field ? qint64(field->property("value").toLongLong()) : -1;
  }
  qint64 hero_total() const {
    const QQuickItem* total = shown(QStringLiteral("charge-total"));
    return total ? qint64(total->property("minor").toDouble()) : -1;
  }
  QString text_of(const QString& name) const {
    const QQuickItem* item = shown(name);
    return item ? item->property("text").toString() : QString();
  }
  // The core's word that the open bills changed, as its change stream brings it.
  void open_bills_changed() { watch::apply_table_changes(*scope->container()->state()->ticks(), {QStringLiteral("open_tickets")}); }
  // The legs the settlement was sent with, as "method amount" in the order sent.
  std::string settled_legs() const {
    QStringList out;
    for (const QVariant& l : fake.last(f::settle_ticket).arg(QStringLiteral("payment_splits")).toList()) {
      const QVariantMap m = l.toMap();
      out << m.value(QStringLiteral("payment_method_id")).toString() + u' ' +
                 QString::number(m.value(QStringLiteral("amount_minor")).toLongLong());
    }
    return out.join(QStringLiteral(", ")).toStdString();
  }
};

// A waiter voids T3's Molokhia on another terminal while the teller here has T3's charge sheet
// open, split 50.00 cash and the rest on the card: the sheet follows the bill to 95.20, says so,
// puts the new rest on the card, and the settlement goes out with the legs the bill now has.
TEST_F(BillChargeThroughTheShell, AnOpenSheetFollowsItsBillVoidedElsewhere) {
  ASSERT_TRUE(open_bill_sheet());
  EXPECT_EQ(hero_total(), 13440);
  split_fifty_and_rest_on_card();

  fake.answer(f::list_open_tickets, QList<cb::TicketView>{t3_bill(true)});
  fake.answer(f::split_rest_here, qint64{4520});
  open_bills_changed();
  EXPECT_TRUE(until([&] { return hero_total() == 9520; })) << hero_total();
  EXPECT_TRUE(until([&] { return text_of(QStringLiteral("charge-bill-notice")).contains(QStringLiteral("95.20")); }))
      << text_of(QStringLiteral("charge-bill-notice")).toStdString();
  EXPECT_EQ(leg(QStringLiteral("cash")), 5000);
  EXPECT_EQ(leg(QStringLiteral("card")), 4520) << "the rest follows the bill";
  EXPECT_FALSE(shown(QStringLiteral("charge-error")));

  tap(QStringLiteral("charge-charge"));
  ASSERT_TRUE(until([&] { return fake.calls_of(f::settle_ticket) == 1; }));
  EXPECT_EQ(settled_legs(), "cash 5000, card 4520");
}

// The same void, its word not here yet when Charge is tapped: the core refuses the legs of the
// old total, and the sheet says the bill changed (with its new total), never that the split does
// not add up; once the rest is put right, the bill is settled.
TEST_F(BillChargeThroughTheShell, ARefusalOfABillChangedMeanwhileSaysSo) {
  ASSERT_TRUE(open_bill_sheet());
  split_fifty_and_rest_on_card();
  fake.answer(f::list_open_tickets, QList<cb::TicketView>{t3_bill(true)});
  fake.answer(f::split_rest_here, qint64{4520});
  fake.fail(f::settle_ticket, cb::VeltoError::validation(QStringLiteral("splits"),
                                                          QStringLiteral("split payments (13440) must sum to the total (9520)")));
  tap(QStringLiteral("charge-charge"));
  ASSERT_TRUE(until([&] { return fake.calls_of(f::settle_ticket) == 1; }));
  EXPECT_TRUE(until([&] { return text_of(QStringLiteral("charge-bill-notice")).contains(QStringLiteral("95.20")); }))
      << text_of(QStringLiteral("charge-bill-notice")).toStdString();
  EXPECT_FALSE(shown(QStringLiteral("charge-error"))) << text_of(QStringLiteral("charge-error")).toStdString();
  EXPECT_EQ(hero_total(), 9520);
  EXPECT_EQ(leg(QStringLiteral("card")), 4520);

  fake.answer(f::settle_ticket, std::optional<QString>());
  tap(QStringLiteral("charge-charge"));
  ASSERT_TRUE(until([&] { return fake.calls_of(f::settle_ticket) == 2; }));
  EXPECT_EQ(settled_legs(), "cash 5000, card 4520");
}

// Its mirror: a refusal whose bill did not change shows the core's own words; and a bill settled
// elsewhere meanwhile leaves the sheet saying so, with nothing to charge.
TEST_F(BillChargeThroughTheShell, ARefusalOfAnUnchangedBillNamesItsCauseAndABillClosedElsewhereStopsTheCharge) {
  ASSERT_TRUE(open_bill_sheet());
  tap(QStringLiteral("charge-method-card"));
  fake.fail(f::settle_ticket, cb::VeltoError::validation(QStringLiteral("payment_method"),
                                                          QStringLiteral("payment method not available here")));
  tap(QStringLiteral("charge-charge"));
  ASSERT_TRUE(until([&] { return fake.calls_of(f::settle_ticket) == 1; }));
  // The refusal's own words (their key: this core's texts are the keys).
  EXPECT_TRUE(until([&] { return text_of(QStringLiteral("charge-error")) == QStringLiteral("err.payment_method_unavailable"); }))
      << text_of(QStringLiteral("charge-error")).toStdString();
  EXPECT_FALSE(shown(QStringLiteral("charge-bill-notice")));

  cb::TicketView settled = t3_bill(false);
  settled.status = QStringLiteral("settled");
  fake.answer(f::list_open_tickets, QList<cb::TicketView>{});
  fake.answer(f::get_open_ticket, settled);
  open_bills_changed();
  EXPECT_TRUE(until([&] {
    return text_of(QStringLiteral("charge-bill-notice")) == QStringLiteral("This bill was closed on another terminal: there is nothing left to charge.");
  })) << text_of(QStringLiteral("charge-bill-notice")).toStdString();
  const QQuickItem* charge = shown(QStringLiteral("charge-charge"));
  ASSERT_TRUE(charge);
  EXPECT_FALSE(charge->isEnabled());
  tap(QStringLiteral("charge-method-cash"));
  EXPECT_FALSE(shown(QStringLiteral("charge-exact"))->isEnabled());
  EXPECT_EQ(fake.calls_of(f::settle_ticket), 1);
}

// A quick tile says what the guest handed over and charges nothing: Charge then makes the sale
// with it, and its card shows the change. On a bill whose discount needs a manager, neither the
// tile nor Charge gets past the manager's PIN.
TEST_F(BillChargeThroughTheShell, AQuickTileTendersAndOnlyChargeMakesTheSaleThroughTheGate) {
  cb::TenderSummaryView cart = bill_tender(4500, 0);
  fake.answer(f::tender_summary, cart);
  fake.answer(f::cash_quick_tenders, QList<cb::CashQuickTenderView>{{5000, QStringLiteral("50")}, {10000, QStringLiteral("100")}});
  cb::ReceiptView receipt;
  receipt.local_order_id = QStringLiteral("L-7f3a9c21-0002");
  receipt.order_number = 13;
  receipt.payment_label = QStringLiteral("Cash");
  receipt.is_cash = true;
  receipt.total_minor = 4500;
  receipt.amount_tendered_minor = 5000;
  receipt.change_minor = 500;
  receipt.created_at = QStringLiteral("2026-03-01T09:30:00Z");
  fake.answer(f::checkout, receipt);
  ASSERT_TRUE(open_tab("sell", "screen-sell"));
  tap(QStringLiteral("cart-cta"));
  ASSERT_TRUE(sheet_loaded());
  tap(QStringLiteral("charge-method-cash"));
  cart.change_minor = 500;
  fake.answer(f::tender_summary, cart);
  tap(QStringLiteral("charge-quick-50"));
  EXPECT_TRUE(until([&] { return charge_sheet()->tendered_minor() == 5000; }));
  EXPECT_EQ(shown(QStringLiteral("charge-tendered"))->property("value").toLongLong(), 5000);
  EXPECT_EQ(fake.calls_of(f::checkout), 0) << "the tile charged";
  EXPECT_TRUE(shown(QStringLiteral("charge-sheet")));
  tap(QStringLiteral("charge-charge"));
  ASSERT_TRUE(until([&] { return fake.calls_of(f::checkout) == 1; }));
  EXPECT_EQ(fake.last(f::checkout).arg(QStringLiteral("input")).toMap().value(QStringLiteral("amount_tendered_minor")).toLongLong(), 5000);
  ASSERT_TRUE(wait_for(QStringLiteral("done-card")));
  close_shell();

  // T3's bill with the staff discount, which this teller may give only with a manager's word.
  fake.answer(f::list_discounts, QList<cb::DiscountView>{staff_discount()});
  cb::ActDecisionView ask;
  ask.decision = QStringLiteral("needs_approval");
  ask.reason = QStringLiteral("A discount above 5% needs a manager.");
  fake.answer(f::decide_bill_discount, ask);
  fake.answer(f::tender_summary, bill_tender(13440, 0));
  fake.answer(f::cash_quick_tenders, QList<cb::CashQuickTenderView>{{15000, QStringLiteral("150")}, {20000, QStringLiteral("200")}});
  ASSERT_TRUE(open_bill_sheet());
  tap(QStringLiteral("charge-discount"));
  tap(QStringLiteral("bill-discount-d10"));
  ASSERT_TRUE(gone(QStringLiteral("bill-discount-sheet")));
  tap(QStringLiteral("charge-method-cash"));
  tap(QStringLiteral("charge-quick-150"));
  EXPECT_TRUE(until([&] { return charge_sheet()->tendered_minor() == 15000; }));
  EXPECT_FALSE(shown(QStringLiteral("manager-pin-sheet")));
  EXPECT_EQ(fake.calls_of(f::settle_ticket), 0) << "the tile charged past the manager";
  tap(QStringLiteral("charge-charge"));
  EXPECT_TRUE(wait_for(QStringLiteral("manager-pin-sheet")));
  EXPECT_EQ(fake.calls_of(f::settle_ticket), 0) << "charged before the manager's PIN";
}

// A manager's PIN refused gives the PIN field the keys again (the press on Approve took them, as a
// press beside a field does in the app): the next digits typed go into it, with the refusal shown
// below it, and the second PIN goes to the core.
TEST_F(BillChargeThroughTheShell, ARefusedManagersPinLeavesTheFieldTakingTheKeys) {
  fake.answer(f::list_discounts, QList<cb::DiscountView>{staff_discount()});
  cb::ActDecisionView ask;
  ask.decision = QStringLiteral("needs_approval");
  ask.reason = QStringLiteral("A discount above 5% needs a manager.");
  fake.answer(f::decide_bill_discount, ask);
  ASSERT_TRUE(open_bill_sheet());
  tap(QStringLiteral("charge-discount"));
  tap(QStringLiteral("bill-discount-d10"));
  ASSERT_TRUE(gone(QStringLiteral("bill-discount-sheet")));
  tap(QStringLiteral("charge-method-cash"));
  tap(QStringLiteral("charge-quick-150"));
  tap(QStringLiteral("charge-charge"));
  ASSERT_TRUE(rest_box(QStringLiteral("manager-pin-approve")));
  QQuickItem* field = shown(QStringLiteral("manager-pin"));
  ASSERT_TRUE(field);
  const auto input = [&] { return field->property("input").value<QQuickItem*>(); };
  ASSERT_TRUE(until([&] { return input() && input()->hasActiveFocus(); })) << "the PIN field never took the keys";
  fake.fail(f::approve_bill_discount, cb::VeltoError::validation(QStringLiteral("pin"), QStringLiteral("wrong pin")));
  const auto type = [&](const char* digits) {
    for (const char* c = digits; *c; ++c) QTest::keyClick(window, *c);
  };
  type("9999");
  tap(QStringLiteral("manager-pin-approve"));
  // The app's frame takes the keys from a field at a press beside it (its keyboard closes).
  input()->setFocus(false);
  ASSERT_TRUE(until([&] { return fake.calls_of(f::approve_bill_discount) == 1; }));
  ASSERT_TRUE(wait_for(QStringLiteral("manager-pin-error")));
  EXPECT_TRUE(until([&] { return input()->hasActiveFocus(); })) << "the refusal took the field's keys away";
  type("5678");
  EXPECT_EQ(field->property("text").toString(), QStringLiteral("5678"));
  tap(QStringLiteral("manager-pin-approve"));
  ASSERT_TRUE(until([&] { return fake.calls_of(f::approve_bill_discount) == 2; }));
  EXPECT_EQ(fake.last(f::approve_bill_discount).arg(QStringLiteral("pin")), QStringLiteral("5678"));
}

cb::DeliveryOrderView online_order(const char* id, const char* name, const char* status, const char* placed) {
  cb::DeliveryOrderView o;
  o.id = QString::fromLatin1(id);
  o.channel = QStringLiteral("outside");
  o.status = QString::fromLatin1(status);
  o.customer_name = QString::fromLatin1(name);
  o.customer_phone = QStringLiteral("01005556667");
  o.total_minor = o.subtotal_minor = 9000;
  o.line_count = 1;
  o.created_at = QString::fromLatin1(placed);
  return o;
}

// The online table's rows (each keyed by its order's id), top to bottom.
QList<QQuickItem*> online_rows(QQuickItem* root) {
  QList<QQuickItem*> out;
  QQuickItem* table = shell::testing::find_item(root, QStringLiteral("queue-online-table"), shell::testing::Shown::subtree);
  std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
    if (item->objectName() == QStringLiteral("table-row") && item->isVisible()) out.append(item);
    for (QQuickItem* child : item->childItems()) walk(child);
  };
  if (table) walk(table);
  std::sort(out.begin(), out.end(), [](QQuickItem* a, QQuickItem* b) { return a->mapToScene({}).y() < b->mapToScene({}).y(); });
  return out;
}

// The online list's rows.
QQuickItem* online_list(QQuickItem* root) {
  QQuickItem* table = shell::testing::find_item(root, QStringLiteral("queue-online-table"), shell::testing::Shown::subtree);
  return table ? shell::testing::find_item(table, QStringLiteral("table-list"), shell::testing::Shown::subtree) : nullptr;
}

// Salma's order accepted and in the pane when Hana's arrives (it sorts first, being new): the pane,
// the marked row and "Start preparing" stay with Salma's, whether her row was tapped or was shown
// as the first; a tap on Hana's row then shows hers.
TEST_F(CheckoutThroughTheShell, AnOnlineOrderArrivingMovesNeitherTheSelectionNorThePane) {
  const cb::DeliveryOrderView salma = online_order("9a1b2c3d-0001-4e5f-8a9b-0c1d2e3f4a5b", "Salma", "confirmed", "2026-03-01T09:10:00Z");
  const cb::DeliveryOrderView hana = online_order("9a1b2c3d-0002-4e5f-8a9b-0c1d2e3f4a5b", "Hana", "received", "2026-03-01T09:25:00Z");
  cb::DeliverySettingsView settings;
  settings.prep_time_minutes = 20;
  fake.answer(f::delivery_settings, settings);
  // A finger pulls the list down by its rows and lets go; it comes to rest at its top.
  const auto pull_online_list_down = [&] {
    QQuickItem* list = online_list(window->contentItem());
    ASSERT_TRUE(list);
    const QPoint from = list->mapToScene(QPointF(list->width() / 2, 20)).toPoint();
    QTest::mousePress(window, Qt::LeftButton, {}, from);
    for (int dy = 20; dy <= 200; dy += 20) QTest::mouseMove(window, from + QPoint(0, dy));
    QTest::mouseRelease(window, Qt::LeftButton, {}, from + QPoint(0, 200));
    ASSERT_TRUE(until([&] { return !list->property("moving").toBool(); }));
  };
  for (const bool tapped : {true, false}) {
    SCOPED_TRACE(tapped ? "Salma's row tapped" : "nothing tapped");
    fake.answer(f::list_delivery_orders, QList<cb::DeliveryOrderView>{salma});
    ASSERT_TRUE(open_tab("queue", "screen-queue"));
    tap(QStringLiteral("queue-segment-online"));
    ASSERT_TRUE(wait_for(QStringLiteral("pane-") + salma.id));
    if (tapped) {
      // A finger on the row's name (its button steps the order on).
      ASSERT_TRUE(until([&] { return online_rows(window->contentItem()).size() == 1; }));
      QQuickItem* row = online_rows(window->contentItem()).first();
      QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, row->mapToScene(QPointF(40, row->height() / 2)).toPoint());
    }
    fake.answer(f::list_delivery_orders, QList<cb::DeliveryOrderView>{salma, hana});
    watch::apply_table_changes(*scope->container()->state()->ticks(), {QStringLiteral("delivery")});
    // Salma's row holds its place: Hana's comes above it, out of view until the list is scrolled
    // back to its top (never beneath the list's header, where a tap on the header would reach it).
    ASSERT_TRUE(until([&] {
      const QList<QQuickItem*> rows = online_rows(window->contentItem());
      return rows.size() == 1 && rows[0]->property("key").toString() == salma.id &&
             fake.calls_of(f::list_delivery_orders) > 0;
    }));
    pull_online_list_down();
    ASSERT_TRUE(until([&] {
      const QList<QQuickItem*> rows = online_rows(window->contentItem());
      return rows.size() == 2 && rows[0]->property("key").toString() == hana.id;
    })) << "Hana's order listed first";
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();  // the rows' values made after them
    EXPECT_TRUE(shown(QStringLiteral("pane-") + salma.id));
    EXPECT_FALSE(shown(QStringLiteral("pane-") + hana.id));
    QStringList marked;
    for (QQuickItem* row : online_rows(window->contentItem()))
      if (row->property("selected").toBool()) marked << row->property("key").toString();
    EXPECT_EQ(marked.join(u' ').toStdString(), salma.id.toStdString()) << "the list marks the order in the pane";
    const int steps = int(fake.calls_of(f::delivery_set_status));
    tap(QStringLiteral("queue-pane-primary"));
    ASSERT_TRUE(until([&] { return fake.calls_of(f::delivery_set_status) == steps + 1; }));
    const auto step = fake.last(f::delivery_set_status);
    EXPECT_EQ(step.args.value(0).toString().toStdString(), salma.id.toStdString());
    EXPECT_EQ(step.args.value(1).toString().toStdString(), "preparing");
    // A finger on Hana's row, the list at its top, takes the pane there.
    QQuickItem* first = nullptr;
    ASSERT_TRUE(until([&] {
      first = online_rows(window->contentItem()).value(0);
      return first != nullptr && first->property("key").toString() == hana.id;
    }));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, first->mapToScene(QPointF(40, first->height() / 2)).toPoint());
    EXPECT_TRUE(wait_for(QStringLiteral("pane-") + hana.id));
    close_shell();
  }
}

// A customer named on the walk-in cart is the sale's: the charge sheet opens with them and the sale
// carries their id and name. The cart's customer is the core's when Charge is tapped: one attached
// on another path since the cart was read is the sale's, one taken off meanwhile is not.
TEST_F(CheckoutThroughTheShell, TheCartsCustomerIsTheSales) {
  fake.answer(f::checkout, card_receipt("L-1", "CAI-0301-14", 4500, "2026-03-01T09:30:00Z"));
  cb::CartMeta named;
  named.customer_id = QStringLiteral("c2");
  named.name = QStringLiteral("Mona Hassan");
  struct Case {
    const char* name;
    cb::CartMeta shown, core;  // the header as the cart read it, and as the core holds it at the charge
    QString row, sent_id, sent_name;
  };
  const Case cases[] = {
      {"named on the cart", named, named, "Mona Hassan", "c2", "Mona Hassan"},
      {"attached on another path since", cb::CartMeta{}, named, "Mona Hassan", "c2", "Mona Hassan"},
      {"taken off meanwhile", named, cb::CartMeta{}, "customers.search_hint", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake.answer(f::cart_view, cart_view_of({latte_line()}, {}, c.shown));
    fake.answer(f::cart_meta, c.shown);
    ASSERT_TRUE(open_tab("sell", "screen-sell"));
    QObject* cart = scope->container()->order()->cart_of(std::nullopt);
    ASSERT_TRUE(until([&] { return cart->property("loaded").toBool(); }));
    fake.answer(f::cart_meta, c.core);
    const auto charges = fake.calls_of(f::checkout);
    tap(QStringLiteral("cart-cta"));
    ASSERT_TRUE(sheet_loaded());
    QQuickItem* row = wait_for(QStringLiteral("charge-customer"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->property("value").toString().toStdString(), c.row.toStdString());
    tap(QStringLiteral("charge-method-card"));
    tap(QStringLiteral("charge-charge"));
    ASSERT_TRUE(until([&] { return fake.calls_of(f::checkout) == charges + 1; }));
    const QVariantMap input = fake.last(f::checkout).arg(QStringLiteral("input")).toMap();
    EXPECT_EQ(input.value(QStringLiteral("customer_id")).toString().toStdString(), c.sent_id.toStdString());
    EXPECT_EQ(input.value(QStringLiteral("customer_name")).toString().toStdString(), c.sent_name.toStdString());
  }
}

// Every sell page a bill or the Bills tab pushes has the kitchen chits' previews: a table bill's
// round, a takeaway bill's round and a waiter's new bill each show a line's chit on paper.
TEST_F(CheckoutThroughTheShell, TheSellPagesOfBillsOpenTheirKitchenChitPreviews) {
  cb::CartLineChit line_chit;
  line_chit.lines = {chit_line("KITCHEN", true), chit_line("1 x Latte")};
  fake.answer(f::cart_line_chit, line_chit);
  cb::TicketView table_bill;
  table_bill.id = QStringLiteral("tk-1");
  table_bill.table_id = QStringLiteral("T1");
  table_bill.ticket_ref = QStringLiteral("A-17");
  table_bill.status = QStringLiteral("open");
  table_bill.subtotal = 4500;
  table_bill.opened_at = QStringLiteral("2026-03-01T09:10:00Z");
  cb::TicketView takeaway = table_bill;
  takeaway.id = QStringLiteral("tk-2");
  takeaway.table_id.reset();
  takeaway.ticket_ref = QStringLiteral("A-18");
  fake.answer(f::list_open_tickets, QList<cb::TicketView>{table_bill, takeaway});
  const cb::CartLineView line = latte_line();
  const auto open_bill = [&](const char* ticket) {
    ASSERT_TRUE(open_tab("sell", "screen-sell"));
    QMetaObject::invokeMethod(wait_for(QStringLiteral("role-shell")), "openBill", Q_ARG(QVariant, QString::fromLatin1(ticket)));
    ASSERT_TRUE(wait_for(QStringLiteral("screen-bill")));
    tap(QStringLiteral("bill-add-round"));
  };
  struct Case {
    const char* name;
    bool walk_in_empty;  // a takeaway bill's round starts on an empty walk-in cart
    std::function<void()> open;
  };
  const Case cases[] = {
      {"a table bill's round", false, [&] { open_bill("tk-1"); }},
      {"a takeaway bill's round", true, [&] { open_bill("tk-2"); }},
      {"a waiter's new bill", false,
       [&] {
         ASSERT_TRUE(open_tab("bills", "screen-bills", true));
         tap(QStringLiteral("bills-new-bill"));
         tap(QStringLiteral("new-bill-continue"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake.answer(f::cart_view, cart_view_of(c.walk_in_empty ? QList<cb::CartLineView>{} : QList<cb::CartLineView>{line}));
    c.open();
    QQuickItem* page = nullptr;
    ASSERT_TRUE(until([&] {
      page = shown(QStringLiteral("screen-sell"));
      return page && page->property("pushed").toBool();
    })) << "no sell page was pushed";
    if (c.walk_in_empty) {
      // The round's first item, taken on the page.
      cb::CartView added;
      added.lines = {line};
      added.totals.item_count = 1;
      added.totals.subtotal_minor = added.totals.total_minor = 4500;
      fake.answer(f::cart_change, added);
      tap(QStringLiteral("tile-latte"));
    }
    long_press(QStringLiteral("line-edit-latte"), QStringLiteral("row-kitchen-sheet"));
    tap(QStringLiteral("row-kitchen-preview"));
    QQuickItem* paper = wait_for(QStringLiteral("chit-line-1"));
    ASSERT_TRUE(paper) << "no preview of the chit";
    EXPECT_EQ(paper->property("text").toString(), QStringLiteral("1 x Latte"));
  }
}

}  // namespace checkout_routes_test
}  // namespace velto::ui::shell
