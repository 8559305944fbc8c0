/*
 * Drives ComboSheet and its opener against a scripted core: a test sets the answers, acts on the
 * sheet, lets the replies arrive with settle() and then reads picks, cards, labels or the logged
 * calls. The builders at the top make one shared meal, whose slots cover a required single pick,
 * an optional single pick and a slot of several. Answers set in the fixture hold until a test
 * scripts others, so a test changes the answer before the action that asks for it.
 */
#include "order/combo_sheet.h"

#include <QSignalSpy>

#include "core_bridge/gen/api_functions.h"
#include "design_system/motion.h"
#include "order/combo_sheet_opener.h"
#include "order/order_test_support.h"

namespace velto::ui::order {
namespace {

using namespace testing;  // NOLINT

// R is the default size without a surcharge and L costs 500 more; the size tests below rely on
// both.
core_bridge::ComboChoiceDetail choice(const QString& id, bool available = true) {
  core_bridge::ComboChoiceDetail c;
  c.item_id = id;
  c.item_name = id;
  c.available = available;
  c.sizes = {{"R", 0, 0, true}, {"L", 0, 500, false}};
  return c;
}

// With min 1 the slot is required, with min 0 its pick can be cleared; max counts units, so one
// choice taken twice fills a slot of two.
core_bridge::ComboSlotDetail slot(const QString& id, qint64 min, qint64 max, const QStringList& choices) {
  core_bridge::ComboSlotDetail s;
  s.slot_id = id;
  s.slot_name = id;
  s.min = min;
  s.max = max;
  for (const auto& c : choices) s.choices.append(choice(c));
  return s;
}

// A meal: a required drink (one), an optional dessert (one) and up to two sides.
core_bridge::ComboDetail meal() {
  core_bridge::ComboDetail d;
  d.combo_id = "meal";
  d.name = "Meal";
  d.base_price_minor = 9000;
  d.sellable = true;
  d.slots_ = {slot("drink", 1, 1, {"cola", "water"}), slot("dessert", 0, 1, {"cake"}),
              slot("sides", 0, 2, {"fries", "salad", "rings"})};
  // The one choice that cannot be had, added by hand because slot() makes its choices available.
  d.slots_[2].choices.append(choice("soup", false));
  return d;
}

// Unit and total are the same number whatever the quantity: the sheet is expected to show what the
// core quoted, so a test picks totals merely to tell replies apart.
core_bridge::ComboQuoteView quote_of(qint64 total, bool valid = true) {
  core_bridge::ComboQuoteView q;
  q.unit_minor = total;
  q.total_minor = total;
  q.valid = valid;
  return q;
}

// Writes each pick as slot:item, then x and its quantity, in the order of picks(), so one
// comparison checks choice, count and order.
QStringList picked(const ComboSheet& sheet) {
  QStringList out;
  for (const auto& p : sheet.picks()) out.append(p.slot_id + ":" + p.menu_item_id + "x" + QString::number(p.quantity));
  return out;
}

class ComboSheetTest : public OrderTest {
 protected:
  // Haptics is one shared instance, so it is cleared here or the calls of an earlier test would be
  // counted in this one.
  void SetUp() override {
    OrderTest::SetUp();
    scripted.answer(core_bridge::fn::combo_quote, quote_of(9000));
    Haptics::instance()->clear();
  }
  // The sheet comes back without start(), so a test that needs the first quote or the extras calls
  // start() itself. The draft's combo id is overwritten to match meal().
  std::unique_ptr<ComboSheet> sheet(core_bridge::ComboDraft draft = {}) {
    draft.combo_id = "meal";
    return std::make_unique<ComboSheet>(meal(), draft, std::nullopt, order.get());
  }
};

// more, less and chooseSize take an index into picks(), which shifts as picks come and go: here 0
// is the drink and 1 the fries.
TEST_F(ComboSheetTest, PickRulesOfOneAndOfSeveral) {
  auto s = sheet();
  s->tapChoice("drink", "cola");
  s->tapChoice("drink", "water");  // one pick replaces the other
  s->tapChoice("drink", "water");  // a required one stays
  s->tapChoice("dessert", "cake");
  s->tapChoice("dessert", "cake");  // an optional one clears
  s->tapChoice("sides", "soup");    // unavailable: nothing
  s->tapChoice("sides", "fries");
  s->tapChoice("sides", "salad");
  EXPECT_EQ(picked(*s), (QStringList{"drink:waterx1", "sides:friesx1", "sides:saladx1"}));
  s->tapChoice("sides", "rings");  // the slot is full: a haptic only
  s->more(1);
  EXPECT_EQ(picked(*s), (QStringList{"drink:waterx1", "sides:friesx1", "sides:saladx1"}));
  // The ten calls so far gave just two haptics, so ordinary picks are expected to add none.
  EXPECT_EQ(Haptics::instance()->calls(), (QStringList{"selection", "selection"}));
  // Dropping the salad frees one of the two units, so the same more(1) that was refused before now
  // takes the fries to 2.
  s->tapChoice("sides", "salad");  // picked again: unpicked
  s->more(1);
  EXPECT_EQ(picked(*s), (QStringList{"drink:waterx1", "sides:friesx2"}));
  // From 2 to 1, and then the pick itself goes: no pick is left with quantity 0.
  s->less(1);
  s->less(1);
  EXPECT_EQ(picked(*s), QStringList{"drink:waterx1"});
  // The default size stores none; another its label.
  s->chooseSize(0, "L");
  EXPECT_EQ(s->picks()[0].size_label, QStringLiteral("L"));
  s->chooseSize(0, "R");
  EXPECT_FALSE(s->picks()[0].size_label.has_value());
}

TEST(PickExtrasLine, NamesTheCachedExtrasWithTheirCountsThenTheNote) {
  const QList<core_bridge::ItemAddonView> extras{{"shot", "Shot"}, {"syrup", "Syrup"}};
  struct Case {
    const char* name;
    QList<core_bridge::AddonSelection> addons;
    std::optional<QString> notes;
    QString line;
  };
  // A count shows from 2 up, and an id missing from the extras is skipped without leaving a
  // separator: cream 1 and syrup 3 give only the syrup with its 3.
  const QList<Case> cases{
      {"one of each", {{"shot", 1}, {"syrup", 1}}, std::nullopt, "Shot \u00b7 Syrup"},
      {"two units", {{"shot", 2}}, std::nullopt, "Shot \u00d72"},
      {"an extra not cached yet is left out", {{"cream", 1}, {"syrup", 3}}, std::nullopt, "Syrup \u00d73"},
      {"then the note", {{"shot", 1}}, QString("no ice"), "Shot \u00b7 no ice"},
      {"nothing", {}, std::nullopt, ""},
  };
  for (const auto& c : cases) {
    core_bridge::ComboPickInput pick;
    pick.addons = c.addons;
    pick.notes = c.notes;
    EXPECT_EQ(pick_extras_line(pick, extras), c.line) << c.name;
  }
}

// Reads the cards afresh on each call, so it shows the state after the latest change; an unknown
// id gives an empty map and the comparison fails instead of the lookup.
QVariantMap slot_card(const ComboSheet& sheet, const QString& id) {
  for (const QVariant& v : sheet.slot_cards()) {
    if (v.toMap().value("id") == id) return v.toMap();
  }
  return {};
}

TEST_F(ComboSheetTest, PickDetailsShowSizesExtrasAndNeeds) {
  core_bridge::ComboDetail d = meal();
  d.slots_[0].label = "Choose 1";
  d.slots_[0].choices[0].included_size_label = QString("R");
  d.slots_[0].choices[0].has_options = true;
  // With a single size and no options the cake has nothing to show, which makes it the case for a
  // card whose details appear through a need alone.
  d.slots_[1].choices[0].sizes = {{"One", 0, 0, true}};  // one size, nothing to customise
  core_bridge::ComboDraft draft;
  draft.combo_id = "meal";
  // Neither pick names a size, so the selected size below has to come from the choice's default.
  draft.picks = {{"drink", "cola", std::nullopt, 1, {{"shot", 2}}, {}, std::nullopt}, {"dessert", "cake", std::nullopt, 1, {}, {}, std::nullopt}};
  // The pick holds only the id and the count 2; the name in its extras line comes from this
  // answer, so it must be set before start().
  scripted.answer(core_bridge::fn::list_item_addons, QList<core_bridge::ItemAddonView>{{"shot", "Shot"}});
  ComboSheet s(d, draft, std::nullopt, order.get());
  s.start();
  settle();
  const QVariantMap drink = slot_card(s, "drink");
  EXPECT_EQ(drink.value("rule"), "Choose 1");
  const QVariantList details = drink.value("details").toList();
  ASSERT_EQ(details.size(), 1);
  const QVariantMap cola = details[0].toMap();
  EXPECT_EQ(cola.value("key"), "pick-drink-cola");
  EXPECT_EQ(cola.value("extras"), "Shot \u00d72");
  EXPECT_TRUE(cola.value("customisable").toBool());
  const QVariantList sizes = cola.value("sizes").toList();
  ASSERT_EQ(sizes.size(), 2);
  EXPECT_TRUE(sizes[0].toMap().value("selected").toBool()) << "the default size when the pick names none";
  EXPECT_EQ(sizes[1].toMap().value("surcharge").toLongLong(), 500);
  s.chooseSize(0, "L");
  EXPECT_TRUE(slot_card(s, "drink").value("details").toList()[0].toMap().value("sizes").toList()[1].toMap().value("selected").toBool());
  // One size and nothing to customise: no details, until the quote names a need for the pick.
  EXPECT_TRUE(slot_card(s, "dessert").value("details").toList().isEmpty());
  core_bridge::ComboQuoteView need = quote_of(9000, false);
  need.needs = {{"dessert", "cake", "", "Cake: pick a topping"}};
  scripted.answer(core_bridge::fn::combo_quote, need);
  // The quantity changes only to make the sheet ask for a new quote, which then brings the need
  // scripted above.
  s.setQty(2);
  settle();
  const QVariantList cake = slot_card(s, "dessert").value("details").toList();
  ASSERT_EQ(cake.size(), 1);
  EXPECT_EQ(cake[0].toMap().value("need"), "Cake: pick a topping");
  EXPECT_FALSE(cake[0].toMap().value("customisable").toBool());
}

TEST_F(ComboSheetTest, TheNewestQuoteWinsAndTheButtonFollowsIt) {
  // Both arrival orders must end alike: the second request decides, whether its reply comes last
  // or first.
  for (bool newest_last : {true, false}) {
    auto s = sheet();
    // Holds the quote replies back until release(), so the tap's request and the quantity's
    // request are both open at once.
    scripted.late(core_bridge::fn::combo_quote);
    s->tapChoice("drink", "cola");
    s->setQty(2);
    settle();
    const QList<int> calls = pending_of(core_bridge::fn::combo_quote);
    ASSERT_EQ(calls.size(), 2);
    // Differs from the newer quote in total, validity and need, so if it won, each of the three
    // expectations below would fail.
    core_bridge::ComboQuoteView old_quote = quote_of(100, false);
    old_quote.error_code = QStringLiteral("COMBO_PICK_CHOICE_REQUIRED");
    old_quote.needs = {{"drink", "cola", "milk", "Cola: pick a size"}};
    if (newest_last) {
      scripted.release(calls[0], ok(old_quote));
      scripted.release(calls[1], ok(quote_of(18000)));
    } else {
      scripted.release(calls[1], ok(quote_of(18000)));
      scripted.release(calls[0], ok(old_quote));
    }
    settle();
    EXPECT_EQ(s->total(), 18000) << newest_last;
    EXPECT_TRUE(s->ready());
    EXPECT_EQ(s->primary_label(), "combo.add");
    // Back to prompt answers, or the next round and the sheet after the loop would start with held
    // replies.
    scripted.late(core_bridge::fn::combo_quote, false);
  }
  // An incomplete quote that needs a choice labels the button with its first need.
  core_bridge::ComboQuoteView need = quote_of(9000, false);
  need.error_code = QStringLiteral("COMBO_PICK_CHOICE_REQUIRED");
  // Two needs, so that the label shows which one is taken: the first in the core's order.
  need.needs = {{"drink", "cola", "milk", "Cola: choose a milk"}, {"sides", "fries", "", "Fries: salt?"}};
  scripted.answer(core_bridge::fn::combo_quote, need);
  auto s = sheet();
  s->start();
  settle();
  EXPECT_EQ(s->primary_label(), "Cola: choose a milk");
  EXPECT_FALSE(s->ready());
  // Quantity within 1..99, no quote when unchanged.
  const int from = next_index();
  // The sheet stands at 1: setting 1 changes nothing and 0 lies below the range, so neither may
  // ask for a quote.
  s->setQty(1);
  s->setQty(0);
  EXPECT_TRUE(calls_since(from, {core_bridge::fn::combo_quote}).isEmpty());
}

TEST_F(ComboSheetTest, SavingAddsOrReplacesAndARefusalStaysOpen) {
  scripted.answer(fn::cart_change, view_of({}));
  // Looks up the latest cart_change on each call, so the same lambda serves both the add and the
  // replace.
  const auto last_change = [this] { return scripted.last(fn::cart_change).arg(QStringLiteral("change")).toMap(); };
  auto s = sheet();
  s->tapChoice("drink", "cola");
  settle();
  QSignalSpy closes(s.get(), &ComboSheet::closeRequested);
  // A note of blanks alone must reach the cart as no text.
  s->save("   ");
  settle();
  EXPECT_EQ(closes.size(), 1);
  EXPECT_EQ(last_change().value("kind").toInt(), static_cast<int>(core_bridge::CoreEnums::CartChangeKind::AddCombo));
  EXPECT_FALSE(last_change().value("notes").toString().size() > 0);

  core_bridge::ComboDraft draft;
  // The line key is what makes this an edit: the button says update and the save sends
  // ReplaceCombo with C7 instead of AddCombo. The quantity 0 is raised to 1.
  draft.line_key = QStringLiteral("C7");
  draft.qty = 0;
  auto edit = sheet(draft);
  EXPECT_EQ(edit->qty(), 1);
  EXPECT_EQ(edit->primary_label(), "combo.update");
  scripted.fail(fn::cart_change, core_bridge::VeltoError::validation("combo", "COMBO_SLOT_MIN"));
  QSignalSpy edit_closes(edit.get(), &ComboSheet::closeRequested);
  // Starts empty, so the check for false also fails when the callback never ran.
  std::optional<bool> accepted;
  edit->save({}, [&](bool ok) { accepted = ok; });
  EXPECT_TRUE(edit->busy());
  settle();
  EXPECT_EQ(accepted, false);
  EXPECT_FALSE(edit->busy());
  EXPECT_EQ(edit_closes.size(), 0);
  EXPECT_EQ(last_change().value("kind").toInt(), static_cast<int>(core_bridge::CoreEnums::CartChangeKind::ReplaceCombo));
  EXPECT_EQ(last_change().value("line_key").toString(), "C7");

  // An unavailable combo never saves and says why.
  core_bridge::ComboDetail gone = meal();
  gone.sellable = false;
  gone.reason = QStringLiteral("Breakfast only");
  ComboSheet closed_combo(gone, {}, std::nullopt, order.get());
  closed_combo.start();
  settle();
  EXPECT_EQ(closed_combo.primary_label(), "Breakfast only");
  EXPECT_FALSE(closed_combo.ready());
  // Marks the place in the call log, since the saves above already left cart_change calls there.
  const int from = next_index();
  closed_combo.save({});
  settle();
  EXPECT_TRUE(calls_since(from, {fn::cart_change}).isEmpty());
}

TEST_F(ComboSheetTest, ACustomisedPickTakesItsPlaceAndNoneKeepsIt) {
  auto s = sheet();
  s->tapChoice("drink", "cola");
  s->tapChoice("sides", "fries");
  core_bridge::ComboPickInput custom = s->picks()[0];
  custom.addons = {{"ice", 1}};
  // An empty result, as when nothing was customised, must leave the pick as it was.
  s->replaceWith(0, QVariant());
  EXPECT_TRUE(s->picks()[0].addons.isEmpty());
  s->replaceWith(0, QVariant::fromValue(custom));
  // The new pick stands at index 0 and not at the end, so the indexes of the other picks still
  // hold.
  EXPECT_EQ(picked(*s), (QStringList{"drink:colax1", "sides:friesx1"}));
  EXPECT_EQ(s->picks()[0].addons.size(), 1);
}

TEST_F(ComboSheetTest, TheOpenerToastsWhatKeepsItShut) {
  ComboSheetOpener opener;
  opener.set_order(order.get());
  QSignalSpy ready(&opener, &ComboSheetOpener::sheetReady);
  // A reply that succeeds but holds no combo, which takes another path than a failed read. No
  // settle() follows open: with the menu built, the opener is expected to finish within the call.
  scripted.answer(core_bridge::fn::combo_detail, std::optional<core_bridge::ComboDetail>{});
  opener.open("meal", QVariant());
  EXPECT_EQ(toasts(), QStringList{"combo.unavailable"});
  scripted.answer(core_bridge::fn::combo_detail, std::optional<core_bridge::ComboDetail>(meal()));
  scripted.answer(core_bridge::fn::combo_new_draft, std::optional<core_bridge::ComboDraft>{});
  opener.open("meal", QVariant());
  // The spy has watched both opens, so a count of 1 also proves that the first emitted no sheet.
  ASSERT_EQ(ready.size(), 1);
  auto* opened = ready[0][0].value<ComboSheet*>();
  EXPECT_EQ(opened->qty(), 1);
  EXPECT_TRUE(opened->picks().isEmpty());
  // No QML engine took the sheet over here, so the test frees it.
  delete opened;
}

}  // namespace
}  // namespace velto::ui::order
