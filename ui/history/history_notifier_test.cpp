// The order history on the scripted core: the search and the order of the rows, the labels of a
// sale, the rows model's changes, and the notifier's reads (numbered till reads, pages and seeks,
// filters, the selected sale's detail, offline, the reload after a void).
#include "history/history_notifier.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QSignalSpy>

#include "core_bridge/core_bridge.h"
#include "core_bridge/gen/api_functions.h"
#include "core_bridge/velto_core_start.h"
#include "design_system/data_table.h"
#include "design_system/texts.h"
#include "frame/providers.h"
#include "scripted_core.h"
#include "screen_references.h"

namespace velto::ui::history {
namespace {

using core_bridge::OrderSummaryView;
using core_bridge::VeltoError;
using ::velto::ui::testing::ok;

// Ids of the two list reads, used to script answers, hold them back and filter the log. Scope 0
// (this till) reads the first, scope 1 (all tills) the second.
constexpr int kListTillOrders = core_bridge::fn::list_till_order_rows;
constexpr int kSearchOrders = core_bridge::fn::search_order_rows;

// Tests lean on these defaults: a takeaway sale, paid by card, with no number unless given one.
// The total is in minor units, so 1000 is 10.00, and the fixed time makes rows built without one
// tie in the newest-first order.
Sale sale(const QString& id, std::optional<qint32> number = std::nullopt, qint64 total = 1000,
          const QString& at = QStringLiteral("2026-03-01T10:00:00Z")) {
  Sale s;
  s.id = id;
  s.order_number = number;
  s.total_minor = total;
  s.created_at = at;
  s.status = QStringLiteral("paid");
  s.order_type = QStringLiteral("takeaway");
  s.payment_method = QStringLiteral("card");
  return s;
}

// Keeps the order of the rows, so comparing the result checks the sequence as well as which sales
// are there.
QStringList ids_of(const QList<Sale>& rows) {
  QStringList out;
  for (const Sale& s : rows) out.append(s.id);
  return out;
}

// The rows as the core answers them, each with its legs.
QList<core_bridge::OrderRowView> rows_of(const QList<Sale>& sales) {
  // The legs are given beside the sale as well as inside it. They stay empty unless a test fills
  // payment_legs.
  QList<core_bridge::OrderRowView> out;
  for (const Sale& s : sales) out.append(core_bridge::OrderRowView{s, s.payment_legs});
  return out;
}

// Reads the ids from the model's own rows, in shown order, so a wrong move shows as well as a
// missing row.
QStringList shown_ids(const SalesModel& model) {
  QStringList out;
  for (const SalesModel::Shown& s : model.rows()) out.append(s.sale.id);
  return out;
}

// All rows here share one creation time, so the sort leaves them as added and each expected list
// follows the order of the add calls. The filler total of 999 starts with none of the digits
// searched for.
TEST(SaleRowsTest, SearchMatchesNumbersNamesAndTheStartOfTheTotal) {
  QList<SaleRow> rows;
  // The row is built from the sale as it stands at this call, so each test sale gets its names,
  // display number and legs before it is added.
  const auto add = [&rows](const Sale& s) { rows.append(sale_row(s)); };
  add(sale(QStringLiteral("n12"), 12, 999));
  add(sale(QStringLiteral("n112"), 112, 999));
  add(sale(QStringLiteral("n120"), 120, 999));
  add(sale(QStringLiteral("n7"), 7, 999));
  // Has no order number, so only the display number can match: "A12" is found by "12" inside it,
  // and by "a12" whatever the case.
  Sale display = sale(QStringLiteral("dA12"), std::nullopt, 999);
  display.display_number = QStringLiteral("A12");
  add(display);
  Sale named = sale(QStringLiteral("name"), 3, 999);
  // The name holds "#12" literally, so this sale answers to the query with the hash and the one
  // without, though its own number is 3.
  named.customer_name = QStringLiteral("Table #12 party");
  add(named);
  add(sale(QStringLiteral("m1250"), 5, 1250));
  add(sale(QStringLiteral("m12000"), 6, 12000));
  add(sale(QStringLiteral("m120000"), 8, 120000));
  Sale teller = sale(QStringLiteral("teller"), 9, 999);
  // The only row with this name. The query "  MONA " reaches it only if outer spaces are dropped
  // and case is ignored.
  teller.teller_name = QStringLiteral("Mona");
  add(teller);
  // Rung up as card, split card and cash: found by either leg.
  Sale split = sale(QStringLiteral("split"), 10, 999);
  // The payment method stays "card", so only the second leg can make "cash" find this sale.
  split.payment_legs = {QStringLiteral("Card"), QStringLiteral("Cash")};
  add(split);
  const QList<int> sorted = newest_first(rows);

  struct Case {
    const char* typed;
    QStringList want;
  };
  // With the hash, totals are left out: "#12" does not bring up 12.50, while a bare "12" does.
  // Numbers match anywhere inside, so 112 is found too. Ids are not searched, or m120000 would
  // answer to "12". The word "card" brings up every row because it is the default payment method.
  const Case cases[] = {
      {"#12", {"n12", "n112", "n120", "dA12", "name"}},
      // Totals 12.50 and 120.00 start with 12; 1,200.00 does not.
      {"12", {"n12", "n112", "n120", "dA12", "name", "m1250", "m12000"}},
      {"  MONA ", {"teller"}},
      {"a12", {"dA12"}},
      {"card", {"n12", "n112", "n120", "n7", "dA12", "name", "m1250", "m12000", "m120000", "teller", "split"}},
      {"cash", {"split"}},
      {"", {"n12", "n112", "n120", "n7", "dA12", "name", "m1250", "m12000", "m120000", "teller", "split"}},
  };
  // The typed text becomes a query once, and kept walks the sorted indices and returns those that
  // match. The results index into rows, not into sorted. An empty query drops nothing.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    QStringList got;
    for (int i : kept(rows, sorted, OrdersFilter::All, SaleQuery::of(QString::fromUtf8(c.typed)))) {
      got.append(rows[i].sale.id);
    }
    EXPECT_EQ(got, c.want);
  }
}

// A sale is found by its customer's phone as a person types it: national or international,
// spaced, with "+" or "00", in Arabic-Indic digits; a short or wordy query never by the phone, and
// a sale without a phone never by one.
TEST(SaleRowsTest, SearchFindsASaleByItsCustomersPhoneAsTyped) {
  QList<SaleRow> rows;
  SaleRow laila = sale_row(sale(QStringLiteral("laila"), 31, 8400));
  // The phone is set on the row, not on the sale, and is held as bare digits with the country code
  // and no plus sign.
  laila.phone = QStringLiteral("201001234567");
  rows.append(laila);
  // Same total and no phone, so a query that brings up this row would have matched something other
  // than a phone.
  rows.append(sale_row(sale(QStringLiteral("none"), 32, 8400)));
  const QList<int> sorted = newest_first(rows);
  struct Case {
    const char* typed;
    QStringList want;
  };
  // The numbers 31 and 32 and the total 84.00 cannot answer these queries, so a hit comes from the
  // phone. National "0100..." has to meet the stored "20100...", where the leading 0 is absent.
  // Four digits, "4567", are enough to match the end; "123" is also inside the phone but is too
  // short.
  const Case cases[] = {
      {"0100 123 4567", {"laila"}},
      {"01001234567", {"laila"}},
      {"+20 100 123 4567", {"laila"}},
      {"00201001234567", {"laila"}},
      {"\u0660\u0661\u0660\u0660\u0661\u0662\u0663\u0664\u0665\u0666\u0667", {"laila"}},
      {"4567", {"laila"}},
      {"0100 123 9999", {}},
      {"123", {}},          // three digits: a number, not a phone
      {"ab 4567 cd xy", {}},  // mostly letters
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    QStringList got;
    for (int i : kept(rows, sorted, OrdersFilter::All, SaleQuery::of(QString::fromUtf8(c.typed)))) got.append(rows[i].sale.id);
    EXPECT_EQ(got, c.want);
  }
}

// Times are compared as instants, not as text. In UTC, newest is 10:30:00.5, both ties are 10:00,
// new is 09:00:00.123 and old is 09:00. So "new", written as 11:00 with a +02:00 offset, lands
// below the ties and beats "old" by a fraction of a second.
TEST(SaleRowsTest, NewestFirstIsStableAndPutsUnparsedTimesLast) {
  QList<SaleRow> rows;
  for (const auto& [id, at] : std::initializer_list<std::pair<const char*, const char*>>{
           {"old", "2026-03-01T09:00:00Z"},
           {"bad1", "yesterday"},
           {"new", "2026-03-01T11:00:00.123456+02:00"},
           {"tieA", "2026-03-01T10:00:00Z"},
           {"bad2", ""},
           {"tieB", "2026-03-01T12:00:00+02:00"},  // the same instant as tieA
           {"newest", "2026-03-01T10:30:00.5Z"}}) {
    rows.append(sale_row(sale(QString::fromUtf8(id), 1, 100, QString::fromUtf8(at))));
  }
  QStringList got;
  for (int i : newest_first(rows)) got.append(rows[i].sale.id);
  // Rows with equal times, and rows with no readable time, keep the order they were loaded in:
  // tieA before tieB, bad1 before bad2.
  EXPECT_EQ(got, (QStringList{"newest", "tieA", "tieB", "new", "old", "bad1", "bad2"}));

  // Many rows, one in ten unparseable: the order is total and the sort well-defined (the sanitizer
  // build checks it does not read out of bounds).
  QList<SaleRow> many;
  // Hour and minute both repeat every 120 rows, so the 4500 readable rows share only 108 different
  // times. Each time occurs about 41 times, which puts the tie rule under real load.
  for (int i = 0; i < 5000; ++i) {
    // Both parts are padded to two digits to stay valid ISO times: row 13 gives hour 91 % 24 = 19
    // and minute 13, so "19:13". Rows 0, 10, 20 and so on get text that does not parse.
    const QString at = i % 10 == 0 ? QStringLiteral("not a time")
                                   : QStringLiteral("2026-03-01T%1:%2:00Z").arg((i * 7) % 24, 2, 10, QChar(u'0')).arg(i % 60, 2, 10, QChar(u'0'));
    many.append(sale_row(sale(QString::number(i), i, 100, at)));
  }
  const QList<int> order = newest_first(many);
  // Stops here if an index was lost or added, since the loop below walks neighbours by position.
  ASSERT_EQ(order.size(), many.size());
  bool seen_unparsed = false;
  // Checks each neighbouring pair. Once the first row without a time is passed, the rest must have
  // none either and must rise in loaded index. The one pair that crosses from a readable time to
  // none has nothing to compare, so neither branch takes it.
  for (int k = 1; k < order.size(); ++k) {
    const SaleRow& a = many[order[k - 1]];
    const SaleRow& b = many[order[k]];
    if (!a.at_ms) seen_unparsed = true;
    if (seen_unparsed) {
      ASSERT_FALSE(b.at_ms) << k;
      ASSERT_LT(order[k - 1], order[k]);  // loaded order
    } else if (b.at_ms) {
      ASSERT_GE(*a.at_ms, *b.at_ms) << k;
      // Equal times must come out in loaded order, which is what makes the sort stable.
      if (*a.at_ms == *b.at_ms) {
        ASSERT_LT(order[k - 1], order[k]);
      }
    }
  }
}

TEST(SaleRowsTest, LabelsOfASale) {
  // Wraps the key in brackets, so a translated label can be told from raw text that was passed
  // through unchanged.
  const Translate tr = [](const QString& key) { return u'[' + key + u']'; };
  struct Case {
    const char* name;
    std::function<void(OrderSummaryView&)> make;
    SaleStatus status;
    QString rail;
    QString number;
    QString title;
  };
  // The Unicode left-to-right isolate and its closing mark. They go around the number in a title
  // so that "#12" keeps its reading order inside right-to-left text.
  const QString lri = QStringLiteral("\u2066"), pdi = QStringLiteral("\u2069");
  // Cases with two conditions fix which one wins: voided hides queued, and part refunded hides the
  // price flag. The rail takes the status tone, except that a plain paid sale has an empty rail
  // instead of "success". A display number of "0" counts as no number only when the order number
  // is absent too.
  const Case cases[] = {
      {"paid", [](OrderSummaryView&) {}, {"history.status_paid", "success", ""}, "", "#12",
       "[history.sale] " + lri + "#12" + pdi},
      {"voided and queued", [](OrderSummaryView& s) { s.status = "voided"; s.unsynced = true; },
       {"history.voided", "neutral", "close"}, "neutral", "#12", "[history.sale] " + lri + "#12" + pdi},
      {"failed", [](OrderSummaryView& s) { s.status = "failed"; }, {"history.failed", "danger", ""}, "danger", "#12",
       "[history.sale] " + lri + "#12" + pdi},
      {"queued", [](OrderSummaryView& s) { s.unsynced = true; }, {"history.queued", "warning", "half"}, "warning",
       "#12", "[history.sale] " + lri + "#12" + pdi},
      {"refunded", [](OrderSummaryView& s) { s.status = "refunded"; }, {"history.refunded", "danger", ""}, "danger",
       "#12", "[history.sale] " + lri + "#12" + pdi},
      {"part refunded, flagged", [](OrderSummaryView& s) { s.status = "partially_refunded"; s.price_flagged = true; },
       {"history.status_part_refunded", "warning", ""}, "warning", "#12", "[history.sale] " + lri + "#12" + pdi},
      {"flagged", [](OrderSummaryView& s) { s.price_flagged = true; }, {"history.price_flagged", "warning", "percent"},
       "warning", "#12", "[history.sale] " + lri + "#12" + pdi},
      {"display number first", [](OrderSummaryView& s) { s.display_number = "A7"; },
       {"history.status_paid", "success", ""}, "", "#A7", "[history.sale] " + lri + "#A7" + pdi},
      {"no number", [](OrderSummaryView& s) { s.order_number.reset(); }, {"history.status_paid", "success", ""}, "",
       "[history.order]", "[history.sale]"},
      // What the core shows for a sale it knows no number of: the number alone, 0.
      {"no number, shown as 0", [](OrderSummaryView& s) { s.order_number.reset(); s.display_number = "0"; },
       {"history.status_paid", "success", ""}, "", "[history.order]", "[history.sale]"},
      {"a display number of 0 beside a number", [](OrderSummaryView& s) { s.display_number = "0"; },
       {"history.status_paid", "success", ""}, "", "#0", "[history.sale] " + lri + "#0" + pdi},
  };
  for (const Case& c : cases) {
    // Each case starts from a paid, synced sale with number 12 and changes only what it names, so
    // the label differences come from that change alone.
    SCOPED_TRACE(c.name);
    OrderSummaryView s = sale(QStringLiteral("s"), 12);
    c.make(s);
    EXPECT_EQ(order_status(s), c.status);
    EXPECT_EQ(order_rail(s), c.rail);
    EXPECT_EQ(sale_number(s, tr), c.number);
    EXPECT_EQ(sale_title(s, tr), c.title);
  }
  // The type codes are not all mapped one to one: delivery is labelled as online, and a code
  // without a label, such as "catering", is shown as it came.
  EXPECT_EQ(order_type_label(QStringLiteral("dine_in"), tr), QStringLiteral("[history.type.dine_in]"));
  EXPECT_EQ(order_type_label(QStringLiteral("delivery"), tr), QStringLiteral("[history.type.online]"));
  EXPECT_EQ(order_type_label(QStringLiteral("takeaway"), tr), QStringLiteral("[history.type.takeaway]"));
  EXPECT_EQ(order_type_label(QStringLiteral("catering"), tr), QStringLiteral("catering"));
}

// The view keeps its place and its delegates only if the model reports exact row changes. A reset
// would throw them away, so the test counts the signals as well as checking the final rows.
TEST(SalesModelTest, AFilterChangeRemovesAndInsertsRowsNeverResets) {
  const auto shown = [](std::initializer_list<const char*> ids) {
    QList<SalesModel::Shown> out;
    for (const char* id : ids) out.append({sale(QString::fromUtf8(id)), {}});
    return out;
  };
  struct Case {
    const char* name;
    QList<SalesModel::Shown> from, to;
    int inserted, removed, moved;
  };
  // The counts are signals, not rows. Going from a..e to b, d removes a, c and e, which are not
  // adjacent, so that takes three signals. Appending c and d together is one insert, and bringing
  // c to the front is one move instead of a removal and an insert.
  const Case cases[] = {
      {"narrowed", shown({"a", "b", "c", "d", "e"}), shown({"b", "d"}), 0, 3, 0},
      {"widened", shown({"b", "d"}), shown({"a", "b", "c", "d", "e"}), 3, 0, 0},
      {"page appended", shown({"a", "b"}), shown({"a", "b", "c", "d"}), 1, 0, 0},
      {"reordered", shown({"a", "b", "c"}), shown({"c", "a", "b"}), 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SalesModel model;
    // Watches the model through every change and aborts the test if a signal and the row count
    // disagree or an index is invalid.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Loads the starting rows before the spies exist, so only the second apply is counted.
    model.apply(c.from);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.apply(c.to);
    // The final rows must match the target exactly, order included. Correct signal counts alone
    // would not prove that.
    QStringList want;
    for (const SalesModel::Shown& s : c.to) want.append(s.sale.id);
    EXPECT_EQ(shown_ids(model), want);
    EXPECT_EQ(inserted.size(), c.inserted);
    EXPECT_EQ(removed.size(), c.removed);
    EXPECT_EQ(moved.size(), c.moved);
    EXPECT_EQ(reset.size(), 0);
  }
}

// A search whose rows share none with the last takes every row out before the new ones come: the
// table counts its rows once the change is whole, so it never shows empty in between (its list let
// go of the rows and took them again); a search that finds nothing still counts none.
TEST(SalesModelTest, TheTableCountsTheRowsOnceAChangeIsWhole) {
  const auto shown = [](std::initializer_list<const char*> ids) {
    QList<SalesModel::Shown> out;
    for (const char* id : ids) out.append({sale(QString::fromUtf8(id)), {}});
    return out;
  };
  SalesModel model;
  // Rows are in place before the layout gets the model, so it starts with a count of 2 and the
  // first change is a real replacement.
  model.apply(shown({"a", "b"}));
  VeltoTableLayout layout;
  layout.setModel(QVariant::fromValue<QObject*>(&model));
  ASSERT_EQ(layout.rowCount(), 2);
  QList<int> seen;
  // Records the count at the moment of each signal, so an empty table in the middle of a change
  // would appear as a 0 in the list.
  QObject::connect(&layout, &VeltoTableLayout::rowCountChanged, [&] { seen.append(layout.rowCount()); });
  model.apply(shown({"c", "d", "e"}));
  // From a, b to c, d, e nothing is shared, so the model passes through zero rows. The table must
  // report just 3, not 0 and then 3.
  EXPECT_EQ(seen, QList<int>{3});
  model.apply(shown({"f", "g", "h"}));
  // Three rows replaced by three others leave the count alone, so no further signal is sent.
  EXPECT_EQ(seen, QList<int>{3}) << "as many rows as before";
  model.apply({});
  // A change that truly ends empty is still reported.
  EXPECT_EQ(seen, (QList<int>{3, 0}));
}

// Gives each test a freshly started scripted core. A test scripts the answers, drives a notifier
// built on the core, calls settle to let the answers arrive, then checks the notifier's state and
// the log of calls.
class HistoryNotifierTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The core and the bridge are shared by the whole process, so whatever an earlier test left is
    // stopped and cleared before this test's core starts.
    core_bridge::VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
    core = scripted.start_core();
    ASSERT_TRUE(core.valid());
  }
  void TearDown() override {
    // The same cleanup as before a test, so no running core or bridge state outlives the one that
    // used it.
    core_bridge::VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
  }
  // Handling one answer can queue another read, so a single pass is not enough. The number of
  // rounds is fixed: a longer chain of follow-up reads in a new test may need more of them.
  static void settle() {
    for (int i = 0; i < 8; ++i) QCoreApplication::processEvents();
  }
  QList<int> pending_of(int function) const {
    QList<int> out;
    const auto log = scripted.log();
    // Pending calls are given as positions in the log, which is where the function id is found.
    // The returned values go straight to release, and tests treat index 0 as the read sent first.
    for (int call : scripted.pending()) {
      if (log[call].function == function) out.append(call);
    }
    return out;
  }
  // The search calls since `from`, each as its status argument ("" for none) and page.
  QStringList searches(int from = 0) const {
    QStringList out;
    for (const auto& call : scripted.log()) {
      // The caller takes the log's size as `from` before an action. Call indices at or above it
      // were made afterwards, whichever functions the earlier entries belong to.
      if (call.function != kSearchOrders || call.index < from) continue;
      // The status comes first and the page last among the arguments, so the first page without a
      // status reads "@1" and the first page of voided sales "voided@1".
      out.append(call.args[0].toString() + u'@' + call.args.last().toString());
    }
    return out;
  }
  // The total is the service's count and is independent of the rows given, so a page of one row
  // can claim 100 sales.
  static core_bridge::OrderRowPage page(const QList<Sale>& rows, bool more, quint32 total = 100) {
    core_bridge::OrderRowPage p;
    p.rows = rows_of(rows);
    p.has_more = more;
    p.total = total;
    return p;
  }
  static core_bridge::SyncStatusView status(bool online) {
    core_bridge::SyncStatusView s;
    s.online = online;
    return s;
  }

  ::velto::ui::testing::ScriptedCore scripted;
  // Declared after the scripted core, so the handle is destroyed before it.
  core_bridge::CoreHandle core;
};

// Answers can arrive in either order, so the notifier must go by which read was sent last and not
// by which answer came last.
TEST_F(HistoryNotifierTest, OverlappingTillReadsTheNewerWinsInEitherOrderOfArrival) {
  for (const bool newer_first : {true, false}) {
    SCOPED_TRACE(newer_first ? "the newer answer first" : "the older answer first");
    // Holds the answers back until release, so both reads can be under way at once.
    scripted.late(kListTillOrders);
    HistoryNotifier history(core);
    history.set_own_till_id(QStringLiteral("till-1"));
    // Changing the till before the first answer sends a second read without waiting, which leaves
    // two pending: index 0 for till-1 and index 1 for till-2.
    history.set_own_till_id(QStringLiteral("till-2"));
    const QList<int> reads = pending_of(kListTillOrders);
    ASSERT_EQ(reads.size(), 2);
    const QByteArray older = ok(rows_of({sale(QStringLiteral("till1-sale"))}));
    const QByteArray newer = ok(rows_of({sale(QStringLiteral("till2-sale"))}));
    scripted.release(reads[newer_first ? 1 : 0], newer_first ? newer : older);
    settle();
    scripted.release(reads[newer_first ? 0 : 1], newer_first ? older : newer);
    settle();
    EXPECT_FALSE(history.loading());
    // In both rounds till-2's sale stays. When the older answer arrives last it must not overwrite
    // the list, and loading must end either way.
    EXPECT_EQ(ids_of(history.filtered()), QStringList{QStringLiteral("till2-sale")});
    scripted.late(kListTillOrders, false);
  }
}

TEST_F(HistoryNotifierTest, ThisTillShowsTwentyMoreAtATime) {
  QList<Sale> rows;
  // A single answer brings all 45 rows, so what grows below is how many are shown.
  for (int i = 0; i < 45; ++i) rows.append(sale(QString::number(i), i));
  scripted.answer(kListTillOrders, rows_of(rows));
  HistoryNotifier history(core);
  history.set_own_till_id(QStringLiteral("till-1"));
  settle();
  // Steps of 20 are capped at the number loaded: 20, 40, then 45 instead of 60. The repeated 45
  // shows that asking again at the end changes nothing, and has_more turns false as soon as all
  // are shown.
  for (const int want : {20, 40, 45, 45}) {
    EXPECT_EQ(history.rows()->rowCount(), want);
    EXPECT_EQ(history.has_more(), want < 45);
    history.showMore();
  }
  // Without an own till the list is empty, and no read is sent.
  const auto reads = scripted.calls_of(kListTillOrders);
  history.set_own_till_id(QString());
  EXPECT_EQ(history.rows()->rowCount(), 0);
  EXPECT_EQ(scripted.calls_of(kListTillOrders), reads);
}

TEST_F(HistoryNotifierTest, AllTillsPagesFiltersAndSeeks) {
  // Every page matches nothing the search looks for, and always has more.
  scripted.answer(kSearchOrders, page({sale(QStringLiteral("x"), 7, 999)}, true));
  HistoryNotifier history(core);
  history.setScope(1);
  settle();
  ASSERT_EQ(searches(), (QStringList{"@1"}));

  // A search with no match reads at most five further pages, then waits for the next text.
  const int from = scripted.log().size();
  history.setSearch(QStringLiteral("#42"));
  settle();
  // Page 1 was already loaded, so the search continues from page 2 and stops after five reads,
  // although the core still says there is more.
  EXPECT_EQ(searches(from), (QStringList{"@2", "@3", "@4", "@5", "@6"}));
  history.setSearch(QStringLiteral("#43"));
  settle();
  // The limit is per text: the next search gets five reads of its own, making ten in all. Without
  // a limit, a search that matches nothing would read the whole branch history.
  EXPECT_EQ(searches(from).size(), 10);
  // Clears the text before the filter steps, so the reads counted there come from the filter
  // alone.
  history.setSearch(QString());
  settle();

  // Dine-in <-> takeaway acts on the loaded rows; to and from voided restarts page 1.
  struct Step {
    OrdersFilter filter;
    QStringList sent;
  };
  // The steps build on each other, since what is sent depends on the filter left as well as the
  // one chosen. The loaded sale is takeaway, so dine-in shows nothing, yet even that sends no
  // read. Voided is asked of the core as a status, and leaving it needs page 1 again without one.
  const Step steps[] = {
      {OrdersFilter::DineIn, {}},
      {OrdersFilter::Takeaway, {}},
      {OrdersFilter::Voided, {"voided@1"}},
      {OrdersFilter::Online, {"@1"}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(static_cast<int>(s.filter));
    const int before = scripted.log().size();
    history.setFilter(static_cast<int>(s.filter));
    settle();
    EXPECT_EQ(searches(before), s.sent);
  }
}

TEST_F(HistoryNotifierTest, ALateSearchAfterASwitchToThisTillIsDropped) {
  scripted.answer(kListTillOrders, rows_of({sale(QStringLiteral("mine"))}));
  scripted.late(kSearchOrders);
  HistoryNotifier history(core);
  history.set_own_till_id(QStringLiteral("till-1"));
  history.setScope(1);
  // The search is sent but held back, so the switch below happens while it is still unanswered.
  const QList<int> reads = pending_of(kSearchOrders);
  ASSERT_EQ(reads.size(), 1);
  history.setScope(0);
  settle();
  // The branch answer arrives when the list belongs to this till again. It must neither replace
  // the rows nor leave the loading state on.
  scripted.release(reads[0], ok(page({sale(QStringLiteral("branch"))}, false)));
  settle();
  EXPECT_EQ(ids_of(history.filtered()), QStringList{QStringLiteral("mine")});
  EXPECT_FALSE(history.loading());
}

TEST_F(HistoryNotifierTest, OfflineAllShowsNothingThenReadsPageOneOnReturn) {
  scripted.answer(core_bridge::fn::sync_status, status(false));
  scripted.answer(kSearchOrders, page({sale(QStringLiteral("a"))}, false));
  HistoryNotifier history(core);
  // Offline is given both ways here: by the connection flag and by the core's own sync status.
  history.set_connected(false);
  history.setScope(1);
  settle();
  EXPECT_FALSE(history.online());
  // Being offline counts as neither an error nor a load in progress: the list is just empty, and
  // no search is sent.
  EXPECT_FALSE(history.error());
  EXPECT_FALSE(history.loading());
  EXPECT_EQ(history.rows()->rowCount(), 0);
  EXPECT_TRUE(searches().isEmpty());

  // The status answer changes before the connection does, so a status read set off by the
  // reconnect already finds the core online.
  scripted.answer(core_bridge::fn::sync_status, status(true));
  history.set_connected(true);
  settle();
  EXPECT_EQ(searches(), (QStringList{"@1"}));
  EXPECT_EQ(ids_of(history.filtered()), QStringList{QStringLiteral("a")});
}

TEST_F(HistoryNotifierTest, TheSelectedSalesDetail) {
  Sale queued = sale(QStringLiteral("q"), 1);
  // Marks the sale as not yet sent to the service, which is what makes its detail take the local
  // path below.
  queued.unsynced = true;
  scripted.answer(kListTillOrders, rows_of({sale(QStringLiteral("a"), 2), sale(QStringLiteral("b"), 3), queued}));
  HistoryNotifier history(core);
  history.set_own_till_id(QStringLiteral("till-1"));
  settle();

  // A queued sale reads its receipt and its lines as kept here, without a placeholder; it has no
  // refunds to ask for.
  core_bridge::ReceiptView receipt;
  receipt.local_order_id = QStringLiteral("q");
  scripted.answer(core_bridge::fn::order_receipt_view, receipt);
  core_bridge::OrderDetailView kept;
  kept.order_id = QStringLiteral("q");
  core_bridge::OrderDetailLineView soup;
  soup.name = QStringLiteral("Soup");
  soup.qty = 2;
  kept.lines = {soup};
  scripted.answer(core_bridge::fn::order_detail, kept);
  history.select(QStringLiteral("q"));
  // Checked before any event is processed: for a queued sale the loading state is not even set
  // briefly.
  EXPECT_FALSE(history.detail_loading());
  settle();
  // The lines are asked for once and the refunds never, so a queued sale sends no refund read that
  // could only come back empty.
  EXPECT_EQ(scripted.calls_of(core_bridge::fn::order_detail), 1);
  EXPECT_EQ(scripted.calls_of(core_bridge::fn::list_order_refunds), 0);
  ASSERT_TRUE(history.receipt());
  EXPECT_EQ(history.receipt()->local_order_id, QStringLiteral("q"));
  ASSERT_TRUE(history.detail());
  ASSERT_EQ(history.detail()->lines.size(), 1);
  EXPECT_EQ(history.detail()->lines[0].name, QStringLiteral("Soup"));

  // A, then B before A's detail comes: only B's stays, whichever answers first.
  for (const bool b_first : {true, false}) {
    SCOPED_TRACE(b_first ? "B answers first" : "A answers first");
    // Starts each round with nothing selected, so sale b's detail from the round before cannot
    // pass for this round's answer.
    history.clearSelection();
    scripted.late(core_bridge::fn::order_detail);
    history.select(QStringLiteral("a"));
    // Selecting b while a's read is held leaves both pending, index 0 for a and index 1 for b.
    history.select(QStringLiteral("b"));
    const QList<int> reads = pending_of(core_bridge::fn::order_detail);
    ASSERT_EQ(reads.size(), 2);
    core_bridge::OrderDetailView a, b;
    a.order_id = QStringLiteral("a");
    b.order_id = QStringLiteral("b");
    scripted.release(reads[b_first ? 1 : 0], b_first ? ok(b) : ok(a));
    settle();
    scripted.release(reads[b_first ? 0 : 1], b_first ? ok(a) : ok(b));
    settle();
    ASSERT_TRUE(history.detail());
    // The answer for a is dropped even when it comes last, and loading ends only with b's detail
    // in place.
    EXPECT_EQ(history.detail()->order_id, QStringLiteral("b"));
    EXPECT_FALSE(history.detail_loading());
    scripted.late(core_bridge::fn::order_detail, false);
  }
}

TEST_F(HistoryNotifierTest, AReloadAfterAVoidDropsASaleGoneFromPageOne) {
  scripted.answer(kSearchOrders, page({sale(QStringLiteral("a")), sale(QStringLiteral("b"))}, false));
  HistoryNotifier history(core);
  history.setScope(1);
  settle();
  struct Case {
    const char* name;
    QList<Sale> after;
    bool kept;
  };
  const Case cases[] = {
      {"still listed", {sale(QStringLiteral("a")), sale(QStringLiteral("b"))}, true},
      {"gone", {sale(QStringLiteral("b"))}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts both sales back in the list, because the case before may have left the core answering
    // with fewer.
    scripted.answer(kSearchOrders, page({sale(QStringLiteral("a")), sale(QStringLiteral("b"))}, false));
    history.load();
    settle();
    history.select(QStringLiteral("a"));
    settle();
    // Counted after the selection has settled, so its own detail read is not taken for one caused
    // by the reload.
    const auto details = scripted.calls_of(core_bridge::fn::order_detail);
    // Scripted before the reload starts, so the reload is the first read to see the list as it
    // stands after the void.
    scripted.answer(kSearchOrders, page(c.after, false));
    bool done = false;
    history.reload_after_void([&done] { done = true; });
    settle();
    // The callback runs whether or not the selected sale survived. A sale still listed stays
    // selected and has its detail read once more; one that is gone is deselected and nothing is
    // read for it.
    EXPECT_TRUE(done);
    EXPECT_EQ(history.selected_id(), c.kept ? QStringLiteral("a") : QString());
    EXPECT_EQ(scripted.calls_of(core_bridge::fn::order_detail), details + (c.kept ? 1 : 0));
    history.clearSelection();
  }
}


// A sale voided or refunded behind the panel (here, on a peer, or acknowledged by the service)
// shows its new state on the drawer's tick, in either scope, with the sale kept selected and its
// detail and refunds read again; what is shown stays until the answers come.
TEST_F(HistoryNotifierTest, ADrawerTickReadsTheListAndTheShownSaleAgain) {
  frame::SharedState shared;
  for (const int scope : {0, 1}) {
    SCOPED_TRACE(scope == 0 ? "this till" : "all tills");
    const QList<Sale> before{sale(QStringLiteral("a"), 2), sale(QStringLiteral("b"), 3)};
    Sale voided = sale(QStringLiteral("a"), 2);
    voided.status = QStringLiteral("voided");
    // Both list reads get the same rows, so the one body serves either scope.
    scripted.answer(kListTillOrders, rows_of(before));
    scripted.answer(kSearchOrders, page(before, false, 2));
    core_bridge::OrderRefundsView refunds;
    refunds.order_id = QStringLiteral("a");
    core_bridge::RefundView queued;
    queued.id = QStringLiteral("r1");
    queued.queued = true;
    refunds.refunds = {queued};
    scripted.answer(core_bridge::fn::list_order_refunds, refunds);
    HistoryNotifier history(core);
    history.set_own_till_id(QStringLiteral("till-1"));
    history.set_shared(&shared);
    history.setScope(scope);
    settle();
    history.select(QStringLiteral("a"));
    settle();
    ASSERT_TRUE(history.refunds());
    ASSERT_TRUE(history.refunds()->refunds.front().queued);
    // Call counts before the tick. The checks below compare against these, since reads add up
    // across both rounds of the loop.
    const int details = scripted.calls_of(core_bridge::fn::order_detail);
    const int refund_reads = scripted.calls_of(core_bridge::fn::list_order_refunds);

    // The service has the void and the refund.
    scripted.answer(kListTillOrders, rows_of({voided, before[1]}));
    scripted.answer(kSearchOrders, page({voided, before[1]}, false, 2));
    refunds.refunds.front().queued = false;
    scripted.answer(core_bridge::fn::list_order_refunds, refunds);
    // Holds back only the refund answer. That opens a gap in which the old refunds must still be
    // on screen while the new row state is already there.
    scripted.late(core_bridge::fn::list_order_refunds);
    shared.ticks()->drawer()->bump();
    settle();
    ASSERT_TRUE(history.selected());
    // The selected sale is taken from the reloaded rows, so its status changes without being
    // selected again.
    EXPECT_EQ(history.selected()->status, QStringLiteral("voided")) << "the row, without the scope switched";
    EXPECT_EQ(history.selected_id(), QStringLiteral("a"));
    EXPECT_EQ(scripted.calls_of(core_bridge::fn::order_detail), details + 1);
    EXPECT_TRUE(history.refunds()->refunds.front().queued) << "what is shown stays until the answer";
    const QList<int> pending = pending_of(core_bridge::fn::list_order_refunds);
    ASSERT_EQ(pending.size(), 1);
    scripted.release(pending[0], ok(refunds));
    scripted.late(core_bridge::fn::list_order_refunds, false);
    settle();
    // One tick costs exactly one refund read, and the queued mark goes only when that answer
    // arrives.
    EXPECT_EQ(scripted.calls_of(core_bridge::fn::list_order_refunds), refund_reads + 1);
    EXPECT_FALSE(history.refunds()->refunds.front().queued);
  }
}

// Ticks while a quiet read is under way give exactly one more read once it is done, never one per
// tick; in scope "all" every loaded page is read again.
TEST_F(HistoryNotifierTest, TicksDuringAQuietReadGiveOneMore) {
  frame::SharedState shared;
  scripted.answer(kSearchOrders, page({sale(QStringLiteral("a"))}, true, 60));
  HistoryNotifier history(core);
  history.set_shared(&shared);
  history.setScope(1);
  settle();
  // Loads a second page, so the quiet read has two pages to renew and not just the first.
  history.showMore();
  settle();
  ASSERT_EQ(searches(), (QStringList{"@1", "@2"}));

  scripted.late(kSearchOrders);
  const int from = scripted.log().size();
  // Three ticks from two sources arrive before anything is answered. The first starts a quiet
  // read; the other two must merge into a single later one.
  shared.ticks()->drawer()->bump();
  shared.ticks()->drawer()->bump();
  shared.ticks()->ticket()->bump();
  settle();
  // Four answers are needed: pages 1 and 2 for the read under way, then pages 1 and 2 for the one
  // owed. Page 2 is asked for only after page 1 is answered, so a single read is pending each
  // time.
  for (int answered = 0; answered < 4; ++answered) {
    const QList<int> reads = pending_of(kSearchOrders);
    ASSERT_EQ(reads.size(), 1) << "one read at a time";
    scripted.release(reads[0], ok(page({sale(QStringLiteral("a"))}, true, 60)));
    settle();
  }
  scripted.late(kSearchOrders, false);
  EXPECT_TRUE(pending_of(kSearchOrders).isEmpty());
  EXPECT_EQ(searches(from), (QStringList{"@1", "@2", "@1", "@2"}));
  // Two pages of one row each. The renewed pages replace the loaded ones; adding them would have
  // given more. The same id on both pages is counted twice.
  EXPECT_EQ(history.loaded_count(), 2);
}


// Given another shared state, the history reads that state's list at once and follows its ticks
// only: the drawer, ticket and connectivity of the state left behind read nothing here.
TEST_F(HistoryNotifierTest, TheHistoryFollowsOnlyTheSharedStateItWasLastGiven) {
  scripted.answer(kListTillOrders, rows_of({sale(QStringLiteral("a"))}));
  frame::SharedState first;
  frame::SharedState second;
  first.set_core(core);
  second.set_core(core);
  // Built without a core. The reads go through the core of the shared state it is given, which is
  // why both states are set up first.
  HistoryNotifier history;
  history.set_own_till_id(QStringLiteral("till-1"));
  history.set_shared(&first);
  settle();
  // Setting the till and then the shared state results in one read, not one for each.
  ASSERT_EQ(scripted.calls_of(kListTillOrders), 1);
  history.set_shared(&second);
  settle();
  EXPECT_EQ(scripted.calls_of(kListTillOrders), 2) << "the state given next is read";

  // All three signals of the state left behind are sent. A connection kept to one of them would
  // raise the count checked below.
  first.ticks()->drawer()->bump();
  first.ticks()->ticket()->bump();
  first.connectivity_pulse()->bump();
  settle();
  EXPECT_EQ(scripted.calls_of(kListTillOrders), 2);
  second.ticks()->drawer()->bump();
  settle();
  EXPECT_EQ(scripted.calls_of(kListTillOrders), 3);
  // Three reads of the same single sale leave one row, so each read replaced the list.
  EXPECT_EQ(history.loaded_count(), 1);
}

// The page's subtitle by scope: the branch's count once the service found some, this till's sales
// and total once its figures came, the blind note when they may not show, "no till" alone.
TEST_F(HistoryNotifierTest, TheScopeLineSaysWhatIsKnownOfTheScope) {
  // The checks compare real English wording, so the catalog has to load and the language be set
  // before a notifier builds its line.
  ASSERT_TRUE(screen_references::use_catalog_texts());
  VeltoLocale::instance()->set(QStringLiteral("en"));
  scripted.answer(core_bridge::fn::format_money, QStringLiteral("EGP 32.00"));
  // The page holds one row but claims 42, so a "42" in the line can only come from the service's
  // count.
  scripted.answer(kSearchOrders, page({sale(QStringLiteral("a"))}, false, 42));
  core_bridge::TillStatsView stats;
  stats.orders = 3;
  stats.total_minor = 3200;
  struct Case {
    const char* name;
    int scope;
    const char* own_till;
    bool stats_come;
    bool figures_visible;
    QString line;
    QString searched;  // the line once "1" is typed
  } cases[] = {
      // All: the service's count, then what the search found among the rows read.
      {"all, found", 1, "till-1", true, true, QStringLiteral("All · Found: \u206642\u2069"),
       QStringLiteral("All · Found: \u20661\u2069")},
      {"this till, figures", 0, "till-1", true, true, QStringLiteral("This till · Sales: \u20663\u2069 · EGP 32.00"), {}},
      {"this till, blind", 0, "till-1", false, false, QStringLiteral("This till · Blind count"), {}},
      {"this till, figures not yet", 0, "till-1", false, true, QStringLiteral("This till"), {}},
      {"no till", 0, "", true, true, QStringLiteral("Open a till to see its sales."), {}},
  };
  // The last two cases of failed figures differ only in whether they may be shown: if not, the
  // line gives the blind note; if so, it names the scope alone until they arrive. In the all-tills
  // case, typing "1" finds the one loaded sale, as its total 10.00 starts with 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scripted.answer(kListTillOrders, rows_of({sale(QStringLiteral("s1"))}));
    if (c.stats_come)
      scripted.answer(core_bridge::fn::till_stats_checked, stats);
    else
      scripted.fail(core_bridge::fn::till_stats_checked, VeltoError::offline(QStringLiteral("down")));
    scripted.answer(core_bridge::fn::till_figures_visible, c.figures_visible);
    HistoryNotifier history(core);
    // An empty text stands for having no till. The figures are scripted to succeed in that case
    // too, so the line must come from the missing till and not from missing figures.
    history.set_own_till_id(QString::fromLatin1(c.own_till));
    if (c.scope == 1) history.setScope(1);
    settle();
    EXPECT_EQ(history.scope_line(), c.line);
    // A keystroke asks the core nothing for it.
    const qint64 asked = scripted.calls_of(core_bridge::fn::till_figures_visible) + scripted.calls_of(core_bridge::fn::format_money);
    // There is no settle after this, so the new line must be ready at once from what is already
    // loaded. The call count is unchanged because visibility and the formatted total are not asked
    // for again on each key.
    history.setSearch(QStringLiteral("1"));
    EXPECT_EQ(history.scope_line(), c.searched.isEmpty() ? c.line : c.searched);
    EXPECT_EQ(scripted.calls_of(core_bridge::fn::till_figures_visible) + scripted.calls_of(core_bridge::fn::format_money), asked);
  }
  // The text provider is shared by the process, so it is cleared to keep the catalog wording out
  // of later tests.
  Texts::instance()->set_provider({});
}

}  // namespace
}  // namespace velto::ui::history
