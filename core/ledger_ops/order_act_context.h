// What the policy weighs about a sale that already exists before a void or refund of it: whether
// it is the acting user's own sale and how old it is, from the local ledger.
//
// The sale is found by its local key or its server id. Its teller is the order's raw "teller_id"
// when present and not empty, else the teller of the till it belongs to. `own`: that teller is
// present and equals the user id byte for byte (none when the sale is not in the ledger or cannot
// be read); `age_minutes`: whole minutes from its created_at to `now`, never negative (none when
// it is not found or created_at is not RFC 3339); `key`: the sale's local key (none when it is not
// found). Never fails.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/time/datetime.h"
#include "core/store/store.h"

namespace velto::ledger_ops {

struct OrderActContext {
  std::optional<bool> own;
  std::optional<std::int64_t> age_minutes;
  std::optional<std::string> key;

  bool operator==(const OrderActContext&) const = default;
};

OrderActContext order_act_context(store::Store& store, std::string_view order_id, std::string_view user_id,
                                  const DateTime& now);

}  // namespace velto::ledger_ops
