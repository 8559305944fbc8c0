/*
 * Keeps the list of tills read from the core and shows it as rows, with orders, reports and
 * printing fetched per till or order on demand. Reads run asynchronously: each sets its loading
 * state, calls touch(), and its callback stores the answer and calls touch() again, which rebuilds
 * the rows and emits changed. The list and order reads carry the value of given_ from their start,
 * so answers asked for through an earlier shared state are dropped. The shell adds the device's
 * own open till when the core's list lacks it.
 */
#include "till/till_history_notifier.h"

#include <QRegularExpression>

#include "core_bridge/gen/stubs.h"
#include "design_system/format.h"
#include "design_system/texts.h"
#include "design_system/toasts.h"
#include "frame/timer_source.h"
#include "frame/calls.h"
#include "till/till_notifier.h"
#include "till/till_shell.h"

namespace velto::ui::till {

namespace api = core_bridge::api;
using checkout::PrintState;
using core_bridge::Reply;
using core_bridge::TillSummaryView;
using core_bridge::VeltoError;

namespace {

const QString kNoValue = QStringLiteral("\u2014");

// Reads one of the core's ISO stamps; nullopt when Qt can't parse it, so callers never calculate
// with an invalid time.
std::optional<QDateTime> stamp_time_of(QString at) {
  // Keep at most three digits of a fraction of a second: the core may write microseconds.
  static const QRegularExpression fraction(QStringLiteral("(\\.\\d{3})\\d+"));
  // A fraction such as .123456 becomes .123: the digits are cut off, not rounded. A fraction of
  // three digits or fewer doesn't match and stays as it is.
  at.replace(fraction, QStringLiteral("\\1"));
  QDateTime t = QDateTime::fromString(at, Qt::ISODateWithMs);
  if (!t.isValid()) return std::nullopt;
  return t;
}

}  // namespace

// Whole seconds, negative when `to` is the earlier one: from 09:00:00 to 09:01:30 on the same day
// is 90. One unreadable stamp is enough for no answer.
std::optional<qint64> seconds_between(const QString& from, const QString& to) {
  const auto a = stamp_time_of(from), b = stamp_time_of(to);
  if (!a || !b) return std::nullopt;
  return a->secsTo(*b);
}

// Puts the device's own open till at the head when the list doesn't have it, for instance before
// the first answer arrived or when loading it failed. The match is by id, so a till the core did
// list is not shown twice and the core's summary of it is the one used.
QList<TillSummaryView> rows_with_local_open(const QList<TillSummaryView>& tills,
                                            const std::optional<core_bridge::TillView>& own) {
  if (!own || !own->is_open) return tills;
  for (const auto& t : tills)
    if (t.id == own->id) return tills;
  // Only what a TillView shares with a summary is copied. The closing fields stay unset, so the
  // row shows an open till with a running length and dashes for its amounts.
  TillSummaryView head;
  head.id = own->id;
  head.teller_name = own->teller_name;
  head.opened_at = own->opened_at;
  head.opening_cash_minor = own->opening_cash_minor;
  head.status = own->status;
  head.is_open = own->is_open;
  head.device_code = own->device_code;
  head.verification = own->verification;
  head.opened_while_another_open = own->opened_while_another_open;
  QList<TillSummaryView> out{head};
  out.append(tills);
  return out;
}

namespace {

// The order fixes the role numbers in ReportTableRows. Each name has to match one set in rows(),
// except "key", which touch() adds from the id.
QList<QByteArray> till_roles() {
  return {"key", "id", "teller", "opened", "length", "declared", "difference", "status", "statusKey", "tone", "isOpen", "own"};
}

}  // namespace

TillHistoryNotifier::TillHistoryNotifier(QObject* parent)
    : QObject(parent), till_rows_(new ReportTableRows(till_roles(), this)) {}

TillHistoryNotifier::TillHistoryNotifier(core_bridge::CoreHandle core, frame::SharedState* shared, QObject* shell,
                                   QObject* parent)
    : QObject(parent), core_(std::move(core)), shared_(shared), shell_(shell),
      till_rows_(new ReportTableRows(till_roles(), this)) {
  // The first load waits until the event loop runs, after the constructor has finished. scheduled_
  // tells set_shared that a load is already queued, so a shared state given in the meantime
  // doesn't queue a second one.
  scheduled_ = true;
  frame::defer(this, [this] {
    scheduled_ = false;
    load();
  });
}

// Each state given is read for itself: the tills and orders read through the one before, and its
// answers still to come, are not shown for this one.
void TillHistoryNotifier::set_shared(frame::SharedState* shared) {
  if (shared_ == shared) return;
  // Worked out before the fields are cleared: it tells whether something read or being read was on
  // show, and so whether touch() is needed at the end.
  const bool had_read = loaded_ || loading_ || !orders_by_till_.isEmpty() || !orders_errors_.isEmpty();
  shared_ = shared;
  // Makes every list or order read still in flight stale: its callback compares the number it
  // captured with this one and returns.
  ++given_;
  tills_.clear();
  loading_ = loaded_ = false;
  load_error_.reset();
  orders_by_till_.clear();
  orders_errors_.clear();
  orders_loading_id_.reset();
  // A load that is already queued is enough, because it asks core() only when it runs and so reads
  // through the state just given.
  if (shared_ && !scheduled_) {
    scheduled_ = true;
    frame::defer(this, [this] {
      scheduled_ = false;
      load();
    });
  }
  emit sharedChanged();
  if (had_read) touch();
}

void TillHistoryNotifier::set_shell(QObject* shell) {
  if (shell_ == shell) return;
  shell_ = shell;
  emit sharedChanged();
  // The shell decides which till is the device's own and whether a head row is added, so the rows
  // are built again although nothing was read.
  touch();
}

void TillHistoryNotifier::set_printing(TillPrinter* printing) {
  if (printing_ == printing) return;
  printing_ = printing;
  emit sharedChanged();
}

// Empty when the object given is no TillShell, when it holds no till, or when its till is no
// longer open.
QString TillHistoryNotifier::own_till_id() const {
  auto* shell = dynamic_cast<TillShell*>(shell_.data());
  const auto own = shell ? shell->own_till() : std::nullopt;
  return own && own->is_open ? own->id : QString();
}

QList<TillSummaryView> TillHistoryNotifier::summaries() const {
  auto* shell = dynamic_cast<TillShell*>(shell_.data());
  return rows_with_local_open(tills_, shell ? shell->own_till() : std::nullopt);
}

QString TillHistoryNotifier::tr(const QString& key) const {
  const Reply<QString> r = api::tr(core(), key);
  return r.ok() ? r.value() : key;
}

// No amount is a dash, not a zero. Without a session the currency is passed empty, and if
// formatting fails the bare minor units are shown, so an amount that exists never looks like a
// missing one.
QString TillHistoryNotifier::money(const std::optional<qint64>& minor, bool plus) const {
  if (!minor) return kNoValue;
  const auto session = api::current_session(core());
  const QString currency = session.ok() && session.value() ? session.value()->currency_code : QString();
  const auto text = api::format_money(core(), *minor, currency, plus);
  return ltr(text.ok() ? text.value() : QString::number(*minor));
}

QString TillHistoryNotifier::subtitle() const {
  const auto config = api::device_config(core());
  return config.ok() ? config.value().branch_name.value_or(QString()).trimmed() : QString();
}

// Built from scratch on each call, with the texts asked of the core there and then, so the length
// of an open till is as old as the last call.
QVariantList TillHistoryNotifier::rows() const {
  QVariantList out;
  const QString own = own_till_id();
  for (const auto& t : summaries()) {
    const TillStatus status = till_status(t);
    QString length;
    if (!t.closed_at && !t.is_open) {
      // Ended with no closing time (a till force-closed from another device keeps only its forced
      // close's): its length is not known, and not the time since it opened, which grows on.
      length = kNoValue;
    } else if (!t.closed_at) {
      // Still open: the core measures from the opening to now.
      const auto since = api::format_elapsed_since(core(), t.opened_at);
      length = since.ok() ? since.value() : QString();
    } else {
      const auto seconds = seconds_between(t.opened_at, *t.closed_at);
      const auto text = api::format_elapsed(core(), seconds.value_or(0));
      length = text.ok() ? text.value() : QString();
    }
    const auto stamp = api::format_stamp(core(), t.opened_at);
    // Only tones that call for attention are passed on for the row itself; for the others the role
    // is empty, while the status pill keeps its own tone.
    const bool loud = status.tone == QLatin1String("danger") || status.tone == QLatin1String("warning");
    // The pill's word from the catalog through this model's own core; through the kit's shared
    // texts only where that core gives none (a fake core that answers no texts).
    const Reply<QString> word = api::tr(core(), status.key);
    const QString label = word.ok() ? word.value() : Texts::instance()->tr(status.key);
    out.append(QVariantMap{
        {QStringLiteral("id"), t.id},
        {QStringLiteral("teller"), t.teller_name && !t.teller_name->isEmpty() ? *t.teller_name : kNoValue},
        {QStringLiteral("opened"), isolate(stamp.ok() ? stamp.value() : t.opened_at)},
        // The core's age reads in its own language's order ("8h 00m", "8 س 00 د"): first strong.
        {QStringLiteral("length"), isolate(length)},
        {QStringLiteral("declared"), money(t.closing_cash_declared_minor, false)},
        {QStringLiteral("difference"), money(t.cash_discrepancy_minor, true)},
        {QStringLiteral("status"), QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("tone"), status.tone}}},
        {QStringLiteral("statusKey"), status.key},
        {QStringLiteral("tone"), loud ? status.tone : QString()},
        {QStringLiteral("isOpen"), t.is_open},
        {QStringLiteral("own"), t.is_open && t.id == own},
    });
  }
  return out;
}

// Without a valid core nothing changes, not even the loading state. The tills read before stay on
// show while loading and after a failure, since only a good answer replaces them.
void TillHistoryNotifier::load() {
  if (!core().valid()) return;
  loading_ = true;
  load_error_.reset();
  touch();
  // `given` is a copy taken when the read starts, while given_ is read when the answer comes;
  // comparing the two is what finds a stale answer. loaded_ is set after a failure too, so it
  // means "answered", not "succeeded".
  frame::when(api::list_tills(core()), this, [this, given = given_](Reply<QList<TillSummaryView>> r) {
    if (given != given_) return;
    loading_ = false;
    loaded_ = true;
    if (r.ok()) {
      tills_ = r.value();
    } else {
      load_error_ = failure_text(r);
    }
    touch();
  });
}

// The error of this till is cleared first, so a retry doesn't show the old one while it runs.
// Orders read earlier stay in the map if the new read fails, so a till can have both orders and an
// error.
void TillHistoryNotifier::loadTillOrders(const QString& till_id) {
  orders_errors_.remove(till_id);
  orders_loading_id_ = till_id;
  touch();
  frame::when(api::list_order_rows_for_till(core(), till_id), this,
              [this, till_id, given = given_](Reply<QList<core_bridge::OrderRowView>> r) {
    if (given != given_) return;
    if (r.ok()) {
      orders_by_till_.insert(till_id, r.value());
    } else {
      orders_errors_.insert(till_id, failure_text(r));
    }
    orders_loading_id_.reset();
    touch();
  });
}

void TillHistoryNotifier::previewOrder(const QString& order_id) {
  if (!core().valid()) return;
  // A receipt that can't be read emits nothing, and no error is kept for it.
  frame::when(api::order_receipt_view(core(), order_id), this, [this](Reply<core_bridge::ReceiptView> r) {
    if (r.ok()) emit receiptReady(QVariant::fromValue(r.value()));
  });
}

// An invalid value means the till's orders were never read; an empty list means they were read and
// there are none. Callers need the difference to know whether to load.
QVariant TillHistoryNotifier::ordersOf(const QString& till_id) const {
  const auto it = orders_by_till_.constFind(till_id);
  if (it == orders_by_till_.constEnd()) return {};
  QVariantList out;
  for (const auto& o : *it) out.append(QVariant::fromValue(o));
  return out;
}

// Every change to what the rows show has to end here. The model is updated before changed is
// emitted, so a listener that reads it then finds the new rows.
void TillHistoryNotifier::touch() {
  ++revision_;
  QList<QVariantMap> next;
  for (const QVariant& row : rows()) {
    QVariantMap map = row.toMap();
    map.insert(QStringLiteral("key"), map.value(QStringLiteral("id")));
    next.append(map);
  }
  // The rows are matched by key, here the till's id, instead of the whole list being replaced.
  till_rows_->apply(next);
  emit changed();
}

QVariant TillHistoryNotifier::ordersErrorOf(const QString& till_id) const {
  const auto it = orders_errors_.constFind(till_id);
  return it == orders_errors_.constEnd() ? QVariant() : QVariant::fromValue(*it);
}

void TillHistoryNotifier::toast(const QString& key, const QString& glyph, const QString& tone) const {
  AppToastNotifier::instance()->show(tr(key), glyph, tone, AppToastNotifier::Options{});
}

// One report at a time: asked while another is loading, `done` gets nullopt at once, with no toast
// and no call. Otherwise it is called once the core answers, with nullopt after a failure whose
// toast has been shown here.
void TillHistoryNotifier::fetch_report(const QString& till_id,
                                    std::function<void(std::optional<core_bridge::TillDrawerReport>)> done) {
  if (report_loading_id_) return done(std::nullopt);
  report_loading_id_ = till_id;
  touch();
  frame::when(api::till_drawer_report_for(core(), till_id), this,
       [this, done = std::move(done)](Reply<core_bridge::TillDrawerReport> r) {
    // Released before `done` runs, so `done` may itself ask for the next report without being
    // turned away.
    report_loading_id_.reset();
    touch();
    if (r.ok()) return done(r.value());
    const VeltoError* e = r.error();
    // A refusal for lack of permission gets its own warning. Any other failure, including one that
    // carries no core error, gets the general one.
    if (e && e->kind == VeltoError::Kind::Forbidden) {
      toast(QStringLiteral("spot.blind"), QStringLiteral("lock"), QStringLiteral("warning"));
    } else {
      toast(QStringLiteral("till.report_load_failed"), QStringLiteral("xmark.circle"), QStringLiteral("danger"));
    }
    done(std::nullopt);
  });
}

void TillHistoryNotifier::fetchReport(const QString& till_id) {
  fetch_report(till_id, [this, till_id](std::optional<core_bridge::TillDrawerReport> report) {
    // Failures emit nothing here, since fetch_report has already told the user.
    if (report) emit reportFetched(till_id, QVariant::fromValue(*report));
  });
}

void TillHistoryNotifier::printOrder(const QString& order_id) {
  // Both the printer and the timers are needed below, where the timers are dereferenced, so a
  // missing one ends here with the same toast as no printer at all.
  if (!printing_ || !printing_->printer() || !printing_->timers()) {
    toast(QStringLiteral("receipt.no_printer"), QStringLiteral("printer"), QStringLiteral("warning"));
    return;
  }
  // The handle is copied into the lambdas, so they read neither this notifier nor its shared state
  // later on.
  const core_bridge::CoreHandle c = core();
  // The toasts belong to the app: they show after the page went too.
  auto texts = [c](const QString& key) {
    const Reply<QString> r = api::tr(c, key);
    return r.ok() ? r.value() : key;
  };
  // Unlike the reads above, no owner is passed to when() and the callback captures only `texts`.
  // That is what lets the result be told after the notifier is gone; using `this` or a member in
  // here would break it.
  frame::when(checkout::print_rendered(c, printing_->printer(), *printing_->timers(),
                           [c, order_id](core_bridge::CoreEnums::PrinterBrand brand, const QString& branch,
                                         const QString& currency) {
                             return api::render_order_receipt(c, order_id, branch, currency, checkout::kPrintWidthChars,
                                                              brand);
                           }), [texts](PrintState state) {
        auto* toasts = AppToastNotifier::instance();
        // Printed and no printer have their own words; whatever other state comes back is told as
        // a failed print.
        if (state == PrintState::printed) {
          toasts->show(texts(QStringLiteral("receipt.printed")), QStringLiteral("checkmark.circle"),
                       QStringLiteral("success"), AppToastNotifier::Options{});
        } else if (state == PrintState::noPrinter) {
          toasts->show(texts(QStringLiteral("receipt.no_printer")), QStringLiteral("printer"), QStringLiteral("warning"),
                       AppToastNotifier::Options{});
        } else {
          toasts->show(texts(QStringLiteral("receipt.print_failed")), QStringLiteral("xmark.circle"),
                       QStringLiteral("danger"), AppToastNotifier::Options{});
        }
      });
}

}  // namespace velto::ui::till
