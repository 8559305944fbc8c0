/*
 * Keeps a till report, its orders and its print progress in a TillReportState and shows them to
 * QML through a TillReportNotifier. A notifier takes its properties first; start then acquires a
 * state from a registry of weak references, so sheets with the same request hold the same object.
 * Loads and prints run asynchronously in the state, which emits changed; the notifier passes that
 * on, renews its rows and asks whether commands of the till are still queued. The last sheet to
 * let go ends the state.
 */
#include "till/till_report_notifier.h"

#include <map>
#include <tuple>
#include <utility>

#include "core_bridge/gen/stubs.h"
#include "design_system/texts.h"
#include "frame/timer_source.h"
#include "frame/calls.h"
#include "history/order_rows.h"
#include "till/report_tables.h"
#include "till/till_notifier.h"
#include "till/till_report_state.h"

namespace velto::ui::till {

namespace api = core_bridge::api;
using checkout::PrintState;
using core_bridge::OrderRowView;
using core_bridge::Reply;
using core_bridge::TillDrawerReport;
using core_bridge::TillReportView;
using core_bridge::VeltoError;

namespace {

// Compares the address of the initial report, not its contents. has_till keeps a request without a
// till id apart from one whose id is an empty string.
struct Key {
  const void* initial;
  bool has_till;
  QString till;
  bool operator<(const Key& o) const {
    return std::tie(initial, has_till, till) < std::tie(o.initial, o.has_till, o.till);
  }
};

std::map<Key, std::weak_ptr<TillReportState>>& registry() {
  static std::map<Key, std::weak_ptr<TillReportState>> states;
  return states;
}

Key key_of(const TillReportRequest& r) { return {r.initial, r.till_id.has_value(), r.till_id.value_or(QString())}; }

}  // namespace

// Takes either report type an opener may pass; an invalid, null or differently typed value gives
// nullopt, and the state then loads its own report. From a bare TillReportView only report and
// cash_sales_minor are filled.
std::optional<TillDrawerReport> drawer_report_of(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return std::nullopt;
  if (value.metaType() == QMetaType::fromType<TillDrawerReport>()) return value.value<TillDrawerReport>();
  if (value.metaType() != QMetaType::fromType<TillReportView>()) return std::nullopt;
  TillDrawerReport drawer;
  drawer.report = value.value<TillReportView>();
  const TillReportView& r = drawer.report;
  // Solves the drawer sum for the sales: with 1500 expected, 500 at opening, movements of -200 and
  // 100 refunded in cash, 1500 - 500 + 200 + 100 gives 1300.
  drawer.cash_sales_minor = r.expected_cash_minor - r.opening_cash_minor - r.cash_movements_net_minor + r.refunds_issued_cash_minor;
  return drawer;
}

std::shared_ptr<TillReportState> TillReportStates::acquire(const core_bridge::CoreHandle& core,
                                                           std::shared_ptr<const TillDrawerReport> initial,
                                                           const std::optional<QString>& till_id) {
  // The address is taken before initial is moved into the state, which then holds the report.
  // While the state lives, no other report can sit at that address and match its key.
  const TillReportRequest request{initial.get(), till_id};
  auto& states = registry();
  const Key key = key_of(request);
  if (auto it = states.find(key); it != states.end()) {
    if (auto live = it->second.lock()) return live;
  }
  auto* made = new TillReportState(core, request, std::move(initial));
  std::shared_ptr<TillReportState> state(made, [key](TillReportState* s) {
    auto& all = registry();
    // By now the count is zero, so the state's own entry reads as expired. An entry already
    // replaced by a live state is left alone.
    if (auto it = all.find(key); it != all.end() && it->second.expired()) all.erase(it);
    // Deferred, because the last hold may be dropped from inside one of the state's own signals;
    // deleting at once would destroy the object that is still emitting.
    s->deleteLater();
  });
  states[key] = state;
  return state;
}

TillReportState::TillReportState(core_bridge::CoreHandle core, TillReportRequest request,
                                 std::shared_ptr<const TillDrawerReport> initial)
    : core_(std::move(core)), request_(std::move(request)), initial_(std::move(initial)) {
  if (initial_) {
    report_ = *initial_;
  } else {
    // load emits changed at once, and nobody can be connected to a state still under construction.
    // Deferring it gives the acquiring sheet time to connect.
    frame::defer(this, [this] { load(); });
  }
}

void TillReportState::load(std::function<void()> done) {
  const int generation = ++report_generation_;
  load_error_.reset();
  loading_ = true;
  emit changed();
  frame::when(request_.till_id ? api::till_drawer_report_for(core_, *request_.till_id) : api::till_drawer_report(core_), this,
       [this, generation, done = std::move(done)](Reply<TillDrawerReport> r) {
    // Two loads take generations 1 and 2. An answer to 1 that arrives after that changes nothing,
    // not even loading_, which now belongs to the newer call; the earlier report stays readable
    // until a good answer replaces it.
    if (generation == report_generation_) {
      loading_ = false;
      if (r.ok()) {
        report_ = r.value();
      } else if (const VeltoError* e = r.error(); e && e->kind == VeltoError::Kind::Forbidden) {
        figures_hidden_ = true;
      } else {
        load_error_ = failure_text(r);
      }
      emit changed();
    }
    // Called for superseded and failed answers too, since reload's join waits to hear from its
    // parts.
    if (done) done();
  });
}

void TillReportState::load_orders(std::function<void()> done) {
  const int generation = ++orders_generation_;
  orders_error_.reset();
  orders_loading_ = true;
  emit changed();
  frame::when(request_.till_id ? api::list_order_rows_for_till(core_, *request_.till_id) : api::list_till_order_rows(core_), this,
       [this, generation, done = std::move(done)](Reply<QList<OrderRowView>> r) {
    if (generation == orders_generation_) {
      orders_loading_ = false;
      if (r.ok()) {
        orders_ = r.value();
      } else {
        orders_error_ = failure_text(r);
      }
      emit changed();
    }
    if (done) done();
  });
}

void TillReportState::reload(std::function<void()> done) {
  frame::Join join(std::move(done));
  load(join.part());
  if (expanded_) load_orders(join.part());
  join.seal();
}

void TillReportState::retry() {
  if (!report_) load();
  if (expanded_ && !orders_) load_orders();
}

void TillReportState::toggle_expanded() {
  expanded_ = !expanded_;
  emit changed();
  // Folding does not load, orders already held are shown again, and a read in flight is not
  // doubled. After a failed read orders_ is still empty, so unfolding again tries once more.
  if (expanded_ && !orders_ && !orders_loading_) load_orders();
}

void TillReportState::set_print(PrintState state) {
  if (print_ == state) return;
  print_ = state;
  emit changed();
}

void TillReportState::send(TillPrinter* printing, checkout::PrintRender render, std::function<void()> on_printed) {
  // The callers have checked printing, but print_report may get here after waiting for the orders,
  // when the printer object can be gone. Without timers the job would have no clock for its limit.
  if (!printing || !printing->timers()) return set_print(PrintState::failed);
  when_printed(checkout::print_rendered(core_, printing->printer(), *printing->timers(), std::move(render)),
               std::move(on_printed));
}

void TillReportState::when_printed(QFuture<PrintState> job, std::function<void()> on_printed) {
  // The job can outlive the state; a late result then finds self null and is dropped. set_print
  // runs first, so on_printed already sees the printed state.
  frame::when(job, [self = QPointer<TillReportState>(this), on_printed = std::move(on_printed)](PrintState s) {
    if (!self) return;
    self->set_print(s);
    if (s == PrintState::printed && on_printed) on_printed();
  });
}

void TillReportState::print_report(TillPrinter* printing, std::function<void()> on_printed) {
  if (!report_ || print_ == PrintState::printing) return;
  if (!printing || !printing->printer()) return set_print(PrintState::noPrinter);
  // Set before the orders are loaded, so a second press during that wait is turned away by the
  // check above.
  set_print(PrintState::printing);
  // expanded_ and orders_ are read when this runs, not when print was pressed: folding the list
  // during the wait prints the report without orders. The weak printing pointer turns null if the
  // printer goes meanwhile.
  const auto go = [this, printing = QPointer<TillPrinter>(printing), on_printed = std::move(on_printed)] {
    // The printed report lists the orders exactly when the sheet shows them.
    const QList<OrderRowView> orders = expanded_ ? orders_.value_or(QList<OrderRowView>{}) : QList<OrderRowView>{};
    const TillDrawerReport report = *report_;
    send(
        printing,
        [core = core_, report, orders](core_bridge::CoreEnums::PrinterBrand brand, const QString& branch,
                                       const QString& currency) {
          return api::render_till_drawer_report(core, report, branch, currency, checkout::kPrintWidthChars, brand,
                                                orders);
        },
        on_printed);
  };
  if (expanded_ && !orders_) {
    // A read started by unfolding may still be pending. This starts a newer one, so that the print
    // has a callback of its own to wait on.
    load_orders([self = QPointer<TillReportState>(this), go] {
      if (!self) return;
      if (!self->orders_) return self->set_print(PrintState::failed);
      go();
    });
    return;
  }
  go();
}

// Needs no loaded report, but shares print_ with print_report, so either print blocks the other.
// The empty callback means a reprinted receipt does not raise printed.
void TillReportState::print_order(TillPrinter* printing, const QString& order_id) {
  if (print_ == PrintState::printing) return;
  if (!printing || !printing->printer()) return set_print(PrintState::noPrinter);
  set_print(PrintState::printing);
  send(
      printing,
      [core = core_, order_id](core_bridge::CoreEnums::PrinterBrand brand, const QString& branch, const QString& currency) {
        return api::render_order_receipt(core, order_id, branch, currency, checkout::kPrintWidthChars, brand);
      },
      {});
}

TillReportNotifier::TillReportNotifier(QObject* parent)
    : QObject(parent),
      payment_rows_(new ReportTableRows(payment_roles(), this)),
      check_rows_(new ReportTableRows(check_roles(), this)),
      cash_rows_(new ReportTableRows(cash_roles(), this)),
      order_rows_(new history::OrderRows(this)) {
  // Qt runs directly connected slots in the order of connection, so the table and order rows are
  // already renewed when slots connected later hear changed.
  connect(this, &TillReportNotifier::changed, this, &TillReportNotifier::refreshTexts);
  connect(this, &TillReportNotifier::changed, this, &TillReportNotifier::show_orders);
}

TillReportNotifier::~TillReportNotifier() = default;

void TillReportNotifier::set_shared(frame::SharedState* shared) {
  if (shared_ == shared) return;
  shared_ = shared;
  order_rows_->set_shared(shared);
  emit sharedChanged();
}

void TillReportNotifier::set_printing(TillPrinter* printing) {
  if (printing_ == printing) return;
  printing_ = printing;
  emit sharedChanged();
}

void TillReportNotifier::set_initial(const QVariant& initial) {
  if (state_) return;  // the request is made once
  initial_value_ = initial;
  emit sharedChanged();
}

void TillReportNotifier::set_till_id(const QString& till_id) {
  if (state_ || till_id_ == till_id) return;
  till_id_ = till_id;
  emit sharedChanged();
}

void TillReportNotifier::start() {
  if (state_ || !core().valid()) return;
  std::shared_ptr<const TillDrawerReport> initial;
  // The copy has an address of its own, so a sheet with an initial report gets a separate state
  // even when another sheet was given equal figures.
  if (auto given = drawer_report_of(initial_value_)) initial = std::make_shared<const TillDrawerReport>(std::move(*given));
  state_ = TillReportStates::acquire(core(), std::move(initial),
                                     till_id_.isEmpty() ? std::nullopt : std::optional<QString>(till_id_));
  connect(state_.get(), &TillReportState::changed, this, &TillReportNotifier::changed);
  connect(state_.get(), &TillReportState::changed, this, &TillReportNotifier::read_queued);
  if (shared_) {
    sync_tick_ = connect(shared_->ticks()->sync(), &frame::TickNotifier::changed, this, &TillReportNotifier::read_queued);
  }
  // A shared state may have finished loading before this sheet joined and would then stay silent,
  // so the sheet announces and checks what is already there.
  emit changed();
  read_queued();
}

void TillReportNotifier::read_queued() {
  if (!core().valid() || !state_ || !state_->report() || state_->report()->report.synced) return;
  // One read at a time; a change while it runs reads once more after it.
  if (reading_queued_) {
    read_again_ = true;
    return;
  }
  reading_queued_ = true;
  frame::when(api::till_commands_queued(core(), till_id_), this, [this](Reply<bool> r) {
    reading_queued_ = false;
    const bool queued = r.ok() && r.value();
    // The changed emitted here is the notifier's own. read_queued listens to the state's signal,
    // so this does not start another read.
    if (queued != queued_) {
      queued_ = queued;
      emit changed();
    }
    // The flag is cleared before asking again, so three changes during one read lead to one
    // further read, not three.
    if (std::exchange(read_again_, false)) read_queued();
  });
}

QVariant TillReportNotifier::report() const {
  return state_ && state_->report() ? QVariant::fromValue(state_->report()->report) : QVariant();
}

QVariant TillReportNotifier::cash_sales_minor() const {
  return state_ && state_->report() ? QVariant::fromValue(state_->report()->cash_sales_minor) : QVariant();
}

// Runs on each changed, including print and loading steps, so an equal list returns early and the
// rows are not rebuilt. While folded the list is empty, though the state keeps its orders.
void TillReportNotifier::show_orders() {
  QList<OrderRowView> next;
  if (state_ && state_->expanded() && state_->orders()) next = *state_->orders();
  if (next == shown_orders_) return;
  shown_orders_ = next;
  QVariantList rows;
  rows.reserve(next.size());
  for (const auto& o : next) rows.append(QVariant::fromValue(o));
  order_rows_->set_orders(rows);
}

QVariant TillReportNotifier::load_error() const {
  return state_ && state_->load_error() ? QVariant::fromValue(*state_->load_error()) : QVariant();
}

QVariant TillReportNotifier::orders_error() const {
  return state_ && state_->orders_error() ? QVariant::fromValue(*state_->orders_error()) : QVariant();
}

QString TillReportNotifier::currency() const {
  const auto session = api::current_session(core());
  return session.ok() && session.value() ? session.value()->currency_code : QString();
}

void TillReportNotifier::reload() {
  if (state_) state_->reload();
}
void TillReportNotifier::retry() {
  if (state_) state_->retry();
}
void TillReportNotifier::toggleExpanded() {
  if (state_) state_->toggle_expanded();
}

// Only the sheet that asked emits printed; others sharing the state just see the print state
// change. The sheet may close before the job ends, hence the weak pointer.
void TillReportNotifier::printReport() {
  if (!state_) return;
  state_->print_report(printing_, [self = QPointer<TillReportNotifier>(this)] {
    if (self) emit self->printed();
  });
}

void TillReportNotifier::printOrder(const QString& order_id) {
  if (state_) state_->print_order(printing_, order_id);
}

// When formatting fails the bare minor amount is shown, so 1250 reads as 1250, with no currency or
// decimal point.
QString TillReportNotifier::money(qint64 minor, bool plus) const {
  const auto text = api::format_money(core(), minor, currency(), plus);
  return text.ok() ? text.value() : QString::number(minor);
}

QString TillReportNotifier::stamp(const QString& at) const {
  const auto text = api::format_stamp(core(), at);
  return text.ok() ? text.value() : at;
}

bool TillReportNotifier::offline() const {
  const auto session = api::current_session(core());
  return session.ok() && session.value() && !session.value()->online;
}

void TillReportNotifier::refreshTexts() {
  const auto* report = state_ && state_->report() ? &state_->report()->report : nullptr;
  if (!report) {
    payment_rows_->apply({});
    check_rows_->apply({});
    cash_rows_->apply({});
    return;
  }
  const ReportTexts texts{
      [this](qint64 minor, bool plus) { return money(minor, plus); },
      [this](const QString& at) { return stamp(at); },
      [this](const QString& method) { return methodLabel(method); },
      // The pills' labels as the sheet's own texts read them, in the screen's language.
      [](const QString& key) { return Texts::instance()->tr(key); },
      [](const QString& key, qint64 count) { return Texts::instance()->counted(key, count); },
  };
  payment_rows_->apply(till::payment_rows(*report, texts));
  check_rows_->apply(till::check_rows(*report, texts));
  cash_rows_->apply(till::cash_rows(*report, texts));
}

void TillReportNotifier::previewOrder(const QString& order_id) {
  if (!core().valid()) return;
  // Each good answer emits receiptReady, so two quick previews arrive in the order of their
  // answers.
  frame::when(api::order_receipt_view(core(), order_id), this, [this](Reply<core_bridge::ReceiptView> r) {
    if (r.ok()) emit receiptReady(QVariant::fromValue(r.value()));
  });
}

QString TillReportNotifier::methodLabel(const QString& method) const {
  const auto text = api::payment_method_label(core(), method);
  return text.ok() ? text.value() : method;
}

}  // namespace velto::ui::till
