/*
 * Reads the device's own till and the branch's tills in passes and keeps the figures, subtitle and
 * row tables made from them. A refresh starts a pass: the shell first settles the own till, the
 * core is then asked for everything at once, and the results are stored together before one change
 * signal and the callers' answers. One pass runs at a time, and refreshes asked for meanwhile
 * share a single following pass. Report fetches, force closes and drawer prints run beside the
 * passes, each with its own busy mark. A read that fails leaves its part empty, not at its last
 * value.
 */
#include "till/till_notifier.h"

#include <memory>
#include <utility>

#include "checkout/chit_printing.h"
#include "core_bridge/gen/stubs.h"
#include "design_system/format.h"
#include "design_system/texts.h"
#include "design_system/toasts.h"
#include "frame/timer_source.h"
#include "frame/calls.h"
#include "till/punch_notifier.h"

namespace velto::ui::till {

namespace api = core_bridge::api;
using checkout::PrintState;
using core_bridge::BranchOpenTillView;
using core_bridge::LedgerCashMovementView;
using core_bridge::OpenBillsNoticeView;
using core_bridge::OrderSummaryView;
using core_bridge::Reply;
using core_bridge::TillReportView;
using core_bridge::TillStatsView;
using core_bridge::TillSummaryView;
using core_bridge::VeltoError;

// The order of the checks matters: an open till says so whatever its status text, and a
// force-closed one does not show its difference. For other tills the sign decides: -1 is short
// (danger), 0 balanced, 250 over (warning), and no difference at all is plainly closed.
TillStatus till_status(const TillSummaryView& till) {
  if (till.is_open) return {QStringLiteral("tills.open_now"), QStringLiteral("accent")};
  if (till.status == QLatin1String("force_closed")) {
    return {QStringLiteral("tills.force_closed"), QStringLiteral("danger")};
  }
  if (!till.cash_discrepancy_minor) return {QStringLiteral("tills.closed"), QStringLiteral("neutral")};
  const qint64 d = *till.cash_discrepancy_minor;
  if (d == 0) return {QStringLiteral("tills.balanced"), QStringLiteral("success")};
  if (d < 0) return {QStringLiteral("tills.short"), QStringLiteral("danger")};
  return {QStringLiteral("tills.over"), QStringLiteral("warning")};
}

// Open tills first, then the rest, each group in the order given: closed a, open b, closed c
// become b, a, c. The index given to drawerStatus counts in this order.
QList<TillSummaryView> drawers_of(const QList<TillSummaryView>& tills) {
  QList<TillSummaryView> out;
  out.reserve(tills.size());
  for (const TillSummaryView& t : tills) {
    if (t.is_open) out.append(t);
  }
  for (const TillSummaryView& t : tills) {
    if (!t.is_open) out.append(t);
  }
  return out;
}

// This device's tills first, then the others, each group keeping its order.
QList<BranchOpenTillView> branch_tills_of(const QList<BranchOpenTillView>& tills) {
  QList<BranchOpenTillView> out;
  out.reserve(tills.size());
  for (const BranchOpenTillView& t : tills) {
    if (t.this_device) out.append(t);
  }
  for (const BranchOpenTillView& t : tills) {
    if (!t.this_device) out.append(t);
  }
  return out;
}

namespace {

// Turns a failed reply into none and drops its error, so a pass goes on with the reads that
// worked. T may itself be optional, as for the open bills notice.
template <class T>
std::optional<T> quiet(const Reply<T>& reply) {
  if (reply.ok()) return reply.value();
  return std::nullopt;
}

// A failed question counts as "no", so a capability is taken as held only when the core says so.
bool ask(const core_bridge::CoreHandle& core, const QString& capability) {
  const Reply<bool> r = api::can(core, capability);
  return r.ok() && r.value();
}

}  // namespace

// What the six reads of one pass gave (none: not read, or failed).
struct TillNotifier::Reads {
  std::optional<QList<BranchOpenTillView>> open_tills;
  std::optional<core_bridge::TillDrawerReport> report;
  // Also the input of the sales figures: without the orders, those are not asked for.
  std::optional<QList<OrderSummaryView>> orders;
  std::optional<QList<LedgerCashMovementView>> movements;
  std::optional<QList<TillSummaryView>> tills;
  // Two levels: the outer none means the read failed, the inner none that the core answered there
  // is no notice.
  std::optional<std::optional<OpenBillsNoticeView>> notice;
  bool manager = false;
  bool has_till = false;
};

TillNotifier::TillNotifier(QObject* parent)
    : QObject(parent),
      branch_tills_(new RecordRows<BranchOpenTillView>([](const BranchOpenTillView& t) { return t.till_id; }, this)),
      drawers_(new RecordRows<TillSummaryView>([](const TillSummaryView& t) { return t.id; }, this)),
      movements_(new RecordRows<LedgerCashMovementView>([](const LedgerCashMovementView& m) { return m.id; }, this)) {
  // The subtitle and the figure cards are worded by the core in the language in force: a language
  // change words them again from what the last pass read.
  connect(Texts::instance(), &Texts::revisionChanged, this, [this] {
    // Before the first pass nothing has been read, so there is nothing to word again.
    if (passes_ == 0) return;
    figures_ = make_figures();
    subtitle_ = make_subtitle();
    emit changed();
  });
}

TillNotifier::TillNotifier(core_bridge::CoreHandle core, frame::SharedState* shared, QObject* shell, QObject* parent)
    : TillNotifier(parent) {
  core_ = std::move(core);
  // The shell goes first: with no shared state yet it is watched on its own, and set_shared then
  // makes the full set of watches.
  set_shell(shell);
  set_shared(shared);
  // Needed when `shared` is null, as set_shared then returns early. Otherwise the pass is already
  // scheduled and this does nothing.
  start_soon();
}

void TillNotifier::set_shared(frame::SharedState* shared) {
  if (shared_ == shared) return;
  // This drops the shell's watch too, which is why watch_shell has to run again below.
  for (const auto& c : watches_) disconnect(c);
  watches_.clear();
  shared_ = shared;
  if (shared_) {
    // Either tick, the drawer's or connectivity's, asks for a whole pass; nothing is re-read
    // piecemeal.
    watches_ << connect(shared_->ticks()->drawer(), &frame::TickNotifier::changed, this, [this] { refresh(); });
    watches_ << connect(shared_->connectivity_pulse(), &frame::TickNotifier::changed, this, [this] { refresh(); });
  }
  watch_shell();
  emit sharedChanged();
  start_soon();
}

void TillNotifier::set_shell(QObject* shell) {
  if (shell_ == shell) return;
  shell_ = shell;
  // The watches are made again with the shell's change among them.
  frame::SharedState* keep = shared_;
  // Cleared first so that set_shared sees a change and rebuilds the watches instead of returning
  // at once.
  shared_ = nullptr;
  set_shared(keep);
  // With no shared state the call above returned early, so the shell's watch is remade and the
  // change announced here.
  if (!keep) {
    for (const auto& c : watches_) disconnect(c);
    watches_.clear();
    watch_shell();
    emit sharedChanged();
  }
}

void TillNotifier::watch_shell() {
  // A change of the shell state (the own till gained or lost, another user) re-reads.
  if (shell_ && shell_->metaObject()->indexOfSignal("changed()") >= 0) {
    // Connected by name because the shell is held as a plain QObject. The check above leaves out
    // objects that have no such signal.
    watches_ << connect(shell_, SIGNAL(changed()), this, SLOT(refresh()));
  }
}

// Null when the shell is gone, and also when the object set is not a TillShell. Callers treat both
// as having no own till.
TillShell* TillNotifier::till_shell() const { return dynamic_cast<TillShell*>(shell_.data()); }

void TillNotifier::start_soon() {
  // Starts the first pass only; later ones come through refresh.
  if (scheduled_ || passes_ > 0 || running_) return;
  // Nothing is marked as scheduled without a core, so a later set_shared or set_shell can still
  // start the first pass.
  if (!core().valid()) return;
  scheduled_ = true;
  // The first pass once the building of the page is over.
  frame::defer(this, [this] {
    scheduled_ = false;
    // Asked again, because a refresh may have run or begun between the scheduling and now.
    if (passes_ == 0 && !running_) refresh();
  });
}

void TillNotifier::refreshThen(const QJSValue& done) {
  refresh([callback = done]() mutable {
    // A value that is not a function, such as undefined, is ignored.
    if (callback.isCallable()) callback.call();
  });
}

// `done` is called after a pass that began no earlier than this call. If A starts a pass and B and
// C ask during it, A is answered by that pass, and B and C together by the one after.
void TillNotifier::refresh(frame::Done done) {
  if (running_) {
    again_ = true;
    // Not added to `waiting_`: the running pass may have read its data before the change this
    // caller wants to see.
    if (done) next_.append(std::move(done));
    return;
  }
  if (done) waiting_.append(std::move(done));
  run_pass();
}

void TillNotifier::run_pass() {
  // Set before the shell is asked, so a refresh set off by the shell's changed() is queued and
  // does not start a second pass.
  running_ = true;
  const bool manager = ask(core(), QStringLiteral("till.read.branch"));
  TillShell* shell = till_shell();
  // Without a shell there is no own till, so the reads that concern it are left out.
  if (!shell) {
    read_all(false, manager);
    return;
  }
  // The model may be gone by the time the shell has re-read: the answer is then dropped.
  frame::when(shell->reconcile_till(), [self = QPointer<TillNotifier>(this), manager] {
    if (!self) return;
    // The shell is looked up again, as another may have been set, or this one gone, during the
    // wait.
    TillShell* now = self->till_shell();
    self->read_all(now && now->own_till().has_value(), manager);
  });
}

// Asks for all the reads without waiting in between: six parts with an own till and the branch
// capability, two with neither. Each answer fills its field of `reads`, and the join's callback
// finishes the pass.
void TillNotifier::read_all(bool has_till, bool manager) {
  // Shared by the callbacks, so it lives until the last of them is done with it.
  auto reads = std::make_shared<Reads>();
  reads->manager = manager;
  reads->has_till = has_till;
  const core_bridge::CoreHandle c = core();
  frame::Join join([this, reads] {
    const Reply<bool> visible = api::till_figures_visible(core());
    // The sales figures need the orders and leave to show figures. Lacking either, the pass ends
    // without them; it still has to end, or `running_` would stay set.
    if (!reads->orders || !visible.ok() || !visible.value()) {
      finish_pass(*reads, std::nullopt);
      return;
    }
    // Asked after the join because the orders just read are its input.
    frame::when(api::till_stats_checked(core(), *reads->orders), this,
         [this, reads](Reply<TillStatsView> r) { finish_pass(*reads, quiet(r)); });
  });
  {
    auto part = join.part();
    frame::when(api::branch_open_tills(c), this, [reads, part](Reply<QList<BranchOpenTillView>> r) {
      // Stored before part() is called: the last part lets the join finish the pass, which reads
      // these fields.
      reads->open_tills = quiet(r);
      part();
    });
  }
  // These three concern the own till. Without one they stay none, which clears the cash figures
  // and the movements.
  if (has_till) {
    auto report = join.part();
    frame::when(api::till_drawer_report(c), this, [reads, report](Reply<core_bridge::TillDrawerReport> r) {
      reads->report = quiet(r);
      report();
    });
    auto orders = join.part();
    frame::when(api::list_till_orders(c), this, [reads, orders](Reply<QList<OrderSummaryView>> r) {
      reads->orders = quiet(r);
      orders();
    });
    auto movements = join.part();
    frame::when(api::list_cash_movements(c), this, [reads, movements](Reply<QList<LedgerCashMovementView>> r) {
      reads->movements = quiet(r);
      movements();
    });
  }
  // Read only with the branch capability; otherwise the drawers' table is emptied.
  if (manager) {
    auto part = join.part();
    frame::when(api::list_tills(c), this, [reads, part](Reply<QList<TillSummaryView>> r) {
      reads->tills = quiet(r);
      part();
    });
  }
  {
    auto part = join.part();
    frame::when(api::open_bills_notice(c), this, [reads, part](Reply<std::optional<OpenBillsNoticeView>> r) {
      reads->notice = quiet(r);
      part();
    });
  }
  // Sealed after the last part is taken, since the number of parts depends on `has_till` and
  // `manager`.
  join.seal();
}

// Puts the results of one pass in place, announces them, and then answers the callers or starts
// the next pass. The fields are filled first because the figures and the subtitle are worded from
// them.
void TillNotifier::finish_pass(const Reads& reads, std::optional<TillStatsView> stats) {
  loading_ = false;
  has_till_ = reads.has_till;
  is_manager_ = reads.manager;
  can_force_close_ = ask(core(), QStringLiteral("till.force_close"));
  {
    const Reply<core_bridge::SyncStatusView> sync = api::sync_status(core());
    online_ = sync.ok() && sync.value().online;
  }
  // Replaced even when the read failed, so figures of an earlier pass do not stay beside newer
  // ones.
  report_ = reads.report ? std::optional<TillReportView>(reads.report->report) : std::nullopt;
  cash_sales_ = reads.report ? std::optional<qint64>(reads.report->cash_sales_minor) : std::nullopt;
  stats_ = std::move(stats);
  // A failed read and an answer of "no notice" come to the same here.
  notice_ = reads.notice ? *reads.notice : std::nullopt;
  queued_orders_ = 0;
  if (reads.orders) {
    // Counts the orders not yet synced. It stays 0 when the orders were not read.
    for (const OrderSummaryView& o : *reads.orders) queued_orders_ += o.unsynced ? 1 : 0;
  }
  branch_tills_->apply(branch_tills_of(reads.open_tills.value_or(QList<BranchOpenTillView>{})));
  drawers_->apply(drawers_of(reads.tills.value_or(QList<TillSummaryView>{})));
  movements_->apply(reads.movements.value_or(QList<LedgerCashMovementView>{}));
  // From the first pass on, a language change words the texts again and start_soon has nothing
  // more to do.
  ++passes_;
  figures_ = make_figures();
  subtitle_ = make_subtitle();
  // `running_` is still set, so a listener that asks for a refresh is queued for the next pass and
  // does not start one in the middle of this one.
  emit changed();
  say_pay_out_notices();

  running_ = false;
  // Taken out before the next pass starts, because that pass puts its own callers in `waiting_`.
  QList<frame::Done> done = std::exchange(waiting_, {});
  if (again_) {
    // Something changed while this pass read: one more pass, which answers the later callers.
    again_ = false;
    waiting_ = std::exchange(next_, {});
    // Started before the callers below are answered, so a refresh asked for by one of them joins
    // the queue as usual.
    run_pass();
  }
  // Runs over a local list, so a callback may call refresh and change the member lists without
  // disturbing the loop.
  for (const frame::Done& d : done) d();
}

QString TillNotifier::make_subtitle() const {
  TillShell* shell = till_shell();
  // Both are needed: what the last pass found, and a till the shell still has now, since the till
  // may have gone in between.
  if (!shell || !has_till_) return {};
  const std::optional<core_bridge::TillView> own = shell->own_till();
  if (!own) return {};
  // The name and the time are isolated so that text of the other writing direction does not
  // reorder the line.
  return line_of({isolate(own->teller_name), tr(QStringLiteral("till.open_since")) + QLatin1Char(' ') + isolate(stamp(own->opened_at))},
                 VeltoLocale::instance()->code());
}

// Worded from the fields of the last pass, so it can run again on a language change without
// reading the tills. Keys for figures that were not read are left out; `hasSales` and `hasCash`
// say which groups are there.
QVariantMap TillNotifier::make_figures() const {
  const core_bridge::CoreHandle c = core();
  const Reply<bool> visible = api::till_figures_visible(c);
  QVariantMap out{{QStringLiteral("visible"), visible.ok() && visible.value()}};
  const auto session = api::current_session(c);
  const QString currency = session.ok() && session.value() ? session.value()->currency_code : QString();
  const auto money = [&](qint64 minor) {
    const Reply<QString> r = api::format_money(c, minor, currency, false);
    // If formatting fails, the bare number of minor units is shown, such as 5000.
    return r.ok() ? r.value() : QString::number(minor);
  };
  // One term never wraps inside: every space of "label amount" is a no-break space.
  const auto term = [&](const QString& label, qint64 minor) {
    return QString(label + QLatin1Char(' ') + money(minor)).replace(QLatin1Char(' '), QChar(0x00A0));
  };
  out.insert(QStringLiteral("currency"), currency);
  out.insert(QStringLiteral("wenraOn"), till_wenra_on(c));
  const Reply<bool> waste = api::can_record_waste(c);
  out.insert(QStringLiteral("canRecordWaste"), waste.ok() && waste.value());
  out.insert(QStringLiteral("hasSales"), stats_.has_value());
  out.insert(QStringLiteral("hasCash"), report_.has_value());
  if (stats_) {
    out.insert(QStringLiteral("sales"), money(stats_->total_minor));
    out.insert(QStringLiteral("orders"), ltr(QString::number(stats_->orders)));
  }
  if (queued_orders_ > 0) {
    out.insert(QStringLiteral("queued"),
               ltr(QString::number(queued_orders_)) + QLatin1Char(' ') + tr(QStringLiteral("chrome.queued")));
  }
  if (report_) {
    QStringList sales;
    for (const auto& line : report_->payment_lines) {
      const Reply<QString> label = api::payment_method_label(c, line.payment_method);
      // A payment method the core gives no label for shows under its raw name.
      sales << term(label.ok() ? label.value() : line.payment_method, line.total_minor);
    }
    out.insert(QStringLiteral("salesLines"), sales);
    out.insert(QStringLiteral("cash"), money(report_->expected_cash_minor));
    // The opening float and the cash sales always have a line, even at zero, while the lines after
    // them are added only when they have an amount.
    QStringList cash{term(tr(QStringLiteral("till.opening_float")), report_->opening_cash_minor),
                     term(tr(QStringLiteral("till.cash_sales")), cash_sales_.value_or(0))};
    if (report_->cash_movements_in_minor > 0) {
      cash << term(tr(QStringLiteral("till.paid_in")), report_->cash_movements_in_minor);
    }
    // The report counts the cash out as a positive sum; it shows taken away, below zero.
    if (report_->cash_movements_out_minor > 0) {
      cash << term(tr(QStringLiteral("till.paid_out")), -report_->cash_movements_out_minor);
    }
    // The rest, each from its own figure, so the lines add up to the cash in the till: safe drops
    // and corrections, and the cash given back.
    const qint64 other_moves =
        report_->cash_movements_net_minor - report_->cash_movements_in_minor + report_->cash_movements_out_minor;
    // With 1000 in, 300 out and a net of 500, this is 500 - 1000 + 300 = -200, so a line of -200
    // is shown. When the net is just in less out, 700 here, it is 0 and there is no line.
    if (other_moves != 0) cash << term(tr(QStringLiteral("till.cash_moves")), other_moves);
    if (report_->refunds_issued_cash_minor > 0) {
      // The report gives the refunds as a positive sum, so they are negated to show as cash taken
      // away.
      cash << term(tr(QStringLiteral("till.refunds_cash")), -report_->refunds_issued_cash_minor);
    }
    out.insert(QStringLiteral("cashLines"), cash);
    // Offline is the session's: the report's `synced` says only whether the server made its figures
    // (a report made here while online is not offline).
    out.insert(QStringLiteral("offline"), session.ok() && session.value() && !session.value()->online);
  }
  return out;
}

void TillNotifier::say_pay_out_notices() {
  // Asked at the end of each pass. Several notices become one toast, a line for each.
  const Reply<QList<QString>> r = api::take_pay_out_notices(core());
  if (!r.ok() || r.value().isEmpty()) return;
  toast(r.value().join(QLatin1Char('\n')), QStringLiteral("exclamationmark.triangle"), QStringLiteral("warning"));
}

QString TillNotifier::tr(const QString& key) const {
  const Reply<QString> r = api::tr(core(), key);
  // The key itself stands in for a text the core cannot give.
  return r.ok() ? r.value() : key;
}

void TillNotifier::toast(const QString& message, const QString& glyph, const QString& tone) const {
  AppToastNotifier::instance()->show(message, glyph, tone, AppToastNotifier::Options{});
}

// One fetch at a time, whichever till it is for. `done` gets the report, or none after a failure,
// whose toast has then been shown.
void TillNotifier::fetch_drawer_report(const QString& till_id,
                                    std::function<void(std::optional<core_bridge::TillDrawerReport>)> done) {
  if (drawer_report_loading_id_) {
    // Refused at once, with no toast and no call to the core; `done` runs before this function
    // returns.
    if (done) done(std::nullopt);
    return;
  }
  drawer_report_loading_id_ = till_id;
  emit changed();
  frame::when(api::till_drawer_report_for(core(), till_id), this,
       [this, done = std::move(done)](Reply<core_bridge::TillDrawerReport> r) {
    // Cleared before `done` runs, so the callback may fetch another report straight away.
    drawer_report_loading_id_.reset();
    emit changed();
    if (r.ok()) {
      if (done) done(r.value());
      return;
    }
    const VeltoError* error = r.error();
    if (error && error->kind == VeltoError::Kind::Forbidden) {
      toast(tr(QStringLiteral("spot.blind")), QStringLiteral("lock"), QStringLiteral("warning"));
    } else {
      toast(tr(QStringLiteral("err.generic")), QStringLiteral("xmark.circle"), QStringLiteral("danger"));
    }
    if (done) done(std::nullopt);
  });
}

// One force close at a time; a second is answered false at once. A failure shows its own reason in
// a toast before `done` gets false.
void TillNotifier::force_close(const QString& till_id, const QString& reason, std::function<void(bool)> done) {
  if (force_closing_id_) {
    if (done) done(false);
    return;
  }
  force_closing_id_ = till_id;
  emit changed();
  frame::when(api::force_close_till(core(), till_id, reason), this,
       [this, done = std::move(done)](Reply<core_bridge::Unit> r) {
         force_closing_id_.reset();
         emit changed();
         if (r.ok()) {
           // Success is told only after a pass has read the tills again, so the caller finds the
           // tables already up to date.
           refresh([done] {
             if (done) done(true);
           });
           return;
         }
         toast(failure_text(r).resolve([this](const QString& key) { return tr(key); }), QStringLiteral("xmark.circle"),
               QStringLiteral("danger"));
         if (done) done(false);
       });
}

void TillNotifier::set_printing(TillPrinter* printing) {
  if (printing_ == printing) return;
  printing_ = printing;
  emit sharedChanged();
}

// Fetches the report, then prints it. `done` gets none when there was no report, noPrinter when
// the printer or its timers are missing, and otherwise how the print ended.
void TillNotifier::print_drawer_report(const QString& till_id, std::function<void(std::optional<PrintState>)> done) {
  fetch_drawer_report(till_id, [self = QPointer<TillNotifier>(this),
                                done = std::move(done)](std::optional<core_bridge::TillDrawerReport> report) {
    if (!self || !report) {
      if (done) done(std::nullopt);
      return;
    }
    // Looked up after the fetch, as the printer may have been set or taken away while the report
    // was on its way.
    TillPrinter* printing = self->printing_;
    if (!printing || !printing->printer() || !printing->timers()) {
      if (done) done(PrintState::noPrinter);
      return;
    }
    // A drawer's report prints without its orders.
    const core_bridge::CoreHandle c = self->core();
    frame::when(checkout::print_rendered(c, printing->printer(), *printing->timers(),
                             [c, report = *report](core_bridge::CoreEnums::PrinterBrand brand, const QString& branch,
                                                    const QString& currency) {
                               // The core and the report are captured by value, because rendering
                               // may come after the fetch's callback has returned.
                               return api::render_till_drawer_report(c, report, branch, currency,
                                                                     checkout::kPrintWidthChars, brand,
                                                                     QList<core_bridge::OrderRowView>{});
                             }), [self, done](PrintState state) {
          if (self && done) done(state);
        });
  });
}

// Every change of a till's print state goes through here, so the revision and the signal cannot be
// missed and the shown status is asked for again.
void TillNotifier::set_drawer_print(const QString& till_id, DrawerPrint print) {
  prints_.insert(till_id, print);
  ++print_revision_;
  emit drawerPrintsChanged();
}

void TillNotifier::printDrawer(const QString& till_id) {
  // A till not printed yet gives a default state: not printing and with no outcome.
  DrawerPrint now = prints_.value(till_id);
  // Ignored while this till is printing or its report is being fetched for another purpose. A
  // fetch for a different till does not stop it here, but the print then ends without an outcome.
  if (now.printing || drawer_report_loading_id_ == till_id) return;
  TillPrinter* printing = printing_;
  frame::TimerSource* timers = printing ? printing->timers() : nullptr;
  // A new print puts the last outcome away and its clearing with it.
  if (now.clear_timer && timers) timers->cancel(now.clear_timer);
  // Set before the print starts: a refused fetch answers at once, and setting it afterwards would
  // overwrite that answer and leave the till printing for good.
  set_drawer_print(till_id, DrawerPrint{true, std::nullopt, 0});
  print_drawer_report(till_id, [self = QPointer<TillNotifier>(this), till_id](std::optional<PrintState> outcome) {
    if (!self) return;
    DrawerPrint done{false, outcome, 0};
    frame::TimerSource* timers = self->printing_ ? self->printing_->timers() : nullptr;
    // Without an outcome there is nothing to show or clear, and the till goes straight back to its
    // own status.
    if (outcome && timers) {
      // The outcome shows for two seconds, then gives way to the till's own status.
      done.clear_timer = timers->start(self, std::chrono::seconds(2), [self, till_id] {
        if (!self) return;
        DrawerPrint shown = self->prints_.value(till_id);
        // A print begun since then, or an outcome already cleared, is left as it is.
        if (shown.printing || !shown.outcome) return;
        self->set_drawer_print(till_id, DrawerPrint{});
      });
    }
    // Stored after the timer has started, so the state carries the timer's id and the next print
    // can cancel it.
    self->set_drawer_print(till_id, done);
  });
}

// The label and tone of one row of the drawers' table. A recent print's outcome takes the place of
// the till's status until it is cleared. An index outside the table gives an empty map.
QVariantMap TillNotifier::drawerStatus(int index) const {
  if (index < 0 || index >= drawers_->rows().size()) return {};
  const TillSummaryView& till = drawers_->rows()[index];
  if (const std::optional<PrintState> outcome = prints_.value(till.id).outcome) {
    switch (*outcome) {
      case PrintState::printed:
        return {{QStringLiteral("label"), tr(QStringLiteral("receipt.printed"))}, {QStringLiteral("tone"), QStringLiteral("success")}};
      case PrintState::noPrinter:
        return {{QStringLiteral("label"), tr(QStringLiteral("receipt.no_printer"))}, {QStringLiteral("tone"), QStringLiteral("warning")}};
      case PrintState::failed:
        return {{QStringLiteral("label"), tr(QStringLiteral("receipt.print_failed"))}, {QStringLiteral("tone"), QStringLiteral("danger")}};
      // Any other print state has no wording of its own and falls through to the till's status.
      default:
        break;
    }
  }
  const TillStatus status = till_status(till);
  return {{QStringLiteral("label"), tr(status.key)}, {QStringLiteral("tone"), status.tone}};
}

QString TillNotifier::stamp(const QString& at) const {
  if (at.isEmpty()) return {};
  const Reply<QString> r = api::format_stamp(core(), at);
  // A time the core cannot format is shown as it came.
  return r.ok() ? r.value() : at;
}

void TillNotifier::fetchDrawerReport(const QString& till_id) {
  fetch_drawer_report(till_id, [self = QPointer<TillNotifier>(this),
                                till_id](std::optional<core_bridge::TillDrawerReport> report) {
    // An invalid QVariant, undefined in QML, stands for no report, so the signal comes whether the
    // fetch worked or not.
    if (self) emit self->drawerReportFetched(till_id, report ? QVariant::fromValue(*report) : QVariant());
  });
}

// No callback is passed on: a failure shows as a toast, and success as the tables read again.
void TillNotifier::forceClose(const QString& till_id, const QString& reason) { force_close(till_id, reason, {}); }

}  // namespace velto::ui::till
