// The held-order calls of the bridge with the core's pieces bound: who acts (this terminal's
// device id, the clock with the server skew, the signed-in user and the skew as an offset), the
// cart lock, then one store transaction for the whole call, whose floor commands are published
// after the commit.
//
// floor_actor: read once per call, before any lock is taken.
// assign_draft_table_call: tables::assign_draft_table in its own transaction.
// discard_draft: tables::discard_cart_draft under the cart lock.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "core/tables/table_hold.h"

namespace velto {

class Core;

tables::FloorActor floor_actor(Core& core);

Result<void> assign_draft_table_call(Core& core, std::string_view held_id, const std::optional<std::string>& table_id);

Result<void> discard_draft(Core& core, std::string_view held_id);

}  // namespace velto
