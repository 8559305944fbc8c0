// Server feed application: the ledger side of a pulled page of change-feed rows.
//
// Row by row, a server version replaces the local row (ServerFeed), or, while a command of this
// terminal for the row is still queued, goes aside into srv_raw with srv_seq raised and the queued
// intent laid over the row again. An order row is first read whole (ledger/writer.h's
// ServerOrderRow): one that does not read is refused with its reason and nothing is written. An
// older version never replaces a newer one. Tills whose rows are
// all held locally are marked complete. The tombstone rule says whether a row the server deleted
// or no longer lists may go; after a page with a ledger window the sweep removes the window's rows
// the server no longer lists, among them peer rows the cloud never confirmed.
//
// Nothing here erases queued local intent: a row the outbox still names (for a till, also any open
// item of the till) is never deleted by a tombstone or the sweep, a local row the server has not yet
// accepted never goes, and the seen keys hold the key each feed row was actually written under, so
// a record the page just listed is never swept because its row keeps its client key.
//
// Everything runs inside the pull's transaction for one page; a failure is the caller's rollback.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "base/error.h"
#include "base/json/reader.h"
#include "base/json/value.h"
#include "base/time/datetime.h"
#include "core/ledger/held_statements.h"
#include "core/ledger/rows.h"

namespace velto::ledger {

// One page's knowledge of the outbox for the question each applied row asks (outbox_holds_entity):
// whether any open item names the row's ledger type at all, read once a type in the page's
// transaction. Nothing a page applies queues an outbox item or changes an item's type (the
// resolution only moves items between keys of one type), so a type no open item named at its first
// row has none for the rest of the page, and its rows are answered "not held" without a look-up
// each. Only for rows applied in one transaction, in which nothing else writes the outbox.
class PageOutboxHolds {
 public:
  // outbox_holds_entity's answer.
  Result<bool> holds(LedgerConn db, std::string_view type_word, std::string_view key);

 private:
  // Per ledger kind: not read yet, an open item may name it, none does.
  enum class Known : std::uint8_t { unread, maybe, none };
  std::array<Known, 4> known_{};
};

struct FeedApplyContext {
  PageOutboxHolds* holds = nullptr;             // the page's, when its rows apply in one transaction
  HeldStatements* statements = nullptr;         // the same: the statements its order rows use each
  std::optional<std::int64_t> cursor;           // the page's feed position
  std::int64_t now = 0;                         // epoch ms when the page started applying
  std::optional<DateTime> window_start;         // start of the page's ledger window
  std::optional<DateTime> stored_window_start;  // the branch stream's window_from before this page
  bool full_window = false;                     // the page carries a ledger window
};

using SeenKeys = std::unordered_set<std::string>;

// The pull's per-type state while it applies one page's rows of that type.
struct FeedPullState {
  std::string_view type_word;
  SeenKeys& seen;
  LedgerConn db;
  const FeedApplyContext& ctx;
  std::uint32_t& applied;  // rows applied so far in the page (saturates)
  // Told the applied count after every row; its answer is returned. Empty: always true.
  std::function<bool(std::uint32_t applied)> progress;
};

// A row's "seq": a JSON integer within the signed 64-bit range (negatives kept), else 0.
std::int64_t feed_row_seq(const json::Value& row);

// Applies one changed row of the page (its seq, seen keys, applied count, progress).
Result<bool> apply_feed_row_counted(FeedPullState& state, const json::Value& row);

struct FeedRowOutcome {
  bool applied = false;
  std::optional<std::string> key;  // the key the row stands under; none when the row had no key
};

// Writes one feed row (see the file comment); applied is false when the row had no key, an older
// version arrived, or the version went aside for queued intent.
Result<FeedRowOutcome> ledger_apply_feed_row(LedgerConn db, std::string_view type_word, const json::Value& row,
                                             std::int64_t feed_seq, const FeedApplyContext& ctx);

// ledger_apply_feed_row of a row given as its JSON text (one value that parses: a pulled page
// checks each row as it decodes it), with the same outcome, writes and errors. A sale whose text is,
// or can be written as, the ledger's canonical form (compact, keys in byte order) is stored from
// that text, read once as its ServerOrderRow and the members that name it, never built as a value;
// any other row is parsed and applied as a value. `feed_seq` none: the row's own "seq"
// (feed_row_seq). `client_key`, when given, receives ledger_client_key of the row.
// `known_canonical`: the caller has shown `text` to be its own canonical text (json::is_canonical,
// or the page's decoding judging it so), which is then not judged again; `members`, with it: the
// spans that judging kept of the text's members (json::canonical_value_end), so that reading the
// sale passes over what it does not keep without looking at those bytes again.
Result<FeedRowOutcome> ledger_apply_feed_text(LedgerConn db, std::string_view type_word, std::string_view text,
                                              std::optional<std::int64_t> feed_seq, const FeedApplyContext& ctx,
                                              std::optional<std::string>* client_key = nullptr,
                                              bool known_canonical = false, const json::TopMembers* members = nullptr);

// Marks the till complete ("UPDATE ledger_tills SET complete=1") when its rows are all held: with a
// full window, when it is open or opened at or after the window start; without, only a till new to
// the ledger opened at or after the stored window start.
Result<void> ledger_mark_till_complete(LedgerConn db, std::string_view till_key, const json::Value& till,
                                       bool row_was_new, const FeedApplyContext& ctx);

// Whether the row the server deleted or no longer lists may be deleted now.
Result<bool> ledger_apply_tombstone(LedgerConn db, std::string_view type_word, std::string_view key,
                                    std::int64_t now_ms, std::optional<std::int64_t> cursor);

// After a page with a ledger window: deletes the branch's rows of the type that the page did not
// list and the tombstone rule lets go, inside the window (or of a till still open). Returns the
// number deleted.
Result<std::uint32_t> ledger_drop_unconfirmed_peer_rows(LedgerConn db, std::string_view branch_id,
                                                        std::string_view type_word, const SeenKeys& seen,
                                                        const FeedApplyContext& ctx);

using EntityPair = std::pair<std::string, std::string>;
bool entity_pairs_contain(const std::set<EntityPair>& pairs, std::string_view entity_type, std::string_view entity_id);

}  // namespace velto::ledger
