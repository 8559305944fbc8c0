// Test support for the acts on charged sales (void, refund, settle): a core on the manual clock
// aimed at a FakeCloud on 127.0.0.1, a signed-in teller with an open till on this terminal, ledger
// rows written through the ledger's writer, and the teller's grants as the test sets them.
#pragma once

#include <gtest/gtest.h>

#include <vector>
#include <optional>
#include <string>
#include <string_view>

#include "api/models/order_requests.h"
#include "base/json/json.h"
#include "base/sqlite/transaction.h"
#include "core/session/approval_test_fixture.h"
#include "core/session/manager_approval.h"
#include "core/session/session.h"
#include "core/ledger/writer.h"
#include "core/ledger_ops/ledger_ops_test_fixture.h"
#include "core/till/current_till.h"

namespace velto::checkout::test {

inline constexpr std::string_view kActsTill = "7a1c1c1e-0000-4000-8000-000000000001";
// The members a service order line carries besides those of ledger_ops::test::line.
inline constexpr std::string_view kFullLine = R"(,"cost_missing":false,"addons":[],"optionals":[],"name_translations":{})";
inline constexpr std::string_view kTeller = "5e11e500-0000-4000-8000-000000000001";

inline json::Value j(std::string_view text) {
  auto v = json::parse(text);
  EXPECT_TRUE(v.has_value()) << text;
  return v ? std::move(*v) : json::Value();
}

class OrderActsFixture : public ledger_ops::test::LedgerOpsFixture {
 protected:
  // The signed-in teller's grants: the capabilities held, and those a manager may approve.
  void grant(std::vector<std::string> held, std::vector<std::string> ask_manager = {}) {
    core->session().update([&](session::SessionState& state) {
      state.authz = session::AuthzGrants{};
      state.authz->capabilities = std::move(held);
      state.authz->ask_manager = std::move(ask_manager);
    });
  }

  void SetUp() override {
    session::SessionState state;
    state.snapshot.user_id = std::string(kTeller);
    state.snapshot.branch_id = "11111111-1111-4111-8111-111111111111";
    state.snapshot.display_name = "Mona";
    velto::test::sign_in(*core, std::move(state));
    grant({"orders.void", "refunds.create", "customers.attach"});
    open_till(kActsTill, "open");
  }

  void open_till(std::string_view id, std::string_view status) {
    put(ledger::kTill, id,
        j(R"({"id":")" + std::string(id) + R"(","branch_id":"B1","teller_id":")" + std::string(kTeller) +
          R"(","status":")" + std::string(status) + R"(","opened_at":"2024-07-15T08:00:00Z","opening_cash":0})"));
    ASSERT_TRUE(store.kv_set("till:active_user", kTeller));
    ASSERT_TRUE(store.kv_set(till::device_till_key(kTeller), id));
  }

  void put(std::string_view type, std::string_view key, const json::Value& record,
           ledger::LedgerWriteOrigin origin = ledger::LedgerWriteOrigin::Local()) {
    auto locked = store.store_lock();
    auto tx = sqlite::Transaction::begin(locked.conn()).value();
    ASSERT_TRUE(ledger::ledger_upsert(ledger::ledger_conn(locked), type, key, record, origin));
    ASSERT_TRUE(tx.commit());
  }

  // A sale as the local order projection stores it under its local key.
  void sale(std::string_view key, std::string_view fields = R"("total_amount":1000)") {
    json::Value v = j(R"({"id":")" + std::string(key) + R"(","idempotency_key":")" + std::string(key) +
                      R"(","branch_id":"B1","till_id":")" + std::string(kActsTill) +
                      R"(","status":"completed","payment_method":"cash","created_at":"2024-07-15T09:00:00Z","items":[]})");
    const json::Value extra = j("{" + std::string(fields) + "}");
    for (const auto& [k, value] : *extra.as_object()) v.set(k, value);
    put(ledger::kOrder, key, v);
  }
  // The service accepted the sale: its answer carries the server id.
  void name_sale(std::string_view key, std::string_view server_id) {
    auto locked = store.store_lock();
    auto row = ledger::ledger_get(ledger::ledger_conn(locked), ledger::kOrder, key).value();
    ASSERT_TRUE(row);
    json::Value v = row->raw;
    v.set("id", std::string(server_id));
    auto tx = sqlite::Transaction::begin(locked.conn()).value();
    ASSERT_TRUE(ledger::ledger_upsert(ledger::ledger_conn(locked), ledger::kOrder, key, v,
                                      ledger::LedgerWriteOrigin::ServerAcked()));
    ASSERT_TRUE(tx.commit());
  }

  json::Value order_row(std::string_view key) {
    auto locked = store.store_lock();
    auto row = ledger::ledger_get(ledger::ledger_conn(locked), ledger::kOrder, key).value();
    return row ? row->raw : json::Value();
  }

  std::optional<store::OutboxEntry> item(std::string_view id) {
    auto locked = store.store_lock();
    auto st = locked.conn().prepare("SELECT " + std::string(store::OUTBOX_COLS) + " FROM outbox WHERE id=?1").value();
    EXPECT_TRUE(st.bind(1, id));
    return store::read_outbox_row(st).value();
  }

  // The payload of the first item whose payload holds `part`.
  std::optional<std::string> item_payload_with(std::string_view part) {
    auto locked = store.store_lock();
    return locked.conn()
        .query_optional<std::string>("SELECT payload FROM outbox WHERE instr(payload, ?1) > 0 ORDER BY seq LIMIT 1",
                                     part)
        .value();
  }

  std::int64_t count(std::string_view sql) {
    auto locked = store.store_lock();
    return locked.conn().query_one<std::int64_t>(sql).value();
  }

  // A manager's approval of `capability` up to `amount` / `percent` for `target`, given to the
  // signed-in teller by the PIN check as every approval is (the manager is stored on first use).
  api::ApprovalView approved(std::string capability, std::optional<std::int64_t> amount = std::nullopt,
                             std::optional<std::int64_t> percent = std::nullopt, std::string_view target = {}) {
    if (!manager_stored_) {
      velto::test::store_approval_staff(
          store, velto::test::kApprovalBranch,
          {{std::string(velto::test::kManagerId), "Manager", "4321",
            R"("capabilities":["orders.void","refunds.create","orders.discount.manual_percent"])"}});
      manager_stored_ = true;
    }
    rules::CapabilityRequest request;
    request.capability = std::move(capability);
    request.amount_minor = amount;
    request.percent_bps = percent;
    auto a = session::authorize_manager_approval(core->session(), store, "en", "4321", request, std::nullopt, target);
    EXPECT_TRUE(a) << a.error().display();
    return a.value_or(api::ApprovalView{});
  }

 private:
  bool manager_stored_ = false;

 protected:
  // Every row a command may write: outbox items, ledger orders and refunds, kv entries.
  std::int64_t written() {
    return count("SELECT (SELECT COUNT(*) FROM outbox) + (SELECT COUNT(*) FROM ledger_refunds) + "
                 "(SELECT COUNT(*) FROM ledger_orders WHERE status='voided')");
  }
};

// An approval of `capability` up to `amount` (none: no amount) made by hand, as no PIN check gave
// it: for the refusals.
inline api::ApprovalView approval(std::string id, std::string capability,
                                  std::optional<std::int64_t> amount = std::nullopt) {
  api::ApprovalView a;
  a.id = std::move(id);
  a.capability = std::move(capability);
  a.approver_id = "4a4a4a4a-0000-4000-8000-000000000001";
  a.approver_name = "Manager";
  a.amount_minor = amount;
  return a;
}

}  // namespace velto::checkout::test
