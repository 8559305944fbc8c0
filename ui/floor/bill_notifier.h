// One open bill's page over the scope's shared state (the bill pages' models keep no copy of a
// ticket: the open tickets are the scope's facts, drawn again on each change of the facts, so a
// reload of the open tickets redraws the page): the ticket of `ticketId` in the tickets, and once it
// is gone `gone` once with "bill.gone". Its acts (void_ticket, void_ticket_line, after_bill_charged)
// go through the scope's `FloorNotifier`, the walk-in cart's selected ticket to the order family
// through the scope's `frame::OrderDesk`. It re-reads the open tickets on the scope's ticket tick and
// redraws its elapsed times on a 60-second timer of the frame's timer source (`BillWatch`). GUI
// thread only.
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "core_bridge/gen/records.h"
#include "floor/bill_rules.h"
#include "floor/bill_watch.h"
#include "frame/providers.h"
#include "frame/scope_facts.h"

namespace velto::ui::floor {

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

}  // namespace velto::ui::floor
