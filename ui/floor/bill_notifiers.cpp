// The bill pages' models over the scope's shared state, each with a header of its own:
//
// | model                | reads                                   | acts                                |
// |----------------------|-----------------------------------------|-------------------------------------|
// | BillNotifier         | the ticket of `ticketId` in the tickets | void_ticket, void_ticket_line,      |
// |                      | it is gone: `gone` once, "bill.gone"    | after_bill_charged, the walk-in     |
// |                      |                                         | cart's selected ticket              |
// | BillsNotifier        | the live tickets: mine, then the others | a new takeaway bill on the walk-in  |
// | TableHistoryNotifier | table_history (291)                     | retry, only after an offline error  |
// | TableClearPrompt     | the pending clear offered to it         | clear_table, or nothing (later)     |
//
// The two bill models share `BillWatch`: the ticket tick's reload and the 60-second redraw.
#include "core_bridge/gen/stubs.h"
#include "design_system/format.h"
#include "design_system/texts.h"
#include "floor/bill_notifier.h"
#include "floor/bill_rules.h"
#include "floor/bill_watch.h"
#include "floor/bills_notifier.h"
#include "floor/floor_notifier.h"
#include "floor/table_clear_prompt.h"
#include "floor/table_history_notifier.h"
#include "frame/calls.h"
#include "frame/order_desk.h"
#include "frame/say.h"

namespace velto::ui::floor {

namespace cb = core_bridge;
namespace api = core_bridge::api;
using frame::Done;
using frame::failure_of;
using frame::when;

namespace {
// The wait between two redraws that only move the elapsed times on; a change of the facts redraws
// without waiting for it.
constexpr std::chrono::milliseconds kMinute{60'000};

QString text(const QString& key) { return Texts::instance()->tr(key); }
QString language() { return VeltoLocale::instance()->code(); }

// Maps an optional QML argument to an optional text: undefined and null become none. An empty
// string stays a value, so a caller that needs a non-empty one tests for it, as `afterCartCharge`
// does.
std::optional<QString> text_of(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return std::nullopt;
  return value.toString();
}

// The time since `opened_at` in the language in force; empty when it does not read.
QString elapsed_since(const QString& opened_at, const QDateTime& now) {
  const auto at = frame::parse_instant(opened_at);
  if (!at) return {};
  // Counted from the opening to `now`: a bill opened 300 seconds ago gives 300, and a stamp ahead
  // of the clock gives a negative number.
  return elapsed(frame::date_time_of(*at).secsTo(now), language());
}

// Ready is tested before queued, so a bill that is both shows only as ready. The empty map means
// no status, which `row_of` passes on as undefined.
QVariantMap status_of(const cb::TicketView& t) {
  if (t.ready) {
    return {{QStringLiteral("label"), text(QStringLiteral("bill.ready"))},
            {QStringLiteral("tone"), QStringLiteral("success")},
            {QStringLiteral("glyph"), QStringLiteral("checkCircle")}};
  }
  if (is_queued(t)) {
    return {{QStringLiteral("label"), text(QStringLiteral("bill.queued"))},
            {QStringLiteral("tone"), QStringLiteral("warning")},
            {QStringLiteral("glyph"), QStringLiteral("wifiOff")}};
  }
  return {};
}
// Who a bill is for, as its row says it: the linked customer's name (and "Member" for a loyalty
// member), else the bill's guest name; with `no_repeat` (a bill without a table, titled by that
// name) a guest name is not said again, nor a customer's name equal to it.
std::optional<QString> bill_customer_label(const cb::CoreHandle& core, const cb::TicketView& t, bool no_repeat) {
  const QString guest = t.customer_name ? t.customer_name->trimmed() : QString();
  if (t.customer_id && !t.customer_id->isEmpty()) {
    // A failed lookup, or an id that finds no customer, falls through to the guest name below
    // instead of leaving the row without one.
    const auto found = api::customer_by_id(core, *t.customer_id);
    if (found.ok() && found.value()) {
      const cb::CustomerView& c = *found.value();
      const bool member = c.member_id && !c.member_id->isEmpty();
      const QString name = c.name.trimmed();
      if (no_repeat && name == guest) return member ? std::optional<QString>(text(QStringLiteral("customers.member"))) : std::nullopt;
      // A linked customer with a blank name does not fall back to the guest name: the row says
      // "Member" or nothing.
      if (name.isEmpty()) return member ? std::optional<QString>(text(QStringLiteral("customers.member"))) : std::nullopt;
      return member ? name + QStringLiteral(" \u00b7 ") + text(QStringLiteral("customers.member")) : name;
    }
  }
  // Reached without a linked customer, or when the lookup gave none.
  if (no_repeat || guest.isEmpty()) return std::nullopt;
  return guest;
}

// The scope started (whoever is shown first starts it), then the open tickets read again.
void start_then_tickets(frame::SharedState* shared) {
  // The callback may run later than this call, so it holds the facts weakly and does nothing once
  // they are destroyed.
  shared->facts()->ensure_started([facts = QPointer<frame::ScopeFacts>(shared->facts())] {
    if (facts) facts->load_open_tickets();
  });
}

}  // namespace

// --- BillWatch ---

BillWatch::~BillWatch() {
  // An id of 0 means no timer is running, and `timers_` is null if the timer source was destroyed
  // first.
  if (timers_ && timer_ != 0) timers_->cancel(timer_);
}

// Drops the old links and timer before taking the new state, so repeated calls never stack
// redraws. It does not call `redraw` itself; both models read right after it.
void BillWatch::watch(frame::SharedState* shared, std::function<void()> redraw) {
  for (const auto& link : links_) QObject::disconnect(link);
  links_.clear();
  if (timers_ && timer_ != 0) timers_->cancel(timer_);
  // Reset before the early return below, so a watch stopped with no state leaves no cancelled id
  // for the destructor to cancel again.
  timer_ = 0;
  shared_ = shared;
  redraw_ = std::move(redraw);
  if (!shared) return;
  links_.append(connect(shared->facts(), &frame::ScopeFacts::changed, this, [this] { redraw_(); }));
  links_.append(connect(shared->facts(), &frame::ScopeFacts::floorChanged, this, [this] { redraw_(); }));
  links_.append(connect(Texts::instance(), &Texts::revisionChanged, this, [this] { redraw_(); }));
  // The tick draws nothing itself: it asks the facts to load the tickets, and the redraw comes
  // through the facts' signals linked above.
  links_.append(connect(shared->ticks()->ticket(), &frame::TickNotifier::changed, this, [this] {
    if (shared_) shared_->facts()->load_open_tickets();
  }));
  timers_ = shared->timers();
  arm();
}

// Each firing starts the next wait from its own callback, so the chain goes on until `watch` or
// the destructor cancels the id held in `timer_`.
void BillWatch::arm() {
  if (!timers_) return;
  timer_ = timers_->start(this, kMinute, [this] {
    // The fired id is spent, so it is forgotten before the redraw runs and nothing called from
    // there cancels it.
    timer_ = 0;
    if (redraw_) redraw_();
    arm();
  });
}

// --- BillNotifier ---

BillNotifier::BillNotifier(QObject* parent) : QObject(parent) {}

void BillNotifier::set_shared(frame::SharedState* shared) {
  if (shared == this->shared()) return;
  // The watch is set before `sharedChanged`, so its listeners already get the new state from
  // `shared()`. The read comes last because `watch` does not draw by itself.
  watch_.watch(shared, [this] { read(); });
  emit sharedChanged();
  read();
}

void BillNotifier::set_ticket_id(const QString& id) {
  if (id == ticket_id_) return;
  ticket_id_ = id;
  // Another id is another bill, so its leaving may be told once again.
  gone_said_ = false;
  // `ticketId` shares this signal with `shared`. The page still holds the former bill here; the
  // read below replaces it.
  emit sharedChanged();
  read();
}

// A ticket already found is shown even while the list loads again. Once the tickets are read and
// this one is not among them, both `found` and `loading` are false.
bool BillNotifier::loading() const {
  return !page_.ticket && shared() && !shared()->facts()->open_tickets_read();
}

QString BillNotifier::title() const {
  if (!page_.ticket) return text(QStringLiteral("bill.title"));
  return bill_title(*page_.ticket, page_.label);
}

bool BillNotifier::queued() const { return page_.ticket && is_queued(*page_.ticket); }

qint64 BillNotifier::amount_minor() const { return page_.ticket ? bill_amount(*page_.ticket) : 0; }

// Adds to the page the values that are worked out live. For example, when the first load ends
// without this bill, the page stays equal but `loading` goes from true to false, and that
// difference is what gets announced.
BillNotifier::Shown BillNotifier::shown() const {
  return {page_, loading(), has_floor(), currency(), title()};
}

// Rebuilds the whole page from the open tickets, then emits `changed` only if something shown
// differs, and `gone` after it, so a listener of `gone` already sees `found` as false.
void BillNotifier::read() {
  const bool had = page_.ticket.has_value();
  // What the page shows now: a read that draws the very same page says nothing, so a reload of
  // unchanged tickets (each page's start reads them again) makes no row, total or text again.
  Shown before = shown();
  page_.ticket.reset();
  if (frame::SharedState* s = shared()) {
    for (const auto& t : s->facts()->open_tickets()) {
      if (t.id == ticket_id_) {
        page_.ticket = t;
        break;
      }
    }
  }
  // Worked out before the texts because the subtitle takes it and the title is built on it. It
  // stays empty without a ticket.
  page_.label = page_.ticket && shared() ? shared()->facts()->table_label(page_.ticket->table_id) : std::nullopt;
  page_.subtitle.clear();
  page_.rounds.clear();
  page_.totals.clear();
  page_.included_tax.clear();
  if (page_.ticket) {
    // The subtitle carries the elapsed time, so this is where the minute's redraw comes to differ
    // from `before`.
    page_.subtitle = bill_subtitle(*page_.ticket, page_.label,
                              {[](qint64 n) { return Texts::instance()->counted(QStringLiteral("tables.guest_count"), n); },
                               elapsed_since(page_.ticket->opened_at, shared()->now_utc()), VeltoLocale::instance()->code()});
    for (const BillRound& r : bill_rounds(page_.ticket->items, VeltoLocale::instance()->code())) {
      QVariantList lines;
      for (const BillLine& l : r.lines) {
        lines.append(QVariantMap{{QStringLiteral("id"), l.id},
                                 {QStringLiteral("title"), l.title},
                                 {QStringLiteral("detail"), l.detail},
                                 {QStringLiteral("minor"), l.minor},
                                 {QStringLiteral("voided"), l.voided}});
      }
      // Stays empty when the round has no stamp or the core cannot format it; the round and its
      // lines are shown either way.
      QString fired;
      if (!r.fired_at.isEmpty()) {
        const auto f = api::format_time(shared()->facts()->core(), r.fired_at, cb::CoreEnums::TimeStyle::Time);
        if (f.ok()) fired = f.value();
      }
      page_.rounds.append(QVariantMap{{QStringLiteral("number"), r.number},
                                 {QStringLiteral("firedAt"), fired},
                                 {QStringLiteral("lines"), lines}});
    }
    for (const TotalsRow& row : bill_totals(*page_.ticket)) {
      page_.totals.append(QVariantMap{{QStringLiteral("key"), row.key},
                                 {QStringLiteral("minor"), row.minor},
                                 {QStringLiteral("total"), row.total},
                                 {QStringLiteral("suffix"), row.suffix}});
    }
    // Only a bill whose prices include the tax gets the note, and only for a tax above 0;
    // otherwise the text stays empty from the clearing above.
    if (page_.ticket->bill && page_.ticket->bill->tax_inclusive && page_.ticket->bill->tax > 0) {
      page_.included_tax = text(QStringLiteral("charge.vat_included")) + bill_rate_text(page_.ticket->bill) + u' ' +
                      money(page_.ticket->bill->tax, currency(), language());
    }
  }
  if (!said_ || !(shown() == before)) {
    said_ = true;
    emit changed();
  }
  // Needs a ticket shown by the previous read, so a bill that was not found from the start is not
  // called gone. The flag keeps later reads of the same id quiet.
  if (had && !page_.ticket && !gone_said_) {
    gone_said_ = true;
    // "bill.gone" is news of a bill settled or voided elsewhere: one this terminal is settling or
    // voiding (from this page, the floor or the queue; its answer still coming) goes unsaid.
    if (shared() && !shared()->facts()->closing_here(ticket_id_))
      frame::show_toast(text(QStringLiteral("bill.gone")), QStringLiteral("xmark.circle"), QStringLiteral("warning"));
    // Emitted even when the toast is withheld because the bill is closing here; only the flag,
    // which `charged` sets early, silences both.
    emit gone();
  }
}

void BillNotifier::start() {
  if (frame::SharedState* s = shared()) start_then_tickets(s);
}

// Carries the ticket as it is at this moment, so a later reload does not alter a target already
// handed out. A bill without a table label gives its title in that place.
QVariantMap BillNotifier::chargeTarget() const {
  if (!page_.ticket) return {};
  return {{QStringLiteral("kind"), QStringLiteral("bill")},
          {QStringLiteral("ticket"), QVariant::fromValue(*page_.ticket)},
          {QStringLiteral("tableLabel"), page_.label.value_or(title())}};
}

void BillNotifier::charged(const QVariant& outcome) {
  if (!outcome.isValid() || outcome.isNull() || !shared() || !page_.ticket) return;
  // Settled here: the ticket leaves the open ones because of this charge, which is no news to
  // warn of ("bill.gone" is for a bill settled or voided elsewhere).
  gone_said_ = true;
  // The flag is set before this call, since the tickets may be read again before the callback
  // runs. The page may be closed by then, hence the weak pointer.
  FloorNotifier::of(shared())->after_bill_charged(ticket_id_, [self = QPointer<BillNotifier>(this)] {
    if (self) emit self->closeRequested();
  });
}

// Unlike `charged`, this leaves `gone_said_` alone: `read` holds the toast back through
// `closing_here`, and `gone` may be emitted as well as `closeRequested`.
void BillNotifier::voidBill(const QVariant& reason) {
  if (!shared()) return;
  FloorNotifier::of(shared())->void_ticket(ticket_id_, text_of(reason), [self = QPointer<BillNotifier>(this)] {
    if (self) emit self->closeRequested();
  });
}

// Passes no callback, as the page stays open; the changed lines reach it through the facts and
// `read`.
void BillNotifier::voidLine(const QString& line_id, const QVariant& reason) {
  if (!shared()) return;
  FloorNotifier::of(shared())->void_ticket_line(ticket_id_, line_id, text_of(reason));
}

// Whether the cart is free is answered through a callback, so nothing is selected until the answer
// comes.
void BillNotifier::beginTakeawayRound() {
  frame::OrderDesk* desk = shared() ? shared()->order_desk() : nullptr;
  if (!desk) return;
  desk->walk_in_busy_for(ticket_id_, [self = QPointer<BillNotifier>(this), ticket = ticket_id_](bool busy) {
    // The answer holds only for the ticket it was asked for. If the page is gone, has lost its
    // state or shows another bill by now, the answer is dropped.
    if (!self || !self->shared() || self->ticket_id_ != ticket) return;
    frame::OrderDesk* desk = self->shared()->order_desk();
    if (!desk) return;
    if (busy) {
      frame::show_toast(text(QStringLiteral("bill.walk_in_busy")), QStringLiteral("xmark.circle"), QStringLiteral("warning"));
      return;
    }
    // Selected before the signal, so the sell screen that `takeawayRoundReady` opens finds the
    // cart already on this ticket.
    desk->select_walk_in_ticket(ticket);
    emit self->takeawayRoundReady();
  });
}

void BillNotifier::endTakeawayRound() {
  if (frame::OrderDesk* desk = shared() ? shared()->order_desk() : nullptr) desk->select_walk_in_ticket(std::nullopt);
}

void BillNotifier::setCustomer(const QVariant& customer_id) {
  if (shared()) FloorNotifier::of(shared())->set_bill_customer(ticket_id_, text_of(customer_id));
}

QVariant BillNotifier::voidReasonFor(const QString& reason_key, const QString& note) const {
  // An empty key is passed on as an empty text and not looked up as a text key; the note can then
  // be the whole reason.
  const std::optional<QString> reason = void_reason(reason_key.isEmpty() ? QString() : text(reason_key), note);
  return reason ? QVariant(*reason) : QVariant();
}

// --- BillsNotifier ---

BillsNotifier::BillsNotifier(QObject* parent) : QObject(parent) {}

void BillsNotifier::set_shared(frame::SharedState* shared) {
  if (shared == this->shared()) return;
  watch_.watch(shared, [this] { read(); });
  emit sharedChanged();
  read();
}

// The index runs on from mine into others. With 2 rows in mine and 3 in others, index 3 becomes 1
// and gives the second of others, while index 5 becomes 3 and gives undefined.
QVariant BillsNotifier::rowAt(int index) const {
  if (index < 0) return {};
  if (index < mine_.size()) return mine_.at(index);
  index -= static_cast<int>(mine_.size());
  return index < others_.size() ? others_.at(index) : QVariant();
}

void BillsNotifier::start() {
  if (frame::SharedState* s = shared()) start_then_tickets(s);
}

// Only asks for the load; the lists change when the facts' signal brings `read` back.
void BillsNotifier::reload() {
  if (shared()) shared()->facts()->load_open_tickets();
}

// Uses `shared()` without a test, so it may be called only while there is one, as `read` does.
QVariantMap BillsNotifier::row_of(const cb::TicketView& t) const {
  const std::optional<QString> label = shared()->facts()->table_label(t.table_id);
  QStringList detail;
  const QString since = elapsed_since(t.opened_at, shared()->now_utc());
  if (!since.isEmpty()) detail.append(since);
  if (const int round = last_round(t.items); round > 0) detail.append(text(QStringLiteral("tables.round")) + u' ' + QString::number(round));
  if (t.opened_by_name && !t.opened_by_name->trimmed().isEmpty()) detail.append(t.opened_by_name->trimmed());
  // Without a table label the title is already the guest's name, so `!label` asks for that name
  // not to be repeated.
  if (const auto who = bill_customer_label(shared()->facts()->core(), t, !label)) detail.append(*who);
  const qint64 amount = bill_amount(t);
  const QVariantMap status = status_of(t);
  // An amount below 1 and a missing status are both given as undefined, while `tone` is always a
  // text, empty without a status.
  return {{QStringLiteral("id"), t.id},
          {QStringLiteral("title"), bill_title(t, label)},
          {QStringLiteral("detail"), detail.join(QStringLiteral(" · "))},
          {QStringLiteral("minor"), amount >= 1 ? QVariant(amount) : QVariant()},
          {QStringLiteral("status"), status.isEmpty() ? QVariant() : QVariant(status)},
          {QStringLiteral("tone"), status.value(QStringLiteral("tone")).toString()}};
}

// Without a shared state both lists come out empty, so rows of a former scope do not stay.
void BillsNotifier::read() {
  QVariantList mine;
  QVariantList others;
  if (shared()) {
    const BillGroups groups = bill_groups(shared()->facts()->open_tickets(), shared()->facts()->display_name());
    for (const auto& t : groups.mine) mine.append(row_of(t));
    for (const auto& t : groups.others) others.append(row_of(t));
  }
  // The same rows, floor and currency as last said: nothing to draw again (a reload of unchanged
  // tickets, as each bill page's start makes, rebinds no row of the list).
  const bool same = said_ && mine == mine_ && others == others_ && has_floor() == said_floor_ && currency() == said_currency_;
  // The move has to follow the comparison above, which needs the new and the old rows side by
  // side.
  mine_ = std::move(mine);
  others_ = std::move(others);
  if (same) return;
  said_ = true;
  // The floor and currency are read live and not held with the rows, so their last announced
  // values are kept here. Otherwise a currency arriving with unchanged rows would go unannounced.
  said_floor_ = has_floor();
  said_currency_ = currency();
  emit changed();
}

void BillsNotifier::startNewBill(const QString& name, const QVariant& customer_id) {
  if (frame::OrderDesk* desk = shared() ? shared()->order_desk() : nullptr) desk->start_walk_in_bill(name, text_of(customer_id));
}

// --- TableHistoryNotifier ---

TableHistoryNotifier::TableHistoryNotifier(QObject* parent) : QObject(parent) {}

// Stores and announces only, like `set_table_id`; the history is fetched by `load`, which needs
// both set beforehand.
void TableHistoryNotifier::set_shared(frame::SharedState* shared) {
  if (shared == shared_) return;
  shared_ = shared;
  emit changed();
}

void TableHistoryNotifier::set_table_id(const QString& id) {
  if (id == table_id_) return;
  table_id_ = id;
  emit changed();
}

// Does not set `loading_`: it starts out true for the first fetch, and `retry` sets it for the
// next.
void TableHistoryNotifier::load() {
  if (!shared_) return;
  const int generation = ++generation_;
  when(api::table_history(shared_->facts()->core(), table_id_), this, [this, generation](cb::Reply<cb::TableHistoryView> r) {
    // Only the latest request may answer. If a second load starts before the first replies, the
    // counter is 2, and the first reply, carrying 1, is dropped whole.
    if (generation != generation_) return;
    loading_ = false;
    if (auto error = failure_of(r)) {
      // The text key is kept, not the text; `can_retry` compares it with the offline key.
      // `history_` is left as it was.
      error_ = history_error_key(*error);
    } else {
      history_ = r.value();
    }
    emit changed();
  });
}

void TableHistoryNotifier::retry() {
  if (!can_retry()) return;
  // Clearing the error also makes `can_retry` false, so a second call while this fetch runs does
  // nothing.
  error_.clear();
  loading_ = true;
  emit changed();
  load();
}

// Built anew on each read from the stored reply, in the language in force then. The keys are left
// for the reader to translate; the values are finished texts.
QVariantList TableHistoryNotifier::figures() const {
  if (!history_) return {};
  const cb::TableHistoryView& h = *history_;
  const QString currency = shared_ ? shared_->facts()->currency() : QString();
  const auto figure = [](const char* key, const QString& value) {
    return QVariantMap{{QStringLiteral("key"), QString::fromLatin1(key)}, {QStringLiteral("value"), value}};
  };
  return {figure("tables.takings", money(h.total_minor, currency, language())),
          figure("tables.avg_bill", money(h.average_bill_minor, currency, language())),
          figure("tables.covers", QString::number(h.covers)),
          figure("tables.avg_time", seated_for(h.average_minutes, text(QStringLiteral("common.hours_short")),
                                               text(QStringLiteral("common.minutes_short")))),
          figure("tables.turns", turns_text(h.turns_per_day_x100))};
}

// Needs the shared state as well as the history, because the core formats the times.
QVariantList TableHistoryNotifier::sittings() const {
  if (!history_ || !shared_) return {};
  QVariantList out;
  const auto when_text = [this](const QString& stamp, cb::CoreEnums::TimeStyle style) {
    const auto r = api::format_time(shared_->facts()->core(), stamp, style);
    return r.ok() ? r.value() : QString();
  };
  for (const cb::TableSittingView& s : history_->sittings) {
    const QString name = s.customer_name ? s.customer_name->trimmed() : QString();
    // The first that is not empty wins: the customer's name, the sitting's reference, then the
    // general text.
    const QString title = !name.isEmpty() ? name : !s.display_ref.isEmpty() ? s.display_ref : text(QStringLiteral("tables.sittings"));
    QStringList detail;
    QString when = when_text(s.seated_at, cb::CoreEnums::TimeStyle::DateTime);
    // The start shows date and time, the end only the time. A sitting not yet closed shows its
    // start alone, with no dash.
    if (s.closed_at) when += u'\u2013' + when_text(*s.closed_at, cb::CoreEnums::TimeStyle::Time);
    detail.append(when);
    detail.append(seated_for(s.minutes, text(QStringLiteral("common.hours_short")), text(QStringLiteral("common.minutes_short"))));
    // The reference joins the detail only when a name took the title; otherwise it is the title
    // already and would be said twice.
    if (!name.isEmpty() && !s.display_ref.isEmpty()) detail.append(s.display_ref);
    if (s.guest_count && *s.guest_count > 0) detail.append(Texts::instance()->counted(QStringLiteral("tables.guest_count"), *s.guest_count));
    QVariantMap row{{QStringLiteral("title"), title}, {QStringLiteral("detail"), detail.join(QStringLiteral(" · "))}};
    // An amount wins over the status: a sitting with a total gets no tag, whatever its status
    // says.
    if (s.total_amount) {
      row.insert(QStringLiteral("minor"), *s.total_amount);
    } else if (s.status == u"open" || s.status == u"seated") {
      row.insert(QStringLiteral("tag"), QStringLiteral("tables.still_open"));
      row.insert(QStringLiteral("tagTone"), QStringLiteral("accent"));
    } else if (s.status == u"voided") {
      row.insert(QStringLiteral("tag"), QStringLiteral("history.voided"));
      row.insert(QStringLiteral("tagTone"), QStringLiteral("neutral"));
    }  // a sitting moved on, or a party that left without a bill here, carries no tag
    out.append(row);
  }
  return out;
}

// --- TableClearPrompt ---

void TableClearPrompt::set_shared(frame::SharedState* shared) {
  if (shared == shared_) return;
  shared_ = shared;
  emit changed();
}

QString TableClearPrompt::title() const {
  if (label_ && !label_->isEmpty()) return text(QStringLiteral("tables.clear_ask")) + u' ' + *label_;
  return text(QStringLiteral("tables.clear_ask_generic"));
}

void TableClearPrompt::offer(const QString& table_id, const QVariant& table_label) {
  if (table_id.isEmpty()) return;
  std::optional<QString> label = text_of(table_label);
  // Trimmed so that " T4 " and "T4" count as the same offer in the comparison below.
  if (label) label = label->trimmed();
  if (table_ == table_id && label_ == label) return;  // this very clear is asked already
  // The same table with another label gets this far too: the new label replaces the pending one
  // and the prompt is requested again.
  table_ = table_id;
  label_ = label;
  emit changed();
  emit promptRequested();
}

void TableClearPrompt::afterCartCharge(const QVariant& outcome, const QVariant& table_id) {
  if (!outcome.isValid() || outcome.isNull()) return;
  const std::optional<QString> table = text_of(table_id);
  if (!table || table->isEmpty()) return;
  // A missing `tableId` reads as none, just like an empty one, and the offer goes ahead.
  const std::optional<QString> card_table = text_of(outcome.toMap().value(QStringLiteral("tableId")));
  if (card_table && !card_table->isEmpty()) return;
  // The floor's label names the table; a table not on the loaded floor is asked generically.
  const std::optional<QString> label = shared_ ? shared_->facts()->table_label(*table) : std::nullopt;
  offer(*table, label ? QVariant(*label) : QVariant());
}

void TableClearPrompt::answer(bool clear_now) {
  if (!table_) return;
  // Takes the id out before `changed`, so listeners see nothing pending and a second answer
  // returns at the test above. The local copy is what the clear below uses.
  const QString table = *std::exchange(table_, std::nullopt);
  label_.reset();
  emit changed();
  if (clear_now && shared_) FloorNotifier::of(shared_)->clear_table(table);
}

}  // namespace velto::ui::floor
