// The till models' tests: the shell as the till sees it, over the scripted fake core (the server
// refresh of the till, then the own till read again, as the shell's notifier does).
#pragma once

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QString>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "checkout/chit_printing.h"
#include "core_bridge/gen/stubs.h"
#include "core_forms.h"
#include "till/till_shell.h"

namespace velto::ui::till::testing {

using ::velto::ui::testing::core_stamp_form;

// The open-bills notice as the core answers it: two bills, one older than the branch's four hours,
// the oldest opened at 05:10 and the notice counting since 09:30 (both at +02:00).
inline core_bridge::OpenBillsNoticeView open_bills_notice_fixture() {
  core_bridge::OpenBillsNoticeView n;
  n.open_bills_count = 2;
  n.open_bills_amount_minor = 9000;
  n.oldest_opened_at = QStringLiteral("2026-12-29T05:10:00+02:00");
  n.old_bills_count = 1;
  n.old_bill_hours = 4;
  n.seated_tables_count = 1;
  n.since = QStringLiteral("2026-12-29T09:30:00+02:00");
  return n;
}

// The core's words for the notice's `since` on another day than today (Africa/Cairo), in either
// language: the texts the scripted `format_stamp` answers with.
inline QString open_bills_since_text(bool arabic) {
  return arabic ? QStringLiteral("29 \u062F\u064A\u0633\u0645\u0628\u0631 \u00B7 09:30 \u0635")
                : QStringLiteral("Dec 29 \u00B7 09:30 AM");
}

class FakeShell : public QObject, public TillShell {
 public:
  explicit FakeShell(core_bridge::CoreHandle core) : core_(std::move(core)) {}
  QFuture<void> reconcile_till() override {
    ++reconciles;
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    QFuture<void> out = done->future();
    core_bridge::api::refresh_till(core_).then(QtFuture::Launch::Sync, [this, done](auto) {
      reread();
      done->finish();
    });
    return out;
  }
  void refresh() override {
    ++refreshes;
    reread();
  }
  std::optional<core_bridge::TillView> own_till() const override { return till_; }

  int reconciles = 0;
  int refreshes = 0;

 private:
  void reread() {
    const auto own = core_bridge::api::own_open_till(core_);
    if (own.ok()) till_ = own.value();
  }
  core_bridge::CoreHandle core_;
  std::optional<core_bridge::TillView> till_;
};

// A printer whose sends are answered at once, or held while `manual`.
class Printer final : public checkout::ReceiptPrinter {
 public:
  class Link final : public checkout::PrinterLink {
   public:
    explicit Link(Printer* printer) : printer_(printer) {}
    QFuture<bool> send(const QByteArray& bytes) override {
      printer_->sent.push_back(bytes);
      auto promise = std::make_shared<QPromise<bool>>();
      promise->start();
      QFuture<bool> out = promise->future();
      if (printer_->manual) {
        printer_->waiting.push_back(promise);
      } else {
        promise->addResult(true);
        promise->finish();
      }
      return out;
    }

   private:
    Printer* printer_;
  };
  std::shared_ptr<checkout::PrinterLink> open() override { return std::make_shared<Link>(this); }
  bool manual = false;
  std::vector<QByteArray> sent;
  std::deque<std::shared_ptr<QPromise<bool>>> waiting;
};

}  // namespace velto::ui::till::testing
