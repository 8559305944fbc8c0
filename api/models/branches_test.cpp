/*
 * Tests reading a branch record, alone and in a list, from two sample texts that the cases alter
 * one or two members at a time. Accepted texts are checked by value and refused ones by their
 * exact message, so a change in the JSON layer's wording also fails here.
 */
#include "api/models/branches.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/models/record_test_support.h"

namespace velto::api {
namespace {

using test::array_form;
using test::failure;
using test::read_both;
using test::with_member;

// Just the nine required members, so dropping any of them must fail.
const std::string kRequired =
    R"({"created_at":"2024-01-01T00:00:00Z","id":"11111111-1111-4111-8111-111111111111","is_active":true,)"
    R"("kind":"branch","name":"Downtown","old_bill_hours":4,"org_id":"bcbcbcbc-bcbc-4cbc-8cbc-bcbcbcbcbcbc",)"
    R"("timezone":"Africa/Cairo","updated_at":"2025-03-01T09:00:00+02:00"})";

// All 26 members in key order, with null for two optional ones. `latitude` is written as a whole
// number and `old_bill_hours` is the largest unsigned 32-bit value.
const std::string kFull =
    R"({"address":"1 Nile St","code":"DT","created_at":"2024-01-01T00:00:00Z","geo_radius_meters":150,)"
    R"("id":"11111111-1111-4111-8111-111111111111","is_active":true,"kind":"warehouse","latitude":30,)"
    R"("longitude":31.2357,"name":"Downtown","old_bill_hours":4294967295,)"
    R"("org_id":"bcbcbcbc-bcbc-4cbc-8cbc-bcbcbcbcbcbc","org_logo_url":"https://cdn/logo.png",)"
    R"("org_receipt_footer":null,"phone":"+20","printer_brand":"epson","printer_ip":"10.0.0.9","printer_port":9100,)"
    R"("require_table_for_orders":false,"service_charge_rate":0.12,"service_charge_taxable":true,)"
    R"("standard_float":null,"tax_inclusive":false,"tax_rate":0.14,"timezone":"Africa/Cairo",)"
    R"("updated_at":"2025-03-01T09:00:00+02:00"})";

TEST(BranchTest, ReadsTheBranchAndTheBranchList) {
  auto bare = read_both<Branch>(kRequired);
  ASSERT_TRUE(bare) << bare.error().display();
  // The footer is absent here and null in the full text below; the two must stay apart, because a
  // null deletes a stored footer and an absent key does not.
  EXPECT_TRUE(bare->org_receipt_footer.is_absent());
  auto full = read_both<Branch>(kFull);
  ASSERT_TRUE(full) << full.error().display();
  EXPECT_EQ(full->kind, BranchKind::warehouse);
  EXPECT_EQ(full->latitude, json::Maybe<double>(30.0));
  EXPECT_EQ(full->old_bill_hours, 4294967295u);
  EXPECT_TRUE(full->org_receipt_footer.is_null());
  EXPECT_EQ(full->printer_brand, json::Maybe<PrinterBrand>(PrinterBrand::epson));
  // The same values without their keys must give an equal record.
  EXPECT_EQ(*read_both<Branch>(array_form<Branch>(kFull)), *full);
  // An enum word may also come as an object with the word as its key and null as its value.
  EXPECT_EQ(read_both<Branch>(with_member(kRequired, "kind", R"({"branch":null})"))->kind, BranchKind::branch);

  // The second element differs from the first in `is_active`, which shows that each element is
  // read on its own.
  auto list = read_both<std::vector<Branch>>("[" + kRequired + "," + with_member(kFull, "is_active", "false") + "]");
  ASSERT_TRUE(list) << list.error().display();
  EXPECT_FALSE((*list)[1].is_active);
  EXPECT_EQ(read_both<std::vector<Branch>>("[]").value(), std::vector<Branch>{});
  EXPECT_EQ(failure(read_both<std::vector<Branch>>("null")), "invalid type: null, expected a sequence");
}

// With `kind` and `timezone` both missing, the message names `kind`, the earlier in key order.
// Enum words are matched by case, so "Warehouse" fails. A number out of range is an invalid value,
// while a fraction is an invalid type.
TEST(BranchTest, RefusesWhatTheRecordDoesNotAllow) {
  // The length in the message is the position of the first required value not found. [] gives 2
  // because the two leading fields are optional and `created_at` stands at index 2; [null,null]
  // fills those two and stops at the same place. With 25 values only `updated_at`, at index 25, is
  // lacking.
  const std::string wrong_length = ", expected struct Branch with 26 elements";
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {"{}", "missing field `created_at`"},
      {with_member(with_member(kRequired, "kind", nullptr), "timezone", nullptr), "missing field `kind`"},
      {with_member(kRequired, "kind", R"("Warehouse")"), "unknown variant `Warehouse`, expected `branch` or `warehouse`"},
      {with_member(kRequired, "printer_brand", R"("zebra")"), "unknown variant `zebra`, expected `star` or `epson`"},
      {with_member(kRequired, "old_bill_hours", "4294967296"), "invalid value: integer `4294967296`, expected u32"},
      {with_member(kRequired, "old_bill_hours", "-1"), "invalid value: integer `-1`, expected u32"},
      {with_member(kRequired, "old_bill_hours", "2.5"), "invalid type: floating point `2.5`, expected u32"},
      {with_member(kRequired, "standard_float", "4294967296"), "invalid value: integer `4294967296`, expected u32"},
      {with_member(kRequired, "printer_port", "2147483648"), "invalid value: integer `2147483648`, expected i32"},
      {"[]", "invalid length 2" + wrong_length},
      {R"([null,null])", "invalid length 2" + wrong_length},
      {array_form<Branch>(kFull, 25), "invalid length 25" + wrong_length},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(failure(read_both<Branch>(c.text)), c.message);
  }
  // Null is accepted where the too large number above was refused, and it stays distinct from an
  // absent key.
  EXPECT_TRUE(read_both<Branch>(with_member(kRequired, "standard_float", "null"))->standard_float.is_null());
}

}  // namespace
}  // namespace velto::api
