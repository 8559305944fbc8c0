// Held orders: the start-up sweep of held orders that no longer belong on the floor.
//
// Minimal version: the sweep takes the cart lock and reads the held orders (kv "held:mirror"),
// but discards none yet: judging a held order needs the table states of the floor, which arrive
// with the tables area. Until then every held order is kept, which loses nothing.
#pragma once

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::cart {

class CartLock;

void sweep_held_orders(CartLock& cart, store::Store& store);

}  // namespace velto::cart
