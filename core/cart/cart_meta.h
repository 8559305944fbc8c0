// A cart's header (CartMeta), owner (CartOwner) and order note, per context.
//
// Stored forms (keys from cart_key):
//   cart:meta   {"name":"Table 4","draft_id":null,"booking_id":null,"table_label":null,
//                "guest_name":null,"started_at":null,"covers":null,"customer_id":null}
//               all eight keys in this order, null for none. Read from an object (any order,
//               unknown keys skipped, a key twice unreadable, a missing key its default) or an
//               array of the fields in order; any text that does not read so (a null name, a
//               covers of 2.5, surplus elements, "{}" aside) is the default header.
//   cart:owner  "" for none, else {"user_id":...,"name":...,"approval":null|{ApprovalView}};
//               user_id required; an unreadable text or an empty user_id is no owner.
//   cart:note   the note trimmed of Unicode white space; "" is no note.
//
// Writing the header or the owner registers a table context; writing the note does not.
// Readers never fail on a stored text, only on the store.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "api/models/order_requests.h"
#include "base/error.h"
#include "base/json/json.h"
#include "core/cart/cart_conn.h"

namespace velto::cart {

struct CartMeta {
  std::string name;                       // the bill's name as staff see it
  std::optional<std::string> draft_id;    // the held order this cart was resumed from
  std::optional<std::string> booking_id;
  std::optional<std::string> table_label;
  std::optional<std::string> guest_name;
  std::optional<std::string> started_at;  // as the caller gave it
  std::optional<std::int32_t> covers;
  std::optional<std::string> customer_id;

  bool operator==(const CartMeta&) const = default;
  static constexpr std::string_view json_name = "CartMeta";
  template <class = void>
  static constexpr auto json_fields() {
    using R = CartMeta;
    using json::Presence;
    constexpr auto always = json::Emit::always;
    return std::make_tuple(VELTO_FIELD(name, Presence::defaulted), VELTO_FIELD(draft_id, Presence::defaulted).emit(always),
                           VELTO_FIELD(booking_id, Presence::defaulted).emit(always), VELTO_FIELD(table_label, Presence::defaulted).emit(always),
                           VELTO_FIELD(guest_name, Presence::defaulted).emit(always), VELTO_FIELD(started_at, Presence::defaulted).emit(always),
                           VELTO_FIELD(covers, Presence::defaulted).emit(always), VELTO_FIELD(customer_id, Presence::defaulted).emit(always));
  }
};

struct CartOwner {
  std::string user_id;
  std::string name;
  std::optional<api::ApprovalView> approval;  // the manager approval recorded with the ownership

  bool operator==(const CartOwner&) const = default;
  static constexpr std::string_view json_name = "CartOwner";
  static constexpr bool json_object_only = true;
  template <class = void>
  static constexpr auto json_fields() {
    using R = CartOwner;
    using json::Presence;
    return std::make_tuple(VELTO_FIELD(user_id), VELTO_FIELD(name, Presence::defaulted),
                           VELTO_FIELD(approval).emit(json::Emit::always));
  }
};

Result<CartMeta> load_cart_meta(const CartConn& db, std::string_view table_id);
Result<CartMeta> load_cart_meta(store::Store& store, std::string_view table_id);
// Registers the context, then replaces the whole header.
Result<void> store_cart_meta(const CartConn& db, std::string_view table_id, const CartMeta& meta);
// The header's draft id when present and not empty; none also when the header cannot be read.
std::optional<std::string> cart_draft_id(const CartConn& db, std::string_view table_id);

Result<std::optional<CartOwner>> load_cart_owner(const CartConn& db, std::string_view table_id);
// Registers the context, then writes the owner ("" for none).
Result<void> store_cart_owner(const CartConn& db, std::string_view table_id, const std::optional<CartOwner>& owner);

// None when missing or blank; otherwise the stored text.
Result<std::optional<std::string>> load_cart_note(const CartConn& db, std::string_view table_id);
Result<std::optional<std::string>> load_cart_note(store::Store& store, std::string_view table_id);
// Writes the note trimmed ("" for none or blank). Does not register the context.
Result<void> store_cart_note(const CartConn& db, std::string_view table_id, const std::optional<std::string>& note);

// Gives back the held order the context was resumed from, if its header names one and this
// terminal (`device_id`) holds its claim: status "held", claim dropped, revision + 1, updated_at
// `now` (RFC 3339, with the server clock skew). A held order that is not there or not this
// terminal's is left alone; a store failure is returned (the caller's transaction fails with it).
// The cart itself is not touched.
Result<void> release_resumed_held_order(const CartConn& db, std::string_view table_id, std::string_view device_id,
                                        std::string_view now);

}  // namespace velto::cart
