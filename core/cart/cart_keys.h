// The key-value entries of the carts and how a cart context names them.
//
// A cart context is named by its table id: the empty text is the walk-in cart, any other text the
// cart of that table, used as it stands (no trimming, case kept). Every function of the cart takes
// the table id this way; the bridge turns an absent table id into the empty text.
//
//   cart_key(entry::lines, "")    == "cart:lines"
//   cart_key(entry::lines, "12")  == "cart:lines@table:12"
//
// Per-context entries and what a reset of one context writes (clear_cart_state, cart_context.h):
//
//   | entry                    | holds                                        | reset value |
//   |--------------------------|----------------------------------------------|-------------|
//   | cart:lines               | JSON array of StoredLine                     | "[]"        |
//   | cart:meta                | CartMeta (cart_meta.h)                       | "{}"        |
//   | cart:note                | the order note, plain text                   | ""          |
//   | cart:owner               | CartOwner, or "" for none                    | ""          |
//   | cart:kitchen_notes       | line key -> kitchen note (JSON object)       | "{}"        |
//   | cart:kitchen_note        | the whole order's kitchen note, plain text   | ""          |
//   | cart:discount            | the chosen preset discount's id              | ""          |
//   | cart:discount_manual     | ManualDiscount (manual_discount.h)           | ""          |
//   | cart:discount_approval   | the discount's ApprovalView                  | ""          |
//   | cart:deals               | JSON array of StoredApp                      | "[]"        |
//   | cart:last_removed        | JSON array of StoredLine: the last removal   | "[]"        |
//   | cart:sale                | the current sale's id (cart_context.h)       | ""          |
//
// Terminal-wide entries (never suffixed): cart:context_tables (the table list, a JSON array of
// table ids in the order first written), cart:drafts (older parked carts, moved once into the held
// orders), cart:deal_notices, cart:staff_notices, and cart:context (legacy: deleted where found).
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace velto::cart {

namespace entry {

inline constexpr std::string_view lines = "cart:lines";
inline constexpr std::string_view meta = "cart:meta";
inline constexpr std::string_view note = "cart:note";
inline constexpr std::string_view owner = "cart:owner";
inline constexpr std::string_view kitchen_notes = "cart:kitchen_notes";
inline constexpr std::string_view kitchen_note = "cart:kitchen_note";
inline constexpr std::string_view discount = "cart:discount";
inline constexpr std::string_view discount_manual = "cart:discount_manual";
inline constexpr std::string_view discount_approval = "cart:discount_approval";
inline constexpr std::string_view deals = "cart:deals";
inline constexpr std::string_view last_removed = "cart:last_removed";
inline constexpr std::string_view sale = "cart:sale";

inline constexpr std::string_view context_tables = "cart:context_tables";
inline constexpr std::string_view drafts = "cart:drafts";
inline constexpr std::string_view deal_notices = "cart:deal_notices";
inline constexpr std::string_view staff_notices = "cart:staff_notices";
inline constexpr std::string_view legacy_context = "cart:context";

}  // namespace entry

// One per-context entry with the value a reset writes into it.
struct ResetValue {
  std::string_view entry;
  std::string_view value;
};

// Every per-context entry with its reset value, in the order a reset of every cart writes them.
inline constexpr std::array<ResetValue, 12> kResetValues{{
    {entry::lines, "[]"},
    {entry::discount, ""},
    {entry::discount_manual, ""},
    {entry::discount_approval, ""},
    {entry::note, ""},
    {entry::last_removed, "[]"},
    {entry::meta, "{}"},
    {entry::kitchen_notes, "{}"},
    {entry::kitchen_note, ""},
    {entry::owner, ""},
    {entry::deals, "[]"},
    {entry::sale, ""},
}};

// The entry key of `base` for the context: `base` itself for the walk-in cart (empty table id),
// else `base` + "@table:" + the table id.
std::string cart_key(std::string_view base, std::string_view table_id);

}  // namespace velto::cart
