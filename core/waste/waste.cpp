/*
 * Checks, prices, authorizes and records the waste of a menu item or an ingredient. Preview,
 * approval and recording all go through check_waste_entry, which validates the input and prices it
 * from the branch's ingredient rows; the value it finds goes into the capability request, so the
 * three ask the same question for the same input and data. Recording then queues one outbox entry
 * and marks any kept approval as used in a single store transaction. A separate function turns
 * such an entry's payload into the body to send.
 */
#include "core/waste/waste.h"

#include <cmath>
#include <limits>
#include <utility>

#include "api/models/field_writers.h"
#include "base/json/json.h"
#include "base/uuid.h"
#include "core/menu/item_alone.h"
#include "core/menu/shared_menu.h"
#include "core/session/approval_use.h"
#include "core/session/capability_decision.h"
#include "core/session/manager_approval.h"
#include "core/session/op_stamp.h"
#include "core/session/session_decision.h"
#include "core/store/names.h"
#include "core/store/outbox.h"
#include "core/store/store_tx.h"
#include "core/store/sync_rows.h"
#include "core/text/catalog.h"
#include "core/till/current_till.h"
#include "rules/money.h"
#include "rules/text.h"
#include "rules/units.h"

namespace velto::waste {

namespace {

constexpr std::int64_t kLargestValue = std::numeric_limits<std::int64_t>::max();
constexpr std::string_view kReasons[] = {"expired", "spoiled", "damaged", "overproduction", "theft", "other"};

const std::string* text_of(const json::Value& row, std::string_view key) {
  const json::Value* v = row.find(key);
  return v != nullptr ? v->as_string() : nullptr;
}

// A row with no unit text is measured in pcs, so costing has a unit to compare in every case.
std::string unit_of(const json::Value& row) {
  const std::string* unit = text_of(row, "unit");
  return unit != nullptr ? *unit : std::string("pcs");
}

// Returns a pointer into `rows`, so the rows must outlive it. Rows without a text id are passed
// over, and the first match wins.
const json::Value* row_of(std::span<const json::Value> rows, std::string_view id) {
  for (const json::Value& row : rows) {
    const std::string* rid = text_of(row, "id");
    if (rid != nullptr && *rid == id) return &row;
  }
  return nullptr;
}

// A missing value counts as the largest one, not as zero, so an unpriced entry is not presented as
// a cheap one. The smallest int64 has no positive counterpart and std::abs on it would be
// undefined, so it maps to the largest too. Otherwise the sign is dropped: -250 gives 250.
std::int64_t magnitude(std::optional<std::int64_t> value) {
  if (!value) return kLargestValue;
  return *value == std::numeric_limits<std::int64_t>::min() ? kLargestValue : std::abs(*value);
}

rules::CapabilityRequest waste_request(std::optional<std::int64_t> value_minor) {
  rules::CapabilityRequest request;
  request.capability = std::string(kWasteCapability);
  request.value_minor = magnitude(value_minor);
  return request;
}

VeltoError invalid(const WasteEnv& env, std::string_view field, std::string_view key) {
  return VeltoError::validation(std::string(field), text::catalog_lookup(env.locale, key));
}

// The menu item of that id as the built menu holds it, or, with none built, read for itself as
// that menu would hold it (its name, sizes and recipe lines are the same): a preview asked on the
// UI's thread never builds the whole menu. None when the menu has no such item.
Result<std::optional<menu::MenuItemView>> waste_menu_item(const WasteEnv& env, std::string_view item_id) {
  if (auto built = menu::built_menu(env.menu, env.locale)) {
    const menu::MenuItemView* item = menu::find_menu_item(*built, item_id);
    // The item is copied out, so the result does not depend on how long the built menu lives.
    return item == nullptr ? std::nullopt : std::optional<menu::MenuItemView>(*item);
  }
  auto alone = menu::read_item_alone(env.store, env.menu.item_indexes(), env.locale, item_id, {});
  if (!alone) return fail(std::move(alone.error()));
  return std::move(alone->item);
}

}  // namespace

std::vector<json::Value> branch_ingredient_rows(store::Store& store, std::string_view branch_id) {
  std::vector<json::Value> rows = store::sync_rows_read_type(store, branch_id, store::row::ingredient);
  // Only an explicit false drops a row; a row without the flag counts as active.
  std::erase_if(rows, [](const json::Value& row) {
    const json::Value* active = row.find("is_active");
    return active != nullptr && active->as_bool() == false;
  });
  return rows;
}

// Settles on one size, then gathers its lines. With no size asked for, it takes the first of the
// item's sizes that some line names, or failing that the first size label on any line. A size that
// was asked for is used as given: if no line names it, only the lines without a size remain.
std::vector<WasteRecipeLine> recipe_lines_for_size(const menu::MenuItemView& item,
                                                   const std::optional<std::string>& size_label) {
  const auto named = [&](std::string_view label) {
    for (const menu::RecipeLineView& line : item.recipe_lines) {
      if (line.size_label && *line.size_label == label) return true;
    }
    return false;
  };
  std::optional<std::string> target = size_label;
  if (!target) {
    for (const menu::ItemSizeView& size : item.sizes) {
      if (named(size.label)) {
        target = size.label;
        break;
      }
    }
  }
  if (!target) {
    for (const menu::RecipeLineView& line : item.recipe_lines) {
      if (line.size_label) {
        target = line.size_label;
        break;
      }
    }
  }
  std::vector<WasteRecipeLine> out;
  for (const menu::RecipeLineView& line : item.recipe_lines) {
    // A line without a size label belongs to every size. For size L, an unlabelled line of 10 and
    // an L line of 200 both stay, while an M line of 150 is left out.
    if (line.size_label && (!target || *line.size_label != *target)) continue;
    // Without an ingredient id the line can't be matched to a stored row. A recipe made only of
    // such lines comes out empty, which check_waste_entry refuses.
    if (!line.org_ingredient_id) continue;
    bool merged = false;
    for (WasteRecipeLine& kept : out) {
      // A repeated ingredient becomes one line at the place of its first appearance: 10 and then
      // 200 give 210.
      if (kept.ingredient_id == *line.org_ingredient_id) {
        kept.quantity += line.quantity_used;
        merged = true;
        break;
      }
    }
    if (!merged) {
      out.push_back(WasteRecipeLine{*line.org_ingredient_id, line.ingredient_name, line.ingredient_unit,
                                    line.quantity_used});
    }
  }
  return out;
}

// Gives one input per recipe line, in the same order. A line with no row, no numeric cost or no
// possible unit conversion is still returned, with has_cost false, so the later sum can tell that
// something is unpriced.
std::vector<WasteCostInput> waste_cost_inputs(double quantity, std::span<const WasteRecipeLine> lines,
                                              std::span<const json::Value> ingredients) {
  std::vector<WasteCostInput> out;
  out.reserve(lines.size());
  for (const WasteRecipeLine& line : lines) {
    WasteCostInput input{quantity * line.quantity, false, 0};
    if (const json::Value* row = row_of(ingredients, line.ingredient_id)) {
      const json::Value* cost = row->find("cost_per_unit");
      if (cost != nullptr && cost->is_number()) {
        const std::string row_unit = unit_of(*row);
        // The cost is per the row's unit, so the quantity has to be in that unit before it is
        // priced. Two items at 200 grams each are 400 grams, or 0.4 against a cost per kilogram.
        // Equal units skip the conversion, so they work even for a unit the converter doesn't
        // know.
        if (line.unit == row_unit) {
          input.has_cost = true;
        } else if (auto converted = rules::convert_unit_quantity(input.quantity, line.unit, row_unit)) {
          input.quantity = *converted;
          input.has_cost = true;
        }
        if (input.has_cost) input.cost_per_unit = *cost->as_double();
      }
    }
    out.push_back(input);
  }
  return out;
}

// Stops at the first fault and returns it with localized text; otherwise it fills the name, the
// lines and the value. It queues nothing, so a preview can call it repeatedly.
Result<WasteCosting> check_waste_entry(const WasteEnv& env, const WasteInput& input) {
  const double q = input.quantity;
  // NaN compares false with everything, so the two range tests alone would let it through; the
  // finite test is what stops it.
  if (!std::isfinite(q) || q <= 0 || q > kMaxWasteQuantity) return fail(invalid(env, "quantity", "waste.qty_required"));
  auto branch = env.session.branch_id();
  if (!branch) return fail(std::move(branch.error()));
  const std::vector<json::Value> rows = branch_ingredient_rows(env.store, *branch);

  WasteCosting costing;
  std::vector<rules::CostEntry> entries;
  if (input.subject_kind == "menu_item") {
    // Menu items are wasted in whole pieces: 2 passes, 2.5 is refused.
    if (input.unit != "pcs" || std::floor(q) != q) return fail(invalid(env, "quantity", "waste.whole_units"));
    auto item = waste_menu_item(env, input.subject_id);
    if (!item) return fail(std::move(item.error()));
    if (!*item) return fail(invalid(env, "subject", "waste.pick_something"));
    const std::vector<WasteRecipeLine> lines = recipe_lines_for_size(**item, input.size_label);
    if (lines.empty()) return fail(invalid(env, "subject", "waste.no_recipe"));
    for (const WasteCostInput& c : waste_cost_inputs(q, lines, rows)) {
      entries.push_back(rules::CostEntry{c.quantity, c.has_cost ? std::optional(c.cost_per_unit) : std::nullopt});
    }
    // These lines keep the recipe's own units for display, while the entries priced above may have
    // been converted to the units of the rows.
    for (const WasteRecipeLine& line : lines) costing.lines.push_back({line.name, line.quantity * q, line.unit});
    costing.name = (*item)->name;
  } else if (input.subject_kind == "ingredient") {
    const json::Value* row = row_of(rows, input.subject_id);
    if (row == nullptr) return fail(invalid(env, "subject", "waste.pick_something"));
    const std::string* name = text_of(*row, "name");
    const std::string unit = unit_of(*row);
    auto converted = rules::convert_unit_quantity(q, input.unit, unit);
    if (!converted) return fail(invalid(env, "unit", "waste.unit_mismatch"));
    // Tested again because the conversion can round a tiny amount down to zero. The negated form
    // refuses NaN as well.
    if (!(*converted > 0)) return fail(invalid(env, "quantity", "waste.qty_required"));
    const json::Value* cost = row->find("cost_per_unit");
    // An ingredient without a numeric cost still goes in as an entry, only with no cost, so a
    // missing price is not an error at this step.
    entries.push_back(rules::CostEntry{
        *converted, cost != nullptr && cost->is_number() ? cost->as_double() : std::optional<double>()});
    costing.name = name != nullptr ? *name : std::string();
    costing.lines.push_back({costing.name, *converted, unit});
  } else {
    return fail(invalid(env, "subject", "waste.pick_something"));
  }

  const rules::CostSum sum = rules::sum_costs_rounded(entries);
  if (sum.kind == rules::CostSum::Kind::invalid) return fail(invalid(env, "quantity", "waste.bad_value"));
  // Only a total sets the value. A sum that is neither invalid nor a total leaves it untouched,
  // and magnitude later treats a missing value as the largest.
  if (sum.kind == rules::CostSum::Kind::total) costing.value_minor = sum.total_minor;
  costing.value_partial = sum.partial;
  return costing;
}

session::ActDecisionView decide_waste(const session::SessionSlot& session, std::string_view locale,
                                      std::optional<std::int64_t> value_minor) {
  return session::decide_prepared_capability(session, locale, waste_request(value_minor));
}

Result<WastePreviewView> preview_waste(const WasteEnv& env, const WasteInput& input) {
  auto costing = check_waste_entry(env, input);
  if (!costing) return fail(std::move(costing.error()));
  // Only the lines are moved out of the costing, so its value can still be read for the decision.
  return WastePreviewView{std::move(costing->lines), costing->value_minor, costing->value_partial,
                          decide_waste(env.session, env.locale, costing->value_minor)};
}

Result<api::ApprovalView> approve_waste(const WasteEnv& env, std::string_view pin, const WasteInput& input) {
  // The value is worked out here from the input, not taken from the caller, so the manager
  // approves the same figure that record_waste would ask about.
  auto costing = check_waste_entry(env, input);
  if (!costing) return fail(std::move(costing.error()));
  return session::authorize_manager_approval(env.session, env.store, env.locale, pin,
                                             waste_request(costing->value_minor));
}

// Asked without a value, before there is an entry. Any answer but "deny" counts as yes, so true
// does not promise that a given entry will pass without an approval.
bool can_record_waste(const session::SessionSlot& session, std::string_view locale) {
  return session::decide_named_capability(session, locale, kWasteCapability, std::nullopt, std::nullopt, std::nullopt)
             .decision != "deny";
}

Result<WasteRecordedView> record_waste(const WasteEnv& env, const WasteInput& input,
                                       const std::optional<api::ApprovalView>& approval) {
  // The reason is checked only when recording, so a preview or an approval works before one has
  // been chosen.
  if (std::find(std::begin(kReasons), std::end(kReasons), input.reason) == std::end(kReasons)) {
    return fail(invalid(env, "reason", "waste.reason_required"));
  }
  // Priced afresh, so a cost that changed since the preview takes effect here, both in the
  // decision and in the returned value.
  auto costing = check_waste_entry(env, input);
  if (!costing) return fail(std::move(costing.error()));

  const std::string id = Uuid::v4().to_string();
  // One key serves as outbox id, idempotency key and the mark under which the approval is used.
  // The id is new on each call, so calling twice records two separate wastes.
  const std::string key = std::string(kWasteItemPrefix) + id;
  const session::ApprovedAct act{waste_request(costing->value_minor), key};
  const session::GrantOutcome outcome = session::decide_for_session(env.session, act.request);
  const auto actor = env.session.snapshot();
  const std::string_view resource = outcome.decision == session::Decision::deny ? "waste" : "approval";
  auto kept = session::pass_act(env.store, outcome, act, actor ? actor->user_id : std::string(), approval, resource,
                                env.locale);
  // On success `kept` may still be empty, meaning there is no approval to send or mark as used.
  if (!kept) return fail(std::move(kept.error()));

  auto branch = env.session.branch_id();
  if (!branch) return fail(std::move(branch.error()));
  std::optional<std::string> till_id;
  // The till is optional: a failed lookup, no till or one that isn't open leaves the id null, and
  // the waste is recorded all the same.
  if (auto till = till::current_till(env.store); till && *till && (*till)->status == "open") till_id = (*till)->id;
  std::optional<std::string> note;
  if (input.note) {
    const std::string_view trimmed = rules::trim_white_space(*input.note);
    if (!trimmed.empty()) note = std::string(trimmed);
  }
  // The same text goes into the request and the entry's event time, so the two agree when queued.
  const std::string occurred_at = env.now_with_skew.to_rfc3339(UtcStyle::plus_zero);
  const auto text_or_null = [](const std::optional<std::string>& s) { return s ? json::Value(*s) : json::Value(); };

  json::Object request;
  request.set("id", id);
  request.set("branch_id", *branch);
  request.set("subject_kind", input.subject_kind);
  request.set("subject_id", input.subject_id);
  // A size label that arrives with an ingredient is dropped, since only menu items have sizes.
  request.set("size_label", input.subject_kind == "menu_item" ? text_or_null(input.size_label) : json::Value());
  request.set("quantity", input.quantity);
  request.set("unit", input.unit);
  request.set("reason", input.reason);
  request.set("note", text_or_null(note));
  request.set("occurred_at", occurred_at);
  request.set("device_id", env.lan_device_id);
  request.set("till_id", text_or_null(till_id));
  json::Object payload;
  // The approval sits beside the request, not inside it; waste_replay_body looks both up by these
  // names.
  payload.set("approval", api::live_approval_to_value(*kept ? json::Maybe<api::ApprovalView>(**kept)
                                                           : json::Maybe<api::ApprovalView>()));
  payload.set("request", std::move(request));

  store::NewOutboxEntry item{.id = key,
                             .op_type = std::string(kWasteOp),
                             .idempotency_key = key,
                             .payload = json::to_string(json::Value(std::move(payload))),
                             .event_at = occurred_at,
                             .entity_type = "waste",
                             .entity_id = id};
  session::stamp_entry(item, session::op_stamp(env.session, env.clock_skew_secs));
  // The entry and the use of its approval share one transaction, so that an approval is not spent
  // without its waste being queued, nor a waste queued with its approval unspent.
  auto queued = store::write_in_store_tx(env.store, [&](const store::StoreLock& locked,
                                                        std::vector<std::string>& views) -> Result<void> {
    if (auto r = store::outbox_insert(locked, item); !r) return fail(std::move(r.error()));
    if (*kept) {
      if (auto spent = session::record_approval_use(locked.conn(), **kept, key, locked.clock(), "approval", env.locale);
          !spent) {
        return spent;
      }
    }
    views.push_back(std::string(store::view::outbox));
    return {};
  });
  if (!queued) return fail(std::move(queued.error()));
  // Quantity and unit go back as entered, even where pricing converted them.
  return WasteRecordedView{id, costing->name, input.quantity, input.unit, costing->value_minor};
}

// Rebuilds the body from a payload of the shape record_waste queues. Bad JSON or a missing request
// is an error, while an occurred_at that is absent or unreadable is passed on as it is.
std::expected<json::Value, std::string> waste_replay_body(std::string_view payload, std::string_view teller_id,
                                                          std::int64_t shift_ms) {
  auto parsed = json::parse(payload);
  if (!parsed) return std::unexpected(parsed.error().display());
  const json::Value* found = parsed->find("request");
  if (found == nullptr) return std::unexpected(std::string("no request"));
  json::Value request = *found;
  // With no shift the time is not parsed or rewritten, so its text stays exactly as queued.
  if (shift_ms != 0) {
    json::Value* at = request.as_object() != nullptr ? request.as_object()->find("occurred_at") : nullptr;
    const std::string* text = at != nullptr ? at->as_string() : nullptr;
    if (text != nullptr) {
      if (auto t = DateTime::parse_rfc3339(*text)) {
        // Milliseconds become nanoseconds and the offset is kept: a shift of 90000 moves 10:00:00
        // to 10:01:30, and a negative shift moves it back.
        const DateTime moved = DateTime::from_unix_nanos(t->unix_nanos() + shift_ms * 1'000'000, t->offset_seconds);
        // Read before the assignment below, which replaces the string that `text` points to. It
        // keeps a time written with Z in that style.
        const bool z = text->back() == 'Z' || text->back() == 'z';
        *at = json::Value(moved.to_rfc3339(z ? UtcStyle::z : UtcStyle::plus_zero));
      }
    }
  }
  json::Object body;
  body.set("op", std::string(kWasteOp));
  body.set("teller_id", std::string(teller_id));
  body.set("request", std::move(request));
  // A null approval is left out of the body altogether, the same as an absent one.
  if (const json::Value* a = parsed->find("approval"); a != nullptr && !a->is_null()) body.set("approval", *a);
  return json::Value(std::move(body));
}

}  // namespace velto::waste
