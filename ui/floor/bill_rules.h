// The pure rules of the bill pages: a bill's rounds, its totals and their tax-rate text, its title
// and subtitle, the bills list's order and groups, the void reason, the table history's error
// texts and figures. No core, no clock: the callers hand in the texts and the moment `now`.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include "core_bridge/gen/records.h"
#include "core_bridge/velto_error.h"
#include "floor/floor_rules.h"

namespace velto::ui::floor {

// One line of a round as the page shows it.
struct BillLine {
  QString id;
  QString title;   // "2× Soup"
  QString detail;  // size and modifiers joined with " · " (empty: none)
  qint64 minor = 0;
  bool voided = false;
  bool operator==(const BillLine&) const = default;
};
struct BillRound {
  int number = 0;
  QString fired_at;  // the round's fire time as the core gave it (empty: none)
  QList<BillLine> lines;
  bool operator==(const BillRound&) const = default;
};
// The lines grouped by round in line order: each run of lines of one round number is a round
// (rounds 1, 1, 2, 1 give three rounds). A line's detail (its size and modifiers) is one line of the
// language, each piece isolated.
QList<BillRound> bill_rounds(const QList<core_bridge::TicketLineView>& lines, const QString& language);
// The highest round number of the lines (0 without lines).
int last_round(const QList<core_bridge::TicketLineView>& lines);

// The tax rate written beside the tax line, " 14%", only for a finite rate above 0; else empty.
QString bill_rate_text(const std::optional<core_bridge::TicketBillView>& bill);

// One line of the totals card: its text key, the amount and whether it is the emphasised total.
struct TotalsRow {
  QString key;
  qint64 minor = 0;
  bool total = false;
  QString suffix;  // after the key's text (the tax rate)
  bool operator==(const TotalsRow&) const = default;
};
QList<TotalsRow> bill_totals(const core_bridge::TicketView& ticket);
// The amount a charge of the bill asks: the bill's total, else the ticket's subtotal.
qint64 bill_amount(const core_bridge::TicketView& ticket);

// The title of a bill: its table label, else the guest's name, else its reference, else empty.
QString bill_title(const core_bridge::TicketView& ticket, const std::optional<QString>& table_label);

// The texts of a bill's subtitle the caller does not know: the guests with their count and the
// elapsed text.
struct SubtitleWords {
  std::function<QString(qint64)> guests;  // the count of guests with their noun
  QString elapsed;                        // the time since openedAt (empty: it did not read)
  QString language = QStringLiteral("en");
};
// The subtitle's parts joined with " · " as one line of the language (empty: none): the reference
// (only beside a table label), the covers, the waiter, the time since opening; the waiter and the
// time isolated, so that a Latin name never takes the minutes' unit away from its figure.
QString bill_subtitle(const core_bridge::TicketView& ticket, const std::optional<QString>& table_label,
                      const SubtitleWords& words);

// The bill page in two columns (rounds; a 360-wide side column): on a tablet at least 860 wide.
bool bill_two_columns(double width, bool phone);

// Whether a ticket shows as queued: waiting here unsent, or queued by status.
bool is_queued(const core_bridge::TicketView& ticket);

// The live bills split into mine (the waiter's trimmed name equals my trimmed name; none when my
// name is blank) and the others, each ready bills first, then oldest first.
struct BillGroups {
  QList<core_bridge::TicketView> mine;
  QList<core_bridge::TicketView> others;
};
BillGroups bill_groups(const QList<core_bridge::TicketView>& tickets, const QString& my_name);

// The reason a void sends: the reason's text and the trimmed note joined with " — "; none when
// both are empty.
std::optional<QString> void_reason(const QString& reason_text, const QString& note);

// The text key of a failed history read: offline or transient "tables.history_offline",
// forbidden "tables.history_forbidden", a 404 "tables.history_missing", internal
// "tables.history_unreadable", anything else "err.generic".
QString history_error_key(const core_bridge::VeltoError& error);
// Table turns from hundredths with one decimal, halves away from zero: 250 "2.5", 255 "2.6".
QString turns_text(qint64 hundredths);
// A seated-for length: "45 min", "1 h 05 min" in the given words.
QString seated_for(qint64 minutes, const QString& hours_word, const QString& minutes_word);

}  // namespace velto::ui::floor
