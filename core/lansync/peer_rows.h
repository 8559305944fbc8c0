// Peer row intake: a rows page from a peer stored as provisional peer data, local work winning,
// and the write checks on the ledger rows among it. Runs inside the caller's transaction (the
// received body's), on the connection whose lock the caller holds; any database failure is
// returned and the caller rolls the whole body back. Skipped rows are no failure.
//
// A row is taken only when every test passes, in this order:
//   window   since < seq <= until, seq >= 1
//   type     a ledger type ("till", "order", "cash_movement", "refund") or a synced row type
//   shape    id 1..200 bytes; data at most 64,000 bytes, a JSON object whose "id" is the row's id
//   branch   a text "branch_id" equals the node's branch
//   ledger:  a text "till_id" names no till of another branch held here; a client key; the local
//            key not named by a pending, inflight or dead outbox item; no unconfirmed local row
//            (origin local, srv_seq 0); seq above the held version (srv_seq, else peer_seq)
//            -> written with origin peer, peer_seq = seq, then check_peer_write
//   synced:  not named by a queued outbox item; seq above the held version (seq, else peer_seq);
//            no deletion recorded at seq or later -> written with seq 0, peer_seq = seq
// Tills go first so the rows that name them find them. A deletion (window, type, shape as above)
// that a queued outbox item names is neither applied nor recorded; otherwise it removes a non-local
// ledger row or a synced row held at a lower version, and is recorded (peer 1; an existing record
// only raises its seq).
//
// check_peer_write flags in lan_authz_flags an author the synced tellers do not know
// ("unknown_author", only when the branch has teller records) or whose permissions lack the cell
// ("not_granted"); a flag never refuses a write. Also run for mirrored commands' rows.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/json/value.h"
#include "base/sqlite/connection.h"
#include "core/lansync/sync_body.h"

namespace velto::lansync {

bool is_peer_row_type(std::string_view type);

Result<void> store_peer_rows(sqlite::Connection& conn, std::string_view branch_id, const Rows& page,
                             std::int64_t now_ms, std::vector<std::string>& views);

Result<void> check_peer_write(sqlite::Connection& conn, std::string_view branch_id, std::string_view type,
                              std::string_view id, const json::Value& data);

}  // namespace velto::lansync
