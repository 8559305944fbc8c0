/*
 * Builds a cart's entry key, adding a table suffix except for the walk-in cart.
 */
#include "core/cart/cart_keys.h"

namespace velto::cart {

std::string cart_key(std::string_view base, std::string_view table_id) {
  std::string key(base);
  if (table_id.empty()) return key;
  key.append("@table:");
  key.append(table_id);
  return key;
}

}  // namespace velto::cart
