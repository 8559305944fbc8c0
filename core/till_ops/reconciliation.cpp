/*
 * Settles what a teller counted at a close, in three stages that pass plain values along and share
 * no state. The blind stage, resolve_counted_inputs, must run before check_reconciliation_inputs,
 * because the check refuses the word "counted" and accepts only the two words the blind stage
 * writes. What the check returns is the input type reconcile_close reads, where each method finds
 * its own entry through entry_line. close_count_check stands apart and compares a single count
 * with its expected figure.
 */
#include "core/till_ops/reconciliation.h"

#include <algorithm>
#include <limits>
#include <set>
#include <string_view>
#include <utility>

#include "base/wide_int.h"

namespace velto::till_ops {

namespace {

// Strips spaces and the control characters from tab to carriage return at both ends. The result
// points into the caller's text, so that text must outlive it.
std::string_view trim_entry(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || (s.front() >= '\t' && s.front() <= '\r'))) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || (s.back() >= '\t' && s.back() <= '\r'))) s.remove_suffix(1);
  return s;
}

// Folds a missing note and a blank one into the same nullopt, so callers need a single test for
// "no note". The text is copied, so the result does not depend on the argument's lifetime.
std::optional<std::string> trimmed_note(const std::optional<std::string>& note) {
  if (!note) return std::nullopt;
  const std::string_view t = trim_entry(*note);
  if (t.empty()) return std::nullopt;
  return std::string(t);
}

std::int64_t clamp32(std::int64_t v) {
  return std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
}

// The shared per-method rule, lenient: the first input whose trimmed method is the key.
till::ReconciliationLineView entry_line(std::string_view key, std::int64_t system_total,
                                        const std::vector<api::ReconciliationInput>& inputs) {
  till::ReconciliationLineView line;
  line.method = std::string(key);
  line.system_total = system_total;
  line.status = "unreviewed";
  for (const api::ReconciliationInput& in : inputs) {
    // The key is compared as given and just the input's side is trimmed, so callers pass a key
    // that is already free of outer blanks.
    if (trim_entry(in.method) != key) continue;
    line.status = in.status;
    const std::optional<std::string> note = in.note.has_value() ? std::optional(in.note.value()) : std::nullopt;
    if (in.status == "disagreed") {
      // An amount can be absent on a disagreement, since check_reconciliation_inputs leaves it
      // unset when it does not fit 32 bits. The line then declares the system total.
      line.declared_amount = in.declared_amount.has_value() ? std::int64_t{in.declared_amount.value()} : system_total;
      line.note = note.value_or("(no note)");
    } else {
      line.note = note;
    }
    // Stopping here makes the first entry win; later entries for the same method are ignored.
    break;
  }
  return line;
}

}  // namespace

CloseCountCheck close_count_check(std::int64_t expected, std::optional<std::int64_t> counted) {
  // A missing count is not a count of zero: with 500 expected, no count is "pending" while a count
  // of 0 is "short" by 500.
  if (!counted) return CloseCountCheck{false, 0, "pending", false};
  // Taken in 128 bits: two counts at opposite ends of the range differ by more than 64 bits hold, and
  // the status follows the true difference while the figure shown saturates.
  const i128 diff = i128{*counted} - i128{expected};
  if (diff == 0) return CloseCountCheck{true, 0, "matches", false};
  return CloseCountCheck{true, saturate_i64(diff), diff < 0 ? "short" : "over", true};
}

std::vector<ReconciliationEntry> resolve_counted_inputs(std::vector<ReconciliationEntry> inputs,
                                                        const std::vector<ledger_ops::CloseTillMethodView>& methods,
                                                        const std::string& blind_note) {
  for (ReconciliationEntry& in : inputs) {
    if (in.status != "counted") continue;
    const auto method = std::ranges::find(methods, in.method, &ledger_ops::CloseTillMethodView::payment_method_id);
    // An entry without an amount never disagrees. The end test comes before the dereference, so a
    // method missing from the figures is not read.
    const bool disagrees =
        in.declared_amount && (method == methods.end() || *in.declared_amount != method->system_total);
    if (!disagrees) {
      in.status = "checked";
      in.declared_amount.reset();
      continue;
    }
    in.status = "disagreed";
    // Fills a blank note as well as a missing one, because check_reconciliation_inputs would
    // refuse a disagreement with either.
    if (!trimmed_note(in.note)) in.note = blind_note;
  }
  return inputs;
}

Result<std::vector<api::ReconciliationInput>> check_reconciliation_inputs(const std::vector<ReconciliationEntry>& inputs) {
  std::vector<api::ReconciliationInput> checked;
  // The first entry that fails ends the whole check, and none of the entries already converted are
  // returned.
  for (const ReconciliationEntry& in : inputs) {
    std::string status(trim_entry(in.status));
    for (char& c : status) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (status != "checked" && status != "disagreed") {
      return fail(VeltoError::validation("reconciliation.status", "unknown status " + in.status));
    }
    const std::optional<std::string> note = trimmed_note(in.note);
    api::ReconciliationInput out;
    // The method goes on untrimmed; reconcile_close and entry_line trim it when they match.
    out.method = in.method;
    out.status = status;
    if (note) out.note = *note;
    if (status == "disagreed") {
      if (!in.declared_amount) {
        return fail(VeltoError::validation("reconciliation.declared_amount", "RECONCILIATION_AMOUNT_REQUIRED"));
      }
      if (!note) return fail(VeltoError::validation("reconciliation.note", "RECONCILIATION_NOTE_REQUIRED"));
      // The range test precedes the cast so that a large amount is left unset and not wrapped:
      // 3,000,000,000 exceeds 2,147,483,647 and is not carried over.
      if (std::in_range<std::int32_t>(*in.declared_amount)) {
        out.declared_amount = static_cast<std::int32_t>(*in.declared_amount);
      }
    }
    checked.push_back(std::move(out));
  }
  return checked;
}

std::vector<till::ReconciliationLineView> reconcile_close(const std::vector<ledger_ops::CloseTillMethodView>& methods,
                                                          const std::vector<api::ReconciliationInput>& inputs,
                                                          std::int64_t counted_cash,
                                                          const std::optional<std::string>& cash_note) {
  auto label_of = [&](const std::string& key) {
    const auto m = std::ranges::find(methods, key, &ledger_ops::CloseTillMethodView::payment_method_id);
    return m == methods.end() ? key : m->label;
  };
  std::vector<till::ReconciliationLineView> lines;
  const auto cash = std::ranges::find_if(methods, &ledger_ops::CloseTillMethodView::is_cash);
  till::ReconciliationLineView cash_line;
  cash_line.method = cash == methods.end() ? std::string("cash") : cash->payment_method_id;
  cash_line.system_total = cash == methods.end() ? 0 : clamp32(cash->system_total);
  cash_line.declared_amount = clamp32(counted_cash);
  cash_line.status = *cash_line.declared_amount == cash_line.system_total ? "checked" : "disagreed";
  cash_line.note = trimmed_note(cash_note);
  cash_line.is_cash = true;
  lines.push_back(std::move(cash_line));
  // The key is read back from the vector because cash_line has just been moved from.
  std::set<std::string> keys{lines.front().method};
  for (const auto& m : methods) {
    // Skips the one element already used for the cash line, by address, so a second method marked
    // as cash still gets an ordinary line.
    if (cash != methods.end() && &m == &*cash) continue;
    lines.push_back(entry_line(m.payment_method_id, clamp32(m.system_total), inputs));
    keys.insert(m.payment_method_id);
  }
  for (const api::ReconciliationInput& in : inputs) {
    const std::string key(trim_entry(in.method));
    // The insert fails for a method that already has a line, which drops repeated inputs and also
    // an input naming the cash method.
    if (key.empty() || !keys.insert(key).second) continue;
    lines.push_back(entry_line(key, 0, inputs));
  }
  for (auto& line : lines) line.label = label_of(line.method);
  return lines;
}

}  // namespace velto::till_ops
