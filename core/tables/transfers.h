// Table transfers: the merge of the server's transfer feed into the mirror (kv "transfers:mirror"
// with its cursor "transfers:cursor"), and the transfer commands staff give on this terminal.
//
// Every write runs in one store transaction: the mirror, the held-order list, the floor cache and
// the queued command change together or not at all. Refusals are validation errors, checked in
// this order, before anything is written:
//
// | call                      | field       | detail                                                 |
// |---------------------------|-------------|--------------------------------------------------------|
// | create_table_transfer     | "target"    | "a transfer needs a target section or table"           |
// |                           | (session)   | the session's branch error, from the caller            |
// |                           | "transfer"  | "this party already has a waiting transfer"            |
// | apply_transfer_fulfilment | "transfer"  | "transfer not found"; "transfer is already " + status  |
// |                           | "table_id"  | "the party asked for a different table";               |
// |                           |             | "table is not in the section the party asked for"      |
// |                           | (seating)   | set_held_order_table's refusals (held_order_table.h)   |
//
// Queued commands (queue_floor_op; views "outbox", "floor"):
// | op_type                  | key                                   | payload                              |
// |--------------------------|---------------------------------------|--------------------------------------|
// | "create_table_transfer"  | "transfer:" + id                      | api::CreateTransferCommand           |
// | "cancel_table_transfer"  | "transfer-cancel:" + id + ":" + v4    | {"transfer_id":id,"request":{}}      |
// | "fulfill_table_transfer" | "transfer-fulfill:" + id + ":" + v4   | {"transfer_id":id,"request":{"table_id":T}} |
//
// merge_transfers_page(page, full, pending): the page ({"server_time","transfers"} or its
// two-element array; only blanks after it) must read whole, else nothing is written. A full page
// (asked without a cursor) starts from the mirror entries whose ids are pending, a partial one
// from the whole mirror; each page transfer not pending drops the entries of its id and, when
// "waiting", is appended. The mirror and the cursor (the page's server_time) are one write.
//
// fulfil_held_order_transfers: the waiting transfers of a held order that aim at `table_id` (its
// target table, or with none its target section = the table's cached section) become "fulfilled"
// at now; queues nothing.
//
// queued_table_transfers: the transfer ids of the pending and inflight transfer commands, in
// outbox order; an item whose payload does not read is skipped, a failed read gives none.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "core/store/store.h"
#include "core/tables/table_hold.h"
#include "core/tables/transfer_wire.h"

namespace velto::tables {

// One line of the transfer queue, fields in the order the UI takes them.
struct TransferQueueView {
  std::string id;
  std::string occupant_kind;
  std::string occupant_id;
  std::optional<std::string> occupant_label;  // the transfer's, else its held order's non-empty name
  std::optional<std::string> from_table_id;
  std::optional<std::string> from_table_label;
  std::optional<std::string> target_section_id;
  std::optional<std::string> target_section_name;
  std::optional<std::string> target_table_id;
  std::optional<std::string> target_table_label;
  std::optional<std::string> note;
  std::string status;
  std::string created_at;

  bool operator==(const TransferQueueView&) const = default;
};

Result<void> merge_transfers_page(store::Store& store, std::string_view page, bool full,
                                  const std::vector<std::string>& pending_ids);

Result<void> fulfil_held_order_transfers(const store::StoreLock& locked, std::string_view held_id,
                                         std::string_view table_id, std::string_view now);

std::vector<std::string> queued_table_transfers(store::Store& store);

struct NewTransfer {
  std::string occupant_kind;
  std::string occupant_id;
  std::optional<std::string> target_section_id;
  std::optional<std::string> target_table_id;
  std::optional<std::string> note;
};

// Answers the new transfer's id.
Result<std::string> create_table_transfer(store::Store& store, const FloorActor& actor, std::string_view branch_id,
                                          const NewTransfer& transfer);
// A transfer not held here, or no longer waiting, changes nothing locally; the cancel is queued
// either way.
Result<void> cancel_table_transfer(store::Store& store, const FloorActor& actor, std::string_view transfer_id);
// The local part of a fulfilment, on the caller's lock; queues nothing.
Result<void> apply_transfer_fulfilment(const store::StoreLock& locked, std::string_view transfer_id,
                                       std::string_view table_id, std::string_view now);
// A whole fulfilment: the local part, the fulfil command, and for a held order its table hold
// moved from the table it had to `table_id` (bus false), in one transaction.
Result<void> fulfill_transfer(store::Store& store, const FloorActor& actor, std::string_view transfer_id,
                              std::string_view table_id);
// The held order behind a transfer, whatever its status; none when there is none.
std::optional<std::string> transfer_held_order_id(store::Store& store, std::string_view transfer_id);
// The waiting transfers, by created_at (text order, stable).
Result<std::vector<TransferQueueView>> transfer_queue_view(store::Store& store);

}  // namespace velto::tables
