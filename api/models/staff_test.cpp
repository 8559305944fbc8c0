/*
 * Pins how the staff records read JSON, so a changed field order, presence rule or error text
 * shows up here. Each test feeds literal text through `read_both`, then checks either the decoded
 * members or the exact failure message. Sign-in records come first, then permission items and the
 * two maps of limits. The array cases depend on the declaration order in `json_fields`, so
 * reordering a record's fields changes both the values and the numbers expected here. The tests
 * share only the constant `kUser`.
 */
#include "api/models/staff.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "api/models/record_test_support.h"

namespace velto::api {
namespace {

using test::failure;
using test::read_both;

// Holds just the four required keys, so the optional ones read as absent. The text must begin with
// the brace itself, because a test inserts more keys at offset 1.
const std::string kUser = R"({"id":"44444444-4444-4444-8444-444444444444","is_active":true,"name":"Mona",)"
                          R"("role":"teller"})";

TEST(UserPublicTest, RolesAndTheFourOptionalFields) {
  auto user = read_both<UserPublic>(kUser);
  ASSERT_TRUE(user) << user.error().display();
  EXPECT_EQ(user->role, UserRole::teller);
  EXPECT_TRUE(user->branch_id.is_absent());
  std::string nulls = kUser;
  // Offset 1 is just after the opening brace; the inserted text ends in a comma, which keeps the
  // object valid.
  nulls.insert(1, R"("branch_id":null,"email":null,"org_id":null,"phone":null,)");
  auto nulled = read_both<UserPublic>(nulls);
  ASSERT_TRUE(nulled);
  EXPECT_TRUE(nulled->phone.is_null());
  // The two users differ only in null against absent, and equality must tell these apart.
  EXPECT_NE(*nulled, *user);

  // A role may also come as an object with the word as its single key and null as its value.
  EXPECT_EQ(read_both<UserPublic>(R"({"id":"44444444-4444-4444-8444-444444444444","is_active":true,"name":"M",)"
                                  R"("role":{"waiter":null}})")
                ->role,
            UserRole::waiter);
  // The message lists the words in the order of `EnumWords<UserRole>`, so a new or moved role
  // changes this text too.
  const std::string roles = "expected one of `super_admin`, `org_admin`, `branch_manager`, `teller`, `waiter`, `kitchen`";
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {R"({"role":"Teller"})", "unknown variant `Teller`, " + roles},
      {R"({"role":"cashier"})", "unknown variant `cashier`, " + roles},
      {R"({"role":""})", "unknown variant ``, " + roles},
      {R"({"id":"nope"})", ""},
      {R"({"is_active":null})", "invalid type: null, expected a boolean"},
      {R"({"is_active":true})", "missing field `id`"},
      {R"([null,null])", "invalid length 2, expected struct UserPublic with 8 elements"},
      {R"([null,null,"44444444-4444-4444-8444-444444444444",true,"M"])",
       "invalid length 7, expected struct UserPublic with 8 elements"},
  };
  // A bad value is reported ahead of missing keys: the role cases also lack `id`. For arrays, the
  // length in the message is the zero-based index of the first required field without a value.
  // Five values fill indexes 0 to 4, `org_id` and `phone` (5 and 6) may be absent, so `role` gives
  // 7.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto r = read_both<UserPublic>(c.text);
    ASSERT_FALSE(r);
    // An empty message means that only the refusal is checked, not its wording.
    if (!c.message.empty()) {
      EXPECT_EQ(r.error().message, c.message);
    }
  }
  EXPECT_EQ(json::field_index<UserPublic>("role"), 7u);
}

TEST(SignInRecordsTest, TaxPolicyAndOfflineCredentials) {
  auto policy = read_both<TaxPolicyPublic>(
      R"({"service_charge_rate":0.12,"service_charge_taxable":true,"tax_inclusive":false,"tax_rate":14})");
  ASSERT_TRUE(policy) << policy.error().display();
  EXPECT_EQ(policy->tax_rate, 14.0);
  EXPECT_EQ(policy->service_charge_rate, 0.12);
  // `service_charge_taxable` is missing here as well, but the wrongly typed rate is reported
  // first; the next check has a valid rate and so reaches the missing key.
  EXPECT_EQ(failure(read_both<TaxPolicyPublic>(R"({"service_charge_rate":0,"tax_inclusive":false,"tax_rate":"14"})")),
            "invalid type: string \"14\", expected f64");
  EXPECT_EQ(failure(read_both<TaxPolicyPublic>(R"({"service_charge_rate":0,"tax_inclusive":false,"tax_rate":14})")),
            "missing field `service_charge_taxable`");
  EXPECT_EQ(failure(read_both<TaxPolicyPublic>("[0.1,true,false]")),
            "invalid length 3, expected struct TaxPolicyPublic with 4 elements");

  // "cashier" is no `UserRole` word, yet it must be accepted because this record's role is plain
  // text. It has no hash key, which gives the absent case below.
  const std::string cashier = R"({"is_active":true,"name":"Omar","role":"cashier",)"
                              R"("user_id":"45454545-4545-4545-8545-454545454545"})";
  auto tellers = read_both<std::vector<OfflineTellerCredential>>(
      "[" + cashier + R"(,{"is_active":false,"name":"Mona","offline_pin_hash":null,"role":"teller",)"
                      R"("user_id":"44444444-4444-4444-8444-444444444444"},)"
                      R"([true,"Sara","$argon2id$v=19$m=19456,t=2,p=1$c2FsdA$aGFzaA","waiter",)"
                      R"("46464646-4646-4646-8646-464646464646"]])");
  ASSERT_TRUE(tellers) << tellers.error().display();
  ASSERT_EQ(tellers->size(), 3u);
  EXPECT_EQ((*tellers)[0].role, "cashier");
  EXPECT_TRUE((*tellers)[0].offline_pin_hash.is_absent());
  EXPECT_TRUE((*tellers)[1].offline_pin_hash.is_null());
  EXPECT_EQ((*tellers)[2].offline_pin_hash.value(), "$argon2id$v=19$m=19456,t=2,p=1$c2FsdA$aGFzaA");
  EXPECT_EQ(read_both<std::vector<OfflineTellerCredential>>("[]").value(), std::vector<OfflineTellerCredential>{});
  EXPECT_EQ(failure(read_both<std::vector<OfflineTellerCredential>>("null")),
            "invalid type: null, expected a sequence");
  // One incomplete element fails the whole list, even after a valid one.
  EXPECT_EQ(failure(read_both<std::vector<OfflineTellerCredential>>(
                "[" + cashier + R"(,{"is_active":true,"name":"x","role":"teller"}])")),
            "missing field `user_id`");
  // Two values leave the hash at index 2 absent, so the first required gap is `role` at index 3.
  EXPECT_EQ(failure(read_both<OfflineTellerCredential>(R"([true,"x"])")),
            "invalid length 3, expected struct OfflineTellerCredential with 5 elements");
}

TEST(PermissionRecordsTest, PermissionItemsAndTheTwoMapsOfLimits) {
  auto items = read_both<std::vector<UserPermissionItem>>(
      R"([{"resource":"orders","action":"void","granted":true,"extra":{"a":[1]}},["refund",false,"orders"]])");
  ASSERT_TRUE(items) << items.error().display();
  EXPECT_EQ(*items, (std::vector<UserPermissionItem>{{"void", true, "orders"}, {"refund", false, "orders"}}));
  EXPECT_EQ(failure(read_both<UserPermissionItem>(R"({"action":"void","granted":null,"resource":"x"})")),
            "invalid type: null, expected a boolean");
  EXPECT_EQ(failure(read_both<UserPermissionItem>(R"({"action":"void","granted":true})")),
            "missing field `resource`");
  EXPECT_EQ(failure(read_both<UserPermissionItem>(R"(["void",true])")),
            "invalid length 2, expected struct UserPermissionItem with 3 elements");
  EXPECT_EQ(failure(read_both<std::vector<UserPermissionItem>>("null")), "invalid type: null, expected a sequence");

  using ByKey = std::map<std::string, LimitsView>;
  // `LimitsView` arrays start with the age: [30,100] means 30 minutes and an amount of 100. In
  // `Limits` the amount comes first and the age fourth.
  auto views = read_both<ByKey>(R"({"discount":{},"void":{"max_amount":null},"refund":{"max_amount":5000},)"
                                R"("comp":[30,100],"discount":{"own":true}})");
  ASSERT_TRUE(views) << views.error().display();
  EXPECT_EQ(views->at("discount").own, json::Maybe<bool>(true));  // the later value wins
  EXPECT_TRUE(views->at("void").max_amount.is_null());
  EXPECT_EQ(views->at("refund").max_amount, json::Maybe<std::int64_t>(5000));
  EXPECT_EQ(views->at("comp").max_age_minutes, json::Maybe<std::int64_t>(30));
  EXPECT_EQ(views->at("comp").max_amount, json::Maybe<std::int64_t>(100));
  EXPECT_TRUE(views->at("comp").max_value.is_absent());
  EXPECT_EQ(failure(read_both<ByKey>(R"({"void":null})")), "invalid type: null, expected struct LimitsView");
  EXPECT_EQ(failure(read_both<ByKey>("null")), "invalid type: null, expected a map");

  using ByCapability = std::map<std::uint16_t, Limits>;
  // Sorted as text, these keys would run 12, 3, 7; the expected 3, 7, 12 proves that they are
  // ordered as numbers.
  auto limits = read_both<ByCapability>(R"({"12":{"max_value":null},"3":[1,2,3,4],"7":{}})");
  ASSERT_TRUE(limits) << limits.error().display();
  std::vector<std::uint16_t> order;
  for (const auto& [capability, l] : *limits) order.push_back(capability);
  EXPECT_EQ(order, (std::vector<std::uint16_t>{3, 7, 12}));
  EXPECT_EQ(limits->at(3), (Limits{1, 2, 3, 4, false}));
  EXPECT_EQ(limits->at(7), Limits{});
  // Unlike in `LimitsView`, a null bound leaves no trace here: the result equals a default
  // `Limits`.
  EXPECT_EQ(limits->at(12), Limits{});
  EXPECT_EQ(read_both<Limits>("[]").value(), Limits{});
  EXPECT_EQ(read_both<Limits>(R"({"own":true,"max_age_minutes":15})").value(),
            (Limits{std::nullopt, std::nullopt, std::nullopt, 15, true}));
  // The first three cases fail on the key, the rest on the value. 70000 and -1 are numbers but lie
  // outside 0..65535, so they get the range message instead of the one about quotes.
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {R"({"x":{}})", "invalid value: expected key to be a number in quotes"},
      {R"({"70000":{}})", "invalid value: integer `70000`, expected u16"},
      {R"({"-1":{}})", "invalid value: integer `-1`, expected u16"},
      {R"({"3":{"own":null}})", "invalid type: null, expected a boolean"},
      {R"({"3":null})", "invalid type: null, expected struct Limits"},
      {R"({"3":"x"})", "invalid type: string \"x\", expected struct Limits"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(failure(read_both<ByCapability>(c.text)), c.message);
  }
}

}  // namespace
}  // namespace velto::api
