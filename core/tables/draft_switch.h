// Switching the cart to a held order and discarding one: the transaction halves. The callers
// (core/held_order_calls.h) gate the act and read the actor before; these run on the held lock,
// inside one transaction with the cart lock held, so nothing of a failed call stays behind.
//
// discard_cart_draft(id): closes the held order as "discarded" (tables/held_order_table.h: a
//   missing or already discarded one changes nothing; a completed one, or one resumed on another
//   till, is refused) and releases the table it stood on (bus false). It touches no cart.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "core/store/store.h"
#include "core/tables/table_hold.h"

namespace velto::tables {

Result<void> discard_cart_draft(const store::StoreLock& locked, const FloorActor& actor, std::string_view id,
                                std::vector<std::string>& views);

}  // namespace velto::tables
