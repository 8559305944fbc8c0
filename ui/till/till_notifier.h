// The till tab's one state: the user's own open till (report, stats, queued orders, cash
// movements), the branch's open tills, the branch's recent tills ("drawers", for managers) and the
// open-bills notice, re-read in one pass (`refresh`) on a shell change, a connectivity pulse and a
// drawer tick; and the two acts the tab starts on other tills (a drawer's report, a force close).
//
// One pass, in order:
// | Step | What                                                                                 |
// |------|--------------------------------------------------------------------------------------|
// | 1    | `can("till.read.branch")`: the new isManager                                         |
// | 2    | the shell's reconcile (refresh_till, then the shell re-read), awaited                 |
// | 3    | six reads at once, each quiet: branch_open_tills; till_report, list_till_orders,       |
// |      | list_cash_movements (only with an own till); list_tills (only a manager);            |
// |      | open_bills_notice                                                                    |
// | 4    | stats: till_stats_checked over the orders, only when the orders read and             |
// |      | till_figures_visible answers true                                                     |
// | 5    | the state replaced whole: a failed read clears what it showed (none / empty list)     |
// | 6    | take_pay_out_notices: one warning toast of the notices joined by line breaks          |
//
// Guarantees:
//   - One pass at a time: a refresh asked while one runs only marks the state stale, and one more
//     pass runs after it, so a burst of ticks costs at most two passes and an older pass never
//     writes over a newer one.
//   - `drawers` are the recent tills with the open ones first, each group in the core's order.
//   - One drawer report fetch and one force close at a time: a second one is answered at once
//     (nothing, false) without a call.
//   - A drawer's report prints through the scope's printer (render_till_report with no orders,
//     under the receipt's 15 s limit): one print per drawer at a time, none while its report is
//     fetched; its outcome stands on the row for 2 s (the frame's timers), then its status again.
//   - Every answer that comes after the model is gone is dropped. GUI thread only.
//
//   TillNotifier till(core, &shared, shell);   // the first pass runs once the event loop turns
//   till.refresh([] { /* the figures are current */ });
#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>

#include "core_bridge/call.h"
#include "core_bridge/gen/records.h"
#include "core_bridge/reply.h"
#include "core_bridge/ui_text.h"
#include "frame/keyed_rows.h"
#include "frame/providers.h"
#include "till/till_report_notifier.h"
#include "till/till_shell.h"

namespace velto::ui::till {

// A caught failure as a text: the core's error as it is, any other failure "err.generic".
template <class T>
core_bridge::UiText failure_text(const core_bridge::Reply<T>& reply) {
  if (const core_bridge::VeltoError* error = reply.error()) return core_bridge::UiText::of_error(*error);
  return core_bridge::UiText::of_key(QStringLiteral("err.generic"));
}

// A till's status pill: the text key and the tone.
struct TillStatus {
  QString key;
  QString tone;
  bool operator==(const TillStatus&) const = default;
};
// Open; force-closed; closed without a difference figure; balanced, short or over by the sign of it.
TillStatus till_status(const core_bridge::TillSummaryView& till);
// The recent tills with the open ones first, each group in the order given.
QList<core_bridge::TillSummaryView> drawers_of(const QList<core_bridge::TillSummaryView>& tills);
// The branch's open tills with this device's first, each group in the order given.
QList<core_bridge::BranchOpenTillView> branch_tills_of(const QList<core_bridge::BranchOpenTillView>& tills);

// Rows of one record type, each row's record under the role "row", changed by rows (keyed).
template <class T>
class RecordRows : public frame::KeyedListModel {
 public:
  enum Role { RowRole = Qt::UserRole + 1 };
  using Key = std::function<QString(const T&)>;
  RecordRows(Key key, QObject* parent) : frame::KeyedListModel(parent), key_(std::move(key)) {}
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= rows_.size() || role != RowRole) return {};
    return QVariant::fromValue(rows_[index.row()]);
  }
  QHash<int, QByteArray> roleNames() const override { return {{RowRole, "row"}}; }
  const QList<T>& rows() const { return rows_; }
  void apply(const QList<T>& next) {
    const qsizetype before = rows_.size();
    apply_keyed(rows_, next, key_);
    if (rows_.size() != before) emit countChanged();
  }

 protected:
  qsizetype size() const override { return rows_.size(); }

 private:
  Key key_;
  QList<T> rows_;
};

class TillNotifier : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The scope's shared state (its core and ticks); setting it starts the first pass.
  Q_PROPERTY(velto::ui::frame::SharedState* shared READ shared WRITE set_shared NOTIFY sharedChanged)
  // The shell's notifier (a TillShell): its changes re-read, its reconcile runs in each pass.
  Q_PROPERTY(QObject* shell READ shell WRITE set_shell NOTIFY sharedChanged)
  // The scope's printer and timers the drawers' reports print through (none: no printer).
  Q_PROPERTY(velto::ui::till::TillPrinter* printing READ printing WRITE set_printing NOTIFY sharedChanged)
  // No pass has finished yet: the tab shows its loading state.
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  // The user has an own open till on this terminal, as of the last pass.
  Q_PROPERTY(bool hasTill READ has_till NOTIFY changed)
  // The user may read the branch's tills ("till.read.branch"): the drawers show.
  Q_PROPERTY(bool isManager READ is_manager NOTIFY changed)
  // The user may force-close another device's till ("till.force_close").
  Q_PROPERTY(bool canForceClose READ can_force_close NOTIFY changed)
  // The connectivity the outbox pill reads (the core's sync status), as of the last pass.
  Q_PROPERTY(bool online READ online NOTIFY changed)
  // The own till's report (TillReportView); undefined without an own till or when it did not read.
  Q_PROPERTY(QVariant report READ report_value NOTIFY changed)
  // The own till's stats (TillStatsView); undefined unless its orders read and its figures are visible.
  Q_PROPERTY(QVariant stats READ stats_value NOTIFY changed)
  // The open-bills notice (OpenBillsNoticeView); undefined when there is none or it did not read.
  Q_PROPERTY(QVariant notice READ notice_value NOTIFY changed)
  // How many of the own till's orders are still unsent; 0 without an own till.
  Q_PROPERTY(int queuedOrders READ queued_orders NOTIFY changed)
  // The id of the till being force-closed; "" when none is.
  Q_PROPERTY(QString forceClosingId READ force_closing_id NOTIFY changed)
  // The id of the drawer whose report is being fetched; "" when none is.
  Q_PROPERTY(QString drawerReportLoadingId READ drawer_report_loading_id NOTIFY changed)
  // The branch's open tills (BranchOpenTillView rows), this device's first.
  Q_PROPERTY(QAbstractListModel* branchTills READ branch_tills CONSTANT)
  // The branch's recent tills (TillSummaryView rows), the open ones first; empty unless a manager.
  Q_PROPERTY(QAbstractListModel* drawers READ drawers CONSTANT)
  // How many of the drawers are open.
  Q_PROPERTY(int openDrawers READ open_drawers NOTIFY changed)
  // The own till's cash movements (LedgerCashMovementView rows); empty without an own till.
  Q_PROPERTY(QAbstractListModel* movements READ movements CONSTANT)
  // The drawer home's figure cards, made when a pass ends: {visible, hasSales, sales, salesLines,
  // queued, hasCash, cash, cashLines, offline, orders}; each line one term of label and amount
  // whose spaces do not break.
  Q_PROPERTY(QVariantMap figures READ figures NOTIFY changed)
  // The page's subtitle with an own open till: its teller, " · ", "open since" and its opening
  // stamp; "" without one.
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
  // Passes run so far (tests and benchmarks).
  Q_PROPERTY(int passes READ passes NOTIFY changed)
  // Moves whenever a drawer's print starts, ends or its outcome goes (bindings of drawerStatus).
  Q_PROPERTY(int printRevision READ print_revision NOTIFY drawerPrintsChanged)

 public:
  using Done = std::function<void()>;

  explicit TillNotifier(QObject* parent = nullptr);
  // Over a core, the scope's ticks (may be null) and the shell (may be null: no own till).
  TillNotifier(core_bridge::CoreHandle core, frame::SharedState* shared, QObject* shell, QObject* parent = nullptr);

  frame::SharedState* shared() const { return shared_; }
  void set_shared(frame::SharedState* shared);
  QObject* shell() const { return shell_; }
  void set_shell(QObject* shell);
  TillPrinter* printing() const { return printing_; }
  void set_printing(TillPrinter* printing);

  bool loading() const { return loading_; }
  bool has_till() const { return has_till_; }
  bool is_manager() const { return is_manager_; }
  bool can_force_close() const { return can_force_close_; }
  bool online() const { return online_; }
  const std::optional<core_bridge::TillReportView>& report() const { return report_; }
  const std::optional<core_bridge::TillStatsView>& stats() const { return stats_; }
  const std::optional<core_bridge::OpenBillsNoticeView>& notice() const { return notice_; }
  QVariant report_value() const { return report_ ? QVariant::fromValue(*report_) : QVariant(); }
  QVariant stats_value() const { return stats_ ? QVariant::fromValue(*stats_) : QVariant(); }
  QVariant notice_value() const { return notice_ ? QVariant::fromValue(*notice_) : QVariant(); }
  int queued_orders() const { return queued_orders_; }
  int open_drawers() const {
    return int(std::count_if(drawers_->rows().begin(), drawers_->rows().end(), [](const auto& t) { return t.is_open; }));
  }
  QString force_closing_id() const { return force_closing_id_.value_or(QString()); }
  QString drawer_report_loading_id() const { return drawer_report_loading_id_.value_or(QString()); }
  RecordRows<core_bridge::BranchOpenTillView>* branch_tills() const { return branch_tills_; }
  RecordRows<core_bridge::TillSummaryView>* drawers() const { return drawers_; }
  RecordRows<core_bridge::LedgerCashMovementView>* movements() const { return movements_; }
  int passes() const { return passes_; }
  QVariantMap figures() const { return figures_; }
  int print_revision() const { return print_revision_; }
  QString subtitle() const { return subtitle_; }
  // A drawer's print: whether one runs, and the outcome shown on its row (none: its status).
  bool drawer_printing(const QString& till_id) const { return prints_.value(till_id).printing; }
  std::optional<checkout::PrintState> drawer_outcome(const QString& till_id) const { return prints_.value(till_id).outcome; }

  // Re-reads everything; `done` runs once a pass that started after this call has finished.
  void refresh(Done done);
  // A drawer's report, or none (one already loading, refused or failed: a toast says which).
  void fetch_drawer_report(const QString& till_id,
                           std::function<void(std::optional<core_bridge::TillDrawerReport>)> done);
  // Force-closes another device's till: true when the core closed it (then a pass runs first).
  void force_close(const QString& till_id, const QString& reason, std::function<void(bool)> done);
  // Fetches a drawer's report and prints it: the print's outcome, or none when no report came
  // (the fetch's toast said why).
  void print_drawer_report(const QString& till_id, std::function<void(std::optional<checkout::PrintState>)> done);
  // The drawer row's print: nothing while one runs or its report is fetched; else the outcome
  // shows on the row until 2 s after it came.
  Q_INVOKABLE void printDrawer(const QString& till_id);
  Q_INVOKABLE bool drawerPrinting(const QString& till_id) const { return drawer_printing(till_id); }
  // The status pill of drawer `index`: the print outcome shown on it, else the till's status;
  // {label, tone} in the language in force.
  Q_INVOKABLE QVariantMap drawerStatus(int index) const;
  // A stamp as the core writes it for a row ("" for none).
  Q_INVOKABLE QString stamp(const QString& at) const;
  // Pull to refresh's re-read: `done` (a function) is called once a pass that started after this
  // call has finished.
  Q_INVOKABLE void refreshThen(const QJSValue& done);
  // QML's ways in: the report comes as `drawerReportFetched`; a force close says a refusal in its
  // toast and a close in the pass that follows it.
  Q_INVOKABLE void fetchDrawerReport(const QString& till_id);
  Q_INVOKABLE void forceClose(const QString& till_id, const QString& reason);

 public slots:
  void refresh() { refresh(Done{}); }

 signals:
  void changed();
  void sharedChanged();
  void drawerReportFetched(const QString& tillId, const QVariant& report);
  void drawerPrintsChanged();

 private:
  struct Reads;
  core_bridge::CoreHandle core() const { return shared_ && shared_->core().valid() ? shared_->core() : core_; }
  TillShell* till_shell() const;
  void watch_shell();
  void start_soon();
  void run_pass();
  void read_all(bool has_till, bool manager);
  void finish_pass(const Reads& reads, std::optional<core_bridge::TillStatsView> stats);
  void say_pay_out_notices();
  QVariantMap make_figures() const;
  QString make_subtitle() const;
  QString tr(const QString& key) const;
  void toast(const QString& message, const QString& glyph, const QString& tone) const;

  core_bridge::CoreHandle core_;
  QPointer<frame::SharedState> shared_;
  QPointer<QObject> shell_;
  QList<QMetaObject::Connection> watches_;

  bool loading_ = true;
  bool has_till_ = false;
  bool is_manager_ = false;
  bool can_force_close_ = false;
  bool online_ = false;
  std::optional<core_bridge::TillReportView> report_;
  // The cash the till's sales took, read with the report.
  std::optional<qint64> cash_sales_;
  std::optional<core_bridge::TillStatsView> stats_;
  std::optional<core_bridge::OpenBillsNoticeView> notice_;
  int queued_orders_ = 0;
  std::optional<QString> force_closing_id_;
  std::optional<QString> drawer_report_loading_id_;
  RecordRows<core_bridge::BranchOpenTillView>* branch_tills_;
  RecordRows<core_bridge::TillSummaryView>* drawers_;
  RecordRows<core_bridge::LedgerCashMovementView>* movements_;

  struct DrawerPrint {
    bool printing = false;
    std::optional<checkout::PrintState> outcome;
    std::uint64_t clear_timer = 0;
  };
  void set_drawer_print(const QString& till_id, DrawerPrint print);
  QPointer<TillPrinter> printing_;
  QHash<QString, DrawerPrint> prints_;
  int print_revision_ = 0;

  bool running_ = false;
  bool again_ = false;
  bool scheduled_ = false;
  QList<Done> waiting_;  // done by the pass running now
  QList<Done> next_;     // done by the pass after it
  int passes_ = 0;
  QVariantMap figures_;
  QString subtitle_;
};

}  // namespace velto::ui::till
