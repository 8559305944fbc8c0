/*
 * Carries out floor actions (seating, clearing, moving, voiding, bookings, transfers) by calling
 * the core and then bringing the shared state back in line with it. Most methods pass the core's
 * reply to a callback through `when`, show a failure if there is one, reload the facts the action
 * touches and only then run the caller's `done`. Many reload the floor after a failure too, so the
 * screen returns to what the core holds. Pending covers and closing marks live in the shared
 * facts, so their changes are ordered around those replies and reloads. Continuations given to the
 * loads go through `while_alive`, since the notifier may be gone when they run.
 */
#include "floor/floor_notifier.h"

#include <QList>

#include <utility>

#include "core_bridge/gen/records.h"
#include "core_bridge/gen/stubs.h"
#include "core_bridge/reply.h"
#include "core_bridge/velto_error.h"
#include "core_bridge/wire.h"
#include "design_system/texts.h"
#include "frame/order_desk.h"
#include "frame/say.h"

namespace velto::ui::floor {

namespace api = core_bridge::api;
using core_bridge::Reply;
using core_bridge::Unit;
using core_bridge::VeltoError;
using frame::failure_of;
using frame::finish;
using frame::Join;
using frame::when;

namespace {
// Searches only the tickets passed in, so the answer is as fresh as that list. A ticket not found
// gives nullopt, which makes `mirror_if_last` skip the core call and go straight on to its `done`.
std::optional<QString> table_of_ticket(const QList<core_bridge::TicketView>& tickets, const QString& ticket_id) {
  for (const core_bridge::TicketView& t : tickets) {
    if (t.id == ticket_id) return t.table_id;
  }
  return std::nullopt;
}
}  // namespace

FloorNotifier::FloorNotifier(frame::SharedState* shared) : QObject(shared), shared_(shared) {}

// One notifier per shared state: the first call makes it as a direct child, later calls find that
// child again. The shared state owns it as its QObject parent, so callers must not delete it.
FloorNotifier* FloorNotifier::of(frame::SharedState* shared) {
  if (shared == nullptr) return nullptr;
  if (auto* made = shared->findChild<FloorNotifier*>(QString(), Qt::FindDirectChildrenOnly)) return made;
  return new FloorNotifier(shared);
}

void FloorNotifier::fail(const VeltoError& error) const { frame::say_failure(core(), error); }

// The QPointer turns null when the notifier is destroyed, and `done` is then dropped without
// running. This is what lets the wrapped lambdas use a plain `this`.
FloorNotifier::Done FloorNotifier::while_alive(Done done) {
  return [self = QPointer<FloorNotifier>(this), done = std::move(done)] {
    if (self) finish(done);
  };
}

void FloorNotifier::seat_table(const QString& table_id, int covers, Done done) {
  when(api::seat_table(core(), table_id, covers), this,
       [this, table_id, covers, done = std::move(done)](Reply<Unit> r) {
         if (auto error = failure_of(r)) {
           fail(*error);
           return facts()->load_floor(while_alive(done));
         }
         // Only a real guest count is kept: 4 is stored for the table, while 0 seats it and leaves
         // the pending covers as they were. It is set before the reload, so it is already there
         // when the floor arrives.
         if (covers >= 1) facts()->set_pending_covers(table_id, covers);
         facts()->load_floor(while_alive([this, done] {
           shell_refresh();
           finish(done);
         }));
       });
}

void FloorNotifier::clear_table(const QString& table_id, Done done) {
  when(api::clear_table(core(), table_id), this, [this, table_id, done = std::move(done)](Reply<Unit> r) {
    const std::optional<VeltoError> error = failure_of(r);
    if (error) fail(*error);
    // The outcome is captured as a bool because the reply is gone once the floor has loaded.
    // Covers are dropped and the toast shown only after a clear that worked; `done` runs either
    // way.
    facts()->load_floor(while_alive([this, table_id, done, cleared = !error] {
      if (cleared) {
        facts()->drop_pending_covers(table_id);
        frame::show_toast(frame::core_text(core(), QStringLiteral("tables.cleared")), QStringLiteral("checkmark.circle"),
                          QStringLiteral("success"));
      }
      finish(done);
    }));
  });
}

void FloorNotifier::unseat_table(const QString& table_id, Done done) {
  when(api::unseat_table(core(), table_id), this, [this, table_id, done = std::move(done)](Reply<Unit> r) {
    if (auto error = failure_of(r)) {
      // The party is still seated: its cart and guest count stay; the floor shows the core's state.
      fail(*error);
      return facts()->load_floor(while_alive(done));
    }
    // Runs once the cart is cleared, or at once when there is no order desk. The order is cart,
    // pending covers, floor, shell, then `done`.
    const auto after = while_alive([this, table_id, done] {
      facts()->drop_pending_covers(table_id);
      facts()->load_floor(while_alive([this, done] {
        shell_refresh();
        finish(done);
      }));
    });
    if (frame::OrderDesk* desk = shared_->order_desk()) return desk->clear_cart(table_id, after);
    after();
  });
}

void FloorNotifier::swap_tables(const QString& first, const QString& second, std::function<void(bool)> done) {
  when(api::swap_floor_tables(core(), first, second), this,
       [this, first, second, done = std::move(done)](Reply<Unit> r) {
         const std::optional<VeltoError> error = failure_of(r);
         if (error) {
           frame::show_toast(frame::core_text(core(), QStringLiteral("tables.move_failed")) + QStringLiteral(" · ") +
                                 frame::error_text(core(), *error),
                             QStringLiteral("xmark.circle"), QStringLiteral("danger"));
         } else {
           // The pending covers trade places only after the core has swapped the tables, so a
           // refused move leaves each count with its own table.
           facts()->swap_pending_covers(first, second);
         }
         // One continuation for up to three reloads, run after a failed move as well; `done`
         // learns from its bool whether the tables moved. The desk adds its part only if there is
         // one, and the join is sealed after the last part is handed out.
         Join all(while_alive([this, done, moved = !error] {
           if (moved) {
             frame::show_toast(frame::core_text(core(), QStringLiteral("tables.moved")),
                               QStringLiteral("checkmark.circle"), QStringLiteral("success"));
           }
           if (done) done(moved);
         }));
         if (frame::OrderDesk* desk = shared_->order_desk()) desk->reload_held(all.part());
         facts()->load_floor(all.part());
         facts()->load_open_tickets(all.part());
         all.seal();
       });
}

// Mirrors `status` for the table unless another open ticket than `ticket_id` still sits on it.
void FloorNotifier::mirror_if_last(const std::optional<QString>& table_id, const QString& ticket_id,
                                   const QString& status, Done done) {
  if (!table_id) return finish(done);
  for (const core_bridge::TicketView& t : facts()->open_tickets()) {
    // With tickets A and B on one table, closing A stops here and the status stays; with A alone
    // the loop finds nothing and the core is told. `ticket_id` is skipped because the list may
    // still hold the ticket being closed.
    if (t.id != ticket_id && t.table_id == table_id) return finish(done);
  }
  when(api::mirror_table_status(core(), *table_id, status), this,
       [this, done = std::move(done)](Reply<Unit> r) {
         // A failed mirror goes to the connectivity state instead of a toast, and `done` still
         // runs, so the reloads that follow a charge or a void are not held up.
         if (auto error = failure_of(r)) shared_->connectivity_refresh()->report_error(*error);
         finish(done);
       });
}

void FloorNotifier::after_bill_charged(const QString& ticket_id, Done done) {
  // The table is read from the open tickets before they are reloaded below, while the charged
  // ticket can still be found among them.
  mirror_if_last(table_of_ticket(facts()->open_tickets(), ticket_id), ticket_id, QStringLiteral("dirty"),
                 [this, done = std::move(done)] {
                   Join all(while_alive([this, done] {
                     shell_refresh();
                     finish(done);
                   }));
                   facts()->load_open_tickets(all.part());
                   facts()->load_floor(all.part());
                   facts()->load_till_stats(all.part());
                   all.seal();
                 });
}

void FloorNotifier::void_ticket(const QString& ticket_id, const std::optional<QString>& reason, Done done) {
  // Looked up before the request, since the ticket may have left the open list by the time the
  // reply comes.
  const std::optional<QString> table = table_of_ticket(facts()->open_tickets(), ticket_id);
  // Marked before the core is asked, so the mark already stands while the void is under way; a
  // failure takes it back.
  facts()->mark_closing_here(ticket_id);
  when(api::void_ticket(core(), ticket_id, reason), this,
       [this, ticket_id, table, done = std::move(done)](Reply<bool> r) {
         if (auto error = failure_of(r)) {
           facts()->drop_closing_here(ticket_id);
           fail(*error);
           return finish(done);
         }
         mirror_if_last(table, ticket_id, QStringLiteral("free"), [this, done] {
           // Chained, not joined: the floor is loaded after the open tickets are in.
           facts()->load_open_tickets(while_alive([this, done] { facts()->load_floor(while_alive(done)); }));
         });
       });
}

void FloorNotifier::void_ticket_line(const QString& ticket_id, const QString& line_id,
                                     const std::optional<QString>& reason, Done done) {
  when(api::void_ticket_line(core(), ticket_id, line_id, reason), this,
       [this, done = std::move(done)](Reply<bool> r) {
         if (auto error = failure_of(r)) {
           fail(*error);
           return finish(done);
         }
         facts()->load_open_tickets(while_alive(done));
       });
}

void FloorNotifier::set_bill_customer(const QString& ticket_id, const std::optional<QString>& customer_id, Done done) {
  // The core answers this call directly, so there is no `when`, and on failure `done` runs before
  // this method returns.
  const Reply<Unit> r = api::set_ticket_customer(core(), ticket_id, customer_id);
  if (auto error = failure_of(r)) {
    fail(*error);
    return finish(done);
  }
  facts()->load_open_tickets(while_alive(std::move(done)));
}

// Shared ending of the booking and transfer actions: a failure is shown, a success gets its toast
// unless the key is empty, and the floor is reloaded in both cases. `after` isn't told the
// outcome, so a caller that needs it captures it beforehand, as `seat_booking` does with `seated`.
void FloorNotifier::told_then_floor(const Reply<Unit>& r, const QString& toast_key, Done after) {
  if (auto error = failure_of(r)) {
    fail(*error);
  } else if (!toast_key.isEmpty()) {
    frame::show_toast(Texts::instance()->tr(toast_key), QStringLiteral("checkmark.circle"), QStringLiteral("success"));
  }
  facts()->load_floor(while_alive(std::move(after)));
}

void FloorNotifier::seat_booking(const QString& booking_id, const std::optional<QString>& table_id, Done done) {
  when(api::seat_booking(core(), booking_id, table_id), this, [this, done = std::move(done)](Reply<Unit> r) {
    told_then_floor(r, QStringLiteral("tables.booking_seated"), [this, done, seated = r.ok()] {
      if (seated) shell_refresh();
      finish(done);
    });
  });
}

void FloorNotifier::no_show_booking(const QString& booking_id, Done done) {
  when(api::no_show_booking(core(), booking_id), this, [this, done = std::move(done)](Reply<Unit> r) {
    told_then_floor(r, QStringLiteral("tables.booking_no_show"), done);
  });
}

void FloorNotifier::fulfill_transfer(const QString& transfer_id, const QString& table_id, Done done) {
  when(api::fulfill_transfer(core(), transfer_id, table_id), this, [this, done = std::move(done)](Reply<Unit> r) {
    told_then_floor(r, QStringLiteral("tables.moved"), done);
  });
}

void FloorNotifier::cancel_transfer(const QString& transfer_id, Done done) {
  // Whatever it answered, the waitlist shows the core's state again.
  when(api::cancel_transfer(core(), transfer_id), this,
       [this, done = std::move(done)](const Reply<Unit>&) { facts()->load_floor(while_alive(done)); });
}

}  // namespace velto::ui::floor
