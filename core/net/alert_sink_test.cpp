/*
 * Checks compose_alert through a table of events, then the whole sink with recorders in place of
 * the UI's streams, and last the tag memory and the reading of the origin by themselves. The table
 * covers what one event gives on its own; the chain test covers what depends on earlier events,
 * such as a repeated tag or a changed language.
 */
#include "core/net/alert_sink.h"

#include <gtest/gtest.h>

#include "base/json/json.h"
#include "core/net/realtime_test_fixture.h"

namespace velto::net {
namespace {

// The same id stands as device_id in the table's own-event row, which must give no alert.
constexpr const char* kMe = "dev-me";

// One event as seen by one role; `alert` is empty where none must come.
struct AlertCase {
  std::string role;
  std::string type;
  std::string data;
  std::optional<Alert> alert;
};

TEST(AlertSinkTest, RolesOriginsTitlesBodiesAndTags) {
  // 16:30Z is 19:30 in Cairo's summer time, hence "07:30 PM" below. The 7 among the labels is not
  // text and must disappear.
  const std::string booking =
      R"({"id":"BK1","guest_name":"Guest","party_size":4,"starts_at":"2024-07-15T16:30:00Z","table_labels":["T1",7,"T2"]})";
  // In the row with id 7, the id is not text and the empty order_id ends the search, so the tag
  // stops after the colon and X is not used. In the row with an empty delivery_ref, O-3 is passed
  // over in the same way.
  const AlertCase cases[] = {
      // Who gets what.
      {"waiter", "delivery.created", R"({"id":"D1"})", std::nullopt},
      {"waiter", "ticket.fired", R"({"id":"T1"})", std::nullopt},
      {"waiter", "ticket.ready", R"({"id":"T1","table_label":"T4"})", Alert{"Order ready", "T4", "ticket.ready:T1"}},
      {"waiter", "booking.arriving", R"({"id":"B2"})", Alert{"Booked party due soon", "", "booking.arriving:B2"}},
      {"kitchen", "kitchen.fired", R"({"id":"K1","kitchen_ref":"K-1"})", Alert{"New kitchen order", "K-1", "kitchen.fired:K1"}},
      {"kitchen", "ticket.ready", R"({"id":"T1"})", std::nullopt},
      {"teller", "kitchen.fired", R"({"id":"K1"})", std::nullopt},
      {"", "kitchen.ticket_ready", R"({"order_id":"O9"})", Alert{"Order ready", "", "kitchen.ticket_ready:O9"}},
      {"teller", "order.created", R"({"id":"O1"})", std::nullopt},
      {"teller", "delivery.created", "not json", std::nullopt},
      // Own events give no alert; another terminal's do.
      {"teller", "ticket.fired", R"({"id":"T1","origin":{"device_id":"dev-me"}})", std::nullopt},
      {"teller", "ticket.fired", R"({"id":"T1","origin":{"device_id":"dev-other"}})", Alert{"New ticket fired", "", "ticket.fired:T1"}},
      // Tags: the round key wins; a new round without one counts its items.
      {"teller", "ticket.fired", R"({"id":"T1","origin":{"round_idempotency_key":"R5"}})", Alert{"New ticket fired", "", "ticket.fired:R5"}},
      {"teller", "ticket.round_added", R"({"id":"T7","items":[1,2,3]})", Alert{"New round fired", "", "ticket.round_added:T7#3"}},
      {"teller", "ticket.round_added", R"({"id":"T7","items":"x"})", Alert{"New round fired", "", "ticket.round_added:T7#0"}},
      {"teller", "delivery.created", R"({"id":7,"order_id":"","open_ticket_id":"X"})", Alert{"New delivery order", "", "delivery.created:"}},
      // Bodies.
      {"teller", "delivery.created", R"({"id":"D1","delivery_ref":"D-12","customer_name":"Client"})",
       Alert{"New delivery order", "D-12 \u00b7 Client", "delivery.created:D1"}},
      {"teller", "delivery.created", R"({"id":"D1","delivery_ref":"","order_ref":"O-3","name":"N"})",
       Alert{"New delivery order", "N", "delivery.created:D1"}},
      {"teller", "booking.created", booking, Alert{"New booking", "Guest \u00b7 4 \u00b7 07:30 PM \u00b7 T1+T2", "booking.created:BK1"}},
      {"teller", "booking.created", R"({"party_size":4.5,"starts_at":"7pm","table_labels":[]})",
       Alert{"New booking", "", "booking.created:"}},
  };
  for (const auto& c : cases) {
    // Names the failing row, as all rows share one EXPECT.
    SCOPED_TRACE(c.role + " " + c.type + " " + c.data);
    EXPECT_EQ(compose_alert(c.role, c.type, c.data, "Africa/Cairo", kMe, "en"), c.alert);
  }
  // Arabic titles and day-halves; an unknown zone falls back to Cairo.
  auto ar = compose_alert("teller", "booking.created", booking, "Mars/Olympus", kMe, "ar");
  ASSERT_TRUE(ar);
  EXPECT_EQ(ar->title, "\u062d\u062c\u0632 \u062c\u062f\u064a\u062f");
  // Only the half of the day changes with the language; the digits, the order of the parts and the
  // separator stay as in English.
  EXPECT_EQ(ar->body, "Guest \u00b7 4 \u00b7 07:30 \u0645 \u00b7 T1+T2");
}

// Sinks made by one test share the recorders, the tags and the language, so a second sink can play
// a restarted stream.
class AlertSinkChainTest : public ::testing::Test {
 protected:
  test::Recorder messages;
  test::Recorder alerts;
  std::shared_ptr<RecentAlertTags> tags = std::make_shared<RecentAlertTags>();
  std::string locale = "en";

  AlertRealtimeSink sink(std::string role) {
    return AlertRealtimeSink({.role = std::move(role),
                              .time_zone = "Africa/Cairo",
                              .device_id = kMe,
                              .messages = std::make_shared<test::RecordingSink>(messages),
                              .alerts = std::make_shared<test::RecordingAlerts>(alerts),
                              .locale = [this] { return locale; },
                              .recent_tags = tags});
  }
};

TEST_F(AlertSinkChainTest, EveryEventGoesOnAndAnAlertIsPingNotifyHapticOncePerTag) {
  auto teller = sink("teller");
  teller.on_event("ticket.fired", R"({"id":"A","origin":{"round_idempotency_key":"R1"}})");
  teller.on_event("ticket.fired", R"({"id":"B","origin":{"round_idempotency_key":"R1"}})");  // same tag
  // Neither a known type nor JSON, yet it must reach the messages unchanged.
  teller.on_event("order.created", "not json");
  teller.on_connection(false);
  EXPECT_EQ(messages.lines(),
            (std::vector<std::string>{R"(event ticket.fired {"id":"A","origin":{"round_idempotency_key":"R1"}})",
                                      R"(event ticket.fired {"id":"B","origin":{"round_idempotency_key":"R1"}})",
                                      "event order.created not json", "disconnected"}));
  // Two ticket.fired events, one alert: the ids A and B differ, but the round key R1 gives both
  // the tag ticket.fired:R1.
  EXPECT_EQ(alerts.lines(), (std::vector<std::string>{"ping", "notify New ticket fired||ticket.fired:R1", "haptic"}));

  // A restarted stream (a new sink) shares the tags; the language is read per event.
  locale = "ar_EG";
  auto again = sink("teller");
  again.on_event("ticket.fired", R"({"id":"A","origin":{"round_idempotency_key":"R1"}})");
  again.on_event("ticket.fired", R"({"id":"C"})");
  // Three lines from before and three for C. R1 is still held, so the new sink stays silent about
  // A.
  EXPECT_EQ(alerts.lines().size(), 6u);
  // Index 4 is the notify between the second ping and the second haptic. "ar_EG" finds the Arabic
  // title as well.
  EXPECT_EQ(alerts.lines()[4], "notify \u062a\u0630\u0643\u0631\u0629 \u062c\u062f\u064a\u062f\u0629||ticket.fired:C");
}

TEST(RecentAlertTagsTest, The513thTagPushesOutTheFirst) {
  RecentAlertTags tags;
  for (int i = 0; i < 512; ++i) EXPECT_TRUE(tags.insert("t" + std::to_string(i)));
  // The refused insert must not renew t0. Were it moved to the back, t512 would push out t1 and t0
  // would still be held two lines on.
  EXPECT_FALSE(tags.insert("t0"));
  EXPECT_TRUE(tags.insert("t512"));
  EXPECT_TRUE(tags.insert("t0"));    // pushed out, so it alerts again
  // Adding t0 again pushed out t1, the oldest by then, and not t512.
  EXPECT_FALSE(tags.insert("t512"));
}

TEST(EventOriginTest, OnlyNonEmptyTextsCount) {
  // The origin holds its own strings, so it outlives the parsed value, which is gone when the
  // lambda returns.
  auto origin = [](const char* text) { return extract_event_origin(json::parse(text).value()); };
  EXPECT_EQ(origin(R"({"origin":{"device_id":"d","round_idempotency_key":"r"}})"), (EventOrigin{"d", "r"}));
  EXPECT_EQ(origin(R"({"origin":{"device_id":"","round_idempotency_key":5}})"), (EventOrigin{}));
  EXPECT_EQ(origin(R"({"id":"x"})"), (EventOrigin{}));
  // An array has no members, so it gives an empty origin like an object without one.
  EXPECT_EQ(origin(R"([1])"), (EventOrigin{}));
}

}  // namespace
}  // namespace velto::net
