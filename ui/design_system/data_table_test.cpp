#include "design_system/data_table.h"

#include <gtest/gtest.h>

#include <QStandardItemModel>

namespace velto::ui {
namespace {

ColumnSpec col(double width, int drop, bool text = true) {
  ColumnSpec c;
  c.width = width;
  c.drop_order = drop;
  c.has_text = text;
  return c;
}

TEST(DataTableFit, ColumnsGoByDropOrderRightmostFirstAndNeverTheLast) {
  struct Case {
    const char* what;
    std::vector<ColumnSpec> columns;
    double width;
    bool trailing, chevron;
    std::vector<int> kept;
  };
  const std::vector<Case> cases = {
      // need = 100 + 16 + 100 = 216, available = 256 - 40
      {"equal need keeps all", {col(100, 1), col(100, 1)}, 256, false, false, {0, 1}},
      {"one short drops the rightmost of equals", {col(100, 1), col(100, 1)}, 255, false, false, {0}},
      {"the larger drop order goes first", {col(100, 2), col(100, 1), col(100, 1)}, 300, false, false, {1, 2}},
      {"drop order 0 stays in overflow", {col(100, 0), col(100, 0)}, 100, false, false, {0, 1}},
      {"a single column stays", {col(500, 3)}, 50, false, false, {0}},
      {"flexing columns need 88", {col(-1, 1), col(-1, 1), col(-1, 1)}, 40 + 3 * 88 + 32, false, false, {0, 1, 2}},
      {"trailing and chevron take 56 and 32", {col(100, 1), col(100, 1)}, 256 + 56 + 32, true, true, {0, 1}},
      {"and drop when missing", {col(100, 1), col(100, 1)}, 256 + 56 + 31, true, true, {0}},
  };
  for (const Case& c : cases) EXPECT_EQ(fit_columns(c.columns, c.width, c.trailing, c.chevron), c.kept) << c.what;
}

TEST(DataTableFit, CellsShareTheFreeWidthByFlexAfterFixedOnes) {
  std::vector<ColumnSpec> cols = {col(-1, 0), col(120, 0), col(-1, 0)};
  cols[2].flex = 3;
  const std::vector<GridCell> cells = grid_cells(cols, {0, 1, 2}, 1000, true, false);
  // free = 1000 - 40 - 56 - 120 - 32 = 752: 188 and 564.
  ASSERT_EQ(cells.size(), 3u);
  EXPECT_DOUBLE_EQ(cells[0].x, 20);
  EXPECT_DOUBLE_EQ(cells[0].width, 188);
  EXPECT_DOUBLE_EQ(cells[1].x, 20 + 188 + 16);
  EXPECT_DOUBLE_EQ(cells[2].x, 20 + 188 + 16 + 120 + 16);
  EXPECT_DOUBLE_EQ(cells[2].width, 564);
}

// A flexing column with a least width: it counts that width when columns are fitted, and its share
// never falls below it (the other flexing columns take what is left).
TEST(DataTableFit, AFlexingColumnKeepsItsLeastWidth) {
  const auto flexing = [](int flex, double least) {
    ColumnSpec c = col(-1, 0);
    c.flex = flex;
    c.min_width = least;
    return c;
  };
  // The queue's online orders on a 686 grid: customer (2), channel (3), status 150, time 72 (may
  // go), total 132, action 136.
  const auto online = [&](double least) {
    return std::vector<ColumnSpec>{flexing(2, least), flexing(3, -1), col(150, 0), col(72, 1), col(132, 0), col(136, 0)};
  };
  EXPECT_EQ(fit_columns(online(110), 686, false, false), (std::vector<int>{0, 1, 2, 4, 5})) << "the time goes";

  struct Case {
    const char* what;
    double least;
    double customer, channel;
  };
  // free = 686 - 40 - 4 * 16 - 150 - 132 - 136 = 164
  const Case cases[] = {
      {"no least width: 2 to 3", -1, 65.6, 98.4},
      {"a least width below the share changes nothing", 50, 65.6, 98.4},
      {"a share short of it takes the least width", 110, 110, 54},
      {"a least width past the free width leaves the other none", 200, 200, 0},
  };
  for (const Case& c : cases) {
    const std::vector<GridCell> cells = grid_cells(online(c.least), {0, 1, 2, 4, 5}, 686, false, false);
    ASSERT_EQ(cells.size(), 5u) << c.what;
    EXPECT_DOUBLE_EQ(cells[0].x, 20) << c.what;
    EXPECT_NEAR(cells[0].width, c.customer, 1e-9) << c.what;
    EXPECT_NEAR(cells[1].x, 20 + c.customer + 16, 1e-9) << c.what;
    EXPECT_NEAR(cells[1].width, c.channel, 1e-9) << c.what;
    EXPECT_NEAR(cells[2].x, 20 + c.customer + 16 + c.channel + 16, 1e-9) << c.what;
    EXPECT_DOUBLE_EQ(cells[4].width, 136) << c.what;
  }
  const Case& held = cases[2];
  EXPECT_DOUBLE_EQ(grid_cells(online(held.least), {0, 1, 2, 4, 5}, 686, false, false)[4].x, 530) << "the action ends at 666";

  // A least width counts in the fit: the column of drop order 1 goes one pixel sooner.
  const std::vector<ColumnSpec> two = {flexing(1, 200), col(100, 1)};
  EXPECT_EQ(fit_columns(two, 40 + 200 + 16 + 100, false, false), (std::vector<int>{0, 1}));
  EXPECT_EQ(fit_columns(two, 40 + 200 + 16 + 99, false, false), (std::vector<int>{0}));
  EXPECT_EQ(fit_columns({flexing(1, -1), col(100, 1)}, 40 + 200 + 16 + 99, false, false), (std::vector<int>{0, 1}));
}

TEST(DataTablePhone, RolesComeFromExplicitRolesElseFromTheColumns) {
  const auto with = [](PhoneRole role, bool text, bool status, bool amount, bool end, int drop) {
    ColumnSpec c;
    c.phone_role = role;
    c.has_text = text;
    c.has_status = status;
    c.has_amount = amount;
    c.end_aligned = end;
    c.drop_order = drop;
    return c;
  };
  using R = PhoneRole;
  // All auto: title from the first text column, value from the last end-aligned one with text or
  // amount, status from the first status column, meta from the other text columns of drop order <= 2.
  const std::vector<ColumnSpec> all_auto = {
      with(R::automatic, false, true, false, false, 0),  // 0 status
      with(R::automatic, true, false, false, false, 0),  // 1 title
      with(R::automatic, true, false, false, false, 2),  // 2 meta
      with(R::automatic, true, false, false, false, 3),  // 3 too droppable for the subtitle
      with(R::automatic, false, false, true, true, 0),   // 4 value (amount)
      with(R::automatic, true, false, false, true, 1),   // 5 end-aligned text, after 4: the value
  };
  PhoneRoles r = pick_phone_roles(all_auto);
  EXPECT_EQ(r.title, 1);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.value, 5);
  EXPECT_EQ(r.meta, std::vector<int>{2});

  std::vector<ColumnSpec> explicit_roles = all_auto;
  explicit_roles[2].phone_role = R::title;
  explicit_roles[3].phone_role = R::meta;
  explicit_roles[4].phone_role = R::value;
  explicit_roles[5].phone_role = R::hidden;
  r = pick_phone_roles(explicit_roles);
  EXPECT_EQ(r.title, 2);
  EXPECT_EQ(r.value, 4);
  EXPECT_EQ(r.meta, (std::vector<int>{1, 3}));  // hidden never shows

  // The title column is never the value, even when it is the only end-aligned text.
  r = pick_phone_roles({with(R::automatic, true, false, false, true, 0)});
  EXPECT_EQ(r.title, 0);
  EXPECT_EQ(r.value, -1);
  EXPECT_EQ(pick_phone_roles({}).title, -1);
}

TEST(DataTablePhone, NumericTextIsIsolatedUnlessItHoldsArabic) {
  EXPECT_EQ(figure_text(QStringLiteral("T-12"), true), QStringLiteral("\u2066T-12\u2069"));
  EXPECT_EQ(figure_text(QStringLiteral("\u0637\u0627\u0648\u0644\u0629 4"), true),
            QStringLiteral("\u0637\u0627\u0648\u0644\u0629 4"));
  EXPECT_EQ(figure_text(QStringLiteral("T-12"), false), QStringLiteral("T-12"));
  EXPECT_DOUBLE_EQ(skeleton_width_factor(0), 0.45);
  EXPECT_DOUBLE_EQ(skeleton_width_factor(1), 0.82);
  EXPECT_DOUBLE_EQ(skeleton_width_factor(2), 0.79);
  EXPECT_DOUBLE_EQ(skeleton_width_factor(3), 0.76);
}

TEST(DataTableLayout, TheExpandedSetOutlivesRowsAndKeysCompareByValue) {
  VeltoTableLayout layout;
  EXPECT_TRUE(layout.toggle(QVariant(QStringLiteral("bill-7"))));
  EXPECT_TRUE(layout.isExpanded(QVariant(QStringLiteral("bill-7"))));
  EXPECT_FALSE(layout.isExpanded(QVariant(7)));
  EXPECT_TRUE(layout.toggle(QVariant(7)));
  EXPECT_FALSE(layout.toggle(QVariant(QStringLiteral("bill-7"))));
  EXPECT_TRUE(layout.isExpanded(QVariant(7)));
  EXPECT_EQ(layout.expandedRevision(), 3);
  EXPECT_EQ(layout.phoneSubtitle({QStringLiteral("Sara"), QString(), QStringLiteral("3 guests")}),
            QStringLiteral("Sara \u00B7 3 guests"));
}

// A model without a count signal is counted at each row change; anything but an item model counts
// none.
TEST(DataTableLayout, RowsOfAPlainModelAreCountedAtEachChange) {
  VeltoTableLayout layout;
  QStandardItemModel plain;
  layout.setModel(QVariant::fromValue<QObject*>(&plain));
  EXPECT_EQ(layout.rowCount(), 0);
  plain.appendRow(new QStandardItem("x"));
  plain.appendRow(new QStandardItem("y"));
  EXPECT_EQ(layout.rowCount(), 2);
  plain.removeRow(0);
  EXPECT_EQ(layout.rowCount(), 1);
  layout.setModel(QVariantList{1, 2, 3});
  EXPECT_EQ(layout.rowCount(), 0);
}

}  // namespace
}  // namespace velto::ui
