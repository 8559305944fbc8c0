/*
 * Goes through the cart contexts in one pass and tries to park each cart that has lines. Each
 * attempt has its own savepoint, so a failure undoes that cart alone and the loop goes on to the
 * next. A cart that stays behind gets a second savepoint, in which the person signing out may be
 * recorded as its owner. No result reaches the caller, so a sign-out is not stopped by a cart that
 * would not park.
 */
#include "core/tables/sign_out_park.h"

#include <utility>
#include <vector>

#include "core/cart/cart_conn.h"
#include "core/cart/cart_context.h"
#include "core/cart/cart_lines.h"
#include "core/cart/cart_meta.h"
#include "core/cart/sign_out_carts.h"
#include "core/tables/park.h"

namespace velto::tables {

namespace {

// A header that yields no value counts as an empty one, so naming a cart cannot itself fail a
// park. Context "T4" with neither name nor label is called "T4", and context "" is called
// "Walk-in".
std::string parked_cart_name(const cart::CartConn& db, std::string_view context) {
  const cart::CartMeta meta = cart::load_cart_meta(db, context).value_or(cart::CartMeta{});
  if (!meta.name.empty()) return meta.name;
  if (meta.table_label && !meta.table_label->empty()) return *meta.table_label;
  return context.empty() ? std::string("Walk-in") : std::string(context);
}

}  // namespace

void park_carts_on_sign_out(cart::CartLock& lock, store::Store& store,
                            const std::optional<session::SessionSnapshot>& who,
                            const std::optional<std::string>& branch_id, const FloorActor& actor,
                            std::string_view locale) {
  const cart::CartPassBody park = [&](const store::StoreLock& locked, sqlite::Transaction& tx,
                                      std::vector<std::string>& views) {
    const cart::CartConn db = cart::cart_conn(locked);
    auto contexts = cart::cart_context_keys(db);
    if (!contexts) return;
    for (const std::string& context : *contexts) {
      auto lines = cart::load_cart_lines(db, context);
      if (!lines || lines->empty()) continue;
      // The branch is tested first because the body dereferences it; without one, `parked` is
      // false and the cart goes straight to the owner step.
      const bool parked = branch_id && cart::in_savepoint(tx, [&]() -> Result<void> {
        const ParkSession parker{*branch_id, who ? who->user_id : std::string(),
                                 who ? who->display_name : std::string(), std::string(locale)};
        const ParkRequest request{context, parked_cart_name(db, context), std::nullopt,
                                  context.empty() ? std::nullopt : std::optional<std::string>(context)};
        // Views are gathered apart and joined to the pass's list only after success, so a park
        // that is rolled back announces nothing.
        std::vector<std::string> own_views;
        auto r = park_cart_as_held_order(locked, actor, parker, request, own_views);
        if (!r) return fail(std::move(r.error()));
        views.insert(views.end(), own_views.begin(), own_views.end());
        return {};
      });
      // Recording an owner needs a user id, so with nobody signed in the cart is left as it is.
      if (parked || !who || who->user_id.empty()) continue;
      (void)cart::in_savepoint(tx, [&]() -> Result<void> {
        auto owner = cart::load_cart_owner(db, context);
        if (owner && *owner) return {};
        return cart::store_cart_owner(db, context, cart::CartOwner{who->user_id, who->display_name, std::nullopt});
      });
    }
  };
  cart::cart_pass(lock, store, park);
}

}  // namespace velto::tables
