/*
 * Makes a receipt preview on the terminal's printer and timers, or returns null without a shared
 * state, valid core or live timers.
 */
#include "till/till_printer.h"

#include <QQmlEngine>

namespace velto::ui::till {

checkout::ReceiptPreview* TillPrinter::receiptPreview(frame::SharedState* shared) {
  if (!shared || !shared->core().valid() || !timers_) return nullptr;
  auto* preview = new checkout::ReceiptPreview(shared->core(), printer_, timers_);
  // Made without a parent, the preview is left to the QML engine to delete.
  QQmlEngine::setObjectOwnership(preview, QQmlEngine::JavaScriptOwnership);
  return preview;
}

}  // namespace velto::ui::till
