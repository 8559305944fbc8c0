/*
 * Turns ticket records from the core into what the bill pages draw: rounds, totals rows, title,
 * subtitle, list groups and small texts. The functions keep no state and can be called in any
 * order, each working from its arguments alone. Two pairs have to agree: bill_amount picks the
 * same figure that bill_totals emphasises, and bill_title and bill_subtitle share the ticket's
 * reference between them. Texts pass through isolate, ltr and line_of so that mixed Arabic and
 * Latin pieces keep their order.
 */
#include "floor/bill_rules.h"

#include <algorithm>
#include <cmath>

#include "design_system/format.h"

namespace velto::ui::floor {

namespace cb = core_bridge;

namespace {

QString trimmed(const std::optional<QString>& text) { return text ? text->trimmed() : QString(); }
}  // namespace

QList<BillRound> bill_rounds(const QList<cb::TicketLineView>& lines, const QString& language) {
  QList<BillRound> out;
  for (const cb::TicketLineView& l : lines) {
    // The empty check must come first, since last() needs an element. Only the previous round is
    // compared, so a number that comes back later opens a new round.
    if (out.isEmpty() || out.last().number != l.round_number) {
      out.append(BillRound{l.round_number, l.round_fired_at, {}});
    }
    QStringList detail;
    if (l.size_label) detail.append(isolate(*l.size_label));
    for (const QString& m : l.modifiers) detail.append(isolate(m));
    out.last().lines.append(BillLine{l.id, quantity(l.qty) + u' ' + l.name, line_of(detail, language),
                                     l.line_total_minor, l.voided});
    // A round whose first line has no fire time takes the first one found further along its run.
    if (out.last().fired_at.isEmpty()) out.last().fired_at = l.round_fired_at;
  }
  return out;
}

int last_round(const QList<cb::TicketLineView>& lines) {
  int top = 0;
  for (const auto& l : lines) top = std::max(top, static_cast<int>(l.round_number));
  return top;
}

QString bill_rate_text(const std::optional<cb::TicketBillView>& bill) {
  // NaN and the infinities fail isfinite; 0 and negative rates fail the comparison.
  if (!bill || !std::isfinite(bill->tax_rate) || !(bill->tax_rate > 0)) return {};
  return u' ' + rate_percent(bill->tax_rate) + u'%';
}

QList<TotalsRow> bill_totals(const cb::TicketView& ticket) {
  QList<TotalsRow> out;
  if (!ticket.bill) {
    out.append(TotalsRow{QStringLiteral("order.subtotal"), ticket.subtotal, true, {}});
    return out;
  }
  const cb::TicketBillView& b = *ticket.bill;
  out.append(TotalsRow{QStringLiteral("order.subtotal"), b.subtotal, false, {}});
  // The discount arrives as a positive amount and is shown negated: 100 becomes -100.
  if (b.discount >= 1) out.append(TotalsRow{QStringLiteral("order.discount"), -b.discount, false, {}});
  if (b.service_charge > 0) out.append(TotalsRow{QStringLiteral("order.service_charge"), b.service_charge, false, {}});
  // An inclusive tax gets no row, even when its amount is above 0.
  if (b.tax > 0 && !b.tax_inclusive) out.append(TotalsRow{QStringLiteral("order.tax"), b.tax, false, bill_rate_text(b)});
  // The total is taken as given, never summed from the rows above.
  out.append(TotalsRow{QStringLiteral("order.total"), b.total, true, {}});
  return out;
}

qint64 bill_amount(const cb::TicketView& ticket) { return ticket.bill ? ticket.bill->total : ticket.subtotal; }

QString bill_title(const cb::TicketView& ticket, const std::optional<QString>& table_label) {
  if (table_label) return *table_label;
  // An empty guest name falls through to the reference.
  if (ticket.customer_name && !ticket.customer_name->isEmpty()) return *ticket.customer_name;
  if (ticket.ticket_ref) return *ticket.ticket_ref;
  return {};
}

QString bill_subtitle(const cb::TicketView& ticket, const std::optional<QString>& table_label,
                      const SubtitleWords& words) {
  QStringList parts;
  if (ticket.ticket_ref && !ticket.ticket_ref->isEmpty() && table_label) parts.append(ltr(*ticket.ticket_ref));
  // words.guests is called only for a count above 0; an empty std::function would throw here.
  if (ticket.guest_count && *ticket.guest_count > 0) parts.append(words.guests(*ticket.guest_count));
  if (!trimmed(ticket.opened_by_name).isEmpty()) parts.append(isolate(trimmed(ticket.opened_by_name)));
  if (!words.elapsed.isEmpty()) parts.append(isolate(words.elapsed));
  return line_of(parts, words.language);
}

bool bill_two_columns(double width, bool phone) { return !phone && width >= 860; }

bool is_queued(const cb::TicketView& ticket) { return ticket.unsynced || ticket.status == u"queued"; }

BillGroups bill_groups(const QList<cb::TicketView>& tickets, const QString& my_name) {
  QList<cb::TicketView> live;
  for (const auto& t : tickets) {
    if (is_live_ticket(t)) live.append(t);
  }
  // The split below keeps this order, so sorting once serves both groups.
  std::stable_sort(live.begin(), live.end(), [](const cb::TicketView& a, const cb::TicketView& b) {
    if (a.ready != b.ready) return a.ready;
    return frame::compare_times(a.opened_at, b.opened_at) < 0;
  });
  BillGroups out;
  const QString me = my_name.trimmed();
  for (const auto& t : live) {
    // Without the blank check, a blank name would claim every bill that has no waiter.
    if (!me.isEmpty() && trimmed(t.opened_by_name) == me) {
      out.mine.append(t);
    } else {
      out.others.append(t);
    }
  }
  return out;
}

std::optional<QString> void_reason(const QString& reason_text, const QString& note) {
  QStringList parts;
  if (!reason_text.trimmed().isEmpty()) parts.append(reason_text.trimmed());
  if (!note.trimmed().isEmpty()) parts.append(note.trimmed());
  if (parts.isEmpty()) return std::nullopt;
  return parts.join(QStringLiteral(" \u2014 "));
}

QString history_error_key(const cb::VeltoError& error) {
  using Kind = cb::VeltoError::Kind;
  switch (error.kind) {
    case Kind::Offline:
    case Kind::Transient:
      return QStringLiteral("tables.history_offline");
    case Kind::Forbidden:
      return QStringLiteral("tables.history_forbidden");
    case Kind::Server:
      return error.status == 404 ? QStringLiteral("tables.history_missing") : QStringLiteral("err.generic");
    case Kind::Internal:
      return QStringLiteral("tables.history_unreadable");
    default:
      return QStringLiteral("err.generic");
  }
}

QString turns_text(qint64 hundredths) {
  // Tenths, halves away from zero, in whole numbers only.
  const qint64 magnitude = hundredths < 0 ? -hundredths : hundredths;
  // Adding 5 before the division rounds halves up: 255 gives 260 / 10 = 26, so "2.6"; 254 gives
  // 25.
  const qint64 tenths = (magnitude + 5) / 10;
  const QString text = QStringLiteral("%1.%2").arg(tenths / 10).arg(tenths % 10);
  // A value that rounds to zero loses its sign: -4 gives "0.0".
  return hundredths < 0 && tenths > 0 ? u'-' + text : text;
}

QString seated_for(qint64 minutes, const QString& hours_word, const QString& minutes_word) {
  const qint64 m = std::max<qint64>(0, minutes);
  if (m < 60) return QString::number(m) + minutes_word;
  // Minutes are padded to two digits: 65 gives 1 and 05.
  return QStringLiteral("%1%2 %3%4").arg(m / 60).arg(hours_word).arg(m % 60, 2, 10, QChar(u'0')).arg(minutes_word);
}

}  // namespace velto::ui::floor
