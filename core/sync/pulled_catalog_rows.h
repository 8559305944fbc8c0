// The pass over pulled catalog rows: after each completed pull of the branch's changefeed, the
// synced rows of the branch are folded into the kv entries the rest of the core reads.
//
// | step | row type                       | runs when          | entry written                                  |
// |------|--------------------------------|--------------------|------------------------------------------------|
// | 1    | (gate)                         | the branch has had a full pull; else nothing at all            |
// | 2    | payment_method                 | always             | "catalog:payment_methods": the rows as pulled  |
// | 3    | discount                       | types name it      | "catalog:discounts": the rows as pulled        |
// | 4    | floor_section, floor_table     | always             | the floor plan (tables by folded label) with   |
// |      |                                |                    | the queued floor commands laid over it, in one |
// |      |                                |                    | transaction (nothing when a row does not read) |
// | 5    | table_transfer                 | always             | "transfers:mirror" (queued ones kept, pulled   |
// |      |                                |                    | "waiting" ones added, by created_at), then     |
// |      |                                |                    | "transfers:cursor" = "seq:<sync:next>"         |
// | 6    | addon_item                     | types name it      | "catalog:addons": rows not is_available=false, |
// |      |                                |                    | without is_available and seq; once written,    |
// |      |                                |                    | its one-item index made on this thread         |
// |      |                                |                    | (menu::prepare_item_indexes)                   |
// | 7    | deal_rule                      | types name it      | "catalog:deals": the rows without seq          |
// | 8    | menu_item                      | types name it      | "catalog:unified": groups merged by item id    |
// | 9    | branch_settings                | always             | "cache:delivery_prep_minutes"; the session's   |
// |      |                                |                    | teller row and tax policy                      |
//
// Every step reads and writes on its own (no transaction across steps) and never fails outward.
// A step whose rows or entries cannot be read (a store failure, told apart from "no rows") writes
// nothing, so a failing store never replaces a catalog list with an empty one nor an intact
// unified document with a new one. A list whose new text equals the stored one is not written
// and drops no catalog view, so a pull without catalog changes leaves the shared menu alone.
// The steps 2, 3, 6 and 7 drop the catalog view after a write, failed or not; step 8 drops it
// and publishes "catalog" only after its write succeeded.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/json/json.h"
#include "core/menu/menu_slot.h"
#include "core/session/session.h"
#include "core/store/store.h"

namespace velto::sync {

// The pass; the catalog view it drops is `menu`'s (menu::invalidate_catalog_view). `now` (RFC 3339,
// the clock plus the server skew) is the time a re-applied queued hold without its own seats at.
// Step 9 refreshes `session` (none: left alone) from the branch's rows itself: the signed-in
// person's rights from the teller row (session::session_refresh_from_teller_row) and the tax
// policy (session::set_session_org_settings). The floor's steps call the floor area directly: its
// writer (tables::rewrite_floor_caches: the plan written with the queued floor commands laid over
// it, in one transaction) and its queued transfer commands (tables::queued_table_transfers).
void apply_pulled_catalog_rows(store::Store& store, menu::MenuSlot& menu, session::SessionSlot* session,
                               std::string_view branch_id, std::string_view now);

// A copy of `groups` where every option (an element of an array `options` of an element of the
// array) that is an object has no `recipe`; any other value comes back unchanged.
json::Value modifier_groups_without_recipes(const json::Value& groups);

// Structural equality of the merge: integers equal by value, floating numbers by value, an
// integer never equals a floating number (5 and 5.0 differ); arrays in order; objects by keys.
bool same_json(const json::Value& a, const json::Value& b);

}  // namespace velto::sync
