// The kitchen chit previews' sends (the cart's notes read the chit shown, `order::CartNotesNotifier`): one
// cart line's chit, or the whole cart's, printed, then the kitchen notes that went with it cleared
// from the cart. One send at a time per preview; the result
// is a toast (`toast_chit_print`). When the print went out but the notes could not be cleared, the
// button is ready again, the sent toast shows, then a warning that the notes were kept (so nobody
// sends the chit a second time to clear them). A send still running when the sheet goes finishes
// with its toasts, changing nothing else. GUI thread only.
#pragma once

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include "chit_printing.h"
#include "core_bridge/core_bridge.h"
#include "core_bridge/gen/records.h"

namespace velto::ui::checkout {

// The toast of a chit print's result; `sent_key` for a printed one.
void toast_chit_print(PrintState state, const QString& sent_key = QStringLiteral("printing.chit_sent"));

class ChitPreview : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the ready scope")
  // True while a chit send (print, then the notes' clearing) runs; the button waits meanwhile.
  Q_PROPERTY(bool printing READ printing NOTIFY changed)
 public:
  ChitPreview(core_bridge::CoreHandle core, std::shared_ptr<ReceiptPrinter> printer, frame::TimerSource* timers,
              QObject* parent = nullptr);
  ~ChitPreview() override;

  // A cartLineChit with its line key; a cartKitchenChit. `tableId` undefined: the walk-in cart.
  Q_INVOKABLE void printLine(const QVariant& chit, const QString& lineKey, const QVariant& tableId);
  Q_INVOKABLE void printCart(const QVariant& chit, const QVariant& tableId);
  QFuture<PrintState> print_line(const core_bridge::CartLineChit& chit, const QString& line_key,
                                 const std::optional<QString>& table_id);
  QFuture<PrintState> print_cart(const core_bridge::CartKitchenChit& chit, const std::optional<QString>& table_id);
  bool printing() const { return printing_; }

 signals:
  void changed();

 private:
  // After the print: on `printed` the notes cleared by `clear`, then the button and the toasts.
  QFuture<PrintState> after(QFuture<PrintState> printed, std::function<QFuture<core_bridge::Reply<core_bridge::Unit>>()> clear);

  core_bridge::CoreHandle core_;
  std::shared_ptr<ReceiptPrinter> printer_;
  frame::TimerSource* timers_;
  bool printing_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace velto::ui::checkout
