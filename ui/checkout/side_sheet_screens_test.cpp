// The checkout's small sheets as staff see them, compared pixel for pixel with the committed
// references in ui/testdata/checkout/: the cart discount sheet (a manual percent a manager
// approved), the bill discount picker, the manager's PIN sheet, the loyalty scan sheet, the award
// sheet's outcome, a one-line kitchen chit and a receipt with the organisation's logo; a 390x844
// phone and a 540-wide sheet on a 1280x800 tablet, light and dark, English and Arabic, with the
// catalog's texts, on the scripted core.
// VELTO_WRITE_CHECKOUT_SCREENS=<dir> writes the shots there as well (to make new references).
#include <QGuiApplication>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include "checkout/approval_prompt.h"
#include "checkout/cart_discount_sheet.h"
#include "checkout/charge_sheet.h"
#include "checkout/checkout_test_support.h"
#include "checkout/chit_preview.h"
#include "checkout/loyalty_award.h"
#include "checkout/receipt_paper.h"
#include "core_bridge/gen/api_functions.h"
#include "design_system/texts.h"
#include "design_system/theme.h"
#include "design_system/toasts.h"
#include "frame/providers.h"
#include "screen_references.h"
#include "ui_test_support.h"

namespace velto::ui::checkout::side_sheet_screens_test {
namespace {

namespace cb = core_bridge;
using namespace testing;

namespace f = ::velto::ui::core_bridge::fn;

// `scene`: "discount-cart", "discount-bill", "approval", "loyalty-scan", "loyalty-award",
// "chit-line", "receipt-logo".
constexpr const char* kFrame = R"(
import QtQuick
import Velto.DesignSystem
import Velto.Frame
import Velto.Checkout
Window {
    id: window
    required property string scene
    required property int boxWidth
    required property SharedState shared
    required property ChargeSheet charge
    required property CartDiscountSheet cartDiscount
    required property ApprovalPrompt prompt
    required property LoyaltyAwardSheet award
    required property ChitPreview chitPreview
    required property var chit
    required property ReceiptPreview receiptPreview
    required property var receipt
    visible: true
    VeltoShell {
        anchors.fill: parent
        Rectangle {
            anchors.fill: parent
            color: Theme.ground
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: window.boxWidth
                height: parent.height
                color: Theme.surface
                Loader {
                    id: loader
                    anchors.fill: parent
                    sourceComponent: ({ "discount-cart": cartC, "discount-bill": billC, "approval": approvalC,
                                        "loyalty-scan": scanC, "loyalty-award": awardC, "chit-line": chitC,
                                        "receipt-logo": receiptC })[window.scene]
                    // A focused field's cursor is shown or not by the window's activation: never in a shot.
                    onLoaded: window.hideCursors(item)
                }
            }
        }
    }
    function hideCursors(item) {
        if (item.cursorDelegate !== undefined)
            item.cursorDelegate = noCursor
        for (let i = 0; i < item.children.length; ++i)
            hideCursors(item.children[i])
    }
    Component { id: noCursor; Item {} }
    Component { id: cartC; CartDiscountSheetView { sheet: window.cartDiscount } }
    Component { id: billC; BillDiscountPicker { sheet: window.charge } }
    Component { id: approvalC; ApprovalSheet { prompt: window.prompt } }
    Component { id: scanC; LoyaltyScanSheet { sheet: window.charge } }
    Component { id: awardC; LoyaltyAwardSheetView { award: window.award } }
    Component { id: chitC; KitchenChitSheet { chit: window.chit; preview: window.chitPreview; lineKey: "k1" } }
    Component {
        id: receiptC
        ReceiptSheet { receipt: window.receipt; preview: window.receiptPreview; shared: window.shared }
    }
}
)";

// `value` is a fraction for the "percentage" type, 0.15 standing for 15 %, and an amount for
// "fixed", such as the 2000 of the voucher below. Every preset is active.
cb::DiscountView preset(const QString& id, const QString& name, const QString& type, double value) {
  cb::DiscountView d;
  d.id = id;
  d.name = name;
  d.dtype = type;
  d.value = value;
  d.is_active = true;
  return d;
}

// A one-line receipt whose figures agree with each other: the line, the subtotal, the total and
// the single payment are all 3500. Only the payment label and the line's name follow the language,
// since both reach the sheet as data and not through the catalog.
cb::ReceiptView receipt_for(bool ar) {
  cb::ReceiptView r;
  r.local_order_id = QStringLiteral("9f3a-77");
  r.order_number = 43;
  r.created_at = QStringLiteral("2026-03-01T09:30:00Z");
  r.payment_label = ar ? QStringLiteral("بطاقة") : QStringLiteral("Card");
  r.service_mode = QStringLiteral("dine_in");
  r.tax_inclusive = true;
  r.tax_rate = 0.14;
  cb::ReceiptLineView tea;
  tea.name = ar ? QStringLiteral("شاي بالنعناع") : QStringLiteral("Mint tea");
  tea.qty = 1;
  tea.line_total_minor = 3500;
  r.lines = {tea};
  r.subtotal_minor = r.total_minor = 3500;
  // The price already contains the 14 % tax, so the tax is 14 parts of 114: 49000 / 114 gives 429
  // in whole minor units. Multiplying first matters, because 14 / 114 alone is 0 in integer
  // arithmetic.
  r.tax_minor = 3500 * 14 / 114;
  // Copies the label, so `payment_label` has to be set before this line.
  r.payments = {{r.payment_label, 3500}};
  return r;
}

// An organisation's logo with its transparency: a ring and a bar in a colour the paper draws in ink.
QString write_logo(const QTemporaryDir& dir) {
  QImage logo(240, 96, QImage::Format_ARGB32);
  // A new QImage holds uninitialised pixels, so without this fill the background would be neither
  // transparent nor the same from run to run.
  logo.fill(Qt::transparent);
  QPainter p(&logo);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x2E, 0x7D, 0x32), 12));
  // The 12-wide pen straddles the outline, 6 on each side, so the ring spans 6 to 90 and stays
  // inside the 96-high image.
  p.drawEllipse(QRectF(12, 12, 72, 72));
  p.fillRect(QRectF(104, 30, 124, 14), QColor(0x2E, 0x7D, 0x32));
  // Alpha 160 of 255 makes this bar partly transparent, so the logo has a middle tone besides full
  // colour and nothing.
  p.fillRect(QRectF(104, 56, 84, 10), QColor(0x2E, 0x7D, 0x32, 160));
  // Painting has to be finished before the image is saved.
  p.end();
  // The file lives only as long as `dir`, so the caller keeps the directory for as long as a
  // receipt may load the logo.
  const QString path = dir.filePath(QStringLiteral("logo.png"));
  logo.save(path);
  return path;
}

// Guards the application-wide settings that the shots change. The cursor flash time is saved and
// put back; texts, theme and locale are reached through shared instances and are reset to fixed
// defaults, because the test's last pass leaves dark and Arabic chosen and later tests in the same
// process would inherit them.
class SideSheetScreens : public CheckoutTest {
 protected:
  void SetUp() override {
    CheckoutTest::SetUp();
    flash_ = QGuiApplication::styleHints()->cursorFlashTime();
    // Zero turns cursor blinking off, so a shot can't depend on the moment at which it is taken.
    QGuiApplication::styleHints()->setCursorFlashTime(0);
  }
  void TearDown() override {
    QGuiApplication::styleHints()->setCursorFlashTime(flash_);
    Texts::instance()->set_provider({});
    Theme::instance()->setChoice(QStringLiteral("light"));
    VeltoLocale::instance()->set(QStringLiteral("en"));
    CheckoutTest::TearDown();
  }
  int flash_ = 0;
};

// Takes 56 shots: 7 scenes, each on 2 devices, in 2 themes and 2 languages. Answers that hold for
// all of them are scripted once before the loops, while those that depend on the language or the
// scene are scripted again in each pass. Each pass builds its own notifier, sheets and window, so
// no choice made on a sheet carries over to the next shot.
TEST_F(SideSheetScreens, TheSheetsMatchTheirReferences) {
  ManualAnimationClock clock;
  ASSERT_TRUE(screen_references::use_catalog_texts());
  const QString write_dir = screen_references::write_dir("VELTO_WRITE_CHECKOUT_SCREENS");
  const QString refs = QStringLiteral(VELTO_UI_TESTDATA_DIR "/checkout");
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString logo = write_logo(dir);

  cb::PaymentMethodView card;
  card.id = QStringLiteral("card");
  card.label = QStringLiteral("Card");
  scripted.answer(f::available_payment_methods, QList<cb::PaymentMethodView>{card});
  cb::CartTotals totals;
  totals.item_count = 2;
  totals.subtotal_minor = totals.total_minor = 12000;
  scripted.answer(f::cart_totals, totals);
  scripted.answer(f::cart_reward_lines, QList<cb::RewardLineInput>{});
  cb::TenderSummaryView tender;
  tender.due_minor = 12000;
  tender.due_label_key = QStringLiteral("order.total");
  tender.change_is_final = true;
  scripted.answer(f::tender_summary, tender);
  scripted.answer(f::can, true);
  // No preset is attached to the cart; its discount is the manual percent scripted further down.
  scripted.answer(f::cart_discount_id, std::optional<QString>());
  cb::LoyaltyProgrammeView programme;
  programme.enabled = true;
  scripted.answer(f::loyalty_settings, programme);
  // A fixed text for the time keeps the machine's time zone and locale out of the pictures.
  scripted.answer(f::format_time, QStringLiteral("01/03/2026 11:30 AM"));
  cb::DeviceConfigView config;
  config.branch_name = QStringLiteral("Zamalek");
  scripted.answer(fn::device_config, config);
  // The cart carries 12.05 % off, approved by a manager.
  cb::CartDiscountView current;
  current.kind = QStringLiteral("manual_percent");
  // Basis points are hundredths of a percent, so 1205 is 12.05 %. The amount on the next line has
  // to follow the scripted subtotal: 12000 * 1205 / 10000 = 1446. Change one of the three and the
  // others must change with it.
  current.percent_bps = 1205;
  current.amount_off_minor = 1446;
  current.approval_text = QStringLiteral("Nadia");
  scripted.answer(f::cart_discount, current);
  cb::LoyaltyAwardOutcome outcome;
  cb::LoyaltyMemberView member;
  member.name = QStringLiteral("Laila");
  member.mode = QStringLiteral("points");
  member.balance = 160;
  // With a balance of 160 against a cost of 200, the member is still 40 points short of the next
  // reward.
  member.next_reward_cost = 200;
  outcome.member = member;
  outcome.points_awarded = 10;
  scripted.answer(f::loyalty_award, outcome);

  // One engine for every shot: its modules load and compile once; each shot makes its own window.
  QQmlEngine engine;
  // The Velto modules imported by `kFrame` are looked up under this resource path.
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  for (const char* scene : {"discount-cart", "discount-bill", "approval", "loyalty-scan", "loyalty-award", "chit-line",
                            "receipt-logo"}) {
    for (const char* device : {"phone", "tablet"}) {
      for (const char* theme : {"light", "dark"}) {
        for (const char* lang : {"en", "ar"}) {
          const bool ar = QLatin1StringView(lang) == QLatin1StringView("ar");
          const bool tablet = QLatin1StringView(device) == QLatin1StringView("tablet");
          // Gives names such as "discount-cart-phone-light-en.png". The name identifies the
          // reference picture and, through the trace below, the shot that failed.
          const QString name = QStringLiteral("%1-%2-%3-%4.png")
                                   .arg(QLatin1StringView(scene), QLatin1StringView(device), QLatin1StringView(theme),
                                        QLatin1StringView(lang));
          SCOPED_TRACE(name.toStdString());
          // Scripted in each pass because the names come from the core in one language. It must
          // precede `model.start`, which loads the list. The values cover a whole percent (15 %),
          // a fractional one (12.5 %) and a fixed amount.
          scripted.answer(f::list_discounts,
                          QList<cb::DiscountView>{
                              preset(QStringLiteral("d1"), ar ? QStringLiteral("الموظفين") : QStringLiteral("Staff"),
                                     QStringLiteral("percentage"), 0.15),
                              preset(QStringLiteral("d2"), ar ? QStringLiteral("عيد الميلاد") : QStringLiteral("Birthday"),
                                     QStringLiteral("percentage"), 0.125),
                              preset(QStringLiteral("d3"), ar ? QStringLiteral("قسيمة") : QStringLiteral("Voucher"),
                                     QStringLiteral("fixed"), 2000)});
          scripted.answer(f::receipt_footer, ar ? QStringLiteral("\u0634\u0643\u0631\u0627\u064b \u0644\u0643!")
                                                : QStringLiteral("Thank you!"));
          // Only the receipt scene gets a logo path; in the others the core answers that there is
          // none.
          scripted.answer(f::org_logo_local_path,
                          QLatin1StringView(scene) == QLatin1StringView("receipt-logo") ? std::optional<QString>(logo)
                                                                                        : std::optional<QString>());
          // The toast notifier is shared by all passes, so a toast raised in an earlier shot could
          // still be showing in this one. The limit of 8 ends the loop even if a dismissal leaves
          // a current toast behind.
          for (int i = 0; i < 8 && AppToastNotifier::instance()->current(); ++i)
            AppToastNotifier::instance()->dismiss(AppToastNotifier::instance()->current()->id);
          Theme::instance()->setChoice(QString::fromLatin1(theme));
          VeltoLocale::instance()->set(QString::fromLatin1(lang));

          // From here on the order of declaration matters: locals are destroyed in reverse, so
          // `root`, declared last, goes before the notifier, sheets and previews that its bindings
          // read, even when an ASSERT leaves the test early. `shared` likewise outlives `model`,
          // which is given its address.
          frame::SharedState shared;
          shared.set_core(core);
          CheckoutNotifier::Deps deps;
          deps.core = core;
          deps.shared = &shared;
          deps.timers = &timers;
          deps.printer = printer;
          CheckoutNotifier model(std::move(deps));
          // A table's bill, with the second preset picked for it.
          cb::TicketView bill;
          bill.id = QStringLiteral("t1");
          bill.subtotal = 12000;
          cb::TicketBillView breakdown;
          breakdown.subtotal = breakdown.total = 12000;
          breakdown.tax_inclusive = true;
          bill.bill = breakdown;
          model.start(BillTarget{bill, QStringLiteral("T4")}, false, QStringLiteral("till-1"));
          // Loading is asynchronous, and `discounts()[1]` below would be out of range on an empty
          // list. Index 1 is the 12.5 % birthday preset. The cart discount sheet also takes this
          // list, so it is built after the wait.
          ASSERT_TRUE(QTest::qWaitFor([&] { return model.loaded() && !model.discounts().isEmpty(); }, 10000));
          model.set_bill_discount(model.discounts()[1]);
          ChargeSheet charge(&model);
          CartDiscountSheet discount(core, model.discounts(), std::nullopt);
          bool opened = false;
          // Connected before `open()`, so the signal is caught even if it is emitted during that
          // call.
          QObject::connect(&discount, &CartDiscountSheet::opened, [&] { opened = true; });
          discount.open();
          ASSERT_TRUE(QTest::qWaitFor([&] { return opened; }, 10000));
          QObject owner;
          // The sheet is drawn as it stands before a PIN is entered. The approval function is a
          // stub that would answer at once with a fault, without reaching the core, and the result
          // callback ignores what it gets. The message is passed in as finished text, so it is
          // chosen by language here.
          ApprovalPrompt* prompt = ask_manager_with(
              core,
              [](const cb::CoreHandle&, const QString&) {
                return QtFuture::makeReadyFuture(cb::Reply<cb::ApprovalView>::failed(
                    cb::Fault{cb::Fault::Kind::disposed, QStringLiteral("not asked"), {}}));
              },
              ar ? QStringLiteral("الخصم أكبر من حدك: ١٠٪") : QStringLiteral("The discount is over your limit of 10%"),
              [](const std::optional<cb::ApprovalView>&) {}, &owner);
          LoyaltyAwardSheet award(core, {QStringLiteral("2026-03-01T09:30:00Z"), QStringLiteral("o-1"), std::nullopt,
                                         QStringLiteral("m1")});
          cb::CartLineChit chit;
          cb::ChitLineView only;
          // The chit's text is ready-made, including its digits, so it too is given per language.
          only.text = ar ? QStringLiteral("١ × شاي بالنعناع") : QStringLiteral("1 x Mint tea");
          only.bold = true;
          chit.lines = {only};
          ChitPreview chit_preview(core, printer, &timers);
          ReceiptPreview receipt_preview(core, printer, &timers);

          QQmlComponent component(&engine);
          // The URL names the inline source in error messages and serves as the base for relative
          // lookups; the QML itself comes from `kFrame`.
          component.setData(kFrame, QUrl::fromLocalFile(QStringLiteral("/side_sheet_screens_test.qml")));
          ASSERT_FALSE(component.isError()) << component.errorString().toStdString();
          // Every property is declared `required`, so all of them are passed whichever scene is
          // loaded; leaving one out makes the creation fail and `root` null.
          std::unique_ptr<QObject> root(component.createWithInitialProperties(
              {{QStringLiteral("scene"), QString::fromLatin1(scene)},
               {QStringLiteral("boxWidth"), tablet ? 540 : 390},
               {QStringLiteral("shared"), QVariant::fromValue(&shared)},
               {QStringLiteral("charge"), QVariant::fromValue(&charge)},
               {QStringLiteral("cartDiscount"), QVariant::fromValue(&discount)},
               {QStringLiteral("prompt"), QVariant::fromValue(prompt)},
               {QStringLiteral("award"), QVariant::fromValue(&award)},
               {QStringLiteral("chitPreview"), QVariant::fromValue(&chit_preview)},
               {QStringLiteral("chit"), QVariant::fromValue(chit)},
               {QStringLiteral("receiptPreview"), QVariant::fromValue(&receipt_preview)},
               {QStringLiteral("receipt"), QVariant::fromValue(receipt_for(ar))}}));
          ASSERT_TRUE(root) << component.errorString().toStdString();
          auto* window = qobject_cast<QQuickWindow*>(root.get());
          // `kFrame` gives the window no size, so it is set here, before the waits that settle the
          // layout.
          window->resize(tablet ? 1280 : 390, tablet ? 800 : 844);
          ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
          // The award's outcome arrives asynchronously, and its sheet shows another face until
          // then. The award object exists in every pass, but only the scene that draws it has to
          // wait.
          if (QLatin1StringView(scene) == QLatin1StringView("loyalty-award")) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return award.face() == QLatin1String("result"); }, 10000));
          }
          ASSERT_TRUE(QQuickTest::qWaitForPolish(window));
          // The first polish settles the layout, which may start transitions; a second of
          // animation time carries them on, and the polish after it lays out what they changed.
          clock.advance(1000);
          ASSERT_TRUE(QQuickTest::qWaitForPolish(window));
          screen_references::expect_matches(window, refs, write_dir, name);
          // Ends the shot while all objects that the window reads are still alive.
          screen_references::end_shot(engine, root);
        }
      }
    }
  }
}

}  // namespace
}  // namespace velto::ui::checkout::side_sheet_screens_test
