// A kitchen ticket as the cloud service publishes it: one round fired to the kitchen from a source
// (an open ticket, an order), with one line per kitchen item (`KitchenTicketItemView`,
// tickets.h). The synced "kitchen_ticket" rows hold it; the kitchen board reads them.
//
// Twelve fields in key order: eight required (`branch_id`, `created_at`, `id`, `items`,
// `round_number`, `source_id`, `source_type`, `status`), the four others keep absent and null
// apart. An array form holds the values in the same order (the trailing `table_label` may be
// missing). `round_number` is a 32-bit whole number; `status` is free text ("voided" is the word
// the board hides).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "api/models/tickets.h"
#include "base/json/json.h"
#include "base/time/datetime.h"
#include "base/uuid.h"

namespace velto::api {

struct KitchenTicketView {
  Uuid branch_id;
  json::Maybe<std::string> close_reason;
  json::Maybe<DateTime> closed_at;
  DateTime created_at;
  Uuid id;
  std::vector<KitchenTicketItemView> items;
  json::Maybe<std::string> kitchen_ref;
  std::int32_t round_number = 0;
  Uuid source_id;
  std::string source_type;
  std::string status;
  json::Maybe<std::string> table_label;

  static constexpr std::string_view json_name = "KitchenTicketView";
  template <class = void>
  static constexpr auto json_fields() {
    using R = KitchenTicketView;
    return std::make_tuple(VELTO_FIELD(branch_id), VELTO_FIELD(close_reason), VELTO_FIELD(closed_at),
                           VELTO_FIELD(created_at), VELTO_FIELD(id), VELTO_FIELD(items), VELTO_FIELD(kitchen_ref),
                           VELTO_FIELD(round_number), VELTO_FIELD(source_id), VELTO_FIELD(source_type),
                           VELTO_FIELD(status), VELTO_FIELD(table_label));
  }
  bool operator==(const KitchenTicketView&) const = default;
};

}  // namespace velto::api

// Compiled once, in api/models/record_codecs_*.cpp.
VELTO_JSON_EXTERN_CODEC(velto::api::KitchenTicketView);
