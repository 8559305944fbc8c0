/*
 * Pins down how order and cart lines become kitchen lines, how a ticket is written and read as
 * JSON, how the kitchen cache behaves in a store, and when a fired round is sent. kSource,
 * round_lines and kTicketText describe one and the same round: it is expanded into a ticket,
 * encoded, stored beside a bad element and finally sent as event data. They must therefore change
 * together. Ids are compared with fixed literals, so a change in how they are derived shows up
 * here even when the code still agrees with itself.
 */
#include "core/tables/kitchen_ticket.h"

#include <gtest/gtest.h>

#include <climits>

#include "base/json/json.h"
#include "core/tables/tables_test_fixture.h"
#include "testing/lan_recorder.h"

namespace velto::tables {
namespace {

// The text must be a valid JSON array, since neither the parse nor the array access is checked.
// The array is returned by value, so it outlives the temporary parse result.
json::Array lines_of(std::string_view text) { return *json::parse(text).value().as_array(); }

// "gone" has no entry on purpose: the first test uses it to reach the "Item" fallback. "meal"
// names the combo tag, not a kitchen line of its own.
const KitchenNames kNames = {{"burger", "Burger"}, {"fries", "Fries"}, {"cola", "Cola"}, {"meal", "Burger meal"}};

TEST(KitchenItemsTest, ACombosPicksBecomeTaggedItemsAfterThePlainLines) {
  const auto items = kitchen_items_from_order_line(lines_of(R"([
    {"menu_item_id":"cola","quantity":2,"size_label":"large","notes":"no ice"},
    {"menu_item_id":"meal","quantity":3,"combo":{"picks":[
      {"menu_item_id":"burger","quantity":2,"size_label":"one_size","notes":""},
      {"menu_item_id":"fries","size_label":"  "},
      {"menu_item_id":"gone","quantity":1.0,"size_label":"medium","notes":7}]}}
  ])"),
                                                   "0b8e6f2a-3c4d-4e5f-8a6b-7c8d9e0f1a2b", "T9", kNames);
  // Stops the test before the loops index ids and want, which hold four entries each.
  ASSERT_EQ(items.size(), 4u);
  // Expected ids: Python's uuid.UUID(bytes=hashlib.sha1(ns.bytes + struct.pack('<I', n)).digest()[:16], version=5).
  const char* ids[] = {"bae57866-21a4-5ca3-9837-8f29570a7de2", "bbf78765-1188-59a2-aaa0-317cb35ee90b",
                       "9adcdbf7-daed-5019-a605-190e5347840a", "0f20077d-681a-5d0e-8318-e80eefeee850"};
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i].first, ids[i]);
    // The id is returned twice, as the pair's key and inside the line, and the two must agree.
    EXPECT_EQ(items[i].second.id, ids[i]);
  }
  // The 1 is the meal's position among the order's lines, shared by its three picks; the ids use
  // the running number of the kitchen lines instead, here 1 to 3.
  const KdsComboTag tag{"T9:1", "Burger meal"};
  // A pick's quantity is multiplied by its line's: 2 x 3 = 6 for the burger, and 1 x 3 = 3 where
  // the pick's quantity is missing or unreadable. The note 7 is not text, so the last line has
  // none.
  const KdsLineView want[] = {
      {.name = "Cola", .qty = 2, .size_label = "large", .notes = "no ice"},
      {.name = "Burger", .qty = 6, .notes = "", .combo = tag},  // one-size dropped, empty notes kept
      {.name = "Fries", .qty = 3, .combo = tag},                 // no quantity: 1; blank size dropped
      {.name = "Item", .qty = 3, .size_label = "medium", .combo = tag},  // 1.0 is no integer
  };
  for (std::size_t i = 0; i < items.size(); ++i) {
    KdsLineView w = want[i];
    w.id = ids[i];
    // Whole lines are compared, so the fields left out of want are checked too: no modifiers, no
    // station, not bumped, not voided.
    EXPECT_EQ(items[i].second, w) << i;
  }
}

TEST(KitchenItemsTest, TheSameOrderGivesTheSameIdsAndABadOrderIdCountsAsNil) {
  const auto text = R"([{"menu_item_id":"cola"},{"menu_item_id":"fries"}])";
  EXPECT_EQ(kitchen_items_from_order_line(lines_of(text), "0B8E6F2A3C4D4E5F8A6B7C8D9E0F1A2B", "k", kNames),
            kitchen_items_from_order_line(lines_of(text), "0b8e6f2a-3c4d-4e5f-8a6b-7c8d9e0f1a2b", "k", kNames));
  // An order id that is not a UUID still yields lines here, whereas announce_ticket_fired gives no
  // ticket for such a source.
  const auto nil = kitchen_items_from_order_line(lines_of(text), "order 7", "k", kNames);
  EXPECT_EQ(nil[0].first, "6768033e-2164-5824-bbd0-31a0a2d9876d");  // the nil namespace, position 0
}

TEST(KitchenItemsTest, QuantitiesAreHeldToThe32BitRangeInsteadOfWrapping) {
  // Combo factors are raised to at least 1, plain quantities are not: -5 with a pick of -2 gives 1
  // x 1 = 1, while a plain -9000000000 stops at INT32_MIN and a plain 0 stays 0.
  const auto items = kitchen_items_from_order_line(lines_of(R"([
    {"menu_item_id":"meal","quantity":4294967296,"combo":{"picks":[{"menu_item_id":"cola","quantity":4294967296}]}},
    {"menu_item_id":"meal","quantity":-5,"combo":{"picks":[{"menu_item_id":"cola","quantity":-2}]}},
    {"menu_item_id":"meal","quantity":9223372036854775807,"combo":{"picks":[
      {"menu_item_id":"cola","quantity":9223372036854775807}]}},
    {"menu_item_id":"cola","quantity":18446744073709551615},
    {"menu_item_id":"cola","quantity":-9000000000},
    {"menu_item_id":"cola","quantity":0}
  ])"),
                                                   "", "k", kNames);
  std::vector<std::int32_t> got;
  for (const auto& [id, item] : items) got.push_back(item.qty);
  // 2^32 * 2^32 would wrap to 0 in 64 bits; (2^63-1)^2 leaves 64 bits; negatives count as 1.
  // A plain line keeps its quantity as read (past the 64-bit range: 1), held to 32 bits.
  EXPECT_EQ(got, (std::vector<std::int32_t>{INT32_MAX, 1, INT32_MAX, 1, INT32_MIN, 0}));
}

// The ids in kTicketText derive from this UUID and its combo tags contain it as text, so it cannot
// be changed alone.
constexpr std::string_view kSource = "11111111-2222-4333-8444-555555555555";

// A plain line of 2 and a combo of 3 whose parts have quantities 1 and 0.
std::vector<cart::CartLineView> round_lines() {
  cart::CartLineView cola{.name = "Cola", .qty = 2, .kind = "item"};
  cart::CartLineView meal{.name = "Meal", .qty = 3, .kind = "combo"};
  cart::CartPartView burger{.name = "Burger", .size_label = "Large", .qty = 1, .notes = "well done"};
  // One add-on and one optional, so that the order of the modifiers is visible: "Cheese" comes
  // before "No onion".
  burger.addons = {cart::CartAddonView{.addon_item_id = "a1", .name = "Cheese", .qty = 1}};
  burger.optionals = {cart::CartOptionalView{.optional_field_id = "o1", .name = "No onion"}};
  meal.parts = {burger, cart::CartPartView{.name = "Fries", .qty = 0}};
  return {cola, meal};
}

const std::string kTicketText =
    R"({"id":"dbad282c-16a8-5f98-8f64-ba3b9d0e0202","kitchen_ref":null,"table_label":"T4","round_number":1,)"
    R"("source_type":"open_ticket","status":"firing","created_at":"2025-01-02T03:04:05Z","items":[)"
    R"({"id":"59f8f533-5118-56ae-aa79-17d6721b3b45","name":"Cola","qty":2,"size_label":null,"modifiers":[],)"
    R"("notes":null,"station_id":null,"station_name":null,"bumped":false,"combo":null},)"
    R"({"id":"44a303ba-d9a5-5e0e-a37a-3e8e9c56d2ce","name":"Burger","qty":3,"size_label":"Large",)"
    R"("modifiers":["Cheese","No onion"],"notes":"well done","station_id":null,"station_name":null,"bumped":false,)"
    R"("combo":{"line_id":"11111111-2222-4333-8444-555555555555:1","name":"Meal"}},)"
    R"({"id":"bf839666-5444-5cf5-b749-faa46f077679","name":"Fries","qty":3,"size_label":null,"modifiers":[],)"
    R"("notes":null,"station_id":null,"station_name":null,"bumped":false,)"
    R"("combo":{"line_id":"11111111-2222-4333-8444-555555555555:1","name":"Meal"}}]})";

TEST(KitchenTicketTest, AFiredRoundsTicketIsWrittenByteExactAndReadsBackEqual) {
  const auto ticket = announce_ticket_fired(kSource, round_lines(), "T4", 1, "2025-01-02T03:04:05Z");
  ASSERT_TRUE(ticket);
  EXPECT_EQ(encode_lan_kitchen_ticket(*ticket), kTicketText);
  // Reads the literal rather than the encoder's output, so a mistake shared by writer and reader
  // cannot cancel itself out.
  auto read = decode_lan_kitchen_ticket(kTicketText);
  ASSERT_TRUE(read) << read.error().display();
  EXPECT_EQ(*read, *ticket);
  // The ids follow the UUID, not its text form; a source that is not a UUID announces nothing.
  const auto plain = announce_ticket_fired("11111111222243338444555555555555", round_lines(), "T4", 1,
                                           "2025-01-02T03:04:05Z");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->id, ticket->id);
  for (std::size_t i = 0; i < ticket->items.size(); ++i) EXPECT_EQ(plain->items[i].id, ticket->items[i].id);
  EXPECT_EQ(announce_ticket_fired("round 7", round_lines(), "T4", 1, "x"), std::nullopt);
}

TEST(KitchenTicketTest, TheReaderTakesWhatTheWriterLeavesOutAndRefusesWhatIsWrong) {
  // The ticket is an object with an unknown key and two optional keys missing; its line and combo
  // are arrays, where position decides the field. The line gives ten values, ending at combo, so
  // the eleventh, voided, takes its default.
  auto lean = decode_lan_kitchen_ticket(
      R"({"id":"t","round_number":0,"source_type":"s","status":"ready","created_at":"c","extra":[1],)"
      R"("items":[["l","Tea",1,null,["hot"],"note \"x\"\n","st",null,true,["c:0","مشروب"]]]})");
  ASSERT_TRUE(lean) << lean.error().display();
  EXPECT_EQ(lean->kitchen_ref, std::nullopt);
  EXPECT_EQ(lean->items.at(0).notes, "note \"x\"\n");
  EXPECT_EQ(lean->items.at(0).combo, (KdsComboTag{"c:0", "مشروب"}));
  EXPECT_FALSE(lean->items.at(0).voided) << "no \"voided\": not voided";
  // The second text differs from the first, as objects replace the arrays and nulls are written
  // out; only the values must be equal.
  auto again = decode_lan_kitchen_ticket(encode_lan_kitchen_ticket(*lean));
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *lean);
  // A line the board marks voided carries the mark last, and reads back with it.
  KdsTicketView voided = *lean;
  voided.items.at(0).voided = true;
  const std::string text = encode_lan_kitchen_ticket(voided);
  EXPECT_TRUE(text.ends_with(R"("voided":true}]})")) << text;
  auto marked = decode_lan_kitchen_ticket(text);
  ASSERT_TRUE(marked) << marked.error().display();
  EXPECT_EQ(*marked, voided);

  // Each text has a single fault, so nothing else can explain the refusal. 2147483648 is one above
  // the 32-bit maximum, and the last text has a number among the modifiers. A fault in one line
  // fails the whole ticket.
  const std::string_view broken[] = {
      R"({"id":"t","round_number":0,"source_type":"s","status":"x","created_at":"c"})",  // no items
      R"({"id":"t","round_number":2147483648,"source_type":"s","status":"x","created_at":"c","items":[]})",
      R"({"id":"t","round_number":1,"source_type":"s","status":"x","created_at":"c","items":[)"
      R"({"id":"l","name":"n","qty":1,"modifiers":[]}]})",  // no bumped
      R"({"id":"t","round_number":1,"source_type":"s","status":"x","created_at":"c","items":[)"
      R"({"id":"l","name":"n","qty":1,"modifiers":[2],"bumped":false}]})",
  };
  for (std::string_view text : broken) EXPECT_FALSE(decode_lan_kitchen_ticket(text)) << text;
}

TEST(KitchenTicketTest, CartQuantitiesAreHeldToThe32BitRangeInsteadOfWrapping) {
  cart::CartLineView big{.name = "Cola", .qty = 4294967299, .kind = "item"};      // 2^32 + 3
  // Keeping only the low 32 bits would turn this into -3, a believable quantity; the expected
  // result is INT32_MIN.
  cart::CartLineView owed{.name = "Cola", .qty = -4294967299, .kind = "item"};
  cart::CartLineView meal{.name = "Meal", .qty = 70000, .kind = "combo"};
  meal.parts = {cart::CartPartView{.name = "Burger", .qty = 70000}, cart::CartPartView{.name = "Fries", .qty = -4}};
  std::vector<std::int32_t> got;
  // The lines come back as an owned vector, so the loop does not depend on the temporary passed as
  // a span.
  for (const KdsLineView& line : kitchen_items_from_cart_lines(std::vector{big, owed, meal}, kSource)) {
    got.push_back(line.qty);
  }
  // 70,000 x 70,000 leaves 32 bits: held at the maximum, never negative; a part below 1 counts 1.
  EXPECT_EQ(got, (std::vector<std::int32_t>{INT32_MAX, INT32_MIN, INT32_MAX, 70000}));
}

class LanKitchenCacheTest : public test::TablesFixture {};

TEST_F(LanKitchenCacheTest, TheCacheReadsBackWhatWasWrittenAndABadEntryReadsAsEmpty) {
  EXPECT_TRUE(read_lan_kitchen_cache(*store).empty());
  const auto ticket = announce_ticket_fired(kSource, round_lines(), std::nullopt, 0, "2025-01-02T03:04:05Z");
  // The same ticket twice: the cache keeps duplicates and their order.
  const std::vector<KdsTicketView> tickets = {*ticket, *ticket};
  ASSERT_TRUE(write_lan_kitchen_cache(*store, tickets));
  EXPECT_EQ(read_lan_kitchen_cache(*store), tickets);
  ASSERT_TRUE(write_lan_kitchen_cache(*store, {}));
  // Writing no tickets leaves an empty array in the entry rather than removing it.
  EXPECT_EQ(kv("cache:kds:lan"), "[]");
  // The first element is valid, but {} lacks the required keys, so the good ticket is dropped with
  // it.
  ASSERT_TRUE(store->kv_set("cache:kds:lan", "[" + kTicketText + ",{}]"));
  EXPECT_TRUE(read_lan_kitchen_cache(*store).empty());
}

TEST(FiredRoundTest, OneMessagePerCommittedRoundAndNoneWhenTheCommitFails) {
  testing::LanRecorder lan;
  const lan::LanBroadcast send = lan.sender();
  FiredRound fired{.source_id = std::string(kSource),
                   .ticket_id = std::string(kSource),
                   .request = api::CreateOpenTicketRequest{},
                   .lines = round_lines(),
                   .table_label = "T4",
                   .created_at = "2025-01-02T03:04:05Z",
                   .teller_id = "u1",
                   .origin_device_id = "dev-a"};
  auto& opening = std::get<api::CreateOpenTicketRequest>(fired.request);
  opening.branch_id = Uuid::parse("0b8e6f2a-3c4d-4e5f-8a6b-7c8d9e0f1a2b").value();
  // An explicit null must reach the replayed command as "table_id":null, whereas optional members
  // never set are left out of it.
  opening.table_id = json::Maybe<Uuid>::null();

  const auto failed = commit_and_announce_round(
      [] { return Result<void>(std::unexpected(VeltoError::internal("db: disk full"))); }, fired, send);
  EXPECT_FALSE(failed);
  EXPECT_TRUE(lan.messages().empty());

  ASSERT_TRUE(commit_and_announce_round([] { return Result<void>(); }, fired, send));
  // Replaces the variant's alternative, so the reference opening must not be used from here on.
  fired.request = api::AddRoundRequest{};
  // Only the source id becomes unreadable; ticket_id keeps its UUID, which the further round's
  // command carries.
  fired.source_id = "not a uuid";
  ASSERT_TRUE(commit_and_announce_round([] { return Result<void>(); }, fired, send));

  const auto messages = lan.messages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].topic, "kitchen");
  EXPECT_EQ(messages[0].event_type, "kitchen.fired");
  // Round number 1 in this text follows from the request being a new ticket; FiredRound has no
  // field for it.
  EXPECT_EQ(messages[0].data, kTicketText);
  EXPECT_EQ(messages[0].replay_op,
            R"({"op":"fire_open_ticket","origin_device_id":"dev-a","request":{"branch_id":)"
            R"("0b8e6f2a-3c4d-4e5f-8a6b-7c8d9e0f1a2b","items":[],"table_id":null},"teller_id":"u1"})");
  EXPECT_EQ(messages[1].data, "{}");  // no kitchen ticket: the event still goes out
  EXPECT_EQ(messages[1].replay_op,
            R"({"op":"add_ticket_round","origin_device_id":"dev-a","request":{"items":[]},"teller_id":"u1",)"
            R"("ticket_id":"11111111-2222-4333-8444-555555555555"})");
}

}  // namespace
}  // namespace velto::tables
