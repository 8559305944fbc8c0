// Waste: stock thrown away, either a menu item (its recipe's ingredients) or one ingredient, with a
// quantity, a unit, a reason and an optional note. The entry is checked, priced from the recipe and
// the branch's synced ingredient rows, decided by the capability "inventory.waste.record" on its
// value, and queued as one "record_waste" command; no ledger row is written.
//
// check_waste_entry, in order (each failure a validation error with the field and the text of the
// key in the locale): a quantity finite, above 0 and at most 1,000,000 ("quantity",
// waste.qty_required); the session's branch (its error as it stands); the branch's ingredient rows
// (is_active false dropped); then by subject_kind:
// - "menu_item": unit "pcs" and a whole quantity ("quantity", waste.whole_units); the catalog's
//   items (their load error as it stands); the item of that id ("subject", waste.pick_something);
//   its recipe lines for the size ("subject", waste.no_recipe when none); the cost of each line
//   through waste_cost_inputs; the sum ("quantity", waste.bad_value when refused); result lines in
//   the recipe's units;
// - "ingredient": the row of that id ("subject", waste.pick_something); the quantity converted to
//   the row's unit, three decimals ("unit", waste.unit_mismatch); 0 or less ("quantity",
//   waste.qty_required); its cost; one line in the row's unit;
// - else ("subject", waste.pick_something).
//
// waste_cost_inputs: one cost input per recipe line: the wasted quantity times the line's, and the
// cost per unit of the first ingredient row of the line's id when it is a number. A line whose unit
// is not the row's is converted into the row's unit first; one that does not convert has no cost
// (the value is then partial), since a cost per kg times grams is a thousand times off.
//
// decide_waste: the session's decision on the capability with the value set to the magnitude of
// the entry's value, or the largest value when it is unknown (so an unknown value needs the
// highest limit); without grants the plain capability decides.
//
// record_waste: the reason first ("reason", waste.reason_required), the check, the decision: allow
// goes on without approval (a given one is neither queued nor spent); needs approval takes a given
// approval only when it fits the act (capability, value covering the entry's, another person),
// was issued here and is unspent (session::pass_act), and spends it on "waste:" + the entry id in
// the item's own transaction, so one approval covers one entry; otherwise forbidden "approval";
// deny is forbidden "waste". The payload {"approval", "request"} (keys in byte order, the approval
// in the service's form or null) goes out as item "waste:" + id, entity "waste"; "outbox" is
// broadcast. The caller starts the publisher.
//
// waste_replay_body: the queued payload as the service receives it: {"approval"? (when not null),
// "op":"record_waste", "request", "teller_id"}, with request.occurred_at moved by the clock shift
// (its offset kept) when it reads as RFC 3339; errors as text.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "api/models/order_requests.h"
#include "base/error.h"
#include "base/json/value.h"
#include "base/time/datetime.h"
#include "core/menu/menu_item_view.h"
#include "core/menu/menu_slot.h"
#include "core/menu/shared_menu.h"
#include "core/session/capability_decision.h"
#include "core/session/session.h"
#include "core/store/store.h"
#include "core/store/names.h"

namespace velto::waste {

inline constexpr std::string_view kWasteCapability = "inventory.waste.record";
inline constexpr std::string_view kWasteOp = store::op::record_waste;
inline constexpr std::string_view kWasteItemPrefix = "waste:";
inline constexpr double kMaxWasteQuantity = 1'000'000;

struct WasteInput {
  std::string subject_kind;  // "menu_item" or "ingredient"
  std::string subject_id;
  std::optional<std::string> size_label;
  double quantity = 0;
  std::string unit;
  std::string reason;
  std::optional<std::string> note;
};

struct WasteLineView {
  std::string name;
  double quantity = 0;
  std::string unit;

  bool operator==(const WasteLineView&) const = default;
};

struct WasteCosting {
  std::optional<std::int64_t> value_minor;
  std::string name;
  std::vector<WasteLineView> lines;
  bool value_partial = false;

  bool operator==(const WasteCosting&) const = default;
};

struct WastePreviewView {
  std::vector<WasteLineView> lines;
  std::optional<std::int64_t> value_minor;
  bool value_partial = false;
  session::ActDecisionView decision;

  bool operator==(const WastePreviewView&) const = default;
};

struct WasteRecordedView {
  std::string id;
  std::string name;
  double quantity = 0;
  std::string unit;
  std::optional<std::int64_t> value_minor;

  bool operator==(const WasteRecordedView&) const = default;
};

// One merged recipe line of a menu item: the amount used per item.
struct WasteRecipeLine {
  std::string ingredient_id;
  std::string name;
  std::string unit;
  double quantity = 0;

  bool operator==(const WasteRecipeLine&) const = default;
};

struct WasteCostInput {
  double quantity = 0;  // in the ingredient row's unit when costed
  bool has_cost = false;
  double cost_per_unit = 0;

  bool operator==(const WasteCostInput&) const = default;
};

// What the waste calls read of the core when they begin.
struct WasteEnv {
  store::Store& store;
  const session::SessionSlot& session;
  std::string locale;
  menu::MenuSlot& menu;
  menu::MenuSources menu_sources;
  std::string lan_device_id;
  DateTime now_with_skew;
  std::int64_t clock_skew_secs = 0;
};

std::vector<json::Value> branch_ingredient_rows(store::Store& store, std::string_view branch_id);

// The target size: the given label, else the first size whose label some recipe line names, else
// the first line's label; the lines of that size and those without one, merged by ingredient id in
// first-seen order (lines without an ingredient id skipped).
std::vector<WasteRecipeLine> recipe_lines_for_size(const menu::MenuItemView& item,
                                                   const std::optional<std::string>& size_label);

std::vector<WasteCostInput> waste_cost_inputs(double quantity, std::span<const WasteRecipeLine> lines,
                                              std::span<const json::Value> ingredients);

Result<WasteCosting> check_waste_entry(const WasteEnv& env, const WasteInput& input);
session::ActDecisionView decide_waste(const session::SessionSlot& session, std::string_view locale,
                                      std::optional<std::int64_t> value_minor);

Result<WastePreviewView> preview_waste(const WasteEnv& env, const WasteInput& input);
Result<api::ApprovalView> approve_waste(const WasteEnv& env, std::string_view pin, const WasteInput& input);
Result<WasteRecordedView> record_waste(const WasteEnv& env, const WasteInput& input,
                                       const std::optional<api::ApprovalView>& approval);
bool can_record_waste(const session::SessionSlot& session, std::string_view locale);

std::expected<json::Value, std::string> waste_replay_body(std::string_view payload, std::string_view teller_id,
                                                          std::int64_t shift_ms);

}  // namespace velto::waste
