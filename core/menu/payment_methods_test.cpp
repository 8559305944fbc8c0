/*
 * Checks how payment methods are read from catalog JSON, narrowed by availability lists, labelled
 * and offered at a terminal. The earlier tests pass literals straight to the functions. The later
 * ones build a test core, write the "catalog:payment_methods" entry or sync_rows rows into its
 * store, and read the outcome back through functions that take the store. Within those tests each
 * write sets up the next expectation, so statements cannot be reordered freely: a step that
 * renames sync_rows comes last, since no later read of that table could succeed.
 */
#include "core/menu/payment_methods.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json/json.h"
#include "core/core_test_fixture.h"
#include "core/store/store.h"
#include "testing/manual_clock.h"

namespace velto::menu {
namespace {

// Takes the parsed value without a check, so the text has to be a well-formed JSON list.
std::vector<json::Value> elements(std::string_view text) { return json::parse_json_value_list(text).value(); }

constexpr std::string_view kM1 = "11111111-1111-4111-8111-111111111111";

Uuid uuid_of(std::string_view text) { return Uuid::parse(text).value(); }

// An element is either an object with named members or an array with positions. Unknown members
// such as display_order are ignored, while a known member of the wrong type usually costs the
// whole element; label_translations may be null in an object, but icon may not.
TEST(PaymentMethodsTest, ElementsInBothFormsAndTheOnesSkipped) {
  const Uuid m1 = uuid_of(kM1);
  struct Case {
    std::string element;
    // No value means that the element is skipped.
    std::optional<CachedPaymentMethod> want;
  };
  // Both prefixes are left open so that a case can append to them: id still needs its braces and
  // pos its closing bracket. Thus pos + "]" is an array holding the id alone, which is one entry
  // too few.
  const std::string id = R"("id":")" + std::string(kM1) + R"(")";
  const std::string pos = R"([")" + std::string(kM1) + R"(")";
  // Members left out of an expected value keep the struct's defaults, so a case names just what
  // its element changes. The array order is id, name, is_cash, is_active, icon, color,
  // label_translations: two entries suffice, seven fill every position, and the cases with one and
  // eight are refused. The id is accepted hyphenated, in braces, as a urn:uuid or as 32 bare hex
  // digits, and all four compare equal to m1.
  const Case cases[] = {
      {"{" + id + R"(,"name":"Cash"})", CachedPaymentMethod{.id = m1, .name = "Cash"}},
      {"{" + id + R"(,"name":"","is_active":false,"display_order":3,"is_available":false,"org_id":7})",
       CachedPaymentMethod{.id = m1, .name = "", .is_active = false}},
      {"{" + id + R"(,"name":"Wallet","is_cash":true,"icon":"w","color":"#fff","label_translations":{"ar":"محفظة"},
         "created_at":"2024-01-02T03:04:05Z"})",
       CachedPaymentMethod{.id = m1,
                           .name = "Wallet",
                           .is_cash = true,
                           .icon = "w",
                           .color = "#fff",
                           .label_translations = json::parse(R"({"ar":"محفظة"})").value(),
                           .created_at = "2024-01-02T03:04:05Z"}},
      // created_at is kept only as a non-empty text and never fails the element.
      {"{" + id + R"(,"name":"Gift","label_translations":null,"created_at":5})",
       CachedPaymentMethod{.id = m1, .name = "Gift"}},
      {R"({"id":"{11111111-1111-4111-8111-111111111111}","name":"Braced","created_at":""})",
       CachedPaymentMethod{.id = m1, .name = "Braced"}},
      {R"({"id":"urn:uuid:11111111-1111-4111-8111-111111111111","name":"Urn"})", CachedPaymentMethod{.id = m1, .name = "Urn"}},
      {R"({"id":"11111111111141118111111111111111","name":"Bare"})", CachedPaymentMethod{.id = m1, .name = "Bare"}},
      {pos + R"(,"Card"])", CachedPaymentMethod{.id = m1, .name = "Card"}},
      {pos + R"(,"Card",true,false,"i","c",{"en":"Card"}])",
       CachedPaymentMethod{.id = m1,
                           .name = "Card",
                           .is_cash = true,
                           .is_active = false,
                           .icon = "i",
                           .color = "c",
                           .label_translations = json::parse(R"({"en":"Card"})").value()}},
      {pos + "]", std::nullopt},
      {pos + R"(,"Card",true,false,"i","c",null,"2024-01-02T03:04:05Z"])", std::nullopt},
      {"{" + id + "}", std::nullopt},
      {R"({"name":"No id"})", std::nullopt},
      {R"({"id":"m1","name":"Not a uuid"})", std::nullopt},
      {R"({"id":7,"name":"Card"})", std::nullopt},
      {"{" + id + R"(,"name":null})", std::nullopt},
      {"{" + id + R"(,"name":"Card","icon":null})", std::nullopt},
      {"{" + id + R"(,"name":"Card","is_cash":1})", std::nullopt},
      {"{" + id + R"(,"name":"Card","is_active":"true"})", std::nullopt},
      {"{" + id + R"(,"name":"Card","color":3})", std::nullopt},
      {R"("not an object")", std::nullopt},
  };
  // The element's text is printed on failure, because the loop gives every case the same source
  // line.
  for (const Case& c : cases) EXPECT_EQ(read_payment_method(json::parse(c.element).value()), c.want) << c.element;
}

TEST(PaymentMethodsTest, BadElementsAreSkippedAndTheRestKeepTheirOrder) {
  const std::string a = R"({"id":"11111111-1111-4111-8111-111111111111","name":"A"})";
  const std::string c = R"({"id":"33333333-3333-4333-8333-333333333333","name":"C"})";
  // The middle element has a valid id but no name, so two of the three remain.
  const auto got = parse_catalog_payment_methods(elements("[" + a + R"(,{"id":"22222222-2222-4222-8222-222222222222"},)" + c + "]"));
  // Stops the test on a wrong size, before got[1] could be read out of range.
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].name, "A");
  EXPECT_EQ(got[1].name, "C");
  EXPECT_TRUE(parse_catalog_payment_methods({}).empty());
}

TEST(PaymentMethodsTest, AvailabilityListsNarrowTheCandidates) {
  const std::vector<std::string> candidates = {"Cash", "Card", "Wallet"};
  using List = std::optional<std::vector<std::string>>;
  // Makes a list that is present even when it has no entries. A bare {} would give an optional
  // without a value, which means the opposite here: no limit instead of nothing admitted.
  auto some = [](std::initializer_list<std::string> ids) { return List(std::vector<std::string>(ids)); };
  struct Case {
    List branch, user, device;
    std::vector<std::string> want;
  };
  // A method has to be in every list that is present, and the result follows the candidates'
  // order, not a list's. In the third case the branch has Wallet and Cash: Card falls out although
  // the device lists it, and Cash comes before Wallet as in the candidates.
  const Case cases[] = {
      {std::nullopt, std::nullopt, std::nullopt, candidates},  // no rows: no limit
      {some({}), some({"Cash"}), std::nullopt, {}},           // an empty list admits nothing
      {some({"Wallet", "Cash"}), std::nullopt, some({"Cash", "Card", "Wallet"}), {"Cash", "Wallet"}},
      {some({"card", "Cash "}), std::nullopt, std::nullopt, {}},  // byte for byte
      {std::nullopt, some({"Card"}), some({"Card", "Cash"}), {"Card"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(available_payment_methods(candidates, c.branch, c.user, c.device), c.want);
  }
}

TEST(PaymentMethodsTest, LabelsComeFromTheCatalogThenTheTextsThenTheCode) {
  // Cash appears twice so that a label of "Second cash" would reveal a search that does not stop
  // at the first match. The method wire_in has French alone and Card an empty English text, so
  // both fall back to their names in the cases below.
  const auto methods = parse_catalog_payment_methods(elements(R"([
    {"id":"00000000-0000-4000-8000-000000000001","name":"Cash","label_translations":{"en":"Cash","ar":"نقدي","ar-EG":"كاش"}},
    {"id":"00000000-0000-4000-8000-000000000002","name":"wire_in","label_translations":{"fr":"Virement"}},
    {"id":"00000000-0000-4000-8000-000000000003","name":"Card","label_translations":{"en":""}},
    {"id":"00000000-0000-4000-8000-000000000004","name":"Cash","label_translations":{"en":"Second cash"}}
  ])"));
  // Each case is code, locale and expected label. Making a code readable turns "_" and "-" into
  // blanks, trims the ends and raises the first character alone: "-mobile-wallet-" becomes "Mobile
  // wallet", while "BANK_TRANSFER" keeps its capitals. A code of separators alone ends up empty.
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {" cash ", "ar-EG", "كاش"},         // trimmed, case ignored, full tag first
      {"CASH", "ar-SA", "نقدي"},          // then the language part; the first match wins
      {"CASH", "fr", "Cash"},             // then English
      {"wire_in", "ar", "wire_in"},       // no usable translation: the method's own name
      {"card", "en", "Card"},             // an empty translation does not count
      {"mixed", "en", "Split"},           // not in the list: the text catalog
      {"MIXED", "ar", "مقسّم"},
      {"bank_transfer", "ar", "Bank transfer"},  // no text either: the code made readable
      {"BANK_TRANSFER", "en", "BANK TRANSFER"},
      {"-mobile-wallet-", "en", "Mobile wallet"},
      {"ßwallet", "en", "SSwallet"},      // the first character's full upper case
      {"_", "en", ""},
      {"", "en", ""},
  };
  for (const auto& [code, locale, want] : cases) {
    EXPECT_EQ(lookup_payment_method_label(methods, code, locale), want) << code << " " << locale;
  }
  // The same code against an empty list takes the later steps.
  EXPECT_EQ(lookup_payment_method_label({}, "cash", "ar"), "Cash");  // the catalog has no "payment.cash"
  // With the list above this code gave the method's own name, "wire_in"; without a list the code
  // itself is made readable.
  EXPECT_EQ(lookup_payment_method_label({}, "wire_in", "en"), "Wire in");
}

TEST(PaymentMethodsTest, NamesDifferIgnoringBlanksAndLetterCase) {
  // The comparison is not symmetric: a blank name of ours never differs, but a blank name of
  // theirs differs from a filled one of ours. "Maadi 2" shows that the whole name counts, not a
  // common beginning.
  const std::tuple<const char*, const char*, bool> cases[] = {
      {"", "Maadi", false},  // nothing of ours to compare
      {"  ", "Maadi", false},
      {" maadi ", "MAADI", false},
      {"Maadi", "Zamalek", true},
      {"Maadi", "Maadi 2", true},
      {"Maadi", "", true},
  };
  for (const auto& [ours, theirs, want] : cases) EXPECT_EQ(names_differ(ours, theirs), want) << ours << "|" << theirs;
}

TEST(PaymentMethodsTest, TheResolverReadsTheCoresCacheAndLocale) {
  testing::ManualClock clock;
  testing::ManualSleeper sleeper(clock);
  auto core = velto::test::make_test_core(clock, sleeper, {.locale = "ar"})
                  .value();
  // The locale callback holds the core weakly, so the resolver does not keep it alive through the
  // callback, and it answers "en" once the core is gone.
  auto label = payment_label_resolver(core->store_ptr(), [weak = std::weak_ptr<Core>(core)] {
    auto c = weak.lock();
    return c ? c->current_locale() : std::string("en");
  });
  EXPECT_EQ(label("cash"), "Cash");  // nothing cached yet: the code made readable
  EXPECT_TRUE(cached_payment_methods(core->store()).empty());

  ASSERT_TRUE(core->store().kv_set("catalog:payment_methods",
                                  R"([{"id":"00000000-0000-4000-8000-000000000001","name":"cash","is_cash":true,)"
                                  R"("label_translations":{"ar":"كاش"}}])"));
  // The same resolver, made before the entry was written, finds the new text, so labels are not
  // fixed when it is created.
  EXPECT_EQ(label("cash"), "كاش");
  ASSERT_TRUE(core->store().kv_set("catalog:payment_methods", R"({"id":"m1","name":"cash"})"));  // not a list
  EXPECT_TRUE(cached_payment_methods(core->store()).empty());
  EXPECT_EQ(label("cash"), "Cash");  // no catalog text for a method's code: the code made readable
  // Has to follow all uses of core, which is null from here on. The call after it shows that the
  // resolver still answers once the test has let go of the core.
  core.reset();
  EXPECT_EQ(label("cash"), "Cash");
}

TEST(PaymentMethodsTest, TheCatalogsMethodsFollowItsTextAcrossStores) {
  testing::ManualClock clock;
  testing::ManualSleeper sleeper(clock);
  auto first = velto::test::make_test_core(clock, sleeper, {}).value();
  auto second = velto::test::make_test_core(clock, sleeper, {}).value();
  // The id stays the same in every text, so the name alone tells which text a result came from.
  const auto text_of = [](std::string_view name) {
    return R"([{"id":"00000000-0000-4000-8000-000000000001","name":")" + std::string(name) + R"("}])";
  };
  const auto names = [](store::Store& store) {
    std::vector<std::string> out;
    // Kept in a named variable so that the list lives as long as the loop over it.
    const auto read = load_payment_methods_catalog(store);
    for (const CachedPaymentMethod& m : read.value()) out.push_back(m.name);
    return out;
  };
  ASSERT_TRUE(first->store().kv_set("catalog:payment_methods", text_of("cash")));
  ASSERT_TRUE(second->store().kv_set("catalog:payment_methods", text_of("card")));
  // Reading the two stores in turn, twice, means each read in the second round follows one of the
  // other store; a result remembered without regard to its text would show the wrong name.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(names(first->store()), std::vector<std::string>{"cash"});
    EXPECT_EQ(names(second->store()), std::vector<std::string>{"card"});
  }
  // Rewriting the entry in a store that has already been read must replace the earlier result,
  // first with another name and then with an empty list.
  ASSERT_TRUE(first->store().kv_set("catalog:payment_methods", text_of("wallet")));
  EXPECT_EQ(names(first->store()), std::vector<std::string>{"wallet"});
  ASSERT_TRUE(first->store().kv_set("catalog:payment_methods", "[]"));
  EXPECT_TRUE(names(first->store()).empty());
  velto::test::release_core(first);
  velto::test::release_core(second);
}

TEST(PaymentMethodsTest, TheTerminalOffersTheActiveMethodsItsScopesAllow) {
  testing::ManualClock clock;
  testing::ManualSleeper sleeper(clock);
  auto core = velto::test::make_test_core(clock, sleeper, {}).value();
  store::Store& st = core->store();
  // Methods a and b are active; c is not, and must stay out even when a list names it.
  const std::string a = "00000000-0000-4000-8000-00000000000a", b = "00000000-0000-4000-8000-00000000000b",
                    c = "00000000-0000-4000-8000-00000000000c";
  ASSERT_TRUE(st.kv_set("catalog:payment_methods", R"([{"id":")" + a + R"(","name":"Cash"},{"id":")" + b +
                                                       R"(","name":"Card"},{"id":")" + c +
                                                       R"(","name":"Old","is_active":false}])"));
  const PaymentScopeIds ids{"BR", "U1", "D1"};
  // Writes one availability row, whose id is that of the branch, user or device it limits.
  // Replacing lets a later call change the row of the same id between two reads.
  auto row = [&](std::string_view id, std::string_view data) {
    // Held until the lambda returns, so the lock is free again before the next read of the store.
    auto locked = st.store_lock();
    // A failed assertion here leaves the lambda alone; the test itself goes on.
    ASSERT_TRUE(locked.conn().execute(
        "INSERT OR REPLACE INTO sync_rows(type, id, branch_id, seq, data) VALUES ('payment_availability', ?1, 'BR', 1, ?2)",
        id, data));
  };
  using Ids = std::vector<std::string>;
  EXPECT_EQ(offered_payment_method_ids(st, ids).value(), (Ids{a, b}));  // no rows: every active method
  row("BR", R"({"scope":"branch","payment_method_ids":[")" + a + R"(",")" + b + R"(",")" + c + R"("]})");
  row("D1", R"({"scope":"device","payment_method_ids":[")" + b + R"(",7]})");
  // The branch admits a, b and c, the device b; the 7 in its list is passed over without spoiling
  // the rest.
  EXPECT_EQ(offered_payment_method_ids(st, ids).value(), (Ids{b}));
  row("D1", R"({"scope":"user","payment_method_ids":[]})");  // names another scope: no limit
  // The branch row still applies, and c is missing because it is inactive.
  EXPECT_EQ(offered_payment_method_ids(st, ids).value(), (Ids{a, b}));
  row("U1", R"({"payment_method_ids":"all"})");  // not an array: no limit
  EXPECT_EQ(offered_payment_method_ids(st, ids).value(), (Ids{a, b}));
  row("U1", R"({"scope":"user","payment_method_ids":[]})");  // present and empty: nothing
  EXPECT_EQ(offered_payment_method_ids(st, ids).value(), Ids{});
  {
    // The inner block releases the lock before the read that follows it. Renaming the table makes
    // that read's query fail, which has to surface as an error and not as "no limit".
    auto locked = st.store_lock();
    ASSERT_TRUE(locked.conn().exec("ALTER TABLE sync_rows RENAME TO gone"));
  }
  EXPECT_TRUE(offered_payment_method_ids(st, ids).error().detail.starts_with("db: "));
}

TEST(PaymentMethodsTest, OverALoadedCatalogOnlyTheAvailabilityListsAreRead) {
  testing::ManualClock clock;
  testing::ManualSleeper sleeper(clock);
  auto core = velto::test::make_test_core(clock, sleeper, {}).value();
  store::Store& st = core->store();
  const std::string a = "00000000-0000-4000-8000-00000000000a", b = "00000000-0000-4000-8000-00000000000b";
  // Parsed directly from text, so this list owes nothing to the store's entry.
  const std::vector<CachedPaymentMethod> loaded = parse_catalog_payment_methods(
      elements(R"([{"id":")" + a + R"(","name":"Cash"},{"id":")" + b + R"(","name":"Card"}])"));
  ASSERT_TRUE(st.kv_set("catalog:payment_methods", "not a list"));  // read again, this would fail
  const PaymentScopeIds ids{"BR", "U1", "D1"};
  using Ids = std::vector<std::string>;
  EXPECT_EQ(offered_payment_method_ids(st, loaded, ids).value(), (Ids{a, b}));
  // The overload without a list does read the entry, which proves that the text stored above is
  // really unreadable.
  EXPECT_TRUE(offered_payment_method_ids(st, ids).error().detail.starts_with("json: "));
  {
    auto locked = st.store_lock();
    ASSERT_TRUE(locked.conn().execute(
        "INSERT INTO sync_rows(type, id, branch_id, seq, data) VALUES ('payment_availability', 'U1', 'BR', 1, ?1)",
        R"({"scope":"user","payment_method_ids":[")" + b + R"("]})"));
  }
  // The user's row narrows the passed list from a and b to b, so the availability rows are still
  // read on each call.
  EXPECT_EQ(offered_payment_method_ids(st, loaded, ids).value(), (Ids{b}));
  {
    auto locked = st.store_lock();
    ASSERT_TRUE(locked.conn().exec("ALTER TABLE sync_rows RENAME TO gone"));
  }
  // Having the catalog at hand does not hide a failure to read the availability rows.
  EXPECT_TRUE(offered_payment_method_ids(st, loaded, ids).error().detail.starts_with("db: "));
}

}  // namespace
}  // namespace velto::menu
