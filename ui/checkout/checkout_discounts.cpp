// CheckoutNotifier's discounts: the cart's (in the core's cart) and the bill's (chosen here, sent
// with the settlement). See checkout_notifier.h.
#include "checkout/checkout_notifier.h"
#include <QPromise>

#include "core_bridge/gen/stubs.h"
#include "frame/calls.h"

namespace velto::ui::checkout {

namespace api = core_bridge::api;
namespace cb = core_bridge;

// Keeps the discount of the sale being charged and prices the sale again when it changes. A cart's
// discount lives in the core: its id and details are read in chained calls, and only answers that
// match the current generation_ are written. A bill's discount is held here and turned into
// arguments by bill_discount_args(), so the decision and the approval are asked about the same id,
// kind and value. After a change the rewards (for a cart), the totals and the automatic leg are
// worked out again before changed() is emitted.
CheckoutNotifier::BillDiscountArgs CheckoutNotifier::bill_discount_args() const {
  if (!target_ || kind_of(*target_) != TargetKind::bill) return {};
  if (bill_discount_) return {bill_discount_->id, bill_discount_->dtype, bill_discount_->value};
  // Removing a discount differs from never touching it: a removal sends the kind "none" without id
  // or value, an untouched bill sends three empty arguments.
  if (bill_discount_cleared_) return {std::nullopt, QStringLiteral("none"), std::nullopt};
  return {};
}

// target_ must be set before this runs, since it is dereferenced without a check.
void CheckoutNotifier::load_discounts(quint64 generation) {
  QPointer<CheckoutNotifier> self(this);
  const cb::CoreHandle core = deps_.core;
  const auto* cart = std::get_if<CartTarget>(&*target_);
  const bool is_cart = cart != nullptr;
  // The walk-in cart has no id either, so is_cart, not cart_id, tells a cart from the other
  // targets.
  const std::optional<QString> cart_id = is_cart ? cart->cart_id : std::nullopt;
  // The QPointer turns null when the notifier is destroyed; the generation stops answers meant for
  // an earlier checkout.
  auto current = [self, generation] { return self && self->generation_ == generation; };
  // Quiet reads: a failure leaves no list (or no cart discount, or the programme off), with no message.
  // The programme is read for every target: an online order takes no member at checkout, but its
  // done card offers the points when the programme is on.
  frame::when(api::loyalty_settings(core), [=](const cb::Reply<cb::LoyaltyProgrammeView>& programme) {
    if (!current()) return;
    self->loyalty_enabled_ = programme.ok() && programme.value().enabled;
    self->loyalty_programme_name_ = programme.ok() ? programme.value().program_name.trimmed() : QString();
    emit self->changed();
  });
  frame::when(api::list_discounts(core), [=](const cb::Reply<QList<cb::DiscountView>>& list) {
    if (!current()) return;
    if (list.ok()) self->discounts_ = list.value();
    emit self->changed();
    if (!is_cart) return;
    // A failed list does not stop this chain. The id is written first, but changed() waits for the
    // details, so the two are announced together.
    frame::when(api::cart_discount_id(core, cart_id), [=](const cb::Reply<std::optional<QString>>& id) {
      if (!current()) return;
      self->cart_discount_id_ = id.ok() ? id.value() : std::nullopt;
      frame::when(api::cart_discount(core, cart_id), [=](const cb::Reply<cb::CartDiscountView>& d) {
        if (!current()) return;
        self->cart_discount_ = d.ok() ? std::optional<cb::CartDiscountView>(d.value()) : std::nullopt;
        emit self->changed();
      });
    });
  });
}

// A cart's discount is found by its id in discounts_, so there is none while the list is not
// loaded or does not hold that id.
std::optional<cb::DiscountView> CheckoutNotifier::picked_discount() const {
  if (!target_) return std::nullopt;
  switch (kind_of(*target_)) {
    case TargetKind::bill:
      return bill_discount_;
    case TargetKind::cart:
      if (!cart_discount_id_) return std::nullopt;
      for (const auto& d : discounts_) {
        if (d.id == *cart_discount_id_) return d;
      }
      return std::nullopt;
    case TargetKind::online:
      return std::nullopt;
  }
  return std::nullopt;
}

// The three reads run one after another and a failed one does not stop the next. Their replies are
// carried along by copy and written in one go at the end, so no half-updated state is announced.
QFuture<void> CheckoutNotifier::reload_cart_discount() {
  const auto* cart = target_ ? std::get_if<CartTarget>(&*target_) : nullptr;
  // Only a cart's discount lives in the core's cart: an online order or a bill has none to read,
  // and the walk-in cart's figures must never land on another target.
  if (cart == nullptr) return QtFuture::makeReadyFuture();
  QPointer<CheckoutNotifier> self(this);
  const cb::CoreHandle core = deps_.core;
  const std::optional<QString> cart_id = cart->cart_id;
  const quint64 generation = generation_;
  auto current = [self, generation] { return self && self->generation_ == generation; };
  // QPromise can only be moved, while the nested callbacks are copied, so they share it through a
  // pointer.
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  QFuture<void> out = promise->future();
  frame::when(api::cart_discount_id(core, cart_id), [=](const cb::Reply<std::optional<QString>>& id) {
    frame::when(api::cart_discount(core, cart_id), [=](const cb::Reply<cb::CartDiscountView>& d) {
      frame::when(api::cart_totals(core, cart_id), [=](const cb::Reply<cb::CartTotals>& totals) {
        if (current()) {
          self->cart_discount_id_ = id.ok() ? id.value() : std::nullopt;
          self->cart_discount_ = d.ok() ? std::optional<cb::CartDiscountView>(d.value()) : std::nullopt;
          if (totals.ok()) {
            self->summary_ = summary_of(totals.value());
            // The base is the cart's total without rewards. It must be set before
            // recompute_rewards(), which either returns to it or puts the rewarded totals in
            // summary_.
            self->base_summary_ = self->summary_;
            self->recompute_rewards();
          } else if (const cb::VeltoError* e = totals.error(); e && self->deps_.shared) {
            self->deps_.shared->connectivity_refresh()->report_error(*e);
          }
          self->recompute();
          self->refill_auto_leg();
          self->recompute();
          emit self->changed();
          // An empty std::function throws when called, hence the test.
          if (self->deps_.refresh_shell) self->deps_.refresh_shell();
        }
        // Finished even when the notifier is gone or a new checkout began, so whoever waits on the
        // future is released.
        promise->finish();
      });
    });
  });
  return out;
}

void CheckoutNotifier::set_bill_discount(const std::optional<cb::DiscountView>& preset) {
  if (!target_ || kind_of(*target_) != TargetKind::bill) return;
  bill_discount_ = preset;
  bill_discount_cleared_ = !preset.has_value();
  // An approval was given for the earlier id, kind and value, so it cannot stand for the new
  // choice.
  bill_discount_approval_.reset();
  error_.reset();
  recompute();  // the bill's total moves first
  refill_auto_leg();
  recompute();
  emit changed();
}

// Answers at once. None means either no bill or a failed call; the caller cannot tell which.
std::optional<cb::ActDecisionView> CheckoutNotifier::bill_discount_decision() const {
  const auto* bill = target_ ? std::get_if<BillTarget>(&*target_) : nullptr;
  if (bill == nullptr) return std::nullopt;
  const BillDiscountArgs d = bill_discount_args();
  const auto decision = api::decide_bill_discount(deps_.core, bill->ticket.id, d.id, d.kind, d.value);
  if (!decision.ok()) return std::nullopt;
  return decision.value();
}

// Only asks for the approval and stores nothing: the caller hands the answer to
// set_bill_discount_approval().
QFuture<cb::Reply<cb::ApprovalView>> CheckoutNotifier::approve_bill_discount(const QString& pin) const {
  const auto* bill = target_ ? std::get_if<BillTarget>(&*target_) : nullptr;
  if (bill == nullptr) {
    return QtFuture::makeReadyFuture(cb::Reply<cb::ApprovalView>::failed(
        cb::Fault{cb::Fault::Kind::disposed, QStringLiteral("no bill to approve"), {}}));
  }
  const BillDiscountArgs d = bill_discount_args();
  return api::approve_bill_discount(deps_.core, pin, bill->ticket.id, d.id, d.kind, d.value);
}

// Has to follow set_bill_discount(), which drops any approval held.
void CheckoutNotifier::set_bill_discount_approval(const cb::ApprovalView& approval) {
  if (!target_ || kind_of(*target_) != TargetKind::bill) return;
  bill_discount_approval_ = approval;
  emit changed();
}

// The reason is shown as it stands, not looked up as a message key; the next set_bill_discount()
// on a bill clears it.
void CheckoutNotifier::show_discount_refusal(const QString& reason) {
  error_ = cb::UiText::of_literal(reason);
  emit changed();
}

}  // namespace velto::ui::checkout
