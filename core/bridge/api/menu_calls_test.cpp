// The menu's quick calls, which the UI asks on its own thread: they answer from the built menu of
// the language in force, and while none is built they answer at once (none, an empty list) and
// start its build on a task of the core, which publishes "menu" once the menu is stored. The test
// holds that build (it claims it in the menu slot first): a call that built the menu itself would
// wait for the held build, so a call that returns proves it built nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "core/bridge/gen/api.h"
#include "core/core_test_fixture.h"
#include "core/menu/menu_slot.h"
#include "core/menu/shared_menu.h"
#include "core/store/change_broadcast.h"
#include "core/store/store.h"
#include "core/wiring/menu_wiring.h"
#include "testing/generated_catalog.h"

namespace velto::bridge::menu_calls_test {
namespace {

// What the quick calls answered, read in one pass.
struct QuickAnswers {
  bool ready = false;
  bool combo_detail = false;
  bool combo_new_draft = false;
  bool combo_one_tap_draft = false;
  bool meal_offer = false;
  bool meal_offer_for = false;
  std::vector<std::string> waste_names;  // of every item the waste list offers
  bool last_item_config = false;
  std::size_t deal_suggestions = 0;
  std::vector<std::string> staff_notices;
  std::vector<std::string> preview_lines;  // the waste preview of the first item: its lines' names
};

class MenuQuickCallsTest : public test::CoreFixture {
 protected:
  void SetUp() override {
    const auto catalog = testing::generate_catalog({.items = 30, .modifier_groups = 0, .combos = 3, .categories = 3,
                                                    .addons = 4, .deals = 0, .discounts = 0});
    ASSERT_TRUE(core->store().kv_set_batch(catalog.entries()));
    session::SessionState state;
    state.snapshot.user_id = "U1";
    state.snapshot.branch_id = "B1";
    state.authz = session::AuthzGrants{.capabilities = {"inventory.waste.record"}, .limits = {}};
    test::sign_in(*core, std::move(state));
  }

  QuickAnswers ask_all() {
    QuickAnswers out;
    out.ready = api::menu_ready(*core);
    out.combo_detail = api::combo_detail(*core, testing::combo_id(0)).has_value();
    out.combo_new_draft = api::combo_new_draft(*core, testing::combo_id(0)).has_value();
    out.combo_one_tap_draft = api::combo_one_tap_draft(*core, testing::combo_id(1)).has_value();
    out.meal_offer = api::meal_offer(*core, testing::item_id(0)).has_value();
    out.meal_offer_for = api::meal_offer_for(*core, testing::item_id(0), std::nullopt, {}, {}).has_value();
    if (auto items = api::waste_items(*core, "")) {
      for (const waste::WasteItemView& item : *items) out.waste_names.push_back(item.name);
    }
    out.last_item_config = api::last_item_config(*core, testing::item_id(0)).has_value();
    out.deal_suggestions = api::cart_deal_suggestions(*core, std::nullopt).size();
    out.staff_notices = api::take_staff_drink_notices(*core, std::nullopt);
    waste::WasteInput input{.subject_kind = "menu_item", .subject_id = testing::item_id(0), .size_label = std::nullopt,
                            .quantity = 1, .unit = "pcs", .reason = "spoiled", .note = std::nullopt};
    if (auto preview = api::preview_waste(*core, input)) {
      for (const waste::WasteLineView& line : preview->lines) out.preview_lines.push_back(line.name);
    }
    return out;
  }

  // `body` on a thread of its own, given 30 s: a call that waits for the held build never returns,
  // so the hold is let go (and the test fails) rather than the test hanging.
  template <class T>
  T bounded(std::function<T()> body) {
    auto answer = std::async(std::launch::async, std::move(body));
    if (answer.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
      ADD_FAILURE() << "a quick call waited for the menu's build";
      let_go();
    }
    return answer.get();
  }

  void hold(const std::string& locale) {
    held_locale_ = locale;
    held_generation_ = core->menu().find(locale).generation;
    ASSERT_TRUE(core->menu().begin_build(locale, held_generation_));
    holding_ = true;
  }
  void let_go() {
    if (!holding_) return;
    holding_ = false;
    core->menu().end_build(held_locale_, held_generation_);
  }

  // Waits (bounded) for the next change message naming "menu"; the messages before it are skipped.
  bool menu_published(store::ChangeReceiver& changes) {
    return bounded<bool>([&] {
      for (;;) {
        auto got = changes.recv();
        if (got.status == store::ChangeReceiver::Status::closed) return false;
        if (got.status != store::ChangeReceiver::Status::message) continue;
        for (const std::string& name : got.message) {
          if (name == "menu") return true;
        }
      }
    });
  }

  // How many change messages now waiting name "menu".
  static int menu_messages(store::ChangeReceiver& changes) {
    int count = 0;
    for (auto got = changes.try_recv(); got.status != store::ChangeReceiver::Status::empty; got = changes.try_recv()) {
      if (got.status != store::ChangeReceiver::Status::message) continue;
      for (const std::string& name : got.message) count += name == "menu" ? 1 : 0;
    }
    return count;
  }

  void TearDown() override { let_go(); }

  std::string held_locale_;
  std::uint64_t held_generation_ = 0;
  bool holding_ = false;
};

// The events after which the language in force has no built menu.
enum class Event { start, language_switch, catalog_change };

class MenuQuickCallsAfter : public MenuQuickCallsTest, public ::testing::WithParamInterface<Event> {};

TEST_P(MenuQuickCallsAfter, EachAnswersAtOnceWithoutTheMenuThenFromItOnceBuilt) {
  std::string locale = "en";
  if (GetParam() != Event::start) {
    ASSERT_TRUE(load_menu_items(*core));  // the screens have read the English menu
  }
  if (GetParam() == Event::catalog_change) menu::invalidate_catalog_view(core->menu());
  if (GetParam() == Event::language_switch) locale = "ar";
  hold(locale);
  store::ChangeReceiver changes = core->store().store_subscribe_changes();
  if (GetParam() == Event::language_switch) api::set_locale(*core, locale);

  const QuickAnswers waiting = bounded<QuickAnswers>([&] { return ask_all(); });
  EXPECT_FALSE(waiting.ready);
  EXPECT_FALSE(waiting.combo_detail || waiting.combo_new_draft || waiting.combo_one_tap_draft || waiting.meal_offer ||
               waiting.meal_offer_for);
  EXPECT_TRUE(waiting.waste_names.empty());
  EXPECT_EQ(waiting.deal_suggestions, 0u);
  EXPECT_TRUE(waiting.staff_notices.empty());
  // The preview reads its one item for itself: the same lines as from the built menu, below.
  EXPECT_FALSE(waiting.preview_lines.empty());
  // A screen's list asked meanwhile (off the UI's thread) joins the build rather than make another.
  auto list = std::async(std::launch::async, [&] { return list_menu_items(*core); });

  let_go();
  ASSERT_TRUE(menu_published(changes));
  ASSERT_TRUE(bounded<bool>([&] { return list.get().has_value(); }));
  const QuickAnswers built = bounded<QuickAnswers>([&] { return ask_all(); });
  EXPECT_TRUE(built.ready);
  EXPECT_TRUE(built.combo_detail);
  EXPECT_TRUE(built.combo_new_draft);
  EXPECT_FALSE(built.combo_one_tap_draft);  // its slots each ask for a choice: never one tap
  EXPECT_TRUE(built.meal_offer);
  EXPECT_TRUE(built.meal_offer_for);
  ASSERT_EQ(built.waste_names.size(), 30u);
  EXPECT_EQ(built.preview_lines, waiting.preview_lines);
  const auto menu = menu::built_menu(core->menu(), locale);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->locale, locale);
  EXPECT_EQ(menu_messages(changes), 0);  // one build, published once
  if (GetParam() == Event::language_switch) {
    // Arabic names, none of the English menu's.
    const auto english = menu::built_menu(core->menu(), "en");
    ASSERT_NE(english, nullptr);
    for (const menu::MenuItemView& item : english->items) {
      EXPECT_EQ(std::count(built.waste_names.begin(), built.waste_names.end(), item.name), 0) << item.name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Events, MenuQuickCallsAfter,
                         ::testing::Values(Event::start, Event::language_switch, Event::catalog_change),
                         [](const ::testing::TestParamInfo<Event>& info) {
                           switch (info.param) {
                             case Event::start: return std::string("AStart");
                             case Event::language_switch: return std::string("ALanguageSwitch");
                             case Event::catalog_change: return std::string("ACatalogChange");
                           }
                           return std::string();
                         });

TEST_F(MenuQuickCallsTest, BackToABuiltLanguageIsReadyAtOnceAndBuildsNothing) {
  ASSERT_TRUE(load_menu_items(*core));
  store::ChangeReceiver switched = core->store().store_subscribe_changes();
  api::set_locale(*core, "ar");
  ASSERT_TRUE(menu_published(switched));  // the switch's build, on the core's task
  store::ChangeReceiver changes = core->store().store_subscribe_changes();
  api::set_locale(*core, "en");
  EXPECT_TRUE(api::menu_ready(*core));
  EXPECT_EQ(api::waste_items(*core, "").value().size(), 30u);
  api::set_locale(*core, "ar");
  EXPECT_TRUE(api::menu_ready(*core));
  EXPECT_EQ(menu_messages(changes), 0);
}

}  // namespace
}  // namespace velto::bridge::menu_calls_test
