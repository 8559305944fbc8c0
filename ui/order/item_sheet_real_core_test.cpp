// The item and combo sheets through the real libvelto_core.so on a temporary store, the generated
// catalog served by the fake cloud: a sized item with a milk goes into the walk-in cart at the
// price its last preview showed; a combo is composed, quoted, saved, then edited from its line and
// replaced.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>

#include <functional>

#include "design_system/toasts.h"
#include "order/cart_notifier.h"
#include "order/combo_sheet_opener.h"
#include "order/item_sheet_opener.h"
#include "order/order_notifier.h"

#ifdef VELTO_CORE_LIBRARY_PATH
#include "order/menu_item_list_model.h"
#include "real_core.h"
#endif

namespace velto::ui::order {
namespace {

#ifdef VELTO_CORE_LIBRARY_PATH
using ::velto::ui::testing::RealCore;

using ::velto::ui::testing::settle_until;

// Every test here starts from a signed-in store with a small catalog and a loaded walk-in cart, so
// the tests can count cart lines without waiting for the first load.
class SheetsRealCore : public ::testing::Test {
 protected:
  void SetUp() override { open_store(QStringLiteral("en")); }
  // A failed ASSERT returns only from this function, but it still counts as a fatal failure of
  // SetUp, and gtest then skips the test body.
  void open_store(const QString& locale) {
    ASSERT_TRUE(real.start(locale).valid());
    ASSERT_TRUE(real.sign_in()) << real.last_error().toStdString();
    velto::testing::CatalogShape shape;
    shape.items = 12;
    // No modifier groups but three add-ons: the option tapped in the sized-item test is expected
    // to come from an add-on.
    shape.modifier_groups = 0;
    shape.combos = 1;
    shape.categories = 2;
    shape.addons = 3;
    shape.deals = 0;
    shape.discounts = 0;
    ASSERT_TRUE(real.serve_catalog(velto::testing::generate_catalog(shape))) << real.last_error().toStdString();
    order = std::make_unique<OrderNotifier>(real.core(), nullptr);
    bool started = false;
    order->ensure_init([&] { started = true; });
    ASSERT_TRUE(settle_until([&] { return started; }));
    // The cart is asked for after init has called back, and its own load is awaited separately.
    cart = order->cart_of(std::nullopt);
    ASSERT_TRUE(settle_until([&] { return cart->loaded(); }));
  }
  // Members are destroyed in reverse order, so `order` goes before the core it was built on.
  // `cart` is borrowed from `order` and not deleted here.
  RealCore real;
  std::unique_ptr<OrderNotifier> order;
  CartNotifier* cart = nullptr;
};

TEST_F(SheetsRealCore, ASizedItemWithAMilkCostsWhatItsLastPreviewSaid) {
  const core_bridge::MenuItemView* item = nullptr;
  for (const auto& row : order->menu_items()->rows()) {
    // A combo would make `open` emit `comboRequested` and no sheet. More than one size means the
    // last size, chosen below, is not also the first.
    if (row.kind != QLatin1String("combo") && row.sizes.size() > 1) {
      // Points into the menu's rows, so it holds only while that list is not rebuilt.
      item = &row;
      break;
    }
  }
  ASSERT_NE(item, nullptr);
  ItemSheetOpener opener;
  opener.set_order(order.get());
  QSignalSpy ready(&opener, &ItemSheetOpener::sheetReady);
  opener.open(item->id, QVariant());
  // The sheet comes after the item's two reads, so the signal is awaited. The combo opener in the
  // next test emits during `open` itself.
  ASSERT_TRUE(settle_until([&] { return ready.size() == 1; }));
  // The opener gave the sheet to JavaScript, but no QML engine holds it here, so the test has to
  // delete it.
  std::unique_ptr<ItemSheet> sheet(ready[0][0].value<ItemSheet*>());
  EXPECT_FALSE(sheet->ready());
  sheet->start();
  sheet->chooseSize(item->sizes.last().label);
  // A milk: the first one-choice option of the shown groups.
  bool milk = false;
  for (const QVariant& g : sheet->groups()) {
    const QVariantMap group = g.toMap();
    const QVariantList options = group.value("options").toList();
    if (!options.isEmpty() && group.value("label").toString().size() > 0) {
      sheet->tapOption(group.value("key").toString(), options.last().toMap().value("id").toString());
      milk = true;
      break;
    }
  }
  EXPECT_TRUE(milk) << "the item offers an add-on";
  sheet->setQty(2);
  // The preview held may still belong to an earlier choice, say quantity 1. The wait ends only on
  // one that carries both the quantity 2 and the chosen size.
  ASSERT_TRUE(settle_until([&] {
    const auto& p = sheet->config()->state().price;
    return p && p->qty == 2 && p->size_label == item->sizes.last().label;
  }));
  // Read before the commit, so the comparison below sets the price shown to the cashier against
  // the one stored in the cart.
  const qint64 previewed = sheet->total();
  ASSERT_TRUE(sheet->ready());
  QSignalSpy closes(sheet.get(), &ItemSheet::closeRequested);
  sheet->commit({});
  ASSERT_TRUE(settle_until([&] { return closes.size() == 1; }));
  ASSERT_EQ(cart->lines()->rowCount(), 1);
  EXPECT_EQ(cart->lines()->rows()[0].line_total_minor, previewed);
  EXPECT_EQ(cart->lines()->rows()[0].size_label, item->sizes.last().label);
}

TEST_F(SheetsRealCore, AComboIsComposedQuotedSavedThenEditedFromItsLine) {
  QString combo;
  for (const auto& row : order->menu_items()->rows()) {
    if (row.kind == QLatin1String("combo")) combo = row.id;
  }
  ASSERT_FALSE(combo.isEmpty());
  ComboSheetOpener opener;
  opener.set_order(order.get());
  QSignalSpy ready(&opener, &ComboSheetOpener::sheetReady);
  opener.open(combo, QVariant());
  ASSERT_EQ(ready.size(), 1);
  std::unique_ptr<ComboSheet> sheet(ready[0][0].value<ComboSheet*>());
  sheet->start();
  for (const auto& slot : sheet->detail().slots_) {
    // A slot can already hold a pick when the sheet opens, and such a slot is left alone. Each
    // other slot gets its first available choice; a slot with none stays empty and the wait below
    // then fails.
    const bool done = std::any_of(sheet->picks().begin(), sheet->picks().end(),
                                  [&](const auto& p) { return p.slot_id == slot.slot_id; });
    if (done) continue;
    for (const auto& c : slot.choices) {
      if (!c.available) continue;
      sheet->tapChoice(slot.slot_id, c.item_id);
      break;
    }
  }
  ASSERT_TRUE(settle_until([&] { return sheet->ready(); }))
      << sheet->primary_label().toStdString() << " " << sheet->picks().size() << " " << sheet->detail().slots_.size()
      << " " << (sheet->quote() ? sheet->quote()->error_code.value_or("-").toStdString() : "no quote")
      << " sellable " << sheet->detail().sellable;
  // The optional tells "not answered yet" from an answer of false, which a plain bool could not.
  std::optional<bool> saved;
  sheet->save({}, [&](bool ok) { saved = ok; });
  ASSERT_TRUE(settle_until([&] { return saved.has_value(); }));
  ASSERT_TRUE(*saved);
  ASSERT_EQ(cart->lines()->rowCount(), 1);
  const QString key = cart->lines()->rows()[0].key;

  opener.edit(key, QVariant());
  // The spy still holds the first sheet, so the edited one is its second entry, index 1.
  ASSERT_TRUE(settle_until([&] { return ready.size() == 2; }));
  std::unique_ptr<ComboSheet> edit(ready[1][0].value<ComboSheet*>());
  EXPECT_EQ(edit->primary_label().toStdString(), order->tr(QStringLiteral("combo.update")).toStdString());
  edit->start();
  edit->setQty(2);
  // The total must be above zero before it is read, so that two zeros cannot pass as a match
  // below.
  ASSERT_TRUE(settle_until([&] { return edit->ready() && edit->quote() && edit->quote()->total_minor > 0; }));
  const qint64 quoted = edit->total();
  std::optional<bool> replaced;
  edit->save({}, [&](bool ok) { replaced = ok; });
  ASSERT_TRUE(settle_until([&] { return replaced.has_value(); }));
  ASSERT_TRUE(*replaced);
  // Still one line: the save replaced the edited line instead of adding a second one beside it.
  ASSERT_EQ(cart->lines()->rowCount(), 1);
  EXPECT_EQ(cart->lines()->rows()[0].qty, 2);
  EXPECT_EQ(cart->lines()->rows()[0].line_total_minor, quoted);
}
// The sheets add no refusal texts of their own: a combo the core refuses and an item that has no
// meal say the core's own text, in Arabic on an Arabic terminal and in English on an English one.
class SheetRefusals : public SheetsRealCore, public ::testing::WithParamInterface<const char*> {
 protected:
  // Replaces the base SetUp, so the store is opened once, in the language of the parameter.
  void SetUp() override { open_store(QString::fromLatin1(GetParam())); }
};

TEST_P(SheetRefusals, AreTheCoresOwnTextsInTheTerminalsLanguage) {
  const bool arabic = QString::fromLatin1(GetParam()) == QStringLiteral("ar");
  // Names from the catalog (slots, items) are data and stay as the menu spells them.
  QStringList names;
  for (const auto& row : order->menu_items()->rows()) names.append(row.name);
  // Removes the menu's own names and judges the letters that remain: U+0600 to U+06FF count as
  // Arabic, a to z in either case as Latin. A text with a dot and no space, such as
  // "order.edit_failed", is taken for an untranslated key.
  auto says = [&](QString text) {
    // Longest names go first. With "Latte" and "Iced Latte" on the menu, removing "Latte" first
    // would leave "Iced" behind, and its Latin letters would fail the Arabic run.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& name : names) text.remove(name);
    // Slot names are not among the menu rows collected above, so they are removed by pattern, for
    // example "Slot 2".
    text.remove(QRegularExpression(QStringLiteral("Slot \\d+")));
    bool arabic_letter = false;
    bool latin_letter = false;
    for (QChar c : text) {
      arabic_letter |= c.unicode() >= 0x0600 && c.unicode() <= 0x06FF;
      latin_letter |= (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
    }
    EXPECT_FALSE(text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char(' '))) << "a bare key: " << text.toStdString();
    if (arabic) {
      EXPECT_TRUE(arabic_letter && !latin_letter) << text.toStdString();
    } else {
      EXPECT_TRUE(latin_letter && !arabic_letter) << text.toStdString();
    }
  };
  // A combo saved without its picks.
  QString combo;
  for (const auto& row : order->menu_items()->rows()) {
    if (row.kind == QLatin1String("combo")) combo = row.id;
  }
  ComboSheetOpener combos;
  combos.set_order(order.get());
  QSignalSpy combo_ready(&combos, &ComboSheetOpener::sheetReady);
  combos.open(combo, QVariant());
  ASSERT_EQ(combo_ready.size(), 1);
  std::unique_ptr<ComboSheet> sheet(combo_ready[0][0].value<ComboSheet*>());
  while (!sheet->picks().isEmpty()) sheet->less(0);
  std::optional<bool> saved;
  sheet->save({}, [&](bool ok) { saved = ok; });
  ASSERT_TRUE(settle_until([&] { return saved.has_value(); }));
  ASSERT_FALSE(*saved);
  // A refused save must release the sheet, so that the cashier can go on with it.
  EXPECT_FALSE(sheet->busy());
  ASSERT_TRUE(AppToastNotifier::instance()->current().has_value());
  says(AppToastNotifier::instance()->current()->message);

  // An item that has no meal, made a meal.
  const core_bridge::MenuItemView* plain = nullptr;
  for (const auto& row : order->menu_items()->rows()) {
    // There is no break, so the last row that is neither a combo nor the first row is taken.
    if (row.kind != QLatin1String("combo") && row.id != order->menu_items()->rows()[0].id) plain = &row;
  }
  ASSERT_NE(plain, nullptr);
  ItemInputs in;
  // Built by hand without the opener, so no reads run and the add-ons and groups stay empty.
  in.item = *plain;
  ItemSheet item(in, order.get(), nullptr);
  // The toasts are shared by the whole process. The combo's refusal would otherwise end the next
  // wait at once and be checked a second time.
  AppToastNotifier::instance()->dismiss(AppToastNotifier::instance()->current()->id);
  QSignalSpy closes(&item, &ItemSheet::closeRequested);
  item.makeItAMeal({});
  // Either outcome ends the wait, so a meal that was granted after all fails on the next line and
  // not by timing out.
  ASSERT_TRUE(settle_until([&] { return AppToastNotifier::instance()->current().has_value() || closes.size() > 0; }));
  ASSERT_EQ(closes.size(), 0);
  says(AppToastNotifier::instance()->current()->message);
}

INSTANTIATE_TEST_SUITE_P(Languages, SheetRefusals, ::testing::Values("ar", "en"));
#else
// Without the core library the fixture is not compiled; this one skipped test keeps the suite's
// name in the results.
TEST(SheetsRealCore, ASizedItemWithAMilkCostsWhatItsLastPreviewSaid) { GTEST_SKIP() << "the core library is not built here"; }
#endif

}  // namespace
}  // namespace velto::ui::order
