// The cart's combo, clear, table, meal and chit calls through the entry points on a core with a
// generated menu: a combo line taken back into a draft and replaced with it stays byte for byte
// the same, a cleared cart gives its held order back, the chit calls answer what the print wiring
// builds, and refused arguments write nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/bridge/calls_test_fixture.h"
#include "core/cart/cart_env.h"
#include "core/cart/cart_lines.h"
#include "core/cart/cart_view.h"
#include "core/cart/held_orders.h"
#include "core/wiring/cart_wiring.h"
#include "core/wiring/menu_wiring.h"
#include "core/wiring/print_wiring.h"
#include "testing/generated_catalog.h"

namespace velto::bridge {
namespace {

using ::velto::api::PrinterBrand;
using velto::testing::combo_id;
using velto::testing::item_id;

// Exercises the cart's numbered calls end to end: arguments are encoded, sent through the exported
// entry points, and the reply bytes decoded and compared. State is then read past the bridge,
// straight from the core's store, which shows what a call wrote or left alone. The combo tests
// start from a generated catalog and a signed-in session, while the language test writes a small
// catalog of its own. Argument order is part of each call's contract, since values travel without
// names.
constexpr std::int32_t kCartAdd = 31, kCartClear = 37, kCartComboDraft = 43, kCartKitchenChit = 47,
                       kCartLineChit = 49, kCartLineRecipeChit = 50, kCartLines = 51, kCartSetKitchenNote = 62,
                       kCartTables = 68, kComboNewDraft = 90, kCartChange = 104, kItemMealDraft = 143,
                       kKitchenChitsForLine = 149, kMealOffer = 193;

using Lines = std::vector<cart::CartLineView>;
using OptText = std::optional<std::string>;
using Kind = cart::CartChangeKind;

// A combo's change of the cart: `combo_id` with its picks, in the place of `line_key` when one is given.
cart::CartChangeInput combo_change(const combos::ComboDraft& d, std::int64_t qty, const OptText& notes,
                                   const OptText& line_key = {}) {
  // The presence of line_key alone picks the kind: without it the change is an add_combo, while a
  // given key such as "no-such-line" makes it a replace_combo, whether or not a line has that key.
  cart::CartChangeInput c;
  c.kind = line_key ? Kind::replace_combo : Kind::add_combo;
  c.line_key = line_key.value_or("");
  c.combo_id = d.combo_id;
  c.picks = d.picks;
  // Quantity and notes come from the parameters, not from the draft, so a caller that puts a
  // drafted line back must pass draft.quantity and draft.notes itself.
  c.qty = qty;
  c.notes = notes;
  return c;
}

// A cart change answers a whole CartView, whereas kCartAdd and kCartLines answer bare lines.
// Replies to kCartChange therefore go through lines_of, and the others are decoded as Lines
// directly.
class CartCallsFixture : public testing::CallsFixture {
 protected:
  // The lines of a change's answer.
  static Lines lines_of(const Bytes& reply) { return ok_value<cart::CartView>(reply).lines; }
};

class CartComboCallsTest : public CartCallsFixture {
 protected:
  void SetUp() override {
    velto::testing::CatalogShape shape;
    // The tests name items up to item_id(30) and combos 0 to 2; a smaller shape would leave some
    // of those ids out of the catalog.
    shape.items = 40;
    shape.modifier_groups = 0;
    shape.combos = 3;
    shape.first_slot_choices = 40;  // item 30's meal is combo 0, whose first slot offers it
    // The catalog has to be in the store before load_menu_items runs. A failed ASSERT in SetUp
    // also keeps gtest from running the test body on a half-built core.
    ASSERT_TRUE(core->store().kv_set_batch(velto::testing::generate_catalog(shape).entries()));
    // Built as the screens' list builds it, off the UI's thread: the quick calls answer from it.
    ASSERT_TRUE(load_menu_items(*core));
    session::SessionState state;
    state.snapshot.user_id = "U1";
    state.snapshot.display_name = "\u0645\u0646\u0649";  // an Arabic name on every chit
    state.snapshot.branch_id = "11111111-1111-4111-8111-111111111111";
    test::sign_in(*core, std::move(state));
  }

  std::string kv(std::string_view key) { return core->store().kv_get(key).value().value_or("<none>"); }
  // A missing combo is recorded as a failure and an empty draft returned, so the test goes on
  // without dereferencing an empty optional.
  combos::ComboDraft new_draft(std::size_t n) {
    auto draft = ok_value<std::optional<combos::ComboDraft>>(call(kComboNewDraft, args(combo_id(n))));
    EXPECT_TRUE(draft.has_value());
    return draft.value_or(combos::ComboDraft{});
  }
  // The error is printed here because ok_value prints only refusal texts; for a failure reply it
  // would report the wrong first byte without saying why the change failed.
  Lines add_combo(const OptText& table, const combos::ComboDraft& d, std::int64_t qty, const OptText& note) {
    const Bytes reply = call(kCartChange, args(table, combo_change(d, qty, note)));
    if (!reply.empty() && reply[0] == kReplyFailure) ADD_FAILURE() << error_of(reply).display();
    return lines_of(reply);
  }
};

TEST_F(CartComboCallsTest, AComboLineDraftedAndReplacedStaysByteIdentical) {
  const OptText table = std::string("T1");
  const Lines added = add_combo(table, new_draft(1), 2, std::string("\u0628\u062f\u0648\u0646 \u062b\u0644\u062c"));
  ASSERT_EQ(added.size(), 1u);
  ASSERT_EQ(added[0].kind, "combo");
  ASSERT_EQ(added[0].parts.size(), 3u);  // a three-part combo line
  // The raw text is kept before the round trip. A table's lines sit under "cart:lines@table:" and
  // the table's name; the tests that pass no table look under plain "cart:lines".
  const std::string stored = kv("cart:lines@table:T1");

  // A draft taken from a line carries that line's key, unlike the meal draft further down, whose
  // line_key is nullopt. The key is what lets the sheet replace the line instead of adding a
  // second one.
  auto draft = ok_value<combos::ComboDraft>(call(kCartComboDraft, args(table, added[0].key)));
  EXPECT_EQ(draft.combo_id, combo_id(1));
  EXPECT_EQ(draft.line_key, added[0].key);
  EXPECT_EQ(draft.quantity, 2);
  EXPECT_EQ(draft.notes, added[0].notes);
  ASSERT_EQ(draft.picks.size(), 3u);

  const Lines replaced =
      lines_of(call(kCartChange, args(table, combo_change(draft, draft.quantity, draft.notes, added[0].key))));
  // Equal views cover the key as well, so the replaced line keeps its identity. The stored text is
  // compared separately because two texts can differ, in field order for example, and still decode
  // to equal lines.
  EXPECT_EQ(replaced, added);
  EXPECT_EQ(kv("cart:lines@table:T1"), stored);

  // A key no line has, and a line that is no combo: the line is gone for the sheet.
  const Lines with_item = ok_value<Lines>(call(kCartAdd, args(table, item_id(5), std::string("x"), std::int64_t{1})));
  // The plain item is appended after the combo, so with_item[1] is a line that exists but has no
  // combo to draft.
  ASSERT_EQ(with_item.size(), 2u);
  for (const std::string& key : {std::string("no-such-line"), with_item[1].key}) {
    EXPECT_EQ(error_of(call(kCartComboDraft, args(table, key))),
              VeltoError::validation("line", "that line is no longer in the cart"))
        << key;
  }
  // Replacing a line that is gone refuses and writes nothing.
  const std::string before = kv("cart:lines@table:T1");
  EXPECT_EQ(error_of(call(kCartChange, args(table, combo_change(draft, 1, OptText(), std::string("no-such-line")))))
                .field(),
            "line");
  EXPECT_EQ(kv("cart:lines@table:T1"), before);
}

TEST_F(CartComboCallsTest, ARefusedComboLeavesTheCartUnchanged) {
  combos::ComboDraft draft = new_draft(1);
  draft.picks.pop_back();  // a required slot left empty
  const Bytes reply = call(kCartChange, args(OptText(), combo_change(draft, 1, OptText())));
  EXPECT_EQ(error_of(reply).kind, ErrorKind::validation);
  combos::ComboDraft not_a_combo = draft;
  not_a_combo.combo_id = item_id(3);
  EXPECT_EQ(error_of(call(kCartChange, args(OptText(), combo_change(not_a_combo, 1, OptText())))).kind,
            ErrorKind::validation);
  EXPECT_EQ(kv("cart:lines"), "<none>");
}

TEST_F(CartComboCallsTest, ClearingACartGivesItsHeldOrderBackAndEmptiesItsNotes) {
  const OptText t1 = std::string("T1"), t2 = std::string("T2");
  add_combo(t1, new_draft(1), 1, OptText());
  add_combo(t2, new_draft(2), 1, OptText());
  // A call without a result answers the single byte kReplyOk, so comparing the whole reply also
  // checks that nothing follows it.
  ASSERT_EQ(call(kCartSetKitchenNote, args(t2, OptText("no onions"))), (Bytes{kReplyOk}));
  // T2 was resumed from a held order this terminal holds.
  const std::string device = cart_env(*core).device_id();
  ASSERT_TRUE(core->store().kv_set("held:mirror", R"([{"id":"h1","branch_id":"b","status":"resumed","claimed_by_device":")" +
                                                     device + R"(","revision":1}])"));
  // The draft_id in T2's meta names entry h1 of the mirror, and that ties the cart to its held
  // order. Clearing must turn h1 from "resumed" and claimed by this device into "held" with no
  // claim.
  ASSERT_TRUE(core->store().kv_set("cart:meta@table:T2", R"({"draft_id":"h1"})"));

  ASSERT_EQ(call(kCartClear, args(t2)), (Bytes{kReplyOk}));
  EXPECT_EQ(kv("cart:lines@table:T2"), "[]");
  EXPECT_EQ(kv("cart:kitchen_note@table:T2"), "");
  EXPECT_EQ(kv("cart:kitchen_notes@table:T2"), "{}");
  EXPECT_EQ(kv("cart:meta@table:T2"), "{}");
  const auto held = cart::load_held_mirror(core->store()).value();
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(held[0].status, "held");
  EXPECT_EQ(held[0].claimed_by_device, std::nullopt);
  EXPECT_EQ(ok_value<Lines>(call(kCartLines, args(t2))), Lines{});
  EXPECT_EQ(ok_value<Lines>(call(kCartLines, args(t1))).size(), 1u);  // the other table keeps its line

  // Both tables stay listed; only the one with a line is a table with a cart.
  EXPECT_EQ(kv("cart:context_tables"), R"(["T1","T2"])");
  EXPECT_EQ(ok_value<std::vector<std::string>>(call(kCartTables)), std::vector<std::string>{"T1"});
}

TEST_F(CartComboCallsTest, MealOffersAndDrafts) {
  const auto offer = ok_value<std::optional<combos::MealOffer>>(call(kMealOffer, args(item_id(30))));
  ASSERT_TRUE(offer.has_value());
  EXPECT_EQ(offer->combo_id, combo_id(0));
  // An item without a meal and an id that no item has both get a successful reply holding no
  // offer. Only asking for the draft of such a meal, as for item 1 below, is a validation failure.
  EXPECT_EQ(ok_value<std::optional<combos::MealOffer>>(call(kMealOffer, args(item_id(1)))), std::nullopt);
  EXPECT_EQ(ok_value<std::optional<combos::MealOffer>>(call(kMealOffer, args(std::string("nope")))), std::nullopt);

  // Two arguments are normalised on the way: the quantity 0 comes back as 1, and the size
  // "ONE_SIZE ", trailing space included, comes back as no size on the pick.
  const auto draft = ok_value<combos::ComboDraft>(
      call(kItemMealDraft, args(item_id(30), OptText("ONE_SIZE "), std::vector<rules::AddonSelection>{},
                                std::vector<std::string>{}, std::int64_t{0}, OptText("extra hot"))));
  EXPECT_EQ(draft.combo_id, combo_id(0));
  EXPECT_EQ(draft.line_key, std::nullopt);
  EXPECT_EQ(draft.quantity, 1);
  EXPECT_EQ(draft.notes, OptText("extra hot"));
  // Has to be an ASSERT, because back() on an empty vector is undefined behaviour.
  ASSERT_FALSE(draft.picks.empty());
  EXPECT_EQ(draft.picks.back().menu_item_id, item_id(30));
  EXPECT_EQ(draft.picks.back().size_label, std::nullopt);

  const VeltoError no_meal = error_of(call(kItemMealDraft, args(item_id(1), OptText(), std::vector<rules::AddonSelection>{},
                                                                std::vector<std::string>{}, std::int64_t{1}, OptText())));
  EXPECT_EQ(no_meal.kind, ErrorKind::validation);
  EXPECT_EQ(no_meal.field(), "");
}

TEST_F(CartComboCallsTest, ChitCallsAnswerThePrintWiringsBytesAtABoundedWidth) {
  const OptText table = std::string("T1"), label = std::string("\u0637\u0627\u0648\u0644\u0629 1"),
                ticket = std::string("A-7");
  const Lines lines = add_combo(table, new_draft(1), 1, OptText());
  for (const PrinterBrand brand : {PrinterBrand::epson, PrinterBrand::star}) {
    // The wire and the print code each have their own brand enum, so the direct call needs the
    // translated value to be comparable with the bridged one.
    const print::PrinterBrand print_brand =
        brand == PrinterBrand::star ? print::PrinterBrand::star : print::PrinterBrand::epson;
    // The largest width the wire carries counts as 96 columns.
    const auto whole = ok_value<print::CartKitchenChit>(
        call(kCartKitchenChit, args(table, label, ticket, true, std::uint32_t{4'294'967'295u}, brand)));
    const auto direct = cart_kitchen_chit(*core, table, label, ticket, true, 96, print_brand).value();
    EXPECT_EQ(whole.bytes, direct.bytes);
    EXPECT_EQ(whole.lines, direct.lines);
    EXPECT_EQ(whole.kitchen_slip, direct.kitchen_slip);
    ASSERT_GE(whole.lines.size(), 2u);
    // A rule of exactly 96 dashes proves the bounded width from the chit's own text, independently
    // of the direct call it was just compared with.
    bool has_rule = false;
    for (const print::ChitLineView& line : whole.lines) has_rule |= line.text == std::string(96, '-');
    EXPECT_TRUE(has_rule);

    const auto one = ok_value<print::CartLineChit>(
        call(kCartLineChit, args(table, lines[0].key, label, ticket, false, std::uint32_t{32}, brand)));
    EXPECT_EQ(one, cart_line_chit(*core, table, lines[0].key, label, ticket, false, 32, print_brand).value());
    const auto recipe = ok_value<print::CartLineChit>(
        call(kCartLineRecipeChit, args(table, lines[0].key, label, ticket, false, std::uint32_t{32}, brand)));
    EXPECT_EQ(recipe, cart_line_recipe_chit(*core, table, lines[0].key, label, ticket, false, 32, print_brand).value());
    // Guards against both call numbers answering the same chit.
    EXPECT_NE(recipe.bytes, one.bytes);
  }
  // These calls report the field as "line_key", while kCartComboDraft reports "line" for a key it
  // cannot find.
  for (const std::int32_t number : {kCartLineChit, kCartLineRecipeChit}) {
    EXPECT_EQ(error_of(call(number, args(table, std::string("nope"), label, ticket, true, std::uint32_t{32},
                                         PrinterBrand::epson))),
              VeltoError::validation("line_key", "cart line not found"));
  }

  // This call takes the line view itself instead of a key, so the view must survive encoding as an
  // argument as well as decoding from a reply.
  const auto flat =
      ok_value<std::vector<print::KitchenChit>>(call(kKitchenChitsForLine, args(lines[0], label, OptText())));
  EXPECT_EQ(flat, kitchen_chits_for_line(*core, lines[0], label, std::nullopt));
  EXPECT_EQ(flat.size(), 3u);  // one per pick
  for (const print::KitchenChit& chit : flat) EXPECT_EQ(chit.service_mode, OptText("dine_in"));
}

TEST_F(CartComboCallsTest, BadArgumentsAreRefusedAndWriteNothing) {
  const combos::ComboDraft draft = new_draft(1);
  // A printer brand the wire does not know.
  Bytes bad_brand = args(OptText(), OptText(), OptText(), true, std::uint32_t{32});
  // The brand is the last argument and takes four bytes, low byte first, so 2, 0, 0, 0 spells the
  // value 2.
  for (std::uint8_t b : {2, 0, 0, 0}) bad_brand.push_back(b);
  // Code 3 is a refusal: the arguments did not decode. The rejected combos in the earlier test
  // decode well and come back as failures with a VeltoError instead.
  EXPECT_EQ(call(kCartKitchenChit, bad_brand).at(0), 3);
  // A pick count past the bytes that follow (the picks come last in a change).
  combos::ComboDraft one = draft;
  one.picks.resize(1);
  Bytes too_many = args(OptText(), combo_change(one, 1, OptText()));
  // Counts back from the end: the single pick's encoded size, then the four bytes of the count
  // before it. With 200 bytes in all and a 50-byte pick, the count would start at 146. Resizing to
  // one pick makes this simple, and the ASSERT below catches a changed layout.
  const std::size_t count_at = too_many.size() - args(one.picks.at(0)).size() - 4;
  ASSERT_EQ(too_many.at(count_at), 1);
  // Turns the count's low byte from 1 into 16, while the bytes of only one pick follow.
  too_many[count_at] = 0x10;
  EXPECT_EQ(call(kCartChange, too_many).at(0), 3);
  EXPECT_EQ(call(kCartClear, Bytes{7}).at(0), 3);  // an option flag that is neither 0 nor 1
  EXPECT_EQ(kv("cart:lines"), "<none>");
  EXPECT_EQ(kv("cart:context_tables"), "<none>");
}

// The chit records carry their printer bytes octet for octet: none, and a megabyte of every value.
TEST(ChitRecordCodec, PrinterBytesRoundTripWhateverTheirOctets) {
  std::string megabyte(1 << 20, '\0');
  // As 7 is odd, each run of 256 indices yields every byte value once: index 0 gives 0, 1 gives 7,
  // and 37 gives 259 % 256 = 3.
  for (std::size_t i = 0; i < megabyte.size(); ++i) megabyte[i] = static_cast<char>(i * 7 % 256);
  for (const std::string& bytes : {std::string(), megabyte}) {
    print::CartLineChit line;
    line.kitchen_slip.staff_name = "\u0645\u0646\u0649";
    line.kitchen_slip.items.push_back({.name = "\u0644\u0627\u062a\u064a\u0647", .qty = 2});
    line.bytes = bytes;
    line.target.printer_port = 9100;
    print::CartKitchenChit whole;
    whole.kitchen_slip = line.kitchen_slip;
    whole.bytes = bytes;
    // Both records share one buffer, so the second decodes correctly only if the first consumed
    // exactly its own bytes; at_end then rules out leftovers.
    Writer w;
    put(w, line);
    put(w, whole);
    const Bytes wire = w.take();
    Reader r{std::span(wire)};
    print::CartLineChit line_back;
    print::CartKitchenChit whole_back;
    ASSERT_TRUE(get(r, line_back) && get(r, whole_back) && r.at_end()) << r.error();
    EXPECT_EQ(line_back, line);
    EXPECT_EQ(whole_back, whole);
  }
}

// A cart's lines answer in the screen's language whatever language they were added in, both ways
// and through every call that answers lines: names, optional fields and the options of the
// catalog document's groups; the cart itself keeps the names a line was added with. A size keeps
// its one label, the catalog's.
class CartLineNamesCallsTest : public CartCallsFixture {};

// Each case adds a plain and a configured line in one language, switches the locale, and checks
// the names from a read, from a change's answer and in the store.
TEST_F(CartLineNamesCallsTest, CartLinesAnswerInTheLanguageInForceNotTheOneTheyWereAddedIn) {
  const std::string croissant = "c1000000-0000-4000-8000-000000000001";
  const std::string koshari = "c1000000-0000-4000-8000-000000000002";
  const std::string cheese = "0f000000-0000-4000-8000-000000000001";
  const std::string eggs = "0e000000-0000-4000-8000-000000000001";
  const std::string soft = "0e000000-0000-4000-8000-000000000002";
  // Both fragments begin with a comma because they are pasted after "is_active":true inside an
  // item's object.
  const std::string optional_fields = R"(,"optional_fields":[{"id":")" + cheese +
                                      R"(","name":"Cheese","name_translations":{"ar":"جبنة"},"price":300,"is_active":true}])";
  const std::string sizes = R"(,"sizes":[{"id":"5a000000-0000-4000-8000-000000000001","label":"Large",)"
                            R"("price_override":900,"is_active":true}])";
  ASSERT_TRUE(core->store().kv_set(
      "catalog:menu_items",
      R"([{"id":")" + croissant +
          R"(","name":"Croissant","name_translations":{"ar":"كرواسون"},"base_price":500,"is_active":true)" +
          optional_fields + R"(},{"id":")" + koshari +
          R"(","name":"Koshari","name_translations":{"ar":"كشري"},"base_price":900,"is_active":true)" + sizes + "}]"));
  // The group option "Soft" is defined in this document alone, so translating it means looking
  // beyond catalog:menu_items.
  ASSERT_TRUE(core->store().kv_set(
      "catalog:unified", R"({"catalog_revision":1,"items":[{"id":")" + koshari + R"(","modifier_groups":[{"group_id":")" +
                             eggs + R"(","name":"Eggs","selection_type":"single","min":0,"max":1,"options":[{"id":")" +
                             soft + R"(","name":"Soft","name_translations":{"ar":"برشت"},"price":0}]}]}]})"));
  struct Case {
    const char* added_in;
    std::string item;
    const char* stored;
    const char* shown_in;
    const char* shown;
    const char* extra_stored;  // the optional field's name, else the group option's
    const char* extra_shown;
  };
  const Case cases[] = {
      {"en", croissant, "Croissant", "ar", "كرواسون", "Cheese", "جبنة"},
      {"ar", koshari, "كشري", "en", "Koshari", "برشت", "Soft"},
      {"en", croissant, "Croissant", "en", "Croissant", "Cheese", "Cheese"},
  };
  const OptText walk_in;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.added_in) + " to " + c.shown_in);
    const bool with_field = c.item == croissant;
    // All cases share one core and one cart; lines left from the previous case would break the
    // count of two below.
    ASSERT_EQ(call(kCartClear, args(walk_in)), (Bytes{kReplyOk}));
    // Must precede the adds. The plain add is handed its name, but the configured add sends none,
    // so its stored name depends on the locale in force at that moment.
    core->set_locale(c.added_in);
    ok_value<Lines>(call(kCartAdd, args(walk_in, c.item, std::string(c.stored), std::int64_t{500})));
    const auto choice = with_field ? std::vector<rules::AddonSelection>{} : std::vector<rules::AddonSelection>{{soft, 1}};
    const auto fields = with_field ? std::vector<std::string>{cheese} : std::vector<std::string>{};
    const OptText size = with_field ? OptText() : OptText("Large");
    cart::CartChangeInput configured_add;
    configured_add.kind = Kind::add_configured;
    configured_add.item_id = c.item;
    configured_add.size_label = size;
    configured_add.addons = choice;
    configured_add.optional_field_ids = fields;
    configured_add.qty = 1;
    lines_of(call(kCartChange, args(walk_in, configured_add)));
    core->set_locale(c.shown_in);
    const Lines lines = ok_value<Lines>(call(kCartLines, args(walk_in)));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines.front().name, c.shown);
    const cart::CartLineView& configured = lines.back();
    EXPECT_EQ(configured.name, c.shown);
    EXPECT_EQ(configured.size_label, size);
    if (with_field) {
      ASSERT_EQ(configured.optionals.size(), 1u);
      EXPECT_EQ(configured.optionals.front().name, c.extra_shown);
    } else {
      ASSERT_EQ(configured.addons.size(), 1u);
      EXPECT_EQ(configured.addons.front().name, c.extra_shown);
    }
    cart::CartChangeInput two;
    two.kind = Kind::set_qty;
    two.line_key = lines.front().key;
    two.qty = 2;
    const Lines more = lines_of(call(kCartChange, args(walk_in, two)));
    ASSERT_EQ(more.size(), 2u);
    EXPECT_EQ(more.front().name, c.shown);
    EXPECT_EQ(more.back(), configured);
    // Read after the quantity change, so it also shows that rewriting the cart does not save the
    // translated names: in the first case the answers say "كرواسون" while the store still holds
    // "Croissant".
    const auto stored = cart::load_cart_lines(core->store(), "").value();
    EXPECT_EQ(stored.front().name, c.stored);
    EXPECT_EQ(stored.back().name, c.stored);
    EXPECT_EQ(with_field ? stored.back().optionals.at(0).name : stored.back().addons.at(0).name, c.extra_stored);
  }
}

}  // namespace
}  // namespace velto::bridge
