/*
 * Holds a list of sales, one selected sale and their loading and error state for QML, and tells of
 * changes through a single changed() signal. Rows that were read go through set_rows, which
 * replaces loaded_, labels_ and sorted_ together, and then derive, which rebuilds filtered_ and
 * the table model. filtered_ holds positions in loaded_, so derive has to follow set_rows before
 * filtered_ is read again. Replies can come after the notifier is gone or the user has moved on,
 * so callbacks hold a guarded pointer, and the list and detail reads also compare a number or the
 * sale's id before they write.
 */
#include "history/history_notifier.h"

#include <QFuture>

#include <algorithm>
#include <memory>
#include <utility>

#include "core_bridge/gen/stubs.h"
#include "design_system/format.h"
#include "design_system/texts.h"
#include "design_system/toasts.h"
#include "frame/calls.h"
#include "frame/scope_facts.h"

namespace velto::ui::history {

using core_bridge::Reply;
using core_bridge::UiText;
using core_bridge::VeltoError;
namespace api = core_bridge::api;

namespace {

// The catalog's words of a list failure: the core's own for offline, network and refusal
// failures, "err.generic" for any other (never a detail the server sent in English).
UiText list_error(const VeltoError& error) {
  const bool own = error.kind == VeltoError::Kind::Offline || error.kind == VeltoError::Kind::Transient ||
                   error.kind == VeltoError::Kind::Forbidden;
  return own ? UiText::of_error(error) : UiText::of_key(QStringLiteral("err.generic"));
}

// Drops the error, for callers to whom a failed read simply means "not available". The list reads
// look at reply.error() themselves, because they have to show it.
template <class T>
std::optional<T> value_of(const Reply<T>& reply) {
  if (reply.ok()) return reply.value();
  return std::nullopt;
}

}  // namespace

// Starts no read: core_ is still empty here, so the first read waits for set_shared.
HistoryNotifier::HistoryNotifier(QObject* parent) : QObject(parent), model_(new SalesModel(this)) { follow_language(); }

HistoryNotifier::HistoryNotifier(core_bridge::CoreHandle core, QObject* parent)
    : QObject(parent), core_(std::move(core)), model_(new SalesModel(this)) {
  follow_language();
  // The till's id is still empty at this point, so this first list read ends at once with no rows.
  // set_own_till_id then starts the one that asks the core.
  start();
}

void HistoryNotifier::follow_language() {
  // The rows' money and status, the scope line and the shown sale's lines are the core's words.
  connect(Texts::instance(), &Texts::revisionChanged, this, [this] {
    // Before the start there are no rows to name again.
    if (started_) relabel();
  });
}

// Follows one shared state's ticks at a time: a state left behind reads nothing here, and the one
// given next is read at once.
void HistoryNotifier::set_shared(frame::SharedState* shared) {
  if (shared_ == shared) return;
  // The old links go first, so ticks of the state left behind start no reads. shared_ is switched
  // before the reads below because core() prefers the shared state's core.
  for (const QMetaObject::Connection& link : links_) disconnect(link);
  links_.clear();
  shared_ = shared;
  emit sharedChanged();
  if (!shared_) return;
  // A sale written, voided, refunded, acknowledged or pulled: the list and the shown sale again.
  const auto reread = [this] { reread_quietly(); };
  links_ << connect(shared_->ticks()->drawer(), &frame::TickNotifier::changed, this, reread);
  links_ << connect(shared_->ticks()->ticket(), &frame::TickNotifier::changed, this, reread);
  // The pulse takes the other path on purpose: in scope "all", refresh_quietly does nothing while
  // connected_ equals online_, so a probe that finds no change does not read the server pages
  // again.
  links_ << connect(shared_->connectivity_pulse(), &frame::TickNotifier::changed, this, [this] { refresh_quietly(); });
  // The link as the scope's facts hold it, read again after every probe of the connectivity watch:
  // back online, scope "all" reads page 1 again by itself.
  frame::ScopeFacts* facts = shared_->facts();
  facts->follow_pulse();
  // Set directly rather than through set_connected, which would start a read of its own beside the
  // one below.
  connected_ = facts->is_online();
  links_ << connect(facts, &frame::ScopeFacts::changed, this, [this, facts] { set_connected(facts->is_online()); });
  // With a second shared state started_ is already true and start() would return at once, so the
  // two reads are then made directly.
  if (!started_) {
    start();
    return;
  }
  load();
  load_programme();
}

void HistoryNotifier::start() {
  // Both the constructor with a core and the first set_shared lead here; only the first call
  // reads.
  if (started_) return;
  started_ = true;
  load();
  load_programme();
}

void HistoryNotifier::set_own_till_id(const QString& id) {
  if (own_till_ == id) return;
  own_till_ = id;
  emit changed();
  // Scope "all" does not depend on the till, and before the start the first read will find the id
  // already set.
  if (started_ && scope_ == OrdersScope::ThisTill) load_till();
}

void HistoryNotifier::set_connected(bool online) {
  if (connected_ == online) return;
  // Stored before the call, since refresh_quietly compares connected_ with online_.
  connected_ = online;
  refresh_quietly();
}

bool HistoryNotifier::has_more() const {
  if (scope_ == OrdersScope::All) return server_more_;
  // With 45 rows kept and a limit of 20 this is true; two showMore calls raise the limit to 60 and
  // it turns false.
  return filtered_.size() > visible_limit_;
}

QList<Sale> HistoryNotifier::filtered() const {
  QList<Sale> out;
  out.reserve(filtered_.size());
  for (int i : filtered_) out.append(loaded_[i].sale);
  return out;
}

std::optional<Sale> HistoryNotifier::selected() const {
  if (!selected_id_) return std::nullopt;
  for (const SaleRow& row : loaded_) {
    if (row.sale.id == *selected_id_) return row.sale;
  }
  return std::nullopt;
}

QVariant HistoryNotifier::qml_selected() const {
  const auto sale = selected();
  return sale ? QVariant::fromValue(*sale) : QVariant();
}

QString HistoryNotifier::scope_line() const {
  // Worked out again only when what it says changed: a keystroke asks the core nothing.
  const std::optional<std::pair<qint64, qint64>> figures =
      stats_ ? std::optional(std::pair(stats_->orders, stats_->total_minor)) : std::nullopt;
  // With a search typed the line counts what the search found among the rows read, not every sale
  // the service holds.
  const qint64 found = scope_ == OrdersScope::All && !search_.trimmed().isEmpty() ? filtered_.size() : -1;
  // The key of a cache with one entry. Anything further the line comes to depend on needs a field
  // here, or the old text is returned. The texts' revision is part of it so that a language change
  // builds the line again.
  ScopeLineInputs inputs{scope_, server_total_, found, own_till_.isEmpty(), loading_, figures,
                         Texts::instance()->revision()};
  if (scope_line_ && scope_line_->first == inputs) return scope_line_->second;
  const auto tr = [](const char* key) { return Texts::instance()->tr(QString::fromLatin1(key)); };
  const auto count = [&](const char* key, qint64 n) {
    return tr(key).replace(QStringLiteral("{count}"), ltr(QString::number(n)));
  };
  QStringList parts;
  if (scope_ == OrdersScope::All) {
    parts << tr("order.all");
    // -1 stands for no search, so a search without hits still shows a count of 0, while a server
    // total of 0 is left out below.
    if (found >= 0) {
      parts << count("history.found_count", found);
    } else if (server_total_ > 0) {
      parts << count("history.found_count", server_total_);
    }
  } else if (own_till_.isEmpty() && !loading_) {
    parts << tr("history.no_shift");
  } else {
    parts << tr("history.this_shift");
    if (stats_) {
      const QString currency = session_currency(core()).value_or(QString());
      parts << count("history.sales_count", stats_->orders);
      parts << value_of(api::format_money(core(), stats_->total_minor, currency, false)).value_or(QString());
    } else if (!own_till_.isEmpty() && !value_of(api::till_figures_visible(core())).value_or(true)) {
      parts << tr("spot.blind_count_note");
    }
  }
  // A text or an amount that could not be had is an empty part; removing it avoids a separator
  // with nothing beside it.
  parts.removeAll(QString());
  scope_line_ = std::pair(inputs, parts.join(QStringLiteral(" \u00B7 ")));
  return scope_line_->second;
}

SaleLabels HistoryNotifier::labels_of(const Sale& sale) const {
  return read_sale_labels(core(), sale, std::nullopt);
}

void HistoryNotifier::set_rows(const QList<Sale>& rows) {
  // Rows already loaded keep their labels; new ones get theirs once.
  QHash<QString, int> had;
  // Positions in the old loaded_, which is why loaded_ and labels_ stay untouched until the loop
  // below has finished.
  for (int i = 0; i < loaded_.size(); ++i) had.insert(loaded_[i].sale.id, i);
  QList<SaleRow> next;
  QList<SaleLabels> labels;
  next.reserve(rows.size());
  labels.reserve(rows.size());
  const std::optional<QString> currency = session_currency(core());
  for (const Sale& sale : rows) {
    const auto it = had.constFind(sale.id);
    // The id alone is not enough: a sale whose contents changed under the same id is built and
    // labelled again.
    if (it != had.constEnd() && loaded_[*it].sale == sale) {
      next.append(loaded_[*it]);
      labels.append(labels_[*it]);
      continue;
    }
    next.append(sale_row(sale));
    SaleLabels l = labels_of(sale);
    // Without a session currency the label takes the money text of the row just appended. With
    // one, a failed formatting gives an empty text, not that fallback.
    l.money = currency ? value_of(api::format_money(core(), sale.total_minor, *currency, false)).value_or(QString())
                       : next.last().money;
    labels.append(l);
  }
  // Replaced as a pair: derive uses one index for both lists, so they must keep the same length
  // and order.
  loaded_ = std::move(next);
  labels_ = std::move(labels);
  sorted_ = newest_first(loaded_);
  // Has to come after the move, because it writes the phones into the rows of the new loaded_.
  ask_phones();
}

void HistoryNotifier::ask_phones() {
  QList<QString> ids;
  for (SaleRow& row : loaded_) {
    if (const auto it = phones_.constFind(row.sale.id); it != phones_.constEnd()) {
      row.phone = *it;
    } else {
      ids.append(row.sale.id);
      // The empty entry marks the sale as asked before the request goes out, so another set_rows
      // during the wait does not ask for it again.
      phones_.insert(row.sale.id, QString());
    }
  }
  if (ids.isEmpty()) return;
  frame::when(api::order_phone_keys(core(), ids), [self = QPointer<HistoryNotifier>(this), ids](
                                                                        Reply<QList<QString>> reply) {
    if (!self) return;
    // Phones are matched to ids by position only, so an answer of 2 phones for 3 ids cannot be
    // used at all. Removing the entries lets the ids be asked again.
    if (!reply.ok() || reply.value().size() != ids.size()) {
      // Asked again with the next rows.
      for (const QString& id : ids) self->phones_.remove(id);
      return;
    }
    bool found = false;
    for (qsizetype i = 0; i < ids.size(); ++i) {
      self->phones_.insert(ids[i], reply.value()[i]);
      found = found || !reply.value()[i].isEmpty();
    }
    // No phone was learned, so no row can newly match a search.
    if (!found) return;
    for (SaleRow& row : self->loaded_) row.phone = self->phones_.value(row.sale.id);
    // Phones matter only to the search; without one the table stays as it is and needs no signal.
    if (self->search_.trimmed().isEmpty()) return;
    self->derive();
    self->keep_selection_honest();
    emit self->changed();
  });
}

void HistoryNotifier::relabel() {
  QList<Sale> rows;
  for (const SaleRow& r : loaded_) rows.append(r.sale);
  // Emptied first because set_rows would otherwise carry over the old labels of every unchanged
  // sale. phones_ stays, so known phones are not asked for again.
  loaded_.clear();
  labels_.clear();
  set_rows(rows);
  derive();
  emit changed();
  // The shown sale's lines and receipt, named in the language in force.
  if (const std::optional<Sale> sale = selected()) {
    if (sale->unsynced) {
      load_queued_receipt(sale->id);
    } else {
      // Called without keep_shown, so a part that cannot be read again is cleared rather than left
      // in the former language.
      load_detail(sale->id);
    }
  }
}

void HistoryNotifier::derive() {
  filtered_ = kept(loaded_, sorted_, filter_, SaleQuery::of(search_));
  // Only the model is cut to the limit. With 45 rows kept in scope "this till" and a limit of 20
  // the table gets 20, while filtered_ keeps all 45 for has_more and the count.
  const qsizetype shown = scope_ == OrdersScope::ThisTill ? std::min<qsizetype>(filtered_.size(), visible_limit_)
                                                          : filtered_.size();
  QList<SalesModel::Shown> next;
  next.reserve(shown);
  for (qsizetype k = 0; k < shown; ++k) next.append({loaded_[filtered_[k]].sale, labels_[filtered_[k]]});
  model_->apply(next);
}

void HistoryNotifier::load(std::function<void()> done) {
  if (scope_ == OrdersScope::All) {
    load_all(true, std::move(done));
  } else {
    load_till(std::move(done));
  }
}

// Records the failure only; callers clear their loading flags and emit changed() themselves.
void HistoryNotifier::fail_list(const VeltoError& error) {
  if (error.kind == VeltoError::Kind::Unauthenticated && has_session_ && shared_) shared_->reauth_request()->bump();
  // No answer: the connectivity watch checks the link (and, offline, keeps checking until it is back).
  if (shared_) shared_->connectivity_refresh()->report_error(error);
  error_ = list_error(error);
}

void HistoryNotifier::load_all(bool fresh, std::function<void()> done) {
  // Taken before the offline check, so going offline also outdates a read still under way.
  const quint64 seq = ++load_seq_;
  if (fresh) next_page_ = 1;
  const auto status = api::sync_status(core());
  // When the status itself cannot be read the request is tried anyway, and its own outcome decides
  // what is shown.
  const bool online = status.ok() ? status.value().online : true;
  if (!online) {
    online_ = false;
    loading_ = loading_more_ = false;
    error_.reset();
    // Also stops showMore and seek_match from asking for pages while offline. Rows already loaded
    // are dropped only by a fresh read.
    server_more_ = false;
    if (fresh) set_rows({});
    derive();
    emit changed();
    if (done) done();
    return;
  }
  online_ = true;
  loading_ = fresh;
  loading_more_ = !fresh;
  error_.reset();
  if (fresh) {
    // Cleared before the request, so rows read under the former scope or status filter do not stay
    // on screen during the wait.
    set_rows({});
    derive();
  }
  emit changed();
  frame::when(api::search_order_rows(core(), status_filter(), std::nullopt, std::nullopt, std::nullopt, std::nullopt, next_page_),
              [self = QPointer<HistoryNotifier>(this), seq, fresh, done](Reply<core_bridge::OrderRowPage> reply) {
              // The loading flags now belong to the newer read and are left alone, but `done`
              // still runs so that a waiting caller is not stuck.
              if (!self || seq != self->load_seq_) {
                if (done) done();
                return;
              }
              self->loading_ = self->loading_more_ = false;
              if (reply.ok()) {
                const core_bridge::OrderRowPage& page = reply.value();
                // Moves on only after a success, so after a failure showMore asks for the same
                // page again.
                ++self->next_page_;
                QList<Sale> rows;
                // A further page is appended: the loaded rows go in first, and set_rows then
                // reuses their labels.
                if (!fresh) {
                  for (const SaleRow& r : self->loaded_) rows.append(r.sale);
                }
                rows.append(sales_of(page.rows));
                self->set_rows(rows);
                self->server_total_ = page.total;
                self->server_more_ = page.has_more;
                self->derive();
                self->keep_selection_honest();
                emit self->changed();
                // Comes last because it looks at filtered_ and the loading flags set above. It may
                // start the next page read, which `done` does not wait for.
                self->seek_match();
              } else {
                if (const VeltoError* error = reply.error()) {
                  self->fail_list(*error);
                } else {
                  self->error_ = UiText::of_key(QStringLiteral("err.generic"));
                }
                emit self->changed();
              }
              if (done) done();
            });
}

void HistoryNotifier::load_till(std::function<void()> done) {
  // Numbered: an older read that ends after a newer one (another till's rows) changes nothing.
  const quint64 seq = ++till_seq_;
  loading_ = true;
  error_.reset();
  // No open till means nothing to ask for. The number taken above still makes the answer of an
  // earlier till's read stale.
  if (own_till_.isEmpty()) {
    set_rows({});
    stats_.reset();
    loading_ = false;
    derive();
    keep_selection_honest();
    emit changed();
    if (done) done();
    return;
  }
  emit changed();
  // Tests the guarded pointer first, so `self` may be used once this has returned true.
  const auto current = [self = QPointer<HistoryNotifier>(this), seq] {
    return self && seq == self->till_seq_ && self->scope_ == OrdersScope::ThisTill;
  };
  frame::when(api::list_till_order_rows(core()),
              [self = QPointer<HistoryNotifier>(this), current, done](Reply<QList<core_bridge::OrderRowView>> reply) {
        // `done` must run for a dropped answer too: a quiet reread waits on it, and without it
        // quiet_busy_ would stay set and block later rereads.
        if (!current()) {
          if (done) done();
          return;
        }
        // The rows and figures of the last good read stay in place; only the error is new.
        if (!reply.ok()) {
          self->loading_ = false;
          if (const VeltoError* error = reply.error()) {
            self->fail_list(*error);
          } else {
            self->error_ = UiText::of_key(QStringLiteral("err.generic"));
          }
          emit self->changed();
          if (done) done();
          return;
        }
        const QList<Sale> rows = sales_of(reply.value());
        // The rows wait for their figures, so the table and the subtitle change with one signal. A
        // newer read or a scope change can come in between, hence the second current() check
        // inside.
        frame::when(api::till_stats_checked(self->core(), summaries_of(rows)),
                    [self, current, rows, done](Reply<core_bridge::TillStatsView> stats) {
              if (!current()) {
                if (done) done();
                return;
              }
              // Failed figures are not a list failure: stats_ is emptied and the rows are still
              // shown.
              self->stats_ = value_of(stats);
              self->set_rows(rows);
              self->loading_ = false;
              self->derive();
              self->keep_selection_honest();
              emit self->changed();
              if (done) done();
            });
      });
}

void HistoryNotifier::load_programme() {
  frame::when(api::loyalty_settings(core()),
              [self = QPointer<HistoryNotifier>(this)](Reply<core_bridge::LoyaltyProgrammeView> r) {
                                       // On a failure the last known value stays, which is false
                                       // until a first answer.
                                       if (!self || !r.ok()) return;
                                       self->loyalty_offered_ = r.value().enabled;
                                       emit self->changed();
                                     });
}

void HistoryNotifier::refresh_quietly() {
  if (!started_) return;
  if (scope_ == OrdersScope::All) {
    // connected_ is the state of the link and online_ what the list was last shown as; there is
    // work here only when the two differ.
    if (connected_ == online_) return;
    online_ = connected_;
    emit changed();
    if (online_ && !loading_) load_all(true);
    return;
  }
  reread_quietly();
}

void HistoryNotifier::reread_quietly() {
  if (!started_) return;
  if (quiet_busy_) {
    quiet_again_ = true;
    return;
  }
  quiet_busy_ = true;
  const auto finished = [self = QPointer<HistoryNotifier>(this)] {
    if (!self) return;
    // Cleared before the next call, which would otherwise only set quiet_again_ and return. The
    // exchange likewise resets the request before it is served.
    self->quiet_busy_ = false;
    if (std::exchange(self->quiet_again_, false)) self->reread_quietly();
  };
  // The panel is read after the list because the list read may move the selection to another id or
  // clear it.
  const auto then_panel = [self = QPointer<HistoryNotifier>(this), finished] {
    if (!self) return;
    self->reread_selected(finished);
  };
  if (scope_ == OrdersScope::ThisTill) {
    load_till(then_panel);
  } else if (!online_ || loading_ || loading_more_) {
    then_panel();  // the read under way, or the return online, brings the rows
  } else {
    // next_page_ is the page not yet read: at 4, pages 1 to 3 are read again, and at 1 the maximum
    // makes it page 1 alone. load_seq_ is passed without being raised, so a read started by the
    // user in the meantime outdates this one.
    reread_page(load_seq_, 1, std::max<quint32>(next_page_, 2) - 1, std::make_shared<QList<Sale>>(), then_panel);
  }
}

// Calls itself page by page, gathering the rows in the shared list, and touches loaded_ only after
// the last page, so the table never shows half a reread. `done` is called unchecked and must not
// be empty.
void HistoryNotifier::reread_page(quint64 seq, quint32 page, quint32 pages, std::shared_ptr<QList<Sale>> rows,
                                  std::function<void()> done) {
  frame::when(api::search_order_rows(core(), status_filter(), std::nullopt, std::nullopt, std::nullopt, std::nullopt, page),
              [self = QPointer<HistoryNotifier>(this), seq, page, pages, rows,
                                     done](Reply<core_bridge::OrderRowPage> reply) {
        // A fresh read, a further page or another scope since: theirs stands. A failure keeps the rows.
        if (!self || seq != self->load_seq_ || self->scope_ != OrdersScope::All || !reply.ok()) {
          done();
          return;
        }
        const core_bridge::OrderRowPage& read = reply.value();
        rows->append(sales_of(read.rows));
        if (page < pages && read.has_more) {
          self->reread_page(seq, page + 1, pages, rows, done);
          return;
        }
        self->set_rows(*rows);
        // The service may now have fewer pages: if 3 were wanted and page 2 reports no more,
        // reading stops there and next_page_ becomes 3.
        self->next_page_ = page + 1;
        self->server_total_ = read.total;
        self->server_more_ = read.has_more;
        self->derive();
        self->keep_selection_honest();
        emit self->changed();
        done();
      });
}

void HistoryNotifier::reread_selected(std::function<void()> done) {
  const std::optional<Sale> sale = selected();
  if (!sale) {
    done();
    return;
  }
  if (sale->unsynced) {
    // `done` does not wait for this receipt; the queued reads publish their answers by themselves.
    load_queued_receipt(sale->id);
    done();
    return;
  }
  load_detail(sale->id, std::move(done), true);
}

std::optional<QString> HistoryNotifier::status_filter() const {
  return filter_ == OrdersFilter::Voided ? std::optional<QString>(QStringLiteral("voided")) : std::nullopt;
}

void HistoryNotifier::seek_match() {
  if (scope_ != OrdersScope::All || search_.trimmed().isEmpty() || !filtered_.isEmpty() || !server_more_ || loading_ ||
      loading_more_ || seeks_ >= 5) {
    return;
  }
  // Each successful page read calls seek_match again, so this count is what ends the chain: it
  // reads at 0 to 4 and stops at 5. setSearch sets it back to 0.
  ++seeks_;
  load_all(false);
}

void HistoryNotifier::keep_selection_honest() {
  if (!selected_id_ || selected()) return;
  // A queued sale the service has since answered is listed under the service's id: the panel
  // follows it.
  if (selected_ref_) {
    for (const SaleRow& row : loaded_) {
      if (row.sale.order_ref != selected_ref_) continue;
      // Must be set before the reads below, because their answers are dropped unless the id they
      // asked for is the selected one.
      selected_id_ = row.sale.id;
      emit changed();
      if (row.sale.unsynced) {
        load_queued_receipt(row.sale.id);
      } else {
        load_detail(row.sale.id, {}, true);
      }
      return;
    }
  }
  // The sale is in the list under neither its id nor its reference, so the panel has nothing left
  // to show.
  clearSelection();
}

void HistoryNotifier::select(const QString& sale_id) {
  if (selected_id_ == sale_id) return;
  std::optional<Sale> sale;
  for (const SaleRow& row : loaded_) {
    if (row.sale.id == sale_id) sale = row.sale;
  }
  // An id that is not loaded leaves the present selection as it is.
  if (!sale) return;
  selected_id_ = sale_id;
  selected_ref_ = sale->order_ref;
  detail_.reset();
  receipt_.reset();
  refunds_.reset();
  // Stays false for a queued sale, because load_queued_receipt never clears this flag.
  detail_loading_ = !sale->unsynced;
  emit changed();
  if (sale->unsynced) {
    load_queued_receipt(sale_id);
  } else {
    load_detail(sale_id);
  }
}

void HistoryNotifier::load_detail(const QString& id, std::function<void()> done, bool keep_shown) {
  struct Parts {
    std::optional<core_bridge::OrderDetailView> detail;
    std::optional<core_bridge::ReceiptView> receipt;
    std::optional<core_bridge::OrderRefundsView> refunds;
    // Counts down as the three answers arrive in whatever order; only the last one publishes, so
    // the panel changes once. A failed read counts down too.
    int left = 3;
  };
  auto parts = std::make_shared<Parts>();
  const auto finish = [self = QPointer<HistoryNotifier>(this), id, parts, done, keep_shown] {
    if (--parts->left > 0) return;
    // If the selection moved on, the answers are dropped and detail_loading_ is left to the newly
    // selected sale's own read.
    if (self && self->selected_id_ == id) {
      // Read again behind what is shown: a part that failed keeps its last answer.
      const auto take = [keep_shown](auto& shown, auto& read) {
        if (read || !keep_shown) shown = std::move(read);
      };
      take(self->detail_, parts->detail);
      take(self->receipt_, parts->receipt);
      take(self->refunds_, parts->refunds);
      self->detail_loading_ = false;
      emit self->changed();
    }
    if (done) done();
  };
  frame::when(api::order_detail(core(), id), [parts, finish](Reply<core_bridge::OrderDetailView> r) {
    parts->detail = value_of(r);
    finish();
  });
  frame::when(api::order_receipt_view(core(), id), [parts, finish](Reply<core_bridge::ReceiptView> r) {
    parts->receipt = value_of(r);
    finish();
  });
  frame::when(api::list_order_refunds(core(), id), [parts, finish](Reply<core_bridge::OrderRefundsView> r) {
    parts->refunds = value_of(r);
    finish();
  });
}

void HistoryNotifier::load_queued_receipt(const QString& id) {
  frame::when(api::order_receipt_view(core(), id),
              [self = QPointer<HistoryNotifier>(this), id](Reply<core_bridge::ReceiptView> r) {
        // Receipt and lines are published separately as each arrives, and a failure leaves what is
        // shown.
        if (!self || !r.ok() || self->selected_id_ != id) return;
        self->receipt_ = r.value();
        emit self->changed();
      });
  // Its lines as this terminal charged them: the core answers from the sale's own receipt, with no
  // request to a service that does not have the sale yet.
  frame::when(api::order_detail(core(), id),
              [self = QPointer<HistoryNotifier>(this), id](Reply<core_bridge::OrderDetailView> r) {
        if (!self || !r.ok() || self->selected_id_ != id) return;
        self->detail_ = r.value();
        emit self->changed();
      });
}

void HistoryNotifier::clearSelection() {
  if (!selected_id_ && !detail_ && !receipt_ && !refunds_ && !detail_loading_) return;
  selected_id_.reset();
  selected_ref_.reset();
  detail_.reset();
  receipt_.reset();
  refunds_.reset();
  detail_loading_ = false;
  emit changed();
}

void HistoryNotifier::reload_after_void(std::function<void()> done) {
  const std::optional<QString> remembered = selected_id_;
  load([self = QPointer<HistoryNotifier>(this), remembered, done] {
    // The list read may already have cleared the selection or moved it to the service's id, which
    // starts its own detail read; nothing is left to do here then.
    if (!self || !remembered || self->selected_id_ != remembered) {
      if (done) done();
      return;
    }
    // Cleared rather than kept, so details from before the void are not shown while the new ones
    // are read.
    self->detail_.reset();
    self->receipt_.reset();
    self->refunds_.reset();
    self->detail_loading_ = true;
    emit self->changed();
    self->load_detail(*remembered, done);
  });
}

void HistoryNotifier::setScope(int scope) {
  const OrdersScope next = scope == 1 ? OrdersScope::All : OrdersScope::ThisTill;
  if (next == scope_) return;
  // Both numbers are raised because load() below raises only that of the new scope; a read still
  // under way for the old one has to become stale as well.
  ++load_seq_;
  ++till_seq_;
  scope_ = next;
  error_.reset();
  server_more_ = false;
  server_total_ = 0;
  visible_limit_ = 20;
  selected_id_.reset();
  detail_.reset();
  receipt_.reset();
  detail_loading_ = false;
  set_rows({});
  derive();
  emit changed();
  load();
}

void HistoryNotifier::setSearch(const QString& text) {
  seeks_ = 0;
  if (text == search_) return;
  search_ = text;
  visible_limit_ = 20;
  derive();
  emit changed();
  // The text is not sent to the service, only matched against loaded rows, so a sale on an unread
  // page can be found only by reading on.
  seek_match();
}

void HistoryNotifier::setFilter(int filter) {
  // Checked before the cast, so a number outside 0 to 4 becomes "all" instead of an enum value
  // that does not exist.
  const OrdersFilter next = filter >= 0 && filter <= 4 ? static_cast<OrdersFilter>(filter) : OrdersFilter::All;
  if (next == filter_) return;
  // Worked out before filter_ is overwritten. From 1 to 4 or from 4 to 0 it is true; from 1 to 2
  // it is false and the loaded rows are enough.
  const bool voided_moved = next == OrdersFilter::Voided || filter_ == OrdersFilter::Voided;
  filter_ = next;
  visible_limit_ = 20;
  derive();
  emit changed();
  if (scope_ == OrdersScope::All && voided_moved) load_all(true);
}

void HistoryNotifier::showMore() {
  if (scope_ == OrdersScope::All) {
    if (!loading_more_ && server_more_) load_all(false);
    return;
  }
  visible_limit_ += 20;
  derive();
  emit changed();
}

// Leaves error_ alone, so a failed action does not pass for a failed list.
void HistoryNotifier::surfaceError(const VeltoError& error) {
  if (error.kind == VeltoError::Kind::Unauthenticated && has_session_ && shared_) shared_->reauth_request()->bump();
  const core_bridge::CoreHandle c = core();
  const QString text = core_bridge::human_message(error, [&c](const QString& key) {
    // When the catalog cannot be read, the toast shows the key itself rather than nothing.
    return value_of(api::tr(c, key)).value_or(key);
  });
  showToast(text, QStringLiteral("danger"), QStringLiteral("xmark.circle"));
}

void HistoryNotifier::showToast(const QString& text, const QString& tone, const QString& glyph) {
  AppToastNotifier::instance()->show(text, glyph.isEmpty() ? std::nullopt : std::optional<QString>(glyph), tone, {});
}

}  // namespace velto::ui::history
