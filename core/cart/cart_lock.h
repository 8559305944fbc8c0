// CartLock: the lock that serialises every change of a cart and of the held orders.
//
// Lock order: the cart lock before the store lock, never after it. Not re-entrant: code that
// holds it passes the guard down rather than locking again.
#pragma once

#include <mutex>

namespace velto::cart {

class CartLock {
 public:
  [[nodiscard]] std::unique_lock<std::mutex> lock() { return std::unique_lock(mutex_); }

 private:
  std::mutex mutex_;
};

}  // namespace velto::cart
