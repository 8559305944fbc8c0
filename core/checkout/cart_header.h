// The cart header calls of the UI and the release of a resumed held order: the core side of
// `cart_set_meta`, `cart_set_note` and `release_draft` (`cart_discount_id` is the cart's own,
// core/cart/cart_discount.h).
//
// cart_set_meta, under the cart lock in one transaction: the draft id stays the one recorded in the
// context's header, whatever the caller sent; when there is one and the cart has no lines, the held
// order is given back (release_resumed_held_order) and the header's draft id cleared; then the
// header is stored. A failed read or release ends the call with nothing written.
// cart_set_note stores the context's note (trimmed; empty is none); release_draft puts a held order
// resumed on this terminal back to "held" (anything else is left alone). Store failures pass on
// unchanged.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "core/cart/cart_env.h"
#include "core/cart/cart_meta.h"

namespace velto::checkout {

Result<void> cart_set_meta(const cart::CartEnv& env, std::string_view table_id, cart::CartMeta meta);
Result<void> cart_set_note(const cart::CartEnv& env, std::string_view table_id, const std::optional<std::string>& note);
Result<void> release_draft(const cart::CartEnv& env, std::string_view draft_id);

}  // namespace velto::checkout
