/*
 * Drives `ItemSheet` and the key function `sheet_key_action` with scripted core answers and a
 * clock moved by hand, so no real core is needed. The sheet tests start from `sized_latte` and
 * trim or extend it; the fixture scripts answers that let a commit through, and a test that wants
 * something else scripts it before acting. Effects that need the core are read after `settle()`,
 * from the spied signals, the toasts and the calls recorded since `next_index()`.
 */
#include "order/item_sheet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

#include "core_bridge/gen/api_functions.h"
#include "order/order_test_support.h"

namespace velto::ui::order {
namespace {

using namespace testing;  // NOLINT
using core_bridge::CoreEnums::ModifierGroupKind;


// Checks the action and `handled` separately, because they can differ. A held Enter gives no
// action but is handled, so it goes no further; a digit typed in the note gives no action and is
// not handled, so the field still receives it.
TEST(SheetKeys, Table) {
  struct Case {
    const char* name;
    int key;
    QString text;
    // The rows below fill these by position and the call passes them in the same order. Swapping
    // two of the flags would still compile and silently change what the rows test.
    bool repeat = false, typing = false, committing = false, open = false, pick = false;
    SheetKey action;
    bool handled;
    int qty = 0;
  };
  // Rows with key 0 carry only text, so they prove that the character alone is enough: U+0663
  // gives 3 and U+06F9 gives 9. Holding a key repeats plus and minus but not a digit, Escape or
  // Enter. Escape closes even from a text field, while Enter and digits typed there are left to
  // the field. On a combo pick a digit does nothing, yet Enter still commits.
  const QList<Case> cases{
      {"ascii digit", Qt::Key_3, "3", false, false, false, false, false, SheetKey::set_qty, true, 3},
      {"arabic-indic three", 0, QString(QChar(0x0663)), false, false, false, false, false, SheetKey::set_qty, true, 3},
      {"extended arabic-indic nine", 0, QString(QChar(0x06F9)), false, false, false, false, false, SheetKey::set_qty, true, 9},
      {"zero does nothing", Qt::Key_0, "0", false, false, false, false, false, SheetKey::none, false},
      {"arabic-indic zero does nothing", 0, QString(QChar(0x0660)), false, false, false, false, false, SheetKey::none, false},
      {"a held digit is not repeated", Qt::Key_5, "5", true, false, false, false, false, SheetKey::none, false},
      {"held plus repeats", Qt::Key_Plus, "+", true, false, false, false, false, SheetKey::more, true},
      {"minus sign", 0, QString(QChar(0x2212)), true, false, false, false, false, SheetKey::less, true},
      {"escape", Qt::Key_Escape, "", false, false, false, false, false, SheetKey::close, true},
      {"escape from a field", Qt::Key_Escape, "", false, true, false, false, false, SheetKey::close, true},
      {"escape held", Qt::Key_Escape, "", true, false, false, false, false, SheetKey::none, true},
      {"a digit typed in the note stays there", Qt::Key_3, "3", false, true, false, false, false, SheetKey::none, false},
      {"enter typed in the note", Qt::Key_Return, "\r", false, true, false, false, false, SheetKey::none, false},
      {"enter guides to an open group", Qt::Key_Return, "\r", false, false, false, true, false, SheetKey::guide, true},
      {"enter commits", Qt::Key_Enter, "\r", false, false, false, false, false, SheetKey::commit, true},
      {"enter while committing", Qt::Key_Return, "\r", false, false, true, false, false, SheetKey::none, true},
      {"enter held", Qt::Key_Return, "\r", true, false, false, false, false, SheetKey::none, true},
      {"enter on a pick commits", Qt::Key_Return, "\r", false, false, false, false, true, SheetKey::commit, true},
      {"a digit on a pick", Qt::Key_3, "3", false, false, false, false, true, SheetKey::none, false},
      {"a letter", Qt::Key_A, "a", false, false, false, false, false, SheetKey::none, false},
  };
  for (const auto& c : cases) {
    const auto a = sheet_key_action(c.key, c.text, c.repeat, c.typing, c.committing, c.open, c.pick);
    EXPECT_EQ(a.action, c.action) << c.name;
    EXPECT_EQ(a.handled, c.handled) << c.name;
    // The quantity has a meaning only for `set_qty`; for the other actions the table makes no
    // promise about it.
    if (c.action == SheetKey::set_qty) {
      EXPECT_EQ(a.qty, c.qty) << c.name;
    }
  }
}

// Any id other than "cup" and "milk" is named "Sweet". A required group asks for at least one
// selection and an optional one for none.
core_bridge::ModifierGroupView sheet_group(const QString& id, const QStringList& options, int max, bool required) {
  core_bridge::ModifierGroupView g;
  g.id = id;
  g.name = id == "cup" ? "Cup" : id == "milk" ? "Milk" : "Sweet";
  g.kind = ModifierGroupKind::Addon;
  g.is_required = required;
  g.min_selections = required ? 1 : 0;
  g.max_selections = max;
  for (const auto& o : options) g.options.append({o, o, 0});
  return g;
}

// A latte with two sizes, two required one-choice groups and an optional one.
ItemInputs sized_latte() {
  ItemInputs in;
  in.item.id = "latte";
  in.item.name = "Latte";
  in.item.base_price_minor = 4000;
  in.item.sizes = {{"s", "S", 0, true}, {"l", "L", 4500, true}};
  // The optional group stands first on purpose: a sheet that kept this order would fail the test
  // that expects "cup" in front.
  in.groups = {sheet_group("sweet", {"sugar"}, 1, false), sheet_group("cup", {"paper", "glass"}, 1, true),
               sheet_group("milk", {"oat", "soy"}, 1, true)};
  return in;
}

class ItemSheetTest : public OrderTest {
 protected:
  void SetUp() override {
    // The base runs first because the lines below use `order` and `scripted`.
    OrderTest::SetUp();
    order->set_timers(&timers);
    // No violations and an answered cart change, so a commit succeeds unless a test scripts
    // something else.
    scripted.answer(core_bridge::fn::validate_item_selections, QList<core_bridge::GroupViolationView>{});
    scripted.answer(fn::cart_change, view_of({}));
  }
  // The last change of the cart the sheet asked for.
  QVariantMap last_change() const { return scripted.last(fn::cart_change).arg(QStringLiteral("change")).toMap(); }
  // Time moves only through `advance`, which lets a test stop one millisecond before a deadline.
  frame::ManualTimerSource timers;
};

// A step's animation path comes from the catalog: the sheet plays only a ".json" file inside the
// store's own folders, and shows the step's number for any other (none is selected first).
TEST_F(ItemSheetTest, StepsPlayOnlyAnimationsFromTheStoreFolders) {
  QTemporaryDir root;
  ASSERT_TRUE(QDir(root.path()).mkpath("store/animations") && QDir(root.path()).mkpath("outside"));
  // Both files exist, so the outside one can be refused only for where it lies, not for being
  // absent.
  for (const char* name : {"store/animations/pour.json", "outside/evil.json"}) {
    QFile f(QDir(root.path()).filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  ItemInputs in = sized_latte();
  // Three paths: an absolute one outside the store, a relative one that climbs out, and one
  // inside. From "store", "animations/../../outside/evil.json" goes down one folder and up two,
  // which lands on the existing outside file. A check of the path's beginning alone would let it
  // through.
  in.item.recipe_steps = {{"Outside", std::nullopt, QDir(root.path()).filePath("outside/evil.json"), {}},
                          {"Climbs out", std::nullopt, QStringLiteral("animations/../../outside/evil.json"), {}},
                          {"Pour", std::nullopt, QStringLiteral("animations/pour.json"), {}}};
  ItemSheet sheet(std::move(in), order.get(), &timers, QDir(root.path()).filePath("store"));
  const QVariantList steps = sheet.steps();
  ASSERT_EQ(steps.size(), 3);
  for (int i : {0, 1}) {
    EXPECT_EQ(steps[i].toMap().value("animation").toString(), QString()) << i;
    EXPECT_FALSE(steps[i].toMap().value("firstSelected").toBool()) << i;
    // The number counts every step, playable or not, so the third one below is titled "3. Pour".
    EXPECT_EQ(steps[i].toMap().value("number").toInt(), i + 1);
  }
  const QVariantMap pour = steps[2].toMap();
  // The expected path is canonical because the temporary folder may itself be reached through a
  // symbolic link.
  EXPECT_EQ(pour.value("animation").toString(),
            QUrl::fromLocalFile(QFileInfo(QDir(root.path()).filePath("store/animations/pour.json")).canonicalFilePath()).toString());
  EXPECT_TRUE(pour.value("firstSelected").toBool());
  EXPECT_EQ(pour.value("title").toString(), "3. Pour");
}

// An option's chip shows what the item's add-on of that id costs: the first add-on listed when
// two share an id, nothing for an option that is no add-on of the item.
TEST_F(ItemSheetTest, EachOptionIsPricedByTheFirstAddOnOfItsId) {
  ItemInputs in = sized_latte();
  // "soy" is listed at 300 and again at 900, and 300 is expected. "paper" and "glass" have no
  // add-on here and so show 0, the same as "sugar", which has one that costs 0.
  in.addons = {{"oat", "Oat", "milk_type", 500}, {"soy", "Soy", "milk_type", 300}, {"soy", "Soy", "milk_type", 900},
               {"sugar", "Sugar", "extra", 0}};
  ItemSheet sheet(std::move(in), order.get(), &timers);
  // Keyed by option id alone, which works because no two groups of the latte share an option.
  QMap<QString, qint64> prices;
  for (const QVariant& g : sheet.groups()) {
    for (const QVariant& o : g.toMap().value("options").toList()) {
      prices.insert(o.toMap().value("id").toString(), o.toMap().value("price").toLongLong());
    }
  }
  const QMap<QString, qint64> expected{{"sugar", 0}, {"paper", 0}, {"glass", 0}, {"oat", 500}, {"soy", 300}};
  EXPECT_EQ(prices, expected);
}

// Each group card rebinds only when its own row changed: a choice renews its group's revision
// alone, and a change that leaves every group as it was (the quantity) renews none.
TEST_F(ItemSheetTest, AChoiceRenewsOnlyItsGroupsRevision) {
  ItemSheet sheet(sized_latte(), order.get(), &timers);
  sheet.chooseSize("L");
  // The list, the revisions and `groupAt` have to agree: equal counts, equal rows, and an invalid
  // variant for the index just past the end.
  const auto rows_match = [&] {
    const QVariantList groups = sheet.groups();
    if (groups.size() != sheet.group_revisions().size()) return false;
    for (int i = 0; i < groups.size(); ++i) {
      if (sheet.groupAt(i) != groups[i]) return false;
    }
    return !sheet.groupAt(int(groups.size())).isValid();
  };
  ASSERT_TRUE(rows_match());
  // Found by key, since the sheet does not show the groups in the order of the inputs.
  int cup = -1;
  for (int i = 0; i < sheet.groups().size(); ++i) {
    if (sheet.groups()[i].toMap().value("key") == "cup") cup = i;
  }
  ASSERT_GE(cup, 0);
  const QVariantList before = sheet.group_revisions();
  // Created after the size was chosen, so that change is not counted.
  QSignalSpy renewed(&sheet, &ItemSheet::groupsChanged);
  sheet.setQty(2);
  EXPECT_EQ(renewed.size(), 0);
  EXPECT_EQ(sheet.group_revisions(), before);
  sheet.tapOption("cup", "glass");
  // At least one signal: how often the sheet announces a single choice is left open.
  EXPECT_GE(renewed.size(), 1);
  const QVariantList after = sheet.group_revisions();
  ASSERT_EQ(after.size(), before.size());
  for (int i = 0; i < after.size(); ++i) {
    if (i == cup) {
      // Revisions are only compared for being different; their values carry no promise.
      EXPECT_NE(after[i], before[i]);
    } else {
      EXPECT_EQ(after[i], before[i]) << i;
    }
  }
  EXPECT_TRUE(rows_match());
}

TEST_F(ItemSheetTest, ASizedItemOpensAskingForItsSizeThenItsGroups) {
  ItemSheet sheet(sized_latte(), order.get(), &timers);
  // Texts come back as their keys here, so the label reads as the prefix key, a space and the
  // thing still to be chosen.
  EXPECT_EQ(sheet.primary_label(), "order.select_prefix order.size");
  EXPECT_FALSE(sheet.ready());
  sheet.chooseSize("L");
  // Required groups come first, in the core's order.
  EXPECT_EQ(sheet.groups().front().toMap().value("key").toString(), "cup");
  EXPECT_EQ(sheet.primary_label(), "order.select_prefix Cup");
  sheet.tapOption("cup", "glass");
  sheet.tapOption("milk", "oat");
  // The optional "sweet" group was never touched: only the size and the required groups hold the
  // sheet back.
  EXPECT_TRUE(sheet.ready());
  EXPECT_EQ(sheet.primary_label(), "order.add_to_cart");
  QSignalSpy flights(&sheet, &ItemSheet::flightRequested);
  QSignalSpy closes(&sheet, &ItemSheet::closeRequested);
  sheet.commit("  ");
  settle();
  // A new line asks for the flight as well as the close; an edited line, tested further down, asks
  // for the close only.
  EXPECT_EQ(flights.size(), 1);
  EXPECT_EQ(closes.size(), 1);
  const QVariantMap call = last_change();
  EXPECT_EQ(call.value("kind").toInt(), static_cast<int>(core_bridge::CoreEnums::CartChangeKind::AddConfigured));
  EXPECT_EQ(call.value("size_label").toString(), "L");
  EXPECT_FALSE(call.value("notes").isValid() && !call.value("notes").isNull()) << "a blank note is sent as none";
}

TEST_F(ItemSheetTest, EnterGuidesToTheOpenGroupForFourteenHundredMillisecondsThenCommits) {
  ItemSheet sheet(sized_latte(), order.get(), &timers);
  sheet.chooseSize("S");
  // With "cup" still open, Enter points at that group and sends nothing.
  EXPECT_TRUE(sheet.key(Qt::Key_Return, "\r", false, false, {}));
  EXPECT_EQ(sheet.guided(), "cup");
  // 1399 ms keeps the mark and one more, 1400 in all, clears it, which pins the limit to the
  // millisecond.
  timers.advance(std::chrono::milliseconds(1399));
  EXPECT_EQ(sheet.guided(), "cup");
  timers.advance(std::chrono::milliseconds(1));
  EXPECT_EQ(sheet.guided(), "");
  sheet.tapOption("cup", "paper");
  sheet.tapOption("milk", "soy");
  // Marks the end of the call log, so only the calls of this Enter are compared.
  const int from = next_index();
  EXPECT_TRUE(sheet.key(Qt::Key_Return, "\r", false, false, "hot"));
  settle();
  // The order matters: the core checks the selections before the cart is changed.
  EXPECT_EQ(calls_since(from, {core_bridge::fn::validate_item_selections, fn::cart_change}),
            (QStringList{"validate_item_selections", "cart_change"}));
  // Digits and plus: held plus stops at 99.
  ItemSheet other(sized_latte(), order.get(), &timers);
  // No size is chosen on this sheet, and the quantity keys work all the same.
  other.key(0, QString(QChar(0x0663)), false, false, {});
  EXPECT_EQ(other.qty(), 3);
  other.key(Qt::Key_9, "9", false, false, {});
  // 9 plus 120 repeats would be 129, so the count has to stop at 99.
  for (int i = 0; i < 120; ++i) other.key(Qt::Key_Plus, "+", true, false, {});
  EXPECT_EQ(other.qty(), 99);
  // Zero is not a quantity: the key is ignored and 99 stays.
  other.key(Qt::Key_0, "0", false, false, {});
  EXPECT_EQ(other.qty(), 99);
}

TEST_F(ItemSheetTest, OnAPanelPageARequiredAnswerGuidesToTheNextOpenGroup) {
  for (bool panel : {true, false}) {
    ItemSheet sheet(sized_latte(), order.get(), &timers);
    sheet.set_panel(panel);
    sheet.chooseSize("S");
    sheet.tapOption("cup", "paper");
    // Answering "cup" moves the mark on to "milk" only on a panel page; elsewhere nothing is
    // marked.
    EXPECT_EQ(sheet.guided(), panel ? "milk" : "") << panel;
    sheet.explain();
    // `explain` leaves the mark as it was in both modes, even off the panel, where "milk" is still
    // open.
    EXPECT_EQ(sheet.guided(), panel ? "milk" : "") << panel;
    sheet.tapOption("milk", "oat");
    // With the last required group answered, the emphasis comes on for the panel page only.
    EXPECT_EQ(sheet.emphasis(), panel);
  }
}

TEST_F(ItemSheetTest, TheCoresViolationIsToldInTheToast) {
  // The numbers after the name choose the toast: 1, no limit and 0 reads as too few, while 0, 2
  // and 3 reads as too many.
  core_bridge::GroupViolationView few{"milk", "Milk", 1, std::nullopt, 0};
  core_bridge::GroupViolationView many{"milk", "Milk", 0, 2, 3};
  for (const auto& [violation, toast] : {std::pair{few, "Milk: order.required · order.at_least"},
                                         std::pair{many, "Milk: order.max_reached · order.at_most"}}) {
    // The toasts of the first pass would otherwise be compared again in the second.
    scripted.feedback()->clear();
    scripted.answer(core_bridge::fn::validate_item_selections, QList<core_bridge::GroupViolationView>{violation});
    ItemInputs in = sized_latte();
    // Without sizes and groups the sheet itself has nothing left to ask for, so the commit gets as
    // far as the core's check.
    in.item.sizes.clear();
    in.groups.clear();
    ItemSheet sheet(in, order.get(), &timers);
    QSignalSpy closes(&sheet, &ItemSheet::closeRequested);
    const int from = next_index();
    sheet.commit({});
    settle();
    EXPECT_EQ(toasts(), QStringList{toast});
    // A violation stops the commit before the cart is touched, and the sheet stays open and usable
    // for a correction.
    EXPECT_TRUE(calls_since(from, {fn::cart_change}).isEmpty());
    EXPECT_EQ(closes.size(), 0);
    EXPECT_FALSE(sheet.busy());
  }
}

TEST_F(ItemSheetTest, AddAndStayOnlyOnANewLineAndAnEditReplacesByKey) {
  ItemInputs in = sized_latte();
  // With the groups gone the size alone completes the item.
  in.groups.clear();
  ItemSheet fresh(in, order.get(), &timers);
  fresh.chooseSize("S");
  QSignalSpy closes(&fresh, &ItemSheet::closeRequested);
  // The second argument asks to stay: the line is added, the sheet remains open and the toast
  // confirms it.
  fresh.commit({}, true);
  settle();
  EXPECT_EQ(closes.size(), 0);
  EXPECT_EQ(toasts(), QStringList{"order.added_add_another"});

  core_bridge::CartLineView line = line_of("L4", "latte", 2);
  // The size comes from the stored line, so the edit opens complete and its button reads as an
  // update straight away.
  line.size_label = QStringLiteral("L");
  in.line = line;
  ItemSheet edit(in, order.get(), &timers);
  EXPECT_EQ(edit.primary_label(), "order.update_item");
  QSignalSpy edit_closes(&edit, &ItemSheet::closeRequested);
  QSignalSpy flights(&edit, &ItemSheet::flightRequested);
  const int from = next_index();
  edit.commit({}, true);  // stay is for new lines only
  settle();
  EXPECT_EQ(calls_since(from, {fn::cart_change}), QStringList{"cart_change"});
  EXPECT_EQ(last_change().value("kind").toInt(),
            static_cast<int>(core_bridge::CoreEnums::CartChangeKind::ReplaceConfigured));
  // The stored line's key goes along with the change, because that is how the core finds the line
  // to replace.
  EXPECT_EQ(last_change().value("line_key").toString(), "L4");
  EXPECT_EQ(edit_closes.size(), 1);
  EXPECT_EQ(flights.size(), 0);
}

TEST_F(ItemSheetTest, ACustomisedPickReturnsItsOwnSizeAndQuantity) {
  ItemInputs in = sized_latte();
  in.addons = {{"oat", "Oat", "milk_type", 700}};
  core_bridge::ComboPickInput pick;
  pick.slot_id = "drink";
  pick.menu_item_id = "latte";
  pick.size_label = QStringLiteral("S");
  pick.quantity = 2;
  in.pick = pick;
  ItemSheet sheet(in, order.get(), &timers);
  // The pick already fixes the size, so the sheet offers none to choose.
  EXPECT_TRUE(sheet.sizes().isEmpty());
  EXPECT_EQ(sheet.total_label(), "combo.extras");
  sheet.tapOption("cup", "glass");
  sheet.tapOption("milk", "oat");
  // Has no effect on the result: the pick was made for 2 and still returns 2 below.
  sheet.setQty(5);
  EXPECT_EQ(sheet.primary_label(), "combo.done");
  QSignalSpy closes(&sheet, &ItemSheet::closeRequested);
  sheet.commit("no foam");
  settle();
  ASSERT_EQ(closes.size(), 1);
  // In pick mode the close signal itself carries the changed pick back to whoever opened the
  // sheet.
  const auto result = closes[0][0].value<core_bridge::ComboPickInput>();
  EXPECT_EQ(result.size_label, QStringLiteral("S"));
  EXPECT_EQ(result.quantity, 2);
  // "glass" and "oat" both count, although only "oat" has an add-on with a price.
  EXPECT_EQ(result.addons.size(), 2);
  EXPECT_EQ(result.notes, QStringLiteral("no foam"));
}

TEST_F(ItemSheetTest, SummaryChipsRemoveOnlyWhatMayBeRemoved) {
  ItemInputs in = sized_latte();
  in.addons = {{"oat", "Oat", "milk_type", 700}};
  ItemSheet sheet(in, order.get(), &timers);
  sheet.chooseSize("S");
  sheet.tapOption("sweet", "sugar");
  sheet.tapOption("milk", "oat");
  sheet.tapOption("cup", "glass");
  core_bridge::LinePreviewView p;
  // The summary is built from the parts of the preview, so this answer is scripted before `start`
  // and read after `settle`.
  p.parts = {{"size", "S", "S"}, {"addon", "sugar", "Sugar"}, {"addon", "oat", "Oat"}, {"addon", "glass", "Glass"}};
  scripted.answer(core_bridge::fn::preview_configured_line, p);
  sheet.start();
  settle();
  QStringList removable;
  for (const auto& w : sheet.summary()) {
    if (w.toMap().value("removable").toBool()) removable.append(w.toMap().value("id").toString());
  }
  EXPECT_EQ(removable, QStringList{"sugar"});  // not the size, a milk, nor a required group's
  sheet.removeSummary("addon", "sugar");
  // "glass" answers the required "cup" group, so this call must change nothing, while the "sugar"
  // above really goes.
  sheet.removeSummary("addon", "glass");
  EXPECT_FALSE(sheet.config()->state().single.contains("sweet"));
  EXPECT_TRUE(sheet.config()->state().single.contains("cup"));
}

// The meal banner: the offer of the current choices (none for a pick); a new line asks for a meal
// draft from its choices, an edited line converts the stored line; the sheet closes with the draft,
// and a refusal keeps it open with the core's text.
TEST_F(ItemSheetTest, MakingItAMealClosesWithTheDraftOrSaysTheRefusal) {
  core_bridge::MealOffer offer;
  offer.combo_id = "breakfast";
  // The surrounding spaces are there to be trimmed: the banner is expected to say "with a
  // croissant".
  offer.with_slots = "  with a croissant ";
  offer.upgrade_price_minor = 2500;
  scripted.answer(core_bridge::fn::meal_offer_for, std::optional<core_bridge::MealOffer>(offer));
  core_bridge::ComboDraft draft;
  draft.combo_id = "breakfast";
  draft.qty = 2;
  // Both ways to a draft are answered alike, so only the recorded call shows which one the sheet
  // took.
  scripted.answer(core_bridge::fn::item_meal_draft, draft);
  scripted.answer(core_bridge::fn::cart_make_it_a_meal, draft);
  for (bool edited : {false, true}) {
    ItemInputs in = sized_latte();
    if (edited) in.line = line_of("L7", "latte", 2);
    ItemSheet sheet(in, order.get(), &timers);
    EXPECT_EQ(sheet.mealOffer().value("withSlots"), "with a croissant") << edited;
    sheet.chooseSize("L");
    sheet.setQty(2);
    QSignalSpy closes(&sheet, &ItemSheet::closeRequested);
    const int from = next_index();
    sheet.makeItAMeal(" oat please ");
    settle();
    ASSERT_EQ(closes.size(), 1) << edited;
    EXPECT_EQ(closes[0][0].value<core_bridge::ComboDraft>().combo_id, "breakfast");
    if (edited) {
      EXPECT_EQ(calls_since(from, {143, 52}), QStringList{"cart_make_it_a_meal"});
      // An edited line is named by its key, and the core works from the line it has stored.
      EXPECT_EQ(scripted.last(core_bridge::fn::cart_make_it_a_meal).arg("line_key").toString(), "L7");
    } else {
      EXPECT_EQ(calls_since(from, {143, 52}), QStringList{"item_meal_draft"});
      // A new line has no key yet, so its size, quantity and note travel with the request. The
      // note " oat please " arrives trimmed.
      EXPECT_EQ(scripted.last(core_bridge::fn::item_meal_draft).arg("size_label").toString(), "L");
      EXPECT_EQ(scripted.last(core_bridge::fn::item_meal_draft).arg("qty").toLongLong(), 2);
      EXPECT_EQ(scripted.last(core_bridge::fn::item_meal_draft).arg("note").toString(), "oat please");
    }
  }
  // Replaces the draft scripted above, so the same request is now refused.
  scripted.fail(core_bridge::fn::item_meal_draft, core_bridge::VeltoError::validation(QStringLiteral("item"), QStringLiteral("no meal")));
  ItemSheet sheet(sized_latte(), order.get(), &timers);
  QSignalSpy closes(&sheet, &ItemSheet::closeRequested);
  sheet.makeItAMeal("");
  settle();
  EXPECT_EQ(closes.size(), 0);
  // A fatal check, because `back()` on an empty list is undefined.
  ASSERT_FALSE(scripted.feedback()->toasts().isEmpty());
  EXPECT_EQ(scripted.feedback()->toasts().back().tone, "danger");
  // A pick has no meal offer.
  ItemInputs pick_in = sized_latte();
  // An empty pick is enough: its presence alone turns the banner off, although the scripted offer
  // is still there to be given.
  pick_in.pick = core_bridge::ComboPickInput{};
  EXPECT_TRUE(ItemSheet(pick_in, order.get(), &timers).mealOffer().isEmpty());
}

}  // namespace
}  // namespace velto::ui::order
