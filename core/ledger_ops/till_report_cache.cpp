/*
 * Stores the server's report of each till as JSON, decides whether that copy still matches the
 * ledger, and reduces report views to texts that can be compared. Both current_till_report
 * functions first take the cached report through cached_with_seq, then leave the decision to
 * current_against; they differ only in where the ledger's report comes from. The digest is
 * separate from the cache and touches no store: the small text helpers at the top exist for it.
 */
#include "core/ledger_ops/till_report_cache.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "core/ledger/rows.h"
#include "core/ledger_ops/till_fill.h"
#include "core/store/store.h"

namespace velto::ledger_ops {

namespace {

// A second put for a till overwrites the text and the time together, so fetched_at belongs to the
// raw text beside it. ON CONFLICT needs till_id to be unique in the table.
constexpr std::string_view kPutReport =
    "INSERT INTO till_reports(till_id, raw, fetched_at) VALUES(?1, ?2, ?3)\n"
    "             ON CONFLICT(till_id) DO UPDATE SET raw=excluded.raw, fetched_at=excluded.fetched_at";

std::string flag(bool b) { return b ? "true" : "false"; }

// Keeps a missing figure apart from zero: "None" against "Some(0)".
std::string optional_number(const std::optional<std::int64_t>& v) {
  return v ? "Some(" + i64_to_text(*v) + ")" : "None";
}

// One UTF-8 code point from `s` at `i` (advanced); a malformed byte reads as itself.
char32_t next_code_point(std::string_view s, std::size_t& i) {
  // Needs i < s.size(). The high bits of the first byte give the length, and a sequence that would
  // run past the end is cut to one byte, so nothing is read out of range and `i` moves on each
  // call. Example: 0xC3 0xA9 has length 2, and (0x03 << 6) | 0x29 gives 0xE9.
  const auto b = static_cast<unsigned char>(s[i]);
  std::size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
  if (i + len > s.size()) len = 1;
  char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
  for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  i += len;
  return cp;
}

// The wrapping keeps an absent text apart from one that reads "None", which becomes Some("None").
std::string optional_text(const std::optional<std::string>& v) {
  if (!v) return "None";
  std::string out = "Some(\"";
  const std::string_view s = *v;
  for (std::size_t i = 0; i < s.size();) {
    // Remembered so that ordinary characters are copied as their original bytes, not encoded again
    // from the code point.
    const std::size_t start = i;
    const char32_t cp = next_code_point(s, i);
    // Each `continue` belongs to the for loop and skips the hex and copy step below; only the
    // default case reaches it.
    switch (cp) {
      case U'"': out += "\\\""; continue;
      case U'\\': out += "\\\\"; continue;
      case U'\t': out += "\\t"; continue;
      case U'\r': out += "\\r"; continue;
      case U'\n': out += "\\n"; continue;
      case U'\0': out += "\\0"; continue;
      default: break;
    }
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "\\u{%x}", static_cast<unsigned>(cp));
      out += hex;
    } else {
      out.append(s.substr(start, i - start));
    }
  }
  out += "\")";
  return out;
}

// The UTC instant in epoch ms when `text` reads as RFC 3339 (a "t" or blank as separator, a "z"
// offset), else the text unchanged.
std::string time_form(std::string_view text) {
  // Index 10 is the place right after a YYYY-MM-DD date. Only this copy is changed, so a text that
  // doesn't parse is returned as it came. "2025-03-01 10:00:00+02:00" and "2025-03-01T08:00:00Z"
  // give the same number.
  std::string normal(text);
  if (normal.size() > 10 && (normal[10] == 't' || normal[10] == ' ')) normal[10] = 'T';
  if (!normal.empty() && normal.back() == 'z') normal.back() = 'Z';
  auto t = DateTime::parse_rfc3339(normal);
  if (!t) return std::string(text);
  return i64_to_text(t->unix_millis());
}

}  // namespace

std::string i64_to_text(std::int64_t value) { return std::to_string(value); }

Result<void> till_reports_put(store::Store& store, std::string_view till_id, const api::TillReportResponse& report) {
  // Serialized before the lock is taken, so the store is held only for the clock read and the
  // write.
  const std::string raw = json::to_json(report);
  auto locked = store.store_lock();
  const std::int64_t now = locked.clock().now_unix_millis();
  if (auto r = locked.conn().execute(kPutReport, till_id, raw, now); !r) return fail(sqlite::to_velto_error(r.error()));
  return {};
}

std::optional<api::TillReportResponse> till_reports_get(store::Store& store, std::string_view till_id) {
  // The text is moved out of the inner block so that the lock is released before the JSON is
  // parsed.
  std::optional<std::string> raw;
  {
    auto locked = store.store_lock();
    auto row = locked.conn().query_optional<std::string>("SELECT raw FROM till_reports WHERE till_id=?1", till_id);
    // The outer test catches a failed read, the inner one a till without a row; callers can't tell
    // them apart.
    if (!row || !*row) return std::nullopt;
    raw = std::move(**row);
  }
  auto report = json::from_json<api::TillReportResponse>(*raw);
  if (!report) return std::nullopt;
  return std::move(*report);
}

namespace {

using CurrentReport = std::optional<api::TillReportResponse>;

// The cached report with a usable as_of_seq, else none.
CurrentReport cached_with_seq(store::Store& store, std::string_view till_id) {
  auto cached = till_reports_get(store, till_id);
  // current_against dereferences as_of_seq without a check and relies on this line.
  if (!cached || !cached->as_of_seq || *cached->as_of_seq < 1) return std::nullopt;
  return cached;
}

Result<CurrentReport> current_against(store::Store& store, std::string_view till_id, api::TillReportResponse cached,
                                      const std::optional<till::LedgerTillReport>& ledger) {
  // Tested before the lock is taken, since a till with open work is not current whatever the
  // sequences say.
  if (!ledger || ledger->open_op_count != 0 || ledger->unconfirmed_count != 0) return CurrentReport{};
  const std::string branch_id(ledger::json_text(ledger->till, "branch_id").value_or(""));
  std::int64_t cursor = 0;
  std::int64_t highest = 0;
  {
    // One hold covers both reads: a feed write between them could pair an old cursor with a newer
    // highest sequence.
    auto locked = store.store_lock();
    auto read = ledger::read_sync_cursor(ledger::ledger_conn(locked), branch_id);
    if (!read) return fail(std::move(read.error()));
    cursor = *read;
    auto seq = till_max_srv_seq_on(locked.conn(), till_id);
    if (!seq) return fail(std::move(seq.error()));
    highest = *seq;
  }
  const std::int64_t as_of = *cached.as_of_seq;
  // With as_of 9, cursor 9 and highest 9 the report is current. Cursor 8 means the feed has not
  // yet reached the report's state; highest 10 means the ledger holds a row newer than the report.
  if (cursor >= as_of && highest <= as_of) return CurrentReport(std::move(cached));
  return CurrentReport{};
}

}  // namespace

Result<std::optional<api::TillReportResponse>> current_till_report(store::Store& store, std::string_view till_id) {
  // Looked up first, so the ledger's report is not computed when there is no usable cached one.
  auto cached = cached_with_seq(store, till_id);
  if (!cached) return CurrentReport{};
  auto ledger = till::till_report_from_ledger(store, till_id);
  if (!ledger) return fail(std::move(ledger.error()));
  return current_against(store, till_id, std::move(*cached), *ledger);
}

// `ledger` must be the report of this same till_id: its till record supplies the branch for the
// cursor, while till_id selects the rows for the highest sequence. Nothing here checks that the
// two belong together.
Result<std::optional<api::TillReportResponse>> current_till_report_given(
    store::Store& store, std::string_view till_id, const std::optional<till::LedgerTillReport>& ledger) {
  auto cached = cached_with_seq(store, till_id);
  if (!cached) return CurrentReport{};
  return current_against(store, till_id, std::move(*cached), ledger);
}

// Reports to be compared must both go through this function, because the comparison is between
// texts. A change to one format therefore has to apply to both sides, and a figure left out here
// is never compared.
till::FigureMap till_report_digest(const till::TillReportView& r) {
  till::FigureMap m;
  m["teller_name"] = r.teller_name;
  m["opened_at"] = time_form(r.opened_at);
  // An absent closing time becomes an empty text, not "None" as with the optional figures.
  m["closed_at"] = r.closed_at ? time_form(*r.closed_at) : std::string();
  m["is_open"] = flag(r.is_open);
  m["expected_cash"] = i64_to_text(r.expected_cash);
  m["opening_cash"] = i64_to_text(r.opening_cash);
  m["opening_cash_was_edited"] = flag(r.opening_cash_was_edited);
  m["opening_cash_original"] = optional_number(r.opening_cash_original);
  m["opening_cash_edit_reason"] = optional_text(r.opening_cash_edit_reason);
  m["closing_cash_declared"] = optional_number(r.closing_cash_declared);
  m["total_payments"] = i64_to_text(r.total_payments);
  m["net_payments"] = i64_to_text(r.net_payments);
  m["voided"] = i64_to_text(r.voided);
  m["refunds"] = i64_to_text(r.refunds);
  m["refunds_cash"] = i64_to_text(r.refunds_cash);
  m["refunds_count"] = i64_to_text(r.refunds_count);
  m["cash_in_refunded_sales"] = i64_to_text(r.cash_in_refunded_sales);
  m["cash_sales"] = i64_to_text(r.cash_sales);
  m["cash_movements_net"] = i64_to_text(r.cash_movements_net);
  m["cash_in"] = i64_to_text(r.cash_in);
  m["cash_out"] = i64_to_text(r.cash_out);
  m["device_code"] = optional_text(r.device_code);
  m["order_number_first"] = optional_number(r.order_number_first);
  m["order_number_last"] = optional_number(r.order_number_last);
  m["old_bills_count"] = optional_number(r.old_bills_count);
  m["open_bills_count"] = optional_number(r.open_bills_count);
  m["held_orders_left_open"] = optional_number(r.held_orders_left_open);
  m["held_orders_left_open_total_minor"] = optional_number(r.held_orders_left_open_total_minor);
  m["opened_while_another_open"] = flag(r.opened_while_another_open);
  m["verification"] = r.verification;
  // A cash line of 1140 from one payment becomes "method:cash" -> "1140 x1 cash=true". A method
  // that only one report has yields a key the other digest lacks.
  for (const auto& p : r.payments) {
    m["method:" + p.method] = i64_to_text(p.amount) + " x" + i64_to_text(p.count) + " cash=" + flag(p.is_cash);
  }
  std::vector<std::string> cash;
  cash.reserve(r.cash_movements.size());
  for (const auto& c : r.cash_movements) {
    cash.push_back(time_form(c.created_at) + "|" + i64_to_text(c.amount) + "|" + c.note + "|" + c.moved_by_name);
  }
  // Sorting makes the order in which each source lists its movements irrelevant. Times are already
  // normalized in the lines, so equal instants written with different offsets sort alike. Equal
  // lines are kept, so two identical movements still differ from one.
  std::sort(cash.begin(), cash.end());
  std::string joined;
  for (std::size_t i = 0; i < cash.size(); ++i) {
    if (i > 0) joined += ';';
    joined += cash[i];
  }
  m["cash_movements"] = std::move(joined);
  // Keyed by the method code: the view carries no payment method id, and one key for every line
  // would leave only the last line to compare.
  for (const auto& line : r.reconciliation) {
    // The prefix keeps this line apart from the payment line of the same method:
    // "reconciliation:cash" beside "method:cash".
    m["reconciliation:" + line.method] = flag(line.is_cash) + "|" + i64_to_text(line.system_total) + "|" +
                                         line.status + "|" + optional_number(line.declared_amount) + "|" +
                                         optional_text(line.note) + "|" + flag(line.changed_after_close);
  }
  return m;
}

}  // namespace velto::ledger_ops
