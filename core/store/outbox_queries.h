// Reads of the outbox: lists of items, single values, counts, and the gates that hold an item
// back behind the item it depends on and behind the earlier items of its till.
//
// "Open" means pending, inflight or dead: not yet accepted by the server. Lists come in `seq`
// order; the first unreadable row fails the whole list. Each operation takes the store lock for
// its statement; a caller that reads and then acts holds no lock in between, so an item may
// change status meanwhile. Failures are internal "db: " + the database's text.
//
// Gates: within one till items go strictly one after the other. An earlier item of the till
// that is pending or inflight holds back every later one; an earlier dead item holds them back
// only when it opens the till ("open_till", or "open_shift" of older builds). An item whose
// dependency is pending, inflight or dead waits; one whose dependency was acked, purged or
// discarded goes on.
//
// Every statement is served by an index of the base schema (outbox_status_seq,
// outbox_till_seq; outbox_open_by_type for the lists and counts by type): its cost follows the open
// items, not the acknowledged history.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "core/store/outbox.h"

namespace velto::store {

// Pending, inflight and dead items.
Result<std::vector<OutboxEntry>> outbox_list_open(Store& store);
// Pending and inflight items.
Result<std::vector<OutboxEntry>> outbox_list_pending(Store& store);
Result<std::vector<OutboxEntry>> outbox_list_open_for_till(Store& store, std::string_view till_id);
// Open items of the given operation types; no types gives no items without touching the store.
Result<std::vector<OutboxEntry>> outbox_list_open_of_types(Store& store, std::span<const std::string> op_types);
// Open items of one operation type whose payload holds `text` (byte for byte), in sequence: the
// store reads past the others without handing their payloads over. Empty text names every item.
Result<std::vector<OutboxEntry>> outbox_list_open_naming(Store& store, std::string_view op_type, std::string_view text);
// Pending items due at `now_ms`: with a teller, that teller's and those of nobody; without one,
// every due item. Inflight items are never due.
Result<std::vector<OutboxEntry>> outbox_due_for_user(Store& store, std::int64_t now_ms,
                                                     const std::optional<std::string>& user_id);
// A page of the items due at `now_ms`: pending, due, with `after_seq` < seq <= `last_seq`, none
// of a till in `left_out_tills`, at most `limit` of them in `seq` order. The drain reads its
// backlog this way as it goes, so a pass that stops early reads what it could send, not the whole
// queue. Tills past the first 16 in `left_out_tills` are not left out.
Result<std::vector<OutboxEntry>> outbox_due_page(const StoreLock& locked, std::int64_t now_ms, std::int64_t after_seq,
                                                 std::int64_t last_seq, std::uint32_t limit,
                                                 std::span<const std::string> left_out_tills = {});
Result<std::vector<OutboxEntry>> outbox_due_page(Store& store, std::int64_t now_ms, std::int64_t after_seq,
                                                 std::int64_t last_seq, std::uint32_t limit,
                                                 std::span<const std::string> left_out_tills = {});
// Whether a pending item with `after_seq` < seq <= `last_seq` is of no till or of a till not in
// `held_tills` (due or not): the drain asks before it reads on past tills it holds back, so a
// backlog all behind them is not walked. A few seeks per till that has items at all; always true
// past 16 held tills.
Result<bool> outbox_pending_beyond(const StoreLock& locked, std::int64_t after_seq, std::int64_t last_seq,
                                   std::span<const std::string> held_tills);
// The highest seq ever queued; 0 on an empty outbox.
Result<std::int64_t> outbox_last_seq(Store& store);
// The highest seq among the pending items (outbox_list_pending); 0 when there is none or the read
// fails.
std::int64_t outbox_last_pending_seq(Store& store);
// Dead items the server refused a capability for, with that capability.
Result<std::vector<std::pair<OutboxEntry, std::string>>> outbox_list_refused(Store& store);

// The pending or inflight item `id`; none when there is none (acked, dead or never queued).
Result<std::optional<OutboxEntry>> outbox_queued_item(Store& store, std::string_view id);
// The seq of the open item `id`; none when there is none (or it is acked).
Result<std::optional<std::int64_t>> outbox_open_seq_of(Store& store, std::string_view id);
// The same on the held lock (inside the caller's transaction).
Result<std::optional<std::int64_t>> outbox_open_seq_of(const StoreLock& locked, std::string_view id);
// The op_type of the item `id`, whatever its status (acked items kept as the recovery log too);
// none when no item has that id.
Result<std::optional<std::string>> outbox_op_type_of(Store& store, std::string_view id);
// The status of item `seq`; none when no item has that seq.
Result<std::optional<std::string>> outbox_status_of(Store& store, std::int64_t seq);
// Pending and inflight items.
Result<std::uint32_t> outbox_pending_count(Store& store);
Result<std::uint32_t> outbox_dead_count(Store& store);

// (entity_type, entity_id) of every open item that names both, in no particular order; the
// entities whose rows a queued command still owns.
Result<std::vector<std::pair<std::string, std::string>>> outbox_open_entities(Store& store);
// The open items (pending or inflight; dead) of the given operation types (none: of every type),
// counted in one statement over the status index.
struct OpenCounts {
  std::uint32_t queued = 0;  // pending or inflight
  std::uint32_t dead = 0;
};
Result<OpenCounts> outbox_open_counts_of(Store& store, const std::optional<std::vector<std::string_view>>& op_types);
// The open items counted by status and type: one row for each (status, type) that has any,
// ordered by status ("dead", "inflight", "pending") then type. Its cost is a few seeks per
// pair and a step per item, over the open items' type index.
struct OpenTypeCount {
  std::string status;
  std::string op_type;
  std::uint32_t count = 0;
  bool operator==(const OpenTypeCount&) const = default;
};
Result<std::vector<OpenTypeCount>> outbox_open_counts_by_type(Store& store);

// (id, op_type) of every pending or inflight item held back by a dead item: its dependency is
// dead, or an earlier item of its till is a dead opening of the till.
Result<std::vector<std::pair<std::string, std::string>>> outbox_blocked_by_dead(Store& store);
// How many items outbox_blocked_by_dead lists, and whether one of them closes a till or a shift,
// counted without listing them: the status views ask this on the UI's thread, where a few dead
// openings can hold back a thousand items.
struct BlockedByDead {
  std::uint32_t count = 0;
  bool closes = false;  // a held-back item is a "close_till" or "close_shift"
  bool operator==(const BlockedByDead&) const = default;
};
Result<BlockedByDead> outbox_blocked_by_dead_count(Store& store);
// Whether the drain must hold `entry` back (see the file comment). The dependency's status and
// the till's count are two reads, not one snapshot.
Result<bool> outbox_till_blockers_before(Store& store, const OutboxEntry& entry);
// The same on the held lock: one snapshot when the caller holds a transaction.
Result<bool> outbox_till_blockers_before(const StoreLock& locked, const OutboxEntry& entry);
// The same with the till's inflight items left out: for the drain, whose inflight items are its
// own batch, sent before `entry` and answered before it goes.
Result<bool> outbox_till_blockers_before_past_inflight(const StoreLock& locked, const OutboxEntry& entry);
// What the drain knows of a batch it is filling, whose inflight marks it writes in one statement
// once the batch is full (outbox_mark_inflight on a span), all under one held lock.
struct BatchTillCheck {
  // The item `entry` depends on was acknowledged (committed, or in this transaction): an
  // acknowledged item stays so or is purged, and holds nothing back either way.
  bool dependency_acked = false;
  // The seq of the batch's last item of the entry's till, when the batch has one. Those items are
  // still pending here and count as answered before `entry` goes.
  std::optional<std::int64_t> batch_last;
  // Whether any item may be inflight, and whether any dead till opening may stand, as the drain
  // found once for the whole batch (outbox_batch_outlook): without either, no item is looked up
  // for it.
  bool any_inflight = true;
  bool any_dead_opening = true;
};
// What the drain learns once for a batch it fills on the held lock: whether any item is inflight
// (before the batch's marks), and whether any till opening is dead.
struct BatchOutlook {
  bool any_inflight = true;
  bool any_dead_opening = true;
};
Result<BatchOutlook> outbox_batch_outlook(const StoreLock& locked);
// outbox_till_blockers_before (without `batch_last`) or outbox_till_blockers_before_past_inflight
// (with it) as they answer once the batch's items are marked inflight, for the drain filling its
// batch on the held lock: the dependency's status is not read when known acknowledged, and the
// batch's own items of the till, not yet marked, are left out.
Result<bool> outbox_till_blockers_in_batch(const StoreLock& locked, const OutboxEntry& entry,
                                           const BatchTillCheck& check);
// Whether the till has pending or inflight items other than its openings and closings, leaving
// out item `seq`; with `seq` >= 0 only items before it count, with a negative `seq` all do.
Result<bool> outbox_till_sales_pending(Store& store, std::string_view till_id, std::int64_t seq);
Result<bool> outbox_till_sales_pending(const StoreLock& locked, std::string_view till_id, std::int64_t seq);

// (op_type, payload) of the pending and inflight items of the given types, in `seq` order, on
// the held lock (inside the caller's transaction).
Result<std::vector<std::pair<std::string, std::string>>> outbox_pending_payloads_of_types(
    const StoreLock& locked, std::span<const std::string_view> op_types);
// The payload of the open item `id` (pending, inflight or dead); none when there is none.
Result<std::optional<std::string>> outbox_open_payload_of(const StoreLock& locked, std::string_view id);

}  // namespace velto::store
