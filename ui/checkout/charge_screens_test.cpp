// The charge sheet as a cashier sees it, compared pixel for pixel with the committed references in
// ui/testdata/checkout/: the dialog on a 1280x800 tablet and the large sheet on a 390x844 phone,
// with cash tendered (the change shown), a split paid past the total, a tip open with its methods,
// a scanned member with their customer and reward lines and a table's bill with its service charge
// waived; the done card dropped
// from the top after a sale (printed with its change, queued, no printer, a table to clear) and
// the done page of a side panel; each light and dark, English and Arabic, with the catalog's
// texts, on the scripted core.
// VELTO_WRITE_CHECKOUT_SCREENS=<dir> writes the shots there as well (to make new references).
#include <algorithm>

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QStyleHints>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include "checkout/charge_flow.h"
#include "checkout/charge_sheet.h"
#include "checkout/done_sale.h"
#include "checkout/checkout_test_support.h"
#include "design_system/texts.h"
#include "design_system/theme.h"
#include "design_system/toasts.h"
#include "screen_references.h"
#include "ui_test_support.h"
#include "core_bridge/gen/api_functions.h"

namespace velto::ui::checkout::charge_screens_test {
namespace {

namespace cb = core_bridge;
using namespace testing;

// QML window shared by the first two tests. With dialog true the sheet sits in a centred, rounded
// box of the given size on the ground colour; with dialog false the same rectangle fills the
// window with no radius or border, and box is ignored. The three required properties have to be
// supplied at creation, or the component yields no object. The window sets no size of its own, so
// the test resizes it.
constexpr const char* kFrame = R"(
import QtQuick
import Velto.DesignSystem
import Velto.Checkout
Window {
    id: window
    required property ChargeSheet sheet
    required property bool dialog
    required property size box
    visible: true
    VeltoShell {
        anchors.fill: parent
        Rectangle {
            anchors.fill: parent
            color: window.dialog ? Theme.ground : Theme.surface
            Rectangle {
                anchors.centerIn: parent
                width: window.dialog ? window.box.width : parent.width
                height: window.dialog ? window.box.height : parent.height
                radius: window.dialog ? 20 : 0
                color: Theme.surface
                border.width: window.dialog ? 1 : 0
                border.color: Theme.hairline
                ChargeSheetView { anchors.fill: parent; sheet: window.sheet }
            }
        }
    }
}
)";

// Builds one payment method for the scripted core. Only these five fields are set; whatever else
// the view holds keeps its default. The id is what the tests later pass to select_method and
// set_split_amount, so the two must agree.
cb::PaymentMethodView method(const QString& id, const QString& label, bool cash, const QString& icon,
                             const QString& color) {
  cb::PaymentMethodView m;
  m.id = id;
  m.label = label;
  m.is_cash = cash;
  m.icon = icon;
  m.color = color;
  return m;
}

cb::RewardLineInput reward_input(const QString& name, qint32 qty) {
  cb::RewardLineInput l;
  l.name = name;
  l.qty = qty;
  return l;
}

// Depth first search by object name that tests the starting item itself before its children, so
// the first match in child order wins. It walks the visual tree through childItems rather than
// QObject parentage, which is the tree the rendered items hang in. The start must not be null; a
// miss gives nullptr, which the callers assert on before using the item.
QQuickItem* find_item(QQuickItem* from, const QString& name) {
  if (from->objectName() == name) return from;
  for (QQuickItem* child : from->childItems())
    if (QQuickItem* found = find_item(child, name)) return found;
  return nullptr;
}

// Builds the board's state for one reward line, matched to its line by index. The reason stays
// empty unless the line is refused.
cb::RewardLineState reward_state(quint32 index, bool can_add, qint32 picked, const QString& cost,
                                 std::optional<QString> reason = std::nullopt) {
  cb::RewardLineState s;
  s.line_index = index;
  // A line counts as eligible when one more unit can be added or when some are already picked. So
  // index 0 with can_add false and one picked is still eligible, while index 2 with can_add false
  // and none picked is not.
  s.eligible = can_add || picked > 0;
  s.can_add = can_add;
  s.picked_units = picked;
  s.reason = std::move(reason);
  s.cost_label = cost;
  return s;
}

// Adds nothing to the shared checkout fixture; it gives the three screenshot tests below one suite
// name.
class ChargeScreens : public CheckoutTest {};

// Takes 2 layouts x 5 states x 2 themes x 2 languages, 40 shots in all. Each pass scripts the
// core's answers, drives a fresh model into the state through its public calls, and only then
// builds a window around it, so a shot shows a settled state and not the way there.
TEST_F(ChargeScreens, TheSheetMatchesItsReferences) {
  // Has to exist before any window does: animations then move only when the test advances the
  // clock, which makes the frame that is grabbed repeatable.
  ManualAnimationClock clock;
  // The tip's field takes the focus once shown: its cursor stands still, so no shot catches a blink.
  const int flash = QGuiApplication::styleHints()->cursorFlashTime();
  // The style hint belongs to the whole application, so the value read just above is put back at
  // the end of the test.
  QGuiApplication::styleHints()->setCursorFlashTime(0);
  ASSERT_TRUE(screen_references::use_catalog_texts());
  const QString write_dir = screen_references::write_dir("VELTO_WRITE_CHECKOUT_SCREENS");
  const QString refs = QStringLiteral(VELTO_UI_TESTDATA_DIR "/checkout");
  struct Scene {
    const char* name;
    int width, height;
    bool dialog;
  };
  // The name is the first part of the reference's file name, so renaming a scene means renaming
  // its references. The dialog flag picks the branch of the frame, and the size is given to the
  // window and to the dialog's size calculation.
  const Scene scenes[] = {{"charge-dialog", 1280, 800, true}, {"charge-sheet", 390, 844, false}};
  // One engine for every shot: its modules load and compile once; each shot makes its own window.
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  for (const Scene& scene : scenes) {
    // These strings both select the steps below and become part of the file name. A new state
    // needs its own branch or it would be drawn exactly like "cash", which has none and gets only
    // the steps that are common to the states.
    for (const char* state : {"cash", "split", "tip", "member", "waived"}) {
      for (const char* theme : {"light", "dark"}) {
        for (const char* lang : {"en", "ar"}) {
          const bool ar = QLatin1StringView(lang) == QLatin1StringView("ar");
          const bool split = QLatin1StringView(state) == QLatin1StringView("split");
          // A table's bill with its service charge waived (the service row shows for a bill alone).
          const bool waived = QLatin1StringView(state) == QLatin1StringView("waived");
          cb::CartTotals totals;
          totals.item_count = 2;
          // Subtotal and total are equal, so the plain cart carries no discount or added charge
          // and 3750 is the amount due throughout this test.
          totals.subtotal_minor = totals.total_minor = 3750;
          scripted.answer(core_bridge::fn::available_payment_methods, QList<cb::PaymentMethodView>{
                                  method("cash", ar ? QStringLiteral("نقدي") : QStringLiteral("Cash"), true, "cash", "#1E8E5A"),
                                  method("card", ar ? QStringLiteral("بطاقة") : QStringLiteral("Card"), false, "card", "#2F6FEB"),
                                  method("visa", QStringLiteral("Visa"), false, "visa", "#1A1F71")});
          scripted.answer(core_bridge::fn::org_logo_local_path, std::optional<QString>());
          scripted.answer(core_bridge::fn::cart_totals, totals);
          // A member scanned: the customer, discount and member rows, and the reward lines (one
          // picked, one of three picked, one refused with its reason).
          const bool member = QLatin1StringView(state) == QLatin1StringView("member");
          // One flag answers the permission question and, below, switches the loyalty programme.
          // It is answered again on each pass, so the "waived" state that follows "member" starts
          // without loyalty.
          scripted.answer(core_bridge::fn::can, member);
          cb::LoyaltyProgrammeView programme;
          programme.enabled = member;
          scripted.answer(core_bridge::fn::loyalty_settings, programme);
          // The order of this list matters: the reward states below point at these lines by index,
          // 0 for the latte, 1 for the croissants and 2 for the staff tea.
          scripted.answer(core_bridge::fn::cart_reward_lines, member ? QList<cb::RewardLineInput>{reward_input(ar ? QStringLiteral("لاتيه") : QStringLiteral("Latte"), 1),
                                                                  reward_input(ar ? QStringLiteral("كرواسون") : QStringLiteral("Croissant"), 3),
                                                                  reward_input(ar ? QStringLiteral("شاي الموظفين") : QStringLiteral("Staff tea"), 1)}
                                     : QList<cb::RewardLineInput>{});
          if (member) {
            cb::LoyaltyScanView scan;
            scan.member.member_id = QStringLiteral("m1");
            scan.member.name = ar ? QStringLiteral("ليلى") : QStringLiteral("Laila");
            scan.member.mode = QStringLiteral("points");
            scan.member.balance = 150;
            // The same scan is given for the lookup and for a refresh, so the member's name and
            // balance stay the same whichever of the two the model asks for.
            scripted.answer(core_bridge::fn::loyalty_lookup, scan);
            scripted.answer(core_bridge::fn::loyalty_refresh, scan);
            cb::CustomerView customer;
            customer.id = QStringLiteral("c-m1");
            customer.name = ar ? QStringLiteral("ليلى نور") : QStringLiteral("Laila Nour");
            // The same id as the scanned member's above, so the customer and the loyalty member
            // describe one person.
            customer.member_id = QStringLiteral("m1");
            customer.is_member = true;
            scripted.answer(core_bridge::fn::customer_for_member, std::optional<cb::CustomerView>(customer));
            cb::RewardBoardView board;
            const QString cost = ar ? QStringLiteral("100 نقطة") : QStringLiteral("100 pts");
            // Three different looks in one shot: index 0 is picked and cannot take more, index 1
            // has one picked of a quantity of 3 and can take more, and index 2 is refused and
            // shows its reason.
            board.lines = {reward_state(0, false, 1, cost), reward_state(1, true, 1, cost),
                           reward_state(2, false, 0, cost,
                                        ar ? QStringLiteral("ليس لمشروبات الموظفين") : QStringLiteral("Not for staff drinks"))};
            board.points_left = 30;
            scripted.answer(core_bridge::fn::reward_board, board);
            scripted.answer(core_bridge::fn::reward_redemptions, QList<cb::CheckoutRedemption>{});
          }
          cb::TenderSummaryView tender;
          tender.due_minor = tender.cash_due_minor = 3750;
          // The scripted core does no arithmetic, so these figures must agree with the inputs
          // given to the model further down: 5000 tendered against 3750 due leaves 1250 in change.
          tender.change_minor = 1250;
          tender.due_label_key = QStringLiteral("order.total");
          // Negative means paid past the total. The split entered below is 2000 by card and 2750
          // in cash, 4750 together, and 3750 - 4750 = -1000. Changing one of those amounts means
          // changing this one as well.
          if (split) tender.split_remaining_minor = -1000;
          scripted.answer(core_bridge::fn::tender_summary, tender);
          scripted.answer(core_bridge::fn::split_auto_fill, std::optional<cb::CheckoutSplit>());
          // Each pair is an amount in minor units and the label of its button, so 5000 is shown as
          // 50.
          scripted.answer(core_bridge::fn::cash_quick_tenders, QList<cb::CashQuickTenderView>{{5000, QStringLiteral("50")}, {10000, QStringLiteral("100")}});
          cb::ReceiptView receipt;
          receipt.local_order_id = QStringLiteral("ord-7");
          receipt.order_number = 12;
          receipt.payment_label = QStringLiteral("Cash");
          receipt.total_minor = 3750;
          receipt.change_minor = 1250;
          receipt.is_cash = true;
          scripted.answer(core_bridge::fn::checkout, receipt);
          scripted.answer(fn::render_receipt, QByteArrayLiteral("receipt"));

          // The toast notifier is one instance for the whole process, so a toast raised in an
          // earlier pass could still be current here; it is dismissed so that it cannot appear in
          // this shot.
          if (const auto& toast = AppToastNotifier::instance()->current()) AppToastNotifier::instance()->dismiss(toast->id);
          // Theme and language are process-wide too, and are set before the model and the window
          // are made, so both start out in the look of this shot.
          Theme::instance()->setChoice(QString::fromLatin1(theme));
          VeltoLocale::instance()->set(QString::fromLatin1(lang));
          CheckoutNotifier::Deps deps;
          deps.core = core;
          // Declared before the model, which is handed its address. Locals are destroyed in
          // reverse order, so the shared state outlives the model; moving this below the model
          // would break that.
          frame::SharedState shared;
          deps.shared = &shared;
          deps.timers = &timers;
          deps.printer = printer;
          // A fixed moment instead of the real clock, so nothing drawn from the time can differ
          // between runs.
          deps.now_utc = [] { return QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC); };
          cb::TicketView ticket;
          if (waived) {
            ticket.id = QStringLiteral("tk-1");
            ticket.table_id = QStringLiteral("t4");
            ticket.ticket_ref = QStringLiteral("B-12");
            ticket.status = QStringLiteral("open");
            ticket.subtotal = 3750;
            cb::TicketBillView bill;
            // The figures fit together: 12 percent of 3750 is a service charge of 450, and 3750 +
            // 450 = 4200. The tax is included in the prices, so 515 is contained in the total and
            // not added to it.
            bill.subtotal = 3750;
            bill.service_charge = 450;
            bill.tax = 515;
            bill.total = 4200;
            bill.service_charge_rate = 0.12;
            bill.tax_inclusive = true;
            ticket.bill = bill;
            // The same bill once the charge is waived: the service goes to 0, the total falls back
            // to 3750 and the contained tax falls with it to 460. That total equals the due amount
            // in the tender summary scripted above, so the sheet's figures agree.
            cb::TicketBillView without = bill;
            without.service_charge = 0;
            without.tax = 460;
            without.total = 3750;
            scripted.answer(core_bridge::fn::ticket_reward_lines, QList<cb::RewardLineInput>{});
            scripted.answer(core_bridge::fn::can_waive_service_charge, true);
            // This answer is the bill without the charge, while the ticket itself carries the bill
            // with it.
            scripted.answer(core_bridge::fn::bill_with_rewards, std::optional<cb::TicketBillView>(without));
          }
          CheckoutNotifier model(std::move(deps));
          if (waived) {
            // The bill target takes the ticket with its table label; the other states charge the
            // cart. The till id is given in both cases, since a missing one holds the charge back,
            // as the next test shows.
            model.start(BillTarget{ticket, QStringLiteral("T4")}, false, QStringLiteral("till-1"));
          } else {
            model.start(CartTarget{}, false, QStringLiteral("till-1"));
          }
          // Waits for the loyalty setting as well as for the load, because scanning a member makes
          // sense only once the programme is known to be on. In the other states the second half
          // expects it to be off.
          ASSERT_TRUE(QTest::qWaitFor([&] { return model.loaded() && model.loyalty_enabled() == member; }, 10000));
          settle();
          if (member) {
            // The scan finishes asynchronously. The test waits for its end, then asserts the
            // result, so a failed attach stops here with a clear cause and not as a difference in
            // the picture.
            auto attached = model.scan_loyalty(std::nullopt, QStringLiteral("M1"));
            ASSERT_TRUE(QTest::qWaitFor([&] { return attached.isFinished(); }, 10000));
            ASSERT_TRUE(attached.result());
            settle();
          }
          // These steps run in each state, so the tip, split, member and waived shots also start
          // from cash with 5000 tendered.
          model.select_method(QStringLiteral("cash"));
          model.set_tendered(5000);
          settle();
          if (waived) {
            model.set_waive_service(true);
            settle();
          }
          if (QLatin1StringView(state) == QLatin1StringView("tip")) {
            model.open_tip();
            model.set_tip(500);
            settle();
          }
          if (split) {
            // Split mode is opened before its amounts are entered. Card and cash together come to
            // 4750, which is past the 3750 due and gives the overpaid look.
            model.toggle_split();
            model.set_split_amount(QStringLiteral("card"), 2000);
            model.set_split_amount(QStringLiteral("cash"), 2750);
            settle();
          }
          // Wraps the model by address and is itself passed to the window by address. The order
          // model, sheet, window must stay as it is, so that each is destroyed before the one it
          // points to.
          ChargeSheet sheet(&model);
          QQmlComponent component(&engine);
          // The text has no file of its own; the URL only gives it a name for error messages and a
          // base for relative lookups.
          component.setData(kFrame, QUrl::fromLocalFile(QStringLiteral("/charge_screens_test.qml")));
          // Computed for the phone as well, because the frame requires the property, though it
          // uses the value only when dialog is true.
          const QSize box = charge_dialog_size(QSize(scene.width, scene.height), 0);
          std::unique_ptr<QObject> root(component.createWithInitialProperties(
              {{QStringLiteral("sheet"), QVariant::fromValue(&sheet)},
               {QStringLiteral("dialog"), scene.dialog},
               {QStringLiteral("box"), box}}));
          ASSERT_TRUE(root) << component.errorString().toStdString();
          auto* window = qobject_cast<QQuickWindow*>(root.get());
          window->resize(scene.width, scene.height);
          settle();
          // Layout work is done in the polish step, after the events have run. Without this wait
          // the clock could be advanced over items that do not have their final size yet.
          ASSERT_TRUE(QQuickTest::qWaitForPolish(window));
          // Moves opening animations on by one second at once. They can change the layout, which
          // is why settling and polishing are repeated before the grab.
          clock.advance(1000);
          settle();
          ASSERT_TRUE(QQuickTest::qWaitForPolish(window));
          if (member && scene.dialog) {
            // The tablet's sections scrolled to their end, as the cashier would to see the reward
            // lines (the phone shows them under the total).
            QQuickItem* scroll = find_item(window->contentItem(), QStringLiteral("charge-scroll"));
            ASSERT_TRUE(scroll);
            // The furthest scroll position is the content's height less the visible height: 900 of
            // content in a 600 high view gives 300. Content shorter than the view would give a
            // negative number, so 0 is the floor.
            scroll->setProperty("contentY", std::max(0.0, scroll->property("contentHeight").toReal() - scroll->height()));
            settle();
            ASSERT_TRUE(QQuickTest::qWaitForPolish(window));
          }
          // Gives names such as charge-dialog-cash-light-en.png. The reference folder must hold a
          // file under exactly this name.
          const QString name = QStringLiteral("%1-%2-%3-%4.png")
                                   .arg(QLatin1StringView(scene.name), QLatin1StringView(state),
                                        QLatin1StringView(theme), QLatin1StringView(lang));
          screen_references::expect_matches(window, refs, write_dir, name);
          screen_references::end_shot(engine, root);
        }
      }
    }
  }
  // The texts, theme, language and cursor setting outlive this test, so they are returned to a
  // known state for whatever runs next in the same process.
  Texts::instance()->set_provider({});
  Theme::instance()->setChoice(QStringLiteral("light"));
  VeltoLocale::instance()->set(QStringLiteral("en"));
  QGuiApplication::styleHints()->setCursorFlashTime(flash);
}

// The Charge bar in each state that holds the charge back (busy while loading or charging, else
// its reason in place of the amount), on the tablet's 292 wide column beside the sections and across
// the phone's sheet, light and dark, English and Arabic: the longest reasons of the catalog included.
TEST_F(ChargeScreens, TheChargeBarMatchesItsReferencesInEveryBlockState) {
  ManualAnimationClock clock;
  ASSERT_TRUE(screen_references::use_catalog_texts());
  const QString write_dir = screen_references::write_dir("VELTO_WRITE_CHECKOUT_SCREENS");
  const QString refs = QStringLiteral(VELTO_UI_TESTDATA_DIR "/checkout");
  struct Scene {
    const char* name;
    int width, height;
    bool dialog;
  };
  const Scene scenes[] = {{"charge-dialog", 1280, 800, true}, {"charge-sheet", 390, 844, false}};
  // The block is what the sheet reports and the reason is the text key that goes with it. Three
  // states share the block needTender and differ only in their reason, so checking the block alone
  // would not tell them apart.
  const struct {
    const char* name;
    const char* block;
    const char* reason;  // the catalog key shown, "" for the busy look
  } states[] = {{"loading", "loading", ""},          {"charging", "charging", ""},
                {"no-till", "noTill", "waiter.need_shift"}, {"no-methods", "noMethods", "charge.no_methods"},
                {"split", "needTender", "charge.reason_split"}, {"cash", "needTender", "charge.reason_cash"},
                {"method", "needTender", "charge.reason_method"}};
  // One engine for every shot: its modules load and compile once; each shot makes its own window.
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  for (const Scene& scene : scenes) {
    for (const auto& state : states) {
      for (const char* theme : {"light", "dark"}) {
        for (const char* lang : {"en", "ar"}) {
          const QLatin1StringView name(state.name);
          const bool ar = QLatin1StringView(lang) == QLatin1StringView("ar");
          SCOPED_TRACE(std::string(scene.name) + " " + state.name + " " + theme + " " + lang);
          cb::CartTotals totals;
          totals.item_count = 2;
          totals.subtotal_minor = totals.total_minor = 3750;
          // An empty list is what brings about the "no-methods" state; the other states get the
          // same three methods.
          scripted.answer(core_bridge::fn::available_payment_methods, name == QLatin1StringView("no-methods")
                                  ? QList<cb::PaymentMethodView>{}
                                  : QList<cb::PaymentMethodView>{
                                        method("cash", ar ? QStringLiteral("نقدي") : QStringLiteral("Cash"), true, "cash", "#1E8E5A"),
                                        method("card", ar ? QStringLiteral("بطاقة") : QStringLiteral("Card"), false, "card", "#2F6FEB"),
                                        method("visa", QStringLiteral("Visa"), false, "visa", "#1A1F71")});
          scripted.answer(core_bridge::fn::org_logo_local_path, std::optional<QString>());
          scripted.answer(core_bridge::fn::cart_totals, totals);
          scripted.answer(core_bridge::fn::can, false);
          scripted.answer(core_bridge::fn::loyalty_settings, cb::LoyaltyProgrammeView{});
          scripted.answer(core_bridge::fn::cart_reward_lines, QList<cb::RewardLineInput>{});
          cb::TenderSummaryView tender;
          tender.due_minor = tender.cash_due_minor = 3750;
          tender.due_label_key = QStringLiteral("order.total");
          // Nothing has been paid yet, so the whole 3750 remains and no change is set. This is
          // what leaves an opened split short of its total.
          tender.split_remaining_minor = 3750;
          scripted.answer(core_bridge::fn::tender_summary, tender);
          scripted.answer(core_bridge::fn::split_auto_fill, std::optional<cb::CheckoutSplit>());
          scripted.answer(core_bridge::fn::cash_quick_tenders, QList<cb::CashQuickTenderView>{{5000, QStringLiteral("50")}, {10000, QStringLiteral("100")}});
          cb::ReceiptView receipt;
          receipt.local_order_id = QStringLiteral("ord-7");
          receipt.total_minor = 3750;
          scripted.answer(core_bridge::fn::checkout, receipt);
          scripted.answer(fn::render_receipt, QByteArrayLiteral("receipt"));
          const bool loading = name == QLatin1StringView("loading");
          const bool charging = name == QLatin1StringView("charging");
          // A late answer is held back until the test releases it, which freezes the model
          // halfway. The cart totals keep it loading and the checkout keeps it charging. Both are
          // set before the model starts, as the loading one is asked for during the start.
          if (loading) scripted.late(core_bridge::fn::cart_totals);
          if (charging) scripted.late(core_bridge::fn::checkout);

          Theme::instance()->setChoice(QString::fromLatin1(theme));
          VeltoLocale::instance()->set(QString::fromLatin1(lang));
          CheckoutNotifier::Deps deps;
          deps.core = core;
          frame::SharedState shared;
          deps.shared = &shared;
          deps.timers = &timers;
          deps.printer = printer;
          deps.now_utc = [] { return QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC); };
          CheckoutNotifier model(std::move(deps));
          // Leaving out the till id is all it takes for "no-till"; the remaining states pass one.
          model.start(CartTarget{}, false,
                      name == QLatin1StringView("no-till") ? std::nullopt : std::optional<QString>(QStringLiteral("till-1")));
          // While the totals are held back the model cannot report itself loaded, so waiting for
          // that would only run into the timeout. A pending call shows instead that loading has
          // begun and is stuck where the shot wants it.
          if (loading) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !scripted.pending().isEmpty(); }, 10000));
          } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return model.loaded(); }, 10000));
          }
          settle();
          // Split mode is opened with no amounts, and cash is chosen with nothing tendered, so
          // each lacks one particular thing. The "method" state has no step here: no method chosen
          // is its reason.
          if (name == QLatin1StringView("split")) model.toggle_split();
          if (name == QLatin1StringView("cash")) model.select_method(QStringLiteral("cash"));
          if (charging) {
            // Card needs no tendered amount, so the charge is free to go through to the held
            // checkout call, and the pending call proves that it got there.
            model.select_method(QStringLiteral("card"));
            settle();
            model.charge();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !scripted.pending().isEmpty(); }, 10000));
          }
          settle();
          ChargeSheet sheet(&model);
          // Checked before anything is drawn, and fatal, so a picture is never compared for a
          // state the model did not reach.
          ASSERT_EQ(sheet.block(), QLatin1StringView(state.block));
          ASSERT_EQ(sheet.reason_key(), QLatin1StringView(state.reason));
          QQmlComponent component(&engine);
          component.setData(kFrame, QUrl::fromLocalFile(QStringLiteral("/charge_screens_test.qml")));
          const QSize box = charge_dialog_size(QSize(scene.width, scene.height), 0);
          std::unique_ptr<QObject> root(component.createWithInitialProperties(
              {{QStringLiteral("sheet"), QVariant::fromValue(&sheet)},
               {QStringLiteral("dialog"), scene.dialog},
               {QStringLiteral("box"), box}}));
          ASSERT_TRUE(root) << component.errorString().toStdString();
          auto* window = qobject_cast<QQuickWindow*>(root.get());
          window->resize(scene.width, scene.height);
          settle();
          ASSERT_TRUE(QQuickTest::qWaitForPolish(window));
          // The spinner stands still at the clock's moment: the busy look is the same in every shot.
          clock.advance(1000);
          settle();
          ASSERT_TRUE(QQuickTest::qWaitForPolish(window));
          // The object names looked up here and below are a contract with the QML: renaming one
          // there fails the test at the assertion that follows.
          QQuickItem* bar = find_item(window->contentItem(), QStringLiteral("charge-charge"));
          ASSERT_TRUE(bar);
          if (scene.dialog) {
            EXPECT_EQ(bar->width(), 292);
          }
          // Each reason is the catalog's text beside the whole label, taking all the room the label
          // leaves, on one line where it fits and on more where it does not, never cut.
          if (*state.reason) {
            QQuickItem* notice = find_item(bar, QStringLiteral("money-bar-notice"));
            QQuickItem* label = find_item(bar, QStringLiteral("money-bar-label"));
            ASSERT_TRUE(notice);
            ASSERT_TRUE(label);
            EXPECT_TRUE(notice->isVisible());
            const QString text = notice->property("text").toString();
            EXPECT_EQ(text, Texts::instance()->tr(QString::fromLatin1(state.reason)));
            // Eliding stays switched on as a last resort, while the truncated check below requires
            // that it never comes into play for these texts.
            EXPECT_EQ(notice->property("elide").toInt(), int(Qt::ElideRight));
            // Two levels up from the notice is the row that also lays out the label; the
            // measurements below depend on this nesting.
            QQuickItem* row = notice->parentItem()->parentItem();
            // What the label leaves over. With a row of 260, a spacing of 12 and a label 80 wide,
            // the room is 168.
            const qreal room = row->width() - row->property("spacing").toReal() - label->implicitWidth();
            const qreal advance = QFontMetricsF(notice->property("font").value<QFont>()).horizontalAdvance(text);
            // A short reason takes its own width and a long one stops at the room: with 168 free,
            // a text of 120 is given 120 and one of 240 is given 168. The tolerance of 0.5 absorbs
            // rounding of fractional widths.
            EXPECT_NEAR(notice->width(), std::min(notice->implicitWidth(), room), 0.5) << "room " << room;
            // Compares two independent facts, whether the text wrapped and whether its unbroken
            // width exceeds the room. It therefore fails both for a needless wrap and for a long
            // text kept on one line.
            EXPECT_EQ(notice->property("lineCount").toInt() > 1, advance > room + 0.5)
                << "advance " << advance << " room " << room;
            EXPECT_FALSE(notice->property("truncated").toBool()) << "advance " << advance << " room " << room;
            EXPECT_FALSE(notice->property("cut").toBool());
            EXPECT_FALSE(label->property("truncated").toBool());
            // Label and notice are positioned relative to their own parents, so both boxes are
            // mapped to scene coordinates before they can be tested for overlap.
            const QRectF label_box = label->mapRectToScene(QRectF(0, 0, label->width(), label->height()));
            const QRectF notice_box = notice->mapRectToScene(QRectF(0, 0, notice->width(), notice->height()));
            EXPECT_FALSE(label_box.intersects(notice_box));
            // A wrapped reason grows in height, and this keeps it from growing out of the bar.
            EXPECT_LE(notice->height(), bar->height());
          }
          const QString shot = QStringLiteral("charge-bar-%1-%2-%3-%4.png")
                                   .arg(QLatin1StringView(scene.dialog ? "tablet" : "phone"), name,
                                        QLatin1StringView(theme), QLatin1StringView(lang));
          // Compares the bar alone, so changes elsewhere on the sheet leave these references
          // valid. The name follows the pattern charge-bar-tablet-no-till-light-en.png.
          screen_references::expect_item_matches(window, bar, refs, write_dir, shot);
          // The window goes first, while the sheet and the model it points to are still alive.
          root.reset();
          // Objects queued with deleteLater are normally freed by a running event loop; sending
          // their events by type frees them now, before the held replies change the model.
          QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
          if (loading || charging) {
            scripted.late(loading ? 69 : 77, false);
            // The held replies are let through while the model still exists to receive them. A
            // call left pending would also make the next pass's wait for a pending call succeed at
            // once, before its own call was made.
            for (const int call : scripted.pending()) scripted.release(call);
            settle();
          }
          // What the engine still holds of the shot goes after the late replies, as the shot's own
          // engine went.
          screen_references::end_shot(engine, root);
        }
      }
    }
  }
  Texts::instance()->set_provider({});
  Theme::instance()->setChoice(QStringLiteral("light"));
  VeltoLocale::instance()->set(QStringLiteral("en"));
}

// QML window for the done screens. With page true a Loader creates the page in a 560 wide column
// at the end side: x is 1280 - 560 = 720 in English and 0 in Arabic. With page false the Loader
// stays inactive and the card is opened over the shell once the window is complete, with narrower
// margins on the phone.
constexpr const char* kDoneFrame = R"(
import QtQuick
import Velto.DesignSystem
import Velto.Checkout
Window {
    id: window
    required property DoneSaleNotifier done
    required property bool page
    required property bool phone
    visible: true
    VeltoShell {
        id: shell
        anchors.fill: parent
        Rectangle { anchors.fill: parent; color: Theme.ground }
        // The done page in a side panel's column at the end side.
        Rectangle {
            visible: window.page
            x: VeltoLocale.rtl ? 0 : parent.width - width
            width: 560
            height: parent.height
            color: Theme.surface
            border.width: 1
            border.color: Theme.hairline
            Loader {
                anchors.fill: parent
                active: window.page
                sourceComponent: DonePageView { done: window.done }
            }
        }
        // The sell screen's card: a "Not printed" line leads to the printer settings.
        Component { id: cardC; DoneCardView { done: window.done; phone: window.phone; printerSettings: () => {} } }
        Component.onCompleted: {
            if (!window.page)
                Overlays.showVeltoTopCard(shell, cardC, window.phone ? { top: 60, start: 16, end: 16 }
                                                                     : { top: 76, start: 24, end: 24 }, "notYet")
        }
    }
}
)";

// Takes 9 scenes x 2 themes x 2 languages, 36 shots. No sale is charged here: the outcome of one
// is written by hand and given straight to the notifier, so a scene can combine flags freely.
TEST_F(ChargeScreens, TheDoneCardAndPageMatchTheirReferences) {
  ManualAnimationClock clock;
  ASSERT_TRUE(screen_references::use_catalog_texts());
  // A keyed text (the clearing's failure) in the catalog's words too.
  Texts::instance()->set_resolver([](const QVariant& text) {
    return text.value<cb::UiText>().resolve([](const QString& key) { return Texts::instance()->tr(key); });
  });
  const QString write_dir = screen_references::write_dir("VELTO_WRITE_CHECKOUT_SCREENS");
  const QString refs = QStringLiteral(VELTO_UI_TESTDATA_DIR "/checkout");
  // page chooses between the panel and the card, phone sets the card's layout and margins, queued
  // marks a sale with no order number yet, and table adds a table and the failed attempt to clear
  // it. The name alone identifies the scene in the file name, so it must be unique in the list.
  struct Scene {
    const char* name;
    int width, height;
    bool page, phone, queued, table;
    PrintState print;
    bool points = false;  // the branch's loyalty programme on: "Add points"
  };
  const Scene scenes[] = {
      {"done-card-printed", 1280, 800, false, false, false, false, PrintState::printed},
      {"done-card-queued", 1280, 800, false, false, true, false, PrintState::printing},
      {"done-card-table", 1280, 800, false, false, false, true, PrintState::failed},
      {"done-card-no-printer", 390, 844, false, true, false, false, PrintState::noPrinter},
      {"done-page-printed", 1280, 800, true, false, false, false, PrintState::printed},
      {"done-page-table", 1280, 800, true, false, false, true, PrintState::printed},
      {"done-card-points", 1280, 800, false, false, false, false, PrintState::printed, true},
      {"done-card-points-phone", 390, 844, false, true, false, false, PrintState::printed, true},
      {"done-page-points", 1280, 800, true, false, false, false, PrintState::printed, true},
  };
  // One engine for every shot: its modules load and compile once; each shot makes its own window.
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  for (const Scene& scene : scenes) {
    for (const char* theme : {"light", "dark"}) {
      for (const char* lang : {"en", "ar"}) {
        const bool ar = QLatin1StringView(lang) == QLatin1StringView("ar");
        Theme::instance()->setChoice(QString::fromLatin1(theme));
        VeltoLocale::instance()->set(QString::fromLatin1(lang));
        ChargeOutcome outcome;
        outcome.target = CartTarget{};
        outcome.queued = scene.queued;
        outcome.total_minor = 3750;
        outcome.currency = QStringLiteral("EGP");
        outcome.payment_label = ar ? QStringLiteral("نقدي") : QStringLiteral("Cash");
        outcome.is_cash = true;
        // Goes with a cash sale of 3750 for which 5000 was handed over.
        outcome.change_minor = 1250;
        outcome.local_order_id = QStringLiteral("a1b2c3d4-e5f6-7788");
        // Left unset for a queued sale, so that shot shows how the card identifies an order that
        // has no number.
        if (!scene.queued) outcome.order_number = 12;
        outcome.loyalty_enabled = scene.points;
        if (scene.table) {
          outcome.table_id = QStringLiteral("t4");
          outcome.table_label = ar ? QStringLiteral("طاولة ٤") : QStringLiteral("Table 4");
        }
        cb::ReceiptView receipt;
        // Reading the optional is valid because the id is set unconditionally above. The receipt
        // repeats the outcome's id, queued flag and cash flag so that the two describe the same
        // sale.
        receipt.local_order_id = *outcome.local_order_id;
        receipt.queued_offline = scene.queued;
        receipt.is_cash = true;
        outcome.receipt = receipt;
        // Takes the print state directly from the scene, so the looks for printed, printing,
        // failed and no printer need no real print job.
        DoneSaleNotifier done(DoneSaleNotifier::Deps{core, &timers, printer, nullptr}, outcome, scene.print, std::nullopt);
        if (scene.table) {
          // The reply is scripted before the clearing is requested, and both happen before the
          // window exists, so the shot shows the failure already settled.
          scripted.reply_to(core_bridge::fn::clear_table, QByteArray(1, '\x07'));  // a fault of the bridge: the generic text
          done.clear_table();
          settle();
        }
        QQmlComponent component(&engine);
        component.setData(kDoneFrame, QUrl::fromLocalFile(QStringLiteral("/charge_screens_done_test.qml")));
        std::unique_ptr<QObject> root(component.createWithInitialProperties(
            {{QStringLiteral("done"), QVariant::fromValue(&done)},
             {QStringLiteral("page"), scene.page},
             {QStringLiteral("phone"), scene.phone}}));
        ASSERT_TRUE(root) << component.errorString().toStdString();
        auto* window = qobject_cast<QQuickWindow*>(root.get());
        window->resize(scene.width, scene.height);
        // A fixed number of passes lets the window take its new size and the page or card get
        // built before time moves on; the animation clock does not run by itself meanwhile.
        for (int i = 0; i < 30; ++i) QCoreApplication::processEvents();
        clock.advance(2000);  // past the settled mark's 1.3 s
        QCoreApplication::processEvents();
        // Gives names such as done-card-queued-dark-ar.png; there is no separate state part, as
        // the scene's name already says it.
        const QString name = QStringLiteral("%1-%2-%3.png")
                                 .arg(QLatin1StringView(scene.name), QLatin1StringView(theme), QLatin1StringView(lang));
        screen_references::expect_matches(window, refs, write_dir, name);
        screen_references::end_shot(engine, root);
      }
    }
  }
  // Takes the catalog's texts out again and returns to light and English, since these instances
  // are shared with the other tests of the process.
  Texts::instance()->set_provider({});
  Theme::instance()->setChoice(QStringLiteral("light"));
  VeltoLocale::instance()->set(QStringLiteral("en"));
}

}  // namespace
}  // namespace velto::ui::checkout::charge_screens_test
