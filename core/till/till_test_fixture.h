// Test support for the till report's tests: ledger rows written through the ledger's one writer in
// the shapes the ledger stores (the local order projection, refund, cash movement and till
// records), on a real store file with the manual clock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/ledger/ledger_test_fixture.h"
#include "core/ledger/writer.h"
#include "core/till/local_till_report.h"

namespace velto::till::test {

using ledger::LedgerConn;
using ledger::LedgerWriteOrigin;
using ledger::test::j;

class TillFixture : public ledger::test::LedgerFixture {
 protected:
  void put(std::string_view type, std::string_view key, const json::Value& record,
           ledger::LedgerWriteOrigin origin = ledger::LedgerWriteOrigin::Local()) {
    ASSERT_TRUE(in_tx([&](ledger::LedgerConn db) { return ledger::ledger_upsert(db, type, key, record, origin); }));
  }

  // A till row; `fields` is JSON text of further members (without braces), e.g. R"("opening_cash":500)".
  void till(std::string_view id, std::string_view fields = R"("opening_cash":0)", bool complete = true) {
    put(ledger::kTill, id,
        j(R"({"id":")" + std::string(id) + R"(","branch_id":"B1","status":"open","opened_at":"2024-07-15T08:00:00Z",)" +
          std::string(fields) + "}"));
    if (complete) exec("UPDATE ledger_tills SET complete=1 WHERE id='" + std::string(id) + "'");
  }

  // A sale as the local order projection stores it, keyed by its local id; `fields` adds or
  // overrides members (the projection's keys: "payment_legs", "tip_amount", "tax_amount", ...).
  void sale(std::string_view key, std::string_view till_id, std::string_view fields,
            ledger::LedgerWriteOrigin origin = ledger::LedgerWriteOrigin::Local()) {
    put(ledger::kOrder, key, sale_record(key, till_id, fields), origin);
  }

  static json::Value sale_record(std::string_view key, std::string_view till_id, std::string_view fields) {
    json::Value v = j(R"({"id":")" + std::string(key) + R"(","idempotency_key":")" + std::string(key) +
                      R"(","branch_id":"B1","till_id":")" + std::string(till_id) +
                      R"(","status":"completed","order_type":"takeaway","payment_method":"cash","total_amount":0,)"
                      R"("tip_amount":0,"tip_is_cash":null,"tip_payment_method":null,"tax_amount":0,)"
                      R"("service_charge_amount":0,"created_at":"2024-07-15T09:00:00+03:00","items":[]})");
    const json::Value extra = j("{" + std::string(fields) + "}");
    for (const auto& [k, value] : *extra.as_object()) v.set(k, value);
    return v;
  }

  // The server names a local sale: its acknowledged version carries the server id.
  void name_sale(std::string_view key, std::string_view server_id) {
    auto row = get(ledger::kOrder, key);
    ASSERT_TRUE(row);
    json::Value v = row->raw;
    v.set("id", std::string(server_id));
    put(ledger::kOrder, key, v, ledger::LedgerWriteOrigin::ServerAcked());
  }

  void refund(std::string_view rkey, std::string_view order_id, std::string_view till_id, std::int64_t amount,
              std::string_view issued_at, std::string_view fields = R"("method":"cash","is_cash":true)") {
    put(ledger::kRefund, rkey,
        j(R"({"client_ref":")" + std::string(rkey) + R"(","order_id":")" + std::string(order_id) +
          R"(","till_id":")" + std::string(till_id) + R"(","amount":)" + std::to_string(amount) +
          R"(,"issued_at":")" + std::string(issued_at) + R"(",)" + std::string(fields) + "}"));
  }

  void movement(std::string_view ckey, std::string_view till_id, std::string_view kind, std::int64_t amount,
                std::string_view created_at, std::string_view fields = R"("note":"")") {
    put(ledger::kCashMovement, ckey,
        j(R"({"client_ref":")" + std::string(ckey) + R"(","till_id":")" + std::string(till_id) + R"(","kind":")" +
          std::string(kind) + R"(","amount":)" + std::to_string(amount) + R"(,"created_at":")" +
          std::string(created_at) + R"(",)" + std::string(fields) + "}"));
  }

  std::optional<LedgerTillReport> report(std::string_view till_id,
                                         const std::vector<menu::CachedPaymentMethod>& methods = {}) {
    auto locked = store->store_lock();
    auto r = ledger_till_report(ledger::ledger_conn(locked), till_id, methods);
    EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().display());
    return r ? std::move(*r) : std::nullopt;
  }
};

}  // namespace velto::till::test
