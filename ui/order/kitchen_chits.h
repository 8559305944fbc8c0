// The kitchen chits of one order notifier's scope, through the terminal's printer (none: nothing
// prints; a round says nothing, a chit "no printer"): the kitchen printer of each line of a round
// about to be fired, a fired round's chits, one line's chit or recipe chit by hand, and the toast
// of a chit's print. A chit carries its cart's table, label, bill reference and dine-in choice.
// GUI thread only; a reply that arrives after its notifier is gone is dropped.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "checkout/chit_printing.h"
#include "core_bridge/gen/records.h"

namespace velto::ui::order {

class OrderNotifier;

class KitchenChits : public QObject {
  Q_OBJECT
 public:
  explicit KitchenChits(OrderNotifier& order);

  // The terminal's printer (none: nothing prints).
  void set_printer(std::shared_ptr<checkout::ReceiptPrinter> printer) { printer_ = std::move(printer); }
  const std::shared_ptr<checkout::ReceiptPrinter>& printer() const { return printer_; }
  // The kitchen printer of each line of `cart` about to be fired (by position; asked before the
  // fire, while the lines are still in the cart).
  void round_targets(const std::optional<QString>& table_id, const QList<core_bridge::CartLineView>& lines,
                     const std::optional<QString>& table_label, const std::optional<QString>& ticket_ref,
                     std::function<void(QList<core_bridge::ChitPrinterTarget>)> done);
  // A fired round's chits, started by the cart after its fire, each line to its kitchen printer
  // (`targets`, by position), else the terminal's: quiet when nothing printed for want of lines or a
  // printer; "printing.failed" with the lines left unprinted otherwise.
  void print_round(const QList<core_bridge::CartLineView>& lines, const QList<core_bridge::ChitPrinterTarget>& targets,
                   const std::optional<QString>& table_label, const std::optional<QString>& ticket_ref,
                   std::function<void(checkout::RoundPrint)> done = {});
  // One line's chit by hand: the line's kitchen note is cleared once it printed; the outcome is
  // always said.
  void print_line(const core_bridge::CartLineView& line, const std::optional<QString>& table_id,
                  const std::optional<QString>& table_label, const std::optional<QString>& ticket_ref,
                  std::function<void(checkout::PrintState)> done = {});
  // One line's recipe chit by hand: "printing.recipe_sent" once printed, else as a chit's print.
  void print_recipe(const core_bridge::CartLineView& line, const std::optional<QString>& table_id,
                    const std::optional<QString>& table_label, const std::optional<QString>& ticket_ref,
                    std::function<void(checkout::PrintState)> done = {});
  // The toast of a chit's print.
  void say(checkout::PrintState state);
  // Whether the line's item (a combo's picks) has a recipe or preparation steps on the menu.
  bool has_recipe(const core_bridge::CartLineView& line) const;

 private:
  // A chit's table, its label and reference, and the table's dine-in choice.
  checkout::ChitContext chit_context(const std::optional<QString>& table_id, const std::optional<QString>& table_label,
                                     const std::optional<QString>& ticket_ref) const;

  OrderNotifier& order_;
  std::shared_ptr<checkout::ReceiptPrinter> printer_;
};

}  // namespace velto::ui::order
