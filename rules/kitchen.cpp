/*
 * Folds a ticket's lines into one status word in a single pass, so an empty list also reads
 * "voided".
 */
#include "rules/kitchen.h"

namespace velto::rules {

std::string_view kitchen_ticket_status(std::span<const KitchenLineState> lines) {
  bool cooking = false;
  bool all_done = true;
  for (const KitchenLineState& line : lines) {
    if (line.voided) continue;
    cooking = true;
    all_done = all_done && line.bumped;
  }
  if (!cooking) return "voided";
  return all_done ? "ready" : "firing";
}

}  // namespace velto::rules
