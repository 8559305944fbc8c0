// The customer sheet, card and linked row on the scripted core: the search's rows and errors, the
// create form's seed and save, where a pick goes, and when the card asks for addresses.
#include "checkout/customer_sheet.h"

#include <QSignalSpy>

#include "checkout/charge_sheet.h"
#include "checkout/checkout_notifier.h"
#include "checkout/checkout_test_support.h"
#include "checkout/customer_card_sheet.h"
#include "checkout/customer_rows.h"
#include "checkout/linked_customer_notifier.h"
#include "core_bridge/gen/api_functions.h"

namespace velto::ui::checkout::customer_sheet_test {
namespace {

namespace cb = core_bridge;
using namespace testing;
using ::velto::ui::testing::FeedbackLog;
using ::velto::ui::testing::ScriptedCall;

namespace f = ::velto::ui::core_bridge::fn;

// The name is built from the id, so a test can check both from the id alone: person("a") is called
// "Name a".
cb::CustomerView person(const QString& id, bool pending = false) {
  cb::CustomerView c;
  c.id = id;
  c.name = QStringLiteral("Name ") + id;
  c.pending = pending;
  return c;
}

// Ids run from "0" to n - 1 in order, so a customer's id is also its place in the answer. The
// tests below rely on it: pick(2) must give the customer with id "2".
QList<cb::CustomerView> people(int n) {
  QList<cb::CustomerView> out;
  for (int i = 0; i < n; ++i) out.append(person(QString::number(i)));
  return out;
}

QStringList ids(const CustomerRows& rows) {
  QStringList out;
  for (const auto& c : rows.rows()) out.append(c.id);
  return out;
}

// An invalid variant and a null one both count as no value. An empty, non-null string is a value,
// so sending "" where nothing was meant fails the checks that use this.
bool none(const QVariant& v) { return !v.isValid() || v.isNull(); }

using CustomerSheetTest = CheckoutTest;

// Two conditions show in the cases. The digits must make up half of the text or more: "ab123" has
// 3 of 5 and passes, "abcd123" has 3 of 7 and does not. There must also be enough of them: "12" is
// all digits and still is no phone, while the three in "ab123" are enough. Spaces and a plus sign
// do not spoil a number, as "+20 100" has 5 digits in 7 characters.
TEST(CustomerSeedTest, DigitsMakingHalfTheTextSeedThePhone) {
  const std::pair<const char*, bool> cases[] = {
      {"0123456", true},    {"012 3456", true},  {"+20 100", true}, {"Mona 12", false},
      {"12", false},        {"ab123", true},     {"abcd123", false}, {"", false},
  };
  for (const auto& [text, phone] : cases) {
    EXPECT_EQ(seeds_phone(QString::fromUtf8(text)), phone) << text;
  }
}

TEST_F(CustomerSheetTest, TheSearchListsTheFirstEightAndKeepsThemOnAFailure) {
  // Eleven customers are more than the sheet lists, so the cut shows: ids "0" to "7" stay, "8" to
  // "10" are left out.
  scripted.answer(f::search_customers, people(11));
  CustomerSheet sheet(core);
  sheet.begin(QStringLiteral("  mo  "));
  EXPECT_EQ(scripted.last(f::search_customers).arg("query").toString(), "mo") << "the seed goes in trimmed";
  EXPECT_EQ(ids(*sheet.results()), (QStringList{"0", "1", "2", "3", "4", "5", "6", "7"}));

  scripted.fail(f::search_customers, cb::VeltoError::internal(QStringLiteral("store is busy")));
  // The trailing space is there on purpose. begin() trims its seed, but a search from the field
  // must pass the text on unchanged.
  sheet.search(QStringLiteral("mon "));
  EXPECT_EQ(scripted.last(f::search_customers).arg("query").toString(), "mon ") << "a typed search goes as typed";
  // The eight rows come from the search before the failure; a failed search must not empty the
  // list under the user.
  EXPECT_EQ(sheet.results()->rows().size(), 8);
  ASSERT_TRUE(sheet.error());

  // This search succeeds and replaces the rows, so the error still standing below is the one left
  // by the failed search, not a new one.
  scripted.answer(f::search_customers, people(2));
  sheet.search(QStringLiteral("mona"));
  EXPECT_EQ(ids(*sheet.results()), (QStringList{"0", "1"}));
  EXPECT_TRUE(sheet.error()) << "a later search does not clear the error";
  sheet.openCreate();
  EXPECT_FALSE(sheet.error()) << "opening the form does";
}

// A key that brings other customers changes the tiles in place; only a change in their number
// inserts or removes, at the end. A view reading the rows sees each search's customers.
TEST_F(CustomerSheetTest, OtherMatchesChangeTheRowsInPlaceAndOnlyTheCountInsertsOrRemoves) {
  // Unlike people(), this takes the ids themselves, so a step can keep one customer in place and
  // exchange its neighbour.
  auto named = [](const QStringList& list) {
    QList<cb::CustomerView> out;
    for (const QString& id : list) out.append(person(id));
    return out;
  };
  CustomerSheet sheet(core);
  CustomerRows& rows = *sheet.results();
  // The spies count signals, not rows: three rows inserted together give one rowsInserted, while
  // three rows changed in place give three dataChanged.
  QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
  QSignalSpy removed(&rows, &QAbstractItemModel::rowsRemoved);
  QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
  const struct {
    QStringList answer;
    int inserted, removed, changed;
  } steps[] = {
      {{"a", "b", "c"}, 1, 0, 0},       // the first rows, inserted together
      {{"d", "e", "f"}, 0, 0, 3},       // others at every place: changed in place
      {{"d", "x", "f", "g"}, 1, 0, 1},  // one changed, one more at the end
      {{"g"}, 0, 1, 1},                 // fewer: the first changed, the rest removed at the end
      {{"g"}, 0, 0, 0},                 // the same: nothing
      {{}, 0, 1, 0},
  };
  // The steps run on one sheet, and each expects counts relative to the rows the step before left,
  // so they cannot be reordered or dropped singly. From d, x, f, g to g alone, the first row
  // changes from "d" to "g" and the other three go in one removal.
  for (const auto& step : steps) {
    // The spies go on collecting over the whole test, so they are emptied before each step to
    // count that step's signals alone.
    inserted.clear();
    removed.clear();
    changed.clear();
    scripted.answer(f::search_customers, named(step.answer));
    // The text is the same in every step; what differs is the core's answer, so the signals follow
    // from the customers found and not from the query.
    sheet.search(QStringLiteral("q"));
    const QString at = step.answer.join(',');
    EXPECT_EQ(inserted.size(), step.inserted) << at.toStdString();
    EXPECT_EQ(removed.size(), step.removed) << at.toStdString();
    EXPECT_EQ(changed.size(), step.changed) << at.toStdString();
    // This must stop the test on a mismatch: the loop below runs to rowCount() and indexes
    // step.answer with it, so a model with too many rows would read past the list.
    ASSERT_EQ(rows.rowCount(), step.answer.size()) << at.toStdString();
    for (int i = 0; i < rows.rowCount(); ++i) {
      // The rows are read through data() and the roles, as a view reads them, so a row changed in
      // the list but not in the model's answers would be caught.
      EXPECT_EQ(rows.data(rows.index(i), CustomerRows::NameRole).toString(), QStringLiteral("Name ") + step.answer[i]);
      EXPECT_EQ(rows.data(rows.index(i), CustomerRows::IdRole).toString(), step.answer[i]);
    }
  }
}

// Exactly one of the two fields is filled in each case. " 0123456 7 " goes to the phone, trimmed
// at its ends but with the inner space kept; "12" has too few digits for a phone and so becomes
// the name.
TEST_F(CustomerSheetTest, TheFormIsSeededFromTheSearchText) {
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {" 0123456 7 ", "", "0123456 7"},
      {"Mona 12", "Mona 12", ""},
      {"12", "12", ""},
  };
  scripted.answer(f::search_customers, QList<cb::CustomerView>{});
  for (const auto& [typed, name, phone] : cases) {
    // A new sheet for each case keeps the open form and the typed text of one case out of the
    // next.
    CustomerSheet sheet(core);
    sheet.search(QString::fromUtf8(typed));
    sheet.openCreate();
    EXPECT_TRUE(sheet.creating());
    EXPECT_EQ(sheet.seed_name(), QString::fromUtf8(name)) << typed;
    EXPECT_EQ(sheet.seed_phone(), QString::fromUtf8(phone)) << typed;
  }
}

TEST_F(CustomerSheetTest, SavingSendsABlankPhoneAsNoneAndPicksTheCreatedCustomer) {
  CustomerSheet sheet(core);
  QList<cb::CustomerView> picks;
  // With a handler set, the created customer goes to it, which is how the test sees the pick
  // without a charge sheet.
  sheet.set_pick_handler([&](const cb::CustomerView& c) { picks.append(c); });
  int closes = 0;
  QObject::connect(&sheet, &CustomerSheet::closeRequested, [&] { ++closes; });

  scripted.fail(f::create_customer, cb::VeltoError::validation(QStringLiteral("name"), QStringLiteral("customers.name_required")));
  // The empty name is still sent: the refusal comes from the core's scripted answer, and the test
  // needs that call to look at the phone. The two spaces must arrive as no phone at all, not as an
  // empty one.
  sheet.save(QStringLiteral(""), QStringLiteral("  "));
  EXPECT_TRUE(none(scripted.last(f::create_customer).arg("phone")));
  EXPECT_TRUE(sheet.error());
  EXPECT_TRUE(picks.isEmpty());
  EXPECT_EQ(closes, 0) << "a refusal keeps the form";

  scripted.answer(f::create_customer, person("new"));
  // Both fields have spaces around them to show the difference: the phone is trimmed before it is
  // sent, the name is not.
  sheet.save(QStringLiteral(" Mona "), QStringLiteral(" 0100 "));
  const ScriptedCall call = scripted.last(f::create_customer);
  EXPECT_EQ(call.arg("name").toString(), " Mona ") << "the name as typed";
  EXPECT_EQ(call.arg("phone").toString(), "0100");
  ASSERT_EQ(picks.size(), 1);
  EXPECT_EQ(picks[0].id, "new");
  EXPECT_EQ(closes, 1);
}

TEST_F(CustomerSheetTest, APickWithoutAHandlerAttachesToTheSaleAndForABillTellsTheCore) {
  constexpr int set_ticket_customer = ::velto::ui::core_bridge::fn::set_ticket_customer;
  scripted.answer(f::search_customers, people(3));
  scripted.reply_to(set_ticket_customer, ok());
  // The lookup by id finds nobody, so the customer checked after the pick can come from the pick
  // alone.
  scripted.answer(f::customer_by_id, std::optional<cb::CustomerView>());
  CheckoutNotifier model({core, nullptr, &timers, printer, {}, {}, {}});
  cb::TicketView ticket;
  ticket.id = QStringLiteral("t1");
  model.start(BillTarget{ticket, std::nullopt}, false, std::nullopt);
  ChargeSheet charge(&model);
  CustomerSheet sheet(core);
  // No pick handler is set on this sheet, which leaves the charge sheet as the place a pick goes
  // to.
  sheet.set_charge(&charge);
  sheet.begin({});
  // pick() takes the row's index, so 2 is the third row, whose id is also "2".
  sheet.pick(2);
  ASSERT_TRUE(model.customer());
  EXPECT_EQ(model.customer()->id, "2");
  ScriptedCall told = scripted.last(set_ticket_customer);
  EXPECT_EQ(told.arg("ticket_id").toString(), "t1");
  EXPECT_EQ(told.arg("customer_id").toString(), "2");

  // Clearing takes the customer off the bill too; the core's refusal changes nothing here.
  scripted.fail(set_ticket_customer, cb::VeltoError::internal(QStringLiteral("bill is closed")));
  // The customer leaves the sale even though the core refuses to take it off the bill.
  charge.clearCustomer();
  EXPECT_FALSE(model.customer());
  EXPECT_TRUE(none(scripted.last(set_ticket_customer).arg("customer_id")));
  // One call for the pick and one for the clearing: the refused call is counted and not tried
  // again.
  EXPECT_EQ(scripted.calls_of(set_ticket_customer), 2);
}

// The charge sheet's customer row: shown only with "customers.attach"; an online order seeds the
// search with its phone, the other targets with nothing.
TEST_F(CustomerSheetTest, TheCustomerRowFollowsTheRightAndSeedsAnOnlineOrdersPhone) {
  scripted.answer(f::customer_by_id, std::optional<cb::CustomerView>());
  CheckoutNotifier model({core, nullptr, &timers, printer, {}, {}, {}});
  ChargeSheet charge(&model);
  cb::DeliveryOrderView order;
  order.id = QStringLiteral("d1");
  order.customer_phone = QStringLiteral("0100 123 4567");
  const std::pair<ChargeTarget, const char*> targets[] = {
      {CartTarget{}, ""}, {BillTarget{cb::TicketView{}, std::nullopt}, ""}, {OnlineTarget{order}, "0100 123 4567"}};
  // One model is started again for each target, so the seed must follow the current target and
  // keep nothing from the one before.
  for (const auto& [target, seed] : targets) {
    model.start(target, false, std::nullopt);
    EXPECT_EQ(charge.customer_seed(), QString::fromLatin1(seed));
  }
  for (const bool allowed : {true, false}) {
    scripted.answer(f::can, allowed);
    EXPECT_EQ(charge.can_attach_customer(), allowed);
    EXPECT_EQ(scripted.last(f::can).arg("capability").toString(), "customers.attach");
  }
  // The customer crosses to QML as a variant: after attaching it holds the view, and an invalid
  // variant stands for no customer.
  charge.attachCustomer(QVariant::fromValue(person("c5")));
  EXPECT_EQ(charge.customer().value<cb::CustomerView>().id, "c5");
  charge.clearCustomer();
  EXPECT_FALSE(charge.customer().isValid());
}

TEST_F(CustomerSheetTest, TheCardAsksForAddressesOnlyWhenAllowedAndOnTheServer) {
  // "shows" and "calls" are separate because a pending customer tells them apart: the section is
  // shown, yet the core is not asked for addresses.
  struct Case {
    const char* name;
    bool allowed, pending;
    bool shows;
    int calls;
  };
  const Case cases[] = {
      {"allowed, on the server", true, false, true, 1},
      {"allowed, pending", true, true, true, 0},
      {"not allowed", false, false, false, 0},
  };
  scripted.answer(f::customer_addresses, QList<cb::CustomerAddressView>{});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scripted.answer(f::can, c.allowed);
    // The script counts calls over the whole test, so each case compares with the count taken just
    // before its card is made.
    const auto before = scripted.calls_of(f::customer_addresses);
    CustomerCardSheet card(core, person("p", c.pending));
    settle();
    EXPECT_EQ(card.show_addresses(), c.shows);
    EXPECT_EQ(scripted.calls_of(f::customer_addresses) - before, c.calls);
    // This holds for the cases without a call too: a card that asks for nothing must not stay
    // loading.
    EXPECT_FALSE(card.loading());
    EXPECT_TRUE(card.addresses().isEmpty());
  }
}

TEST_F(CustomerSheetTest, AnAddressFailureShowsTheOfflineTextOrTheRefusal) {
  scripted.answer(f::can, true);
  // Offline and transient errors share one text about being offline. Another error, such as the
  // forbidden one below, is shown in its own words.
  const std::pair<cb::VeltoError, const char*> cases[] = {
      {cb::VeltoError::offline(QStringLiteral("no route")), "customers.addresses_offline"},
      {cb::VeltoError::transient(QStringLiteral("timeout")), "customers.addresses_offline"},
  };
  for (const auto& [error, key] : cases) {
    scripted.fail(f::customer_addresses, error);
    CustomerCardSheet card(core, person("p"));
    settle();
    EXPECT_EQ(card.qml_error().value<cb::UiText>(), cb::UiText::of_key(QString::fromLatin1(key)));
  }
  const cb::VeltoError refused = cb::VeltoError::forbidden(QStringLiteral("customers"), QStringLiteral("view"));
  scripted.fail(f::customer_addresses, refused);
  CustomerCardSheet card(core, person("p"));
  settle();
  EXPECT_EQ(card.qml_error().value<cb::UiText>(), cb::UiText::of_error(refused));

  // An answer after the card is gone is dropped.
  scripted.late(f::customer_addresses);
  // The card asks for addresses while it is being made, and the answer is held back. The card is
  // destroyed before the held call is released, so an answer still reaching for it would touch
  // freed memory. There is nothing to compare afterwards; getting through settle() is the test.
  auto gone = std::make_unique<CustomerCardSheet>(core, person("q"));
  gone.reset();
  for (int call : scripted.pending()) scripted.release(call);
  settle();
}

TEST_F(CustomerSheetTest, ALinkedCustomerThatCannotBeReadIsNone) {
  // The shared state is declared before the notifier that points to it, so it is destroyed after
  // it.
  frame::SharedState shared;
  shared.set_core(core);
  LinkedCustomerNotifier linked;
  linked.set_shared(&shared);
  scripted.answer(f::customer_by_id, std::optional<cb::CustomerView>(person("c1")));
  EXPECT_EQ(linked.lookup(QStringLiteral("c1")).value<cb::CustomerView>().id, "c1");
  scripted.answer(f::customer_by_id, std::optional<cb::CustomerView>());
  // The same id was found a moment ago, so this also shows that an earlier answer is not kept and
  // returned in place of a new lookup.
  EXPECT_FALSE(linked.lookup(QStringLiteral("c1")).isValid());
  scripted.fail(f::customer_by_id, cb::VeltoError::internal(QStringLiteral("store")));
  EXPECT_FALSE(linked.lookup(QStringLiteral("c1")).isValid());
}

}  // namespace
}  // namespace velto::ui::checkout::customer_sheet_test
