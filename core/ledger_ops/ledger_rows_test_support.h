// Test support: ledger rows written straight into their tables, so a test can store damaged JSON
// or a row no writer would make. Only the columns the reads use are filled; the rest take fixed
// values.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "core/store/store.h"

namespace velto::ledger_ops::test {

inline void put_order(store::Store& store, std::string_view okey, std::string_view till, std::string_view raw,
                      std::optional<std::string> server_id = std::nullopt) {
  auto locked = store.store_lock();
  ASSERT_TRUE(locked.conn().execute(
      "INSERT INTO ledger_orders(okey, server_id, branch_id, till_id, status, payment_method, created_at, raw, "
      "origin, local_updated_at) VALUES(?1, ?2, 'b1', ?3, '', '', '', ?4, 'local', 0)",
      okey, server_id, till, raw));
}

inline void put_refund(store::Store& store, std::string_view rkey, std::string_view order_id, std::string_view till,
                       std::string_view raw, std::optional<std::string> server_id = std::nullopt) {
  auto locked = store.store_lock();
  ASSERT_TRUE(locked.conn().execute(
      "INSERT INTO ledger_refunds(rkey, server_id, order_id, till_id, amount, method, is_cash, issued_at, raw, "
      "origin, local_updated_at) VALUES(?1, ?2, ?3, ?4, 0, '', 0, '', ?5, 'local', 0)",
      rkey, server_id, order_id, till, raw));
}

inline void put_cash(store::Store& store, std::string_view ckey, std::string_view till, std::string_view raw) {
  auto locked = store.store_lock();
  ASSERT_TRUE(locked.conn().execute(
      "INSERT INTO ledger_cash(ckey, till_id, amount, kind, created_at, raw, origin, local_updated_at) "
      "VALUES(?1, ?2, 0, '', '', ?3, 'local', 0)",
      ckey, till, raw));
}

}  // namespace velto::ledger_ops::test
