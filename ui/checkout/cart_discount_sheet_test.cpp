// The cart discount sheet on the scripted core: its texts, the kinds it offers, and what Apply
// sends (nothing for an empty or zero value, the approval when a manager was asked).
#include "checkout/cart_discount_sheet.h"

#include <QPointer>
#include <QSignalSpy>

#include "checkout/checkout_test_support.h"
#include "core_bridge/gen/api_functions.h"
#include "design_system/texts.h"

namespace velto::ui::checkout::cart_discount_sheet_test {
namespace {

namespace cb = core_bridge;
using namespace testing;

namespace f = ::velto::ui::core_bridge::fn;

// Checks the text helpers without a core. Percentage presets are given as fractions (0.15 for
// 15%), while percent_text works in basis points.
TEST(CartDiscountTexts, PercentsAndLabels) {
  // 1205 must keep its inner zero, 1250 must lose its trailing one, and 5 needs padding to read
  // "0.05" and not "0.5".
  const std::pair<qint64, const char*> pct[] = {{1500, "15"}, {1250, "12.5"}, {1205, "12.05"}, {0, "0"}, {5, "0.05"}};
  for (const auto& [bps, text] : pct) EXPECT_EQ(percent_text(bps), QString::fromLatin1(text)) << bps;
  // "0.004" gives 0 rather than none: it is a number, merely below half a basis point. Empty text
  // and "abc" are no numbers at all.
  const std::pair<const char*, std::optional<qint64>> typed[] = {
      {"12.5", 1250}, {"7.25", 725}, {"0.004", 0}, {" 12,05 ", 1205}, {"", std::nullopt}, {"abc", std::nullopt}};
  for (const auto& [text, bps] : typed) EXPECT_EQ(percent_bps(QString::fromLatin1(text)), bps) << text;
  const std::pair<cb::DiscountView, const char*> labels[] = {
      {discount_of("Staff", "percentage", 0.15), "Staff 15%"},
      {discount_of("Happy", "percentage", 0.125), "Happy 12.5%"},
      {discount_of("Late", "percentage", 0.075), "Late 7.5%"},
      {discount_of("Voucher", "fixed", 500), "Voucher"},
      // A name that carries its figure shows it once, in Latin or Arabic digits; another figure or
      // a longer number is not it.
      {discount_of("Staff 10%", "percentage", 0.10), "Staff 10%"},
      {discount_of("Staff 10 %", "percentage", 0.10), "Staff 10 %"},
      {discount_of("Lunch 12.5% off", "percentage", 0.125), "Lunch 12.5% off"},
      {discount_of("Staff 110%", "percentage", 0.10), "Staff 110% 10%"},
      {discount_of("Staff 10.5%", "percentage", 0.10), "Staff 10.5% 10%"},
      {discount_of("Staff 20%", "percentage", 0.10), "Staff 20% 10%"}};
  for (const auto& [d, label] : labels) EXPECT_EQ(preset_label(d), QString::fromLatin1(label));
  const cb::DiscountView arabic = discount_of(QStringLiteral("خصم ١٠٪"), "percentage", 0.10);
  EXPECT_EQ(preset_label(arabic), QStringLiteral("خصم ١٠٪"));
}

// Starts from the friendliest core: the user may do everything, the cart has no discount,
// decisions allow and writes succeed. A test overrides the replies it is about, before the step
// that reads them.
class CartDiscount : public CheckoutTest {
 protected:
  void SetUp() override {
    CheckoutTest::SetUp();
    scripted.answer(f::can, true);
    // Left at false so that what is offered by default comes from `can` alone.
    scripted.answer(f::can_ask_manager, false);
    scripted.answer(f::cart_discount, cb::CartDiscountView{});
    scripted.answer(f::list_discounts, presets);
    scripted.answer(f::decide_discount, cb::ActDecisionView{QStringLiteral("allow"), {}});
    scripted.reply_to(f::apply_discount, ::velto::ui::testing::ok());
    cb::ApprovalView approval;
    approval.id = QStringLiteral("ap-3");
    scripted.answer(f::approve_discount, approval);
  }
  std::unique_ptr<CartDiscountSheet> opened(std::optional<QString> cart = std::nullopt) {
    // The sheet copies `presets` at this point, so a test that changes the list has to do so
    // before calling opened(). Because a list is given, the sheet does not read one from the core.
    auto sheet = std::make_unique<CartDiscountSheet>(core, presets, std::move(cart));
    sheet->open();
    settle();
    EXPECT_TRUE(sheet->ready());
    return sheet;
  }
  // One active and one inactive preset, so a sheet that forgot to filter would show two chips.
  QList<cb::DiscountView> presets{discount_of("p10", "percentage", 0.10), discount_of("gone", "fixed", 100, false)};
};

TEST_F(CartDiscount, TheKindsOfferedFollowTheCoresPermission) {
  // `can` is asked first for each kind; asking a manager counts as offered.
  struct Case {
    const char* name;
    bool can, ask, presets;
    QStringList kinds;
  };
  // The first two rows expect the same kinds from opposite permissions. In the third everything is
  // allowed, so the missing preset kind can come only from the empty list.
  const Case cases[] = {
      {"all allowed", true, false, true, {"preset", "manual_amount", "manual_percent"}},
      {"a manager for all", false, true, true, {"preset", "manual_amount", "manual_percent"}},
      {"no active preset", true, false, false, {"manual_amount", "manual_percent"}},
      {"nothing", false, false, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scripted.answer(f::can, c.can);
    scripted.answer(f::can_ask_manager, c.ask);
    presets = c.presets ? QList<cb::DiscountView>{discount_of("p10", "percentage", 0.1)} : QList<cb::DiscountView>{};
    auto sheet = opened();
    EXPECT_EQ(sheet->kinds(), c.kinds);
    // With no kinds offered the sheet falls back to "preset", the same default as in the last row
    // here.
    EXPECT_EQ(sheet->kind(), c.kinds.value(0, QStringLiteral("preset")));
  }
}

TEST_F(CartDiscount, ACartWithAPercentOpensOnItAndLabelsIt) {
  cb::CartDiscountView current;
  current.kind = QStringLiteral("manual_percent");
  current.percent_bps = 1205;
  current.approval_text = QStringLiteral("Mona");
  // Has to be scripted before opened(), which reads the cart's discount at once and does not read
  // it again.
  scripted.answer(f::cart_discount, current);
  auto sheet = opened(QStringLiteral("t4"));
  // The cart id is the first recorded argument, as the core handle is not counted.
  EXPECT_EQ(scripted.last(f::cart_discount).args.value(0).toString(), QStringLiteral("t4"));
  EXPECT_EQ(sheet->kind(), QStringLiteral("manual_percent"));
  EXPECT_EQ(sheet->start_percent(), QStringLiteral("12.05"));
  EXPECT_EQ(sheet->approver_name(), QStringLiteral("Mona"));
  EXPECT_TRUE(sheet->has_discount());
  EXPECT_EQ(sheet->presets().size(), 1);  // the inactive preset is not offered
  EXPECT_EQ(cart_discount_label(current, presets, QStringLiteral("EGP")),
            Texts::instance()->tr(QStringLiteral("discount.manual_percent")) + QStringLiteral(" 12.05%"));
  // A cart can point at a preset that is no longer in the list; the label is then absent rather
  // than an empty or half-built text.
  cb::CartDiscountView gone;
  gone.kind = QStringLiteral("preset");
  gone.preset_id = QStringLiteral("deleted");
  EXPECT_EQ(cart_discount_label(gone, presets, QStringLiteral("EGP")), std::nullopt);
}

TEST_F(CartDiscount, AFailedReadOpensNothing) {
  scripted.fail(f::cart_discount, cb::VeltoError::offline(QStringLiteral("down")));
  // Built directly because opened() expects the sheet to become ready, and this one must not. It
  // also lets both spies connect before open().
  CartDiscountSheet sheet(core, presets, std::nullopt);
  QSignalSpy unavailable(&sheet, &CartDiscountSheet::unavailable);
  QSignalSpy opened(&sheet, &CartDiscountSheet::opened);
  sheet.open();
  settle();
  EXPECT_EQ(unavailable.count(), 1);
  EXPECT_EQ(opened.count(), 0);
}

TEST_F(CartDiscount, ApplySendsNothingForAnEmptyOrZeroValue) {
  struct Case {
    const char* kind;
    std::optional<qint64> amount;
    const char* percent;
  };
  // The percent rows stop for two reasons: "" and "x" do not parse, while "0" and "0.004" come to
  // 0 basis points. The amount rows cover a value never set and an explicit 0.
  const Case cases[] = {{"manual_percent", std::nullopt, ""},  {"manual_percent", std::nullopt, "0"},
                        {"manual_percent", std::nullopt, "x"}, {"manual_percent", std::nullopt, "0.004"},
                        {"manual_amount", std::nullopt, ""},   {"manual_amount", 0, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.percent);
    auto sheet = opened();
    // Works only on an opened sheet, since a kind that is not yet offered is ignored.
    sheet->setKind(QString::fromLatin1(c.kind));
    if (c.amount) sheet->setAmount(*c.amount);
    sheet->setPercentText(QString::fromLatin1(c.percent));
    sheet->apply();
    settle();
    // Even the decision must not be asked for: the value is checked before the core is involved.
    // The counts run on across the cases, so 0 holds for all the rows so far.
    EXPECT_EQ(scripted.calls_of(f::decide_discount), 0);
    EXPECT_EQ(scripted.calls_of(f::apply_discount), 0);
  }
}

TEST_F(CartDiscount, AManagersApprovalGoesWithTheDiscount) {
  scripted.answer(f::decide_discount, cb::ActDecisionView{QStringLiteral("needs_approval"), QStringLiteral("Over")});
  auto sheet = opened(QStringLiteral("t4"));
  // Two prompts are raised one after the other, and each may delete itself once answered, hence
  // the QPointers.
  QList<QPointer<ApprovalPrompt>> prompts;
  QObject::connect(sheet.get(), &CartDiscountSheet::approvalAsked, [&](ApprovalPrompt* p) { prompts.append(p); });
  QSignalSpy finished(sheet.get(), &CartDiscountSheet::finished);
  sheet->setKind(QStringLiteral("manual_percent"));
  sheet->setPercentText(QStringLiteral("12.5"));
  sheet->apply();
  // No settle() is needed: the decision is read directly and approvalAsked is emitted before
  // apply() returns.
  ASSERT_EQ(prompts.size(), 1);
  EXPECT_EQ(prompts[0]->text(), QStringLiteral("Over"));
  prompts[0]->dismiss();  // dismissed: nothing applied
  settle();
  EXPECT_EQ(scripted.calls_of(f::apply_discount), 0);
  // The typed "12.5" survives the dismissal, so the second attempt needs no new input and raises a
  // prompt of its own.
  sheet->apply();
  ASSERT_EQ(prompts.size(), 2);
  prompts[1]->submit(QStringLiteral("5555"));
  settle();
  const QVariantList approve = scripted.last(f::approve_discount).args;
  EXPECT_EQ(approve.value(0).toString(), QStringLiteral("5555"));
  // The arguments after the PIN are cart, kind, preset, amount and percent, so index 2 is the kind
  // and index 5 the percentage: "12.5" as 1250.
  EXPECT_EQ(approve.value(2).toString(), QStringLiteral("manual_percent"));
  EXPECT_EQ(approve.value(5).toLongLong(), 1250);
  ASSERT_EQ(scripted.calls_of(f::apply_discount), 1);
  const QVariantList sent = scripted.last(f::apply_discount).args;
  EXPECT_EQ(sent.value(0).toString(), QStringLiteral("t4"));
  // apply_discount has no PIN in front, so the percentage moves to index 4 and the approval
  // follows at 5. The percentage must equal the approved one.
  EXPECT_EQ(sent.value(4).toLongLong(), 1250);
  EXPECT_EQ(sent.value(5).toMap().value(QStringLiteral("id")), QStringLiteral("ap-3"));
  EXPECT_EQ(finished.count(), 1);
}

TEST_F(CartDiscount, ADeniedOrFailedApplyLeavesTheSheetFreeWithItsText) {
  struct Case {
    const char* name;
    // Unset means the decision allows, so the failure then comes from the write itself.
    std::optional<cb::ActDecisionView> decision;
    std::optional<QByteArray> reply;  // apply_discount's, when the decision allows
    QString literal, key;
    bool error;
  };
  const cb::VeltoError refused = cb::VeltoError::forbidden(QStringLiteral("discount"), QStringLiteral("Over the cap"));
  const Case cases[] = {
      {"denied", cb::ActDecisionView{QStringLiteral("deny"), QStringLiteral("Not here")}, std::nullopt,
       QStringLiteral("Not here"), {}, false},
      {"forbidden", std::nullopt, ::velto::ui::testing::failure(refused), QStringLiteral("Over the cap"), {}, false},
      {"offline", std::nullopt, ::velto::ui::testing::failure(cb::VeltoError::offline(QStringLiteral("x"))), {}, {},
       true},
      {"no core error at all", std::nullopt, QByteArray("\x09", 1), {}, QStringLiteral("err.generic"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scripted.answer(f::decide_discount, c.decision.value_or(cb::ActDecisionView{QStringLiteral("allow"), {}}));
    // The denied row scripts no reply because its attempt ends at the decision; the successful
    // reply from SetUp stays in place unused.
    if (c.reply) scripted.reply_to(f::apply_discount, *c.reply);
    // A fresh sheet per row, so the error checked below cannot be left over from the row before.
    auto sheet = opened();
    // A preset id needs no typed value, so the attempt passes the value checks and gets as far as
    // the decision.
    sheet->apply(QStringLiteral("p10"));
    settle();
    EXPECT_FALSE(sheet->busy());
    ASSERT_TRUE(sheet->error());
    // One of the three parts is filled per row: the literal for a denial or a forbidden refusal,
    // the error itself for offline, the key for a reply that is no core error.
    EXPECT_EQ(sheet->error()->literal.value_or(QString()), c.literal);
    EXPECT_EQ(sheet->error()->key.value_or(QString()), c.key);
    EXPECT_EQ(sheet->error()->error.has_value(), c.error);
  }
}

}  // namespace
}  // namespace velto::ui::checkout::cart_discount_sheet_test
