// Small shared pieces of the synced data: the checksum the pull compares with the server's, the
// words that name ledger types, and the stable ids of kitchen tickets and their items.
//
// rows_checksum is part of the protocol with the cloud service: lines "<id>:<seq>" sorted by
// bytes, joined by "\n", SHA-256, first 8 bytes in lower-case hex. Kitchen ids are name-based
// UUIDs (version 5), so every terminal that builds a ticket from the same record finds the same
// ids without asking anyone. All functions are pure and never fail.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velto::sync {

struct ChecksumRow {
  std::string id;
  std::int64_t seq = 0;
};

// 16 lower-case hex digits; the rows may come in any order.
std::string rows_checksum(std::span<const ChecksumRow> rows);

// "till", "order", "refund", "staff_drink", "cash_movement", byte for byte.
bool is_ledger_type(std::string_view type);

// The kitchen ticket id of a source record's UUID (any accepted UUID text form); none when the
// text is not a UUID.
std::optional<std::string> kitchen_uuid(std::string_view source_uuid);
// The id of the item at `position` (0-based) of a ticket; a ticket id that is not a UUID counts
// as the nil UUID.
std::string kitchen_item_uuid(std::string_view ticket_uuid, std::uint32_t position);

}  // namespace velto::sync
