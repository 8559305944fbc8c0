/*
 * Works out the ordering, badges, tones, layout figures and ages that the queue and the kitchen
 * board display, from core records and plain numbers. Timestamps go through one parser, which both
 * the oldest-first sort and the ticket age rest on. Board records are first converted so that each
 * line carries its voided flag, and the readiness rule then reads those converted lines. The
 * QueueRules methods just forward to the free functions, so a rule changed there changes for both
 * kinds of caller.
 */
#include "queue/queue_rules.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>

#include <algorithm>
#include <cmath>

namespace velto::ui::queue {

using core_bridge::DeliveryOrderView;
using core_bridge::KdsTicketView;
using core_bridge::TicketView;

// Reads the stamp's clock time as if it were UTC, then takes out the offset:
// "2026-03-01T12:00:00+02:00" gives the instant of 10:00:00Z. A stamp without a zone does not
// match and gives nullopt, so no local time is assumed.
std::optional<std::int64_t> stamp_instant_ms(const QString& stamp) {
  static const QRegularExpression form(QStringLiteral(
      R"(^(\d{4})-(\d{2})-(\d{2})[Tt ](\d{2}):(\d{2}):(\d{2})(?:\.(\d{1,9}))?(?:([Zz])|([+-])(\d{2}):?(\d{2}))$)"));
  const QRegularExpressionMatch m = form.match(stamp.trimmed());
  if (!m.hasMatch()) return std::nullopt;
  const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
  const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
  // The pattern checks digit counts, not ranges; a month 13, a 30 February or a second 60 is
  // turned away here.
  if (!date.isValid() || !time.isValid()) return std::nullopt;
  // Milliseconds of the fraction, cut (never rounded) past the third digit.
  const QString fraction = (m.captured(7) + QStringLiteral("000")).left(3);
  // Zeros are appended before the cut, so ".5" becomes "5000", then "500", which is 500 ms; no
  // fraction gives "000".
  std::int64_t ms = QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch() + fraction.toInt();
  if (m.captured(8).isEmpty()) {
    const int hours = m.captured(10).toInt();
    const int minutes = m.captured(11).toInt();
    if (hours > 23 || minutes > 59) return std::nullopt;
    const std::int64_t offset_ms = (hours * 60 + minutes) * 60000LL;
    ms += m.captured(9) == QLatin1String("+") ? -offset_ms : offset_ms;
  }
  return ms;
}

// Compares instants, not text: 12:00:00+02:00 sorts before 11:00:00Z. Two unreadable stamps fall
// back to text order, which keeps this a consistent ordering for the sort that uses it.
bool stamp_before(const QString& a, const QString& b) {
  const auto x = stamp_instant_ms(a);
  const auto y = stamp_instant_ms(b);
  if (x && y) return *x < *y;
  if (x || y) return x.has_value();  // a readable stamp comes before an unreadable one
  return a < b;
}

QList<TicketView> settleable_tickets(const QList<TicketView>& tickets) {
  QList<TicketView> out;
  for (const TicketView& t : tickets) {
    if (t.status == QLatin1String("open")) out.append(t);
  }
  // Stable, so bills with equal readiness and the same opening instant keep the order they came in
  // and do not swap between reads.
  std::stable_sort(out.begin(), out.end(), [](const TicketView& a, const TicketView& b) {
    if (a.ready != b.ready) return a.ready;
    return stamp_before(a.opened_at, b.opened_at);
  });
  return out;
}

int queue_badge(const QList<TicketView>& tickets, const QList<DeliveryOrderView>& orders) {
  int n = 0;
  for (const TicketView& t : tickets) n += t.status == QLatin1String("open") && t.ready ? 1 : 0;
  for (const DeliveryOrderView& o : orders) n += o.status == QLatin1String("received") ? 1 : 0;
  return n;
}

// A pickup order has a single step here, received to confirmed. Other channels move one status at
// a time up to "out_for_delivery"; for any other status, nullopt means there is no next step.
std::optional<QString> online_step_target(const DeliveryOrderView& order) {
  const QString& s = order.status;
  if (order.channel == QLatin1String("pickup")) {
    if (s == QLatin1String("received")) return QStringLiteral("confirmed");
    return std::nullopt;
  }
  if (s == QLatin1String("received")) return QStringLiteral("confirmed");
  if (s == QLatin1String("confirmed")) return QStringLiteral("preparing");
  if (s == QLatin1String("preparing")) return QStringLiteral("ready");
  if (s == QLatin1String("ready")) return QStringLiteral("out_for_delivery");
  return std::nullopt;
}

// Confirmed, out_for_delivery and any unknown status fall through to neutral.
QString delivery_tone(const QString& status) {
  if (status == QLatin1String("received")) return QStringLiteral("accent");
  if (status == QLatin1String("preparing")) return QStringLiteral("warning");
  if (status == QLatin1String("ready") || status == QLatin1String("delivered")) return QStringLiteral("success");
  if (status == QLatin1String("cancelled") || status == QLatin1String("rejected")) return QStringLiteral("danger");
  return QStringLiteral("neutral");
}

// A width of 1000 gives 400, while 800 would give 320 and is raised to 360, and 1200 would give
// 480 and is cut to 440.
double queue_pane_width(double available) { return std::clamp(0.4 * available, 360.0, 440.0); }

bool queue_two_panes(double available, bool tablet) { return tablet && available >= 900.0; }

// A default of 15 offers 15, 25, 40 and 55.
QList<int> prep_choices(int default_minutes) {
  return {default_minutes, default_minutes + 10, default_minutes + 25, default_minutes + 40};
}

// By this arithmetic n columns need a width of 276n + 32: two fit from 584, and 1024 gives 992 /
// 276, cut to 3. The lower bound keeps one column on a narrow or zero width.
int kds_columns(double width, bool phone) {
  if (phone) return 1;
  const double inset = 24.0;
  return std::max(1, static_cast<int>(std::floor((width - 2 * inset + 16.0) / 276.0)));
}

// The assignments through the base class copy the core's fields and leave the added ones to be
// filled here. The plain `items` stay on the ticket too, but the voided flag exists just on
// `lines`.
QList<BoardTicket> board_tickets(const QList<core_bridge::KdsBoardTicket>& tickets) {
  QList<BoardTicket> out;
  out.reserve(tickets.size());
  for (const core_bridge::KdsBoardTicket& t : tickets) {
    BoardTicket ticket;
    static_cast<KdsTicketView&>(ticket) = t.ticket;
    for (const core_bridge::KdsLineView& l : t.ticket.items) {
      BoardLine line;
      static_cast<core_bridge::KdsLineView&>(line) = l;
      line.voided = t.voided_line_ids.contains(l.id);
      ticket.lines.append(line);
    }
    out.append(ticket);
  }
  return out;
}

// A ticket with no lines counts as ready, since the check over an empty list holds.
bool kds_ticket_ready(const BoardTicket& ticket) {
  if (ticket.status == QLatin1String("ready")) return true;
  return std::all_of(ticket.lines.begin(), ticket.lines.end(), [](const BoardLine& line) { return line.bumped || line.voided; });
}

// Ready outranks age. Otherwise 4 minutes is accent, 5 to 9 warning, and 10 or more danger.
QString kds_card_tone(bool ready, int age_minutes) {
  if (ready) return QStringLiteral("success");
  if (age_minutes < 5) return QStringLiteral("accent");
  if (age_minutes < 10) return QStringLiteral("warning");
  return QStringLiteral("danger");
}

// The skew is added to the device's clock before comparing: created 12:00:00Z, now 12:07:30Z and
// skew 3 give 10.5 minutes, cut to 10. An unreadable stamp or one in the future gives 0.
int kds_age_minutes(const QString& created_at, std::int64_t now_utc_ms, int skew_minutes) {
  const auto created = stamp_instant_ms(created_at);
  if (!created) return 0;
  const std::int64_t diff = now_utc_ms + skew_minutes * 60000LL - *created;
  if (diff <= 0) return 0;
  return static_cast<int>(diff / 60000);
}

double QueueRules::paneWidth(double available) const { return queue_pane_width(available); }
bool QueueRules::twoPanes(double available, bool tablet) const { return queue_two_panes(available, tablet); }
int QueueRules::boardColumns(double width, bool phone) const { return kds_columns(width, phone); }
QString QueueRules::cardTone(bool ready, int age_minutes) const { return kds_card_tone(ready, age_minutes); }
QString QueueRules::deliveryTone(const QString& status) const { return delivery_tone(status); }
// The time arrives as a double, which holds present-day epoch milliseconds exactly; the cast drops
// any fraction.
int QueueRules::ageMinutes(const QString& created_at, double now_utc_ms, int skew) const {
  return kds_age_minutes(created_at, static_cast<std::int64_t>(now_utc_ms), skew);
}

}  // namespace velto::ui::queue
