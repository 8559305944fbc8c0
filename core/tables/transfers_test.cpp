/*
 * Exercises table transfers against a local store: merging server pages into a mirror of
 * transfers, creating, cancelling and fulfilling one, and listing the waiting ones. Tests seed the
 * mirror, held orders or tables, call one of the operations, then read the store back. The mirror
 * is one JSON list under a single key, and its order matters to several checks. Commands meant for
 * the server collect in an outbox, so tests compare both the local change and the queued items.
 */
#include "core/tables/transfers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/models/floor_commands.h"
#include "core/store/outbox.h"
#include "core/tables/tables_test_fixture.h"

namespace velto::tables {
namespace {

using test::held;
using test::table;

// Leaves the origin table and target section untouched, so tests set those themselves. The
// creation time is fixed, which makes entries tie when sorted by time unless a test changes it.
TransferWire mirror_entry(std::string id, std::string status, std::optional<std::string> target_table = std::nullopt,
                      std::string occupant = "H1") {
  TransferWire t;
  t.id = std::move(id);
  t.branch_id = "b1";
  t.occupant_kind = "held_order";
  t.occupant_id = std::move(occupant);
  t.target_table_id = std::move(target_table);
  t.status = std::move(status);
  t.created_at = "2026-03-01T10:00:00Z";
  return t;
}

// Pastes the server time in unescaped, so it must hold no quote or backslash; the transfers go
// through the real serializer.
std::string page(std::string server_time, const std::vector<TransferWire>& transfers) {
  return R"({"server_time":")" + server_time + R"(","transfers":)" + json::to_json(transfers) + "}";
}

class Transfers : public test::TablesFixture {
 protected:
  FloorActor actor = test::test_actor();
  // Replaces the whole mirror without queueing a command or moving the cursor. It also skips the
  // one-waiting-transfer-per-party check, so several entries may share H1. A failed ASSERT here
  // returns from this helper only, not from the calling test.
  void seed_mirror(const std::vector<TransferWire>& list) {
    ASSERT_TRUE(store->kv_set("transfers:mirror", json::to_json(list)));
  }
  std::vector<TransferWire> mirror() { return load_transfer_mirror(*store).value(); }
  // Keeps mirror order, so comparing against this list checks positions as well as membership. The
  // mirror is read from the store again on each call.
  std::vector<std::string> ids() {
    std::vector<std::string> out;
    for (const auto& t : mirror()) out.push_back(t.id);
    return out;
  }
};

TEST_F(Transfers, AFullPageKeepsTheServersWaitingOnesAndThoseQueuedHere) {
  TransferWire x = mirror_entry("X", "cancelled");
  seed_mirror({mirror_entry("OLD", "waiting"), x});
  // The last argument names ids still queued locally. OLD is neither on the full page nor queued,
  // so it goes; B is dropped as fulfilled; X is queued, so its local entry survives and stays
  // first.
  ASSERT_TRUE(merge_transfers_page(*store,
                                   page("T1", {mirror_entry("A", "waiting"), mirror_entry("B", "fulfilled"),
                                               mirror_entry("C", "waiting"), mirror_entry("X", "waiting")}),
                                   true, {"X"}));
  EXPECT_EQ(ids(), (std::vector<std::string>{"X", "A", "C"}));
  EXPECT_EQ(mirror()[0].status, "cancelled");  // the local X, not the page's
  EXPECT_EQ(kv("transfers:cursor"), "T1");

  // A partial page: named ids replaced or dropped, new waiting ones appended, the rest kept.
  ASSERT_TRUE(merge_transfers_page(*store,
                                   page("T2", {mirror_entry("A", "fulfilled"), mirror_entry("D", "waiting"),
                                               mirror_entry("E", "waiting"), mirror_entry("E", "cancelled")}),
                                   false, {}));
  // A goes because the page says it is fulfilled. E is listed twice and its later, cancelled entry
  // wins, so it never joins. X stays although no id is passed as queued now, because a partial
  // page leaves entries it doesn't name alone.
  EXPECT_EQ(ids(), (std::vector<std::string>{"X", "C", "D"}));
  EXPECT_EQ(kv("transfers:cursor"), "T2");
}

TEST_F(Transfers, APageThatDoesNotReadChangesNothing) {
  seed_mirror({mirror_entry("A", "waiting")});
  // Three ways to be unreadable: no server time, a trailing character after valid JSON, and a
  // repeated key. Each must be rejected before either the mirror or the cursor is written.
  for (std::string bad : {std::string(R"({"transfers":[]})"), page("T", {}) + "x",
                          std::string(R"({"server_time":"T","server_time":"U","transfers":[]})")}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(merge_transfers_page(*store, bad, true, {}));
    EXPECT_EQ(ids(), (std::vector<std::string>{"A"}));
    EXPECT_EQ(kv("transfers:cursor"), "<none>");
  }
}

TEST_F(Transfers, CreatingOneQueuesItsCommandAndRefusesASecondForTheSameParty) {
  seed_held({held("H1", "held", "T1")});
  // The third and fourth fields are the target section and the target table; with both empty the
  // request is refused.
  auto none = create_table_transfer(*store, actor, "b1", NewTransfer{"held_order", "H1", {}, {}, "note"});
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().display(), "invalid: target: a transfer needs a target section or table");

  auto id = create_table_transfer(*store, actor, "b1", NewTransfer{"held_order", "H1", {}, "T2", {}});
  ASSERT_TRUE(id);
  ASSERT_EQ(mirror().size(), 1u);
  // The caller never passes an origin: T1 comes from the held order's own table.
  EXPECT_EQ(mirror()[0].from_table_id, "T1");
  auto items = outbox();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].id, "transfer:" + *id);
  // The payload is compared as exact text, so key order and the explicit nulls for unset fields
  // are part of what is checked.
  EXPECT_EQ(items[0].payload, R"({"transfer_id":")" + *id + R"(","request":{"branch_id":"b1","id":")" + *id +
                                  R"(","note":null,"occupant_id":"H1","occupant_kind":"held_order",)"
                                  R"("target_section_id":null,"target_table_id":"T2"}})");
  EXPECT_EQ(queued_table_transfers(*store), (std::vector<std::string>{*id}));

  // Asking for a section instead of a table makes no difference: the check is on the party, and a
  // refusal adds neither a mirror entry nor a command.
  auto again = create_table_transfer(*store, actor, "b1", NewTransfer{"held_order", "H1", "S1", {}, {}});
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().display(), "invalid: transfer: this party already has a waiting transfer");
  EXPECT_EQ(mirror().size(), 1u);
  EXPECT_EQ(outbox().size(), 1u);

  // Cancelled, the party may ask again; a cancel of an unknown id is still queued.
  ASSERT_TRUE(cancel_table_transfer(*store, actor, *id));
  ASSERT_TRUE(cancel_table_transfer(*store, actor, "nope"));
  EXPECT_EQ(mirror()[0].status, "cancelled");
  EXPECT_TRUE(create_table_transfer(*store, actor, "b1", NewTransfer{"held_order", "H1", {}, "T3", {}}));
  items = outbox();
  // Two creates and two cancels, in call order, so index 1 is the cancel of the first transfer.
  ASSERT_EQ(items.size(), 4u);
  EXPECT_TRUE(items[1].id.starts_with("transfer-cancel:" + *id + ":"));
  EXPECT_EQ(items[1].payload, R"({"transfer_id":")" + *id + R"(","request":{}})");
}

TEST_F(Transfers, FulfillingSeatsTheHeldOrderAndMovesItsTableHold) {
  TableWire t3 = table("T3");
  t3.section_id = "S1";
  seed_tables({table("T1", "seated"), table("T2"), t3});
  seed_held({held("H1", "held", "T1")});
  TransferWire by_section = mirror_entry("Y", "waiting");
  by_section.target_section_id = "S1";
  // X and Z both want T2, so only Z's status can explain its refusal there. Y names a section and
  // no table, and of the seeded tables only T3 is given S1.
  seed_mirror({mirror_entry("X", "waiting", "T2"), by_section, mirror_entry("Z", "cancelled", "T2")});

  for (const auto& [id, table_id, detail] : std::vector<std::tuple<std::string, std::string, std::string>>{
           {"nope", "T2", "invalid: transfer: transfer not found"},
           {"Z", "T2", "invalid: transfer: transfer is already cancelled"},
           {"X", "T3", "invalid: table_id: the party asked for a different table"},
           {"Y", "T2", "invalid: table_id: table is not in the section the party asked for"}}) {
    auto r = fulfill_transfer(*store, actor, id, table_id);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), detail);
  }
  // None of the four refusals may leave a command behind.
  EXPECT_TRUE(outbox().empty());

  ASSERT_TRUE(fulfill_transfer(*store, actor, "X", "T2"));
  EXPECT_EQ(mirror()[0].status, "fulfilled");
  EXPECT_EQ(mirror()[1].status, "waiting");  // another table's section
  EXPECT_EQ(held_list()[0].table_id, "T2");
  EXPECT_EQ(tables()[0].status, "free");
  EXPECT_EQ(tables()[1].status, "seated");
  auto items = outbox();
  // One call queues three commands in this order: the fulfilment, the release of T1, then the hold
  // on T2. The local tables change to match, T1 to free and T2 to seated.
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].op_type, "fulfill_table_transfer");
  EXPECT_EQ(items[0].payload, R"({"transfer_id":"X","request":{"table_id":"T2"}})");
  EXPECT_EQ(items[1].op_type, "release_table");
  EXPECT_EQ(items[2].op_type, "hold_table");
  // A fulfilled one again writes nothing but is still told to the server.
  ASSERT_TRUE(fulfill_transfer(*store, actor, "X", "T2"));
}

TEST_F(Transfers, TheQueueShowsWaitingOnesByTimeWithTheirLabels) {
  seed_tables({table("T1"), table("T2")});
  ASSERT_TRUE(store->kv_set("floor:sections", R"([{"id":"S1","name":"Patio"}])"));
  cart::HeldWire unnamed = held("H2", "held");
  unnamed.name = "";
  seed_held({held("H1", "held"), unnamed});
  TransferWire late = mirror_entry("L", "waiting", "T2");
  late.created_at = "2026-03-01T11:00:00Z";
  late.from_table_id = "T1";
  TransferWire early = mirror_entry("E", "waiting", std::nullopt, "H2");
  early.target_section_id = "S1";
  // Neither H3 nor T9 is seeded, so this entry checks that a missing table gives an empty label
  // rather than dropping the row or failing the view.
  TransferWire same = mirror_entry("S", "waiting", "T9", "H3");
  seed_mirror({late, early, mirror_entry("F", "fulfilled", "T1"), same});
  auto view = transfer_queue_view(*store).value();
  // F is fulfilled and left out. E and S share 10:00 and L is at 11:00, so the mirror order L, E,
  // S becomes E, S, L.
  ASSERT_EQ(view.size(), 3u);
  EXPECT_EQ(view[0].id, "E");
  EXPECT_EQ(view[0].occupant_label, std::nullopt);  // its order has an empty name
  EXPECT_EQ(view[0].target_section_name, "Patio");
  EXPECT_EQ(view[1].id, "S");                        // equal times keep mirror order
  EXPECT_EQ(view[1].target_table_label, std::nullopt);
  EXPECT_EQ(view[2].occupant_label, "Bill H1");
  EXPECT_EQ(view[2].from_table_label, "Table T1");
  EXPECT_EQ(view[2].target_table_label, "Table T2");
}

}  // namespace
}  // namespace velto::tables
