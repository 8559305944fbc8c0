// The order notifier on the scripted core: start-up once per user, what each act on held orders
// re-reads, the item services' one warning and the menu refreshed by hand.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>

#include "core_bridge/gen/api_functions.h"
#include "design_system/texts.h"
#include "order/category_list_model.h"
#include "order/held_orders.h"
#include "order/menu_filter_model.h"
#include "order_test_support.h"

namespace velto::ui::order::testing {
namespace {

using core_bridge::VeltoError;

class OrderNotifierTest : public OrderTest {};

TEST(OrderRulesTest, TimeLabels) {
  struct Case {
    const char* text;
    bool time;
  };
  const Case cases[] = {{"12:30", true},  {" 9:05 ", true},    {"09:05", true},  {"9:5", false},
                        {"123:30", false}, {"12:30 pm", false}, {"Table 12:30", false},
                        // Arabic-Indic digits are a name, not a time label.
                        {"١٢:٣٠", false},   {"", false}};
  for (const Case& c : cases) EXPECT_EQ(looks_like_time_label(QString::fromUtf8(c.text)), c.time) << c.text;
}

TEST_F(OrderNotifierTest, EachHeldOrderActRereadsWhatItMayHaveChanged) {
  struct Case {
    const char* name;
    int call;       // the act's core call
    bool refused;
    std::function<void(OrderNotifier&)> act;
    QStringList reads;  // sorted
  };
  const QStringList drafts_floor = sorted(kFloor + QStringList{QStringLiteral("list_drafts")});
  const QList<Case> cases = {
      {"after a sale", 0, false, [](OrderNotifier& o) { o.after_sale(); },
       sorted(drafts_floor + QStringList{QStringLiteral("list_till_orders")})},
      {"discard a held order", fn::discard_draft, false,
       [](OrderNotifier& o) { o.held()->discard(QStringLiteral("h1")); }, drafts_floor},
      {"discard refused", fn::discard_draft, true, [](OrderNotifier& o) { o.held()->discard(QStringLiteral("h1")); },
       drafts_floor},
      {"rename a held order", fn::rename_draft, false,
       [](OrderNotifier& o) { o.held()->rename(QStringLiteral("h1"), QStringLiteral("Nour")); },
       {QStringLiteral("list_drafts")}},
      {"rename refused", fn::rename_draft, true,
       [](OrderNotifier& o) { o.held()->rename(QStringLiteral("h1"), QStringLiteral("Nour")); }, {}},
      {"held order onto a table", fn::assign_draft_table, false,
       [](OrderNotifier& o) { o.held()->assign_table(QStringLiteral("h1"), QStringLiteral("t1"), QStringLiteral("4")); },
       drafts_floor},
      {"held order onto a table refused", fn::assign_draft_table, true,
       [](OrderNotifier& o) { o.held()->assign_table(QStringLiteral("h1"), QStringLiteral("t1"), QStringLiteral("4")); },
       {}},
  };
  core_bridge::ActDecisionView allow;
  allow.decision = QStringLiteral("allow");
  scripted.answer(fn::decide_draft_act, allow);
  scripted.answer(fn::till_figures_visible, true);
  order->cart_of(QStringLiteral("t1"));
  settle();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.call != 0) {
      if (c.refused) {
        scripted.fail(c.call, VeltoError::validation(QString(), QStringLiteral("table is not in this branch")));
      } else {
        scripted.forget(c.call);
      }
    }
    scripted.feedback()->clear();
    const int from = next_index();
    c.act(*order);
    // Every act finishes; the reads are exactly these.
    settle();
    EXPECT_EQ(sorted(calls_since(from, kReloads)), c.reads);
    if (c.refused) {
      ASSERT_FALSE(scripted.feedback()->toasts().isEmpty());
      // A held order that cannot go onto the table warns; a refused discard is a danger.
      EXPECT_EQ(scripted.feedback()->toasts().last().tone,
                c.call == fn::assign_draft_table ? QStringLiteral("warning") : QStringLiteral("danger"));
    }
  }
}

TEST_F(OrderNotifierTest, StartUpRunsOncePerUserAndAWaiterSkipsTheTill) {
  // A scope of its own for each start (the scope starts once for its user, whoever asks).
  frame::SharedState scopes[2];
  for (const bool waiter : {false, true}) {
    SCOPED_TRACE(waiter ? "waiter" : "teller");
    frame::SharedState& shared = scopes[waiter ? 1 : 0];
    order = std::make_unique<OrderNotifier>(core, &shared);
    scripted.answer(fn::can, !waiter);
    scripted.answer(fn::till_figures_visible, true);
    scripted.answer(fn::list_categories, QList<core_bridge::CategoryView>{});
    scripted.answer(fn::list_menu_items, QList<core_bridge::MenuItemView>{});
    QSignalSpy reconcile(shared.facts(), &frame::ScopeFacts::tillReconcileRequested);
    int from = next_index();
    order->ensure_init();
    settle();
    EXPECT_EQ(order->is_waiter(), waiter);
    EXPECT_EQ(reconcile.size(), waiter ? 0 : 1);
    EXPECT_EQ(calls_since(from, {fn::list_till_orders}).size(), waiter ? 0 : 1);
    // An empty catalog: one server pull and one reload.
    EXPECT_EQ(calls_since(from, {fn::refresh_catalog}).size(), 1);
    EXPECT_EQ(calls_since(from, {fn::list_categories}).size(), 2);
    EXPECT_EQ(calls_since(from, {fn::refresh_floor}).size(), 1);
    EXPECT_FALSE(order->is_loading_catalog());
    from = next_index();
    order->ensure_init();
    settle();
    EXPECT_TRUE(calls_since(from, {fn::list_categories, fn::list_drafts}).isEmpty());
  }
  // A category alone is a catalog: no pull.
  core_bridge::CategoryView drinks;
  drinks.id = QStringLiteral("c1");
  scripted.answer(fn::list_categories, QList<core_bridge::CategoryView>{drinks});
  sign_in(QStringLiteral("u2"));
  const int from = next_index();
  order->ensure_init();
  settle();
  EXPECT_TRUE(calls_since(from, {fn::refresh_catalog}).isEmpty());
  EXPECT_EQ(order->categories().size(), 1);
}

// A fresh terminal reads its floor at start-up before the first pull brought the tables: the floor
// tick of that pull reads it again, so the shell's Floor tab comes without a floor screen open. A
// tick before anyone signed in reads nothing, and a floor emptied at the service takes the tab away.
TEST_F(OrderNotifierTest, AFloorTickReadsTheFloorAgainWithoutAFloorScreen) {
  scripted.answer(fn::floor_layout, core_bridge::FloorLayoutView{});
  int from = next_index();
  shared.ticks()->floor()->bump();
  settle();
  EXPECT_TRUE(calls_since(from, {fn::floor_layout}).isEmpty());  // nobody initialised yet
  scripted.answer(fn::list_categories, QList<core_bridge::CategoryView>{});
  scripted.answer(fn::list_menu_items, QList<core_bridge::MenuItemView>{});
  order->ensure_init();
  settle();
  EXPECT_FALSE(order->has_floor());
  core_bridge::FloorLayoutView floor;
  core_bridge::FloorSectionInfo indoor;
  indoor.id = QStringLiteral("s1");
  floor.sections = {indoor};
  scripted.answer(fn::floor_layout, floor);
  QSignalSpy changed(order.get(), &OrderNotifier::changed);
  shared.ticks()->floor()->bump();
  settle();
  EXPECT_TRUE(order->has_floor());
  EXPECT_FALSE(changed.isEmpty());
  scripted.answer(fn::floor_layout, core_bridge::FloorLayoutView{});
  shared.ticks()->floor()->bump();
  settle();
  EXPECT_FALSE(order->has_floor());
}

// The menu's names are the core's, in the language in force: a language change reads the
// categories and items again and the search finds the new names (and no longer the old ones);
// before start-up a language change reads nothing.
TEST_F(OrderNotifierTest, ALanguageChangeReadsTheMenuAgainInTheNewLanguage) {
  const auto menu_in = [&](const QString& category, const QString& item) {
    core_bridge::CategoryView c;
    c.id = QStringLiteral("mains");
    c.name = category;
    c.is_active = true;
    core_bridge::MenuItemView i;
    i.id = QStringLiteral("koshari");
    i.name = item;
    i.category_id = QStringLiteral("mains");
    i.is_active = true;
    scripted.answer(fn::list_categories, QList<core_bridge::CategoryView>{c});
    scripted.answer(fn::list_menu_items, QList<core_bridge::MenuItemView>{i});
  };
  const auto shown_name = [&] { return order->menu_items()->rows().value(0).name; };
  menu_in(QStringLiteral("Mains"), QStringLiteral("Koshari"));
  const int before_start = next_index();
  VeltoLocale::instance()->set(QStringLiteral("ar"));
  VeltoLocale::instance()->set(QStringLiteral("en"));
  settle();
  EXPECT_TRUE(calls_since(before_start, {fn::list_categories, fn::list_menu_items}).isEmpty());
  order->ensure_init();
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown_name() == QStringLiteral("Koshari"); }));

  struct Case {
    const char* language;
    QString category, item, search, old_search;
  };
  const Case cases[] = {
      {"ar", QStringLiteral("أطباق"), QStringLiteral("كشري"), QStringLiteral("كشري"), QStringLiteral("kosh")},
      {"en", QStringLiteral("Mains"), QStringLiteral("Koshari"), QStringLiteral("kosh"), QStringLiteral("كشري")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    menu_in(c.category, c.item);
    VeltoLocale::instance()->set(QString::fromLatin1(c.language));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown_name() == c.item; }));
    ASSERT_EQ(order->category_model()->rows().size(), 1);
    EXPECT_EQ(order->category_model()->rows()[0].name, c.category);
    MenuFilterModel shown;
    shown.set_items(order->menu_items());
    shown.set_search(c.search);
    EXPECT_EQ(shown.count(), 1);
    shown.set_search(c.old_search);
    EXPECT_EQ(shown.count(), 0);
  }
  VeltoLocale::instance()->set(QStringLiteral("en"));
}

// The categories the menu offers, with each one's count of active items: inactive categories and
// items never count; the list is told again only when a catalog read changed it, not on every other
// change of the state; a category's colour is asked of the core once per name and theme.
TEST_F(OrderNotifierTest, TheCategoriesCountTheirActiveItemsAndChangeOnlyWithTheCatalog) {
  const auto category = [](const char* id, bool active) {
    core_bridge::CategoryView c;
    c.id = QString::fromLatin1(id);
    c.name = c.id;
    c.is_active = active;
    return c;
  };
  const auto item = [](const char* id, const char* category_id, bool active) {
    core_bridge::MenuItemView i;
    i.id = QString::fromLatin1(id);
    i.name = i.id;
    i.category_id = QString::fromLatin1(category_id);
    i.is_active = active;
    return i;
  };
  scripted.answer(fn::list_categories,
                  QList<core_bridge::CategoryView>{category("drinks", true), category("old", false), category("food", true)});
  QList<core_bridge::MenuItemView> items{item("tea", "drinks", true), item("cola", "drinks", true),
                                         item("gone", "drinks", false), item("cake", "old", true)};
  scripted.answer(fn::list_menu_items, items);
  const auto counts = [&] {
    QStringList out;
    const CategoryListModel* model = order->category_model();
    for (int i = 0; i < model->rowCount(); ++i) {
      const QModelIndex at = model->index(i);
      out.append(model->data(at, CategoryListModel::IdRole).toString() + "=" +
                 model->data(at, CategoryListModel::ItemCountRole).toString());
    }
    return out;
  };
  const auto read_catalog = [&] {
    auto read = std::make_shared<bool>(false);
    order->load_catalog([read] { *read = true; });
    return QTest::qWaitFor([read] { return *read; });
  };
  QSignalSpy told(order->category_model(), &CategoryListModel::revisionChanged);
  ASSERT_TRUE(read_catalog());
  EXPECT_EQ(counts(), (QStringList{QStringLiteral("drinks=2"), QStringLiteral("food=0")}));
  EXPECT_EQ(told.size(), 1);
  ASSERT_TRUE(read_catalog());
  EXPECT_EQ(told.size(), 1) << "the same catalog read again";
  items.append(item("soup", "food", true));
  scripted.answer(fn::list_menu_items, items);
  ASSERT_TRUE(read_catalog());
  EXPECT_EQ(counts(), (QStringList{QStringLiteral("drinks=2"), QStringLiteral("food=1")}));
  EXPECT_EQ(told.size(), 2);

  constexpr int category_style = ::velto::ui::core_bridge::fn::category_style;
  core_bridge::CatStyleView style;
  style.accent = QStringLiteral("#8A4B1F");
  scripted.answer(category_style, style);
  const int from = next_index();
  EXPECT_EQ(order->categoryStyle(QStringLiteral("drinks"), false).value(QStringLiteral("accent")).toString(),
            QStringLiteral("#8A4B1F"));
  order->categoryStyle(QStringLiteral("drinks"), false);
  order->categoryStyle(QStringLiteral("drinks"), true);
  order->categoryStyle(QStringLiteral("food"), false);
  EXPECT_EQ(calls_since(from, {category_style}).size(), 3);
}

// A language changed twice while the first read is still out: the first read's late answer does
// not overwrite the second's.
TEST_F(OrderNotifierTest, ALateCatalogAnswerNeverOverwritesANewerOne) {
  const auto items_named = [](const QString& name) {
    core_bridge::MenuItemView i;
    i.id = QStringLiteral("koshari");
    i.name = name;
    i.is_active = true;
    return QList<core_bridge::MenuItemView>{i};
  };
  scripted.answer(fn::list_categories, QList<core_bridge::CategoryView>{});
  scripted.answer(fn::list_menu_items, items_named(QStringLiteral("Koshari")));
  order->ensure_init();
  ASSERT_TRUE(QTest::qWaitFor([&] { return order->menu_items()->rowCount() == 1; }));
  scripted.late(fn::list_menu_items);
  scripted.answer(fn::list_menu_items, items_named(QStringLiteral("كشري")));
  VeltoLocale::instance()->set(QStringLiteral("ar"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return pending_of(fn::list_menu_items).size() == 1; }));
  const int arabic_read = pending_of(fn::list_menu_items)[0];
  VeltoLocale::instance()->set(QStringLiteral("en"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return pending_of(fn::list_menu_items).size() == 2; }));
  const int english_read = pending_of(fn::list_menu_items)[1];
  scripted.release(english_read, ok(items_named(QStringLiteral("Koshari bowl"))));
  ASSERT_TRUE(QTest::qWaitFor([&] { return order->menu_items()->rows().value(0).name == QStringLiteral("Koshari bowl"); }));
  const std::size_t open = core_bridge::CoreBridge::instance().open_ports();
  scripted.release(arabic_read, ok(items_named(QStringLiteral("كشري"))));
  ASSERT_TRUE(QTest::qWaitFor([&] { return core_bridge::CoreBridge::instance().open_ports() < open; }));
  EXPECT_EQ(order->menu_items()->rows().value(0).name, QStringLiteral("Koshari bowl"));
}

TEST_F(OrderNotifierTest, UnreadableOptionGroupsWarnOnceAndAnswerNone) {
  std::optional<std::optional<QList<core_bridge::ModifierGroupView>>> got;
  scripted.answer(fn::list_item_modifier_groups, QList<core_bridge::ModifierGroupView>{});
  order->try_load_item_modifier_groups(QStringLiteral("latte"), [&](auto groups) { got = groups; });
  settle();
  ASSERT_TRUE(got && *got);  // an item without groups
  EXPECT_TRUE(toasts().isEmpty());
  scripted.fail(fn::list_item_modifier_groups, VeltoError::offline(QStringLiteral("no route")));
  order->try_load_item_modifier_groups(QStringLiteral("latte"), [&](auto groups) { got = groups; });
  settle();
  ASSERT_TRUE(got);
  EXPECT_FALSE(*got);
  EXPECT_EQ(toasts(), QStringList{QStringLiteral("order.options_unavailable")});
  EXPECT_EQ(scripted.feedback()->toasts().last().tone, QStringLiteral("warning"));
}

// The menu asked of the server by hand: the pull, then the catalog, then the held orders and the
// floor, and only then "done"; a pull refused for the sign-in asks for it again and says nothing, any
// other refusal says its error, and a catalog that cannot be read after the pull says only that. The
// busy flag is up for the whole run and down after every outcome.
TEST_F(OrderNotifierTest, TheMenuRefreshedByHandSaysDoneOnlyOnceEverythingWasReadAgain) {
  struct Case {
    const char* name;
    std::optional<VeltoError> pull;     // the pull's refusal
    std::optional<VeltoError> catalog;  // the catalog read's refusal after the pull
    QStringList reads;                  // in order; the held orders and floor sorted after the catalog
    bool done;                          // "chrome.sync_done" said
    std::optional<VeltoError> said;     // the danger toast's error
    int reauth;
  };
  const VeltoError offline = VeltoError::offline(QStringLiteral("no route"));
  const VeltoError signed_out = VeltoError::unauthenticated(QStringLiteral("token expired"));
  const VeltoError broken = VeltoError::internal(QStringLiteral("database disk image is malformed"));
  const QStringList pull{QStringLiteral("refresh_catalog")};
  const QStringList catalog = pull + QStringList{QStringLiteral("list_categories"), QStringLiteral("list_menu_items")};
  const QStringList everything = catalog + sorted(kFloor + QStringList{QStringLiteral("list_drafts")});
  const Case cases[] = {
      {"pulled and read", std::nullopt, std::nullopt, everything, true, std::nullopt, 0},
      {"signed out at the server", signed_out, std::nullopt, pull, false, std::nullopt, 1},
      {"offline", offline, std::nullopt, pull, false, offline, 0},
      {"pulled, the catalog unreadable", std::nullopt, broken,
       pull + QStringList{QStringLiteral("list_categories")}, false, broken, 0},
  };
  const QSet<int> reads{fn::refresh_catalog, fn::list_categories, fn::list_menu_items, fn::list_drafts,
                        fn::floor_layout,    fn::list_transfer_queue, fn::list_arrivals};
  scripted.answer(fn::list_menu_items, QList<core_bridge::MenuItemView>{});
  scripted.answer(fn::list_drafts, QList<core_bridge::DraftView>{});
  scripted.answer(fn::floor_layout, core_bridge::FloorLayoutView{});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.pull) {
      scripted.fail(fn::refresh_catalog, *c.pull);
    } else {
      scripted.forget(fn::refresh_catalog);
    }
    if (c.catalog) {
      scripted.fail(fn::list_categories, *c.catalog);
    } else {
      scripted.answer(fn::list_categories, QList<core_bridge::CategoryView>{});
    }
    scripted.feedback()->clear();
    const int reauth = shared.reauth_request()->value();
    QSignalSpy flag(order.get(), &OrderNotifier::syncingDataChanged);
    const int from = next_index();
    bool ended = false;
    order->refresh_server_data([&] { ended = true; });
    EXPECT_TRUE(order->is_syncing_data());
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }));
    settle();
    QStringList made = calls_since(from, reads);
    if (made.size() > catalog.size()) {
      const QStringList after = made.mid(catalog.size());
      made = made.mid(0, catalog.size()) + sorted(after);
    }
    EXPECT_EQ(made, c.reads);
    EXPECT_FALSE(order->is_syncing_data());
    EXPECT_EQ(flag.size(), 2);
    EXPECT_EQ(shared.reauth_request()->value() - reauth, c.reauth);
    QStringList expected;
    if (c.said) expected.append(order->error_text(*c.said));
    if (c.done) expected.append(QStringLiteral("chrome.sync_done"));
    EXPECT_EQ(toasts(), expected);
    if (!expected.isEmpty()) {
      const ToastData& toast = scripted.feedback()->toasts().last();
      EXPECT_EQ(toast.tone, c.done ? QStringLiteral("success") : QStringLiteral("danger"));
      EXPECT_EQ(toast.glyph, c.done ? QStringLiteral("checkmark.circle") : QStringLiteral("xmark.circle"));
    }
  }
}

// A second ask while the pull is out starts nothing; once the first ends, the next one runs again.
TEST_F(OrderNotifierTest, AMenuRefreshAskedWhileOneRunsStartsNothing) {
  scripted.answer(fn::list_categories, QList<core_bridge::CategoryView>{});
  scripted.answer(fn::list_menu_items, QList<core_bridge::MenuItemView>{});
  scripted.late(fn::refresh_catalog);
  const int from = next_index();
  int ended = 0;
  order->refresh_server_data([&] { ++ended; });
  order->refresh_server_data([&] { ++ended; });
  settle();
  ASSERT_EQ(pending_of(fn::refresh_catalog).size(), 1);
  EXPECT_EQ(ended, 1) << "the second ask ends at once";
  EXPECT_TRUE(order->is_syncing_data());
  scripted.release(pending_of(fn::refresh_catalog)[0], ok());
  ASSERT_TRUE(QTest::qWaitFor([&] { return ended == 2; }));
  settle();
  EXPECT_FALSE(order->is_syncing_data());
  EXPECT_EQ(calls_since(from, {fn::refresh_catalog, fn::list_categories}),
            (QStringList{QStringLiteral("refresh_catalog"), QStringLiteral("list_categories")}));
  EXPECT_EQ(toasts(), QStringList{QStringLiteral("chrome.sync_done")});
  scripted.late(fn::refresh_catalog, false);
  order->refresh_server_data();
  settle();
  EXPECT_EQ(calls_since(from, {fn::refresh_catalog}).size(), 2);
}

// The sell family's facts follow the connectivity pulse: the core's sync status is copied in, with
// no probe of the link of its own.
TEST_F(OrderNotifierTest, TheConnectivityPulseCopiesTheSyncStatusIn) {
  core_bridge::SyncStatusView status;
  status.online = true;
  status.pending_count = 3;
  status.dead_count = 1;
  scripted.answer(fn::sync_status, status);
  const int from = next_index();
  shared.connectivity_pulse()->bump();
  EXPECT_EQ(calls_since(from, {fn::sync_status}).size(), 1);
  EXPECT_TRUE(calls_since(from, {fn::refresh_connectivity}).isEmpty());
  EXPECT_EQ(order->facts()->pending_count(), 3);
  EXPECT_EQ(order->facts()->sync_failed(), 1);
}

TEST_F(OrderNotifierTest, TheReauthRequestRisesOnlyWhenSendingBecomesPaused) {
  core_bridge::SyncStatusView status;
  status.auth_paused = true;
  scripted.answer(fn::sync_status, status);
  scripted.answer(fn::refresh_connectivity, true);
  order->facts()->refresh_connectivity();
  settle();
  order->facts()->refresh_connectivity();
  settle();
  EXPECT_EQ(shared.reauth_request()->value(), 1);
  EXPECT_TRUE(order->sync_auth_paused());
}

}  // namespace
}  // namespace velto::ui::order::testing
