// The sell screen's pure rules as tables.
#include "order/sell_rules.h"

#include <gtest/gtest.h>

#include <limits>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include "order/menu_item_list_model.h"
#include "order/order_notifier.h"

namespace velto::ui::order {
namespace {

// Checks the column count, then rebuilds the tile width from it with the same gap arithmetic as
// the code, so each row also shows what its count means on screen: 891 wide gives 5 columns, and
// (891 - 48) / 5 = 168.6.
TEST(SellRulesTest, GridColumnsAndTileHeights) {
  struct Case {
    bool compact;
    double width;
    int columns;
    double tile;
  };
  // Widths 149 and 0 reach one column by different ways: floor(149 / 150) is 0 and is raised to 1,
  // while 0 returns early. The compact pair 160 and 161 shows that a tile exactly as wide as the
  // largest is kept; one more pixel splits it into two of (161 - 12) / 2 = 74.5.
  const Case cases[] = {
      {false, 328, 2, 158},    {false, 891, 5, 168.6}, {true, 451, 4, 103.75},
      {false, 149, 1, 149},    {false, 0, 1, 0},       {true, 160, 1, 160},
      {true, 161, 2, 74.5},  // one tile would be wider than the largest
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    const int n = sell_grid_columns(c.compact, c.width);
    EXPECT_EQ(n, c.columns);
    EXPECT_NEAR((c.width - (n - 1) * kSellGridGap) / n, c.tile, 1e-9);
  }
  // 0.75 x 158 is 118.5, and 82.3 and 2 bring it to 202.8. At text scale 1.5 only the middle part
  // grows, to 123.45.
  EXPECT_NEAR(sell_tile_extent(1.0, 158), 202.8, 1e-9);
  EXPECT_NEAR(sell_tile_extent(1.5, 158), 118.5 + 123.45 + 2, 1e-9);
}

TEST(SellRulesTest, CartDensities) {
  // Each limit is tested on both sides, since the limits themselves belong to the roomier density.
  const std::pair<double, CartDensity> cases[] = {
      {319, CartDensity::icons}, {320, CartDensity::short_}, {379, CartDensity::short_}, {380, CartDensity::full}};
  for (const auto& [width, density] : cases) EXPECT_EQ(cart_density(width), density) << width;
}

TEST(SellRulesTest, TheCartsMainAction) {
  core_bridge::CartTotals two;
  two.item_count = 2;
  two.total_minor = 4500;
  // Left at its defaults, it stands for the empty cart; the cases using it rely on item_count not
  // being above zero by default.
  const core_bridge::CartTotals none;
  // The rows below are filled by position, and the neighbouring bools would swap without a compile
  // error, so keep the field order and the rows in step.
  struct Case {
    const char* name;
    bool waiter;
    std::optional<QString> table;
    bool ticket, require_table, own_till;
    core_bridge::CartTotals totals;
    bool fire, enabled;
    std::optional<QString> reason;
    bool needs_till;
  };
  const QString t1 = QStringLiteral("t1");
  // The fourth row lacks both a table and a till, yet expects only the table reason and no
  // needs_till. The fifth has the table rule on and no till and still fires, because those checks
  // belong to charging. Empty carts are disabled with no reason in both modes.
  const Case cases[] = {
      {"teller charges", false, std::nullopt, false, false, true, two, false, true, std::nullopt, false},
      {"empty cart", false, std::nullopt, false, false, true, none, false, false, std::nullopt, false},
      {"no till", false, std::nullopt, false, false, false, two, false, false, QStringLiteral("sell.no_shift"), true},
      {"table required before till", false, std::nullopt, false, true, false, two, false, false,
       QStringLiteral("sell.table_required"), false},
      {"a table's cart fires", false, t1, false, true, false, two, true, true, std::nullopt, false},
      {"a waiter fires", true, std::nullopt, false, false, false, two, true, true, std::nullopt, false},
      {"a cart on a ticket fires", false, std::nullopt, true, false, false, two, true, true, std::nullopt, false},
      {"nothing to fire", true, std::nullopt, false, false, false, none, true, false, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SellCta cta = sell_cta_for(c.waiter, c.table, c.ticket, c.require_table, c.own_till, c.totals);
    EXPECT_EQ(cta.is_fire, c.fire);
    EXPECT_EQ(cta.label_key, c.fire ? QStringLiteral("sell.fire") : QStringLiteral("sell.charge"));
    // A firing cart must report 0 even though its totals hold 4500.
    EXPECT_EQ(cta.amount_minor, c.fire ? 0 : c.totals.total_minor);
    EXPECT_EQ(cta.enabled, c.enabled);
    EXPECT_EQ(cta.reason, c.reason);
    EXPECT_EQ(cta.needs_till, c.needs_till);
  }
}

// One set of fixtures serves the guest count, the table label, the page header and the cart sheet
// title in turn. `meta` is changed on the way, so the order of the blocks matters.
TEST(SellRulesTest, GuestsAndTheHeader) {
  core_bridge::FloorLayoutView floor;
  core_bridge::FloorTableStateView seated;
  seated.id = QStringLiteral("t1");
  seated.label = QStringLiteral("T1");
  seated.party_size = 4;
  // On the floor but without a party size, so a lookup for t2 has to go on to the typed count.
  core_bridge::FloorTableStateView empty;
  empty.id = QStringLiteral("t2");
  empty.label = QStringLiteral("T2");
  // The braces copy both tables, so they have to be filled in before this line.
  floor.tables = {seated, empty};
  core_bridge::CartMeta meta;
  meta.covers = 2;
  core_bridge::TicketView ticket;
  ticket.id = QStringLiteral("k");
  ticket.guest_count = 6;
  // A present count of 0, unlike an absent one, ends the search and must come out as no guests.
  core_bridge::TicketView zero = ticket;
  zero.guest_count = 0;
  const QHash<QString, int> typed{{QStringLiteral("t2"), 3}};
  // t3 is neither on the floor nor among the typed counts, which leaves only the header's values
  // for it.
  const QString t1 = QStringLiteral("t1"), t2 = QStringLiteral("t2"), t3 = QStringLiteral("t3");
  struct Case {
    std::optional<core_bridge::TicketView> ticket;
    std::optional<QString> table;
    std::optional<int> guests;
  };
  // Each row stops at a different source: the ticket's 6 beats the party of 4, then the party,
  // then the typed 3 over the header's 2, then the header's 2. The last row gives none although
  // `meta` has covers, since those count only for a table's cart.
  const Case cases[] = {{ticket, t1, 6},           {std::nullopt, t1, 4}, {std::nullopt, t2, 3},
                        {std::nullopt, t3, 2},     {zero, std::nullopt, std::nullopt},
                        {std::nullopt, std::nullopt, std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(cart_guests(c.ticket, c.table, floor, typed, meta), c.guests);
  EXPECT_EQ(cart_table_label(t1, floor, meta), QStringLiteral("T1"));
  // Set only now, for the table missing from the floor. The check after the next one shows that
  // this label alone does not give a walk-in cart a table.
  meta.table_label = QStringLiteral("Patio 3");
  EXPECT_EQ(cart_table_label(t3, floor, meta), QStringLiteral("Patio 3"));
  EXPECT_EQ(cart_table_label(std::nullopt, floor, meta), std::nullopt);

  // Gives each key back unchanged, so the expected texts are spelled in keys and do not depend on
  // a catalog.
  const auto tr = [](const QString& key) { return key; };
  core_bridge::TicketView bill;
  bill.ticket_ref = QStringLiteral("A-12");
  core_bridge::TicketLineView r1, r2;
  r1.round_number = 1;
  r2.round_number = 2;
  // Three lines in two distinct rounds: the next round is 3, where counting lines would make it 4.
  bill.items = {r1, r2, r2};
  using Header = std::pair<std::optional<QString>, std::optional<QString>>;
  struct HeaderCase {
    const char* name;
    OrderHeaderInput in;
    Header out;
  };
  // The inputs are filled by position: waiter, wide, dine-in, table label, guests, ticket, cart
  // name. The wide teller also has dine-in set and still expects a title that is present but
  // empty, because width is tested first. The takeaway bill has no customer name, so its reference
  // is the title.
  const HeaderCase headers[] = {
      {"a table with guests", {false, false, false, QStringLiteral("T1"), 4, std::nullopt, std::nullopt},
       {QStringLiteral("tables.round 1"), QStringLiteral("T1 · 4 tables.guest_count")}},
      {"a table's bill", {false, false, false, QStringLiteral("T1"), std::nullopt, bill, std::nullopt},
       {QStringLiteral("tables.round 3"), QStringLiteral("T1")}},
      {"a waiter's new bill", {true, false, false, std::nullopt, std::nullopt, std::nullopt, QStringLiteral("Nour")},
       {std::nullopt, QStringLiteral("bills.new_bill · Nour")}},
      {"a wide teller", {false, true, true, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
       {std::nullopt, QString()}},
      {"dine in", {false, false, true, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
       {std::nullopt, QStringLiteral("charge.dine_in")}},
      {"takeaway", {false, false, false, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
       {std::nullopt, QStringLiteral("sell.takeaway")}},
      {"a takeaway bill", {false, false, false, std::nullopt, std::nullopt, bill, std::nullopt},
       {QStringLiteral("tables.round 3"), QStringLiteral("A-12")}},
  };
  // Puts the number before the key, which gives "4 tables.guest_count" in the first row.
  const auto counted = [](const QString& key, qint64 n) { return QString::number(n) + u' ' + key; };
  for (const HeaderCase& h : headers) EXPECT_EQ(order_header_for(h.in, tr, counted), h.out) << h.name;

  // The phone's cart sheet says which round is being taken, and whose.
  core_bridge::TicketView guest = bill;
  // The copy keeps the reference A-12, so its title shows that a guest's name goes before it.
  guest.customer_name = QStringLiteral("Nour");
  // No label, customer or reference, and one line of round 1: the title is just the round, 1 + 1 =
  // 2.
  core_bridge::TicketView bare;
  bare.items = {r1};
  struct TitleCase {
    const char* name;
    OrderHeaderInput in;
    QString out;
  };
  // The first row has 4 guests that the sheet's title leaves out, unlike the page header. The bill
  // of two rounds is opened by a waiter, yet reads like any table's bill, since the waiter flag
  // matters only before there is a ticket.
  const TitleCase titles[] = {
      {"a table without a bill", {false, false, false, QStringLiteral("T1"), 4, std::nullopt, std::nullopt},
       QStringLiteral("T1 · tables.round 1")},
      {"a teller's walk-in cart", {false, false, true, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
       QStringLiteral("sell.order_title")},
      {"a waiter's new bill", {true, false, false, std::nullopt, std::nullopt, std::nullopt, QStringLiteral("Nour")},
       QStringLiteral("bills.new_bill · Nour")},
      {"a waiter's bill unnamed", {true, false, false, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
       QStringLiteral("bills.new_bill")},
      {"a table's bill of two rounds", {true, false, false, QStringLiteral("T1"), std::nullopt, bill, std::nullopt},
       QStringLiteral("T1 · tables.round 3")},
      {"a guest's bill", {false, false, false, std::nullopt, std::nullopt, guest, std::nullopt},
       QStringLiteral("Nour · tables.round 3")},
      {"a bill by its reference", {false, false, false, std::nullopt, std::nullopt, bill, std::nullopt},
       QStringLiteral("A-12 · tables.round 3")},
      {"a bill with nothing to call it", {false, false, false, std::nullopt, std::nullopt, bare, std::nullopt},
       QStringLiteral("tables.round 2")},
  };
  for (const TitleCase& t : titles) EXPECT_EQ(cart_sheet_title(t.in, tr), t.out) << t.name;
}

TEST(SellRulesTest, MonogramsTakeWholeCharacters) {
  // In the last row the second character takes two UTF-16 units, so cutting after two units would
  // leave half of it. When adding rows, mind that a hex escape swallows any hex digits after it: a
  // letter from a to f straight after one needs a split literal.
  const std::pair<const char*, const char*> cases[] = {
      {"Flat White", "FW"}, {"latte", "LA"},  {"x", "X"},   {"  ", "•"},        {"", "•"},
      {"iced caramel latte", "IC"},  // the third word is not used
      {"قهوة تركي", "قت"},           // no case in Arabic
      // An emoji is one character, never half of one.
      {"\xF0\x9F\x8D\xB5 tea", "\xF0\x9F\x8D\xB5T"},
      {"\xF0\x9F\x8D\xB5\xF0\x9F\x8D\xB0", "\xF0\x9F\x8D\xB5\xF0\x9F\x8D\xB0"},
      {"a\xF0\x9F\x8D\xB5z", "A\xF0\x9F\x8D\xB5"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(monogram(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

// A tile's name keeps 15 px while its widest word fits the width less 1; a wider word shrinks the
// whole name (never below 12), which wraps only if that word then fits. Each letter here is as wide
// as half the size.
TEST(SellRulesTest, TileNamesFitTheirWidestWord) {
  // Widths grow in exact proportion to the size, so the expected sizes can be worked out by hand
  // and do not depend on installed fonts.
  const auto width_of = [](const QString& word, int size) { return word.size() * size * 0.5; };
  struct Case {
    const char* name;
    double width;
    SellNameFit fit;
  };
  // The blank name has no word to measure, so its widest is 0 and the defaults stand. The infinite
  // width also gives the defaults, but by way of its room being set to 0.
  const Case cases[] = {
      {"Flat white", 100, {15, true}},             // "Flat", "white": 37.5 of 99
      {"Molokhia with rice", 61, {15, true}},      // "Molokhia" 60 of 60: still fits
      {"Molokhia with rice", 60, {14, true}},      // 15 x 59 / 60 = 14.75, down to 14: 56
      {"Pasta arrabbiata", 60, {12, false}},       // "arrabbiata" 75: 11.8, raised to 12, 60 > 59
      {"   ", 10, {15, true}},                     // no word
      {"Koshari", std::numeric_limits<double>::infinity(), {15, true}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sell_name_fit(QString::fromUtf8(c.name), c.width, width_of), c.fit) << c.name << " at " << c.width;
  }
}

// Pictures come only from the core's picture folder: a file inside it (by its real path) is
// shown, anything else is not.
TEST(SellRulesTest, TilePicturesOnlyFromThePictureFolder) {
  // Removes the whole tree when it goes out of scope, so it has to outlive every path used below.
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  const QDir dir(root.path());
  ASSERT_TRUE(dir.mkpath(QStringLiteral("images/sub")));
  ASSERT_TRUE(dir.mkpath(QStringLiteral("images-other")));
  // A failed ASSERT_TRUE leaves only this lambda, with the failure recorded. Each file is closed
  // as `f` goes out of scope.
  const auto touch = [&](const QString& name) {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
  };
  touch(QStringLiteral("images/latte.png"));
  touch(QStringLiteral("images/sub/tea.webp"));
  touch(QStringLiteral("images-other/cake.png"));
  touch(QStringLiteral("velto.db"));
  // The target has to exist: a dangling link would be refused as missing, not for leading outside
  // the folder.
  ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("velto.db")), dir.filePath(QStringLiteral("images/link.png"))));
  const QString images = dir.filePath(QStringLiteral("images"));
  // The expected URLs use the real path as well, because the temporary directory may itself be
  // reached through a link.
  const auto url = [&](const QString& name) {
    return QUrl::fromLocalFile(QFileInfo(dir.filePath(name)).canonicalFilePath()).toString();
  };
  struct Case {
    const char* name;
    QString path, folder, shown;
  };
  // "climbing out" and the link both begin with the folder's path as written, so only resolving
  // them shows where they lead. "the folder itself" passes the prefix test and is refused for not
  // being a file.
  const Case cases[] = {
      {"inside", dir.filePath(QStringLiteral("images/latte.png")), images, url(QStringLiteral("images/latte.png"))},
      {"in a folder inside", dir.filePath(QStringLiteral("images/sub/tea.webp")), images,
       url(QStringLiteral("images/sub/tea.webp"))},
      {"climbing out", dir.filePath(QStringLiteral("images/../velto.db")), images, {}},
      {"a folder that only starts alike", dir.filePath(QStringLiteral("images-other/cake.png")), images, {}},
      {"a link inside to a file outside", dir.filePath(QStringLiteral("images/link.png")), images, {}},
      {"missing", dir.filePath(QStringLiteral("images/gone.png")), images, {}},
      {"the folder itself", dir.filePath(QStringLiteral("images/sub")), images, {}},
      {"no folder known", dir.filePath(QStringLiteral("images/latte.png")), {}, {}},
      {"no picture", {}, images, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(tile_image_source(c.path, c.folder), c.shown) << c.name;

  // The menu's rows carry only the pictures that pass.
  MenuItemListModel model;
  model.set_images_dir(images);
  core_bridge::MenuItemView inside;
  inside.id = QStringLiteral("latte");
  inside.image_path = dir.filePath(QStringLiteral("images/latte.png"));
  core_bridge::MenuItemView outside;
  outside.id = QStringLiteral("db");
  outside.image_path = dir.filePath(QStringLiteral("velto.db"));
  // Both items go in together, so the checks below find them in this order, the refused one
  // included.
  model.apply({inside, outside});
  EXPECT_EQ(model.data(model.index(0), MenuItemListModel::ImageRole).toString(), url(QStringLiteral("images/latte.png")));
  // The item keeps its row and loses only its picture. toString() makes an unset value and an
  // empty string look alike here.
  EXPECT_EQ(model.data(model.index(1), MenuItemListModel::ImageRole).toString(), QString());
}

}  // namespace
}  // namespace velto::ui::order
