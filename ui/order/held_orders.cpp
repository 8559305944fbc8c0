/*
 * Keeps the core's list of held orders and puts the acts on them to the core, re-reading what an
 * act touched before the caller's callback runs. A resume asks for leave in clear_act, takes the
 * single slot of once, and goes on to switch_to, which looks the order up, sends the switch and
 * joins the re-reads. running_ and waiting_ are the state behind that slot, while drafts_ is
 * replaced only by a successful load. Refusals end through the same callbacks as successes, so a
 * new branch must call its done too.
 */
#include "order/held_orders.h"

#include <utility>

#include "core_bridge/gen/stubs.h"
#include "frame/calls.h"
#include "frame/say.h"
#include "order/cart_notifier.h"
#include "order/order_notifier.h"

namespace velto::ui::order {

using frame::finish;
using frame::while_alive;
namespace api = core_bridge::api;
using core_bridge::Reply;
using core_bridge::Unit;

HeldOrders::HeldOrders(OrderNotifier& order) : QObject(&order), order_(order) {}

// A failed read leaves drafts_ as it was and emits no changed(), yet done still runs, so a Join
// that took a part for this read is not held up.
void HeldOrders::load(frame::Done done) {
  frame::when(api::list_drafts(order_.core()), this,
              [this, done = std::move(done)](Reply<QList<core_bridge::DraftView>> r) {
                if (auto error = frame::failure_of(r)) {
                  order_.report(*error);
                } else {
                  drafts_ = r.value();
                  emit changed();
                }
                finish(done);
              });
}

// The slot is taken before act starts, so an act that ends at once finds running_ set and clears
// it. When the slot is already taken, an empty done is not queued.
void HeldOrders::once(std::function<void(frame::Done)> act, frame::Done done) {
  if (running_) {
    if (done) waiting_.append(std::move(done));
    return;
  }
  running_ = true;
  // The completion may be called after this object is destroyed; the guarded pointer then makes it
  // do nothing.
  const QPointer<HeldOrders> self(this);
  act([self, done = std::move(done)] {
    if (!self) return;
    self->running_ = false;
    // The slot is freed and the list emptied before the callbacks run, because a callback may
    // start the next act: its waiters then gather in a fresh waiting_ and do not end with this
    // one.
    const QList<frame::Done> waiting = std::exchange(self->waiting_, {});
    finish(done);
    for (const frame::Done& w : waiting) finish(w);
  });
}

void HeldOrders::clear_act(const QString& act, const QString& draft_id, const ApprovalAsker& asker,
                           std::function<void(std::optional<core_bridge::ApprovalView>, bool)> done) {
  const Reply<core_bridge::ActDecisionView> decided = api::decide_draft_act(order_.core(), act, draft_id);
  const core_bridge::ActDecisionView decision = decided.ok() ? decided.value() : core_bridge::ActDecisionView{};
  if (decision.decision == QLatin1String("allow")) return done(std::nullopt, true);
  // Without an asker, needs_approval counts as a refusal. resume passes none, so there it ends in
  // the toast below.
  if (decision.decision == QLatin1String("needs_approval") && asker) {
    return asker(decision.reason, [done](std::optional<core_bridge::ApprovalView> approval) {
      // An asker that answers with no approval gives done false, with no toast from here.
      const bool given = approval.has_value();
      done(std::move(approval), given);
    });
  }
  // Refused (or unreadable): the core's own reason, never an English detail of ours.
  order_.show_toast(decision.reason.isEmpty() ? order_.tr(QStringLiteral("err.not_allowed")) : decision.reason,
                    QStringLiteral("lock"), QStringLiteral("warning"));
  done(std::nullopt, false);
}

static core_bridge::HeldParkInput park_record(const CartNotifier* cart) {
  core_bridge::HeldParkInput out;
  out.name = cart->meta().name;
  out.draft_id = cart->meta().draft_id;
  out.started_at = cart->meta().started_at;
  return out;
}

void HeldOrders::resume(const QString& draft_id, const std::optional<QString>& from_table_id, bool park_in_hand,
                        std::function<void(std::optional<Resumed>)> done) {
  const auto answer = [done](std::optional<Resumed> resumed) {
    if (done) done(std::move(resumed));
  };
  // Tested before clear_act, so a dropped resume neither asks the core for a decision nor shows a
  // toast.
  if (running_) {
    // Dropped: it ends with the act that runs.
    return waiting_.append([answer] { answer(std::nullopt); });
  }
  clear_act(QStringLiteral("resume"), draft_id, {},
            [this, draft_id, from_table_id, park_in_hand, answer](std::optional<core_bridge::ApprovalView> approval,
                                                                  bool ok) {
              if (!ok) return answer(std::nullopt);
              // The completion that once runs takes no argument, so the outcome travels through
              // this shared value: the act writes it, end() frees the slot, and then answer reads
              // it.
              auto result = std::make_shared<std::optional<Resumed>>();
              once(
                  [this, draft_id, from_table_id, park_in_hand, approval, result](frame::Done end) {
                    switch_to(draft_id, from_table_id, approval, park_in_hand,
                              [result, end](std::optional<Resumed> resumed) {
                                *result = std::move(resumed);
                                end();
                              });
                  },
                  [answer, result] { answer(*result); });
            });
}

void HeldOrders::switch_to(const QString& draft_id, const std::optional<QString>& from_table_id,
                           const std::optional<core_bridge::ApprovalView>& approval, bool park_in_hand,
                           std::function<void(std::optional<Resumed>)> done) {
  const auto find = [this, draft_id]() -> std::optional<core_bridge::DraftView> {
    for (const core_bridge::DraftView& d : drafts_) {
      if (d.id == draft_id) return d;
    }
    return std::nullopt;
  };
  const auto go = [this, draft_id, from_table_id, approval, park_in_hand,
                   done](std::optional<core_bridge::DraftView> held) {
    if (held && held->resumed_elsewhere) {
      order_.show_toast(order_.tr(QStringLiteral("tables.locked")), QStringLiteral("lock"), QStringLiteral("warning"));
      return done(std::nullopt);
    }
    // An order without a table, or one still not listed after the re-read, targets the walk-in
    // cart.
    const std::optional<QString> target_table = held ? held->table_id : std::nullopt;
    CartNotifier* from = order_.cart_of(from_table_id);
    CartNotifier* target = order_.cart_of(target_table);
    // Leaving the walk-in cart for an order on t2 with park_in_hand false sends none here, but
    // still the header of t2's cart as the record after it.
    const std::optional<core_bridge::HeldParkInput> park_active =
        park_in_hand ? std::optional(park_record(from)) : std::nullopt;
    frame::when(
        api::switch_to_draft(order_.core(), from_table_id, draft_id, park_active, park_record(target), approval), this,
        [this, from_table_id, done](Reply<core_bridge::DraftSwitchView> r) {
          if (auto error = frame::failure_of(r)) {
            order_.fail(*error);
            return load([done] { done(std::nullopt); });
          }
          const core_bridge::DraftSwitchView switched = r.value();
          if (switched.table_dropped) {
            order_.show_toast(order_.tr(QStringLiteral("tables.taken")), QStringLiteral("table"),
                              QStringLiteral("warning"));
          }
          // Success is answered once the re-reads below have ended. Each part is taken before the
          // seal.
          frame::Join all([this, done, table = switched.table_id] {
            emit order_.shellRefreshRequested();
            done(Resumed{table});
          });
          order_.cart_of(from_table_id)->load(all.part());
          // Keeps one cart from being read twice: an order resumed from t2 that lands on t2 reads
          // it once, while walk-in to t2 reads both.
          if (switched.table_id != from_table_id) order_.cart_of(switched.table_id)->load(all.part());
          load(all.part());
          order_.facts()->load_floor(while_alive(this, all.part()));
          all.seal();
        });
  };
  if (std::optional<core_bridge::DraftView> held = find()) return go(std::move(held));
  // The second look-up uses the list as re-read, and go accepts none as well, so there is only one
  // extra read.
  load([go, find] { go(find()); });
}

void HeldOrders::discard(const QString& draft_id, const ApprovalAsker& asker, frame::Done done) {
  clear_act(QStringLiteral("discard"), draft_id, asker,
            [this, draft_id, done](std::optional<core_bridge::ApprovalView> approval, bool ok) {
              if (!ok) return finish(done);
              frame::when(api::discard_draft(order_.core(), draft_id, approval), this, [this, done](Reply<Unit> r) {
                if (auto error = frame::failure_of(r)) order_.fail(*error);
                frame::Join both(done);
                load(both.part());
                order_.facts()->load_floor(while_alive(this, both.part()));
                both.seal();
              });
            });
}

void HeldOrders::rename(const QString& draft_id, const QString& name, frame::Done done) {
  frame::when(api::rename_draft(order_.core(), draft_id, name), this, [this, done = std::move(done)](Reply<Unit> r) {
    if (auto error = frame::failure_of(r)) {
      order_.fail(*error);
      return finish(done);
    }
    load(done);
  });
}

void HeldOrders::assign_table(const QString& draft_id, const std::optional<QString>& table_id,
                              const std::optional<QString>& table_label, std::function<void(bool)> done) {
  frame::when(api::assign_draft_table(order_.core(), draft_id, table_id), this,
              [this, table_label, done = std::move(done)](Reply<Unit> r) {
                if (auto error = frame::failure_of(r)) {
                  order_.show_toast(order_.error_text(*error), QStringLiteral("table"), QStringLiteral("warning"));
                  if (done) done(false);
                  return;
                }
                frame::Join both([this, table_label, done] {
                  // The toast hangs on table_label, not on the table id: a label of 4 fills
                  // {table}, and a caller that passes none gets no toast. It and done(true) wait
                  // for both re-reads.
                  if (table_label) {
                    order_.show_toast(
                        order_.tr(QStringLiteral("drafts.on_table")).replace(QLatin1String("{table}"), *table_label),
                        QStringLiteral("checkmark.circle"), QStringLiteral("success"));
                  }
                  if (done) done(true);
                });
                load(both.part());
                order_.facts()->load_floor(while_alive(this, both.part()));
                both.seal();
              });
}

}  // namespace velto::ui::order
