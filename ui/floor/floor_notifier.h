// The acts on tables and bills of one ready scope: seating, clearing, unseating and swapping tables,
// voiding a bill or one of its lines, a bill's customer, and what follows a bill's charge. The floor
// and the open bills themselves are the scope's facts (`frame::ScopeFacts`), which these acts change
// and read again; the carts and the held orders are the order family's, reached through the scope's
// `frame::OrderDesk`. One per shared state (`of`), living as long as it; nothing here decides a
// permission.
//
// | act                  | core call          | re-reads                                       |
// |----------------------|--------------------|------------------------------------------------|
// | seat_table           | seat_table         | floor (also after a refusal)                   |
// | clear_table          | clear_table        | floor (also after a refusal)                   |
// | unseat_table         | unseat_table       | the table's cart (emptied) and floor; after a  |
// |                      |                    | refusal the floor only, the cart kept          |
// | swap_tables          | swap_floor_tables  | held orders, floor, tickets (also on refusal)  |
// | void_ticket          | void_ticket        | tickets, then floor; none after a refusal      |
// | void_ticket_line     | void_ticket_line   | tickets; none after a refusal                  |
// | set_bill_customer    | set_ticket_customer| tickets; none after a refusal                  |
// | after_bill_charged   | -                  | tickets, floor, till figures                   |
// | seat_booking         | seat_booking       | floor (also after a refusal)                   |
// | no_show_booking      | no_show_booking    | floor (also after a refusal)                   |
// | fulfill_transfer     | fulfill_transfer   | floor (also after a refusal)                   |
// | cancel_transfer      | cancel_transfer    | floor (whatever it answered)                   |
// A refusal shows the core's reason (danger). A table's status is mirrored ("free" after a void,
// "dirty" after a charge) only when no other open ticket is left on it. A guest count typed while
// seating is kept until the table is cleared or unseated (successfully); a swap carries it along.
// The shell re-reads its state after a seat (a booking's too), an unseat and a charged bill (the shared state's
// `shell_refresh_request`, which the shell follows). GUI thread only; a reply that arrives after the
// notifier is gone is dropped.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

#include "frame/calls.h"
#include "frame/providers.h"
#include "frame/scope_facts.h"

namespace velto::ui::floor {

class FloorNotifier : public QObject {
  Q_OBJECT

 public:
  using Done = frame::Done;

  // The acts of `shared`'s scope: the one made with it on the first ask.
  static FloorNotifier* of(frame::SharedState* shared);

  frame::SharedState* shared() const { return shared_; }
  // The scope's facts.
  frame::ScopeFacts* facts() const { return shared_->facts(); }

  void seat_table(const QString& table_id, int covers, Done done = {});
  void clear_table(const QString& table_id, Done done = {});
  void unseat_table(const QString& table_id, Done done = {});
  void swap_tables(const QString& first, const QString& second, std::function<void(bool)> done = {});
  void after_bill_charged(const QString& ticket_id, Done done = {});
  void void_ticket(const QString& ticket_id, const std::optional<QString>& reason, Done done = {});
  void void_ticket_line(const QString& ticket_id, const QString& line_id, const std::optional<QString>& reason,
                        Done done = {});
  void set_bill_customer(const QString& ticket_id, const std::optional<QString>& customer_id, Done done = {});
  // The arrivals and the waitlist: a booking seated (at `table_id`, else its own table) or marked a
  // no-show, a waiting party taken to a table or taken off the list.
  void seat_booking(const QString& booking_id, const std::optional<QString>& table_id, Done done = {});
  void no_show_booking(const QString& booking_id, Done done = {});
  void fulfill_transfer(const QString& transfer_id, const QString& table_id, Done done = {});
  void cancel_transfer(const QString& transfer_id, Done done = {});

 private:
  explicit FloorNotifier(frame::SharedState* shared);
  core_bridge::CoreHandle core() const { return facts()->core(); }
  void fail(const core_bridge::VeltoError& error) const;
  // The core's refusal said, else `toast_key` as a success; then the floor read again, then `after`.
  void told_then_floor(const core_bridge::Reply<core_bridge::Unit>& r, const QString& toast_key, Done after);
  void shell_refresh() { shared_->shell_refresh_request()->bump(); }
  // `done` runs only while this notifier lives (the facts outlive it).
  Done while_alive(Done done);
  void mirror_if_last(const std::optional<QString>& table_id, const QString& ticket_id, const QString& status,
                      Done done);

  frame::SharedState* shared_;  // the parent
};

}  // namespace velto::ui::floor
