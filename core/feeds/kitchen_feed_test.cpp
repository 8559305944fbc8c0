#include "core/feeds/kitchen_feed.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <thread>

#include "core/feeds/feeds_test_fixture.h"
#include "core/print/kitchen_ids.h"
#include "testing/kill_child.h"

namespace velto::feeds {
namespace {

constexpr std::string_view kEarly = "a1000000-0000-4000-8000-000000000001";  // 10:00Z written at +02:00
constexpr std::string_view kLate = "a1000000-0000-4000-8000-000000000002";   // 10:30Z written at +00:00
constexpr std::string_view kClosed = "a1000000-0000-4000-8000-000000000003";
constexpr std::string_view kVoided = "a1000000-0000-4000-8000-000000000004";
constexpr std::string_view kPeer = "a1000000-0000-4000-8000-000000000005";
constexpr std::string_view kStationA = "5a000000-0000-4000-8000-00000000000a";
constexpr std::string_view kStationB = "5a000000-0000-4000-8000-00000000000b";

std::string kitchen_line(std::string_view id, std::string_view station, bool bumped,
                         std::string_view line = R"({"name":"Tea","size_label":" ONE_size ","modifiers":["hot",3]})") {
  return R"({"bumped":)" + std::string(bumped ? "true" : "false") + R"(,"id":")" + std::string(id) +
         R"(","line":)" + std::string(line) + R"(,"qty":2,"station_id":")" + std::string(station) +
         R"(","station_name":"Bar"})";
}

std::string kitchen_row(std::string_view id, std::string_view created_at, std::string_view lines,
                        std::string_view status = "firing", std::string_view closed_at = "null") {
  return R"({"branch_id":")" + std::string(test::kBranch) + R"(","closed_at":)" + std::string(closed_at) +
         R"(,"created_at":")" + std::string(created_at) + R"(","id":")" + std::string(id) + R"(","items":[)" +
         std::string(lines) +
         R"(],"kitchen_ref":"K-7","round_number":1,"source_id":"b1000000-0000-4000-8000-000000000001",)"
         R"("source_type":"open_ticket","status":")" +
         std::string(status) + R"("})";
}

// The n-th line of a ticket: the ticket's id with its first digit replaced by n.
std::string line_id(std::string_view ticket, int n) {
  std::string id(ticket);
  id[0] = static_cast<char>('0' + n);
  return id;
}

tables::KdsTicketView lan_ticket(std::string_view id, std::string_view created_at, std::string status = "firing") {
  tables::KdsTicketView t;
  t.id = std::string(id);
  t.round_number = 1;
  t.source_type = "open_ticket";
  t.status = std::move(status);
  t.created_at = std::string(created_at);
  tables::KdsLineView line;
  line.id = std::string(id) + ":0";
  line.name = "شاي";
  line.qty = 1;
  t.items.push_back(line);
  return t;
}

std::vector<std::string> ids_of(const std::vector<tables::KdsTicketView>& board) {
  std::vector<std::string> ids;
  for (const auto& t : board) ids.push_back(t.id);
  return ids;
}

class KitchenFeed : public test::FeedsFixture {
 protected:
  void seed() {
    put_row("kitchen_ticket", kLate,
            kitchen_row(kLate, "2026-03-01T10:30:00Z",
                        kitchen_line(line_id(kLate, 1), kStationA, false) + "," +
                            kitchen_line(line_id(kLate, 2), kStationB, false, "null")));
    put_row("kitchen_ticket", kEarly,
            kitchen_row(kEarly, "2026-03-01T12:00:00.5+02:00", kitchen_line(line_id(kEarly, 1), kStationB, true)));
    put_row("kitchen_ticket", kClosed,
            kitchen_row(kClosed, "2026-03-01T09:00:00Z", kitchen_line(line_id(kClosed, 1), kStationA, false), "firing",
                        R"("2026-03-01T09:30:00Z")"));
    put_row("kitchen_ticket", kVoided,
            kitchen_row(kVoided, "2026-03-01T09:00:00Z", kitchen_line(line_id(kVoided, 1), kStationA, false),
                        "voided"));
    const std::vector<tables::KdsTicketView> cache{lan_ticket(kEarly, "2026-03-01T10:00:00Z"),
                                                   lan_ticket(kPeer, "2026-03-01T10:15:00Z"),
                                                   lan_ticket("a1000000-0000-4000-8000-0000000000ff",
                                                              "2026-03-01T08:00:00Z", "voided")};
    ASSERT_TRUE(tables::write_lan_kitchen_cache(*store, cache));
  }

  std::vector<tables::KdsTicketView> board(std::optional<std::string> station = std::nullopt) {
    auto read = read_kitchen_tickets(*store, session, station, "en");
    EXPECT_TRUE(read) << read.error().display();
    return read ? *read : std::vector<tables::KdsTicketView>{};
  }
};

TEST_F(KitchenFeed, SyncedPeerAndQueuedSourcesMakeOneBoardOrderedByInstant) {
  sign_in();
  seed();
  auto all = board();
  // Closed and voided tickets hidden; the peer's copy of a synced ticket listed once; the +02:00
  // ticket (10:00Z) before the +00:00 one (10:30Z), the peer's (10:15Z) between them.
  EXPECT_EQ(ids_of(all), (std::vector<std::string>{std::string(kEarly), std::string(kPeer), std::string(kLate)}));
  EXPECT_EQ(all[0].created_at, "2026-03-01T12:00:00.500+02:00");
  EXPECT_EQ(all[2].created_at, "2026-03-01T10:30:00+00:00");
  const tables::KdsLineView& tea = all[2].items[0];
  EXPECT_EQ(tea.name, "Tea");
  EXPECT_EQ(tea.size_label, std::nullopt);
  EXPECT_EQ(tea.modifiers, std::vector<std::string>{"hot"});
  EXPECT_EQ(tea.station_id, std::string(kStationA));
  EXPECT_EQ(all[2].items[1].name, "Item");
  // The synced copy pruned the peer's from the cache; the voided peer ticket stays there unshown.
  const auto cache = tables::read_lan_kitchen_cache(*store);
  ASSERT_EQ(cache.size(), 2u);
  EXPECT_EQ(cache[0].id, kPeer);

  // A station shows the tickets with an unbumped line of it, and every peer ticket.
  EXPECT_EQ(ids_of(board(std::string(kStationB))),
            (std::vector<std::string>{std::string(kPeer), std::string(kLate)}));
  EXPECT_EQ(board(std::string("not a station")).size(), 3u);
}

// A synced line reads in the board's language from the names its record carries, as a bill line
// does; a line without them, or in a language they lack, keeps its plain name.
TEST_F(KitchenFeed, SyncedLinesAreNamedInTheBoardsLanguage) {
  sign_in();
  const std::string tea = R"({"name":"Tea","name_translations":{"ar":"شاي"}})";
  put_row("kitchen_ticket", kLate,
          kitchen_row(kLate, "2026-03-01T10:30:00Z",
                      kitchen_line(line_id(kLate, 1), kStationA, false, tea) + "," +
                          kitchen_line(line_id(kLate, 2), kStationA, false, R"({"name":"Water"})") + "," +
                          kitchen_line(line_id(kLate, 3), kStationA, false, R"({"name_translations":{"ar":"قهوة"}})")));
  struct Case {
    std::string_view locale;
    std::vector<std::string> names;
  };
  for (const Case& c : {Case{"ar", {"شاي", "Water", "قهوة"}}, Case{"ar_EG", {"شاي", "Water", "قهوة"}},
                        Case{"en", {"Tea", "Water", "Item"}}, Case{"fr", {"Tea", "Water", "Item"}}}) {
    SCOPED_TRACE(std::string(c.locale));
    auto read = read_kitchen_tickets(*store, session, std::nullopt, c.locale);
    ASSERT_TRUE(read) << read.error().display();
    ASSERT_EQ(read->size(), 1u);
    std::vector<std::string> names;
    for (const tables::KdsLineView& line : read->front().items) names.push_back(line.name);
    EXPECT_EQ(names, c.names);
  }
}

// A synced line's add-ons and optional fields read in the board's language from the catalog's
// records of those names, as the line does from its own; a modifier the catalog lacks or names in
// no other language, and any in a language the record lacks, keeps its plain text.
TEST_F(KitchenFeed, SyncedModifiersAreNamedInTheBoardsLanguageFromTheCatalog) {
  sign_in();
  ASSERT_TRUE(store->kv_set("catalog:addons",
                            R"([{"id":"ad000000-0000-4000-8000-000000000001","name":"Oat milk",)"
                            R"("name_translations":{"ar":"لبن الشوفان","en":"Oat milk"},"addon_type":"milk","default_price":1500,"is_active":true},)"
                            R"({"id":"ad000000-0000-4000-8000-000000000002","name":"Ice","addon_type":"extra","default_price":0,"is_active":true}])"));
  ASSERT_TRUE(store->kv_set("catalog:menu_items",
                            R"([{"id":"1e000000-0000-4000-8000-000000000001","name":"Toast","category_id":"ca000000-0000-4000-8000-000000000001",)"
                            R"("base_price":3000,"is_active":true,"optional_fields":[{"id":"0f000000-0000-4000-8000-000000000001",)"
                            R"("name":"No butter","name_translations":{"ar":"بدون زبدة"},"price":0,"is_active":true}]}])"));
  put_row("kitchen_ticket", kLate,
          kitchen_row(kLate, "2026-03-01T10:30:00Z",
                      kitchen_line(line_id(kLate, 1), kStationA, false,
                                   R"({"name":"Latte","modifiers":["Oat milk","Ice","Extra hot","No butter"]})")));
  struct Case {
    std::string_view locale;
    std::vector<std::string> modifiers;
  };
  for (const Case& c : {Case{"ar", {"لبن الشوفان", "Ice", "Extra hot", "بدون زبدة"}},
                        Case{"ar_EG", {"لبن الشوفان", "Ice", "Extra hot", "بدون زبدة"}},
                        Case{"en", {"Oat milk", "Ice", "Extra hot", "No butter"}},
                        Case{"fr", {"Oat milk", "Ice", "Extra hot", "No butter"}}}) {
    SCOPED_TRACE(std::string(c.locale));
    auto read = read_kitchen_tickets(*store, session, std::nullopt, c.locale);
    ASSERT_TRUE(read) << read.error().display();
    ASSERT_EQ(read->size(), 1u);
    ASSERT_EQ(read->front().items.size(), 1u);
    EXPECT_EQ(read->front().items[0].modifiers, c.modifiers);
  }
}

TEST_F(KitchenFeed, QueuedBumpsSetLinesAndAFullyBumpedTicketGoesLast) {
  sign_in();
  seed();
  auto bump = [&](std::string id, std::string_view op, std::string_view line) {
    queue(std::move(id), std::string(op), R"({"item_id":")" + std::string(line) + R"("})");
  };
  bump("b1", "bump_kitchen", line_id(kLate, 1));
  bump("b2", "unbump_kitchen", line_id(kLate, 1));
  bump("b3", "bump_kitchen", line_id(kEarly, 1));
  bump("b4", "bump_kitchen", std::string(kPeer) + ":0");
  queue("b5", "bump_kitchen", "not json");
  auto all = board();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].id, kLate);
  EXPECT_EQ(all[0].status, "firing");
  EXPECT_FALSE(all[0].items[0].bumped) << "bump then unbump leaves the line not bumped";
  // Both ready tickets after it, by instant among themselves.
  EXPECT_EQ(all[1].id, kEarly);
  EXPECT_EQ(all[1].status, "ready");
  EXPECT_EQ(all[2].id, kPeer);
  EXPECT_EQ(all[2].status, "ready");
}

// A bill's line voided reaches its kitchen line: the service's word on the order line, a void
// queued here (a dead one too: the service has not taken it back) or a peer's mirrored one, each
// named by the bill line the kitchen line cooks. The ticket then asks only for what is left: ready
// once the rest is bumped, gone once nothing is left to cook. An acknowledged void (taken back by
// the service) and a void of another bill's line change nothing.
TEST_F(KitchenFeed, VoidedBillLinesAreStruckOnTheirKitchenTicket) {
  sign_in();
  const auto cooks = [](std::string_view bill_line, std::string_view extra = "") {
    return R"({"name":"Tea","line_id":")" + std::string(bill_line) + "\"" + std::string(extra) + "}";
  };
  // kLate: four lines; the first voided by the service, the second queued here, the third by a
  // peer, the fourth left to cook. kEarly: one line, voided here.
  put_row("kitchen_ticket", kLate,
          kitchen_row(kLate, "2026-03-01T10:30:00Z",
                      kitchen_line(line_id(kLate, 1), kStationA, false, cooks("bill-line-1", R"(,"voided":true)")) + "," +
                          kitchen_line(line_id(kLate, 2), kStationA, false, cooks("bill-line-2")) + "," +
                          kitchen_line(line_id(kLate, 3), kStationA, false, cooks("bill-line-3")) + "," +
                          kitchen_line(line_id(kLate, 4), kStationA, false, cooks("bill-line-4"))));
  put_row("kitchen_ticket", kEarly,
          kitchen_row(kEarly, "2026-03-01T10:00:00Z", kitchen_line(line_id(kEarly, 1), kStationA, false, cooks("bill-line-5"))));
  const auto void_of = [](std::string_view bill_line) {
    return R"({"item_id":")" + std::string(bill_line) + R"(","request":{},"ticket_id":"b1000000-0000-4000-8000-000000000001"})";
  };
  queue("bill-line-2:void_line", "void_ticket_line", void_of("bill-line-2"), "dead");
  queue("peer-void", "lan_mirror",
        R"({"item_id":"bill-line-3","op":"void_ticket_line","ticket_id":"b1000000-0000-4000-8000-000000000001"})");
  queue("bill-line-4:void_line", "void_ticket_line", void_of("bill-line-4"), "acked");
  queue("bill-line-5:void_line", "void_ticket_line", void_of("bill-line-5"));

  auto all = board();
  ASSERT_EQ(ids_of(all), std::vector<std::string>{std::string(kLate)}) << "a ticket with nothing left to cook leaves";
  std::vector<bool> voided;
  for (const tables::KdsLineView& line : all[0].items) voided.push_back(line.voided);
  EXPECT_EQ(voided, (std::vector<bool>{true, true, true, false}));
  EXPECT_EQ(all[0].status, "firing");

  // The one line left, bumped: the ticket is ready although its voided lines never were.
  queue("b1", "bump_kitchen", R"({"item_id":")" + line_id(kLate, 4) + R"("})");
  all = board();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].status, "ready");
}

// A peer's copy of a ticket gives way to the synced one whatever became of it: one the service
// closed (its bill charged), voided or that only another station's board shows does not live on
// from the copy, and the copy leaves the cache.
// A bill settled or voided here (or by a peer, mirrored here) and not yet back from the pull takes
// its rounds off the board, synced or a peer's LAN copy, its first round and a round queued here
// alike; another bill's tickets stay, as does a bill whose settle has already been acknowledged.
TEST_F(KitchenFeed, ABillSettledOrVoidedHereLeavesTheBoardBeforeTheServiceClosesIt) {
  sign_in();
  const auto bill = [](int n) { return "b" + std::to_string(n) + "000000-0000-4000-8000-00000000000" + std::to_string(n); };
  const auto synced_of = [&](int n) {
    std::string row = kitchen_row(line_id(kLate, n), "2026-03-01T10:30:00Z", kitchen_line(line_id(kEarly, n), kStationA, false));
    const std::string from = R"("source_id":"b1000000-0000-4000-8000-000000000001")";
    row.replace(row.find(from), from.size(), R"("source_id":")" + bill(n) + R"(")");
    put_row("kitchen_ticket", line_id(kLate, n), row);
    return line_id(kLate, n);
  };
  const std::string settled_here = synced_of(1);
  const std::string settled_by_peer = synced_of(2);
  const std::string voided_here = synced_of(3);
  const std::string untouched = synced_of(4);
  const std::string acknowledged = synced_of(5);
  queue("settle-1", "settle_open_ticket", R"({"ticket_id":")" + bill(1) + R"("})");
  queue("peer-settle", "lan_mirror", R"({"op":"settle_open_ticket","ticket_id":")" + bill(2) + R"("})");
  queue("void-3", "void_open_ticket", R"({"ticket_id":")" + bill(3) + R"("})");
  queue("settle-5", "settle_open_ticket", R"({"ticket_id":")" + bill(5) + R"("})", "acked");
  // Bill 6 is known only from a peer: its first round and a round queued here, then settled here.
  const std::string round6 = "c6000000-0000-4000-8000-000000000006";
  queue("round-6", "ticket_add_round",
        R"({"request":{"items":[{"quantity":1,"unit_price":100}]},"round_id":")" + round6 + R"(","ticket_id":")" + bill(6) + R"("})");
  queue("settle-6", "settle_open_ticket", R"({"ticket_id":")" + bill(6) + R"("})");
  const std::string first6 = *print::kitchen_uuid(bill(6));
  const std::string added6 = *print::kitchen_uuid(round6);
  const std::vector<tables::KdsTicketView> cache{lan_ticket(first6, "2026-03-01T10:00:00Z"),
                                                 lan_ticket(added6, "2026-03-01T10:05:00Z"),
                                                 lan_ticket(kPeer, "2026-03-01T10:15:00Z")};
  ASSERT_TRUE(tables::write_lan_kitchen_cache(*store, cache));
  EXPECT_EQ(ids_of(board()), (std::vector<std::string>{std::string(kPeer), untouched, acknowledged}))
      << "settled here " << settled_here << ", by a peer " << settled_by_peer << ", voided here " << voided_here;
}

TEST_F(KitchenFeed, APeersCopyOfATicketTheServiceClosedLeavesTheBoardAndTheCache) {
  sign_in();
  seed();
  const std::vector<tables::KdsTicketView> cache{lan_ticket(kClosed, "2026-03-01T09:00:00Z"),
                                                 lan_ticket(kVoided, "2026-03-01T09:00:00Z"),
                                                 lan_ticket(kEarly, "2026-03-01T10:00:00Z"),
                                                 lan_ticket(kPeer, "2026-03-01T10:15:00Z")};
  ASSERT_TRUE(tables::write_lan_kitchen_cache(*store, cache));
  // kEarly's one line is bumped and of station B: station A's board does not hold it.
  EXPECT_EQ(ids_of(board(std::string(kStationA))), (std::vector<std::string>{std::string(kPeer), std::string(kLate)}));
  EXPECT_EQ(ids_of(tables::read_lan_kitchen_cache(*store)), std::vector<std::string>{std::string(kPeer)});
  EXPECT_EQ(ids_of(board()), (std::vector<std::string>{std::string(kEarly), std::string(kPeer), std::string(kLate)}));
}

TEST_F(KitchenFeed, NoSessionIsNotSignedIn) {
  auto read = read_kitchen_tickets(*store, session, std::nullopt, "en");
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().display(), "auth required: not signed in");
}

// The prune is one transaction: a peer's ticket appended while boards are read is never lost.
TEST_F(KitchenFeed, APeersTicketWrittenDuringBoardReadsSurvives) {
  sign_in();
  seed();
  constexpr int kPeers = 150;
  std::thread peer([&] {
    for (int i = 0; i < kPeers; ++i) {
      auto locked = store->store_lock();
      auto cache = tables::read_lan_kitchen_cache(locked);
      cache.push_back(lan_ticket("peer-" + std::to_string(i), "2026-03-01T11:00:00Z"));
      ASSERT_TRUE(tables::write_lan_kitchen_cache(locked, cache, "2026-03-01T11:00:00Z"));
    }
  });
  for (int i = 0; i < kPeers; ++i) {
    // Each read finds the synced ticket's copy again and prunes it.
    {
      auto locked = store->store_lock();
      auto cache = tables::read_lan_kitchen_cache(locked);
      cache.push_back(lan_ticket(kEarly, "2026-03-01T10:00:00Z"));
      ASSERT_TRUE(tables::write_lan_kitchen_cache(locked, cache, "2026-03-01T11:00:00Z"));
    }
    board();
  }
  peer.join();
  board();
  const auto cache = tables::read_lan_kitchen_cache(*store);
  EXPECT_EQ(cache.size(), 2u + kPeers);
}

// The prune failed by the store at each statement, and killed inside its transaction: the cache
// is the one before or the pruned one, never a third.
TEST_F(KitchenFeed, APruneFailedOrKilledAtAnyPointLeavesTheCacheWhole) {
  sign_in();
  seed();
  const std::string before = kv("cache:kds:lan");
  std::vector<std::string> left;
  // The prune's transaction is the board's second hold of the store lock.
  for (std::uint32_t budget = 0; budget < 10000; ++budget) {
    SCOPED_TRACE("budget " + std::to_string(budget));
    store->arm_fault(store::StoreFaultMode::interrupt, 1, budget);
    (void)read_kitchen_tickets(*store, session, std::nullopt, "en");
    reopen();
    left = ids_of(tables::read_lan_kitchen_cache(*store));
    if (kv("cache:kds:lan") != before) break;
  }
  EXPECT_EQ(left, (std::vector<std::string>{std::string(kPeer), "a1000000-0000-4000-8000-0000000000ff"}));

  ASSERT_TRUE(store->kv_set("cache:kds:lan", before));
  store.reset();
  std::shared_ptr<store::Store> own;
  ASSERT_TRUE(velto::test::run_child_and_kill(
      [&]() -> sqlite3* {
        auto opened = schema::open_store(path, clock);
        if (!opened) return nullptr;
        own = *opened;
        return own->store_lock().conn().raw();
      },
      "kv", true, [&] { return read_kitchen_tickets(*own, session, std::nullopt, "en").has_value(); }));
  reopen();
  EXPECT_EQ(kv("cache:kds:lan"), before);
}

}  // namespace
}  // namespace velto::feeds
