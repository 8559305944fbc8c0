// DoneSale: what the done card and the done page share after a charge: the print line (the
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
#pragma once

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

#include "checkout/checkout_model.h"
#include "checkout/chit_printing.h"
#include "core_bridge/ui_text.h"
#include "frame/providers.h"
#include "frame/timer_source.h"

namespace velto::ui::checkout {

enum class DoneCardResult { cleared, notYet };

class DoneSale : public QObject {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kAutoClose{6000};
  struct Deps {
    core_bridge::CoreHandle core;
    frame::TimerSource* timers = nullptr;
    std::shared_ptr<ReceiptPrinter> printer;
    frame::TickNotifier* sync_tick = nullptr;
  };
  // `print_job`: the charge's print still running, if any.
  DoneSale(Deps deps, ChargeOutcome outcome, PrintState print, std::optional<QFuture<PrintState>> print_job,
           QObject* parent = nullptr);
  ~DoneSale() override;

  PrintState print_state() const { return print_; }
  bool queued() const { return queued_; }
  bool clearing() const { return clearing_; }
  const std::optional<core_bridge::UiText>& clear_error() const { return clear_error_; }
  const std::optional<core_bridge::ReceiptView>& receipt() const { return receipt_; }
  bool auto_close_pending() const { return dismiss_ != 0; }
  // The text after "Sale" or "Queued": "#" and the order's reference; while queued "#" and the
  // first 8 characters of the local id; else "#" and the order number; else the display number.
  QString sale_ref() const;

  // A touch anywhere on the card: no auto-close from now on.
  void hold_open();
  void reprint();
  void clear_table();

 signals:
  void changed();
  void finished(velto::ui::checkout::DoneCardResult result);

 private:
  void arm_dismiss();
  void check_synced();
  void finish(DoneCardResult result);

  Deps deps_;
  ChargeOutcome outcome_;
  PrintState print_;
  bool queued_;
  std::optional<core_bridge::ReceiptView> receipt_;
  bool clearing_ = false, checking_ = false, done_ = false;
  std::optional<core_bridge::UiText> clear_error_;
  std::uint64_t dismiss_ = 0;
  QMetaObject::Connection sync_link_;
};

}  // namespace velto::ui::checkout
