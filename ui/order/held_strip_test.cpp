// The held strip's rules as tables (numbers by start as instants, the dragged order kept while
// held orders come and go) and its tabs on the scripted core (held orders and the cart being
// edited, what a locked order offers, opening one, the dragged order kept for the app's run).
#include "order/held_strip.h"

#include "order/held_orders.h"
#include "order/held_tabs_model.h"
#include "order_test_support.h"

namespace velto::ui::order::testing {
namespace {

HeldTab tab(const QString& id, const QString& started_at, bool live = false) {
  HeldTab t;
  t.id = id;
  t.started_at = started_at;
  t.is_live = live;
  return t;
}

QStringList ids_of(const QList<HeldTab>& tabs) {
  QStringList out;
  for (const HeldTab& t : tabs) out.append(t.id);
  return out;
}

QString at(const char* hhmm) { return QStringLiteral("2026-03-01T%1:00Z").arg(QString::fromLatin1(hhmm)); }

TEST(HeldStripRules, NumbersFollowTheStartAsAnInstant) {
  struct Case {
    const char* name;
    QList<HeldTab> tabs;
    QStringList by_number;  // ids with numbers 1, 2, ...
  };
  const QList<Case> cases = {
      {"any order given", {tab("c", at("10:10")), tab("a", at("10:00")), tab("b", at("10:05"))}, {"a", "b", "c"}},
      {"the live tab without a start first", {tab("a", at("10:00")), tab(kLiveTabId, QString(), true)}, {kLiveTabId, "a"}},
      // As texts ".5Z" sorts before "Z" and "+02:00" by its digits; as instants they do not.
      {"fractions", {tab("later", "2026-03-01T10:00:00.5Z"), tab("sooner", "2026-03-01T10:00:00Z")}, {"sooner", "later"}},
      {"offsets", {tab("utc", "2026-03-01T09:30:00Z"), tab("cairo", "2026-03-01T11:00:00+02:00")}, {"cairo", "utc"}},
      {"ties keep the given order", {tab("x", at("10:00")), tab("y", at("10:00"))}, {"x", "y"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto numbers = held_tab_numbers(c.tabs);
    QStringList by_number(c.tabs.size());
    for (const HeldTab& t : c.tabs) by_number[numbers.value(t.id) - 1] = t.id;
    EXPECT_EQ(by_number, c.by_number);
  }
}

TEST(HeldStripRules, TheDraggedOrderStaysAndNewOrdersSlotInByTheirStart) {
  const HeldTab a = tab("a", at("10:00")), b = tab("b", at("10:05")), c = tab("c", at("10:10"));
  // No saved order: start order.
  EXPECT_EQ(ids_of(reconcile_held_order({}, {c, a, b})), (QStringList{"a", "b", "c"}));
  // C dragged to the front, then D (10:07) arrives: after B, the latest earlier one shown.
  const QList<QString> dragged = moved_held_order({"a", "b", "c"}, 2, 0);
  EXPECT_EQ(dragged, (QList<QString>{"c", "a", "b"}));
  const HeldTab d = tab("d", at("10:07"));
  const QList<HeldTab> shown = reconcile_held_order(dragged, {a, b, c, d});
  EXPECT_EQ(ids_of(shown), (QStringList{"c", "a", "b", "d"}));
  const auto numbers = held_tab_numbers(shown);
  EXPECT_EQ((QList<int>{numbers["c"], numbers["a"], numbers["b"], numbers["d"]}), (QList<int>{4, 1, 2, 3}));
  // One that started before every saved tab comes first; gone ones drop out.
  EXPECT_EQ(ids_of(reconcile_held_order(dragged, {tab("early", at("09:00")), c, b})), (QStringList{"early", "c", "b"}));
  // A drop one place on lands between its right-hand neighbours; beyond the end is the end.
  EXPECT_EQ(moved_held_order({"a", "b", "c"}, 0, 1), (QList<QString>{"b", "a", "c"}));
  EXPECT_EQ(moved_held_order({"a", "b", "c"}, 0, 9), (QList<QString>{"b", "c", "a"}));
}

TEST(HeldStripRules, TitlesAndNames) {
  EXPECT_EQ(held_custom_name(QStringLiteral(" 12:30 ")), std::nullopt);
  EXPECT_EQ(held_custom_name(QStringLiteral("  ")), std::nullopt);
  EXPECT_EQ(held_custom_name(QStringLiteral(" Nour ")), QStringLiteral("Nour"));
  EXPECT_EQ(held_chip_title(QStringLiteral("Nour"), QStringLiteral("T4")), QStringLiteral("Nour · T4"));
  EXPECT_EQ(held_chip_title(std::nullopt, QStringLiteral("T4")), QStringLiteral("T4"));
  EXPECT_EQ(held_chip_title(QStringLiteral("Nour"), QString()), QStringLiteral("Nour"));
  EXPECT_EQ(held_chip_title(std::nullopt, std::nullopt), std::nullopt);
  // The folded list's rows: the number, then a title that is not blank, then who started it.
  EXPECT_EQ(held_list_line(2, QStringLiteral(" Nour · T4 "), QStringLiteral("Omar")), QStringLiteral("#2 · Nour · T4 · Omar"));
  EXPECT_EQ(held_list_line(1, QStringLiteral("  "), std::nullopt), QStringLiteral("#1"));
  EXPECT_EQ(held_list_line(3, std::nullopt, QStringLiteral("Omar")), QStringLiteral("#3 · Omar"));
}

class HeldStripTest : public OrderTest {
 protected:
  void SetUp() override {
    OrderTest::SetUp();
    HeldStripOrder::instance()->reset();
  }
  void TearDown() override {
    HeldStripOrder::instance()->reset();
    OrderTest::TearDown();
  }
  static core_bridge::DraftView draft(const QString& id, const QString& name, const QString& created,
                                      const std::optional<QString>& table = std::nullopt, bool locked = false) {
    core_bridge::DraftView d;
    d.id = id;
    d.name = name;
    d.created_at = created;
    d.item_count = 2;
    d.table_id = table;
    if (table) d.table_label = QStringLiteral("T-") + *table;
    d.resumed_elsewhere = locked;
    return d;
  }
  void held(const QList<core_bridge::DraftView>& drafts) {
    scripted.answer(fn::list_drafts, drafts);
    order->held()->load();
    settle();
  }
};

TEST_F(HeldStripTest, TabsOfHeldOrdersAndTheCartAndWhatEachOffers) {
  core_bridge::CartMeta meta;
  meta.name = QStringLiteral("Sara");
  meta.started_at = at("10:20");
  CartNotifier* cart = loaded_view(std::nullopt, view_of({line_of("k1", "latte")}, 1000, meta));
  held({draft("h1", "12:30", at("10:00"), QStringLiteral("4")), draft("h2", "Nour", at("10:05"), std::nullopt, true)});
  HeldTabsModel tabs;
  tabs.set_order(order.get());
  tabs.set_cart(cart);
  ASSERT_EQ(tabs.rowCount(), 3);
  EXPECT_EQ(tabs.held_count(), 2);
  const auto& t = tabs.tabs();
  EXPECT_EQ(ids_of(t), (QStringList{"h1", "h2", kLiveTabId}));
  // A time label is no name: the table's label alone.
  EXPECT_EQ(t[0].title, QStringLiteral("T-4"));
  EXPECT_TRUE(t[0].can_rename && t[0].can_discard);
  // Open on another terminal: neither renamed nor discarded here.
  EXPECT_FALSE(t[1].can_rename || t[1].can_discard);
  EXPECT_TRUE(t[2].is_live && t[2].can_rename && !t[2].can_discard);
  EXPECT_EQ(t[2].title, QStringLiteral("Sara"));
  EXPECT_EQ(tabs.data(tabs.index(2), HeldTabsModel::NumberRole).toInt(), 3);
  // What the strip calls each tab, by its draft id (the live one without a draft by an empty id).
  EXPECT_EQ(held_tab_label(t, QStringLiteral("h1")), QStringLiteral("#1 · T-4"));
  EXPECT_EQ(held_tab_label(t, QStringLiteral("h2")), QStringLiteral("#2 · Nour"));
  EXPECT_EQ(held_tab_label(t, QString()), QStringLiteral("#3 · Sara"));
  EXPECT_EQ(held_tab_label(t, QStringLiteral("h9")), std::nullopt);

  // An empty cart has no live tab.
  scripted.answer(fn::cart_view, core_bridge::CartView{});
  CartNotifier* empty = order->cart_of(QStringLiteral("t9"));
  settle();
  tabs.set_cart(empty);
  EXPECT_EQ(ids_of(tabs.tabs()), (QStringList{"h1", "h2"}));
}

TEST_F(HeldStripTest, OpeningAHeldOrderResumesItIntoThisCartOrOntoItsTable) {
  scripted.answer(fn::switch_to_draft, core_bridge::DraftSwitchView{});
  core_bridge::ActDecisionView allow;
  allow.decision = QStringLiteral("allow");
  scripted.answer(fn::decide_draft_act, allow);
  CartNotifier* cart = loaded_cart(std::nullopt, {line_of("k1", "latte")});
  held({draft("h1", "Nour", at("10:00")), draft("h2", "", at("10:05"), QStringLiteral("4"))});
  HeldTabsModel tabs;
  tabs.set_order(order.get());
  tabs.set_cart(cart);
  QStringList on_table;
  QObject::connect(&tabs, &HeldTabsModel::openedOnTable, [&](const QString& id) { on_table.append(id); });
  // Off the floor: into this cart, what it held parked in its place.
  const int from = next_index();
  tabs.open(QStringLiteral("h1"));
  settle();
  ASSERT_EQ(calls_since(from, {fn::switch_to_draft}).size(), 1);
  const auto first = scripted.last(fn::switch_to_draft);
  EXPECT_EQ(first.arg(QStringLiteral("held_id")), QStringLiteral("h1"));
  EXPECT_FALSE(first.arg(QStringLiteral("park_active")).isNull());
  EXPECT_TRUE(on_table.isEmpty());
  // Held on a free table: onto that table, this cart left as it is.
  held({draft("h2", "", at("10:05"), QStringLiteral("4"))});
  core_bridge::DraftSwitchView onto;
  onto.table_id = QStringLiteral("4");
  scripted.answer(fn::switch_to_draft, onto);
  tabs.open(QStringLiteral("h2"));
  settle();
  const auto second = scripted.last(fn::switch_to_draft);
  EXPECT_EQ(second.arg(QStringLiteral("held_id")), QStringLiteral("h2"));
  EXPECT_TRUE(second.arg(QStringLiteral("park_active")).isNull());
  EXPECT_EQ(on_table, QStringList{"4"});
}

TEST_F(HeldStripTest, TheDraggedOrderLastsForTheAppsRunAcrossStrips) {
  CartNotifier* cart = loaded_cart(std::nullopt, {});
  held({draft("a", "A", at("10:00")), draft("b", "B", at("10:05")), draft("c", "C", at("10:10"))});
  {
    HeldTabsModel tabs;
    tabs.set_order(order.get());
    tabs.set_cart(cart);
    tabs.move(2, 0);
    EXPECT_EQ(ids_of(tabs.tabs()), (QStringList{"c", "a", "b"}));
  }
  // Another strip (another cart, a screen built again) shows the same order, D slotted in.
  held({draft("a", "A", at("10:00")), draft("b", "B", at("10:05")), draft("c", "C", at("10:10")),
        draft("d", "D", at("10:07"))});
  HeldTabsModel again;
  again.set_order(order.get());
  again.set_cart(order->cart_of(QStringLiteral("t1")));
  EXPECT_EQ(ids_of(again.tabs()), (QStringList{"c", "a", "b", "d"}));
}

}  // namespace
}  // namespace velto::ui::order::testing
