// The branch's past tills ("Past tills"), in the core's order, with the device's own open till at
// the head when the list lacks it; each till's orders loaded on its first opening; a till's report
// fetched one at a time; a past sale reprinted under the receipt's 15 s limit.
//
// A row: {id, teller ("—" when none), opened, length, declared, difference ("—" when none),
// status {label, tone}, tone (the status's when danger or warning, else ""), isOpen, own}. A
// closed till's length runs from its opening to its closing; an open one's up to now.
//
// Loads are quiet but for their state: a failed list keeps the last one and sets `loadError`; a
// failed orders load sets that till's error. A report refused as forbidden says "spot.blind" (lock,
// warning), any other failure "till.report_load_failed" (danger); neither opens anything. Answers
// after the page is gone are dropped; a reprint's toasts still show. GUI thread only.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

#include "core_bridge/call.h"
#include "core_bridge/gen/records.h"
#include "core_bridge/ui_text.h"
#include "frame/providers.h"
#include "till/report_tables.h"
#include "till/till_report_notifier.h"

namespace velto::ui::till {

// Whole seconds from `from` to `to` (RFC 3339, any fraction of a second); none when either does
// not parse.
std::optional<qint64> seconds_between(const QString& from, const QString& to);
// The summaries with the own open till at the head when they lack it.
QList<core_bridge::TillSummaryView> rows_with_local_open(const QList<core_bridge::TillSummaryView>& tills,
                                                         const std::optional<core_bridge::TillView>& own);

class TillHistoryNotifier : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The scope's shared state: its core and the printer's timers.
  Q_PROPERTY(velto::ui::frame::SharedState* shared READ shared WRITE set_shared NOTIFY sharedChanged)
  // The shell (a TillShell): the device's own open till, put at the head of the list.
  Q_PROPERTY(QObject* shell READ shell WRITE set_shell NOTIFY sharedChanged)
  // The scope's printer and timers a past sale's receipt reprints through (none: no printer).
  Q_PROPERTY(velto::ui::till::TillPrinter* printing READ printing WRITE set_printing NOTIFY sharedChanged)
  // The past tills for the kit's data table, keyed by the till's id ("key"), changed by rows.
  Q_PROPERTY(QObject* tillRows READ till_rows CONSTANT)
  // The list of past tills is being read.
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  // The list was read at least once (answered, or failed).
  Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
  // Why the last list read failed, as a UiText (the last list stays); undefined after a good read.
  Q_PROPERTY(QVariant loadError READ load_error_value NOTIFY changed)
  // The id of the till whose report is being fetched; "" when none is.
  Q_PROPERTY(QString reportLoadingId READ report_loading_id NOTIFY changed)
  // The id of the till whose orders are being loaded; "" when none is.
  Q_PROPERTY(QString ordersLoadingId READ orders_loading_id NOTIFY changed)
  // The branch's name as the device configuration holds it, trimmed; "" when it has none.
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
  // The id of this device's own open till; "" when it has none.
  Q_PROPERTY(QString ownTillId READ own_till_id NOTIFY changed)
  // Moves on every change (what `ordersOf` answers included).
  Q_PROPERTY(int revision READ revision NOTIFY changed)

 public:
  explicit TillHistoryNotifier(QObject* parent = nullptr);
  TillHistoryNotifier(core_bridge::CoreHandle core, frame::SharedState* shared, QObject* shell, QObject* parent = nullptr);

  frame::SharedState* shared() const { return shared_; }
  void set_shared(frame::SharedState* shared);
  QObject* shell() const { return shell_; }
  void set_shell(QObject* shell);
  TillPrinter* printing() const { return printing_; }
  void set_printing(TillPrinter* printing);

  // The rows as the table's model holds them, each a map (for tests and the real-core checks).
  QVariantList rows() const;
  QObject* till_rows() const { return till_rows_; }
  QList<core_bridge::TillSummaryView> summaries() const;
  bool loading() const { return loading_; }
  bool loaded() const { return loaded_; }
  const std::optional<core_bridge::UiText>& load_error() const { return load_error_; }
  QVariant load_error_value() const { return load_error_ ? QVariant::fromValue(*load_error_) : QVariant(); }
  QString report_loading_id() const { return report_loading_id_.value_or(QString()); }
  QString orders_loading_id() const { return orders_loading_id_.value_or(QString()); }
  QString subtitle() const;
  QString own_till_id() const;
  int revision() const { return revision_; }

  void fetch_report(const QString& till_id, std::function<void(std::optional<core_bridge::TillDrawerReport>)> done);

  Q_INVOKABLE void load();
  Q_INVOKABLE void loadTillOrders(const QString& till_id);
  // The orders of a till as loaded (a list of OrderRowView), or undefined.
  Q_INVOKABLE QVariant ordersOf(const QString& till_id) const;
  Q_INVOKABLE QVariant ordersErrorOf(const QString& till_id) const;
  // The answer comes as `reportFetched` (nothing when there is none).
  Q_INVOKABLE void fetchReport(const QString& till_id);
  Q_INVOKABLE void printOrder(const QString& order_id);
  // A sale's receipt for its preview: receiptReady with the receipt; a refusal shows nothing.
  Q_INVOKABLE void previewOrder(const QString& order_id);

 signals:
  void changed();
  void sharedChanged();
  void reportFetched(const QString& tillId, const QVariant& report);
  // The receipt (a receiptView) of a sale whose preview was asked for.
  void receiptReady(const QVariant& receipt);

 private:
  core_bridge::CoreHandle core() const { return shared_ && shared_->core().valid() ? shared_->core() : core_; }
  QString tr(const QString& key) const;
  QString money(const std::optional<qint64>& minor, bool plus) const;
  void toast(const QString& key, const QString& glyph, const QString& tone) const;
  void touch();

  core_bridge::CoreHandle core_;
  QPointer<frame::SharedState> shared_;
  QPointer<QObject> shell_;
  QPointer<TillPrinter> printing_;
  bool scheduled_ = false;  // a read is due once the page is built
  int given_ = 0;           // moves with each state given: answers asked of an earlier one are dropped
  QList<core_bridge::TillSummaryView> tills_;
  bool loading_ = false;
  bool loaded_ = false;
  std::optional<core_bridge::UiText> load_error_;
  QHash<QString, QList<core_bridge::OrderRowView>> orders_by_till_;
  QHash<QString, core_bridge::UiText> orders_errors_;
  std::optional<QString> orders_loading_id_;
  std::optional<QString> report_loading_id_;
  int revision_ = 0;
  ReportTableRows* till_rows_;
};

}  // namespace velto::ui::till
