/*
 * Brings three requests (a combo id, a ready draft, a cart line) onto one path: each ends in
 * open_with, which waits for the built menu, and then open_now reads the core, makes the
 * ComboSheet and emits it through sheetReady. The waits let order_ go away in between, so it is
 * checked again after each of them.
 */
#include "order/combo_sheet_opener.h"

#include <QQmlEngine>

#include "core_bridge/gen/stubs.h"
#include "frame/calls.h"
#include "frame/menu_built.h"

namespace velto::ui::order {

namespace api = core_bridge::api;

namespace {

// Undefined or null from QML means no table; an empty string still counts as a table id.
std::optional<QString> combo_table_of(const QVariant& table_id) {
  if (!table_id.isValid() || table_id.isNull()) return std::nullopt;
  return table_id.toString();
}

}  // namespace

void ComboSheetOpener::open(const QString& comboId, const QVariant& tableId) {
  open_with(comboId, std::nullopt, combo_table_of(tableId));
}

void ComboSheetOpener::openDraft(const QVariant& draft, const QVariant& tableId) {
  // canConvert alone would also let through a type with a registered conversion; comparing the
  // metatype admits only a ComboDraft itself.
  if (!draft.canConvert<core_bridge::ComboDraft>() || draft.metaType() != QMetaType::fromType<core_bridge::ComboDraft>()) return;
  const auto d = draft.value<core_bridge::ComboDraft>();
  open_with(d.combo_id, d, combo_table_of(tableId));
}

void ComboSheetOpener::edit(const QString& lineKey, const QVariant& tableId) {
  if (!order_) return;
  const std::optional<QString> table = combo_table_of(tableId);
  // The reply may come after the opener is gone, so the callback tests self before it reads
  // order_. The table is worked out now and captured by value.
  const QPointer<ComboSheetOpener> self(this);
  frame::when(api::cart_combo_draft(order_->core(), table, lineKey), this,
       [self, table](core_bridge::Reply<core_bridge::ComboDraft> r) {
         if (!self || !self->order_) return;
         if (auto error = frame::failure_of(r)) return self->order_->fail(*error);
         self->open_with(r.value().combo_id, r.value(), table);
       });
}

void ComboSheetOpener::open_with(const QString& combo_id, std::optional<core_bridge::ComboDraft> draft,
                                 std::optional<QString> table_id) {
  if (!order_) return;
  // The combo's quick reads answer from the built menu only: while a new language's or catalog's
  // menu is being built the sheet opens once it is there.
  if (opening_) return;  // one sheet for taps made meanwhile
  // Set before the call because the callback clears it: were the callback run at once, setting it
  // afterwards would leave it true and drop later taps.
  opening_ = true;
  frame::when_menu_built(order_->core(), order_->shared(), this, [this, combo_id, draft, table_id] {
    opening_ = false;
    open_now(combo_id, draft, table_id);
  });
}

void ComboSheetOpener::open_now(const QString& combo_id, std::optional<core_bridge::ComboDraft> draft,
                                std::optional<QString> table_id) {
  if (!order_) return;
  auto detail = api::combo_detail(order_->core(), combo_id);
  if (auto error = frame::failure_of(detail)) {
    return order_->show_toast(order_->error_text(*error), QStringLiteral("xmark.circle"), QStringLiteral("danger"));
  }
  if (!detail.value()) {
    return order_->show_toast(order_->tr(QStringLiteral("combo.unavailable")), QStringLiteral("exclamationmark.triangle"),
                              QStringLiteral("warning"));
  }
  if (!draft) {
    auto fresh = api::combo_new_draft(order_->core(), combo_id);
    if (auto error = frame::failure_of(fresh)) {
      return order_->show_toast(order_->error_text(*error), QStringLiteral("xmark.circle"), QStringLiteral("danger"));
    }
    if (fresh.value()) {
      draft = *fresh.value();
    } else {
      core_bridge::ComboDraft empty;
      empty.combo_id = combo_id;
      empty.qty = 1;
      draft = empty;
    }
  }
  auto* sheet = new ComboSheet(*detail.value(), *draft, std::move(table_id), order_);
  // Done before the signal, so the engine may collect the sheet once QML drops it; a C++ receiver
  // without an engine deletes it itself.
  QQmlEngine::setObjectOwnership(sheet, QQmlEngine::JavaScriptOwnership);
  emit sheetReady(sheet);
}

}  // namespace velto::ui::order
