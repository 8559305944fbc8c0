// Small shared pieces of the synced data: the checksum the pull compares with the server's and
// the words that name ledger types. (The kitchen ids are core/print/kitchen_ids.h.)
//
// rows_checksum is part of the protocol with the cloud service: lines "<id>:<seq>" sorted by
// bytes, joined by "\n", SHA-256, first 8 bytes in lower-case hex. All functions are pure and
// never fail.
#pragma once

#include <cstdint>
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

}  // namespace velto::sync
