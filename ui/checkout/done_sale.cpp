/*
 * Holds what the done card and page show of one sale after the charge, and decides when they
 * close. The constructor starts the auto-close and, for a queued sale, two watches: one rereads
 * the receipt on each sync tick until the sale is sent, the other decides when a sale that began
 * online must read as queued. Visible changes are announced through changed(). finish() reports
 * one result and sets done_, which late answers check before they touch anything; let_go() ends
 * the same work without a result.
 */
#include "checkout/done_sale.h"

#include "checkout/points_given.h"
#include "core_bridge/gen/stubs.h"
#include "design_system/motion.h"
#include "frame/calls.h"

namespace velto::ui::checkout {

namespace api = core_bridge::api;
namespace cb = core_bridge;

// Either id is enough, so points can be given for a sale that so far has just its local id.
bool offers_points(const ChargeOutcome& outcome) {
  return outcome.loyalty_enabled && (outcome.order_id.has_value() || outcome.local_order_id.has_value());
}

// The order id wins and the local id is passed only without it, so the award does not carry both.
// With order id "o-7" and a local id, the local one is left out.
LoyaltyAwardSheet::Sale award_sale_of(const ChargeOutcome& outcome) {
  return {outcome.created_at, outcome.order_id,
          outcome.order_id ? std::nullopt : outcome.local_order_id, outcome.loyalty_member_id};
}

// The outcome is moved into outcome_, so queued_ and receipt_ are read from the member, not from
// the emptied parameter. This needs outcome_ to be declared before them.
DoneSaleNotifier::DoneSaleNotifier(Deps deps, ChargeOutcome outcome, PrintState print, std::optional<QFuture<PrintState>> print_job,
                   QObject* parent)
    : QObject(parent),
      deps_(std::move(deps)),
      outcome_(std::move(outcome)),
      print_(print),
      queued_(outcome_.queued),
      receipt_(outcome_.receipt) {
  arm_dismiss();
  if (print_job) {
    QPointer<DoneSaleNotifier> self(this);
    // With a job that has already finished, this runs at once, inside the constructor. The
    // auto-close is armed before it, so dismiss_ can be read here.
    print_job->then(QtFuture::Launch::Sync, [self](PrintState state) {
      if (!self || self->done_ || self->print_ != PrintState::printing) return;
      self->print_ = state;
      // A running auto-close starts over when the print ends; after a failed print arm_dismiss()
      // stops it instead. A zero means the card is held open, and it stays so.
      if (self->dismiss_ != 0) self->arm_dismiss();
      emit self->changed();
    });
  }
  if (queued_ && deps_.sync_tick != nullptr) {
    sync_link_ = connect(deps_.sync_tick, &frame::TickNotifier::changed, this, &DoneSaleNotifier::check_synced);
  }
  if (queued_) watch_sending();
  if (deps_.points) connect(deps_.points, &PointsGiven::changed, this, &DoneSaleNotifier::changed);
}

DoneSaleNotifier::~DoneSaleNotifier() {
  disconnect(sync_link_);
  end_send_watch();
  if (dismiss_ != 0 && deps_.timers != nullptr) deps_.timers->cancel(dismiss_);
}

// Online at the charge, the sale is on its way: "Queued" only once it plainly is not. A bill's
// settlement comes back held only after the core waited for the service's answer (a queued one
// has no local id): it waits, and reads "Queued" at once.
void DoneSaleNotifier::watch_sending() {
  if (deps_.timers == nullptr || !outcome_.local_order_id) return;
  const cb::Reply<cb::SyncStatusView> status = api::sync_status(deps_.core);
  if (!status.ok() || !status.value().online) return;
  shown_queued_ = false;
  // The dead sales already there are the baseline, so older ones do not count against this sale:
  // with 2 at the charge, a later 2 changes nothing and a 3 shows it as queued.
  dead_at_charge_ = status.value().dead_count;
  if (deps_.connectivity_pulse != nullptr)
    pulse_link_ = connect(deps_.connectivity_pulse, &frame::TickNotifier::changed, this, &DoneSaleNotifier::read_send_state);
  if (deps_.sync_tick != nullptr)
    tick_link_ = connect(deps_.sync_tick, &frame::TickNotifier::changed, this, &DoneSaleNotifier::read_send_state);
  QPointer<DoneSaleNotifier> self(this);
  grace_ = deps_.timers->start(this, kSendGrace, [self] {
    if (!self) return;
    // The timer has fired, so its id is dropped before show_queued() ends the watch and would
    // cancel it.
    self->grace_ = 0;
    self->show_queued();
  });
}

// An unreadable status changes nothing: the grace decides.
void DoneSaleNotifier::read_send_state() {
  if (done_ || !queued_ || shown_queued_) return;
  const cb::Reply<cb::SyncStatusView> status = api::sync_status(deps_.core);
  // Going offline or one more dead sale ends the waiting early, without the rest of the grace.
  if (status.ok() && (!status.value().online || status.value().dead_count > dead_at_charge_)) show_queued();
}

void DoneSaleNotifier::end_send_watch() {
  disconnect(pulse_link_);
  disconnect(tick_link_);
  if (grace_ != 0 && deps_.timers != nullptr) deps_.timers->cancel(grace_);
  grace_ = 0;
}

void DoneSaleNotifier::show_queued() {
  end_send_watch();
  if (done_ || !queued_ || shown_queued_) return;
  shown_queued_ = true;
  emit changed();
}

// The sale's one number, as its receipt, the orders list and the till's range give it.
QString DoneSaleNotifier::sale_ref() const {
  // The first number found wins: the receipt's display number unless blank, its order reference,
  // the local id while queued, then the order number.
  if (receipt_ && receipt_->display_number && !receipt_->display_number->trimmed().isEmpty())
    return QLatin1Char('#') + *receipt_->display_number;
  if (receipt_ && !receipt_->order_ref.isEmpty()) return QLatin1Char('#') + receipt_->order_ref;
  // A queued bill's settlement has no local id yet: no reference, not a "#" standing alone.
  if (queued_) {
    // Eight characters are kept: "a1b2c3d4-e5f6-7788" gives "#a1b2c3d4".
    const QString id = outcome_.local_order_id.value_or(QString()).left(8);
    return id.isEmpty() ? QString() : QLatin1Char('#') + id;
  }
  if (outcome_.order_number) return QLatin1Char('#') + QString::number(*outcome_.order_number);
  return receipt_ && receipt_->display_number ? *receipt_->display_number : QString();
}

QString DoneSaleNotifier::notices() const {
  QStringList lines;
  if (receipt_ && receipt_->loyalty_notice && !receipt_->loyalty_notice->isEmpty()) lines << *receipt_->loyalty_notice;
  if (receipt_ && receipt_->staff_notice && !receipt_->staff_notice->isEmpty()) lines << *receipt_->staff_notice;
  return lines.join(QLatin1Char('\n'));
}

LoyaltyAwardSheet* DoneSaleNotifier::newAwardSheet() {
  if (!can_add_points()) return nullptr;
  // The card must not close itself while the award sheet is open over it.
  hold_open();
  LoyaltyAwardSheet::Sale sale = award_sale_of(outcome_);
  if (receipt_) sale.order_ref = receipt_->order_ref;
  auto* sheet = new LoyaltyAwardSheet(deps_.core, std::move(sale), this);
  sheet->set_points_given(deps_.points);
  return sheet;
}

QVariant DoneSaleNotifier::clear_error_value() const {
  return clear_error_ ? QVariant::fromValue(*clear_error_) : QVariant();
}

void DoneSaleNotifier::hold_open() {
  if (dismiss_ != 0 && deps_.timers != nullptr) deps_.timers->cancel(dismiss_);
  // Zero means that no auto-close is running. Later steps use it to tell a card held open from one
  // still counting.
  dismiss_ = 0;
}

void DoneSaleNotifier::arm_dismiss() {
  // Stopping the old timer first means that arming again restarts the full time and does not leave
  // two timers running.
  hold_open();
  // A table to clear or a print that did not come out needs someone to see it, so these sales wait
  // for a tap.
  if (outcome_.table_id || print_ == PrintState::failed || print_ == PrintState::noPrinter) return;
  if (deps_.timers == nullptr) return;
  QPointer<DoneSaleNotifier> self(this);
  dismiss_ = deps_.timers->start(this, kAutoClose, [self] {
    if (!self) return;
    self->dismiss_ = 0;
    self->finish(DoneCardResult::notYet);
  });
}

void DoneSaleNotifier::check_synced() {
  if (done_ || !queued_ || checking_ || !outcome_.local_order_id) return;
  // One read at a time: a tick that comes during a read is dropped. The answer resets the flag
  // before anything else, so after a failure or a still queued receipt the next tick tries again.
  checking_ = true;
  QPointer<DoneSaleNotifier> self(this);
  frame::when(api::order_receipt_view(deps_.core, *outcome_.local_order_id), this,
              [self](const cb::Reply<cb::ReceiptView>& read) {
        self->checking_ = false;
        if (self->done_ || !read.ok()) return;
        cb::ReceiptView receipt = read.value();
        if (receipt.queued_offline) return;
        // The staff notice from the charge is kept when the new receipt has none, so it does not
        // vanish from the card on a sync.
        if (!receipt.staff_notice && self->receipt_) receipt.staff_notice = self->receipt_->staff_notice;
        self->queued_ = false;
        self->receipt_ = std::move(receipt);
        // Points given before the service had the sale: Orders lists it by the service's reference.
        if (self->deps_.points && self->deps_.points->given(self->outcome_.order_id, self->outcome_.local_order_id)) {
          LoyaltyAwardSheet::Sale synced;
          synced.order_ref = self->receipt_->order_ref;
          self->deps_.points->mark(synced);
        }
        disconnect(self->sync_link_);
        self->end_send_watch();
        // The headline has just changed, so a running auto-close starts over; a card held open is
        // left alone.
        if (self->dismiss_ != 0) self->arm_dismiss();
        emit self->changed();
      });
}

void DoneSaleNotifier::reprint() {
  // let_go() clears the timers, so this also keeps a reprint from starting afterwards.
  if (!receipt_ || print_ == PrintState::printing || deps_.timers == nullptr) return;
  print_ = PrintState::printing;
  emit changed();
  QPointer<DoneSaleNotifier> self(this);
  frame::when_or(print_receipt_view(deps_.core, deps_.printer, *deps_.timers, *receipt_, false), this,
                 PrintState::failed, [self](PrintState state) {
        if (self->done_) return;
        self->print_ = state;
        emit self->changed();
      });
}

void DoneSaleNotifier::clear_table() {
  if (clearing_ || done_ || !outcome_.table_id) return;
  clearing_ = true;
  // The old error goes before the new try, so the banner does not stand there while the table is
  // being cleared again.
  clear_error_.reset();
  emit changed();
  QPointer<DoneSaleNotifier> self(this);
  frame::when(api::clear_table(deps_.core, *outcome_.table_id), this, [self](const cb::Reply<cb::Unit>& reply) {
        if (self->done_) return;
        if (reply.ok()) {
          Haptics::instance()->impact();
          // clearing_ stays set on success, since the sale ends here and the button is not needed
          // again.
          return self->finish(DoneCardResult::cleared);
        }
        // Every failure ends the clearing: the core's own words, else the generic text.
        self->clearing_ = false;
        const cb::VeltoError* error = reply.error();
        self->clear_error_ = error != nullptr ? cb::UiText::of_error(*error) : cb::UiText::of_key(QStringLiteral("err.generic"));
        emit self->changed();
      });
}

void DoneSaleNotifier::let_go() {
  if (hold_.let_go_done()) return;
  // Its desk's timers and printer may go before its view: nothing more starts from here.
  if (!done_) {
    // Set first, so answers still on their way are dropped. finished() is not emitted: nobody
    // chose a result.
    done_ = true;
    hold_open();
    disconnect(sync_link_);
    end_send_watch();
  }
  // Must come after the cancelling above, which goes through deps_.timers; cleared earlier, the
  // timers would keep running.
  deps_.timers = nullptr;
  hold_.let_go();
}

void DoneSaleNotifier::finish(DoneCardResult result) {
  if (done_) return;
  // Set before the signal, so the first result stands and a handler that calls back into finish()
  // gets no second one.
  done_ = true;
  hold_open();
  disconnect(sync_link_);
  end_send_watch();
  // Emitted last, after the timers and links are gone, since a handler may destroy this object.
  emit finished(result);
}

}  // namespace velto::ui::checkout
