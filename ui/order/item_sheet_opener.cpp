/*
 * Turns a request for an item sheet into at most one emitted sheet. The public entry points look
 * the item up on the order notifier and settle what the sheet starts from: a cart line, a combo
 * pick or neither. `load` then gathers two reads into one shared `ItemInputs`, and `open_with`
 * builds the sheet after both have answered. Without `order_` nothing opens.
 */
#include "order/item_sheet_opener.h"

#include <QQmlEngine>

#include <memory>
#include <utility>

#include "order/cart_notifier.h"
#include "frame/calls.h"
#include "order/order_notifier.h"

namespace velto::ui::order {

using frame::finish;

namespace {

// Both tests are needed: undefined from QML arrives as an invalid variant, null as a valid one
// holding a null pointer. Either means no table.
std::optional<QString> table_of(const QVariant& table_id) {
  if (!table_id.isValid() || table_id.isNull()) return std::nullopt;
  return table_id.toString();
}

}  // namespace

void ItemSheetOpener::set_order(OrderNotifier* order) {
  if (order_ == order) return;
  order_ = order;
  emit orderChanged();
}

void ItemSheetOpener::set_store_folder(const QString& folder) {
  if (store_folder_ == folder) return;
  store_folder_ = folder;
  emit orderChanged();
}

void ItemSheetOpener::open(const QString& itemId, const QVariant& tableId) {
  if (!order_) return;
  const core_bridge::MenuItemView* item = order_->menu_item(itemId);
  if (!item) return;
  if (item->kind == QLatin1String("combo")) return emit comboRequested(item->id, tableId);
  load(*item, table_of(tableId), std::nullopt);
}

void ItemSheetOpener::open_then(const QString& item_id, const std::optional<QString>& table_id, frame::Done done) {
  const core_bridge::MenuItemView* item = order_ ? order_->menu_item(item_id) : nullptr;
  // Only `load` takes `done` over, so an exit before it has to finish `done` itself or the caller
  // would keep waiting.
  if (!item) return finish(done);
  if (item->kind == QLatin1String("combo")) {
    emit comboRequested(item->id, table_id ? QVariant(*table_id) : QVariant());
    return finish(done);
  }
  load(*item, table_id, std::nullopt, std::nullopt, std::move(done));
}

void ItemSheetOpener::edit(const QString& lineKey, const QVariant& tableId) {
  if (!order_) return;
  const std::optional<QString> table = table_of(tableId);
  for (const auto& line : order_->cart_of(table)->lines()->rows()) {
    if (line.key != lineKey) continue;
    const core_bridge::MenuItemView* item = order_->menu_item(line.item_id);
    if (!item) {
      // The item left the menu: the line's own name says which.
      const QString text = order_->tr(QStringLiteral("order.edit_failed")).replace(QStringLiteral("{item}"), line.name);
      return order_->show_toast(text, QStringLiteral("exclamationmark.triangle"), QStringLiteral("warning"));
    }
    // `line` refers to a cart row and is copied here, so the sheet does not depend on that row
    // staying in place during the reads. A key that matches no row opens nothing.
    return load(*item, table, line);
  }
}

void ItemSheetOpener::customise(ComboSheet* combo, int index, const QVariant& tableId) {
  if (!order_ || !combo || index < 0 || index >= combo->picks().size()) return;
  const core_bridge::ComboPickInput pick = combo->picks()[index];
  // An item no longer on the menu: nothing to customise.
  const core_bridge::MenuItemView* item = order_->menu_item(pick.menu_item_id);
  if (!item) return;
  load(*item, table_of(tableId), std::nullopt, pick);
}

void ItemSheetOpener::load(const core_bridge::MenuItemView& item, std::optional<QString> table_id,
                           std::optional<core_bridge::CartLineView> line, std::optional<core_bridge::ComboPickInput> pick,
                           frame::Done done) {
  // Shared, because the read callbacks and the join outlive this call. The item is copied in for
  // the same reason.
  auto inputs = std::make_shared<ItemInputs>();
  inputs->pick = std::move(pick);
  inputs->item = item;
  inputs->table_id = std::move(table_id);
  inputs->line = std::move(line);
  const QPointer<ItemSheetOpener> self(this);
  frame::Join join([self, inputs, done = std::move(done)] {
    // If the opener was destroyed during the reads no sheet opens, but `done` still runs.
    if (self) self->open_with(*inputs);
    finish(done);
  });
  order_->load_item_addons(item.id, [inputs, part = join.part()](QList<core_bridge::ItemAddonView> addons) {
    inputs->addons = std::move(addons);
    part();
  });
  order_->try_load_item_modifier_groups(
      item.id, [inputs, part = join.part()](std::optional<QList<core_bridge::ModifierGroupView>> groups) {
        inputs->groups = groups.value_or(QList<core_bridge::ModifierGroupView>{});
        part();
      });
  // Both parts are taken above; a further read has to take its part before this line too.
  join.seal();
}

void ItemSheetOpener::open_with(ItemInputs inputs) {
  // Checked again because the order notifier may have gone while the reads ran, which turns the
  // QPointer null.
  if (!order_) return;
  auto* sheet = new ItemSheet(std::move(inputs), order_, order_->timers(), store_folder_);
  QQmlEngine::setObjectOwnership(sheet, QQmlEngine::JavaScriptOwnership);
  emit sheetReady(sheet);
}

}  // namespace velto::ui::order
