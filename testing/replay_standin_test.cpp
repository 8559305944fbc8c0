#include "testing/replay_standin.h"

#include <gtest/gtest.h>

#include "base/json/json.h"

namespace velto::testing {
namespace {

Request post(std::string body) { return Request{.method = "POST", .path = "/sync/replay", .body = std::move(body)}; }

// Several bodies carry more than one candidate, which pins the precedence: K1 wins over till T, R1
// over order O, and W1 and W2 stay apart although both name till T.
TEST(ReplayStandIn, KeysByIdempotencyKeyClientRefOpeningIdElseOpAndEntity) {
  const struct {
    const char* body;
    const char* key;
  } cases[] = {
      {R"({"op":"create_order","request":{"idempotency_key":"K1","till_id":"T"}})", "K1"},
      {R"({"op":"refund_order","request":{"client_ref":"R1","order_id":"O"}})", "R1"},
      {R"({"op":"cash_movement","request":{"client_ref":"C1"},"till_id":"T"})", "C1"},
      {R"({"op":"open_till","request":{"id":"T1","opening_cash":0}})", "T1"},
      {R"({"op":"close_till","request":{},"till_id":"T1"})", "close_till:T1"},
      {R"({"op":"void_order","order_id":"O1","request":{"reason":"x"}})", "void_order:O1"},
      {R"({"op":"bump_kitchen_item","item_id":"I"})", "bump_kitchen_item:I"},
      // A made record by its own fresh id: two of one till are two commands, and a person's name
      // and phone stay out of the key.
      {R"({"op":"create_customer","request":{"id":"C9","name":"Salma","phone":"0100"}})", "create_customer:C9"},
      {R"({"op":"record_waste","request":{"id":"W1","till_id":"T"}})", "record_waste:W1"},
      {R"({"op":"record_waste","request":{"id":"W2","till_id":"T"}})", "record_waste:W2"},
      {R"({"op":"record_staff_drink","request":{"id":"D1","till_id":"T"}})", "record_staff_drink:D1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(replay_key(json::parse(c.body).value()), c.key) << c.body;
  }
}

// Nothing names the command: a short digest of the whole body, the same for the same body and
// never the body's text.
TEST(ReplayStandIn, AnUnnamedCommandIsKeyedByADigestOfItsBody) {
  // The bodies differ in the note alone, so the keys can differ only through the digest.
  const std::string a = replay_key(json::parse(R"({"op":"swap_tables","request":{"note":"Salma"}})").value());
  const std::string b = replay_key(json::parse(R"({"op":"swap_tables","request":{"note":"Omar"}})").value());
  EXPECT_EQ(a, replay_key(json::parse(R"({"op":"swap_tables","request":{"note":"Salma"}})").value()));
  EXPECT_NE(a, b);
  EXPECT_TRUE(a.starts_with("swap_tables:#")) << a;
  // The 16 is eight digest bytes at two hex digits each.
  EXPECT_EQ(a.size(), std::string("swap_tables:#").size() + 16);
  EXPECT_EQ(a.find("Salma"), std::string::npos);
}

TEST(ReplayStandIn, AppliesOnceAndAnswersARepeatAsTheFirstTime) {
  auto standin = std::make_shared<ReplayStandIn>();
  const std::string sale = R"({"op":"create_order","request":{"idempotency_key":"K1"}})";
  const Reply first = standin->handle(post(sale));
  const Reply open = standin->handle(post(R"({"op":"open_till","request":{"id":"T1"}})"));
  const Reply again = standin->handle(post(sale));
  EXPECT_EQ(first.status, 200);
  // "id" comes before "idempotency_key" although handle() sets it last, so this text also depends
  // on the serializer's member order.
  EXPECT_EQ(first.body, R"({"id":"srv-1","idempotency_key":"K1","order_number":1})");
  EXPECT_EQ(open.body, R"({"id":"T1"})");
  EXPECT_EQ(first.headers, (HeaderList{{"x-velto-sync-seq", "1"}}));
  EXPECT_EQ(again.body, first.body);
  EXPECT_EQ(again.headers, first.headers);
  EXPECT_EQ(standin->applied(), (std::vector<std::string>{"K1", "T1"}));
  const auto log = standin->log();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_TRUE(log[2].repeat);
  EXPECT_FALSE(log[2].applied);

  // K2 is new, so it would be applied as the third command if the standing reply did not come
  // first.
  standin->always("K2", Reply{.status = 403, .body = R"({"code":"X"})"});
  EXPECT_EQ(standin->handle(post(R"({"op":"create_order","request":{"idempotency_key":"K2"}})")).status, 403);
  EXPECT_EQ(standin->applied().size(), 2u);
}

TEST(ReplayStandIn, SeededFaultsApplyOnlyWhenTheyComeAfterTheServiceAndNeverExceedTheRun) {
  ReplayFaultOptions options{.seed = 7, .rate = 0.9, .max_in_row = 5};
  auto run = [&] {
    auto standin = std::make_shared<ReplayStandIn>(options);
    for (int i = 0; i < 400; ++i) {
      // i % 3 spreads 400 requests over K0, K1 and K2; i = 4 sends K1. Each key can be applied
      // once, so most requests are repeats, and the high rate pushes the runs towards the cap.
      standin->handle(post(R"({"op":"create_order","request":{"idempotency_key":"K)" + std::to_string(i % 3) + "\"}}"));
    }
    return standin->log();
  };
  const auto log = run();
  std::map<std::string, int> in_row;
  std::map<std::string, bool> applied;
  std::array<int, kReplayFaultKinds> seen{};
  for (const auto& e : log) {
    ++seen[static_cast<std::size_t>(e.fault)];
    // Recounts the runs from the log per key, as requests of the other keys fall in between and
    // must not break a run.
    in_row[e.key] = e.fault == ReplayFault::none ? 0 : in_row[e.key] + 1;
    EXPECT_LE(in_row[e.key], 5);
    const bool reaches = e.fault == ReplayFault::none || e.fault == ReplayFault::late_reply ||
                         e.fault == ReplayFault::cut_body || e.fault == ReplayFault::drop_after;
    // Compares with the state before this request; the map is updated afterwards, or the request
    // that applies a key would look like a repeat.
    EXPECT_EQ(e.applied, reaches && !applied[e.key]);
    applied[e.key] = applied[e.key] || e.applied;
  }
  // Includes kind 0, so requests without a fault must occur as well. This rests on the seed, the
  // rate and the number of requests; changing one of them can leave a kind undrawn.
  for (std::size_t k = 0; k < kReplayFaultKinds; ++k) EXPECT_GT(seen[k], 0) << "kind " << k;
  const auto again = run();
  // Sizes are asserted first because the loop indexes both logs.
  ASSERT_EQ(again.size(), log.size());
  for (std::size_t i = 0; i < log.size(); ++i) EXPECT_EQ(again[i].fault, log[i].fault) << "the same seed, the same faults";
}

}  // namespace
}  // namespace velto::testing
