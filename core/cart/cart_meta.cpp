/*
 * Keeps a cart context's header, owner and order note as separate texts in the store, each under
 * its own cart_key. The CartConn functions work on the caller's connection, so several of them can
 * share one transaction; the Store overloads wrap the same load in read_cart. Storing a header or
 * owner registers the context first, and a failed registration returns before the entry is
 * written. The header's draft id is what links a cart to the held order that
 * release_resumed_held_order gives back.
 */
#include "core/cart/cart_meta.h"

#include "core/cart/cart_context.h"
#include "core/cart/cart_keys.h"
#include "core/cart/held_orders.h"
#include "rules/text.h"

namespace velto::cart {

Result<CartMeta> load_cart_meta(const CartConn& db, std::string_view table_id) {
  return read_record<CartMeta>(db, cart_key(entry::meta, table_id));
}

Result<CartMeta> load_cart_meta(store::Store& store, std::string_view table_id) {
  return read_cart(store, [&](const CartConn& db) { return load_cart_meta(db, table_id); });
}

Result<void> store_cart_meta(const CartConn& db, std::string_view table_id, const CartMeta& meta) {
  if (auto r = register_cart_context(db, table_id); !r) return r;
  return write_entry(db, cart_key(entry::meta, table_id), json::to_json(meta));
}

std::optional<std::string> cart_draft_id(const CartConn& db, std::string_view table_id) {
  auto meta = load_cart_meta(db, table_id);
  if (!meta || !meta->draft_id || meta->draft_id->empty()) return std::nullopt;
  return std::move(meta->draft_id);
}

Result<std::optional<CartOwner>> load_cart_owner(const CartConn& db, std::string_view table_id) {
  auto owner = read_record<std::optional<CartOwner>>(db, cart_key(entry::owner, table_id));
  if (!owner) return fail(std::move(owner.error()));
  // An owner without a user id counts as none, so callers need to test only the optional.
  if (*owner && (*owner)->user_id.empty()) return std::optional<CartOwner>{};
  return std::move(*owner);
}

Result<void> store_cart_owner(const CartConn& db, std::string_view table_id, const std::optional<CartOwner>& owner) {
  if (auto r = register_cart_context(db, table_id); !r) return r;
  // No owner overwrites the entry with an empty text instead of removing it; load_cart_owner reads
  // that back as none.
  return write_entry(db, cart_key(entry::owner, table_id), owner ? json::to_json(*owner) : std::string());
}

Result<std::optional<std::string>> load_cart_note(const CartConn& db, std::string_view table_id) {
  auto text = read_entry(db, cart_key(entry::note, table_id));
  if (!text) return fail(std::move(text.error()));
  // Trimming only decides whether the note is blank; a note that is not comes back exactly as
  // stored.
  if (!*text || rules::trim_white_space(**text).empty()) return std::optional<std::string>{};
  return std::move(*text);
}

Result<std::optional<std::string>> load_cart_note(store::Store& store, std::string_view table_id) {
  return read_cart(store, [&](const CartConn& db) { return load_cart_note(db, table_id); });
}

Result<void> store_cart_note(const CartConn& db, std::string_view table_id, const std::optional<std::string>& note) {
  // None and an all-blank note both end as an empty view, so one write covers storing and
  // clearing.
  const std::string_view trimmed = note ? rules::trim_white_space(*note) : std::string_view();
  return write_entry(db, cart_key(entry::note, table_id), trimmed);
}

Result<void> release_resumed_held_order(const CartConn& db, std::string_view table_id, std::string_view device_id,
                                        std::string_view now) {
  const std::optional<std::string> draft = cart_draft_id(db, table_id);
  if (!draft) return {};
  // A store failure inside the caller's transaction may have ended it: it must fail the change,
  // or the writes after it would land one by one.
  return release_held_order(db, *draft, device_id, now);
}

}  // namespace velto::cart

// The checks of the tables that the format fixes (the header keeps the tables alone).
namespace velto::cart {
static_assert(json::field_count<CartMeta>() == 8);
static_assert(json::field_count<CartOwner>() == 3);
}  // namespace velto::cart
