// Whether the signed-in teller's till is open on another terminal of the branch, from three
// sources: the branch's till rows in the ledger, the LAN peers' beacons and the service's word
// (the opening pre-fill, or the same shape rebuilt from the sign-in's remembered answer).
//
// - ledger_branch_tills: the branch's rows (and rows without a branch) read as TillRecords in the
//   store's order; an unreadable row is skipped; a failed query is the error (callers that never
//   fail read it as no rows; the refresh of the current till keeps its pointer instead).
// - is_teller_till_elsewhere / _here: the teller's open till with another terminal's id / with
//   this terminal's id or none (ids compared by device_ids_equal).
// - newest_open_till_elsewhere: of the teller's open tills elsewhere the latest opened_at instant
//   (unreadable times rank lowest; of equal ranks the later row wins), as a view with source
//   "server".
// - pick_other_open_till: the opening's decision. Without a word: a LAN candidate of another
//   terminal is Elsewhere (source "lan", no label), else Clear with "lan" when a teller peer is
//   live, "unverified" otherwise. With a word: the first `open_elsewhere` entry without a terminal
//   or of another terminal is Elsewhere; else without an open `open_till` Clear with "server";
//   else the service's till as a record: Resume when it names no terminal or this one, Elsewhere
//   otherwise.
// - lan_peer_open_tills: the first till the live peers announce for the teller (a non-empty till
//   id), and whether a teller peer is live; nothing and false without the LAN.
// - check_till_elsewhere: the ledger's newest till elsewhere, else the LAN's word.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "api/models/tills.h"
#include "base/error.h"
#include "core/lan/lan_tills.h"
#include "core/session/session.h"
#include "core/store/store.h"

namespace velto::till_ops {

struct TillElsewhereView {
  std::string till_id;
  std::optional<std::string> device_code;
  std::optional<std::string> device_label;
  std::string opened_at;
  std::string source;  // "server" or "lan"

  bool operator==(const TillElsewhereView&) const = default;
};

struct LanTillCandidate {
  std::string till_id;
  std::string device_id;
  std::string opened_at;
  std::optional<std::string> device_code;

  bool operator==(const LanTillCandidate&) const = default;
};

// What the LAN says of a teller's tills.
struct LanTillWord {
  std::optional<LanTillCandidate> candidate;
  bool teller_peer_live = false;
};

// `lan`: the LAN seam; null while the LAN is not running.
LanTillWord lan_peer_open_tills(lan::LanTills* lan, std::string_view user_id);

struct Elsewhere {
  TillElsewhereView view;
};
struct Resume {
  api::TillRecord record;
};
struct Clear {
  api::TillVerification verification = api::TillVerification::unverified;
};
using OpenTillCheck = std::variant<Elsewhere, Resume, Clear>;

Result<std::vector<api::TillRecord>> ledger_branch_tills(store::Store& store, std::string_view branch_id);

bool is_teller_till_elsewhere(const api::TillRecord& record, std::string_view user_id, std::string_view device_id);
bool is_teller_till_here(const api::TillRecord& record, std::string_view user_id, std::string_view device_id);

// The later of two opened_at texts by the ranking above: true when `b` ranks at least as high as `a`.
bool ranks_at_least(std::string_view a, std::string_view b);

std::optional<TillElsewhereView> newest_open_till_elsewhere(const std::vector<api::TillRecord>& records,
                                                            std::string_view user_id, std::string_view device_id);

OpenTillCheck pick_other_open_till(const std::optional<api::TillPreFill>& server_word, std::string_view device_id,
                                   const std::optional<LanTillCandidate>& candidate, bool teller_peer_live);

Result<std::optional<TillElsewhereView>> check_till_elsewhere(store::Store& store, const session::SessionSlot& session,
                                                              std::string_view device_id, lan::LanTills* lan);

}  // namespace velto::till_ops
