/*
 * Tests the text forms of two floor commands: which booking payloads are read, and the exact text
 * of a new transfer and its way back into a record.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/models/floor_commands.h"

namespace velto::api {
namespace {

// An unknown key such as `note` is skipped with its value, and white space around the payload is
// allowed. The array must hold exactly one value, so [] and two ids both fail.
TEST(BookingCommandTest, ANoShowPayloadReadsAsAnObjectOrAOneElementArray) {
  struct Case {
    std::string payload;
    bool reads;
  };
  for (const Case& c : std::vector<Case>{{R"({"booking_id":"b1","note":[1,2]})", true},
                                         {R"( ["b1"] )", true},
                                         {"{}", false},
                                         {"[]", false},
                                         {R"(["b1","b2"])", false},
                                         {R"({"booking_id":"b1"}x)", false},
                                         {R"({"booking_id":null})", false},
                                         {R"({"booking_id":"b1","booking_id":"b2"})", false},
                                         {"  ", false}}) {
    auto read = parse_booking_command(c.payload);
    EXPECT_EQ(read.has_value(), c.reads) << c.payload;
    // Every payload that reads carries b1, so one check serves both forms.
    if (read) {
      EXPECT_EQ(read->booking_id, "b1");
    }
  }
}

// Only the keys inside `request` are in byte order; outside, `transfer_id` comes before `request`.
// The optional note and table are written as null, not left out.
TEST(BookingCommandTest, ACreatedTransferIsWrittenWithItsRequestKeysInByteOrder) {
  const CreateTransferCommand command{"X", CreateTransferRequest{"b1", "X", std::nullopt, "H1", "held_order", "S1",
                                                                 std::nullopt}};
  const std::string text = json::to_json(command);
  EXPECT_EQ(text, R"({"transfer_id":"X","request":{"branch_id":"b1","id":"X","note":null,"occupant_id":"H1",)"
                  R"("occupant_kind":"held_order","target_section_id":"S1","target_table_id":null}})");
  EXPECT_EQ(decode_create_transfer_payload(text).value(), command);
}

}  // namespace
}  // namespace velto::api
