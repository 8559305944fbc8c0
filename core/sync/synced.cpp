/*
 * Computes the row checksum that a pull compares with the server's, and tests whether a type word
 * names a ledger type.
 */
#include "core/sync/synced.h"

#include <algorithm>
#include <vector>

#include "base/crypto.h"
#include "core/store/names.h"

namespace velto::sync {

std::string rows_checksum(std::span<const ChecksumRow> rows) {
  std::vector<std::string> lines;
  lines.reserve(rows.size());
  for (const auto& r : rows) lines.push_back(r.id + ":" + std::to_string(r.seq));
  // std::string compares as unsigned bytes, which is the order the server sorts in.
  std::sort(lines.begin(), lines.end());
  // Newlines go only between lines; a trailing one would change the digest.
  std::string joined;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i != 0) joined += '\n';
    joined += lines[i];
  }
  const auto digest = crypto::sha256(joined);
  // Eight bytes give 16 hex digits, also for no rows, where the empty string is hashed.
  return crypto::to_hex(std::span(digest).first(8));
}

bool is_ledger_type(std::string_view type) {
  namespace row = store::row;
  return type == row::till || type == row::order || type == row::refund || type == row::staff_drink ||
         type == row::cash_movement;
}

}  // namespace velto::sync
