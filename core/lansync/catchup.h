// The catch-up exchange: what this terminal answers to one received catch-up body, inside the
// body's store transaction (the caller holds the lock and began it; on any failure it rolls back
// and answers nothing).
//
//   received    answers
//   digest      have{differing buckets, my keys there} (one with no keys when I hold none there);
//               over 1000 keys, haves of at most 1000 that each name only the buckets whose keys
//               they list (a bucket of more than 1000 alone), so the peer offers each of its
//               entries there once; rows_want{from = since = my completion, until = theirs} when
//               theirs is ahead
//   have        want{their keys (<= 200 bytes) I lack or hold older} in slices of 1000, then
//               offers of my keys there that they lack or hold older
//   want        offers of the first 1000 keys asked for
//   offer       none; entries that pass the limits and the age rule are logged and returned as
//               accepted, for the caller to apply after the commit
//   rows_want   one rows page (serve_rows_page), or none when I am not ahead in that window
//   rows        none, or the next rows_want; the page is stored (peer_rows.h)
//
// Completion mark: after each stored page whose since <= my completion position < next_since,
// the mark moves to next_since (pages are contiguous and ascending), so a window longer than one
// chain of answers resumes at the next digest push where the last one stopped.
//
// A page holds at most 200 items; items at the 200th item's feed position that do not all fit end
// the page one below that position, so none falls between two pages. Rows whose data passes
// 64,000 bytes are left out at the source (a peer refuses them) while next_since moves past them.
// The page, like an offer, is cut so that its framed "SYNC " line stays under the line limit
// (kMaxFramedBody), at least one item each.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/sqlite/connection.h"
#include "core/lansync/sync_body.h"

namespace velto::lansync {

struct AnswerContext {
  std::string_view branch_id;
  std::int64_t now_ms = 0;  // the system clock: received_at of logged entries, the age rule
  std::string stamp;        // RFC 3339 text of now, for the completion mark
};

struct Answered {
  std::vector<SyncBody> answers;
  std::vector<LogEntry> accepted;  // newly logged from an offer, to apply after the commit
};

Result<Answered> lan_sync_answer(sqlite::Connection& conn, const AnswerContext& ctx, const SyncBody& body,
                                 std::vector<std::string>& views);

// The page answering `want`; none when lim = min(until, my completion) <= since.
Result<std::optional<Rows>> serve_rows_page(sqlite::Connection& conn, std::string_view branch_id, const RowsWant& want);

}  // namespace velto::lansync
