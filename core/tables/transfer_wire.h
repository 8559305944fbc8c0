// TransferWire: one table transfer, a request to move what occupies a table (its occupant) to
// another table or section. The server sends transfers as synced rows of type "table_transfer";
// the terminal keeps the ones it still has to act on in kv "transfers:mirror".
//
// Twelve text fields, in declaration order (the array form's order and the writer's):
//
// | # | key               | missing        | null           |
// |---|-------------------|----------------|----------------|
// | 1 | id                | unreadable     | unreadable     |
// | 2 | branch_id         | unreadable     | unreadable     |
// | 3 | occupant_kind     | unreadable     | unreadable     |
// | 4 | occupant_id       | unreadable     | unreadable     |
// | 5 | occupant_label    | none           | none           |
// | 6 | from_table_id     | none           | none           |
// | 7 | target_section_id | none           | none           |
// | 8 | target_table_id   | none           | none           |
// | 9 | note              | none           | none           |
// |10 | status            | unreadable     | unreadable     |
// |11 | created_at        | empty text     | unreadable     |
// |12 | updated_at        | empty text     | unreadable     |
//
// A value of another JSON kind than text (or null where allowed) makes the record unreadable;
// unknown keys are skipped; a key twice in a text is unreadable. An array needs 10 to 12 values.
// Written as an object with all twelve keys, an absent optional as null.
//
// The mirror (kv "transfers:mirror") is a JSON array of such objects. load_transfer_mirror gives
// an empty list for a missing entry or one that does not read as a list (left as it is), and the
// store's error when the read fails; each call takes the store lock for its one statement.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/error.h"
#include "base/json/json.h"
#include "core/store/store.h"

namespace velto::tables {

struct TransferWire {
  std::string id;
  std::string branch_id;
  std::string occupant_kind;
  std::string occupant_id;
  std::optional<std::string> occupant_label;
  std::optional<std::string> from_table_id;
  std::optional<std::string> target_section_id;
  std::optional<std::string> target_table_id;
  std::optional<std::string> note;
  std::string status;  // "waiting": still to be carried out
  std::string created_at;
  std::string updated_at;

  static constexpr std::string_view json_name = "TransferWire";
  template <class = void>
  static constexpr auto json_fields() {
    using R = TransferWire;
    using json::Emit;
    using json::Presence;
    return std::make_tuple(VELTO_FIELD(id), VELTO_FIELD(branch_id), VELTO_FIELD(occupant_kind),
                           VELTO_FIELD(occupant_id), VELTO_FIELD(occupant_label).emit(Emit::null_when_none),
                           VELTO_FIELD(from_table_id).emit(Emit::null_when_none),
                           VELTO_FIELD(target_section_id).emit(Emit::null_when_none),
                           VELTO_FIELD(target_table_id).emit(Emit::null_when_none),
                           VELTO_FIELD(note).emit(Emit::null_when_none), VELTO_FIELD(status),
                           VELTO_FIELD(created_at, Presence::defaulted), VELTO_FIELD(updated_at, Presence::defaulted));
  }
  bool operator==(const TransferWire&) const = default;
};

// The pulled "table_transfer" rows that read as a TransferWire, in row order; a row that does
// not read is dropped without a word.
std::vector<TransferWire> read_pulled_transfers(std::span<const json::Value> rows);

Result<std::vector<TransferWire>> load_transfer_mirror(store::Store& store);
Result<void> store_transfer_mirror(store::Store& store, const std::vector<TransferWire>& transfers);
// The same on the caller's held lock.
Result<std::vector<TransferWire>> load_transfer_mirror(const store::StoreLock& locked);
Result<void> store_transfer_mirror(const store::StoreLock& locked, const std::vector<TransferWire>& transfers);

}  // namespace velto::tables
