// The bill pages' models over the scope's shared state: one open bill (BillNotifier), the waiter's
// open bills (BillsNotifier), a table's history (TableHistoryNotifier) and the one clear-table prompt of
// the signed-in frame (TableClearPrompt). They keep no copy of a ticket: the open tickets are the
// scope's facts, drawn again on each change of the facts, so a reload of the open tickets redraws the
// page. The acts on bills and tables go through the scope's `FloorNotifier`; the walk-in cart's go
// to the order family through the scope's `frame::OrderDesk`.
//
// | model             | reads                                   | acts                                |
// |-------------------|-----------------------------------------|-------------------------------------|
// | BillNotifier         | the ticket of `ticketId` in the tickets | void_ticket, void_ticket_line,      |
// |                   | it is gone: `gone` once, "bill.gone"    | after_bill_charged, the walk-in     |
// |                   |                                         | cart's selected ticket              |
// | BillsNotifier        | the live tickets: mine, then the others | a new takeaway bill on the walk-in  |
// | TableHistoryNotifier | table_history (291)                     | retry, only after an offline error  |
// | TableClearPrompt  | the pending clear offered to it         | clear_table, or nothing (later)     |
//
// Both the bill models re-read the open tickets on the scope's ticket tick and re-draw their
// elapsed times on a 60-second timer of the frame's timer source. GUI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <optional>

#include "core_bridge/gen/records.h"
#include "floor/bill_rules.h"
#include "frame/providers.h"
#include "frame/scope_facts.h"
#include "frame/timer_source.h"

namespace velto::ui::floor {

// The 60-second redraw and the ticket tick's reload, shared by the bill models.
class BillWatch : public QObject {
  Q_OBJECT
 public:
  explicit BillWatch(QObject* parent = nullptr) : QObject(parent) {}
  ~BillWatch() override;
  // Watches `shared` (none: stops); `redraw` runs on its facts' changes, the minute and the language.
  void watch(frame::SharedState* shared, std::function<void()> redraw);
  frame::SharedState* shared() const { return shared_; }

 private:
  void arm();
  QPointer<frame::SharedState> shared_;
  QPointer<frame::TimerSource> timers_;
  std::uint64_t timer_ = 0;
  std::function<void()> redraw_;
  QList<QMetaObject::Connection> links_;
};

class BillNotifier : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The scope's shared state the bill is read from: its open tickets, floor and clock.
  Q_PROPERTY(velto::ui::frame::SharedState* shared READ shared WRITE set_shared NOTIFY sharedChanged)
  // The id of the open ticket this page shows; "" until set.
  Q_PROPERTY(QString ticketId READ ticket_id WRITE set_ticket_id NOTIFY sharedChanged)
  // The ticket is among the open tickets now; false while they load and once it is gone.
  Q_PROPERTY(bool found READ found NOTIFY changed)
  // The open tickets are not read yet and the ticket is not found: the page shows a spinner.
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  // The bill's heading: its table label, else the guest's name, else its reference; the text of
  // "bill.title" while not found.
  Q_PROPERTY(QString title READ title NOTIFY changed)
  // One line under the title: reference, covers, waiter, time since opening, joined with " · "; "" when not found.
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
  // The kitchen has the bill's food ready.
  Q_PROPERTY(bool ready READ ready NOTIFY changed)
  // The bill waits to be sent (unsynced here, or queued by status).
  Q_PROPERTY(bool queued READ queued NOTIFY changed)
  // The bill belongs to a table (a takeaway bill has none).
  Q_PROPERTY(bool hasTable READ has_table NOTIFY changed)
  // The bill's table is on the floor's layout, so its label is known.
  Q_PROPERTY(bool hasTableLabel READ has_table_label NOTIFY changed)
  // The scope has a floor (any section or table): table acts are offered.
  Q_PROPERTY(bool hasFloor READ has_floor NOTIFY changed)
  // The id of the bill's table; undefined for a bill without one.
  Q_PROPERTY(QVariant tableId READ qml_table_id NOTIFY changed)
  // The bill's table's label on the floor ("T4"); "" without one.
  Q_PROPERTY(QString tableLabel READ table_label NOTIFY changed)
  // The bill's short reference as the core gives it; "" when it has none or is not found.
  Q_PROPERTY(QString ticketRef READ ticket_ref NOTIFY changed)
  // The bill's customer's id (undefined: none).
  Q_PROPERTY(QVariant customerId READ qml_customer_id NOTIFY changed)
  // The scope's currency code (ISO 4217, "SAR"); "" before sign-in.
  Q_PROPERTY(QString currency READ currency NOTIFY changed)
  // [{number, firedAt (formatted, empty: none), lines: [{id, title, detail, minor, voided}]}]
  Q_PROPERTY(QVariantList rounds READ rounds NOTIFY changed)
  // [{key, minor, total, suffix}]
  Q_PROPERTY(QVariantList totals READ totals NOTIFY changed)
  // The tax-inclusive note under the total (empty: none).
  Q_PROPERTY(QString includedTax READ included_tax NOTIFY changed)
  // What a charge of the bill asks, in minor units: its total, else its subtotal; 0 when not found.
  Q_PROPERTY(qint64 amountMinor READ amount_minor NOTIFY changed)
 public:
  explicit BillNotifier(QObject* parent = nullptr);

  frame::SharedState* shared() const { return watch_.shared(); }
  void set_shared(frame::SharedState* shared);
  const QString& ticket_id() const { return ticket_id_; }
  void set_ticket_id(const QString& id);
  const std::optional<core_bridge::TicketView>& ticket() const { return page_.ticket; }

  bool found() const { return page_.ticket.has_value(); }
  bool loading() const;
  QString title() const;
  const QString& subtitle() const { return page_.subtitle; }
  bool ready() const { return page_.ticket && page_.ticket->ready; }
  bool queued() const;
  bool has_table() const { return page_.ticket && page_.ticket->table_id; }
  bool has_table_label() const { return page_.label.has_value(); }
  bool has_floor() const { return shared() && shared()->facts()->has_floor(); }
  QVariant qml_table_id() const { return has_table() ? QVariant(*page_.ticket->table_id) : QVariant(); }
  QString table_label() const { return page_.label.value_or(QString()); }
  QString ticket_ref() const { return page_.ticket ? page_.ticket->ticket_ref.value_or(QString()) : QString(); }
  QVariant qml_customer_id() const {
    return page_.ticket && page_.ticket->customer_id && !page_.ticket->customer_id->isEmpty() ? QVariant(*page_.ticket->customer_id) : QVariant();
  }
  QString currency() const { return shared() ? shared()->facts()->currency() : QString(); }
  const QVariantList& rounds() const { return page_.rounds; }
  const QVariantList& totals() const { return page_.totals; }
  const QString& included_tax() const { return page_.included_tax; }
  qint64 amount_minor() const;

  // After the first frame: the scope started, then the open tickets.
  Q_INVOKABLE void start();
  // The charge flow's target: {kind: "bill", ticket, tableLabel (the label, else the title)}.
  Q_INVOKABLE QVariantMap chargeTarget() const;
  // A charge ended: with an outcome the bill is settled (its table marked dirty, the lists read
  // again) and the page asks to close; without one nothing. The table's clear is the done card's
  // (its outcome carries the bill's table): no prompt is asked for here.
  Q_INVOKABLE void charged(const QVariant& outcome);
  // The void sheet's answer (a text or none) sent for the bill; `closeRequested` after it, failed
  // or not (a failure shows its toast).
  Q_INVOKABLE void voidBill(const QVariant& reason);
  Q_INVOKABLE void voidLine(const QString& line_id, const QVariant& reason);
  // A takeaway bill's further round: the walk-in cart, read afresh, adds to this ticket until
  // `endTakeawayRound`, and `takeawayRoundReady` opens its sell screen. A walk-in cart holding lines
  // of another sale is never joined to this bill: "bill.walk_in_busy", and nothing is selected.
  Q_INVOKABLE void beginTakeawayRound();
  Q_INVOKABLE void endTakeawayRound();
  Q_INVOKABLE void setCustomer(const QVariant& customer_id);
  // The void sheet's answer: the chosen reason's text (empty key: none) in the language in force
  // and the note, joined; undefined when both are empty.
  Q_INVOKABLE bool twoColumns(double width, bool phone) const { return bill_two_columns(width, phone); }
  Q_INVOKABLE QVariant voidReasonFor(const QString& reason_key, const QString& note) const;

 signals:
  void sharedChanged();
  void changed();
  // The ticket left the open tickets (settled or voided here or elsewhere).
  void gone();
  void closeRequested();
  void takeawayRoundReady();

 private:
  // What a read makes of the open tickets: the bill and its texts.
  struct Page {
    std::optional<core_bridge::TicketView> ticket;
    std::optional<QString> label;
    QString subtitle;
    QVariantList rounds;
    QVariantList totals;
    QString included_tax;
    bool operator==(const Page&) const = default;
  };
  // Everything the properties read, to tell a read that changes nothing.
  struct Shown {
    Page page;
    bool loading = false;
    bool has_floor = false;
    QString currency;
    QString title;
    bool operator==(const Shown&) const = default;
  };
  Shown shown() const;
  void read();

  BillWatch watch_;
  QString ticket_id_;
  Page page_;
  bool gone_said_ = false;
  // `changed` said once at least (the first read always says it).
  bool said_ = false;
};

class BillsNotifier : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The scope's shared state the lists are read from.
  Q_PROPERTY(velto::ui::frame::SharedState* shared READ shared WRITE set_shared NOTIFY sharedChanged)
  // Rows [{id, title, detail, minor, status ({label, tone, glyph}, or undefined), tone}].
  Q_PROPERTY(QVariantList mine READ mine NOTIFY changed)
  // The rows of the live bills other waiters opened (or all, when my name is blank), as mine.
  Q_PROPERTY(QVariantList others READ others NOTIFY changed)
  // The lists' lengths, and one row by its place in mine then others: a list row reads its own
  // row, not a copy of the whole list.
  Q_PROPERTY(int mineCount READ mine_count NOTIFY changed)
  // How many rows others holds.
  Q_PROPERTY(int othersCount READ others_count NOTIFY changed)
  // The scope has a floor (any section or table): rows can name tables.
  Q_PROPERTY(bool hasFloor READ has_floor NOTIFY changed)
  // The scope's currency code (ISO 4217, "SAR"); "" before sign-in.
  Q_PROPERTY(QString currency READ currency NOTIFY changed)
 public:
  explicit BillsNotifier(QObject* parent = nullptr);
  frame::SharedState* shared() const { return watch_.shared(); }
  void set_shared(frame::SharedState* shared);
  const QVariantList& mine() const { return mine_; }
  const QVariantList& others() const { return others_; }
  int mine_count() const { return static_cast<int>(mine_.size()); }
  int others_count() const { return static_cast<int>(others_.size()); }
  // The row at `index` of mine followed by others; undefined outside them.
  Q_INVOKABLE QVariant rowAt(int index) const;
  bool has_floor() const { return shared() && shared()->facts()->has_floor(); }
  QString currency() const { return shared() ? shared()->facts()->currency() : QString(); }

  Q_INVOKABLE void start();
  Q_INVOKABLE void reload();
  // A new takeaway bill: the walk-in cart on no ticket, named by the trimmed text, with the customer.
  Q_INVOKABLE void startNewBill(const QString& name, const QVariant& customer_id);

 signals:
  void sharedChanged();
  void changed();

 private:
  void read();
  QVariantMap row_of(const core_bridge::TicketView& ticket) const;

  BillWatch watch_;
  QVariantList mine_;
  QVariantList others_;
  // What the last `changed` said, besides the rows.
  bool said_ = false;
  bool said_floor_ = false;
  QString said_currency_;
};

class TableHistoryNotifier : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The scope's shared state the history is read through.
  Q_PROPERTY(velto::ui::frame::SharedState* shared READ shared WRITE set_shared NOTIFY changed)
  // The id of the table whose history is shown; "" until set.
  Q_PROPERTY(QString tableId READ table_id WRITE set_table_id NOTIFY changed)
  // The history is being fetched: true until the first answer and during a retry.
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  // The error's text key (empty: none); `canRetry` only for the offline one.
  Q_PROPERTY(QString errorKey READ error_key NOTIFY changed)
  // The last fetch failed offline, so a retry is offered.
  Q_PROPERTY(bool canRetry READ can_retry NOTIFY changed)
  // The history came and holds no sittings.
  Q_PROPERTY(bool empty READ empty NOTIFY changed)
  // [{label key, value}] in the card order.
  Q_PROPERTY(QVariantList figures READ figures NOTIFY changed)
  // [{title, detail, minor (or undefined), tag key, tagTone}]
  Q_PROPERTY(QVariantList sittings READ sittings NOTIFY changed)
 public:
  explicit TableHistoryNotifier(QObject* parent = nullptr);
  frame::SharedState* shared() const { return shared_; }
  void set_shared(frame::SharedState* shared);
  const QString& table_id() const { return table_id_; }
  void set_table_id(const QString& id);
  bool loading() const { return loading_; }
  const QString& error_key() const { return error_; }
  bool can_retry() const { return error_ == u"tables.history_offline"; }
  bool empty() const { return history_ && history_->sittings.isEmpty(); }
  QVariantList figures() const;
  QVariantList sittings() const;

  Q_INVOKABLE void load();
  Q_INVOKABLE void retry();

 signals:
  void changed();

 private:
  QPointer<frame::SharedState> shared_;
  QString table_id_;
  bool loading_ = true;
  QString error_;
  std::optional<core_bridge::TableHistoryView> history_;
  int generation_ = 0;
};

// The one listener of pending table clears in the signed-in frame: whichever screen settles a
// table's sale offers the clear here, and one prompt opens per pending value. An equal value
// offered again while it is pending opens nothing; once answered, the next sale prompts again.
class TableClearPrompt : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The signed-in frame's shared state, through which a yes clears the table.
  Q_PROPERTY(velto::ui::frame::SharedState* shared READ shared WRITE set_shared NOTIFY changed)
  // A clear is offered and not yet answered.
  Q_PROPERTY(bool pending READ pending NOTIFY changed)
  // The id of the table whose clear is asked; "" when none is pending.
  Q_PROPERTY(QString tableId READ table_id NOTIFY changed)
  // "tables.clear_ask <label>", or "tables.clear_ask_generic" without a label.
  Q_PROPERTY(QString title READ title NOTIFY changed)
 public:
  explicit TableClearPrompt(QObject* parent = nullptr) : QObject(parent) {}
  frame::SharedState* shared() const { return shared_; }
  void set_shared(frame::SharedState* shared);
  bool pending() const { return table_.has_value(); }
  QString table_id() const { return table_.value_or(QString()); }
  QString title() const;

  // A table's sale settled: prompts unless this very value is pending already.
  Q_INVOKABLE void offer(const QString& table_id, const QVariant& table_label);
  // A cart's charge ended with `outcome` (none: nothing was charged) for the cart of `table_id`
  // (none: the walk-in cart). A table's sale is offered here unless its outcome names a table:
  // then the done card asks with its own Cleared, and one ask is enough.
  Q_INVOKABLE void afterCartCharge(const QVariant& outcome, const QVariant& table_id);
  // The prompt's answer: true clears the table now; false (later, or dismissed) only forgets it.
  Q_INVOKABLE void answer(bool clear_now);

 signals:
  void changed();
  void promptRequested();

 private:
  QPointer<frame::SharedState> shared_;
  std::optional<QString> table_;
  std::optional<QString> label_;
};

}  // namespace velto::ui::floor
