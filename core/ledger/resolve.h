// Key resolution: which key a record of an order, refund or cash movement is stored under, and the
// fold of every other row of the same record into it.
//
// One record can reach the ledger by several roads (the local command under its client key, a
// peer's copy, the replay answer, the feed row carrying the server id). Before every write the
// resolver finds the rows of the record (by the given key, the client key, the server id, for
// orders the open ticket it was settled from and its order reference), chooses one key, deletes or
// re-keys the others, points their outbox items at the chosen key and merges their bookkeeping
// (highest srv_seq and acked, first server id). A row keeps its client key for good; the server's
// id goes beside it in server_id. Tills keep their id: the given key comes back untouched.
//
// Two sales of different terminals can share an order reference (three-character device codes
// collide). A row reached only through the order reference is therefore folded only when its
// identity agrees with the record's: it has neither a client key nor a server id of its own, or it
// has the record's client key or server id. Otherwise both rows stay; a local sale not yet
// acknowledged has no server id, so it never takes over a row that carries one.
// Likewise, when no row has the target key yet, the row that still has queued outbox work is the
// one re-keyed, so that the terminal's intent stays in `raw` and never gives way to a server copy.
//
// Runs inside the caller's transaction; a failure leaves partial work for the caller's rollback.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/json/value.h"
#include "core/ledger/held_statements.h"
#include "core/ledger/rows.h"

namespace velto::ledger {

// Appends `key` unless the list already holds it.
void push_unique_key(std::vector<std::string>& list, std::string_view key);

// The members of a record the resolution reads: its client key ("idempotency_key" of an order,
// "client_ref" of a refund or cash movement), "id", and of an order "open_ticket_id" and
// "order_ref"; each only where it is a non-empty string (json_text), viewing into the record.
struct RecordNames {
  std::optional<std::string_view> client;
  std::optional<std::string_view> server_id;
  std::optional<std::string_view> open_ticket;
  std::optional<std::string_view> order_ref;
};
RecordNames record_names(std::string_view type_word, const json::Value& record);

// What a writer knows or asks beside the resolution.
struct ResolveLook {
  // The writer read the given key's row just before and found none, and has written nothing of the
  // record's table since: the look-up by the given key (and by any name equal to it) is left out.
  bool given_key_absent = false;
  // The writer read the given key's row just before and found it, and has written nothing of the
  // record's table since: the row counts as found by the given key without its look-up.
  bool given_key_present = false;
  // When set (orders only; others leave it none), the same statement also asks whether the outbox
  // holds the given key's entity (outbox_holds_entity): the answer is given only when the
  // resolution changed nothing (no row folded, no outbox item moved), so that it is still the
  // outbox's answer after it.
  std::optional<bool>* given_key_held = nullptr;
  // The look-up statement is taken from these when given (held_statements.h).
  HeldStatements* statements = nullptr;
};

// The key to write the record under (see the file comment). With `none_found`, also says whether
// every look-up missed: then no row of the record stands and a write under the key inserts. A till,
// resolved without a look-up, always says no.
Result<std::string> ledger_resolve_key(LedgerConn db, std::string_view type_word, const json::Value& record,
                                       std::string_view given_key, bool* none_found = nullptr,
                                       const ResolveLook& look = {});
// The same of a record given by its names (record_names), for a writer that read them itself.
Result<std::string> ledger_resolve_key(LedgerConn db, std::string_view type_word, const RecordNames& names,
                                       std::string_view given_key, bool* none_found = nullptr,
                                       const ResolveLook& look = {});

}  // namespace velto::ledger
