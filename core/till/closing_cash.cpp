/*
 * Goes over the given tills at most twice: a first pass, run only with a device id, asks whether
 * that device has a candidate, and a second picks the latest opened among those allowed.
 */
#include "core/till/closing_cash.h"

#include "api/models/tills.h"
#include "base/time/stamp_key.h"
#include "core/till/till_figures.h"

namespace velto::till {

std::optional<std::int64_t> last_declared_closing_cash(std::span<const TillSummary> tills,
                                                       std::optional<std::string_view> device_id) {
  const auto candidate = [](const TillSummary& t) {
    // The status is the ledger's text; the words are the cloud's TillStatus.
    return (t.status == json::enum_word(api::TillStatus::closed) ||
            t.status == json::enum_word(api::TillStatus::force_closed)) &&
           t.closing_cash_declared.has_value();
  };
  bool device_has_one = false;
  if (device_id) {
    for (const TillSummary& t : tills) {
      if (candidate(t) && t.device_id == *device_id) {
        device_has_one = true;
        break;
      }
    }
  }
  const TillSummary* best = nullptr;
  // Holds nothing of use until a first candidate is taken; the null test on best comes first, so
  // it is not compared before then.
  StampKey best_at;
  for (const TillSummary& t : tills) {
    if (!candidate(t)) continue;
    // A till without a device id is unequal to any given id, so it is skipped here too.
    if (device_has_one && t.device_id != *device_id) continue;
    StampKey at = StampKey::of(t.opened_at);
    // >= : a later entry wins a tie.
    if (best == nullptr || at >= best_at) {
      best = &t;
      best_at = std::move(at);
    }
  }
  if (best == nullptr) return std::nullopt;
  return best->closing_cash_declared;
}

}  // namespace velto::till
