// The item, combo and extras sheets as staff see them, compared pixel for pixel with the committed
// references in ui/testdata/order/: a bottom sheet on a phone (390 by 844) and a page of the side
// panel on a tablet (1280 by 800), each light and dark, English and Arabic, with the catalog's
// texts, on the scripted core. The item sheet asking for its size under its last configuration and
// meal banner, ready (summary chips, recipe, the emphasised button), its price breakdown open, its
// steps and note; a combo pick customised; the combo sheet needing a choice, complete with its
// saving, and unavailable; the extras page with its letter rail touched.
// VELTO_WRITE_ORDER_SCREENS=<dir> writes the shots there as well (to make new references).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQuickTest/quicktest.h>

#include <memory>

#include "core_bridge/gen/api_functions.h"
#include "design_system/texts.h"
#include "design_system/theme.h"
#include "design_system/toasts.h"
#include "frame/timer_source.h"
#include "order/combo_sheet.h"
#include "order/extras_page.h"
#include "order/item_sheet.h"
#include "order_test_support.h"
#include "screen_references.h"

namespace velto::ui::order::testing {
namespace item_sheets_screens_test {

using core_bridge::CoreEnums::ModifierGroupKind;

// A menu beside a side panel on a tablet, the whole window on a phone; `open()` shows the sheet
// from the one that stands.
constexpr const char* kFrame = R"(
import QtQuick
import Velto.DesignSystem
import Velto.Order
Window {
    id: window
    visible: true
    property bool panel: false
    property string kind: "item"
    property QtObject sheet: null
    property OrderNotifier order: null
    property Item view: null
    function open() {
        Overlays.showVeltoSheet(panel ? menu : phone, kind === "combo" ? comboC : itemC, { size: "hug" })
    }
    Component {
        id: itemC
        ItemDetailSheet { Component.onCompleted: { window.view = this; sheet = window.sheet } }
    }
    Component {
        id: comboC
        ComboSheetView { order: window.order; Component.onCompleted: { window.view = this; sheet = window.sheet } }
    }
    VeltoShell {
        anchors.fill: parent
        Rectangle { id: phone; anchors.fill: parent; visible: !window.panel; color: Theme.ground }
        Row {
            anchors.fill: parent
            visible: window.panel
            VeltoPanelHost {
                width: parent.width - 340
                height: parent.height
                backLabel: Texts.revision >= 0 ? Texts.tr("sell.back_to_menu") : ""
                Rectangle { id: menu; anchors.fill: parent; color: Theme.ground }
            }
            Rectangle {
                width: 340
                height: parent.height
                color: Theme.surface
                Rectangle { width: 1; height: parent.height; color: Theme.hairline }
            }
        }
    }
}
)";

// The value picks three things for a shot: the answers scripted on the core, the inputs and taps
// given to the sheet, and the step taken once it is open. `breakdown` and `steps` are built just
// like `ready` and differ only after opening, while `customise` is an item sheet fed with a combo
// pick.
enum class Kind { size_open, ready, breakdown, steps, customise, combo_need, combo_complete, combo_unavailable, extras };

// `name` becomes the first part of the reference's file name, so renaming a scene orphans its four
// images. `panel` decides both the window size and which host `open()` shows the sheet from.
struct Scene {
  const char* name;
  Kind kind;
  bool panel;
};

// For the texts the core or the catalog data would deliver, which the test has to supply in the
// shot's language. The literals hold Arabic and accented letters, hence fromUtf8.
QString tr2(bool ar, const char* en, const char* arabic) {
  return ar ? QString::fromUtf8(arabic) : QString::fromUtf8(en);
}

// The id and type go through fromLatin1, so they must stay plain ASCII; the name arrives already
// translated. `type` is what a modifier group's `addon_type` refers to.
core_bridge::ItemAddonView addon(const char* id, const QString& name, const char* type, qint64 price) {
  return {QString::fromLatin1(id), name, QString::fromLatin1(type), price};
}

// A latte in three sizes with a required milk, eight extras, two optional fields, a recipe and
// two steps.
ItemInputs latte(bool ar) {
  ItemInputs in;
  in.item.id = QStringLiteral("latte");
  in.item.name = tr2(ar, "Caffè Latte", "كافيه لاتيه");
  in.item.description = tr2(ar, "Double espresso with steamed milk", "إسبريسو مزدوج مع حليب مبخّر");
  // The base price equals the Small size. Large at 5500 is therefore 1000 more, the
  // `size_delta_minor` that `ready_preview` reports.
  in.item.base_price_minor = 4500;
  in.item.is_active = true;
  in.item.kind = QStringLiteral("item");
  in.item.sizes = {{"s", tr2(ar, "Small", "صغير"), 4500, true},
                   {"m", tr2(ar, "Medium", "وسط"), 5000, true},
                   {"l", tr2(ar, "Large", "كبير"), 5500, true}};
  core_bridge::RecipeLineView espresso;
  espresso.ingredient_name = tr2(ar, "Espresso", "إسبريسو");
  in.item.recipe_lines = {espresso};
  // The first step has a second text and the other has none, so the steps shot covers both
  // layouts.
  in.item.recipe_steps = {{tr2(ar, "Pull the shots", "استخلص الجرعات"), tr2(ar, "18 g in, 36 g out", "١٨ غ داخل، ٣٦ غ خارج"), {}, {}},
                          {tr2(ar, "Steam the milk", "بخّر الحليب"), std::nullopt, {}, {}}};
  in.item.optional_fields = {{"hot", tr2(ar, "Extra hot", "ساخن جدًا"), 0, true, {}, {}, {}, {}},
                             {"decaf", tr2(ar, "Decaf", "منزوع الكافيين"), 300, true, {}, {}, {}, {}}};
  // The order matters: the loops below split this list by position, with indexes 0 to 2 going to
  // the milk group and everything from 3 on to the extras. A milk added here needs both bounds
  // moved. The extras stand in English alphabetical order.
  in.addons = {addon("whole", tr2(ar, "Whole milk", "حليب كامل"), "milk_type", 0),
               addon("oat", tr2(ar, "Oat milk", "حليب الشوفان"), "milk_type", 500),
               addon("almond", tr2(ar, "Almond milk", "حليب اللوز"), "milk_type", 600),
               addon("flakes", tr2(ar, "Almond flakes", "رقائق اللوز"), "extra", 250),
               addon("caramel", tr2(ar, "Caramel", "كراميل"), "extra", 300),
               addon("cinnamon", tr2(ar, "Cinnamon", "قرفة"), "extra", 0),
               addon("hazelnut", tr2(ar, "Hazelnut syrup", "شراب البندق"), "extra", 300),
               addon("honey", tr2(ar, "Honey", "عسل"), "extra", 250),
               addon("marsh", tr2(ar, "Marshmallow", "مارشميلو"), "extra", 200),
               addon("vanilla", tr2(ar, "Vanilla syrup", "شراب الفانيليا"), "extra", 300),
               addon("whip", tr2(ar, "Whipped cream", "كريمة مخفوقة"), "extra", 200)};
  core_bridge::ModifierGroupView milk;
  milk.id = QStringLiteral("milk");
  milk.name = tr2(ar, "Milk", "الحليب");
  milk.kind = ModifierGroupKind::Addon;
  milk.addon_type = QStringLiteral("milk_type");
  // Required with a minimum and maximum of one: exactly one milk must be chosen. The combo scene
  // that needs a choice names this same group, `milk`.
  milk.is_required = true;
  milk.min_selections = 1;
  milk.max_selections = 1;
  for (int i = 0; i < 3; ++i) milk.options.append({in.addons[i].addon_item_id, in.addons[i].name, 0});
  core_bridge::ModifierGroupView extras;
  extras.id = QStringLiteral("extras");
  extras.name = tr2(ar, "Extras", "الإضافات");
  extras.kind = ModifierGroupKind::Addon;
  extras.addon_type = QStringLiteral("extra");
  // Only an upper bound is set, so this group is not marked as required the way the milk is. The
  // ready scene chooses two different extras, well under five.
  extras.max_selections = 5;
  for (int i = 3; i < in.addons.size(); ++i) extras.options.append({in.addons[i].addon_item_id, in.addons[i].name, 0});
  in.groups = {milk, extras};
  return in;
}

// The scripted price of the configuration the test taps in below, and its numbers have to agree by
// hand: 4500 base + 1000 size + 500 oat + 600 vanilla - 300 offer = 6300 a unit, and twice that is
// 12600. `extras_minor` is 500 + 600 = 1100, without the offer.
core_bridge::LinePreviewView ready_preview(bool ar) {
  core_bridge::LinePreviewView p;
  p.qty = 2;
  p.base_price_minor = 4500;
  p.size_label = tr2(ar, "Large", "كبير");
  p.size_delta_minor = 1000;
  p.price_rows = {{tr2(ar, "Oat milk", "حليب الشوفان"), 500}, {tr2(ar, "Vanilla syrup ×2", "شراب الفانيليا ×2"), 600},
                  {tr2(ar, "Morning offer", "عرض الصباح"), -300}};
  p.unit_price_minor = 6300;
  p.extras_minor = 1100;
  p.line_total_minor = 12600;
  // A size is identified by its label rather than by the short id in the item's size list, which
  // is why the label appears twice. The other parts carry the ids of the addons and the optional
  // field.
  p.parts = {{"size", tr2(ar, "Large", "كبير"), tr2(ar, "Large", "كبير")},
             {"addon", "oat", tr2(ar, "Oat milk", "حليب الشوفان")},
             {"addon", "vanilla", tr2(ar, "Vanilla syrup ×2", "شراب الفانيليا ×2")},
             {"optional", "hot", tr2(ar, "Extra hot", "ساخن جدًا")}};
  return p;
}

// Choices start out available and without a surcharge; a caller that wants another state changes
// the returned value, as `breakfast` does for the tea.
core_bridge::ComboChoiceDetail choice(const char* id, const QString& name, qint64 surcharge = 0) {
  core_bridge::ComboChoiceDetail c;
  c.item_id = QString::fromLatin1(id);
  c.item_name = name;
  c.surcharge_minor = surcharge;
  c.available = true;
  return c;
}

// A set with one single-pick slot and one that takes up to two, so both slot labels are drawn.
// When `sellable` is false the slots stay filled in and only the reason is added, which leaves the
// unavailable shot with the same content behind its message.
core_bridge::ComboDetail breakfast(bool ar, bool sellable) {
  core_bridge::ComboDetail d;
  d.combo_id = QStringLiteral("breakfast");
  d.name = tr2(ar, "Breakfast set", "طقم الفطور");
  d.base_price_minor = 9500;
  d.sellable = sellable;
  if (!sellable) d.reason = tr2(ar, "This combo isn't available right now.", "هذا الكومبو غير متاح الآن.");
  core_bridge::ComboSlotDetail drink;
  drink.slot_id = QStringLiteral("drink");
  drink.slot_name = tr2(ar, "Drink", "المشروب");
  drink.min = 1;
  drink.max = 1;
  // The slots' labels as the core writes them (combo.pick_n, combo.pick_up_to in their forms).
  drink.label = tr2(ar, "Choose 1 item", "اختر صنفًا واحدًا");
  auto latte = choice("latte", tr2(ar, "Caffè Latte", "كافيه لاتيه"));
  // The latte is the choice with options and sizes of its own; the juice shows a surcharge and the
  // tea an unavailable choice with its reason. The drink slot thus covers these states in one
  // shot.
  latte.has_options = true;
  latte.included_size_label = tr2(ar, "Regular", "عادي");
  latte.sizes = {{tr2(ar, "Regular", "عادي"), 0, 0, true}, {tr2(ar, "Large", "كبير"), 0, 500, false}};
  auto juice = choice("juice", tr2(ar, "Orange juice", "عصير برتقال"), 300);
  auto tea = choice("tea", tr2(ar, "Mint tea", "شاي بالنعناع"));
  tea.available = false;
  tea.reason = tr2(ar, "Unavailable", "غير متاح");
  drink.choices = {latte, juice, tea};
  core_bridge::ComboSlotDetail bakery;
  bakery.slot_id = QStringLiteral("bakery");
  bakery.slot_name = tr2(ar, "Bakery", "المخبوزات");
  bakery.min = 1;
  // Two picks are allowed although one is enough: the scene that needs a choice has only the
  // croissant, the complete one adds the muffin and fills the slot.
  bakery.max = 2;
  bakery.label = tr2(ar, "Choose up to 2 items", "اختر حتى صنفين");
  bakery.choices = {choice("croissant", tr2(ar, "Butter croissant", "كرواسون بالزبدة")),
                    choice("muffin", tr2(ar, "Blueberry muffin", "مافن التوت"), 200),
                    choice("cookie", tr2(ar, "Cookie", "كوكيز"))};
  d.slots_ = {drink, bakery};
  return d;
}

// Adds nothing to the fixture; it gives these shots a suite name of their own, while `order` and
// the `scripted` core come from OrderTest.
class ItemSheetsScreens : public OrderTest {};

// Twelve scenes in two themes and two languages make 48 shots. A shot scripts the core, builds the
// window and sheet, opens it, lets it settle, takes the scene's last step, compares, and tears
// down. That order counts, because theme, locale and core answers must be in place before anything
// reads them.
TEST_F(ItemSheetsScreens, TheSheetsMatchTheirReferences) {
  // The test moves animation time by hand, so a shot does not depend on how fast the machine runs.
  ManualAnimationClock clock;
  ASSERT_TRUE(screen_references::use_catalog_texts());
  frame::ManualTimerSource timers;
  // The order and the item sheets get the same hand-driven timer source. The test never steps it,
  // so no shot depends on real time passing in a timer.
  order->set_timers(&timers);
  const QString write_dir = screen_references::write_dir("VELTO_WRITE_ORDER_SCREENS");
  // The directory macro is joined to the suffix by literal concatenation, so it must expand to a
  // string literal.
  const QString refs = QStringLiteral(VELTO_UI_TESTDATA_DIR "/order");
  const Scene scenes[] = {{"item-size-open-phone", Kind::size_open, false},
                          {"item-size-open-panel", Kind::size_open, true},
                          {"item-ready-phone", Kind::ready, false},
                          {"item-ready-panel", Kind::ready, true},
                          {"item-breakdown-phone", Kind::breakdown, false},
                          {"item-steps-phone", Kind::steps, false},
                          {"item-customise-phone", Kind::customise, false},
                          {"combo-need-phone", Kind::combo_need, false},
                          {"combo-need-panel", Kind::combo_need, true},
                          {"combo-complete-phone", Kind::combo_complete, false},
                          {"combo-unavailable-phone", Kind::combo_unavailable, false},
                          {"extras-rail-panel", Kind::extras, true}};
  // One engine for every shot: its modules load and compile once; each shot makes its own window.
  QQmlEngine engine;
  // The frame imports the Velto modules from the resources, so the path has to be known before the
  // first component is compiled.
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  for (const Scene& scene : scenes) {
    for (const char* theme : {"light", "dark"}) {
      for (const char* lang : {"en", "ar"}) {
        const bool ar = QLatin1StringView(lang) == QLatin1StringView("ar");
        // The toasts, theme and locale are singletons that outlive a shot. A toast left over from
        // the one before would otherwise be drawn into this picture.
        if (const auto& toast = AppToastNotifier::instance()->current()) AppToastNotifier::instance()->dismiss(toast->id);
        Theme::instance()->setChoice(QString::fromLatin1(theme));
        VeltoLocale::instance()->set(QString::fromLatin1(lang));

        // An empty list means no group objects to the selections. The answers are scripted anew
        // for every shot because many hold texts in the shot's language.
        scripted.answer(core_bridge::fn::validate_item_selections, QList<core_bridge::GroupViolationView>{});
        core_bridge::LinePreviewView first;
        first.qty = 1;
        first.base_price_minor = 4500;
        first.unit_price_minor = 4500;
        first.line_total_minor = 4500;
        // The three scenes that show a finished configuration get the full price; the others get
        // one plain latte at 4500. The core is scripted, so the taps below do not change these
        // amounts: taps and preview have to be kept in step by hand.
        scripted.answer(core_bridge::fn::preview_configured_line, scene.kind == Kind::ready || scene.kind == Kind::breakdown || scene.kind == Kind::steps ? ready_preview(ar) : first);
        core_bridge::LastItemConfig last;
        last.label = tr2(ar, "Again: Large · Oat milk", "مثل آخر مرة: كبير · حليب الشوفان");
        scripted.answer(core_bridge::fn::last_item_config, std::optional<core_bridge::LastItemConfig>(last));
        core_bridge::MealOffer meal;
        meal.combo_id = QStringLiteral("breakfast");
        meal.with_slots = tr2(ar, "with a croissant", "مع كرواسون");
        meal.upgrade_price_minor = 2500;
        meal.savings_minor = 700;
        scripted.answer(core_bridge::fn::meal_offer_for, std::optional<core_bridge::MealOffer>(meal));
        scripted.answer(core_bridge::fn::compute_recipe,
                        QList<core_bridge::ComputedRecipeLineView>{
                            {tr2(ar, "Espresso", "إسبريسو"), tr2(ar, "g", "غ"), 18, tr2(ar, "recipe", "الوصفة"), true},
                            {tr2(ar, "Oat milk", "حليب الشوفان"), tr2(ar, "l", "ل"), 0.25, tr2(ar, "Oat milk", "حليب الشوفان"), false},
                            {tr2(ar, "Vanilla syrup", "شراب الفانيليا"), tr2(ar, "ml", "مل"), 20, tr2(ar, "extra", "إضافة"), false}});
        // The same addons the sheet is given as inputs, so a sheet that asks the core for them
        // sees the same ids and prices.
        scripted.answer(core_bridge::fn::list_item_addons, latte(ar).addons);
        core_bridge::ComboQuoteView quote;
        quote.base_minor = 9500;
        // Scripted amounts, not worked out from the picks. The total can equal the unit price
        // because the draft's quantity is 1.
        quote.unit_minor = scene.kind == Kind::combo_complete ? 10000 : 9500;
        quote.total_minor = quote.unit_minor;
        quote.savings_minor = scene.kind == Kind::combo_complete ? 1800 : 0;
        // Only the complete scene has a valid quote. The unavailable one is invalid without an
        // error or needs, as its message comes from the combo detail.
        quote.valid = scene.kind == Kind::combo_complete;
        if (scene.kind == Kind::combo_need) {
          quote.error_code = QStringLiteral("COMBO_PICK_CHOICE_REQUIRED");
          // The need leads from the slot to the picked item to its open group: the latte in
          // `drink` still lacks a choice in `milk`. These ids must match those in `breakfast` and
          // `latte`.
          quote.needs = {{"drink", "latte", "milk", tr2(ar, "Caffè Latte: choose a milk", "كافيه لاتيه: اختر الحليب")}};
        }
        scripted.answer(core_bridge::fn::combo_quote, quote);

        QQmlComponent component(&engine);
        // The frame is compiled from memory; the URL only gives it a base and a name in error
        // messages, and no file has to exist there.
        component.setData(kFrame, QUrl::fromLocalFile(QStringLiteral("/item_sheets_screens_test.qml")));
        std::unique_ptr<QObject> root(component.create());
        ASSERT_TRUE(root) << component.errorString().toStdString();
        auto* window = qobject_cast<QQuickWindow*>(root.get());
        // Sized before the sheet opens, so that it is laid out for the phone or tablet from the
        // start.
        window->resize(scene.panel ? 1280 : 390, scene.panel ? 800 : 844);
        // Must be set before `open()` is called, which reads it to choose between the menu panel
        // and the phone's full-window area.
        root->setProperty("panel", scene.panel);
        root->setProperty("order", QVariant::fromValue(order.get()));

        std::unique_ptr<ItemSheet> item;
        std::unique_ptr<ComboSheet> combo;
        const bool is_combo = scene.kind == Kind::combo_need || scene.kind == Kind::combo_complete ||
                              scene.kind == Kind::combo_unavailable;
        if (is_combo) {
          core_bridge::ComboDraft draft;
          draft.combo_id = QStringLiteral("breakfast");
          draft.qty = 1;
          // An unavailable combo opens with an empty draft. The other two start from a latte with
          // vanilla twice and a croissant; the complete one also gets the Large size and a muffin.
          // No milk is among the picks in either, so it is the scripted quote that tells the two
          // states apart.
          if (scene.kind != Kind::combo_unavailable) {
            core_bridge::ComboPickInput drink{"drink", "latte", std::nullopt, 1, {{"vanilla", 2}}, {}, std::nullopt};
            if (scene.kind == Kind::combo_complete) drink.size_label = tr2(ar, "Large", "كبير");
            draft.picks = {drink, {"bakery", "croissant", std::nullopt, 1, {}, {}, std::nullopt}};
            if (scene.kind == Kind::combo_complete) draft.picks.append({"bakery", "muffin", std::nullopt, 1, {}, {}, std::nullopt});
          }
          combo = std::make_unique<ComboSheet>(breakfast(ar, scene.kind != Kind::combo_unavailable), draft, std::nullopt,
                                               order.get());
          root->setProperty("kind", QStringLiteral("combo"));
          // The frame declares `sheet` as a plain QtObject, so the pointer is handed over as a
          // QObject. The window does not own it; `combo` does.
          root->setProperty("sheet", QVariant::fromValue(static_cast<QObject*>(combo.get())));
        } else {
          ItemInputs in = latte(ar);
          if (scene.kind == Kind::customise) {
            // The pick arrives with the Large size and one oat milk already chosen, so the sheet
            // opens on an existing pick rather than on a fresh item.
            core_bridge::ComboPickInput pick{"drink", "latte", in.item.sizes[2].label, 1, {{"oat", 1}}, {}, std::nullopt};
            in.pick = pick;
          }
          item = std::make_unique<ItemSheet>(std::move(in), order.get(), &timers);
          if (scene.kind == Kind::ready || scene.kind == Kind::breakdown || scene.kind == Kind::steps || scene.kind == Kind::extras) {
            // `in` was moved into the sheet, so the label is read back from its configuration.
            // Index 2 is Large.
            item->chooseSize(item->config()->inputs().item.sizes[2].label);
            item->tapOption("milk", "oat");
            // The toggle selects vanilla once and the increment makes it two, the "×2" written in
            // `ready_preview`.
            item->config()->toggleMulti("extras", "vanilla");
            item->config()->incMulti("extras", "vanilla");
            item->config()->toggleMulti("extras", "cinnamon");
            item->toggleOptional("hot");
            item->setQty(2);
          }
          // Done on the sheet before its view exists, so the recipe is already unfolded when the
          // sheet opens.
          if (scene.kind == Kind::ready) item->toggleRecipe();
          root->setProperty("sheet", QVariant::fromValue(static_cast<QObject*>(item.get())));
        }
        // Rounds of events before opening let queued work, such as replies and the first layout,
        // run while the window holds only its background.
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
        QMetaObject::invokeMethod(root.get(), "open");
        for (int i = 0; i < 30; ++i) QCoreApplication::processEvents();
        // Carries the opening animation forward by a second; the rounds before it let the sheet
        // get started and those after it let the layout follow.
        clock.advance(1000);
        for (int i = 0; i < 30; ++i) QCoreApplication::processEvents();
        auto* view = root->property("view").value<QQuickItem*>();
        // The frame fills `view` in when the sheet's content completes, so a null here means that
        // the sheet never opened.
        ASSERT_TRUE(view) << scene.name;
        if (scene.kind == Kind::breakdown) {
          QObject* footer = view->findChild<QObject*>(QStringLiteral("item-footer"));
          ASSERT_TRUE(footer);
          footer->setProperty("breakdownOpen", true);
        }
        if (scene.kind == Kind::steps) {
          QObject* body = view->findChild<QObject*>(QStringLiteral("item-body"));
          ASSERT_TRUE(body);
          // The furthest scroll position is the content height minus the visible height: 1200 in a
          // body of 700 gives 500. Content shorter than the body gives a negative number, which
          // the max turns into 0.
          const double end = body->property("contentHeight").toDouble() - body->property("height").toDouble();
          body->setProperty("contentY", std::max(0.0, end));
        }
        if (scene.kind == Kind::extras) {
          // A function in QML with untyped parameters takes QVariants, so the group id is wrapped
          // in one; a plain string argument would not match by type.
          QMetaObject::invokeMethod(view, "openExtras", Q_ARG(QVariant, QStringLiteral("extras")));
          for (int i = 0; i < 30; ++i) QCoreApplication::processEvents();
          clock.advance(1000);
          for (int i = 0; i < 30; ++i) QCoreApplication::processEvents();
          // Searched from the window rather than from the sheet's view, since the page need not be
          // a child of that view.
          auto* page = root->findChild<QObject*>(QStringLiteral("extras-page"));
          ASSERT_TRUE(page) << scene.name;
          // The rail touched on its fourth letter.
          auto* state = page->findChild<ExtrasPageController*>();
          ASSERT_TRUE(state && state->show_rail());
          // The letters are 36 high and centred in a rail of 400, so the first begins at (400 - 36
          // × count) / 2, and 3.5 letters further is the middle of the fourth. With six letters
          // that is 92 + 126 = 218. Arabic may give another count, hence the computed offset.
          state->touch(3.5 * 36 + (400 - 36 * state->letters().size()) / 2.0, 400);
        }
        // Settles whatever the scene's last step set off, such as the opened breakdown or the
        // touched rail; for scenes without such a step it changes little.
        for (int i = 0; i < 30; ++i) QCoreApplication::processEvents();
        clock.advance(1000);
        QCoreApplication::processEvents();
        // The shot once the window laid out what the last step changed (a loaded machine may not
        // have polished it within a count of event rounds).
        ASSERT_TRUE(QQuickTest::qWaitForPolish(window)) << scene.name;
        // Gives names like item-ready-phone-light-en.png, which must match the files in the
        // reference directory.
        const QString name = QStringLiteral("%1-%2-%3.png").arg(QLatin1StringView(scene.name), QLatin1StringView(theme),
                                                               QLatin1StringView(lang));
        screen_references::expect_matches(window, refs, write_dir, name);
        // The window goes first, while the sheets its properties and bindings point to still
        // exist. Objects it left to deleteLater are then deleted explicitly, because processEvents
        // does not handle deferred deletes. Only after that are the sheets freed.
        root.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        item.reset();
        combo.reset();
        // What the engine still holds of the shot goes last, as the shot's own engine went.
        screen_references::end_shot(engine, root);
      }
    }
  }
  // The texts, theme and locale are shared by the whole process, so they are put back for tests
  // that run after this one.
  Texts::instance()->set_provider({});
  Theme::instance()->setChoice(QStringLiteral("light"));
  VeltoLocale::instance()->set(QStringLiteral("en"));
}

}  // namespace item_sheets_screens_test
}  // namespace velto::ui::order::testing
