// A table's history as the panel shows it: the reference each sitting is shown by, and the
// service's record carried over with nothing dropped.
#include "core/tables/table_history.h"

#include <gtest/gtest.h>

#include "base/json/json.h"

namespace velto::tables {
namespace {

// The rows cover the order of choice: a reference wins over a number, a blank one gives way to it,
// and with neither the text is empty. The row with -3 shows that the sign is kept and that a
// reference of spaces counts as none.
TEST(TableHistory, EachSittingIsShownByItsBillsReferenceElseItsOrderNumber) {
  struct Case {
    std::optional<std::int32_t> order_number;
    std::optional<std::string> ticket_ref;
    std::string shown;
  } cases[] = {
      // The bill's reference, as its receipt prints it, before the service's number of its sale.
      {17, "T1-0009", "#T1-0009"}, {17, " K-9 ", "#K-9"},        {std::nullopt, "A-B-C", "#A-B-C"},
      {17, std::nullopt, "#17"},   {-3, "  ", "#-3"},           {std::nullopt, "", ""},
      {std::nullopt, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    // The trace is the expected text, so the two rows that expect "" look alike in a failure
    // message.
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(display_ref(c.order_number, c.ticket_ref), c.shown);
  }
}

// Starts from JSON so that reading the service's record is covered along with the conversion. The
// first sitting carries all the optional fields the view passes on and the second carries none.
// Times use +02:00 so that a conversion to UTC would show: 12:00:00+02:00 would turn into
// 10:00:00Z.
TEST(TableHistory, TheServicesRecordIsCarriedOverWithItsOffsetsAndOptionals) {
  auto history = json::from_json<api::TableHistory>(R"({
    "average_bill_minor":1500,"average_minutes":42,"covers":7,"from":"2026-03-01T00:00:00+02:00","label":"T4",
    "settled_count":1,"table_id":"AAAAAAAA-0000-4000-8000-000000000001","to":"2026-03-02T00:00:00+02:00",
    "total_minor":3000,"turns_per_day_x100":250,"sittings":[
      {"minutes":50,"open_ticket_id":"bbbbbbbb-0000-4000-8000-000000000002","opened_at":"2026-03-01T12:00:00+02:00",
       "seated_at":"2026-03-01T11:55:00+02:00","status":"settled","closed_at":"2026-03-01T12:50:00+02:00",
       "customer_name":"Ana","guest_count":3,"order_number":17,"ticket_ref":"K-9","total_amount":3000},
      {"minutes":5,"open_ticket_id":"cccccccc-0000-4000-8000-000000000003","opened_at":"2026-03-01T13:00:00+02:00",
       "seated_at":"2026-03-01T13:00:00+02:00","status":"open"}]})");
  ASSERT_TRUE(history) << history.error().display();
  const TableHistoryView view = table_history_view(*history);
  // The id went in with upper-case letters, and the view must give it in lower case.
  EXPECT_EQ(view.table_id, "aaaaaaaa-0000-4000-8000-000000000001");
  EXPECT_EQ(view.label, "T4");
  // The six figures all differ, so two fields swapped in the copy cannot pass unnoticed.
  EXPECT_EQ((std::array{view.covers, view.settled_count, view.total_minor, view.average_bill_minor,
                        view.average_minutes, view.turns_per_day_x100}),
            (std::array<std::int64_t, 6>{7, 1, 3000, 1500, 42, 250}));
  ASSERT_EQ(view.sittings.size(), 2u);
  // The values are positional and follow the field order of TableSittingView: 50 is the minutes
  // and 3 the guest count. Adding or moving a field there means changing both expected sittings
  // here. The seating time, 11:55, differs from the opening time, 12:00, so a mix-up of the two
  // fails.
  const TableSittingView settled{"bbbbbbbb-0000-4000-8000-000000000002", "K-9", "2026-03-01T12:00:00+02:00",
                                 "2026-03-01T11:55:00+02:00", "2026-03-01T12:50:00+02:00", 50, "settled", "Ana", 3,
                                 "17", "#K-9", 3000};
  EXPECT_EQ(view.sittings[0], settled);
  // With neither a reference nor a number, display_ref is an empty string while order_number and
  // ticket_ref are absent, so the two kinds of "nothing" are told apart.
  const TableSittingView open{"cccccccc-0000-4000-8000-000000000003", std::nullopt, "2026-03-01T13:00:00+02:00",
                              "2026-03-01T13:00:00+02:00", std::nullopt, 5, "open", std::nullopt, std::nullopt,
                              std::nullopt, "", std::nullopt};
  EXPECT_EQ(view.sittings[1], open);
}

}  // namespace
}  // namespace velto::tables
