/*
 * Compares the compiled table with a list kept in a data file, then tries the look-ups at their
 * edges and checks rules between columns that the build does not enforce. Adding a row means
 * changing the data file and the counts here too, and the approvable list if the row is
 * approvable.
 */
#include "core/session/capability_catalogue.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "testing/test_data.h"

namespace velto::session {
namespace {

// The committed list holds "number key" per line, as the shared catalogue numbers them.
TEST(CapabilityCatalogueTest, EveryRowMatchesTheSharedList) {
  std::istringstream list(testing::read_test_file(testing::test_data_path("core/session/testdata/capability_keys.txt")));
  std::size_t i = 0;
  const auto rows = capability_rows();
  for (std::string line; std::getline(list, line); ++i) {
    // Must stop the test and not just record a failure, because the next lines read rows[i].
    ASSERT_LT(i, rows.size());
    const std::size_t space = line.find(' ');
    EXPECT_EQ(std::to_string(rows[i].number), line.substr(0, space)) << line;
    EXPECT_EQ(rows[i].key, line.substr(space + 1)) << line;
    EXPECT_EQ(parse_capability(rows[i].key), rows[i].number);
  }
  // Catches a list that is too short or empty: the loop ends with the file, so missing lines would
  // otherwise go unnoticed.
  EXPECT_EQ(i, 199u);
  EXPECT_EQ(rows.size(), 199u);
}

TEST(CapabilityCatalogueTest, LookUps) {
  EXPECT_EQ(parse_capability("orders.void"), 64);
  for (std::string_view key : {"Orders.void", "orders.void ", ""}) EXPECT_EQ(parse_capability(key), 0) << key;
  // 0 lies before the first row, 254 and 255 after the last, and the others in the gaps between
  // rows.
  for (std::uint16_t n : {0, 158, 199, 222, 237, 238, 239, 240, 242, 243, 244, 246, 247, 248, 249, 254, 255}) {
    EXPECT_EQ(known_capability(n), 0) << n;
  }
  EXPECT_EQ(known_capability(221), 221);
  EXPECT_EQ(known_capability(223), 223);
  EXPECT_EQ(cap_key(253), "reports.bundles");

  api::CapabilitySet set;
  // Added out of order and with 222, which has no row, to show that the result is sorted and
  // filtered.
  for (std::uint16_t n : {64, 61, 222}) set.add(n);
  EXPECT_EQ(caps_to_keys(set), (std::vector<std::string>{"orders.create", "orders.void"}));

  EXPECT_EQ(parse_role("teller"), 2);
  EXPECT_EQ(parse_role("kitchen"), 4);
  EXPECT_EQ(parse_role("super_admin"), std::nullopt);
  EXPECT_EQ(parse_role("Teller"), std::nullopt);
}

TEST(CapabilityCatalogueTest, ColumnsTheDecisionsRead) {
  const CapabilityMeta* waive = capability_meta(157);
  ASSERT_NE(waive, nullptr);
  EXPECT_EQ(waive->resource, "orders");
  EXPECT_EQ(waive->action, "waive_service");
  EXPECT_EQ(capability_meta(69)->resource, "refunds");
  EXPECT_EQ(capability_meta(69)->action, "create");
  EXPECT_EQ(capability_meta(156)->resource, "payroll");
  EXPECT_EQ(capability_meta(156)->action, "delete");
  EXPECT_TRUE(capability_meta(200)->resource.empty());

  std::vector<std::uint16_t> approvable;
  int narrow = 0;
  for (const CapabilityMeta& m : capability_rows()) {
    if (m.approvable) approvable.push_back(m.number);
    EXPECT_EQ(m.narrow_roles & ~m.default_roles, 0) << m.key;  // narrow within default
    // Holds both ways: a tier 0 row has narrow roles, and a row of another tier has none.
    EXPECT_EQ(m.narrow_roles != 0, m.tier == 0) << m.key;
    narrow += m.narrow_roles != 0;
  }
  EXPECT_EQ(narrow, 14);
  EXPECT_EQ(approvable, (std::vector<std::uint16_t>{49, 64, 69, 112, 157, 203, 204, 205, 206, 223, 227, 228, 231, 245, 252}));
  EXPECT_EQ(capability_meta(200)->default_roles, 0b11111);  // pos.sign_in: every role
  EXPECT_EQ(capability_meta(37)->default_roles, 0);
  EXPECT_EQ(capability_meta(102)->default_roles, 0b10011);  // O M K
}

}  // namespace
}  // namespace velto::session
