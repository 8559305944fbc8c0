/*
 * Pins how TransferWire reads and writes JSON, and how read_pulled_transfers filters rows on top
 * of that. Most cases start from kFull or kRequiredOnly, change one member or the length of the
 * array form, and then check the failure text or the fields that were read.
 */
#include "core/tables/transfer_wire.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/models/record_test_support.h"

namespace velto::tables {
namespace {

using api::test::array_form;
using api::test::failure;
using api::test::read_both;
using api::test::with_member;

// The two stamps differ by a minute, so a reader that swapped created_at and updated_at would fail
// the array test.
constexpr std::string_view kFull =
    R"({"id":"t1","branch_id":"b1","occupant_kind":"ticket","occupant_id":"k9","occupant_label":"Table 4",)"
    R"("from_table_id":"x1","target_section_id":"s2","target_table_id":"x2","note":"window","status":"waiting",)"
    R"("created_at":"2025-01-05T10:00:00Z","updated_at":"2025-01-05T10:01:00Z"})";

constexpr std::string_view kRequiredOnly =
    R"({"id":"t1","branch_id":"b1","occupant_kind":"ticket","occupant_id":"k9","status":"waiting"})";

TEST(TransferWire, ObjectFormReadsEveryKindOfPresence) {
  struct Case {
    std::string name;
    std::string text;
    std::string outcome;  // "ok" or the start of the failure
  };
  // "null note" and "null created_at" form a pair: both keys may be missing, but an optional field
  // takes null while a defaulted one refuses it.
  const std::vector<Case> cases = {
      {"all twelve", std::string(kFull), "ok"},
      {"required five only", std::string(kRequiredOnly), "ok"},
      {"null note", with_member(kFull, "note", "null"), "ok"},
      {"unknown seq skipped", with_member(kFull, "seq", "[1,{\"a\":2}]"), "ok"},
      {"null status", with_member(kFull, "status", "null"), "invalid type"},
      {"missing status", with_member(kFull, "status", nullptr), "missing field `status`"},
      {"null created_at", with_member(kFull, "created_at", "null"), "invalid type"},
      {"number id", with_member(kFull, "id", "7"), "invalid type"},
      {"boolean note", with_member(kFull, "note", "true"), "invalid type"},
      {"Id in another case is unknown", R"({"Id":"t1","branch_id":"b1","occupant_kind":"k","occupant_id":"o","status":"s"})",
       "missing field `id`"},
  };
  for (const Case& c : cases) {
    const auto r = read_both<TransferWire>(c.text);
    // Compared as a prefix, so a case can name the kind of failure, such as "invalid type",
    // without fixing the words that follow it.
    EXPECT_TRUE(failure(r).starts_with(c.outcome)) << c.name << ": " << failure(r);
  }

  const auto minimal = json::from_json<TransferWire>(kRequiredOnly);
  ASSERT_TRUE(minimal);
  EXPECT_EQ(minimal->occupant_label, std::nullopt);
  EXPECT_EQ(minimal->note, std::nullopt);
  EXPECT_EQ(minimal->created_at, "");
  EXPECT_EQ(minimal->updated_at, "");
}

TEST(TransferWire, KeyGivenTwiceInTextIsUnreadableEvenWithEqualValues) {
  const auto r = json::from_json<TransferWire>(
      R"({"id":"t1","id":"t1","branch_id":"b1","occupant_kind":"k","occupant_id":"o","status":"s"})");
  EXPECT_EQ(failure(r), "duplicate field `id`");
}

TEST(TransferWire, ArrayFormTakesTenToTwelveValues) {
  // status is the tenth field, so ten values are the fewest that reach the last required one. With
  // 11 values created_at is filled and updated_at stays "".
  for (std::size_t count : {10u, 11u, 12u}) {
    const auto r = read_both<TransferWire>(array_form<TransferWire>(kFull, count));
    ASSERT_TRUE(r) << count << ": " << failure(r);
    EXPECT_EQ(r->status, "waiting");
    EXPECT_EQ(r->created_at, count >= 11 ? "2025-01-05T10:00:00Z" : "");
    EXPECT_EQ(r->updated_at, count == 12 ? "2025-01-05T10:01:00Z" : "");
  }
  // Nine values end at note and leave the required status without a value.
  EXPECT_FALSE(json::from_json<TransferWire>(array_form<TransferWire>(kFull, 9)));
  const auto parsed = json::parse(array_form<TransferWire>(kFull));
  ASSERT_TRUE(parsed);
  // The upper bound is checked on a parsed value: a copy of the array gets one element more than
  // there are fields.
  json::Array thirteen = *parsed->as_array();
  thirteen.emplace_back("extra");
  EXPECT_FALSE(json::from_value<TransferWire>(json::Value(std::move(thirteen))));
  // Optional values may be null in the array form.
  EXPECT_TRUE(json::from_json<TransferWire>(array_form<TransferWire>(kRequiredOnly, 10)));
}

TEST(TransferWire, WritesAllTwelveKeysWithNullForAbsentOptionals) {
  const auto r = json::from_json<TransferWire>(kRequiredOnly);
  ASSERT_TRUE(r);
  // Comparing the whole text pins the key order as well as the nulls. The missing stamps come out
  // as "", because the reader would refuse null for them.
  EXPECT_EQ(json::to_json(*r),
            R"({"id":"t1","branch_id":"b1","occupant_kind":"ticket","occupant_id":"k9","occupant_label":null,)"
            R"("from_table_id":null,"target_section_id":null,"target_table_id":null,"note":null,"status":"waiting",)"
            R"("created_at":"","updated_at":""})");
  const auto full = json::from_json<TransferWire>(kFull);
  ASSERT_TRUE(full);
  EXPECT_EQ(json::from_json<TransferWire>(json::to_json(*full)), *full);
}

TEST(ReadPulledTransfers, DropsRowsThatDoNotReadAndKeepsOrder) {
  std::vector<json::Value> rows;
  for (const std::string& text : {with_member(kFull, "id", "\"a\""), with_member(kFull, "status", nullptr),
                                  std::string("null"), std::string("\"t\""), with_member(kFull, "id", "\"c\"")}) {
    // The dereference needs each text to be valid JSON. The three bad rows, an object without
    // status, a null and a plain string, fail as transfers and not in parsing.
    rows.push_back(*json::parse(text));
  }
  const auto read = read_pulled_transfers(rows);
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].id, "a");
  EXPECT_EQ(read[1].id, "c");
}

}  // namespace
}  // namespace velto::tables
