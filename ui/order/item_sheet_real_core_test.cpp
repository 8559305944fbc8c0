// The item and combo sheets through the real libvelto_core.so on a temporary store, the generated
// catalog served by the fake cloud: a sized item with a milk goes into the walk-in cart at the
// price its last preview showed; a combo is composed, quoted, saved, then edited from its line and
// replaced.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <functional>

#include "order/cart_notifier.h"
#include "order/combo_sheet_opener.h"
#include "order/item_sheet_opener.h"
#include "order/order_notifier.h"

#ifdef VELTO_CORE_LIBRARY_PATH
#include "real_core.h"
#endif

namespace velto::ui::order {
namespace {

#ifdef VELTO_CORE_LIBRARY_PATH
using ::velto::ui::testing::RealCore;

bool settle_sheet_until(const std::function<bool()>& done) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return done();
}

class SheetsRealCore : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(real.start().valid());
    ASSERT_TRUE(real.sign_in()) << real.last_error().toStdString();
    velto::testing::CatalogShape shape;
    shape.items = 12;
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
    ASSERT_TRUE(settle_sheet_until([&] { return started; }));
    cart = order->cart_of(std::nullopt);
    ASSERT_TRUE(settle_sheet_until([&] { return cart->loaded(); }));
  }
  RealCore real;
  std::unique_ptr<OrderNotifier> order;
  CartNotifier* cart = nullptr;
};

TEST_F(SheetsRealCore, ASizedItemWithAMilkCostsWhatItsLastPreviewSaid) {
  const core_bridge::MenuItemView* item = nullptr;
  for (const auto& row : order->menu_items()->rows()) {
    if (row.kind != QLatin1String("combo") && row.sizes.size() > 1) {
      item = &row;
      break;
    }
  }
  ASSERT_NE(item, nullptr);
  ItemSheetOpener opener;
  opener.set_order(order.get());
  QSignalSpy ready(&opener, &ItemSheetOpener::sheetReady);
  opener.open(item->id, QVariant());
  ASSERT_TRUE(settle_sheet_until([&] { return ready.size() == 1; }));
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
  ASSERT_TRUE(settle_sheet_until([&] {
    const auto& p = sheet->config()->state().price;
    return p && p->qty == 2 && p->size_label == item->sizes.last().label;
  }));
  const qint64 previewed = sheet->total();
  ASSERT_TRUE(sheet->ready());
  QSignalSpy closes(sheet.get(), &ItemSheet::closeRequested);
  sheet->commit({});
  ASSERT_TRUE(settle_sheet_until([&] { return closes.size() == 1; }));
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
    const bool done = std::any_of(sheet->picks().begin(), sheet->picks().end(),
                                  [&](const auto& p) { return p.slot_id == slot.slot_id; });
    if (done) continue;
    for (const auto& c : slot.choices) {
      if (!c.available) continue;
      sheet->tapChoice(slot.slot_id, c.item_id);
      break;
    }
  }
  ASSERT_TRUE(settle_sheet_until([&] { return sheet->ready(); }))
      << sheet->primary_label().toStdString() << " " << sheet->picks().size() << " " << sheet->detail().slots_.size()
      << " " << (sheet->quote() ? sheet->quote()->error_code.value_or("-").toStdString() : "no quote")
      << " sellable " << sheet->detail().sellable;
  std::optional<bool> saved;
  sheet->save({}, [&](bool ok) { saved = ok; });
  ASSERT_TRUE(settle_sheet_until([&] { return saved.has_value(); }));
  ASSERT_TRUE(*saved);
  ASSERT_EQ(cart->lines()->rowCount(), 1);
  const QString key = cart->lines()->rows()[0].key;

  opener.edit(key, QVariant());
  ASSERT_TRUE(settle_sheet_until([&] { return ready.size() == 2; }));
  std::unique_ptr<ComboSheet> edit(ready[1][0].value<ComboSheet*>());
  EXPECT_EQ(edit->primary_label().toStdString(), order->tr(QStringLiteral("combo.update")).toStdString());
  edit->start();
  edit->setQty(2);
  ASSERT_TRUE(settle_sheet_until([&] { return edit->ready() && edit->quote() && edit->quote()->total_minor > 0; }));
  const qint64 quoted = edit->total();
  std::optional<bool> replaced;
  edit->save({}, [&](bool ok) { replaced = ok; });
  ASSERT_TRUE(settle_sheet_until([&] { return replaced.has_value(); }));
  ASSERT_TRUE(*replaced);
  ASSERT_EQ(cart->lines()->rowCount(), 1);
  EXPECT_EQ(cart->lines()->rows()[0].qty, 2);
  EXPECT_EQ(cart->lines()->rows()[0].line_total_minor, quoted);
}
#else
TEST(SheetsRealCore, ASizedItemWithAMilkCostsWhatItsLastPreviewSaid) { GTEST_SKIP() << "the core library is not built here"; }
#endif

}  // namespace
}  // namespace velto::ui::order
