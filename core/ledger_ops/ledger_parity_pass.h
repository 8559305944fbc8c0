// The pull's last step: the money figures of the tills that still matter here held against the
// cloud service's till reports, every difference reported, so that a ledger that drifted from the
// service is noticed. It changes no ledger row: it caches the fetched reports, keeps its own two
// kv entries and reports divergences (the UI hears of one through the view "tills").
//
// Rate: the whole pass at most once every 600,000 ms ("ledger:parity_checked_at", the start of the
// last pass that ran, epoch ms); a till again only after its ledger took feed rows since its last
// comparison ("ledger:parity_seq:" + till id, its highest feed sequence then). Both are read as
// signed 64-bit decimals (an optional "+" or "-", digits only); anything else is no value.
//
// ledger_parity_pass:
//  1. now (the store clock, epoch ms); the last start (no value: 0);
//  2. less than 600,000 ms since, or the session offline: nothing more;
//  3. now kept as the last start (a failed write is ignored);
//  4. the tills to review (till::tills_needing_review: at most 20, newest first; a failure: none);
//  5. for each: its highest feed sequence (till_max_srv_seq, 0 on failure); equal to its kept
//     sequence: skipped, nothing written. Otherwise, when the ledger's report of it exists, holds
//     the whole till, counts nothing queued and nothing acknowledged but unconfirmed, and the till
//     is closed or the session may read an open one (reads_open_tills), the service's report is
//     fetched (no approval; a failure ends the till's comparison) and cached
//     (till_reports_put; a failure is ignored); when the cache then gives it as current
//     (current_till_report), the figure maps of both (till_report_digest) are compared
//     (diff_report_figures, at most 20 lines) and reported as "money" divergences, "tills" then
//     published when there is a line. The till's sequence is kept whether or not it was compared.
// Never fails: every failure ends one till's comparison or the pass quietly. Runs on the pull's
// task, one request at a time; the store lock is taken per access, never across a request.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/time/clock.h"
#include "core/menu/payment_methods.h"

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::net {
class NetState;
}  // namespace velto::net

namespace velto::obs {
class EventLogRing;
}  // namespace velto::obs

namespace velto::ledger_ops {

inline constexpr std::int64_t kParityPassEveryMs = 600'000;
inline constexpr std::string_view kParityCheckedAtKey = "ledger:parity_checked_at";
inline constexpr std::string_view kParitySeqPrefix = "ledger:parity_seq:";

struct ParityPassInputs {
  store::Store& store;
  const net::NetState& net;
  Sleeper& sleeper;  // the limit of each report request is counted on it
  obs::EventLogRing& log;
  menu::PaymentLabelResolver label;
  bool online = false;  // the signed-in session reaches the service
  // The signed-in session may see an open till's figures ("till.cash_spot_check"): the service
  // gives an open till's report to no one else (its teller counts blind), so none is asked.
  bool reads_open_tills = false;
};

// A kept value as the pass reads it (see the file comment); none for anything else.
std::optional<std::int64_t> parity_kv_number(std::string_view text);

void ledger_parity_pass(const ParityPassInputs& in);

}  // namespace velto::ledger_ops
