// What taking orders offers the families after it (the floor, the bills) without their knowing the
// order family: a held order resumed into its cart, a table's cart emptied, the held orders read
// again, and the walk-in cart lent to a takeaway bill's round or started as a new bill. The order
// family installs one in the scope's shared state (`SharedState::order_desk`); without one the
// acts answer as though nothing was there (a held order not resumed, nothing to clear).
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

#include "frame/calls.h"

namespace velto::ui::frame {

class OrderDesk : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  ~OrderDesk() override = default;

  // Resumes the held order into its cart; `done` gets the table it was resumed on (none: on the
  // walk-in cart, or not resumed: refused, taken elsewhere).
  virtual void resume_held(const QString& draft_id, std::function<void(std::optional<QString>)> done) = 0;
  // Empties the cart of the table (none: the walk-in cart).
  virtual void clear_cart(const std::optional<QString>& table_id, Done done) = 0;
  // The held orders read again.
  virtual void reload_held(Done done) = 0;
  // Reads the walk-in cart again and answers whether it holds lines of a sale other than the open
  // bill `ticket_id` (no answer when the cart went meanwhile).
  virtual void walk_in_busy_for(const QString& ticket_id, std::function<void(bool)> answer) = 0;
  // The walk-in cart's round goes to that open bill (none: back to a sale of its own).
  virtual void select_walk_in_ticket(const std::optional<QString>& ticket_id) = 0;
  // The walk-in cart starts a new bill named `name` (its guest too, when not empty) for the customer.
  virtual void start_walk_in_bill(const QString& name, const std::optional<QString>& customer_id) = 0;
  // What the held orders' strip calls the held order `draft_id` ("#2", "#1 · Mona"; an empty id:
  // the walk-in cart's own tab); none when the strip shows no such order.
  virtual std::optional<QString> held_label(const QString& draft_id) const = 0;
};

}  // namespace velto::ui::frame
