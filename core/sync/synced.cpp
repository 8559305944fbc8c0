#include "core/sync/synced.h"

#include <algorithm>
#include <array>
#include <vector>

#include "base/crypto.h"
#include "base/uuid.h"

namespace velto::sync {

std::string rows_checksum(std::span<const ChecksumRow> rows) {
  std::vector<std::string> lines;
  lines.reserve(rows.size());
  for (const auto& r : rows) lines.push_back(r.id + ":" + std::to_string(r.seq));
  // std::string compares as unsigned bytes, which is the order the server sorts in.
  std::sort(lines.begin(), lines.end());
  std::string joined;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i != 0) joined += '\n';
    joined += lines[i];
  }
  const auto digest = crypto::sha256(joined);
  return crypto::to_hex(std::span(digest).first(8));
}

bool is_ledger_type(std::string_view type) {
  return type == "till" || type == "order" || type == "refund" || type == "staff_drink" || type == "cash_movement";
}

namespace {
// The 16 ASCII bytes of "velto_kitchen_ns", taken as a UUID.
Uuid kitchen_namespace() {
  constexpr std::string_view text = "velto_kitchen_ns";
  Uuid ns;
  std::copy(text.begin(), text.end(), ns.bytes.begin());
  return ns;
}
}  // namespace

std::optional<std::string> kitchen_uuid(std::string_view source_uuid) {
  auto source = Uuid::parse(source_uuid);
  if (!source) return std::nullopt;
  const std::string_view name(reinterpret_cast<const char*>(source->bytes.data()), source->bytes.size());
  return Uuid::v5(kitchen_namespace(), name).to_string();
}

std::string kitchen_item_uuid(std::string_view ticket_uuid, std::uint32_t position) {
  const Uuid ticket = Uuid::parse(ticket_uuid).value_or(Uuid{});
  const std::array<char, 4> name = {static_cast<char>(position & 0xff), static_cast<char>((position >> 8) & 0xff),
                                    static_cast<char>((position >> 16) & 0xff),
                                    static_cast<char>((position >> 24) & 0xff)};
  return Uuid::v5(ticket, std::string_view(name.data(), name.size())).to_string();
}

}  // namespace velto::sync
