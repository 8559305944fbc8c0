// The sale panel: one past sale of the history with its lines, totals, refunds and the refund and
// void acts. Its figures are worked out once per selection and whenever the history's detail,
// receipt or refunds change; QML only lays them out.
//
// Totals, in order: "order.subtotal" (the detail's gross, else the row's subtotal), one row per
// deal of the detail (keyed "sale-deal-<index>-<name>": two deals of one name stay two rows),
// "order.discount" when above 0, "history.service" when above 0, the tax row before the total
// unless the tax was inclusive, "order.total" (struck when voided), the inclusive tax row after the
// total, "history.tip" when above 0. The core says whether the tax was inclusive.
//
// The refund and the void are always shown; a void is blocked for a voided, queued or failed sale,
// a refund by the same and by a sale refunded in full.
//
// The reprint and the preview take the receipt held with the detail, else ask the core for it
// (`order_receipt_view`; a refusal goes to the history's error toast and nothing is printed or
// shown). A reprint never opens the drawer; its outcome is a toast; a tap while one runs does
// nothing.
//
// The customer of the sale is read with the rest (`order_customer`, an error counting as none); the
// row shows with a customer, or without one to a user who may attach one ("customers.attach").
// `setCustomer` attaches a customer (a toast) or detaches with none (no toast); a refusal goes to
// the history's error toast; the row is read again either way.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

#include "checkout/loyalty_award.h"
#include "checkout/receipt_paper.h"
#include "core_bridge/call.h"
#include "core_bridge/gen/records.h"
#include "history/act_forms.h"
#include "history/manager_prompt.h"
#include "history/panel_rows_model.h"
#include "history/refund_form.h"
#include "history/sale_rows.h"
#include "history/void_form.h"

namespace velto::ui::history {

class HistoryNotifier;

// The figures of the totals: the detail's when loaded, else the row's and the receipt's.
struct SaleFigures {
  qint64 gross = 0;
  qint64 subtotal = 0;
  qint64 discount = 0;
  qint64 tax = 0;
  qint64 service = 0;
  qint64 tip = 0;
  qint64 delivery = 0;
  qint64 total = 0;
};
SaleFigures sale_figures(const core_bridge::OrderSummaryView& sale, const std::optional<core_bridge::OrderDetailView>& detail,
                         const std::optional<core_bridge::ReceiptView>& receipt);
// The totals rows (see above); titles are text keys except the deals' names.
QList<PanelRow> total_rows(const core_bridge::OrderSummaryView& sale, const std::optional<core_bridge::OrderDetailView>& detail,
                           const SaleFigures& figures, bool inclusive);
// The text key that blocks a void (the sale's state: voided, queued or failed), or "" when none.
QString void_block_key(const core_bridge::OrderSummaryView& sale);
// The text key that blocks a refund, or "" when none.
QString refund_block_key(const core_bridge::OrderSummaryView& sale, const std::optional<core_bridge::OrderRefundsView>& refunds);

class SalePanel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The orders page's history notifier whose selected sale the panel shows; set by the page.
  Q_PROPERTY(velto::ui::history::HistoryNotifier* history READ history WRITE set_history NOTIFY historyChanged)
  // True while a sale is selected; the panel shows nothing otherwise.
  Q_PROPERTY(bool shown READ shown NOTIFY changed)
  // The sale's title, "Sale #n" ("Sale" without a number); "" when no sale is shown.
  Q_PROPERTY(QString title READ title NOTIFY changed)
  // The sale's facts in one line: time, reference, type, teller, payment, customer, joined " · ".
  Q_PROPERTY(QString meta READ meta NOTIFY changed)
  // The session's currency code the panel's amounts are shown in; "" when nobody is signed in.
  Q_PROPERTY(QString currency READ currency NOTIFY changed)
  // "voided", "failed", "queued" or "" for a normal sale.
  Q_PROPERTY(QString state READ state NOTIFY changed)
  // The sentence under a voided, failed or queued sale saying what that means; "" otherwise.
  Q_PROPERTY(QString stateHint READ state_hint NOTIFY changed)
  // The status pill's words in the language in force; "" when the sale has no status.
  Q_PROPERTY(QString statusLabel READ status_label NOTIFY changed)
  // The status pill's tone ("success", "warning", "danger", …).
  Q_PROPERTY(QString statusTone READ status_tone NOTIFY changed)
  // The status pill's glyph name; "" for none.
  Q_PROPERTY(QString statusGlyph READ status_glyph NOTIFY changed)
  // True when the server priced the sale differently and a manager is to review it.
  Q_PROPERTY(bool priceFlagged READ price_flagged NOTIFY changed)
  // True when the sale's tax was included in its prices (the core says so), so it follows the total.
  Q_PROPERTY(bool inclusive READ inclusive NOTIFY changed)
  // True while the selected sale's detail, receipt and refunds are being read.
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  // The sale's lines as panel rows; the same model for the panel's life.
  Q_PROPERTY(velto::ui::history::PanelRowsModel* lines READ lines CONSTANT)
  // The totals rows in the order described above; the same model for the panel's life.
  Q_PROPERTY(velto::ui::history::PanelRowsModel* totals READ totals CONSTANT)
  // One row per refund (method, who issued it, queued), amounts negative; empty with none.
  Q_PROPERTY(velto::ui::history::PanelRowsModel* refunds READ refunds CONSTANT)
  // The refunds' closing label ("left to refund" or "refunded in full"); "" without refunds.
  Q_PROPERTY(QString refundsSummary READ refunds_summary NOTIFY changed)
  // Its amount in minor units: what is left to refund, else all refunded; 0 without refunds.
  Q_PROPERTY(qint64 refundsSummaryAmount READ refunds_summary_amount NOTIFY changed)
  // False when the refund is blocked: voided, queued or failed, or refunded in full.
  Q_PROPERTY(bool refundEnabled READ refund_enabled NOTIFY changed)
  // False when the void is blocked: voided, queued or failed (refunds on a sale leave it enabled).
  Q_PROPERTY(bool voidEnabled READ void_enabled NOTIFY changed)
  // Why the refund or the void is blocked, in words (both when they differ); "" when neither is.
  Q_PROPERTY(QString blockText READ block_text NOTIFY changed)
  // True when the customer row shows: the sale has a customer, or the user may attach one.
  Q_PROPERTY(bool customerShown READ customer_shown NOTIFY changed)
  // The customerView of the sale, or undefined.
  Q_PROPERTY(QVariant customer READ qml_customer NOTIFY changed)
  // True when the user may attach a customer to the sale ("customers.attach").
  Q_PROPERTY(bool canAttach READ can_attach NOTIFY changed)
  // The row's value: "customers.search_hint" without a customer, else the name (" · " member).
  Q_PROPERTY(QString customerValue READ customer_value NOTIFY changed)
  // The customer's phone, else its hint; "" without either.
  Q_PROPERTY(QString customerSubtitle READ customer_subtitle NOTIFY changed)
  // True while a reprint finds or prints its receipt.
  Q_PROPERTY(bool reprinting READ reprinting NOTIFY changed)

 public:
  explicit SalePanel(QObject* parent = nullptr);

  HistoryNotifier* history() const;  // where the notifier is complete
  void set_history(HistoryNotifier* history);
  bool shown() const { return sale_.has_value(); }
  const std::optional<Sale>& sale() const { return sale_; }
  QString title() const { return title_; }
  QString meta() const { return meta_; }
  QString currency() const { return currency_; }
  QString state() const { return state_; }
  QString state_hint() const { return state_hint_; }
  QString status_label() const { return status_.label_key.isEmpty() ? QString() : tr_(status_.label_key); }
  QString status_tone() const { return status_.tone; }
  QString status_glyph() const { return status_.glyph; }
  bool price_flagged() const { return sale_ && sale_->price_flagged; }
  bool inclusive() const { return inclusive_; }
  bool loading() const { return loading_; }
  PanelRowsModel* lines() const { return lines_; }
  PanelRowsModel* totals() const { return totals_; }
  PanelRowsModel* refunds() const { return refunds_; }
  QString refunds_summary() const { return refunds_summary_; }
  qint64 refunds_summary_amount() const { return refunds_summary_amount_; }
  bool refund_enabled() const { return refund_block_.isEmpty(); }
  bool void_enabled() const { return void_block_.isEmpty(); }
  QString block_text() const;
  bool customer_shown() const { return sale_ && (customer_ || can_attach_); }
  QVariant qml_customer() const { return customer_ ? QVariant::fromValue(*customer_) : QVariant(); }
  bool can_attach() const { return can_attach_; }
  QString customer_value() const;
  QString customer_subtitle() const;
  // A customerView to attach to the shown sale, or undefined to detach.
  Q_INVOKABLE void setCustomer(const QVariant& customer);

  bool reprinting() const { return reprinting_; }
  // Prints the shown sale's receipt again through `preview`, the drawer shut (see above).
  Q_INVOKABLE void reprint(velto::ui::checkout::ReceiptPreview* preview);
  // Finds the shown sale's receipt for the preview: `previewReady` with it, nothing when none.
  Q_INVOKABLE void preview();

  // Reads everything again (after a change of language).
  Q_INVOKABLE void rebuild();
  // A form for the shown sale's refund or void sheet, owned by `owner` (the sheet): a manager's PIN
  // asked by it opens through `prompts`. nullptr when no sale is shown.
  Q_INVOKABLE velto::ui::history::RefundForm* newRefundForm(velto::ui::history::ManagerPrompts* prompts, QObject* owner);
  Q_INVOKABLE velto::ui::history::VoidForm* newVoidForm(velto::ui::history::ManagerPrompts* prompts, QObject* owner);
  // The reasons of a refund or a void, in the order shown: {word, key}.
  Q_INVOKABLE QVariantList reasons(bool refund) const;
  // The refund or void sheet's subtitle: the sale's title and its total, joined by " · "; with
  // `remaining` (a number, minor units) that differs from the total, "history.refund_all" once
  // nothing is left, else "history.refund_left" with the amount. "" when no sale is shown.
  Q_INVOKABLE QString actSubtitle(const QVariant& remaining = QVariant()) const;
  // Whether "Add points" is offered: the history offers loyalty, the sale is neither voided nor
  // failed, and the core's award window for its sale time is still open now.
  Q_INVOKABLE bool loyaltyOpen() const;
  // The points sheet's model for the shown sale (its id as the local order's while queued), owned
  // by `owner`; nullptr when no sale is shown.
  Q_INVOKABLE velto::ui::checkout::LoyaltyAwardSheet* newLoyaltyAward(QObject* owner);

 signals:
  void changed();
  void historyChanged();
  void previewReady(const QVariant& receipt);

 private:
  core_bridge::CoreHandle core() const;
  // The held receipt, else the core's; none (the refusal toasted) when the core has none.
  void resolve_receipt(std::function<void(std::optional<core_bridge::ReceiptView>)> then);
  AskManager asker(ManagerPrompts* prompts) const;
  QString tr_(const QString& key) const;
  // The steps of `rebuild`, each over the sale shown: its title, meta line, state and status; its
  // totals; its lines (kept while the next sale's detail is read); its refunds and their summary; the
  // acts it allows.
  void read_heading(const core_bridge::CoreHandle& c, const Sale& sale);
  void read_totals(const core_bridge::CoreHandle& c, const Sale& sale);
  QList<PanelRow> line_rows(const core_bridge::CoreHandle& c) const;
  QList<PanelRow> refund_rows(const core_bridge::CoreHandle& c, const Sale& sale);
  void read_acts(const core_bridge::CoreHandle& c, const Sale& sale);

  QPointer<HistoryNotifier> history_;
  std::optional<Sale> sale_;
  QString title_, meta_, currency_, state_, state_hint_;
  SaleStatus status_;
  bool inclusive_ = false;
  std::optional<core_bridge::CustomerView> customer_;
  bool can_attach_ = false;
  bool loading_ = false;
  bool reprinting_ = false;
  QString void_block_, refund_block_;
  QString refunds_summary_;
  qint64 refunds_summary_amount_ = 0;
  PanelRowsModel* lines_;
  PanelRowsModel* totals_;
  PanelRowsModel* refunds_;
};

}  // namespace velto::ui::history
