// Closing the teller's own open till: the figures (or a blind count), the counted cash, a check per
// non-cash payment method, what still stands in the way, and the close itself. One model per visit
// of the close page; the figures and the validity of a closing come from the core.
//
// A load, in order (again on every drawer tick and on `reload`):
//   1. blind = !till_figures_visible, at once.
//   2. not blind: till_report (a failure keeps the last report and sets loadError), then
//      till_commands_queued (again on every sync tick).
//   3. close_till_preview (a failure is quiet: no method checks, no last-till warning).
//   4. not blind: list_till_orders, then till_stats_checked of them: orderCount (quiet).
// Each load has a generation: an answer of an older load never writes over a newer one.
//
// What blocks a close (`missing`), first match wins:
// | # | when                                                                  | text key                      |
// |---|-----------------------------------------------------------------------|-------------------------------|
// | 1 | no count                                                              | till.count_required           |
// | 2 | figures shown, a report, count != expected, the note blank            | till.closing_reason_required  |
// | 3 | a method "disagreed" without an amount or with a blank note           | till.reconcile_note_required  |
//
// close_till is sent (counted, the note trimmed or none, the checked methods in the preview's order
// without cash and without the untouched ones, true): "checked" without amount or note, "counted"
// with its amount only, "disagreed" with amount and trimmed note. Held orders may stay open: the
// held-orders step ran before. One close at a time; a model gone by the answer writes nothing.
//
//   CloseTillNotifier close(core, &shared, shell);
//   close.set_counted(4999);
//   close.close(QStringLiteral("short by one"), [](bool closed) { ... });
#pragma once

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

namespace velto::ui::till {

// The teller's check of one payment method.
struct MethodCheck {
  std::optional<QString> status;  // "checked", "counted", "disagreed"; none while untouched
  std::optional<qint64> amount_minor;
  QString note;
  // Disagreed, and the note is blank.
  bool missing_note() const { return status == QStringLiteral("disagreed") && note.trimmed().isEmpty(); }
  bool operator==(const MethodCheck&) const = default;
};

class CloseTillNotifier : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The scope's shared state: its core, and the drawer tick that reloads the page.
  Q_PROPERTY(velto::ui::frame::SharedState* shared READ shared WRITE set_shared NOTIFY sharedChanged)
  // The shell (a TillShell): the own open till being closed, re-read once it closed.
  Q_PROPERTY(QObject* shell READ shell WRITE set_shell NOTIFY sharedChanged)
  // The teller may not see the till's figures: a blind count, no report.
  Q_PROPERTY(bool blind READ blind NOTIFY changed)
  // The close is being sent.
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  // A close was tried on this visit: the checks still wanting a note or amount are marked.
  Q_PROPERTY(bool attempted READ attempted NOTIFY changed)
  // The till's report is loaded (never in a blind count).
  Q_PROPERTY(bool hasReport READ has_report NOTIFY changed)
  // A count is entered, the report is loaded (or the count is blind) and nothing is in flight.
  Q_PROPERTY(bool canClose READ can_close NOTIFY changed)
  // The till's report (TillReportView); undefined while blind or before it loads.
  Q_PROPERTY(QVariant report READ report_value NOTIFY changed)
  // The expected figures a manager unlocked in a blind count: [{id, label, cash, amount}]; undefined until then.
  Q_PROPERTY(QVariant figures READ figures_value NOTIFY changed)
  // Why the report could not be read, as a UiText (the last report stays); undefined when it read.
  Q_PROPERTY(QVariant loadError READ load_error_value NOTIFY changed)
  // Why the close was refused or failed, as a UiText; undefined when none.
  Q_PROPERTY(QVariant error READ error_value NOTIFY changed)
  // The cash counted in minor units; undefined until entered.
  Q_PROPERTY(QVariant counted READ counted_value NOTIFY changed)
  // How many orders the till took (not blind); undefined until read.
  Q_PROPERTY(QVariant orderCount READ order_count_value NOTIFY changed)
  // No other till stays open while bills are open or tables seated: {bills, amount (minor units),
  // tables}; undefined otherwise.
  Q_PROPERTY(QVariant lastTill READ last_till_value NOTIFY changed)
  // The id of the till this page closed; "" until it closed.
  Q_PROPERTY(QString closedTillId READ closed_till_id NOTIFY changed)
  // The session's currency code (ISO 4217, "SAR"); "" without a session.
  Q_PROPERTY(QString currency READ currency NOTIFY changed)
  // What the expected cash's figures lack, when they are not the service's: "offline" while the
  // session is offline, else "unconfirmed" while commands of the till still wait here for the
  // service (till_commands_queued: what is queued is in the figures, the service has not taken
  // it); "" when every command was taken, when the figures are the service's or no report is
  // loaded. A read the service did not answer is not being offline.
  Q_PROPERTY(QString figuresMissing READ figures_missing NOTIFY changed)
  // What the page's subtitle says of the own till: {device, teller, since} (each "" when unknown;
  // `since` formatted by the core).
  Q_PROPERTY(QVariantMap ownTill READ own_till NOTIFY changed)
  // The methods to check: {id, label, system, orders}, in the preview's order, without cash.
  Q_PROPERTY(QVariantList methods READ methods NOTIFY changed)
  // Each method's checkFor, by method id.
  Q_PROPERTY(QVariantMap checks READ checks NOTIFY changed)
  // The count against the expected cash (when both are known): {difference, needsReason}.
  Q_PROPERTY(QVariant verdict READ verdict NOTIFY changed)
  // The figures' cash sales (a report loaded), in minor units, or undefined.
  Q_PROPERTY(QVariant cashSales READ cash_sales NOTIFY changed)
  // Loads started so far (tests).
  Q_PROPERTY(int loads READ loads NOTIFY changed)

 public:
  explicit CloseTillNotifier(QObject* parent = nullptr) : QObject(parent) {}
  CloseTillNotifier(core_bridge::CoreHandle core, frame::SharedState* shared, QObject* shell, QObject* parent = nullptr);

  frame::SharedState* shared() const { return shared_; }
  void set_shared(frame::SharedState* shared);
  QObject* shell() const { return shell_; }
  void set_shell(QObject* shell);

  bool blind() const { return blind_; }
  bool busy() const { return busy_; }
  bool attempted() const { return attempted_; }
  bool has_report() const { return report_.has_value(); }
  bool can_close() const { return (blind_ || report_.has_value()) && counted_.has_value() && !busy_; }
  const std::optional<core_bridge::TillReportView>& report() const { return report_; }
  const std::optional<core_bridge::CloseTillPreviewView>& preview() const { return preview_; }
  const std::optional<core_bridge::CloseTillPreviewView>& figures() const { return figures_; }
  const std::optional<core_bridge::UiText>& load_error() const { return load_error_; }
  const std::optional<core_bridge::UiText>& error() const { return error_; }
  const std::optional<qint64>& counted_minor() const { return counted_; }
  const std::optional<qint64>& order_count() const { return order_count_; }
  QString closed_till_id() const { return closed_till_id_.value_or(QString()); }
  int loads() const { return loads_; }
  QString currency() const;
  QString figures_missing() const;
  QVariantMap own_till() const;

  QVariant report_value() const { return report_ ? QVariant::fromValue(*report_) : QVariant(); }
  QVariant figures_value() const;
  QVariant load_error_value() const { return load_error_ ? QVariant::fromValue(*load_error_) : QVariant(); }
  QVariant error_value() const { return error_ ? QVariant::fromValue(*error_) : QVariant(); }
  QVariant counted_value() const { return counted_ ? QVariant(*counted_) : QVariant(); }
  QVariant order_count_value() const { return order_count_ ? QVariant(*order_count_) : QVariant(); }
  QVariant last_till_value() const;
  QVariantList methods() const;
  QVariantMap checks() const;
  QVariant verdict() const;
  QVariant cash_sales() const;

  // The check stored for a method, or a blank one.
  MethodCheck check_for(const QString& method_id) const { return checks_.value(method_id); }
  // The preview's methods without cash, in its order.
  QList<core_bridge::CloseTillMethodView> methods_to_check() const;
  // The first reason the till may not be closed yet with `note`, or none.
  std::optional<core_bridge::UiText> missing(const QString& note) const;
  // The reconciliation close_till is sent.
  QList<core_bridge::ReconciliationInput> reconciliation() const;

  void set_counted(std::optional<qint64> minor);
  void count_method(const QString& id, std::optional<qint64> minor);
  void set_declared(const QString& id, std::optional<qint64> minor);
  void show_figures(const core_bridge::CloseTillPreviewView& figures);
  // `done(true)` once the core closed the till; false at once when busy or blocked.
  void close(const QString& note, std::function<void(bool)> done);

  // QML's ways in; amounts are minor units or undefined.
  Q_INVOKABLE void setCounted(const QVariant& minor);
  Q_INVOKABLE void countMethod(const QString& id, const QVariant& minor);
  Q_INVOKABLE void setDeclared(const QString& id, const QVariant& minor);
  Q_INVOKABLE void markChecked(const QString& id);
  Q_INVOKABLE void markDisagreed(const QString& id);
  Q_INVOKABLE void setMethodNote(const QString& id, const QString& note);
  Q_INVOKABLE void showFigures(const QVariant& figures);
  // {status (or ""), amount (or undefined), note, marked}: marked when a note or an amount is
  // still wanted after an attempt.
  Q_INVOKABLE QVariantMap checkFor(const QString& id) const;
  // A held order left open as the held orders' strip names it ("#2"), else the core's `label`.
  Q_INVOKABLE QString heldLabel(const QString& id, const QString& label) const;
  Q_INVOKABLE void closeTill(const QString& note);
  // The held orders the close would leave open: the preflight when there are any, else undefined
  // (also when the preflight cannot be read: it never blocks a close).
  Q_INVOKABLE QVariant heldOrders() const;
  Q_INVOKABLE QString money(qint64 minor) const;
  // The shell's re-read once the till closed.
  Q_INVOKABLE void refreshShell();

 public slots:
  void reload();

 signals:
  void changed();
  void sharedChanged();
  void closeFinished(bool closed);

 private:
  core_bridge::CoreHandle core() const { return shared_ && shared_->core().valid() ? shared_->core() : core_; }
  void start_soon();
  void set_check(const QString& id, const MethodCheck& check);
  void read_queued();

  core_bridge::CoreHandle core_;
  QPointer<frame::SharedState> shared_;
  QPointer<QObject> shell_;
  QMetaObject::Connection tick_;
  QMetaObject::Connection sync_tick_;
  bool scheduled_ = false;
  // Commands of the till still wait here for the service (read after each report).
  bool queued_ = false;

  bool blind_ = false;
  std::optional<core_bridge::CloseTillPreviewView> figures_;
  std::optional<qint64> counted_;
  std::optional<core_bridge::UiText> load_error_;
  std::optional<QString> closed_till_id_;
  bool busy_ = false;
  std::optional<core_bridge::UiText> error_;
  std::optional<core_bridge::TillReportView> report_;
  // The cash the till's sales took, read with the report.
  std::optional<qint64> cash_sales_;
  std::optional<core_bridge::CloseTillPreviewView> preview_;
  QHash<QString, MethodCheck> checks_;
  bool attempted_ = false;
  std::optional<qint64> order_count_;
  int loads_ = 0;
};

}  // namespace velto::ui::till
