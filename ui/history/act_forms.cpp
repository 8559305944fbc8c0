/*
 * Takes the refund and void sheets from their entries to a sent act. A confirm checks the entries
 * locally, then passes a continuation to the shared decision step, which refuses, goes on at once
 * or waits for a manager's approval. The continuation marks the act as sent and calls the core,
 * and both acts end in the same finish step. Callbacks hold the form through a QPointer, because
 * the sheet can be gone before an answer comes. The refund side also tracks where its amount came
 * from, which decides whether a late read of the sale's refunds may replace it.
 */
#include "history/act_forms.h"

#include <algorithm>

#include "core_bridge/gen/stubs.h"
#include "frame/calls.h"
#include "history/refund_form.h"
#include "history/void_form.h"

namespace velto::ui::history {

using core_bridge::ApprovalView;
using core_bridge::OrderSummaryView;
using core_bridge::Reply;
using core_bridge::UiText;
using core_bridge::Unit;
using core_bridge::VeltoError;
namespace api = core_bridge::api;

// The word is what the form stores and sends, the key what the chip shows. The word "other" is
// also compared in reason_ready, so renaming it here alone would drop the note requirement.
QList<ReasonChoice> refund_reasons() {
  return {{QStringLiteral("customer"), QStringLiteral("history.refund_reason_customer")},
          {QStringLiteral("wrong_order"), QStringLiteral("history.refund_reason_wrong")},
          {QStringLiteral("quality"), QStringLiteral("history.refund_reason_quality")},
          {QStringLiteral("overcharged"), QStringLiteral("history.refund_reason_overcharged")},
          {QStringLiteral("other"), QStringLiteral("history.refund_reason_other")}};
}

QList<ReasonChoice> void_reasons() {
  return {{QStringLiteral("mistake"), QStringLiteral("void.reason_mistake")},
          {QStringLiteral("customer"), QStringLiteral("void.reason_customer")},
          {QStringLiteral("quality"), QStringLiteral("void.reason_quality")},
          {QStringLiteral("other"), QStringLiteral("void.reason_other")}};
}

ActForm::ActForm(core_bridge::CoreHandle core, Sale sale, frame::SharedState* shared, AskManager ask,
                 QObject* parent)
    : QObject(parent), core_(std::move(core)), sale_(std::move(sale)), shared_(shared), ask_(std::move(ask)) {}

// Ignored while a send is under way, so the entries on the sheet stay those of the act being sent.
void ActForm::setReason(const QString& reason) {
  if (busy_) return;
  reason_ = reason;
  error_.reset();
  emit changed();
}

// Setting closed_ makes a manager's answer that comes later a no-op. The result stays true after a
// failed send too, because finish leaves sent_ set.
bool ActForm::close() {
  closed_ = true;
  return sent_;
}

void ActForm::set_error(std::optional<UiText> error) {
  error_ = std::move(error);
  emit changed();
}

// A blank note becomes nullopt rather than an empty string, so the reason check and the send agree
// on what counts as no note: "  cold  " gives "cold", "  " gives none.
std::optional<QString> ActForm::trimmed_note() const {
  const QString note = note_.trimmed();
  return note.isEmpty() ? std::nullopt : std::optional<QString>(note);
}

bool ActForm::reason_ready() {
  if (reason_.isEmpty()) {
    set_error(UiText::of_key(QStringLiteral("history.reason_required")));
    return false;
  }
  // The core refuses "other" without a note; say so before asking anything.
  if (reason_ == u"other" && !trimmed_note()) {
    set_error(UiText::of_key(QStringLiteral("history.reason_note_required")));
    return false;
  }
  return true;
}

// The decision call returns its answer directly, so when no approval is needed `go` runs before
// this method returns. With an approval it runs later, from the prompt's answer.
void ActForm::decide(const QString& act, std::optional<qint64> amount,
                     std::function<void(std::optional<ApprovalView>)> go) {
  const auto decision = api::decide_order_act(core_, act, sale_.id, amount);
  if (!decision.ok()) {
    // A failed reply may carry no error object, so there is a generic text to fall back on.
    set_error(decision.error() ? UiText::of_error(*decision.error()) : UiText::of_key(QStringLiteral("err.generic")));
    return;
  }
  const core_bridge::ActDecisionView& d = decision.value();
  if (d.decision == u"deny") {
    // The core's reason is ready-made text, not a translation key, hence the literal.
    set_error(UiText::of_literal(d.reason));
    return;
  }
  if (d.decision != u"needs_approval") {
    go(std::nullopt);
    return;
  }
  // Calling an empty std::function would throw.
  if (!ask_) return;
  ask_(ManagerAsk{act, d.reason, amount, sale_.id, {}},
       [self = QPointer<ActForm>(this), go](const std::optional<ApprovalView>& approval) {
         // Dismissed: the sheet stays as it was.
         if (!self || !approval || self->closed_) return;
         go(approval);
       });
}

// Runs before the core call is made, so a close during the call already answers true.
void ActForm::send_started() {
  busy_ = true;
  sent_ = true;
  error_.reset();
  emit changed();
}

void ActForm::finish(const Reply<Unit>& reply) {
  if (reply.ok()) {
    // shared_ is null when the form was made without shared state or that object has been
    // destroyed.
    if (shared_) shared_->ticks()->drawer()->bump();
    // busy_ stays set after a success, so another confirm on the same form does nothing. Nothing
    // touches the form after this signal, whose handlers may destroy it.
    emit done();
    return;
  }
  const VeltoError* error = reply.error();
  if (error && error->kind == VeltoError::Kind::Unauthenticated && shared_) shared_->reauth_request()->bump();
  // Releasing busy_ on failure lets the user correct the entries and confirm again.
  busy_ = false;
  error_ = error ? UiText::of_error(*error) : UiText::of_key(QStringLiteral("err.generic"));
  emit changed();
}

RefundForm::RefundForm(core_bridge::CoreHandle core, Sale sale,
                       const std::optional<core_bridge::OrderRefundsView>& refunds, frame::SharedState* shared,
                       AskManager ask, QObject* parent)
    : ActForm(std::move(core), std::move(sale), shared, std::move(ask), parent) {
  // A sale of several legs starts on the leg it was paid with first ("Cash + Card": cash).
  const QString paid_with = sale_.payment_legs.isEmpty() ? sale_.payment_method : sale_.payment_legs.front();
  // If the plan fails, method_ stays unset and confirm stops at the method check until one is
  // picked. The body reads sale_, not the parameter, which was moved from in the initializer list.
  const auto plan = api::refund_method_plan(core_, paid_with, sale_.created_at);
  if (plan.ok()) {
    plan_ = plan.value();
    method_ = plan_->default_method;
  }
  // Must come before cap() and start_basis(), which depend on remaining_. Refunds of another sale
  // are ignored.
  if (refunds && refunds->order_id == sale_.id) remaining_ = refunds->refundable_remaining_minor;
  // What is left to refund, the whole sale while its refunds are not known.
  amount_ = cap();
  basis_ = start_basis();
  frame::when(api::refundable_line_shares(core_, sale_.id),
              [self = QPointer<RefundForm>(this)](Reply<QList<core_bridge::RefundableLineShare>> reply) {
              // On a failed reply lines_ stays unset, so the form still works by amount, without
              // lines to pick.
              if (!self || !reply.ok()) return;
              QList<core_bridge::RefundableLineView> lines;
              self->left_.clear();
              for (const core_bridge::RefundableLineShare& share : reply.value()) {
                lines.append(share.line);
                self->left_.insert(share.line.order_item_id, share.left_amount_minor);
              }
              self->lines_ = std::move(lines);
              emit self->changed();
            });
}

void RefundForm::take_refunds(const std::optional<core_bridge::OrderRefundsView>& refunds) {
  // The first matching read wins and later ones are dropped. A read that comes during a send is
  // dropped as well, so the amount shown stays the one being sent.
  if (remaining_ || busy_ || !refunds || refunds->order_id != sale_.id) return;
  remaining_ = refunds->refundable_remaining_minor;
  // An amount still at its start follows what is left; one chosen or typed stays.
  if (basis_ == Basis::whole) {
    amount_ = cap();
    basis_ = start_basis();
  } else if (basis_ == Basis::items) {
    amount_ = std::min(picked_worth(), cap());
  }
  emit changed();
}

RefundForm::Basis RefundForm::start_basis() const {
  // With a total of 5000, a remaining 3000 gives left, while 5000 or an unknown remainder gives
  // whole.
  return remaining_ && *remaining_ != sale_.total_minor ? Basis::left : Basis::whole;
}

QString RefundForm::amount_basis() const {
  switch (basis_) {
    case Basis::whole: return QStringLiteral("history.refund_amount_whole");
    case Basis::left: return QStringLiteral("history.refund_amount_left");
    case Basis::items: return QStringLiteral("history.refund_amount_items");
    case Basis::typed: break;
  }
  return {};
}

void RefundForm::setAmount(qint64 amount) {
  // Writing back the same value keeps the basis, so an input that merely echoes the amount does
  // not turn it into a typed one.
  if (amount != amount_) {
    amount_ = amount;
    basis_ = Basis::typed;
  }
  error_.reset();
  emit changed();
}

// Gives 0 until the lines have loaded, and a pick whose id matches no line adds nothing. The
// result is not capped; callers do that.
qint64 RefundForm::picked_worth() const {
  if (!lines_) return 0;
  qint64 sum = 0;
  for (const auto& p : picks_) {
    for (const auto& line : *lines_) {
      if (line.order_item_id != p.order_item_id) continue;
      // What the guest paid for the units (the line's share of what the sale charged): the last
      // of the line's units takes what the line has left, so a line given back whole, at once or
      // unit by unit, gives back exactly what it paid.
      const qint64 quantity = p.quantity;
      const qint64 left = left_.value(line.order_item_id);
      // With a unit of 3333, 3 refundable and 10000 left, one unit gives 3333, two give 6666, and
      // three give 10000 instead of 9999.
      sum += quantity >= line.refundable_quantity ? left : std::min(line.unit_amount_minor * quantity, left);
    }
  }
  return sum;
}

void RefundForm::setMethod(const QString& method) {
  if (busy_) return;
  method_ = method;
  error_.reset();
  emit changed();
}

QVariant RefundForm::qml_lines() const {
  // An invalid QVariant means the lines are not loaded; an empty list means they loaded and there
  // are none.
  if (!lines_) return {};
  QVariantList out;
  for (const auto& line : *lines_) out.append(QVariant::fromValue(line));
  return out;
}

QVariantMap RefundForm::qml_picks() const {
  QVariantMap out;
  for (const auto& p : picks_) out.insert(p.order_item_id, p.quantity);
  return out;
}

// The quantity is the new total for the line, not a step, and 0 or less removes the pick. Each
// line therefore has at most one entry in picks_.
void RefundForm::pick(const QString& line_id, int quantity) {
  if (busy_) return;
  const auto at = std::find_if(picks_.begin(), picks_.end(), [&](const auto& p) { return p.order_item_id == line_id; });
  if (quantity > 0) {
    if (at != picks_.end()) {
      at->quantity = static_cast<quint32>(quantity);
    } else {
      picks_.append({line_id, static_cast<quint32>(quantity)});
    }
  } else if (at != picks_.end()) {
    picks_.erase(at);
  }
  if (!picks_.isEmpty()) {
    const qint64 worth = picked_worth();
    amount_ = std::min(worth, cap());
    // Picks worth 3200 against a cap of 3000 give 3000, which is no longer what the items paid, so
    // the basis names what is left instead.
    basis_ = worth > cap() ? Basis::left : Basis::items;
  } else {
    // No item chosen: back to where the sheet started, what is left to refund.
    amount_ = cap();
    basis_ = start_basis();
  }
  error_.reset();
  emit changed();
}

void RefundForm::confirm() {
  if (busy_) return;
  // Copied once, so the checks, the manager's approval and the send all use the same figure even
  // if amount_ changes while the prompt is open.
  const qint64 amount = amount_;
  if (amount <= 0) return;
  if (!reason_ready()) return;
  if (!method_ || method_->isEmpty()) {
    set_error(UiText::of_key(QStringLiteral("history.refund_method_pick")));
    return;
  }
  if (cap() < amount) {
    set_error(UiText::of_key(QStringLiteral("history.refund_over")));
    return;
  }
  decide(QStringLiteral("refunds.create"), amount, [self = QPointer<RefundForm>(this), amount](auto approval) {
    if (!self) return;
    self->send_started();
    // The method is dereferenced on the strength of the check above; setMethod replaces the value
    // but cannot unset it.
    frame::when(api::refund_order_lines_approved(self->core_, self->sale_.id, amount, *self->method_, self->reason_,
                                     self->trimmed_note(), self->picks_, approval), [self](Reply<Unit> reply) {
          if (self) self->finish(reply);
        });
  });
}

VoidForm::VoidForm(core_bridge::CoreHandle core, Sale sale, frame::SharedState* shared, AskManager ask,
                   QObject* parent)
    : ActForm(std::move(core), std::move(sale), shared, std::move(ask), parent) {}

void VoidForm::confirm() {
  if (busy_) return;
  if (!reason_ready()) return;
  // A void covers the whole sale, so the decision and any approval carry no amount.
  decide(QStringLiteral("orders.void"), std::nullopt, [self = QPointer<VoidForm>(this)](auto approval) {
    if (!self) return;
    self->send_started();
    // A void always puts the sale's stock back.
    frame::when(api::void_order_approved(self->core_, self->sale_.id, self->reason_, self->trimmed_note(), true, approval),
                [self](Reply<Unit> reply) {
          if (self) self->finish(reply);
        });
  });
}

}  // namespace velto::ui::history
