// DoneSaleNotifier: what the done card and the done page share after a charge: the print line (the
// charge's print, then each reprint), the 6 s auto-close and what holds it open, the watch for a
// queued sale reaching the service (on the sync tick), the reprint and the table's clearing.
//
// | auto-close                     | when                                                       |
// |--------------------------------|------------------------------------------------------------|
// | 6 s on the frame's timers      | no table to clear and the print neither failed nor found   |
// |                                | no printer; a print ending meanwhile restarts the 6 s      |
// | none                           | a table waits, the print failed or found no printer, or    |
// |                                | the cashier touched the card (`hold_open`)                 |
//
// A failed clearing shows its reason ("err.generic" for a fault of the bridge) and enables the
// button again. Results that come after `finished` are dropped. GUI thread only.
//
// A sale the core still holds to send reads "Queued" (`queued`) at once when the core's sync status
// says it is offline at the charge (or cannot be read). Online it is being sent: it reads as a sale
// until the first of the status saying offline or a send failed for good (read again on each sync
// tick and connectivity pulse), or `kSendGrace` on the frame's timers without the service's
// answer; an answer in time never shows it queued. A bill's settlement held after the core waited
// for the service (one without a local order id) reads "Queued" at once.
#pragma once

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "checkout_notifier.h"
#include "chit_printing.h"
#include "loyalty_award.h"
#include "points_given.h"
#include "view_hold.h"
#include "core_bridge/ui_text.h"
#include "frame/providers.h"
#include "frame/timer_source.h"

namespace velto::ui::checkout {

enum class DoneCardResult { cleared, notYet };

// "Add points" is offered for a sale the branch's loyalty programme can take: one with an order id
// or a local order id, made while the programme was on.
bool offers_points(const ChargeOutcome& outcome);
// The sale the award sheet gives points for: the local order id only without the order's id.
LoyaltyAwardSheet::Sale award_sale_of(const ChargeOutcome& outcome);

// What the done card and the done page bind to: the headline's reference, the amounts, the print
// line's state ("idle", "printing", "printed", "failed", "noPrinter"), the receipt's notices (one
// a line), the table to clear and why its last clearing failed.
class DoneSaleNotifier : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the charge desk")
  // True while the card reads "Queued": the core holds the sale, offline or its send failed or ran late.
  Q_PROPERTY(bool queued READ queued NOTIFY changed)
  // The headline's reference after "Sale" or "Queued" ("#A1B2", "#1042"); see sale_ref below.
  Q_PROPERTY(QString saleRef READ sale_ref NOTIFY changed)
  // The sale's total in minor units as the card shows it; fixed once made.
  Q_PROPERTY(qint64 totalMinor READ total_minor CONSTANT)
  // The sale's currency code ("EGP"); fixed once made.
  Q_PROPERTY(QString currency READ currency CONSTANT)
  // What the sale was paid with ("Cash", "Cash + Card"); fixed once made.
  Q_PROPERTY(QString paymentLabel READ payment_label CONSTANT)
  // The change handed back in minor units for a cash sale; 0 for any other.
  Q_PROPERTY(qint64 changeMinor READ change_minor CONSTANT)
  // The print line: "idle", "printing", "printed", "failed" or "noPrinter", the latest job's.
  Q_PROPERTY(QString printState READ print_state_text NOTIFY changed)
  // True once the sale's receipt is held (the charge's, or read once a queued sale was sent).
  Q_PROPERTY(bool hasReceipt READ has_receipt NOTIFY changed)
  // The receipt's loyalty and staff notices, one a line; "" when there are none.
  Q_PROPERTY(QString notices READ notices NOTIFY changed)
  // True when the sale was a table's, which waits to be cleared.
  Q_PROPERTY(bool hasTable READ has_table CONSTANT)
  // That table's label as staff know it ("T4"); "" for a sale without a table.
  Q_PROPERTY(QString tableLabel READ table_label CONSTANT)
  // True while the table's clearing is with the core; the button waits meanwhile.
  Q_PROPERTY(bool clearing READ clearing NOTIFY changed)
  // Why the last clearing failed (a UiText); undefined when it did not.
  Q_PROPERTY(QVariant clearError READ clear_error_value NOTIFY changed)
  // "Add points": whether the sale can take loyalty points (none once they went on).
  Q_PROPERTY(bool canAddPoints READ can_add_points NOTIFY changed)
 public:
  static constexpr std::chrono::milliseconds kAutoClose{6000};
  // How long a sale sent while online may wait for the service's answer before it reads "Queued".
  static constexpr std::chrono::milliseconds kSendGrace{3000};
  struct Deps {
    core_bridge::CoreHandle core;
    frame::TimerSource* timers = nullptr;
    std::shared_ptr<ReceiptPrinter> printer;
    frame::TickNotifier* sync_tick = nullptr;
    frame::TickNotifier* connectivity_pulse = nullptr;
    // The scope's sales given points: the sale's own points are offered once.
    PointsGiven* points = nullptr;
  };
  // `print_job`: the charge's print still running, if any.
  DoneSaleNotifier(Deps deps, ChargeOutcome outcome, PrintState print, std::optional<QFuture<PrintState>> print_job,
           QObject* parent = nullptr);
  ~DoneSaleNotifier() override;

  PrintState print_state() const { return print_; }
  // Whether the card says "Queued" (see above); `pending` whether the core still holds the sale.
  bool queued() const { return queued_ && shown_queued_; }
  bool pending() const { return queued_; }
  bool clearing() const { return clearing_; }
  const std::optional<core_bridge::UiText>& clear_error() const { return clear_error_; }
  const std::optional<core_bridge::ReceiptView>& receipt() const { return receipt_; }
  bool auto_close_pending() const { return dismiss_ != 0; }
  // The text after "Sale" or "Queued": "#" and the order's reference; while queued "#" and the
  // first 8 characters of the local id (nothing, not "#" alone, without one: a bill's settlement);
  // else "#" and the order number; else the display number.
  QString sale_ref() const;

  const ChargeOutcome& outcome() const { return outcome_; }
  qint64 total_minor() const { return outcome_.total_minor; }
  const QString& currency() const { return outcome_.currency; }
  const QString& payment_label() const { return outcome_.payment_label; }
  // The change handed back: a cash sale's, else 0.
  qint64 change_minor() const { return outcome_.is_cash ? std::max<qint64>(0, outcome_.change_minor) : 0; }
  QString print_state_text() const { return print_state_name(print_); }
  bool has_receipt() const { return receipt_.has_value(); }
  QString notices() const;
  bool has_table() const { return outcome_.table_id.has_value(); }
  QString table_label() const { return outcome_.table_label.value_or(QString()); }
  QVariant clear_error_value() const;
  bool can_add_points() const {
    return offers_points(outcome_) && !(deps_.points && deps_.points->given(outcome_.order_id, outcome_.local_order_id));
  }

  // A card or page reading this sale keeps it once its desk lets it go (`ViewHold`): from then on
  // the sale ends quietly (no auto-close, no sync watch, no result) and the view shows it as it
  // stood until the view goes.
  Q_INVOKABLE void viewedBy(QObject* view) { hold_.viewed_by(view); }
  void let_go();

  // A touch anywhere on the card: no auto-close from now on.
  Q_INVOKABLE void holdOpen() { hold_open(); }
  Q_INVOKABLE void reprint();
  Q_INVOKABLE void clearTable() { clear_table(); }
  // "Add points": the card stays open, and the award sheet for this sale (owned by the sale; null
  // when the sale cannot take points) awards a member attached at checkout at once.
  Q_INVOKABLE velto::ui::checkout::LoyaltyAwardSheet* newAwardSheet();
  // "New sale", "Not yet" and a card put away by a touch outside it.
  Q_INVOKABLE void close() { finish(DoneCardResult::notYet); }
  void hold_open();
  void clear_table();

 signals:
  void changed();
  void finished(velto::ui::checkout::DoneCardResult result);

 private:
  void arm_dismiss();
  void check_synced();
  void watch_sending();
  void read_send_state();
  void end_send_watch();
  void show_queued();
  void finish(DoneCardResult result);

  Deps deps_;
  ChargeOutcome outcome_;
  PrintState print_;
  bool queued_;  // the core still holds the sale to send
  bool shown_queued_ = true;
  quint32 dead_at_charge_ = 0;
  std::uint64_t grace_ = 0;
  QMetaObject::Connection pulse_link_, tick_link_;
  std::optional<core_bridge::ReceiptView> receipt_;
  bool clearing_ = false, checking_ = false, done_ = false;
  std::optional<core_bridge::UiText> clear_error_;
  std::uint64_t dismiss_ = 0;
  QMetaObject::Connection sync_link_;
  ViewHold hold_{this};
};

}  // namespace velto::ui::checkout
