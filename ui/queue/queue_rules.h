// The queue's and the kitchen board's pure rules: no state, no core; each is a table-tested
// function that the notifiers and the screens share.
//
// | rule               | gives                                                                   |
// |--------------------|-------------------------------------------------------------------------|
// | stamp_instant_ms   | an RFC 3339 stamp as UTC milliseconds ("Z" or +hh:mm, any fraction);    |
// |                    | none when it does not read                                              |
// | stamp_before       | a strict order of stamps: by instant; unreadable after readable, among  |
// |                    | themselves by text                                                      |
// | settleable_tickets | the "open" bills (never "queued" or closed ones), ready ones first,     |
// |                    | then oldest first by instant                                            |
// | queue_badge        | ready bills + "received" online orders                                  |
// | online_step_target | a pickup: received -> confirmed only; otherwise received -> confirmed   |
// |                    | -> preparing -> ready -> out_for_delivery; else none                    |
// | delivery_tone      | received accent, preparing warning, ready/delivered success,            |
// |                    | cancelled/rejected danger, any other neutral                            |
// | queue_pane_width   | 0.4 x the available width, clamped to 360..440                          |
// | queue_two_panes    | a tablet whose available width is at least 900                          |
// | prep_choices       | the branch default + 0, 10, 25, 40                                      |
// | kds_columns        | 1 on a phone; else floor((width - 2 x 24 + 16) / 276), at least 1       |
// | kds_ticket_ready   | status "ready", or every line bumped or voided (no lines: ready)        |
// | kds_card_tone      | ready success; else under 5 min accent, 5..9 warning, 10 on danger      |
// | kds_age_minutes    | (now UTC + skew minutes - created) in whole minutes, toward zero; 0 for |
// |                    | an unreadable or future stamp                                           |
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <optional>

#include "core_bridge/gen/records.h"

namespace velto::ui::queue {

// A kitchen line as the board shows it: the published line and whether its bill line was voided
// (nothing to cook, no bump).
struct BoardLine : core_bridge::KdsLineView {
  bool voided = false;
  bool operator==(const BoardLine&) const = default;
};
// A kitchen ticket as the board shows it: the published ticket and its lines with their marks.
struct BoardTicket : core_bridge::KdsTicketView {
  QList<BoardLine> lines;
  bool operator==(const BoardTicket&) const = default;
};
QList<BoardTicket> board_tickets(const QList<core_bridge::KdsBoardTicket>& tickets);

std::optional<std::int64_t> stamp_instant_ms(const QString& stamp);
bool stamp_before(const QString& a, const QString& b);

QList<core_bridge::TicketView> settleable_tickets(const QList<core_bridge::TicketView>& tickets);
int queue_badge(const QList<core_bridge::TicketView>& tickets, const QList<core_bridge::DeliveryOrderView>& orders);

std::optional<QString> online_step_target(const core_bridge::DeliveryOrderView& order);
QString delivery_tone(const QString& status);

double queue_pane_width(double available);
bool queue_two_panes(double available, bool tablet);
QList<int> prep_choices(int default_minutes);

int kds_columns(double width, bool phone);
bool kds_ticket_ready(const BoardTicket& ticket);
QString kds_card_tone(bool ready, int age_minutes);
int kds_age_minutes(const QString& created_at, std::int64_t now_utc_ms, int skew_minutes);

// The rules above as the queue's screens ask them.
class QueueRules : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
 public:
  using QObject::QObject;
  Q_INVOKABLE double paneWidth(double available) const;
  Q_INVOKABLE bool twoPanes(double available, bool tablet) const;
  Q_INVOKABLE int boardColumns(double width, bool phone) const;
  Q_INVOKABLE QString cardTone(bool ready, int age_minutes) const;
  Q_INVOKABLE QString deliveryTone(const QString& status) const;
  // A kitchen ticket's age in whole minutes on the server's clock (`skew` minutes ahead).
  Q_INVOKABLE int ageMinutes(const QString& created_at, double now_utc_ms, int skew) const;
};

}  // namespace velto::ui::queue
