// The on-screen receipt's rows: the head, the order box, a line's price breakdown, the payments,
// the branch fallback and the stub; and the preview's one print at a time with its toast.
#include "checkout/receipt_paper.h"

#include <algorithm>
#include <cstdlib>

#include "checkout/checkout_test_support.h"
#include "checkout/receipt_paper_notifier.h"
#include "feedback_log.h"
#include "visual_text.h"

namespace velto::ui::checkout::receipt_paper_test {
namespace {

namespace cb = core_bridge;
using namespace testing;
using ::velto::ui::testing::FeedbackLog;
using ::velto::ui::testing::ScriptedCall;
using Kind = PaperRow::Kind;

// Each text function marks its output, so an expected row shows which one made it: the key
// receipt.notes reads "<receipt.notes>" and the stamp T reads "at T". The logo, stub and
// get-the-app flags stay false unless a test sets them.
PaperInputs inputs(QString branch = QStringLiteral("Zamalek")) {
  PaperInputs in;
  in.tr = [](const QString& key) { return u'<' + key + u'>'; };
  // As the kit writes a sign: U+2212 before a negative amount, "+" before a positive one when asked.
  in.money = [](qint64 minor, bool signed_) {
    const QString sign = minor < 0 ? QStringLiteral("\u2212") : signed_ && minor > 0 ? QStringLiteral("+") : QString();
    // The sign is already chosen above, so the number is written without its own: -500 gives
    // U+2212 then 500, and a signed 0 gives plain "0".
    return sign + QString::number(std::abs(minor));
  };
  in.time = [](const QString& stamp) { return QStringLiteral("at ") + stamp; };
  in.branch_name = std::move(branch);
  in.footer = QStringLiteral("Thanks");
  return in;
}

// "label|amount" of the money rows, in order.
QStringList money_rows(const QList<PaperRow>& rows) {
  QStringList out;
  for (const PaperRow& r : rows) {
    // Rows of other kinds are dropped, so a position in the result is not a position in `rows`. A
    // money row without an amount ends in the bar, as in "  + Oat|".
    if (r.kind == Kind::money) out.append(r.label + u'|' + r.amount);
  }
  return out;
}

// The first row of the kind, or null when there is none. The pointer reaches into the caller's
// list, so that list must be a named one that outlives its use.
const PaperRow* find(const QList<PaperRow>& rows, Kind kind) {
  for (const PaperRow& r : rows) {
    if (r.kind == kind) return &r;
  }
  return nullptr;
}

// Sets only the line's total, never a unit price, so a breakdown has to be worked out from total
// and quantity.
cb::ReceiptLineView plain(qint64 qty, qint64 total, QList<cb::ReceiptModifierView> addons = {}) {
  cb::ReceiptLineView l;
  l.name = QStringLiteral("Latte");
  l.qty = qty;
  l.line_total_minor = total;
  l.addons = std::move(addons);
  return l;
}

TEST(ReceiptPaperTest, ALinesBreakdownShowsOnlyWhenTheTotalDividesAndAModifierIsPriced) {
  const cb::ReceiptModifierView oat{QStringLiteral("Oat"), 500};
  const cb::ReceiptModifierView free{QStringLiteral("Ice"), 0};
  struct Case {
    const char* what;
    cb::ReceiptLineView line;
    QStringList rows;
  };
  // The first case: 7000 / 2 = 3500 a unit, less 500 for the oat milk leaves a base of 3000. In
  // the fifth, 300 - 500 is below zero, so the line falls back to its total. U+2066 and U+2069
  // isolate the quantity so that it reads left to right beside Arabic text.
  const Case cases[] = {
      {"qty 2, 7000, one add-on of 500", plain(2, 7000, {oat}), {"Latte|3000", "  + Oat|+500", "\u20662 \u00d7 3500\u2069|7000"}},
      {"qty 1, 3500, one add-on of 500", plain(1, 3500, {oat}), {"Latte|3000", "  + Oat|+500", "\u20661 \u00d7 3500\u2069|3500"}},
      {"7001 does not divide", plain(2, 7001, {oat}), {"\u20662\u00d7\u2069 Latte|7001", "  + Oat|"}},
      {"no priced modifier", plain(2, 7000, {free}), {"\u20662\u00d7\u2069 Latte|7000", "  + Ice|"}},
      {"modifiers above the unit price", plain(1, 300, {oat}), {"Latte|300", "  + Oat|"}},
      {"qty 0 counts as 1", plain(0, 900), {"Latte|900"}},
  };
  for (const Case& c : cases) {
    cb::ReceiptView r;
    r.lines = {c.line};
    // The lines' rows come before the totals, so cutting to the expected length leaves the totals
    // out of the comparison.
    const QStringList rows = money_rows(receipt_rows(r, inputs())).mid(0, c.rows.size());
    EXPECT_EQ(rows, c.rows) << c.what;
  }
}

TEST(ReceiptPaperTest, TheSizeLabelShowsUnlessItSaysOneSize) {
  // Case, outer spaces and an underscore in place of the space must all make no difference.
  for (const char* label : {"one size", " One_Size ", "ONE SIZE"}) {
    cb::ReceiptView r;
    r.lines = {plain(1, 900)};
    r.lines[0].size_label = QString::fromUtf8(label);
    EXPECT_EQ(money_rows(receipt_rows(r, inputs())).first(), "Latte|900") << label;
  }
  cb::ReceiptView r;
  r.lines = {plain(1, 900)};
  r.lines[0].size_label = QStringLiteral("L");
  EXPECT_EQ(money_rows(receipt_rows(r, inputs())).first(), "Latte (L)|900");
}

TEST(ReceiptPaperTest, AComboShowsItsPartsSurchargesAndNotes) {
  cb::ReceiptView r;
  cb::ReceiptLineView combo;
  combo.kind = QStringLiteral("combo");
  combo.name = QStringLiteral("Meal");
  combo.qty = 2;
  // A combo is priced from its unit price, not from line_total_minor, which stays unset here: 2 x
  // 4000 = 8000.
  combo.unit_price_minor = 4000;
  cb::ReceiptPartView burger;
  burger.name = QStringLiteral("Burger");
  burger.qty = 1;
  burger.surcharge_minor = 500;
  burger.addons = {{QStringLiteral("Cheese"), 200}};
  burger.note = QStringLiteral("no onion");
  cb::ReceiptPartView fries;
  fries.name = QStringLiteral("Fries");
  fries.qty = 1;
  fries.size_label = QStringLiteral("one_size");
  combo.parts = {burger, fries};
  r.lines = {combo};
  // The part rows keep their own figures although two meals are sold: the burger stays 1 with
  // +500, and neither that nor the cheese's +200 is added to the 8000. Parts are indented by two
  // spaces, their modifiers and notes by four.
  EXPECT_EQ(money_rows(receipt_rows(r, inputs())).mid(0, 5),
            (QStringList{"\u20662\u00d7\u2069 Meal|8000", "  \u20661\u00d7\u2069 Burger|+500", "    + Cheese|+200",
                         "    <receipt.notes> no onion|", "  \u20661\u00d7\u2069 Fries|"}));
}

// The reference under the box reads in order on an Arabic paper, as the printed one does.
TEST(ReceiptPaperTest, BidiOrderOfTheReference) {
  cb::ReceiptView r;
  r.order_ref = QStringLiteral("074-1");
  r.display_number = QStringLiteral("12");
  PaperInputs in = inputs();
  // Only the reference's label is Arabic, which makes that row the one the search by first letter
  // finds.
  in.tr = [](const QString& key) { return key == QLatin1String("receipt.ref") ? QStringLiteral("مرجع:") : key; };
  const QList<PaperRow> rows = receipt_rows(r, in);
  const auto ref = std::find_if(rows.begin(), rows.end(), [](const PaperRow& row) { return row.label.startsWith(u'م'); });
  ASSERT_NE(ref, rows.end());
  // visual_text gives the characters as they stand on screen from left to right, so the label that
  // comes first in the string ends up on the right and 074-1 keeps its own order.
  EXPECT_EQ(visual_text(ref->label), QStringLiteral("074-1 :مرجع"));
  // Bare, the digits after the Arabic label were read right to left.
  EXPECT_EQ(visual_text(QStringLiteral("مرجع: 074-1")), QStringLiteral("1-074 :مرجع"));
}

TEST(ReceiptPaperTest, TheHeadTheOrderBoxAndTheBranch) {
  struct Case {
    const char* what;
    QString ref, local;
    std::optional<qint64> number;
    QString box;
  };
  // The fields overlap on purpose: the first case also has a number and a local id, the second a
  // local id, so each one proves which field wins. The last cuts "ab12-9f-x" at its first hyphen.
  const Case cases[] = {
      {"the reference", QStringLiteral("A-12"), QStringLiteral("ab12-x"), 7, QStringLiteral("#A-12")},
      {"the number", QString(), QStringLiteral("ab12-x"), 7, QStringLiteral("#7")},
      {"the local id's head", QString(), QStringLiteral("ab12-9f-x"), std::nullopt, QStringLiteral("AB12")},
  };
  for (const Case& c : cases) {
    cb::ReceiptView r;
    r.order_ref = c.ref;
    r.local_order_id = c.local;
    r.order_number = c.number;
    const auto rows = receipt_rows(r, inputs());
    // Stops the test before the next line follows a null pointer.
    ASSERT_TRUE(find(rows, Kind::order_box)) << c.what;
    EXPECT_EQ(find(rows, Kind::order_box)->label, c.box) << c.what;
    EXPECT_FALSE(rows.first().voided) << "only a voided receipt has the red head";
  }

  cb::ReceiptView voided;
  voided.is_voided = true;
  // The positions below hold because the inputs have no logo: the voided head, a rule, then the
  // branch. A branch of spaces counts as empty and gets the fixed name instead.
  const auto rows = receipt_rows(voided, inputs(QStringLiteral("   ")));
  EXPECT_TRUE(rows[0].voided);
  EXPECT_EQ(rows[0].label, "*** <receipt.voided> ***");
  EXPECT_EQ(rows[1].kind, Kind::rule);
  EXPECT_EQ(rows[2].label, "VELTO") << "a branch of spaces";
  EXPECT_EQ(receipt_rows(voided, inputs(QStringLiteral("Zamalek")))[2].label, "ZAMALEK");
}

TEST(ReceiptPaperTest, ServiceModeShowsOnlyOffDelivery) {
  const std::tuple<const char*, bool, const char*> cases[] = {
      {"dine_in", false, "<charge.dine_in>"}, {"takeaway", false, "<charge.pickup>"},
      {"dine_in", true, nullptr},             {"other", false, nullptr}};
  for (const auto& [mode, delivery, shown] : cases) {
    cb::ReceiptView r;
    r.service_mode = QString::fromLatin1(mode);
    r.is_delivery = delivery;
    // The search below ends only at the row "at T", so the receipt must carry this stamp.
    r.created_at = QStringLiteral("T");
    const auto rows = receipt_rows(r, inputs());
    int at = 0;
    while (rows[at].label != "at T") ++at;
    // The service mode sits straight after the time. When it is left out, the row found there has
    // an empty label.
    const QString next = rows[at + 1].label;
    EXPECT_EQ(next, shown != nullptr ? QString::fromLatin1(shown) : QString()) << mode << delivery;
  }
}

TEST(ReceiptPaperTest, PaymentsCashAndChange) {
  struct Case {
    const char* what;
    QList<cb::ReceiptPaymentView> payments;
    bool cash;
    qint64 tendered, change;
    QStringList tail;  // the money rows after the total
  };
  // Plain cash shows the tendered amount and the change even when the change is 0. A split lists
  // its entries and adds those two rows only when there is change: 2500 tendered against a cash
  // share of 2000 gives 500.
  const Case cases[] = {
      {"cash, no entries, no change", {}, true, 5000, 0, {"<receipt.cash>|5000", "<order.change>|0"}},
      {"split with change", {{QStringLiteral("Card"), 3000}, {QStringLiteral("Cash"), 2000}}, false, 2500, 500,
       {"Card|3000", "Cash|2000", "<receipt.cash>|2500", "<order.change>|500"}},
      {"split without change", {{QStringLiteral("Card"), 3000}, {QStringLiteral("Cash"), 2000}}, false, 2000, 0,
       {"Card|3000", "Cash|2000"}},
      {"card", {}, false, 0, 0, {}},
  };
  for (const Case& c : cases) {
    cb::ReceiptView r;
    r.payments = c.payments;
    r.is_cash = c.cash;
    r.amount_tendered_minor = c.tendered;
    r.change_minor = c.change;
    r.total_minor = 5000;
    const auto rows = receipt_rows(r, inputs());
    const QStringList money = money_rows(rows);
    // The total's label is put in capitals after translation, hence the key in capitals.
    // Everything after this row is compared, so an extra money row would fail the case.
    const qsizetype total = money.indexOf("<ORDER.TOTAL>|5000");
    ASSERT_GE(total, 0) << c.what;
    EXPECT_EQ(money.mid(total + 1), c.tail) << c.what;
    if (c.payments.size() == 2 && c.change > 0) {
      int muted = 0;
      // Counted on the full rows, since money_rows drops the muted flag; each match adds 1.
      for (const PaperRow& row : rows) muted += row.label == "<receipt.cash>" && row.muted;
      EXPECT_EQ(muted, 1) << "the tendered cash of a split is muted";
    }
  }
}

TEST(ReceiptPaperTest, TheStubAndTheGetTheAppBlockFollowTheirFlags) {
  // The first case is the one to keep in mind: the get-the-app block belongs to the stub, so its
  // flag alone shows nothing.
  const std::tuple<bool, bool, bool, bool> cases[] = {
      {false, true, false, false}, {true, false, true, false}, {true, true, true, true}};
  for (const auto& [stub, app, has_stub, has_app] : cases) {
    PaperInputs in = inputs();
    in.stub = stub;
    in.get_app = app;
    const auto rows = receipt_rows(cb::ReceiptView{}, in);
    EXPECT_EQ(find(rows, Kind::stub) != nullptr, has_stub);
    EXPECT_EQ(find(rows, Kind::get_app) != nullptr, has_app);
    if (has_stub) {
      EXPECT_EQ(find(rows, Kind::stub)->label, "<receipt.powered_by> velto");
    }
  }
  // In doubles 0.14 * 100 is slightly more than 14, so the text has to be rounded to read "14".
  EXPECT_EQ(vat_percent(0.14), "14");
  EXPECT_EQ(vat_percent(0.125), "12.5");
}

TEST(ReceiptPaperTest, TheScreensQrIsThePrintedPattern) {
  const QStringList rows = ReceiptPaperNotifier::qr_rows();
  ASSERT_EQ(rows.size(), 29);
  // A QR symbol is square, so every row must be as long as there are rows.
  for (const QString& row : rows) EXPECT_EQ(row.size(), 29);
}

class ReceiptPreviewTest : public CheckoutTest {};

TEST_F(ReceiptPreviewTest, OnePrintAtATimeWithItsToastEvenAfterTheSheetIsGone) {
  scripted.answer(fn::render_receipt, QByteArrayLiteral("receipt"));
  FeedbackLog log;
  // Holds each job until answer() is called, which keeps the first print running while the second
  // is tried.
  printer->manual = true;
  auto preview = std::make_unique<ReceiptPreview>(core, printer, &timers);
  cb::ReceiptView receipt;
  // A cash sale is the case where a drawer kick could be expected; the bytes sent must still be
  // exactly the rendered receipt.
  receipt.is_cash = true;
  (void)preview->print_receipt(receipt);
  settle();
  EXPECT_TRUE(preview->printing());
  (void)preview->print_receipt(receipt);
  settle();
  ASSERT_EQ(printer->sent.size(), 1u) << "a second press while printing sends nothing";
  EXPECT_EQ(printer->sent[0], "receipt") << "no drawer kick from the preview";
  printer->answer(true);
  settle();
  EXPECT_FALSE(preview->printing());
  ASSERT_EQ(log.toasts().size(), 1);
  EXPECT_EQ(log.toasts().last().message, "receipt.printed");

  (void)preview->print_receipt(receipt);
  settle();
  // The preview is destroyed with its print still unanswered, so the result arrives when the
  // object is gone and must reach the toast without touching it.
  preview.reset();
  printer->answer(false);
  settle();
  // Two toasts in all, one for each print that ran; the refused second press added none.
  ASSERT_EQ(log.toasts().size(), 2);
  EXPECT_EQ(log.toasts().last().message, "receipt.print_failed");

  // Without a printer the print ends by itself, with no answer() needed, and `printing` must drop
  // back to false.
  printer->bound = false;
  ReceiptPreview again(core, printer, &timers);
  (void)again.print_receipt(receipt);
  settle();
  EXPECT_EQ(log.toasts().last().message, "receipt.no_printer");
  EXPECT_FALSE(again.printing());
}

}  // namespace
}  // namespace velto::ui::checkout::receipt_paper_test
