// The charge sheet's customer, member and reward rows driven by object name on the scripted core:
// what the customer row says, taking a customer off (at once without a member, after a confirmation
// with one, from either row), the customer's own rewards looked up from the row, and the reward
// lines' marks, reasons and closing text.
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include "checkout/charge_sheet.h"
#include "checkout/checkout_test_support.h"
#include "core_bridge/gen/api_functions.h"
#include "design_system/texts.h"
#include "screen_references.h"

namespace velto::ui::checkout::charge_member_rows_test {
namespace {

namespace cb = core_bridge;
using namespace testing;

namespace f = ::velto::ui::core_bridge::fn;

// `sheet` is a required property, so the window can only be created with it among its initial
// properties, as `open` does.
constexpr const char* kFrame = R"(
import QtQuick
import Velto.DesignSystem
import Velto.Checkout
Window {
    id: window
    required property ChargeSheet sheet
    width: 700
    height: 1000
    visible: true
    VeltoShell {
        anchors.fill: parent
        ChargeSheetView { anchors.fill: parent; sheet: window.sheet }
    }
}
)";

// The member id and the member flag are set apart, so a customer can be flagged as a member and
// still have no id to look rewards up by.
cb::CustomerView person(const QString& id, const QString& name, std::optional<QString> member_id = std::nullopt,
                        bool is_member = false) {
  cb::CustomerView c;
  c.id = id;
  c.name = name;
  c.member_id = std::move(member_id);
  c.is_member = is_member;
  return c;
}

// The balance of 150 is what the loyalty row shows once this member is attached.
cb::LoyaltyScanView member() {
  cb::LoyaltyScanView s;
  s.member.member_id = QStringLiteral("m1");
  s.member.name = QStringLiteral("Laila");
  s.member.mode = QStringLiteral("points");
  s.member.balance = 150;
  return s;
}

cb::RewardLineInput line(const QString& name, qint32 qty) {
  cb::RewardLineInput l;
  l.name = name;
  l.qty = qty;
  return l;
}

// A line is eligible when more can be added or some units are picked already. So a fully picked
// line (`can_add` false, 1 picked) still counts, and a refused one (false, 0 picked) does not.
cb::RewardLineState state(quint32 index, bool can_add, qint32 picked, std::optional<QString> reason = std::nullopt) {
  cb::RewardLineState s;
  s.line_index = index;
  s.eligible = can_add || picked > 0;
  s.can_add = can_add;
  s.picked_units = picked;
  s.reason = std::move(reason);
  s.cost_label = QStringLiteral("100 pts");
  return s;
}

class ChargeMemberRows : public CheckoutTest {
 protected:
  void SetUp() override {
    CheckoutTest::SetUp();
    // The expected texts come from `tr`, so the catalogue has to be in place before a window is
    // made. `Texts` is one shared instance, which is why TearDown clears the provider again.
    ASSERT_TRUE(screen_references::use_catalog_texts());
    cb::PaymentMethodView card;
    card.id = QStringLiteral("card");
    card.label = QStringLiteral("Card");
    scripted.answer(f::available_payment_methods, QList<cb::PaymentMethodView>{card});
    scripted.answer(f::org_logo_local_path, std::optional<QString>());
    cb::CartTotals totals;
    totals.item_count = 3;
    totals.subtotal_minor = totals.total_minor = 9000;
    scripted.answer(f::cart_totals, totals);
    // The order matters: `line_index` in the reward board below counts into this list, from 0 for
    // the latte to 3 for the water.
    scripted.answer(f::cart_reward_lines, QList<cb::RewardLineInput>{line(QStringLiteral("Latte"), 1),
                                                                    line(QStringLiteral("Croissant"), 3),
                                                                    line(QStringLiteral("Staff tea"), 1),
                                                                    line(QStringLiteral("Water"), 1)});
    cb::TenderSummaryView tender;
    tender.due_minor = 9000;
    tender.due_label_key = QStringLiteral("order.total");
    tender.change_is_final = true;
    scripted.answer(f::tender_summary, tender);
    scripted.answer(f::can, true);
    cb::LoyaltyProgrammeView programme;
    programme.enabled = true;
    // Only spaces, not empty, so the sheet's title has to treat a blank name as no name.
    programme.program_name = QStringLiteral("  ");
    scripted.answer(f::loyalty_settings, programme);
    // Lookup and refresh answer with the same member, so a test that cares which one was used has
    // to look at the recorded calls.
    scripted.answer(f::loyalty_lookup, member());
    scripted.answer(f::loyalty_refresh, member());
    // This answer is how a scan brings a customer along without one being attached by hand.
    scripted.answer(f::customer_for_member,
                    std::optional<cb::CustomerView>(person("c-m1", QStringLiteral("Laila Nour"), QStringLiteral("m1"), true)));
    // The latte picked, the croissants one of three picked, the staff tea refused with its reason,
    // the water neither claimable nor explained (left out).
    cb::RewardBoardView board;
    board.lines = {state(0, false, 1), state(1, true, 1), state(2, false, 0, QStringLiteral("Not for staff drinks")),
                   state(3, false, 0)};
    board.points_left = 30;
    scripted.answer(f::reward_board, board);
    scripted.answer(f::reward_redemptions, QList<cb::CheckoutRedemption>{});
  }
  // Taken down from the outside in: the window's view binds to the sheet and the sheet reads the
  // model, so each goes before what it reads.
  void TearDown() override {
    window.reset();
    sheet.reset();
    model.reset();
    Texts::instance()->set_provider({});
    CheckoutTest::TearDown();
  }
  // A test that calls this twice has to reset the window first, since the model and the sheet its
  // view binds to are replaced here before the new window is made.
  void open() {
    CheckoutNotifier::Deps deps;
    deps.core = core;
    deps.shared = &shared;
    deps.timers = &timers;
    deps.printer = printer;
    model = std::make_unique<CheckoutNotifier>(std::move(deps));
    model->start(CartTarget{}, false, QStringLiteral("till-1"));
    sheet = std::make_unique<ChargeSheet>(model.get());
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    // The QML comes from the string; the URL only serves as its base and as the name in error
    // messages, and no such file is read.
    component.setData(kFrame, QUrl::fromLocalFile(QStringLiteral("/charge_member_rows_test.qml")));
    window.reset(qobject_cast<QQuickWindow*>(
        component.createWithInitialProperties({{QStringLiteral("sheet"), QVariant::fromValue(sheet.get())}})));
    ASSERT_TRUE(window) << component.errorString().toStdString();
    // The core answers asynchronously, so the wait is on the state the rows depend on, with 10 s
    // as the limit and not as a fixed delay.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->loaded() && model->loyalty_enabled(); }, 10000));
    // Qt Quick lays items out in the polish step, so a position or height read before it may be
    // stale.
    ASSERT_TRUE(QQuickTest::qWaitForPolish(window.get()));
  }
  void scan() {
    auto attached = model->scan_loyalty(std::nullopt, QStringLiteral("M1"));
    // A failed `ASSERT` leaves only this helper; the test that called it runs on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return attached.isFinished(); }, 10000));
    ASSERT_TRUE(attached.result());
    ASSERT_TRUE(QQuickTest::qWaitForPolish(window.get()));
  }
  // Searches depth first and gives the first match, or null. `isVisible` is also false under a
  // hidden parent, so a row that exists but can't be seen counts as not shown.
  static QQuickItem* find(QQuickItem* from, const QString& name) {
    if (from->objectName() == name && from->isVisible()) return from;
    for (QQuickItem* child : from->childItems())
      if (QQuickItem* found = find(child, name)) return found;
    return nullptr;
  }
  QQuickItem* shown(const QString& name) const { return find(window->contentItem(), name); }
  // A missing item is recorded as a failure and read as an empty string, so the test goes on to
  // its next checks instead of crashing on null.
  QString text_of(const QString& name) const {
    QQuickItem* found = shown(name);
    EXPECT_TRUE(found) << name.toStdString();
    return found ? found->property("text").toString() : QString();
  }
  // Taps a shown item and waits until `after` holds.
  void tap(const QString& name, const std::function<bool()>& after) {
    QQuickItem* target = shown(name);
    ASSERT_TRUE(target) << name.toStdString();
    // Mouse events take window coordinates, so the item's centre is mapped to the scene first.
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre.toPoint());
    ASSERT_TRUE(QTest::qWaitFor(after, 10000)) << name.toStdString();
    ASSERT_TRUE(QQuickTest::qWaitForPolish(window.get()));
  }
  static QString tr(const char* key) { return Texts::instance()->tr(QString::fromLatin1(key)); }

  // Members are destroyed in reverse order, so the window, the sheet and the model go before the
  // engine and the shared state even when TearDown has not cleared them.
  frame::SharedState shared;
  QQmlEngine engine;
  std::unique_ptr<CheckoutNotifier> model;
  std::unique_ptr<ChargeSheet> sheet;
  std::unique_ptr<QQuickWindow> window;
};

TEST_F(ChargeMemberRows, TheCustomerRowNamesTheCustomerAndTakesOneWithoutAMemberOffAtOnce) {
  open();
  EXPECT_EQ(text_of("charge-customer-value"), tr("customers.search_hint"));
  EXPECT_FALSE(shown("charge-customer-remove"));
  // Mona is flagged as a member but no member is attached to the sale: the row says so, yet taking
  // her off needs no confirmation.
  sheet->attach_customer(person("c1", QStringLiteral("Mona"), std::nullopt, true));
  ASSERT_TRUE(QQuickTest::qWaitForPolish(window.get()));
  EXPECT_EQ(text_of("charge-customer-value"), QStringLiteral("Mona · ") + tr("customers.member"));
  tap("charge-customer-remove", [&] { return !model->customer(); });
  EXPECT_FALSE(shown("modal-primary")) << "no confirmation without a member";
  EXPECT_EQ(text_of("charge-customer-value"), tr("customers.search_hint"));
}

// With a member attached, either row's remove asks first: a cancel keeps both, a confirm takes the
// member and the customer off together.
TEST_F(ChargeMemberRows, TakingAMembersCustomerOffAsksFirstFromEitherRow) {
  for (const char* remove : {"charge-customer-remove", "charge-loyalty-remove"}) {
    SCOPED_TRACE(remove);
    open();
    scan();
    // Nothing attached a customer here; the scan alone brought one through `customer_for_member`.
    ASSERT_TRUE(model->customer());
    // U+2068 and U+2066 open Unicode isolates and U+2069 closes them, which keeps the name and the
    // number in their own direction inside right-to-left text. The expected string has to carry
    // these invisible marks or the comparison fails.
    EXPECT_EQ(text_of("charge-loyalty-value"), QStringLiteral("\u2068Laila\u2069 · \u2066150\u2069 ") + tr("loyalty.unit_points"));
    tap(remove, [&] { return shown("modal-secondary") != nullptr; });
    // Waits until the modal has gone, so the next tap lands on the row and not on the modal.
    tap("modal-secondary", [&] { return !shown("modal-secondary"); });
    EXPECT_TRUE(model->loyalty_scan());
    EXPECT_TRUE(model->customer());
    tap(remove, [&] { return shown("modal-primary") != nullptr; });
    tap("modal-primary", [&] { return !model->loyalty_scan(); });
    // Checked without a further wait: once the scan is gone the customer has to be gone as well.
    EXPECT_FALSE(model->customer());
    EXPECT_EQ(text_of("charge-loyalty-value"), tr("loyalty.scan_card"));
    window.reset();
  }
}

TEST_F(ChargeMemberRows, ACustomerWithAMemberIdOffersTheirRewards) {
  open();
  EXPECT_FALSE(shown("charge-use-loyalty"));
  sheet->attach_customer(person("c-m1", QStringLiteral("Laila Nour"), QStringLiteral("m1"), true));
  ASSERT_TRUE(QQuickTest::qWaitForPolish(window.get()));
  tap("charge-use-loyalty", [&] { return model->loyalty_scan().has_value(); });
  // The member is fetched by the id the customer carries, so the refresh is called with "m1" and
  // the lookup not at all.
  EXPECT_EQ(scripted.last(f::loyalty_refresh).args.value(0).toString(), QStringLiteral("m1"));
  EXPECT_EQ(scripted.calls_of(f::loyalty_lookup), 0);
  EXPECT_FALSE(shown("charge-use-loyalty")) << "the member is attached now";
  // The programme has a blank name: the row is titled "Member".
  EXPECT_EQ(sheet->loyalty_title(), tr("charge.member"));
}

TEST_F(ChargeMemberRows, RewardLinesShowTheirMarksReasonsAndTheBalanceLeft) {
  open();
  EXPECT_FALSE(shown("charge-rewards-closing"));
  scan();
  const QString free = tr("charge.free");
  EXPECT_EQ(text_of("charge-reward-mark-0"), free) << "one of one: no count";
  // One of three croissants is picked, so the count 1/3 stands before the word, in a left-to-right
  // isolate.
  EXPECT_EQ(text_of("charge-reward-mark-1"), QStringLiteral("\u20661/3\u2069 ") + free);
  // The staff tea has nothing picked, so it carries its reason in place of a mark.
  EXPECT_FALSE(shown("charge-reward-mark-2"));
  EXPECT_EQ(text_of("charge-reward-reason-2"), QStringLiteral("Not for staff drinks"));
  EXPECT_FALSE(shown("charge-reward-3")) << "neither claimable nor explained";
  EXPECT_EQ(shown("charge-reward-1")->height(), 44);
  // The 30 is the board's `points_left`, not the member's balance of 150.
  EXPECT_EQ(text_of("charge-rewards-closing"),
            QStringLiteral("\u206630\u2069 ") + tr("loyalty.unit_points") + QLatin1Char(' ') + tr("loyalty.left"));

  // A board with nothing to claim or explain says so, with no balance line.
  cb::RewardBoardView empty;
  // Only the water is left: nothing can be added, nothing is picked and no reason is given, so no
  // row remains to show.
  empty.lines = {state(3, false, 0)};
  scripted.answer(f::reward_board, empty);
  // Starting the same model again keeps the window and the sheet, so the rows have to follow the
  // new board in place.
  model->start(CartTarget{}, false, QStringLiteral("till-1"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return model->loaded() && model->loyalty_enabled(); }, 10000));
  // The closing text shows only with a member attached, so the member is scanned again after the
  // new start.
  scan();
  EXPECT_FALSE(shown("charge-reward-3"));
  EXPECT_EQ(text_of("charge-rewards-closing"), tr("loyalty.nothing_claimable"));
}

}  // namespace
}  // namespace velto::ui::checkout::charge_member_rows_test
