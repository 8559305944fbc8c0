#include "core/feeds/kitchen_feed.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <thread>

#include "core/feeds/feeds_test_fixture.h"
#include "core/menu/menu_slot.h"
#include "core/menu/shared_menu.h"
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

// The menu the board names its lines from: the stored catalog, built in the board's language as
// the core builds it. Its ids: an espresso with a double shot, oat milk, and a breakfast combo of
// toast and tea, each named in English and in Arabic.
constexpr std::string_view kEspresso = "1e000000-0000-4000-8000-0000000000e5";
constexpr std::string_view kDoubleShot = "0f000000-0000-4000-8000-0000000000d5";
constexpr std::string_view kOatMilk = "ad000000-0000-4000-8000-0000000000a1";
constexpr std::string_view kBreakfast = "1e000000-0000-4000-8000-0000000000bf";
constexpr std::string_view kToast = "1e000000-0000-4000-8000-00000000007a";
constexpr std::string_view kTea = "1e000000-0000-4000-8000-0000000000ea";

class KitchenFeedNaming : public KitchenFeed {
 protected:
  void store_catalog() {
    const auto item = [](std::string_view id, std::string_view en, std::string_view ar, std::string_view extra = "") {
      return R"({"id":")" + std::string(id) + R"(","name":")" + std::string(en) + R"(","name_translations":{"ar":")" +
             std::string(ar) + R"(","en":")" + std::string(en) + R"("},"base_price":4500,"is_active":true)" +
             std::string(extra) + "}";
    };
    const std::string double_shot = R"(,"optional_fields":[{"id":")" + std::string(kDoubleShot) +
                                    R"(","name":"Double shot","name_translations":{"ar":"جرعة مزدوجة"},"price":0,"is_active":true}])";
    ASSERT_TRUE(store->kv_set("catalog:menu_items", "[" + item(kEspresso, "Espresso", "إسبريسو", double_shot) + "," +
                                                        item(kBreakfast, "Breakfast", "فطور") + "," +
                                                        item(kToast, "Toast", "توست") + "," + item(kTea, "Tea", "شاي") + "]"));
    ASSERT_TRUE(store->kv_set("catalog:addons", R"([{"id":")" + std::string(kOatMilk) +
                                                    R"(","name":"Oat milk","name_translations":{"ar":"لبن الشوفان","en":"Oat milk"},)"
                                                    R"("addon_type":"milk","default_price":1500,"is_active":true}])"));
  }

  std::vector<tables::KdsTicketView> board_in(const std::string& locale) {
    menu::MenuSlot slot;  // a menu built anew from the store for each read
    const KitchenMenu menu{slot, menu::MenuSources{.store = *store, .base_url = ""}};
    auto read = read_kitchen_tickets(*store, session, std::nullopt, locale, &menu);
    EXPECT_TRUE(read) << read.error().display();
    return read ? *read : std::vector<tables::KdsTicketView>{};
  }
};

// A line the service returned is named by the menu's entry of the item it names, in the board's
// language, whatever language it was sent in and whether or not it carries other names; an item
// the menu lacks, or a line naming none, keeps what it came with.
TEST_F(KitchenFeedNaming, ASyncedLineIsNamedByItsItemInTheBoardsLanguage) {
  sign_in();
  store_catalog();
  const auto line_of = [](std::string_view name, std::string_view item) {
    return R"({"name":")" + std::string(name) + R"(","menu_item_id":")" + std::string(item) + R"("})";
  };
  put_row("kitchen_ticket", kLate,
          kitchen_row(kLate, "2026-03-01T10:30:00Z",
                      kitchen_line(line_id(kLate, 1), kStationA, false, line_of("Espresso", kEspresso)) + "," +
                          kitchen_line(line_id(kLate, 2), kStationA, false, line_of("إسبريسو", kEspresso)) + "," +
                          kitchen_line(line_id(kLate, 3), kStationA, false,
                                       R"({"name":"Old tea","name_translations":{"ar":"شاي قديم"},"menu_item_id":")" +
                                           std::string(kTea) + R"("})") +
                          "," +
                          kitchen_line(line_id(kLate, 4), kStationA, false,
                                       line_of("Lemonade", "1e000000-0000-4000-8000-0000000000ff")) +
                          "," + kitchen_line(line_id(kLate, 5), kStationA, false, R"({"name":"Water"})")));
  struct Case {
    std::string locale;
    std::vector<std::string> names;
  };
  for (const Case& c : {Case{"ar", {"إسبريسو", "إسبريسو", "شاي", "Lemonade", "Water"}},
                        Case{"en", {"Espresso", "Espresso", "Tea", "Lemonade", "Water"}}}) {
    SCOPED_TRACE(c.locale);
    const auto board = board_in(c.locale);
    ASSERT_EQ(board.size(), 1u);
    std::vector<std::string> names;
    for (const tables::KdsLineView& line : board[0].items) names.push_back(line.name);
    EXPECT_EQ(names, c.names);
  }
}

// A peer's round the service has not returned yet: its lines carry the names the peer sent them
// with, in the peer's language. While the peer's command waits here its request says what each
// line was sent for, and the board names the line, its add-on and optional field, and each combo
// part with its combo, from the menu in the board's language, both ways. A ticket whose command is
// not here, or whose request does not match its lines, keeps the names sent.
TEST_F(KitchenFeedNaming, APeersRoundIsNamedByWhatItsRequestSentInTheBoardsLanguage) {
  sign_in();
  store_catalog();
  const std::string round = "c7000000-0000-4000-8000-000000000007";
  const std::string unmatched = "c7000000-0000-4000-8000-000000000008";
  const std::string ticket = *print::kitchen_uuid(round);
  const std::string other = *print::kitchen_uuid(unmatched);
  const std::string request =
      R"({"idempotency_key":")" + round + R"(","items":[{"addons":[{"addon_item_id":")" + std::string(kOatMilk) +
      R"(","quantity":1}],"menu_item_id":")" + std::string(kEspresso) + R"(","optional_field_ids":[")" +
      std::string(kDoubleShot) + R"("],"quantity":2},{"combo":{"picks":[{"menu_item_id":")" + std::string(kToast) +
      R"(","quantity":1,"slot_id":"5e000000-0000-4000-8000-000000000001"},{"menu_item_id":")" + std::string(kTea) +
      R"(","quantity":1,"slot_id":"5e000000-0000-4000-8000-000000000002"}]},"menu_item_id":")" + std::string(kBreakfast) +
      R"(","quantity":1}]})";
  queue("peer-round", "lan_mirror",
        R"({"op":"add_ticket_round","origin_device_id":"peer","request":)" + request +
            R"(,"teller_id":"t","ticket_id":"b1000000-0000-4000-8000-000000000001"})");
  // The other round's command names one item for its two lines.
  queue("peer-other", "lan_mirror",
        R"({"op":"add_ticket_round","request":{"idempotency_key":")" + unmatched + R"(","items":[{"menu_item_id":")" +
            std::string(kTea) + R"(","quantity":1}]},"ticket_id":"b1000000-0000-4000-8000-000000000001"})");

  struct Case {
    std::string sent_in;
    std::string locale;
    std::vector<std::string> espresso, toast, tea;  // name (then modifiers); part name, combo name
  };
  for (const Case& c : {Case{"en", "ar", {"إسبريسو", "لبن الشوفان", "جرعة مزدوجة"}, {"توست", "فطور"}, {"شاي", "فطور"}},
                        Case{"ar", "en", {"Espresso", "Oat milk", "Double shot"}, {"Toast", "Breakfast"}, {"Tea", "Breakfast"}}}) {
    SCOPED_TRACE(c.sent_in + " sent, " + c.locale + " shown");
    const bool en = c.sent_in == "en";
    const auto line = [](std::string id, std::string name, std::vector<std::string> modifiers,
                         std::optional<tables::KdsComboTag> combo) {
      tables::KdsLineView l;
      l.id = std::move(id);
      l.name = std::move(name);
      l.qty = 1;
      l.modifiers = std::move(modifiers);
      l.combo = std::move(combo);
      return l;
    };
    const tables::KdsComboTag breakfast{round + ":1", en ? "Breakfast" : "فطور"};
    tables::KdsTicketView peer = lan_ticket(ticket, "2026-03-01T10:00:00Z");
    peer.items = {line(ticket + ":0", en ? "Espresso" : "إسبريسو", {en ? "Oat milk" : "لبن الشوفان", en ? "Double shot" : "جرعة مزدوجة"}, std::nullopt),
                  line(ticket + ":1", en ? "Toast" : "توست", {}, breakfast),
                  line(ticket + ":2", en ? "Tea" : "شاي", {}, breakfast)};
    tables::KdsTicketView mismatched = lan_ticket(other, "2026-03-01T10:05:00Z");
    mismatched.items = {line(other + ":0", en ? "Tea" : "شاي", {}, std::nullopt),
                        line(other + ":1", en ? "Toast" : "توست", {}, std::nullopt)};
    tables::KdsTicketView unknown = lan_ticket(kPeer, "2026-03-01T10:10:00Z");
    unknown.items = {line(std::string(kPeer) + ":0", en ? "Espresso" : "إسبريسو", {}, std::nullopt)};
    ASSERT_TRUE(tables::write_lan_kitchen_cache(*store, std::vector<tables::KdsTicketView>{peer, mismatched, unknown}));

    const auto board = board_in(c.locale);
    ASSERT_EQ(ids_of(board), (std::vector<std::string>{ticket, other, std::string(kPeer)}));
    const auto& lines = board[0].items;
    ASSERT_EQ(lines.size(), 3u);
    std::vector<std::string> espresso{lines[0].name};
    espresso.insert(espresso.end(), lines[0].modifiers.begin(), lines[0].modifiers.end());
    EXPECT_EQ(espresso, c.espresso);
    ASSERT_TRUE(lines[1].combo && lines[2].combo);
    EXPECT_EQ((std::vector<std::string>{lines[1].name, lines[1].combo->name}), c.toast);
    EXPECT_EQ((std::vector<std::string>{lines[2].name, lines[2].combo->name}), c.tea);
    EXPECT_EQ(lines[1].combo->line_id, round + ":1");
    EXPECT_EQ(board[1].items, mismatched.items) << "a request that is not its ticket's names nothing";
    EXPECT_EQ(board[2].items, unknown.items) << "no command here: the names sent";
  }
}

}  // namespace
}  // namespace velto::feeds
