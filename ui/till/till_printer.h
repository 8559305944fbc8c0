// The terminal's printer and the timers its jobs are limited on, as the ready scope hands them down
// to the till's screens.
#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <utility>

#include "checkout/receipt_paper.h"
#include "frame/providers.h"
#include "frame/timer_source.h"

namespace velto::ui::till {

class TillPrinter : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the ready scope")
 public:
  TillPrinter(std::shared_ptr<checkout::ReceiptPrinter> printer, frame::TimerSource* timers, QObject* parent = nullptr)
      : QObject(parent), printer_(std::move(printer)), timers_(timers) {}
  const std::shared_ptr<checkout::ReceiptPrinter>& printer() const { return printer_; }
  frame::TimerSource* timers() const { return timers_; }
  // A receipt sheet's printing on this printer (owned by the caller's engine).
  Q_INVOKABLE velto::ui::checkout::ReceiptPreview* receiptPreview(velto::ui::frame::SharedState* shared);

 private:
  std::shared_ptr<checkout::ReceiptPrinter> printer_;
  QPointer<frame::TimerSource> timers_;
};

}  // namespace velto::ui::till
