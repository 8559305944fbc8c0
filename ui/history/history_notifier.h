// The order history: this till's sales from the ledger (scope "this till") or the branch's searched
// on the service page by page (scope "all"), filtered and searched on the device, one sale selected
// with its detail, receipt and refunds. Owned by the orders page: made when it opens, gone with it.
//
// | read            | numbered by                  | an answer is dropped when                     |
// |-----------------|------------------------------|-----------------------------------------------|
// | server page     | the load number              | a later page read or a scope change started   |
// | till list       | the till read number         | a later till read started, or the scope moved |
// | sale detail     | the selected id              | another sale (or none) is selected            |
// Every answer is dropped once the notifier is gone.
//
// Scope "this till" shows the filtered rows 20 at a time (`showMore` adds 20); scope "all" shows
// every loaded row and `showMore` reads the next page. A search that finds nothing on the loaded
// pages reads at most 5 further pages by itself, then waits for the next text. Switching to or from
// the voided filter in scope "all" reads page 1 again (the service applies that one filter); the
// other filters act on the loaded rows. Offline in scope "all": no rows, no error, and page 1 is
// read when the terminal is online again.
//
// List failures show in `error` (never a toast); an unauthenticated one with a session also asks
// for the PIN again, an offline or transient one has the connectivity watch check the link. Toasts
// come only from `surfaceError` and `showToast`. GUI thread only.
//
//   HistoryNotifier history(core);
//   history.set_own_till(QStringLiteral("till-1"));   // reads this till's sales
//   history.setSearch(QStringLiteral("#12"));
//   history.select(history.rows()->rows()[0].sale.id);
#pragma once

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "core_bridge/call.h"
#include "core_bridge/gen/records.h"
#include "core_bridge/ui_text.h"
#include "frame/providers.h"
#include "history/sale_rows.h"

namespace velto::ui::history {

class HistoryNotifier : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The ready scope's shared state (its core, connectivity and re-auth); set by the orders page.
  Q_PROPERTY(velto::ui::frame::SharedState* shared READ shared WRITE set_shared NOTIFY sharedChanged)
  // The id of the shell's own open till, or "" when none.
  Q_PROPERTY(QString ownTillId READ own_till_id WRITE set_own_till_id NOTIFY changed)
  // Whether the shell holds a session (an unauthenticated failure then asks for the PIN again).
  Q_PROPERTY(bool hasSession MEMBER has_session_ NOTIFY changed)
  // Whether the terminal counts as online: the shared state's link (its facts, read again after
  // every connectivity probe) once one is set; true until then.
  Q_PROPERTY(bool connected READ connected WRITE set_connected NOTIFY changed)
  // The filtered, searched sales the table shows, newest first; the same model for the page's life.
  Q_PROPERTY(velto::ui::history::SalesModel* rows READ rows CONSTANT)
  // Which sales: 0 this till's (from the ledger), 1 the branch's (from the service, by pages).
  Q_PROPERTY(int scope READ scope_index WRITE setScope NOTIFY changed)
  // The type filter: 0 all, 1 dine-in, 2 takeaway, 3 online, 4 voided.
  Q_PROPERTY(int filter READ filter_index WRITE setFilter NOTIFY changed)
  // The search text as typed; "" shows every row the filter keeps.
  Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY changed)
  // True while the scope's first page or list is being read; true until the first read ends.
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  // True while a further page of the branch's sales is being read.
  Q_PROPERTY(bool loadingMore READ loading_more NOTIFY changed)
  // Why the list could not be read (a UiText); undefined when it was, and offline in scope "all".
  Q_PROPERTY(QVariant error READ qml_error NOTIFY changed)
  // False while scope "all" is shown offline (no rows, no error); true otherwise.
  Q_PROPERTY(bool online READ online NOTIFY changed)
  // True when the branch's loyalty programme is on, so "Add points" is offered.
  Q_PROPERTY(bool loyaltyOffered READ loyalty_offered NOTIFY changed)
  // This till's sales figures (a tillStatsView) for the subtitle; undefined in scope "all" or unread.
  Q_PROPERTY(QVariant stats READ qml_stats NOTIFY changed)
  // How many sales the service counts for the branch's search; 0 in scope "this till".
  Q_PROPERTY(qint64 serverTotal READ server_total NOTIFY changed)
  // Scope "all": the service has further pages; scope "this till": rows past the visible limit.
  Q_PROPERTY(bool hasMore READ has_more NOTIFY changed)
  // How many loaded rows the filter and the search keep.
  Q_PROPERTY(int filteredCount READ filtered_count NOTIFY changed)
  // How many rows are loaded, before the filter and the search.
  Q_PROPERTY(int loadedCount READ loaded_count NOTIFY changed)
  // The page's subtitle: the scope, and what is known of it (the branch's count found, or this
  // till's sales and total, or that a blind till shows none).
  Q_PROPERTY(QString scopeLine READ scope_line NOTIFY changed)
  // The selected sale's id; "" when none is selected.
  Q_PROPERTY(QString selectedId READ selected_id NOTIFY changed)
  // The selected sale's row (loaded, even when the filter hides it); undefined when none.
  Q_PROPERTY(QVariant selected READ qml_selected NOTIFY changed)
  // The selected sale's detail (an orderDetailView); undefined while unread or when none is selected.
  Q_PROPERTY(QVariant detail READ qml_detail NOTIFY changed)
  // The selected sale's receipt (a receiptView); undefined while unread or unavailable.
  Q_PROPERTY(QVariant receipt READ qml_receipt NOTIFY changed)
  // The selected sale's refunds (an orderRefundsView); undefined while unread or unavailable.
  Q_PROPERTY(QVariant refunds READ qml_refunds NOTIFY changed)
  // True while the selected sale's detail, receipt and refunds are being read.
  Q_PROPERTY(bool detailLoading READ detail_loading NOTIFY changed)

 public:
  explicit HistoryNotifier(QObject* parent = nullptr);
  explicit HistoryNotifier(core_bridge::CoreHandle core, QObject* parent = nullptr);

  frame::SharedState* shared() const { return shared_; }
  // The core the notifier reads from (the shared state's when it has one).
  core_bridge::CoreHandle core_handle() const { return core(); }
  void set_shared(frame::SharedState* shared);
  QString own_till_id() const { return own_till_; }
  void set_own_till_id(const QString& id);
  bool connected() const { return connected_; }
  void set_connected(bool online);
  void set_has_session(bool on) { has_session_ = on; }

  SalesModel* rows() const { return model_; }
  OrdersScope scope() const { return scope_; }
  int scope_index() const { return static_cast<int>(scope_); }
  OrdersFilter filter() const { return filter_; }
  int filter_index() const { return static_cast<int>(filter_); }
  QString search() const { return search_; }
  bool loading() const { return loading_; }
  bool loading_more() const { return loading_more_; }
  const std::optional<core_bridge::UiText>& error() const { return error_; }
  QVariant qml_error() const { return error_ ? QVariant::fromValue(*error_) : QVariant(); }
  bool online() const { return online_; }
  bool loyalty_offered() const { return loyalty_offered_; }
  const std::optional<core_bridge::TillStatsView>& stats() const { return stats_; }
  QVariant qml_stats() const { return stats_ ? QVariant::fromValue(*stats_) : QVariant(); }
  qint64 server_total() const { return server_total_; }
  bool has_more() const;
  int filtered_count() const { return static_cast<int>(filtered_.size()); }
  int loaded_count() const { return static_cast<int>(loaded_.size()); }
  QString scope_line() const;
  qint64 visible_limit() const { return visible_limit_; }
  // Every loaded row, in the order read; the filtered ones, newest first.
  const QList<SaleRow>& loaded() const { return loaded_; }
  QList<Sale> filtered() const;
  QString selected_id() const { return selected_id_.value_or(QString()); }
  // The loaded row of the selected id (hidden by the filter or not), or none.
  std::optional<Sale> selected() const;
  QVariant qml_selected() const;
  const std::optional<core_bridge::OrderDetailView>& detail() const { return detail_; }
  const std::optional<core_bridge::ReceiptView>& receipt() const { return receipt_; }
  const std::optional<core_bridge::OrderRefundsView>& refunds() const { return refunds_; }
  QVariant qml_detail() const { return detail_ ? QVariant::fromValue(*detail_) : QVariant(); }
  QVariant qml_receipt() const { return receipt_ ? QVariant::fromValue(*receipt_) : QVariant(); }
  QVariant qml_refunds() const { return refunds_ ? QVariant::fromValue(*refunds_) : QVariant(); }
  bool detail_loading() const { return detail_loading_; }

  // Reads the scope's list again; `done` runs once it has finished (or was dropped).
  void load(std::function<void()> done);
  Q_INVOKABLE void load() { load({}); }
  Q_INVOKABLE void select(const QString& sale_id);
  Q_INVOKABLE void clearSelection();
  Q_INVOKABLE void setScope(int scope);
  Q_INVOKABLE void setSearch(const QString& text);
  Q_INVOKABLE void setFilter(int filter);
  Q_INVOKABLE void showMore();
  // The list, then the selected sale's detail again unless the sale left the list; then `done`.
  void reload_after_void(std::function<void()> done);
  Q_INVOKABLE void reloadAfterVoid() { reload_after_void({}); }
  // A danger toast with the error's words (and the PIN asked again when the session ran out).
  Q_INVOKABLE void surfaceError(const core_bridge::VeltoError& error);
  Q_INVOKABLE void showToast(const QString& text, const QString& tone, const QString& glyph = {});
  // The labels again, in the language in force (the shown sale's detail read again too); done by
  // itself whenever the language changes.
  Q_INVOKABLE void relabel();

 signals:
  void changed();
  void sharedChanged();

 private:
  core_bridge::CoreHandle core() const { return shared_ && shared_->core().valid() ? shared_->core() : core_; }
  void start();
  void follow_language();
  void load_all(bool fresh, std::function<void()> done = {});
  void load_till(std::function<void()> done = {});
  void load_programme();
  // The connectivity's change: scope "all" reads page 1 again on the way back online; scope "this
  // till" reads quietly.
  void refresh_quietly();
  // Once a sale was written, changed or answered: the scope's rows again (in scope "all" every
  // loaded page, one after the other, laid in at once), keeping the selection, then the selected
  // sale's detail, receipt and refunds, what is shown staying until the answers come. One at a
  // time; asked during one, exactly one more follows.
  void reread_quietly();
  void reread_page(quint64 seq, quint32 page, quint32 pages, std::shared_ptr<QList<Sale>> rows,
                   std::function<void()> done);
  void reread_selected(std::function<void()> done);
  std::optional<QString> status_filter() const;
  void derive();
  void seek_match();
  void keep_selection_honest();
  // `keep_shown`: a part whose read fails keeps what is shown (else it is cleared).
  void load_detail(const QString& id, std::function<void()> done = {}, bool keep_shown = false);
  void load_queued_receipt(const QString& id);
  void set_rows(const QList<Sale>& rows);
  // The loaded sales' customer phones (for the search), asked of the core once a sale.
  void ask_phones();
  void fail_list(const core_bridge::VeltoError& error);
  SaleLabels labels_of(const Sale& sale) const;

  QPointer<frame::SharedState> shared_;
  QList<QMetaObject::Connection> links_;  // the followed state's drawer and ticket ticks and pulse
  core_bridge::CoreHandle core_;
  SalesModel* model_;
  QString own_till_;
  bool has_session_ = true;
  bool connected_ = true;
  bool started_ = false;

  OrdersScope scope_ = OrdersScope::ThisTill;
  OrdersFilter filter_ = OrdersFilter::All;
  QString search_;
  QHash<QString, QString> phones_;  // sale id -> phone key ("" none, or while asked)
  bool loading_ = true;
  bool loading_more_ = false;
  std::optional<core_bridge::UiText> error_;
  bool online_ = true;
  bool loyalty_offered_ = false;
  std::optional<core_bridge::TillStatsView> stats_;
  qint64 server_total_ = 0;
  bool server_more_ = false;
  qint64 visible_limit_ = 20;
  std::optional<QString> selected_id_;
  std::optional<QString> selected_ref_;  // its order_ref, followed when its id changes on acknowledgement
  std::optional<core_bridge::OrderDetailView> detail_;
  std::optional<core_bridge::ReceiptView> receipt_;
  std::optional<core_bridge::OrderRefundsView> refunds_;
  bool detail_loading_ = false;

  QList<SaleRow> loaded_;
  QList<SaleLabels> labels_;  // beside loaded_
  QList<int> sorted_;         // loaded_ newest first
  QList<int> filtered_;       // sorted_ kept by the filter and the search

  struct ScopeLineInputs {
    OrdersScope scope;
    qint64 server_total;
    qint64 found;  // the rows a typed search keeps; -1 with no search
    bool no_till;
    bool loading;
    std::optional<std::pair<qint64, qint64>> figures;  // sales, total
    int texts;
    bool operator==(const ScopeLineInputs&) const = default;
  };
  mutable std::optional<std::pair<ScopeLineInputs, QString>> scope_line_;

  quint64 load_seq_ = 0;  // server reads and scope changes
  quint64 till_seq_ = 0;  // till reads
  quint32 next_page_ = 1;
  int seeks_ = 0;
  bool quiet_busy_ = false;
  bool quiet_again_ = false;
};

}  // namespace velto::ui::history
