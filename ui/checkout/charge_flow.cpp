/*
 * Works out how a charge is presented and sized, and holds the checkout model of the charge in
 * progress. `closed` moves that model into a continuation of its own settling, so a new charge can
 * open while the old one still runs.
 */
#include "checkout/charge_flow.h"
#include "frame/calls.h"

#include <algorithm>

namespace velto::ui::checkout {

ChargePresentation charge_presentation(bool tablet, bool has_panel_host) {
  if (has_panel_host) return ChargePresentation::panel;
  return tablet ? ChargePresentation::dialog : ChargePresentation::sheet;
}

bool done_as_page(bool has_panel_host) { return has_panel_host; }

QSize charge_dialog_size(QSize screen, int keyboard_height) {
  // On 700 x 600 with a 300 keyboard: width min(880, 652) = 652, `left` 300, height min(700, 276)
  // = 276.
  const int width = std::min(880, screen.width() - 48);
  const int left = std::max(0, screen.height() - std::max(0, keyboard_height));
  const int height = std::min(700, left * 92 / 100);
  return {std::max(0, width), std::max(0, height)};
}

ChargeFlow::ChargeFlow(CheckoutNotifier::Deps deps, Reads reads, QObject* parent)
    : QObject(parent), deps_(std::move(deps)), reads_(std::move(reads)) {}

ChargeFlow::~ChargeFlow() = default;

CheckoutNotifier* ChargeFlow::open(const ChargeTarget& target) {
  // The returned future is dropped, so a caller who wants that outcome has to call `closed` before
  // opening again.
  if (model_) closed();
  model_ = std::make_shared<CheckoutNotifier>(deps_);
  const auto* cart = std::get_if<CartTarget>(&target);
  // A bill, an online order or an unset reader counts as not dine-in.
  const bool dine_in = cart != nullptr && reads_.dine_in && reads_.dine_in(cart->cart_id);
  model_->start(target, dine_in, reads_.own_till ? reads_.own_till() : std::nullopt);
  return model_.get();
}

void ChargeFlow::own_till_changed(const std::optional<QString>& till_id) {
  if (model_) model_->set_till_id(till_id);
}

QFuture<std::optional<ChargeOutcome>> ChargeFlow::closed() {
  // The move leaves `model_` null, so a second call gets a finished, empty future.
  std::shared_ptr<CheckoutNotifier> model = std::move(model_);
  if (!model) return QtFuture::makeReadyFuture(std::optional<ChargeOutcome>());
  // The model lives in this continuation until its charge has settled.
  return frame::mapped(model->settled_outcome(), [model](std::optional<ChargeOutcome> outcome) { return outcome; });
}

}  // namespace velto::ui::checkout
