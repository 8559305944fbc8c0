// The kitchen ticket as the kitchen display shows it (`KdsTicketView` with its `KdsLineView` lines
// and their `KdsComboTag`): the record the kitchen-display calls return, the data of the LAN event
// "kitchen.fired" and an element of the LAN kitchen cache (kv "cache:kds:lan").
//
// Its JSON form binds every terminal of a branch. Written compactly with the keys in declaration
// order; an absent optional text or combo is written null, "modifiers" always (possibly []), a
// line's "voided" only when true (absent reads false).
// Read from an object (keys in any order, unknown keys skipped, a key twice fails) or an array of
// the values in order; a missing required key, a wrong type, a quantity or round outside the
// signed 32-bit range fails the whole ticket; a missing optional key or null is absent. Every
// ticket written reads back equal.
//
// The kitchen ticket of a fired round (announce_ticket_fired): none when the source id (the fired
// ticket's or round's UUID) is not a UUID; else the id print::kitchen_uuid(source), no kitchen
// reference, the table label given, the round number given (1 for a new ticket, 0 for an added
// round), "open_ticket", "firing", the created-at text given, and the lines of
// kitchen_items_from_cart_lines numbered from 0 across all cart lines, each with the id
// print::kitchen_item_uuid(ticket id, number). Every terminal building the same round finds the
// same ids.
//
// kitchen_items_from_cart_lines, per cart line in order (position from 0):
// - a line whose kind is not "combo": one kitchen line of its name, modifiers (its add-on names,
//   then its optional names), size label and note; its quantity held to the 32-bit range;
// - a combo line: one kitchen line per part, in part order: the part's name, modifiers, size label
//   and note; quantity = max(part qty, 1) x max(line qty, 1), computed wide and held at the 32-bit
//   maximum; combo = {"<source id>:<position>", the combo line's name}. No parts: no lines.
// Quantities are never narrowed by keeping their low bits (2^32 + 3 is not 3).
//
// kitchen_items_from_order_line is the same expansion over a stored order's lines (JSON): the
// names from `names` ("Item" for an unknown id), size labels that are neither blank nor one-size,
// notes when text, no modifiers; ids print::kitchen_item_uuid(order id, running position).
//
// Naming a kitchen line in the board's language (name_kitchen_line): a kitchen line carries the
// names it was sent with, in the sender's language. Named from the menu of the board's language
// by what it was sent for (KitchenLineIds): its name from its item's entry (a combo's part from
// its pick's); its modifiers, when they are as many as its add-ons and optional fields together
// (the add-ons' names first, then the fields', as the round's ticket lists them), each from the
// add-on's entry or the item's field; its combo tag's name from the combo's entry. An id the
// menu lacks, or whose entry has no name, keeps the name sent.
// The ids of a round's lines (kitchen_line_ids_of_request) come from its request ("items", the
// order item inputs' JSON), expanded as its ticket's lines are: one per plain item, one per pick
// of a combo ("combo" "picks"), none for a combo without picks. name_kitchen_ticket names a
// ticket's lines from them only when they match its lines one for one (as many, each combo part
// where a combo's pick stands): a request that is not the ticket's names nothing.
//
// Publishing a fired round (commit_and_announce_round): the caller's commit runs first; only once
// it has succeeded is one message handed to the LAN seam: topic "kitchen", event "kitchen.fired",
// data the round's kitchen ticket text ("{}" without a ticket), and the mirrored command
// (mirrored_ticket_command) as the command to replay. A failed commit sends nothing and is
// returned unchanged.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "api/models/ticket_requests.h"
#include "base/error.h"
#include "base/json/json.h"
#include "core/cart/cart_line_view.h"
#include "core/lan/lan_send.h"
#include "core/store/store.h"

namespace velto::menu {
struct SharedMenu;
}  // namespace velto::menu

namespace velto::tables {

// The combo a kitchen line belongs to: "<source id>:<line position>" and the combo's name.
struct KdsComboTag {
  std::string line_id;
  std::string name;

  static constexpr std::string_view json_name = "KdsComboTag";
  template <class = void>
  static constexpr auto json_fields() {
    using R = KdsComboTag;
    return std::make_tuple(VELTO_FIELD(line_id), VELTO_FIELD(name));
  }
  bool operator==(const KdsComboTag&) const = default;
};

// One line of the kitchen display.
struct KdsLineView {
  std::string id;  // the kitchen line id, which bumps name
  std::string name;
  std::int32_t qty = 0;
  std::optional<std::string> size_label;
  std::vector<std::string> modifiers;
  std::optional<std::string> notes;
  std::optional<std::string> station_id;
  std::optional<std::string> station_name;
  bool bumped = false;
  std::optional<KdsComboTag> combo;
  // The bill's line was voided: the kitchen stops on it. The board's own mark (the service's, or
  // a void queued here or by a peer). In the JSON form only when true, last, and read as false
  // when absent: a fired round's ticket, the one a terminal announces, has none, so its form is
  // the one every terminal of the branch reads.
  bool voided = false;

  static constexpr std::string_view json_name = "KdsLineView";
  template <class = void>
  static constexpr auto json_fields() {
    using R = KdsLineView;
    using json::Emit;
    return std::make_tuple(VELTO_FIELD(id), VELTO_FIELD(name), VELTO_FIELD(qty),
                           VELTO_FIELD(size_label).emit(Emit::null_when_none), VELTO_FIELD(modifiers),
                           VELTO_FIELD(notes).emit(Emit::null_when_none),
                           VELTO_FIELD(station_id).emit(Emit::null_when_none),
                           VELTO_FIELD(station_name).emit(Emit::null_when_none), VELTO_FIELD(bumped),
                           VELTO_FIELD(combo).emit(Emit::null_when_none),
                           VELTO_FIELD(voided, json::Presence::defaulted).emit(Emit::when_not_default));
  }
  bool operator==(const KdsLineView&) const = default;
};

// One kitchen ticket.
struct KdsTicketView {
  std::string id;
  std::optional<std::string> kitchen_ref;
  std::optional<std::string> table_label;
  std::int32_t round_number = 0;
  std::string source_type;
  std::string status;
  std::string created_at;  // RFC 3339 text, kept as written
  std::vector<KdsLineView> items;

  static constexpr std::string_view json_name = "KdsTicketView";
  template <class = void>
  static constexpr auto json_fields() {
    using R = KdsTicketView;
    using json::Emit;
    return std::make_tuple(VELTO_FIELD(id), VELTO_FIELD(kitchen_ref).emit(Emit::null_when_none),
                           VELTO_FIELD(table_label).emit(Emit::null_when_none), VELTO_FIELD(round_number),
                           VELTO_FIELD(source_type), VELTO_FIELD(status), VELTO_FIELD(created_at),
                           VELTO_FIELD(items));
  }
  bool operator==(const KdsTicketView&) const = default;
};

// A kitchen ticket as the board shows it: the ids of its lines whose bill line was voided beside
// the published record, which does not carry that mark.
struct KdsBoardTicket {
  KdsTicketView ticket;
  std::vector<std::string> voided_line_ids;

  bool operator==(const KdsBoardTicket&) const = default;
};

std::vector<KdsBoardTicket> kds_board_tickets(std::vector<KdsTicketView> tickets);

std::string encode_lan_kitchen_ticket(const KdsTicketView& ticket);
Result<KdsTicketView> decode_lan_kitchen_ticket(std::string_view text);

// The LAN kitchen cache: the tickets of kv "cache:kds:lan" in array order; a missing entry, text
// that is not such an array or any element that does not read gives none (never fails).
std::vector<KdsTicketView> read_lan_kitchen_cache(store::Store& store);
// Writes "[" + the tickets joined by "," + "]" ("[]" for none); a failed write is the store's error.
Result<void> write_lan_kitchen_cache(store::Store& store, std::span<const KdsTicketView> tickets);
// The same on a held lock (inside the caller's transaction), so that a read, a change and the
// write back are one step: a ticket a peer announces in between is never overwritten.
std::vector<KdsTicketView> read_lan_kitchen_cache(const store::StoreLock& locked);
Result<void> write_lan_kitchen_cache(const store::StoreLock& locked, std::span<const KdsTicketView> tickets,
                                     std::string_view stamp);

std::vector<KdsLineView> kitchen_items_from_cart_lines(std::span<const cart::CartLineView> lines,
                                                       std::string_view source_id);

std::optional<KdsTicketView> announce_ticket_fired(std::string_view source_id,
                                                   std::span<const cart::CartLineView> lines,
                                                   const std::optional<std::string>& table_label,
                                                   std::int32_t round_number, std::string_view created_at);

// Menu item id to name; a missing id reads as "Item".
using KitchenNames = std::unordered_map<std::string, std::string>;

// (kitchen line id, line) pairs in order; `tag_key` starts each combo tag's line id.
std::vector<std::pair<std::string, KdsLineView>> kitchen_items_from_order_line(const json::Array& lines,
                                                                              std::string_view order_id,
                                                                              std::string_view tag_key,
                                                                              const KitchenNames& names);

// What one kitchen line was sent for: its item (a combo part's pick), the add-ons and optional
// fields its modifiers name, and the combo it is part of (none for a plain line).
struct KitchenLineIds {
  std::string item_id;
  std::vector<std::string> addon_ids;
  std::vector<std::string> optional_ids;
  std::optional<std::string> combo_id;

  bool operator==(const KitchenLineIds&) const = default;
};

// The ids of a round's kitchen lines from its request; none when its "items" is not an array.
std::optional<std::vector<KitchenLineIds>> kitchen_line_ids_of_request(const json::Value& request);

void name_kitchen_line(KdsLineView& line, const KitchenLineIds& ids, const menu::SharedMenu& menu);

// True when the lines were named (the ids matched them).
bool name_kitchen_ticket(KdsTicketView& ticket, std::span<const KitchenLineIds> ids, const menu::SharedMenu& menu);

// A round fired on an open ticket, as its command committed it.
struct FiredRound {
  // The UUID text the kitchen ids derive from: the new ticket's id, or the added round's id.
  std::string source_id;
  std::string ticket_id;
  // A new ticket (round 1, "fire_open_ticket") or a further round (round 0, "add_ticket_round").
  std::variant<api::CreateOpenTicketRequest, api::AddRoundRequest> request;
  std::vector<cart::CartLineView> lines;
  std::optional<std::string> table_label;
  std::string created_at;        // now with the server clock's skew, RFC 3339
  std::string teller_id;         // as stamped on the queued command
  std::string origin_device_id;  // this terminal's LAN device id
};

// The mirrored command, keys in byte order: op, origin_device_id, request (the request's JSON
// value: a member only when the request holds it, an explicit empty value as null), teller_id and,
// for a further round only, ticket_id.
std::string mirrored_ticket_command(const FiredRound& round);

// The kitchen ticket text of a round: its ticket, or "{}" when the source id is not a UUID.
std::string fired_round_ticket_text(const FiredRound& round);

template <class Commit>
auto commit_and_announce_round(Commit&& commit, const FiredRound& round, const lan::LanBroadcast& send)
    -> decltype(commit()) {
  auto committed = commit();
  if (!committed || !send) return committed;
  const std::string data = fired_round_ticket_text(round);
  const std::string replay = mirrored_ticket_command(round);
  send("kitchen", "kitchen.fired", data, replay);
  return committed;
}

}  // namespace velto::tables
