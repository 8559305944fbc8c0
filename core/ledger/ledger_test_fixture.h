// Test support for the ledger's tests: a real store file in a temporary folder, the manual clock,
// transactions on the held lock, outbox items put straight into a status, and column reads.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "core/schema/migrate.h"
#include "base/json/json.h"
#include "base/sqlite/transaction.h"
#include "core/ledger/rows.h"
#include "core/store/outbox.h"
#include "core/store/outbox_status_test_fixture.h"
#include "core/store/store.h"
#include "testing/manual_clock.h"
#include "testing/temp_dir.h"

namespace velto::ledger::test {

using sqlite::RowOf;

inline json::Value j(std::string_view text) {
  auto v = json::parse(text);
  EXPECT_TRUE(v.has_value()) << text;
  return v ? std::move(*v) : json::Value();
}

class LedgerFixture : public ::testing::Test {
 protected:
  velto::testing::TempDir dir;
  velto::testing::ManualClock clock;
  std::shared_ptr<store::Store> store = schema::open_store(dir.file("velto.db"), clock).value();

  // Runs `f(LedgerConn)` in one committed transaction (rolled back when f fails).
  template <class F>
  auto in_tx(F&& f) {
    auto locked = store->store_lock();
    auto tx = sqlite::Transaction::begin(locked.conn(), sqlite::Transaction::Kind::immediate);
    EXPECT_TRUE(tx.has_value());
    auto r = f(ledger_conn(locked));
    if (r) {
      EXPECT_TRUE(tx->commit().has_value());
    }
    return r;
  }

  // Queues an item and puts it into `status` ("pending", "inflight", "acked" or "dead").
  std::int64_t queue(std::string id, std::string op_type, std::string entity_type, std::string entity_id,
                     std::string payload = "{}", std::string status = "pending",
                     std::optional<std::string> till_id = std::nullopt) {
    store::NewOutboxEntry e;
    e.id = std::move(id);
    e.op_type = std::move(op_type);
    e.idempotency_key = e.id;
    e.payload = std::move(payload);
    e.event_at = "2024-07-15T08:59:00Z";
    e.entity_type = std::move(entity_type);
    e.entity_id = std::move(entity_id);
    e.till_id = std::move(till_id);
    auto locked = store->store_lock();
    const std::int64_t seq = store::outbox_insert(locked, e).value();
    EXPECT_TRUE(store::put_outbox_status(locked.conn(), seq, status));
    return seq;
  }

  void exec(std::string_view sql) {
    auto locked = store->store_lock();
    ASSERT_TRUE(locked.conn().exec(sql)) << sql;
  }

  template <class... T, class... A>
  RowOf<T...> one(std::string_view sql, const A&... args) {
    auto locked = store->store_lock();
    auto r = locked.conn().query_one<T...>(sql, args...);
    EXPECT_TRUE(r.has_value()) << sql << ": " << (r ? "" : r.error().message);
    return r ? std::move(*r) : RowOf<T...>{};
  }

  std::int64_t count(std::string_view sql) { return one<std::int64_t>(sql); }

  // The bookkeeping of one row: origin, srv_seq, acked, ack_seq, peer_seq.
  using Book = std::tuple<std::string, std::int64_t, std::int64_t, std::optional<std::int64_t>, std::optional<std::int64_t>>;
  Book book(std::string_view type_word, std::string_view key) {
    const auto t = *ledger_table_for(type_word);
    return one<std::string, std::int64_t, std::int64_t, std::optional<std::int64_t>, std::optional<std::int64_t>>(
        "SELECT origin, srv_seq, acked, ack_seq, peer_seq FROM " + std::string(t.table) + " WHERE " +
            std::string(t.key_column) + "=?1",
        key);
  }

  std::optional<LedgerRow> get(std::string_view type_word, std::string_view key) {
    auto locked = store->store_lock();
    return ledger_get(ledger_conn(locked), type_word, key).value();
  }
};

}  // namespace velto::ledger::test
