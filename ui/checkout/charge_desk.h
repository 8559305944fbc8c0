// ChargeDesk: the charge flow as the shell's QML reaches it, one for a ready scope. `open` starts
// the flow's checkout of a target and hands back the sheet to bind; `close` lets the sheet go and,
// once its charge settled, `ended` brings the outcome ({orderId, queued, tableId, totalMinor}, or
// undefined when nothing was charged). The presentation: "dialog" on a tablet, "sheet" on a phone,
// "panel" under a side-panel host.
//
// After a sale the desk makes the done card's `DoneSaleNotifier` (`done`) and says `doneReady` once the
// asking screen has its outcome; the card or page binds to it until `doneEnded` brings its result
// ("cleared" or "notYet"). `closeDone` ends it from outside (a touch beside the top card).
//
//   target {kind: "cart", tableId, customerId} the walk-in cart (tableId null) or a table's, with the
//                                           customer on it (customerId null: none)
//          {kind: "bill", ticket, tableLabel} an open bill of the queue
//          {kind: "online", order}           an online order of the queue
#pragma once

#include <QObject>
#include <QSize>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

#include "checkout_deps.h"

// The types its properties and methods hand to QML, for its own meta-object (ui/CMakeLists.txt).
#ifdef VELTO_OWN_CHECKOUT
Q_MOC_INCLUDE("charge_sheet.h")
Q_MOC_INCLUDE("chit_preview.h")
Q_MOC_INCLUDE("done_sale.h")
Q_MOC_INCLUDE("receipt_paper.h")
#endif

namespace velto::ui::checkout {

class ChargeFlow;
class ChargeSheet;
class ChitPreview;
class DoneSaleNotifier;
class ReceiptPreview;
struct ChargeOutcome;

class ChargeDesk : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the ready scope")
  // The last done card's sale; null before the first sale, kept (ended) until the next one.
  Q_PROPERTY(velto::ui::checkout::DoneSaleNotifier* done READ done NOTIFY doneReady)
 public:
  ChargeDesk(CheckoutDeps deps, ChargeReads reads, QObject* parent = nullptr);
  ~ChargeDesk() override;

  // The sheet of the new checkout, or null for a target that is not one.
  Q_INVOKABLE velto::ui::checkout::ChargeSheet* open(const QVariantMap& target);
  Q_INVOKABLE void close();
  Q_INVOKABLE void closeDone();
  // A receipt preview's printing over this scope's printer (owned by the caller).
  Q_INVOKABLE velto::ui::checkout::ReceiptPreview* receiptPreview();
  // A kitchen chit preview's sends over this scope's printer (owned by the caller).
  Q_INVOKABLE velto::ui::checkout::ChitPreview* chitPreview();
  Q_INVOKABLE QString presentation(bool tablet, bool hasPanelHost) const;
  Q_INVOKABLE QSize dialogSize(QSize screen, int keyboardHeight) const;
  void own_till_changed(const std::optional<QString>& till_id);
  ChargeSheet* sheet() const { return sheet_; }
  DoneSaleNotifier* done() const { return done_; }

 signals:
  void ended(const QVariant& outcome);
  void doneReady();
  void doneEnded(const QString& result);

 private:
  void show_done(const ChargeOutcome& outcome);

  CheckoutDeps deps_;
  std::unique_ptr<ChargeFlow> flow_;
  ChargeSheet* sheet_ = nullptr;
  // The last done card's sale stays (ended) until the next one: a leaving card binds to it.
  DoneSaleNotifier* done_ = nullptr;
  ChargeSheet* retired_ = nullptr;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace velto::ui::checkout
