// One till report on screen (the live till, a Z report after a close, a past till, a cash spot): the
// report and the till's orders, their reloads, and the prints of the report or of one order.
//
// The state belongs to a request, (the identity of the opener's `initial` report, the till id): the
// sheets of one request share one state, and it goes when the last of them goes. Two equal-valued
// `initial` reports are two requests. A state with an `initial` report makes no call until `reload`.
//
// | act            | calls                                                                     |
// |----------------|---------------------------------------------------------------------------|
// | load           | till_report (no till id) or till_report_for; forbidden: figuresHidden     |
// | load orders    | list_till_orders (no till id) or list_orders_for_till                     |
// | reload         | load, and the orders too while they are shown                             |
// | retry          | load when no report; the orders when shown and none                       |
// | printReport    | a report needed; the orders first when shown and not loaded (a failed     |
// |                | load: `failed`, nothing sent); render_till_report with the orders exactly |
// |                | when shown, else none; one job under the receipt's 15 s limit             |
// | printOrder     | render_order_receipt of the order, under the same limit                  |
// Both prints share one print state, and one print runs at a time. Of overlapping loads of one kind
// the newer one stays, whichever answers last. GUI thread only.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include "checkout/chit_printing.h"
#include "checkout/receipt_paper.h"
#include "core_bridge/call.h"
#include "core_bridge/gen/records.h"
#include "frame/providers.h"
#include "history/order_rows.h"
#include "till/till_report_state.h"
#include "till_printer.h"

namespace velto::ui::till {

class ReportTableRows;

// One sheet's hold on its request's state, for QML.
class TillReportNotifier : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The scope's shared state whose core reads the report; null: nothing reads.
  Q_PROPERTY(velto::ui::frame::SharedState* shared READ shared WRITE set_shared NOTIFY sharedChanged)
  // The scope's printer and timers the report and a sale's receipt print through (none: "noPrinter").
  Q_PROPERTY(velto::ui::till::TillPrinter* printing READ printing WRITE set_printing NOTIFY sharedChanged)
  // The opener's report (a tillDrawerReport, or a tillReportView as a cash spot gives it), or
  // undefined; read when the state is first needed.
  Q_PROPERTY(QVariant initial READ initial WRITE set_initial NOTIFY sharedChanged)
  // The till's id; "" means the till open on this device.
  Q_PROPERTY(QString tillId READ till_id WRITE set_till_id NOTIFY sharedChanged)
  // The report (a tillReportView), or undefined.
  Q_PROPERTY(QVariant report READ report NOTIFY changed)
  // The cash the till's sales took (the drawer's cash sales row), or undefined with no report.
  Q_PROPERTY(QVariant cashSalesMinor READ cash_sales_minor NOTIFY changed)
  // The till's orders while they are shown (none while folded), changed by rows.
  Q_PROPERTY(QObject* orderRows READ order_rows CONSTANT)
  // The till's orders were read (the orders list opens on the first expand).
  Q_PROPERTY(bool ordersLoaded READ orders_loaded NOTIFY changed)
  // The orders list is unfolded.
  Q_PROPERTY(bool expanded READ expanded NOTIFY changed)
  // "idle", "printing", "printed", "failed", "noPrinter".
  Q_PROPERTY(QString print READ print NOTIFY changed)
  // The teller may not see this till's figures (the report read was forbidden): the sheet shows none.
  Q_PROPERTY(bool figuresHidden READ figures_hidden NOTIFY changed)
  // Why the report could not be read, as a UiText; undefined after a good read.
  Q_PROPERTY(QVariant loadError READ load_error NOTIFY changed)
  // Why the till's orders could not be read, as a UiText; undefined after a good read.
  Q_PROPERTY(QVariant ordersError READ orders_error NOTIFY changed)
  // The session's currency code (ISO 4217, "SAR"); "" without a session.
  Q_PROPERTY(QString currency READ currency NOTIFY changed)
  // The session is offline (the report's own `synced` says only whose figures these are).
  Q_PROPERTY(bool offline READ offline NOTIFY changed)
  // The figures are not the service's own and commands of the till still wait here for the
  // service (till_commands_queued, read after each report and on every sync tick): what is queued
  // is in them, the service has not taken it yet. Figures the ledger holds whole with every
  // command taken are the service's figures too.
  Q_PROPERTY(bool unconfirmed READ unconfirmed NOTIFY changed)
  // The report's tables for the data table (report_tables.h), kept in step with the report.
  Q_PROPERTY(QObject* paymentRows READ payment_rows CONSTANT)
  // The closing's check of each payment method (system, declared, difference, status), as data-table rows.
  Q_PROPERTY(QObject* checkRows READ check_rows CONSTANT)
  // The till's cash movements (what, teller, time, amount), as data-table rows.
  Q_PROPERTY(QObject* cashRows READ cash_rows CONSTANT)

 public:
  explicit TillReportNotifier(QObject* parent = nullptr);
  ~TillReportNotifier() override;

  frame::SharedState* shared() const { return shared_; }
  void set_shared(frame::SharedState* shared);
  TillPrinter* printing() const { return printing_; }
  void set_printing(TillPrinter* printing);
  QVariant initial() const { return initial_value_; }
  void set_initial(const QVariant& initial);
  QString till_id() const { return till_id_; }
  void set_till_id(const QString& till_id);

  QVariant report() const;
  QVariant cash_sales_minor() const;
  history::OrderRows* order_rows() const { return order_rows_; }
  bool orders_loaded() const { return state_ && state_->orders().has_value(); }
  bool expanded() const { return state_ && state_->expanded(); }
  QString print() const { return checkout::print_state_name(state_ ? state_->print() : checkout::PrintState::idle); }
  bool figures_hidden() const { return state_ && state_->figures_hidden(); }
  QVariant load_error() const;
  QVariant orders_error() const;
  QString currency() const;
  bool offline() const;
  bool unconfirmed() const { return queued_ && state_ && state_->report() && !state_->report()->report.synced; }
  ReportTableRows* payment_rows() const { return payment_rows_; }
  ReportTableRows* check_rows() const { return check_rows_; }
  ReportTableRows* cash_rows() const { return cash_rows_; }
  TillReportState* state() const { return state_.get(); }

  // Takes the request's state (once shared, printing and the request are set); a component
  // finished calls it.
  Q_INVOKABLE void start();
  Q_INVOKABLE void reload();
  Q_INVOKABLE void retry();
  Q_INVOKABLE void toggleExpanded();
  Q_INVOKABLE void printReport();
  Q_INVOKABLE void printOrder(const QString& order_id);
  Q_INVOKABLE QString money(qint64 minor, bool plus = false) const;
  Q_INVOKABLE QString stamp(const QString& at) const;
  Q_INVOKABLE QString methodLabel(const QString& method) const;
  // The tables' texts again (after a change of language).
  Q_INVOKABLE void refreshTexts();
  // A sale's receipt for its preview: receiptReady with the receipt; a refusal shows nothing.
  Q_INVOKABLE void previewOrder(const QString& order_id);

 signals:
  void sharedChanged();
  void changed();
  // A report print ended printed while this sheet was shown.
  void printed();
  // The receipt (a receiptView) of a sale whose preview was asked for.
  void receiptReady(const QVariant& receipt);

 private:
  core_bridge::CoreHandle core() const { return shared_ ? shared_->core() : core_bridge::CoreHandle(); }
  // The order rows made to hold the orders shown, when those changed.
  void show_orders();
  // Whether the till's commands still wait here (for `unconfirmed`).
  void read_queued();

  QPointer<frame::SharedState> shared_;
  QPointer<TillPrinter> printing_;
  QVariant initial_value_;
  QString till_id_;
  std::shared_ptr<TillReportState> state_;
  ReportTableRows* payment_rows_;
  ReportTableRows* check_rows_;
  ReportTableRows* cash_rows_;
  history::OrderRows* order_rows_;
  QList<core_bridge::OrderRowView> shown_orders_;
  QMetaObject::Connection sync_tick_;
  bool queued_ = false;
  bool reading_queued_ = false;
  bool read_again_ = false;
};

}  // namespace velto::ui::till
