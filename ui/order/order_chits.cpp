// The order notifier's kitchen chits: a round's printers, a round printed, one line's chit and its
// recipe chit, a line's recipe, the cart's notes and the print's words.
#include "order/order_notifier.h"

#include <utility>

#include "core_bridge/gen/stubs.h"
#include "frame/calls.h"
#include "frame/say.h"
#include "order/cart_notes.h"
#include "order/cart_notifier.h"

namespace velto::ui::order {

namespace api = core_bridge::api;
using core_bridge::Reply;
using core_bridge::Unit;

// The dine-in flag is read into the context when this is called, so a later change of the flag
// does not alter the targets asked for. done is called without a null check and must be set.
void OrderNotifier::round_targets(const std::optional<QString>& table_id, const QList<core_bridge::CartLineView>& lines,
                                  const std::optional<QString>& table_label, const std::optional<QString>& ticket_ref,
                                  std::function<void(QList<core_bridge::ChitPrinterTarget>)> done) {
  const checkout::ChitContext context = chit_context(table_id, table_label, ticket_ref);
  frame::when(checkout::round_printer_targets(core_, lines, context),
              [done](const QList<core_bridge::ChitPrinterTarget>& targets) { done(targets); });
}

void OrderNotifier::print_round(const QList<core_bridge::CartLineView>& lines,
                                const QList<core_bridge::ChitPrinterTarget>& targets,
                                const std::optional<QString>& table_label, const std::optional<QString>& ticket_ref,
                                std::function<void(checkout::RoundPrint)> done) {
  // The weak pointer guards only the toast: done still gets the result when the notifier is gone
  // by the time the print ends.
  const QPointer<OrderNotifier> self(this);
  frame::when(checkout::print_round_chits(core_, printer_, *timers(), lines, targets, table_label, ticket_ref),
              [self, done](const checkout::RoundPrint& round) {
        if (self && round.state == checkout::PrintState::failed) {
          // With "A" and "B" unprinted the toast reads as the failure words, then " · A, B"; with
          // nothing listed it is the failure words alone.
          QStringList parts{self->tr(QStringLiteral("printing.failed"))};
          if (!round.unprinted.isEmpty()) parts.append(round.unprinted.join(QStringLiteral(", ")));
          self->show_toast(parts.join(QStringLiteral(" · ")), QStringLiteral("xmark.circle"), QStringLiteral("danger"));
        }
        if (done) done(round);
      });
}

checkout::ChitContext OrderNotifier::chit_context(const std::optional<QString>& table_id,
                                                const std::optional<QString>& table_label,
                                                const std::optional<QString>& ticket_ref) {
  checkout::ChitContext context;
  context.table_id = table_id;
  context.table_label = table_label;
  context.ticket_ref = ticket_ref;
  // A null table id asks for the walk-in cart's flag, so the chit carries the flag of the same
  // cart the lines came from.
  context.dine_in = dine_in_->of(table_id)->value();
  return context;
}

// Works in two steps, the print and then the removal of the line's kitchen note, and done hears
// "printed" only when both succeed. The outcome is told to the user once, after the last step that
// ran.
void OrderNotifier::print_kitchen_chit(const core_bridge::CartLineView& line, const std::optional<QString>& table_id,
                                       const std::optional<QString>& table_label,
                                       const std::optional<QString>& ticket_ref,
                                       std::function<void(checkout::PrintState)> done) {
  const checkout::ChitContext context = chit_context(table_id, table_label, ticket_ref);
  const QPointer<OrderNotifier> self(this);
  // Both steps end through this one closure, which keeps the toast and the answer to the caller in
  // agreement. It may run after the notifier is gone; then the caller is answered without a toast.
  const auto said = [self, done](checkout::PrintState state) {
    if (self) self->say_chit_print(state);
    if (done) done(state);
  };
  // The callback keeps its own copies of the table id and the line's key, as the line passed by
  // reference may no longer exist when the print ends.
  frame::when(checkout::print_cart_line_chit(core_, printer_, *timers(), context, line.key),
              [self, said, table_id, key = line.key](checkout::PrintState state) {
        // The note is dropped only after a successful print, so a failed chit can be printed again
        // with its note. Without the notifier there is no core to ask, and the print's state is
        // passed on as it is.
        if (!self || state != checkout::PrintState::printed) return said(state);
        // The note printed: the core drops it (a failure to drop it counts as a failed print).
        frame::when(api::cart_clear_line_kitchen_note(self->core_, table_id, key), self.data(),
             [said](const core_bridge::Reply<core_bridge::Unit>& r) {
               said(r.ok() ? checkout::PrintState::printed : checkout::PrintState::failed);
             });
      });
}

// Prints in one step and leaves the line's kitchen note alone. Success has its own words here; the
// other states share those of the kitchen chit. done is answered even if the notifier is gone.
void OrderNotifier::print_recipe_chit(const core_bridge::CartLineView& line, const std::optional<QString>& table_id,
                                      const std::optional<QString>& table_label,
                                      const std::optional<QString>& ticket_ref,
                                      std::function<void(checkout::PrintState)> done) {
  const checkout::ChitContext context = chit_context(table_id, table_label, ticket_ref);
  const QPointer<OrderNotifier> self(this);
  frame::when(checkout::print_cart_line_recipe_chit(core_, printer_, *timers(), context, line.key),
              [self, done](checkout::PrintState state) {
        if (self) {
          if (state == checkout::PrintState::printed)
            self->show_toast(self->tr(QStringLiteral("printing.recipe_sent")), QStringLiteral("printer"),
                             QStringLiteral("success"));
          else
            self->say_chit_print(state);
        }
        if (done) done(state);
      });
}

// A combo is judged by its parts, and one part with recipe lines or steps is enough. Items are
// looked up in the loaded menu, so an id the menu does not hold counts as having no recipe.
bool OrderNotifier::line_has_recipe(const core_bridge::CartLineView& line) const {
  QSet<QString> ids;
  if (line.kind == QStringLiteral("combo")) {
    for (const auto& part : line.parts) ids.insert(part.item_id);
  } else {
    ids.insert(line.item_id);
  }
  for (const auto& item : menu_->rows()) {
    if (ids.contains(item.id) && (!item.recipe_lines.isEmpty() || !item.recipe_steps.isEmpty())) return true;
  }
  return false;
}

CartNotesNotifier* OrderNotifier::notesFor(CartNotifier* cart) {
  if (cart == nullptr) return nullptr;
  auto* notes = cart->findChild<CartNotesNotifier*>(QString(), Qt::FindDirectChildrenOnly);
  if (notes == nullptr) {
    notes = new CartNotesNotifier(this, cart);
    notes->read();
  }
  return notes;
}

// The words' key and the tone come from the checkout rules; only the glyph is chosen here, a cross
// for a failure and a printer for the other states.
void OrderNotifier::say_chit_print(checkout::PrintState state) {
  const checkout::ChitSay say = checkout::say_chit_print(state);
  show_toast(tr(say.key), state == checkout::PrintState::failed ? QStringLiteral("xmark.circle") : QStringLiteral("printer"),
             say.tone);
}

}  // namespace velto::ui::order
