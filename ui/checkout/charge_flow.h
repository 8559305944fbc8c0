// ChargeFlow: one charge from the sheet's opening to its sale. It makes one CheckoutNotifier for the
// flow, starts it on the target (the cart's dine-in choice and the shell's own open till read at
// that moment) and keeps it until the sheet has closed and any charge still running has settled,
// so a sheet closed while the core records the sale still hands its outcome on.
//
//   ChargeFlow flow(deps);
//   CheckoutNotifier* model = flow.open(CartTarget{});   // the sheet binds to it
//   ... the sheet closes ...
//   frame::when(flow.closed(), owner, [](std::optional<ChargeOutcome> sale) { ... });  // none: walked away
//
// Also the presentation rules of the opener: a tablet without a side-panel host gets the centred
// dialog, a phone the large sheet, a side-panel host a panel page; the done card follows the
// dialog and the sheet, the done page the panel page. GUI thread only.
#pragma once

#include <QFuture>
#include <QObject>
#include <QSize>

#include <functional>
#include <memory>
#include <optional>

#include "checkout_notifier.h"

namespace velto::ui::checkout {

enum class ChargePresentation { dialog, sheet, panel };
ChargePresentation charge_presentation(bool tablet, bool has_panel_host);
// The done card after the dialog and the sheet; the done page under a side-panel host.
bool done_as_page(bool has_panel_host);
// The dialog's size on a screen with the on-screen keyboard's height: at most 880 wide and 48 less
// than the screen; 92 % of the height the keyboard leaves, at most 700.
QSize charge_dialog_size(QSize screen, int keyboard_height);

class ChargeFlow : public QObject {
  Q_OBJECT
 public:
  using Reads = ChargeReads;
  ChargeFlow(CheckoutNotifier::Deps deps, Reads reads, QObject* parent = nullptr);
  ~ChargeFlow() override;

  // Starts the flow's checkout of `target` (a flow already open is closed first, its model kept
  // until its own charge settled).
  CheckoutNotifier* open(const ChargeTarget& target);
  // The sheet has closed: after the charge settled, its outcome (none when nothing was charged);
  // the model is let go then.
  QFuture<std::optional<ChargeOutcome>> closed();
  // The shell's own open till changed (opened or closed while the sheet is up).
  void own_till_changed(const std::optional<QString>& till_id);
  CheckoutNotifier* model() const { return model_.get(); }

 private:
  CheckoutNotifier::Deps deps_;
  Reads reads_;
  std::shared_ptr<CheckoutNotifier> model_;
};

}  // namespace velto::ui::checkout
