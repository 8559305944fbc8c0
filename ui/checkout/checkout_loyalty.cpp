// CheckoutNotifier's loyalty member and rewards. See checkout_notifier.h.
#include <QPromise>

#include "checkout/checkout_notifier.h"
#include "core_bridge/gen/stubs.h"
#include "design_system/motion.h"
#include "frame/calls.h"

namespace velto::ui::checkout {

namespace api = core_bridge::api;
namespace cb = core_bridge;

// Attaches a loyalty member to the sale and keeps the rewards and the totals in step with them. A
// scan and the attached customer's own member both end in attach_member(), which allows one
// look-up at a time through loyalty_busy_ and ignores an answer from an earlier checkout. Ticking
// a reward or clearing the member changes the picks, after which recompute_rewards() derives the
// board, the redemptions and a cart's total, and recompute() must follow it.
QFuture<bool> CheckoutNotifier::scan_loyalty(const std::optional<QString>& phone, const std::optional<QString>& token) {
  if (loyalty_busy_ || !target_) return QtFuture::makeReadyFuture(false);
  return attach_member(api::loyalty_lookup(deps_.core, token, phone));
}

// Answers false without asking the core when a look-up runs, or when there is no customer or no
// member id on them.
QFuture<bool> CheckoutNotifier::use_customer_loyalty() {
  if (loyalty_busy_ || !customer_ || !customer_->member_id || customer_->member_id->isEmpty()) {
    return QtFuture::makeReadyFuture(false);
  }
  return attach_member(api::loyalty_refresh(deps_.core, *customer_->member_id));
}

// Only called when no look-up runs (the callers check before they ask the core).
QFuture<bool> CheckoutNotifier::attach_member(QFuture<cb::Reply<cb::LoyaltyScanView>> lookup) {
  const quint64 generation = generation_;
  loyalty_busy_ = true;
  loyalty_error_.reset();
  emit changed();
  auto promise = std::make_shared<QPromise<bool>>();
  promise->start();
  QFuture<bool> out = promise->future();
  QPointer<CheckoutNotifier> self(this);
  const auto alive = alive_;
  frame::when(lookup, [self, alive, generation, promise](const cb::Reply<cb::LoyaltyScanView>& reply) {
    // The result has to go in before finish(), since a finished promise takes no more results.
    auto answer = [&promise](bool attached) {
      promise->addResult(attached);
      promise->finish();
    };
    // Gone, or a new checkout began meanwhile: nothing is written.
    if (!*alive || !self || self->generation_ != generation) return answer(false);
    // A failure leaves the member, the picks and the customer as they were and sets only the
    // error.
    if (!reply.ok()) {
      if (const cb::VeltoError* e = reply.error(); e && self->deps_.shared) {
        self->deps_.shared->connectivity_refresh()->report_error(*e);
      }
      self->loyalty_error_ = reply.error() ? cb::UiText::of_error(*reply.error())
                                           : cb::UiText::of_key(QStringLiteral("err.generic"));
      self->loyalty_busy_ = false;
      emit self->changed();
      return answer(false);
    }
    const cb::LoyaltyScanView scan = reply.value();
    const auto owner = api::customer_for_member(self->deps_.core, scan.member.member_id);
    self->loyalty_scan_ = scan;
    // The picks were made for the member before, so a new scan starts with none.
    self->reward_picks_.clear();
    self->loyalty_error_.reset();
    // The member's customer replaces one picked by hand. A failed look-up counts as no customer.
    self->customer_ = owner.ok() ? owner.value() : std::nullopt;
    if (self->target_) self->remember_customer();
    Haptics::instance()->impact();
    self->loyalty_busy_ = false;
    self->recompute_rewards();
    self->recompute();
    emit self->changed();
    // Last, so whoever waits finds the new state already written.
    answer(true);
  });
  return out;
}

// Takes the customer off together with the member, also one who was picked by hand.
void CheckoutNotifier::clear_loyalty() {
  loyalty_scan_.reset();
  reward_picks_.clear();
  loyalty_error_.reset();
  const bool had_customer = customer_.has_value();
  customer_.reset();
  if (had_customer && target_) remember_customer();
  recompute_rewards();
  refill_auto_leg();
  recompute();
  emit changed();
}

void CheckoutNotifier::toggle_reward(int line_index) {
  // The index is cast to unsigned below, where -1 would become 4294967295.
  if (!loyalty_scan_ || line_index < 0) return;
  // The board's picks come before the raw ones, so a toggle starts from what the core last
  // accepted.
  const QList<cb::RewardPick> present = reward_board_ ? reward_board_->picks : reward_picks_;
  const auto next = api::toggle_reward(deps_.core, reward_lines_, *loyalty_scan_, present, quint32(line_index));
  if (!next.ok()) return;
  reward_picks_ = next.value();
  recompute_rewards();
  refill_auto_leg();
  recompute();
  emit changed();
}

void CheckoutNotifier::recompute_rewards() {
  if (!loyalty_scan_) {
    reward_board_.reset();
    redemptions_.clear();
  } else {
    const auto board = api::reward_board(deps_.core, reward_lines_, *loyalty_scan_, reward_picks_);
    reward_board_ = board.ok() ? std::optional<cb::RewardBoardView>(board.value()) : std::nullopt;
    const QList<cb::RewardPick> picks = reward_board_ ? reward_board_->picks : reward_picks_;
    const auto redeemed = api::reward_redemptions(deps_.core, reward_lines_, picks);
    redemptions_ = redeemed.ok() ? redeemed.value() : QList<cb::CheckoutRedemption>{};
  }
  // A cart's totals with its redemptions; the plain totals again without any.
  const auto* cart = target_ ? std::get_if<CartTarget>(&*target_) : nullptr;
  if (cart == nullptr || !loaded_) return;
  // Kept once, before rewards first change the total. With a base of 10000 and a rewarded total of
  // 8500, dropping the reward brings back 10000 without another read.
  if (!base_summary_) base_summary_ = summary_;
  if (redemptions_.isEmpty()) {
    summary_ = *base_summary_;
    return;
  }
  const auto with = api::cart_totals_with_rewards(deps_.core, cart->cart_id, redemptions_);
  if (with.ok()) summary_ = summary_of(with.value());
}

}  // namespace velto::ui::checkout
