// The ledger row writer: the only way a till, order, refund or cash movement row is inserted or its
// record replaced.
//
// ledger_upsert resolves the record's key (resolve.h), writes the whole row with the columns
// derived from the record JSON (absent or malformed fields take their defaults; a record is never
// refused; a server order from the feed is read whole first and written by
// ledger_upsert_server_order), rewrites an order's payment legs from its "payment_legs", stores the
// cash spot views a server till carries, and sets the bookkeeping columns by where the record came
// from:
//
//   origin        origin    srv_seq        acked    afterwards
//   ServerFeed(s) "server"  s              0        ack_seq and peer_seq cleared
//   Server        "server"  kept           kept
//   ServerAcked   "server"  kept           1        ack_seq raised to its seq (> 0) while srv_seq is 0
//   Local         "local"   kept           kept
//   Peer(s)       "peer"    0              0        peer_seq = s
//
// (a new row counts as srv_seq 0, acked 0). srv_seq is set, not raised: callers decide beforehand
// whether a version may replace the stored row. `raw` and `srv_raw` are compact JSON with object
// keys in byte order; a write without a server version clears `srv_raw`. A known server id is never
// cleared, and a Local write never takes the record's "id" as server id. `complete`, `ack_seq` and
// `peer_seq` are left alone except as the table says. `local_updated_at` is the clock's epoch ms.
// A server version of an order (ServerFeed, Server, ServerAcked) that replaces a row keeps what the
// sale's first paper printed and it does not name: the stored "local_receipt" object (the receipt
// this terminal charged it with) and "tax_rate_applied" (a number), set into the text written, so
// a reprint reads them after the service's copy took the row's place.
//
// Runs on the caller's connection inside the caller's transaction, so that the row, its legs, its
// spot views and the merge of its duplicates commit or roll back with the caller's other writes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "api/models/orders.h"
#include "base/error.h"
#include "base/json/json.h"
#include "base/json/value.h"
#include "core/ledger/held_statements.h"
#include "core/ledger/resolve.h"
#include "core/ledger/rows.h"

namespace velto::ledger {

// Where a written record comes from. The local side of the ledger calls the same thing a write kind.
struct LedgerWriteOrigin {
  enum class Kind : std::uint8_t { server_feed, server, server_acked, local, peer };

  Kind kind = Kind::local;
  // The feed sequence (ServerFeed), the sequence a peer claimed (Peer), or the answer's sync
  // sequence (ServerAcked, 0 for none).
  std::int64_t seq = 0;

  // A server version delivered by the change feed with its sequence.
  static constexpr LedgerWriteOrigin ServerFeed(std::int64_t seq) { return {Kind::server_feed, seq}; }
  // A server version without a feed sequence (a fetched record, a direct request's answer).
  static constexpr LedgerWriteOrigin Server() { return {Kind::server, 0}; }
  // The server's answer to a replayed command of this terminal; with `ack_seq` above 0, the sync
  // sequence the answer named, recorded in the same write as ledger_set_ack_seq records it.
  static constexpr LedgerWriteOrigin ServerAcked(std::int64_t ack_seq = 0) { return {Kind::server_acked, ack_seq}; }
  // The projection of a local command.
  static constexpr LedgerWriteOrigin Local() { return {Kind::local, 0}; }
  // A LAN peer's record with the feed sequence it claimed.
  static constexpr LedgerWriteOrigin Peer(std::int64_t claimed_seq) { return {Kind::peer, claimed_seq}; }

  bool operator==(const LedgerWriteOrigin&) const = default;
};

// A server order as its ledger row keeps it: the columns the row derives, read once through this
// field table (object form only; unknown keys skipped). A present value of the wrong kind refuses
// the order, and so does a missing total, status, till or creation time: without them the row
// would count as a zero sale of no till. Ids and times are kept as the text the server sent.
struct ServerOrderRow {
  std::optional<std::string> branch_id;
  std::string created_at;
  std::optional<std::string> device_code;
  std::optional<std::string> id;
  std::optional<std::int64_t> order_number;
  std::optional<std::string> order_ref;
  std::optional<std::vector<api::PaymentLeg>> payment_legs;
  std::optional<std::string> payment_method;
  std::string status;
  std::string till_id;
  std::optional<std::int64_t> tip_amount;
  std::optional<bool> tip_is_cash;
  std::optional<std::string> tip_payment_method;
  std::int64_t total_amount = 0;

  static constexpr std::string_view json_name = "ServerOrderRow";
  static constexpr bool json_object_only = true;
  template <class = void>
  static constexpr auto json_fields() {
    using R = ServerOrderRow;
    return std::make_tuple(VELTO_FIELD(branch_id), VELTO_FIELD(created_at), VELTO_FIELD(device_code), VELTO_FIELD(id),
                           VELTO_FIELD(order_number), VELTO_FIELD(order_ref), VELTO_FIELD(payment_legs),
                           VELTO_FIELD(payment_method), VELTO_FIELD(status), VELTO_FIELD(till_id),
                           VELTO_FIELD(tip_amount), VELTO_FIELD(tip_is_cash), VELTO_FIELD(tip_payment_method),
                           VELTO_FIELD(total_amount));
  }
  bool operator==(const ServerOrderRow&) const = default;
};

// Reads a server order; one that does not read is refused as validation "order" with the
// reader's reason ("server order does not read: ...").
Result<ServerOrderRow> read_server_order_row(const json::Value& record);
// The same read from the record's text; none where it does not read (read_server_order_row of the
// parsed text then gives the reason). Reads what the parsed text reads: json::Object keeps a
// text's own member order and repeats for this.
std::optional<ServerOrderRow> read_server_order_row_text(std::string_view text);
// The same of a text already shown to read as one document (json::from_read_json).
std::optional<ServerOrderRow> read_server_order_row_read_text(std::string_view text);

// A server order with the members that name it ("id", "idempotency_key", "open_ticket_id",
// "order_ref", "seq": what ledger resolution reads of a record), read in one pass from a text
// shown to be in canonical form (json::is_canonical): none where the order does not read.
struct NamedServerOrder {
  ServerOrderRow order;
  // The naming members the order does not hold as its own fields, as the text gives them.
  std::optional<json::Value> idempotency_key;
  std::optional<json::Value> open_ticket_id;
  std::optional<json::Value> seq;

  // What the resolution reads of the record (record_names of its parsed value), viewing into this.
  RecordNames names() const;
  // ledger_client_key(kOrder, ...) and feed_row_seq of the record's parsed value.
  std::optional<std::string> client_key() const;
  std::int64_t feed_seq() const;
};
// `members`, when given, are the spans json::canonical_value_end kept of this very text: the
// members the order does not keep are then jumped, not scanned.
std::optional<NamedServerOrder> read_named_server_order_canonical(std::string_view text,
                                                                  const json::TopMembers* members = nullptr);

// Writes the record (see the file comment) and returns the key it now stands under, which differs
// from `given_key` when resolution chose another. `server_version` is held in srv_raw.
Result<std::string> ledger_upsert(LedgerConn db, std::string_view type_word, std::string_view given_key,
                                  const json::Value& record, LedgerWriteOrigin origin,
                                  const std::optional<json::Value>& server_version = std::nullopt);

// ledger_upsert at a key the caller resolved (ledger_resolve_key), `absent` when the resolution
// found no row: for a writer that looks at the row's queued intent before its one write.
Result<std::string> ledger_upsert_resolved(LedgerConn db, std::string_view type_word, std::string_view resolved_key,
                                           bool absent, const json::Value& record, LedgerWriteOrigin origin,
                                           const std::optional<json::Value>& server_version = std::nullopt);

// ledger_upsert with the record's stored text given: `canonical_text` is what json::to_string
// prints of the record with the members its columns never read added (a sale's receipt); the
// columns and payment legs come from `record`.
Result<std::string> ledger_upsert_text(LedgerConn db, std::string_view type_word, std::string_view given_key,
                                       const json::Value& record, std::string_view canonical_text,
                                       LedgerWriteOrigin origin);

// ledger_upsert of a server order that was read whole: its columns and payment legs come from
// `order`; `record` is kept as raw. Never a Local write. `resolved_key` is the key
// ledger_resolve_key returned for `record` earlier in the same transaction, with no write between:
// the row is written under it without resolving the record again (a second resolution finds that
// one row and returns the same key). `absent`: no row of the record stood before this write (the
// resolution found none), so the write inserts without reading the row and legs it would compare.
Result<std::string> ledger_upsert_server_order(LedgerConn db, std::string_view resolved_key, const ServerOrderRow& order,
                                               const json::Value& record, LedgerWriteOrigin origin,
                                               bool absent = false);

// ledger_upsert_server_order of a record given as its canonical text (what json::to_string prints
// of it: compact, keys in byte order), stored as it stands; `order` was read from the same record.
// `statements`, when given: the row's and its legs' statements are taken from them.
Result<std::string> ledger_upsert_server_order_text(LedgerConn db, std::string resolved_key,
                                                    const ServerOrderRow& order, std::string_view canonical_text,
                                                    LedgerWriteOrigin origin, bool absent = false,
                                                    HeldStatements* statements = nullptr);

// The server_id column of an order, refund or cash movement: the record's "id" unless Local.
std::optional<std::string_view> ledger_server_id_of(const json::Value& record, LedgerWriteOrigin origin);

// Stores the "spot_views" a till record carries as server spot view rows, skipping each view
// whose own command is still queued (its local row stays).
Result<void> ledger_store_till_spot_views(LedgerConn db, const json::Value& till);

}  // namespace velto::ledger
