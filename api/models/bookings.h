// A booking of the branch as the cloud service publishes it (the synced "booking" rows): 29
// fields in key order, seventeen required, twelve optional (absent and null both give none).
// Timestamps keep the offset they were written with; `party_size` is a 32-bit whole number
// (4.0 and "4" refuse the row); UUIDs read in the standard text forms. An array form holds
// exactly the 29 values in order. `status` is free text ("confirmed", "seated", "no_show" are the
// words the arrivals list acts on).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/json/json.h"
#include "base/time/datetime.h"
#include "base/uuid.h"

namespace velto::api {

struct BookingView {
  Uuid branch_id;
  std::optional<std::string> cancel_reason;
  std::optional<DateTime> cancelled_at;
  std::optional<std::string> cancelled_by;
  std::optional<DateTime> completed_at;
  DateTime created_at;
  std::optional<Uuid> created_by;
  std::optional<Uuid> customer_id;
  DateTime ends_at;
  std::string guest_name;
  std::string guest_phone;
  DateTime held_from;
  Uuid id;
  std::string locale;
  bool needs_table = false;
  std::optional<DateTime> no_show_at;
  std::optional<std::string> notes;
  std::optional<Uuid> open_ticket_id;
  std::int32_t party_size = 0;
  bool phone_verified = false;
  std::optional<DateTime> reminder_sent_at;
  std::optional<DateTime> seated_at;
  std::optional<Uuid> section_id;
  std::string source;
  DateTime starts_at;
  std::string status;
  std::vector<Uuid> table_ids;
  std::vector<std::string> table_labels;
  DateTime updated_at;

  static constexpr std::string_view json_name = "BookingView";
  static constexpr bool json_sequence = true;
  template <class = void>
  static constexpr auto json_fields() {
    using R = BookingView;
    return std::make_tuple(
        VELTO_FIELD(branch_id), VELTO_FIELD(cancel_reason), VELTO_FIELD(cancelled_at), VELTO_FIELD(cancelled_by),
        VELTO_FIELD(completed_at), VELTO_FIELD(created_at), VELTO_FIELD(created_by), VELTO_FIELD(customer_id),
        VELTO_FIELD(ends_at), VELTO_FIELD(guest_name), VELTO_FIELD(guest_phone), VELTO_FIELD(held_from),
        VELTO_FIELD(id), VELTO_FIELD(locale), VELTO_FIELD(needs_table), VELTO_FIELD(no_show_at), VELTO_FIELD(notes),
        VELTO_FIELD(open_ticket_id), VELTO_FIELD(party_size), VELTO_FIELD(phone_verified),
        VELTO_FIELD(reminder_sent_at), VELTO_FIELD(seated_at), VELTO_FIELD(section_id), VELTO_FIELD(source),
        VELTO_FIELD(starts_at), VELTO_FIELD(status), VELTO_FIELD(table_ids), VELTO_FIELD(table_labels),
        VELTO_FIELD(updated_at));
  }
  bool operator==(const BookingView&) const = default;
};

}  // namespace velto::api

// Compiled once, in api/models/record_codecs_*.cpp.
VELTO_JSON_EXTERN_CODEC(velto::api::BookingView);
