/*
 * Prints kitchen chits for cart lines and tells staff how it went. The methods hand the order's
 * core and, when printing, the shared printer and the order's timers to the checkout functions,
 * then pick up the reply through `frame::when`. For a round, `round_targets` finds the printers
 * and `print_round` takes such a list; single lines and recipes are printed from a line key and a
 * context. Replies can arrive after this object is gone, so handlers that use it hold a QPointer
 * and check it first.
 */
#include "order/kitchen_chits.h"

#include <QSet>
#include <QStringList>

#include <utility>

#include "core_bridge/gen/stubs.h"
#include "frame/calls.h"
#include "frame/say.h"
#include "order/menu_item_list_model.h"
#include "order/order_notifier.h"

namespace velto::ui::order {

namespace api = core_bridge::api;
using core_bridge::Reply;
using core_bridge::Unit;

// The order is both the parent and the kept reference, so this object does not outlive the order
// it refers to.
KitchenChits::KitchenChits(OrderNotifier& order) : QObject(&order), order_(order) {}

// The handler touches no member and so needs no guard. It calls `done` unchecked, so an empty
// function must not be passed, unlike in the print methods.
void KitchenChits::round_targets(const std::optional<QString>& table_id, const QList<core_bridge::CartLineView>& lines,
                                 const std::optional<QString>& table_label, const std::optional<QString>& ticket_ref,
                                 std::function<void(QList<core_bridge::ChitPrinterTarget>)> done) {
  const checkout::ChitContext context = chit_context(table_id, table_label, ticket_ref);
  frame::when(checkout::round_printer_targets(order_.core(), lines, context),
              [done](const QList<core_bridge::ChitPrinterTarget>& targets) { done(targets); });
}

void KitchenChits::print_round(const QList<core_bridge::CartLineView>& lines,
                               const QList<core_bridge::ChitPrinterTarget>& targets,
                               const std::optional<QString>& table_label, const std::optional<QString>& ticket_ref,
                               std::function<void(checkout::RoundPrint)> done) {
  const QPointer<KitchenChits> self(this);
  frame::when(
      checkout::print_round_chits(order_.core(), printer_, *order_.timers(), lines, targets, table_label, ticket_ref),
      [self, done](const checkout::RoundPrint& round) {
        // Only a failure is announced here; for other outcomes the caller learns the state through
        // `done`.
        if (self && round.state == checkout::PrintState::failed) {
          QStringList parts{self->order_.tr(QStringLiteral("printing.failed"))};
          // Names what did not print after the message: with Grill and Bar unprinted the toast
          // ends in " · Grill, Bar". With an empty list the separator is left out too.
          if (!round.unprinted.isEmpty()) parts.append(round.unprinted.join(QStringLiteral(", ")));
          self->order_.show_toast(parts.join(QStringLiteral(" · ")), QStringLiteral("xmark.circle"),
                                  QStringLiteral("danger"));
        }
        if (done) done(round);
      });
}

checkout::ChitContext KitchenChits::chit_context(const std::optional<QString>& table_id,
                                                 const std::optional<QString>& table_label,
                                                 const std::optional<QString>& ticket_ref) const {
  checkout::ChitContext context;
  context.table_id = table_id;
  context.table_label = table_label;
  context.ticket_ref = ticket_ref;
  // Whether the table dines in is read once, when the print is asked for; a later change does not
  // reach a chit already under way.
  context.dine_in = order_.dine_in()->of(table_id)->value();
  return context;
}

void KitchenChits::print_line(const core_bridge::CartLineView& line, const std::optional<QString>& table_id,
                              const std::optional<QString>& table_label, const std::optional<QString>& ticket_ref,
                              std::function<void(checkout::PrintState)> done) {
  const checkout::ChitContext context = chit_context(table_id, table_label, ticket_ref);
  const QPointer<KitchenChits> self(this);
  // Both stages finish through this one function, so a print gives one toast and one call of
  // `done`, even though clearing the note is a second request.
  const auto said = [self, done](checkout::PrintState state) {
    if (self) self->say(state);
    if (done) done(state);
  };
  frame::when(checkout::print_cart_line_chit(order_.core(), printer_, *order_.timers(), context, line.key),
              [self, said, table_id, key = line.key](checkout::PrintState state) {
                // Unless the chit printed, the note is not cleared and remains for another try.
                // The key was copied into the handler because `line` is a reference that may be
                // gone by now.
                if (!self || state != checkout::PrintState::printed) return said(state);
                // The note printed: the core drops it (a failure to drop it counts as a failed print).
                frame::when(api::cart_clear_line_kitchen_note(self->order_.core(), table_id, key), self.data(),
                            [said](const core_bridge::Reply<core_bridge::Unit>& r) {
                              said(r.ok() ? checkout::PrintState::printed : checkout::PrintState::failed);
                            });
              });
}

void KitchenChits::print_recipe(const core_bridge::CartLineView& line, const std::optional<QString>& table_id,
                                const std::optional<QString>& table_label, const std::optional<QString>& ticket_ref,
                                std::function<void(checkout::PrintState)> done) {
  const checkout::ChitContext context = chit_context(table_id, table_label, ticket_ref);
  const QPointer<KitchenChits> self(this);
  frame::when(checkout::print_cart_line_recipe_chit(order_.core(), printer_, *order_.timers(), context, line.key),
              [self, done](checkout::PrintState state) {
                if (self) {
                  // Success has a recipe message of its own and the remaining states share `say`.
                  // Nothing in the cart is changed afterwards, unlike after `print_line`.
                  if (state == checkout::PrintState::printed)
                    self->order_.show_toast(self->order_.tr(QStringLiteral("printing.recipe_sent")),
                                            QStringLiteral("printer"), QStringLiteral("success"));
                  else
                    self->say(state);
                }
                if (done) done(state);
              });
}

// True as soon as one item behind the line has recipe lines or steps: a combo of a latte with a
// recipe and a cookie without one counts. An item missing from the loaded menu counts as having
// none.
bool KitchenChits::has_recipe(const core_bridge::CartLineView& line) const {
  QSet<QString> ids;
  if (line.kind == QStringLiteral("combo")) {
    // A combo's recipes belong to the items it is made of, so its parts are looked up rather than
    // the line's own item.
    for (const auto& part : line.parts) ids.insert(part.item_id);
  } else {
    ids.insert(line.item_id);
  }
  for (const auto& item : order_.menu_items()->rows()) {
    if (ids.contains(item.id) && (!item.recipe_lines.isEmpty() || !item.recipe_steps.isEmpty())) return true;
  }
  return false;
}

void KitchenChits::say(checkout::PrintState state) {
  const checkout::ChitSay say = checkout::say_chit_print(state);
  // The text and tone come from the checkout mapping; only the icon is chosen here, and any state
  // but `failed` gets the printer.
  order_.show_toast(order_.tr(say.key),
                    state == checkout::PrintState::failed ? QStringLiteral("xmark.circle") : QStringLiteral("printer"),
                    say.tone);
}

}  // namespace velto::ui::order
