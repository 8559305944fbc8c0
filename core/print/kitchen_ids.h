// The stable ids of kitchen tickets and of their items.
//
// Kitchen ids are name-based UUIDs (version 5), so every terminal that builds a ticket from the
// same record finds the same ids without asking anyone. Pure; nothing fails.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velto::print {

// The kitchen ticket id of a source record's UUID (any accepted UUID text form); none when the
// text is not a UUID.
std::optional<std::string> kitchen_uuid(std::string_view source_uuid);
// The id of the item at `position` (0-based) of a ticket or order: the version-5 UUID in the
// namespace of `ticket_uuid` (the nil UUID when it is not a UUID) of the position's four bytes,
// least significant first.
std::string kitchen_item_uuid(std::string_view ticket_uuid, std::uint32_t position);

}  // namespace velto::print
