/*
 * Turns the map QML sends into a typed target, runs the charge through the flow and reports the
 * sale back. Closing a sheet moves it from `sheet_` to `retired_`, and its outcome arrives later
 * through the flow's future; only then does `ended` go out and, for a sale, the done card's
 * notifier get made. `alive_` is shared with each waiting continuation, so one that runs after the
 * desk is gone returns before it touches a member.
 */
#include "checkout/charge_desk.h"

#include <QQmlEngine>

#include <utility>

#include "checkout/charge_flow.h"
#include "checkout/charge_sheet.h"
#include "checkout/checkout_notifier.h"
#include "checkout/chit_preview.h"
#include "checkout/done_sale.h"
#include "checkout/loyalty_award.h"
#include "checkout/points_given.h"
#include "checkout/receipt_paper.h"
#include "frame/calls.h"

namespace velto::ui::checkout {

namespace cb = core_bridge;

namespace {

// The target of a desk's `open` map; none when the map names none.
std::optional<ChargeTarget> charge_target_of(const QVariantMap& target) {
  const QString kind = target.value(QStringLiteral("kind")).toString();
  if (kind == u"cart") {
    const QVariant table = target.value(QStringLiteral("tableId"));
    CartTarget cart;
    // A missing, null or empty id leaves `cart_id` unset, so null and "" both mean the walk-in
    // cart.
    if (table.isValid() && !table.isNull() && !table.toString().isEmpty()) cart.cart_id = table.toString();
    const QVariant customer = target.value(QStringLiteral("customerId"));
    if (customer.isValid() && !customer.isNull() && !customer.toString().isEmpty()) cart.customer_id = customer.toString();
    return cart;
  }
  if (kind == u"bill") {
    const QVariant ticket = target.value(QStringLiteral("ticket"));
    // Checked first because `value` would quietly give a default-constructed ticket for a map
    // without one.
    if (!ticket.canConvert<cb::TicketView>()) return std::nullopt;
    BillTarget bill{ticket.value<cb::TicketView>(), std::nullopt};
    const QString label = target.value(QStringLiteral("tableLabel")).toString();
    if (!label.isEmpty()) bill.table_label = label;
    return bill;
  }
  if (kind == u"online") {
    const QVariant order = target.value(QStringLiteral("order"));
    if (!order.canConvert<cb::DeliveryOrderView>()) return std::nullopt;
    return OnlineTarget{order.value<cb::DeliveryOrderView>()};
  }
  // An unknown or missing kind ends here; `open` then returns null and leaves a sheet already up
  // untouched.
  return std::nullopt;
}

QVariant outcome_map(const std::optional<ChargeOutcome>& outcome) {
  // An invalid QVariant reaches QML as undefined, which tells "nothing charged" from a sale whose
  // ids are unset.
  if (!outcome) return {};
  return QVariantMap{{QStringLiteral("orderId"), outcome->order_id ? QVariant(*outcome->order_id) : QVariant()},
                     {QStringLiteral("queued"), outcome->queued},
                     {QStringLiteral("tableId"), outcome->table_id ? QVariant(*outcome->table_id) : QVariant()},
                     {QStringLiteral("totalMinor"), outcome->total_minor}};
}

}  // namespace

// `deps_` is declared before `flow_`, so it is copied before the parameter is moved into the flow;
// swapping the two members would copy from a moved-from value.
ChargeDesk::ChargeDesk(CheckoutDeps deps, ChargeReads reads, QObject* parent)
    : QObject(parent), deps_(deps), flow_(std::make_unique<ChargeFlow>(std::move(deps), std::move(reads))) {}

QSize ChargeDesk::dialogSize(QSize screen, int keyboardHeight) const { return charge_dialog_size(screen, keyboardHeight); }

void ChargeDesk::own_till_changed(const std::optional<QString>& till_id) { flow_->own_till_changed(till_id); }

ChitPreview* ChargeDesk::chitPreview() {
  auto* preview = new ChitPreview(deps_.core, deps_.printer, deps_.timers);
  // The preview has no parent, so the JavaScript garbage collector is what frees it once QML drops
  // it.
  QQmlEngine::setObjectOwnership(preview, QQmlEngine::JavaScriptOwnership);
  return preview;
}

ReceiptPreview* ChargeDesk::receiptPreview() {
  auto* preview = new ReceiptPreview(deps_.core, deps_.printer, deps_.timers);
  QQmlEngine::setObjectOwnership(preview, QQmlEngine::JavaScriptOwnership);
  return preview;
}

// Members are destroyed only after this body, so the `let_go` calls run while the flow still
// exists.
ChargeDesk::~ChargeDesk() {
  *alive_ = false;
  // A dialog or sheet still standing keeps reading its sheet (which reads nothing once the flow's
  // models are gone) until it goes.
  if (retired_) retired_->let_go();
  if (sheet_) sheet_->let_go();
  // So does a done card or page still standing, with its sale.
  if (done_) done_->let_go();
}

ChargeSheet* ChargeDesk::open(const QVariantMap& target) {
  const std::optional<ChargeTarget> wanted = charge_target_of(target);
  if (!wanted) return nullptr;
  // Without this, `ChargeFlow::open` would close the old model itself and drop the future, and the
  // old charge's outcome would never reach `ended`.
  if (sheet_) close();
  sheet_ = new ChargeSheet(flow_->open(*wanted), this);
  return sheet_;
}

void ChargeDesk::close() {
  // A second close does nothing, so `ended` comes at most once for a sheet.
  if (!sheet_) return;
  // The closed sheet stays (reading nothing once its model is gone) until the next one opens: a
  // dialog still leaving binds to it for its last frames.
  if (retired_) retired_->let_go();
  // `sheet_` is cleared before `ended` goes out, so a handler that opens the next charge at once
  // finds no sheet to close.
  retired_ = std::exchange(sheet_, nullptr);
  std::shared_ptr<bool> alive = alive_;
  frame::when(flow_->closed(), this, [this, alive](std::optional<ChargeOutcome> outcome) {
    if (!*alive) return;
    emit ended(outcome_map(outcome));
    // The flag is read again because a handler of `ended` may have destroyed the desk.
    if (*alive && outcome) show_done(*outcome);
  });
}

void ChargeDesk::show_done(const ChargeOutcome& outcome) {
  if (done_) {
    // Closed while `done_` still points at it, so a `finished` emitted here passes the `made ==
    // done_` test below.
    done_->close();
    done_->let_go();
  }
  DoneSaleNotifier::Deps deps{deps_.core, deps_.timers, deps_.printer, deps_.shared ? deps_.shared->ticks()->sync() : nullptr,
                      deps_.shared ? deps_.shared->connectivity_pulse() : nullptr,
                      deps_.shared ? PointsGiven::of(*deps_.shared) : nullptr};
  done_ = new DoneSaleNotifier(std::move(deps), outcome, outcome.print_state, outcome.print_job, this);
  DoneSaleNotifier* made = done_;
  connect(made, &DoneSaleNotifier::finished, this, [this, made](DoneCardResult result) {
    // A replaced sale that finishes late no longer matches `done_`, so its result is not taken for
    // the current card's.
    if (made == done_) emit doneEnded(result == DoneCardResult::cleared ? QStringLiteral("cleared") : QStringLiteral("notYet"));
  });
  emit doneReady();
}

void ChargeDesk::closeDone() {
  if (done_) done_->close();
}

QString ChargeDesk::presentation(bool tablet, bool hasPanelHost) const {
  switch (charge_presentation(tablet, hasPanelHost)) {
    case ChargePresentation::dialog: return QStringLiteral("dialog");
    case ChargePresentation::sheet: return QStringLiteral("sheet");
    case ChargePresentation::panel: return QStringLiteral("panel");
  }
  // Only a value outside the enum gets here.
  return QStringLiteral("dialog");
}

}  // namespace velto::ui::checkout
