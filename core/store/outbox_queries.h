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
// Every statement is served by an index of the base schema (outbox_status_seq, outbox_due,
// outbox_till_seq): its cost follows the open items, not the acknowledged history.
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
// Pending items due at `now_ms`: with a teller, that teller's and those of nobody; without one,
// every due item. Inflight items are never due.
Result<std::vector<OutboxEntry>> outbox_due_for_user(Store& store, std::int64_t now_ms,
                                                     const std::optional<std::string>& user_id);
// Dead items the server refused a capability for, with that capability.
Result<std::vector<std::pair<OutboxEntry, std::string>>> outbox_list_refused(Store& store);

// The pending or inflight item `id`; none when there is none (acked, dead or never queued).
Result<std::optional<OutboxEntry>> outbox_queued_item(Store& store, std::string_view id);
// The seq of the open item `id`; none when there is none (or it is acked).
Result<std::optional<std::int64_t>> outbox_open_seq_of(Store& store, std::string_view id);
// The same on the held lock (inside the caller's transaction).
Result<std::optional<std::int64_t>> outbox_open_seq_of(const StoreLock& locked, std::string_view id);
// The status of item `seq`; none when no item has that seq.
Result<std::optional<std::string>> outbox_status_of(Store& store, std::int64_t seq);
// Pending and inflight items.
Result<std::uint32_t> outbox_pending_count(Store& store);
Result<std::uint32_t> outbox_dead_count(Store& store);

// (entity_type, entity_id) of every open item that names both, in no particular order; the
// entities whose rows a queued command still owns.
Result<std::vector<std::pair<std::string, std::string>>> outbox_open_entities(Store& store);

// (id, op_type) of every pending or inflight item held back by a dead item: its dependency is
// dead, or an earlier item of its till is a dead opening of the till.
Result<std::vector<std::pair<std::string, std::string>>> outbox_blocked_by_dead(Store& store);
// Whether the drain must hold `entry` back (see the file comment). The dependency's status and
// the till's count are two reads, not one snapshot.
Result<bool> outbox_till_blockers_before(Store& store, const OutboxEntry& entry);
// The same on the held lock: one snapshot when the caller holds a transaction.
Result<bool> outbox_till_blockers_before(const StoreLock& locked, const OutboxEntry& entry);
// The same with the till's inflight items left out: for the drain, whose inflight items are its
// own batch, sent before `entry` and answered before it goes.
Result<bool> outbox_till_blockers_before_past_inflight(const StoreLock& locked, const OutboxEntry& entry);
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
