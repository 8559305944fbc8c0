// Tests only: a signed-in core of branch kBranch with the customer capabilities, and helpers that
// put customer rows and outbox items in its store and read them back.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/core_test_fixture.h"
#include "core/session/op_stamp.h"
#include "core/session/session.h"
#include "core/store/outbox.h"
#include "core/store/outbox_status_test_fixture.h"
#include "core/store/store.h"

namespace velto::customers::test {

// The session and put_row share this branch, so rows a test adds belong to the branch it is signed
// in to.
inline constexpr std::string_view kBranch = "b1";
// Both ids are well-formed UUIDs, as code that parses a customer id with Uuid::parse requires.
inline constexpr std::string_view kCustomerA = "0b6c7a39-3e57-4f1e-9a55-3c2a3c4d5e6f";
inline constexpr std::string_view kCustomerB = "7d1f2a3b-4c5d-4e6f-8a9b-0c1d2e3f4a5b";

class CustomerFixture : public velto::test::CoreFixture {
 protected:
  // Tests begin online with these capabilities; one that needs fewer, or needs to be offline,
  // calls sign_in_with again.
  void SetUp() override { sign_in_with({"customers.create", "customers.view", "customers.attach"}); }

  void sign_in_with(std::vector<std::string> capabilities, bool online = true) {
    session::SessionState s;
    s.snapshot.user_id = "u1";
    s.snapshot.branch_id = std::string(kBranch);
    s.snapshot.online = online;
    s.authz = session::AuthzGrants{.capabilities = std::move(capabilities)};
    velto::test::sign_in(*core, std::move(s));
  }

  store::Store& st() { return core->store(); }
  // Names the same user as the session above.
  session::OpStamp stamp() const { return {"u1", 0}; }

  // Writes the table directly, with `data` stored as given, so a test can also store text that is
  // not a valid customer. The seq is the same for each row. A failed ASSERT ends this helper, not
  // the calling test.
  void put_row(std::string_view id, std::string_view data) {
    auto locked = st().store_lock();
    ASSERT_TRUE(locked.conn().execute("INSERT INTO sync_rows(type,id,branch_id,seq,data) VALUES('customer',?1,?2,1,?3)",
                                      id, kBranch, data));
  }

  // Queues an item `id` and leaves it in `status`; its seq.
  std::int64_t put_item(const std::string& id, std::string_view status = "pending",
                        std::string_view op_type = "create_order") {
    auto locked = st().store_lock();
    // The id doubles as the idempotency key, so distinct ids give distinct keys.
    const auto seq = store::outbox_insert(locked, store::NewOutboxEntry{.id = id,
                                                                        .op_type = std::string(op_type),
                                                                        .idempotency_key = id,
                                                                        .payload = "{}",
                                                                        .event_at = "2025-01-01T00:00:00Z"})
                         .value();
    // The status is set in a second step under the same lock, after the insert has given the seq.
    EXPECT_TRUE(store::put_outbox_status(locked.conn(), seq, status));
    return seq;
  }

  std::vector<store::OutboxEntry> items_with_prefix(std::string_view prefix) {
    // The prefix is compared as text through substr, not LIKE, so "_" and "%" in it match only
    // themselves. Items come back in queue order.
    auto locked = st().store_lock();
    auto st = locked.conn().prepare(std::string("SELECT ") + std::string(store::OUTBOX_COLS) +
                                    " FROM outbox WHERE substr(id,1,length(?1))=?1 ORDER BY seq");
    EXPECT_TRUE(st);
    EXPECT_TRUE(st->bind(1, prefix));
    std::vector<store::OutboxEntry> out;
    while (auto row = store::read_outbox_row(*st).value()) out.push_back(std::move(*row));
    return out;
  }

  // None when the key has no entry, which tests can tell apart from an empty value.
  std::optional<std::string> kv(std::string_view key) { return st().kv_get(key).value(); }
};

}  // namespace velto::customers::test
