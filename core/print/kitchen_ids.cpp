/*
 * Derives ids by hashing instead of storing them: a ticket id from a source UUID within one fixed
 * namespace, and an item id from its position within the ticket's own namespace. Ids match between
 * terminals only while the namespace text and the byte order stay the same.
 */
#include "core/print/kitchen_ids.h"

#include <algorithm>
#include <array>

#include "base/uuid.h"

namespace velto::print {

namespace {
// The 16 ASCII bytes of "velto_kitchen_ns", taken as a UUID.
Uuid kitchen_namespace() {
  constexpr std::string_view text = "velto_kitchen_ns";
  Uuid ns;
  // The copy has no bound of its own, so the text must be exactly 16 characters.
  std::copy(text.begin(), text.end(), ns.bytes.begin());
  return ns;
}
}  // namespace

std::optional<std::string> kitchen_uuid(std::string_view source_uuid) {
  auto source = Uuid::parse(source_uuid);
  if (!source) return std::nullopt;
  // The raw bytes are hashed, not the text, so letter case, braces or hyphens do not change the
  // id.
  const std::string_view name(reinterpret_cast<const char*>(source->bytes.data()), source->bytes.size());
  return Uuid::v5(kitchen_namespace(), name).to_string();
}

std::string kitchen_item_uuid(std::string_view ticket_uuid, std::uint32_t position) {
  const Uuid ticket = Uuid::parse(ticket_uuid).value_or(Uuid{});
  // Shifting fixes the byte order on any machine: position 258 gives the bytes 2, 1, 0, 0.
  const std::array<char, 4> name = {static_cast<char>(position & 0xff), static_cast<char>((position >> 8) & 0xff),
                                    static_cast<char>((position >> 16) & 0xff),
                                    static_cast<char>((position >> 24) & 0xff)};
  return Uuid::v5(ticket, std::string_view(name.data(), name.size())).to_string();
}

}  // namespace velto::print
