/*
 * Pins the JSON text and the error messages of the loyalty records. Award requests are built in
 * code and their written text is compared byte for byte. The other records start from a complete
 * sample text, which `with_member` edits one member at a time and `array_form` turns into a list
 * of values before it is read. The settings test also writes the record back and reads that text
 * again, since the cached form must give back the same record.
 */
#include "api/models/loyalty.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/models/record_test_support.h"

namespace velto::api {
namespace {

using test::array_form;
using test::failure;
using test::read_both;
using test::with_member;

TEST(AwardRequestTest, WritesTheBodyByteForByte) {
  AwardRequest r;
  // Parsed from 32 upper-case digits without hyphens, yet written hyphenated and in lower case.
  // The other members are still absent here, so the body holds `branch_id` alone.
  r.branch_id = *Uuid::parse("11111111111141118111AAAAAAAAAAAA");
  EXPECT_EQ(json::to_json(r), R"({"branch_id":"11111111-1111-4111-8111-aaaaaaaaaaaa"})");

  // Setting a member to null differs from leaving it untouched: the same request now writes all
  // seven keys, in field-table order.
  r.customer_id = json::Maybe<Uuid>::null();
  r.order_id = json::Maybe<Uuid>::null();
  r.order_key = json::Maybe<Uuid>::null();
  r.phone = json::Maybe<std::string>::null();
  r.requested_at = json::Maybe<DateTime>::null();
  r.token = json::Maybe<std::string>::null();
  EXPECT_EQ(json::to_json(r), R"({"branch_id":"11111111-1111-4111-8111-aaaaaaaaaaaa","customer_id":null,)"
                              R"("order_id":null,"order_key":null,"phone":null,"requested_at":null,"token":null})");

  // The fraction is written with none, three, six or nine digits, whichever is the shortest that
  // loses nothing: 500'000'000 ns gives .500, 1'000 ns gives .000001 and 1 ns gives .000000001.
  // The last case is the same instant as the first, shown two hours ahead with its own offset.
  struct Case {
    DateTime at;
    const char* text;
  } times[] = {
      {DateTime::from_unix_nanos(1'720'000'000'000'000'000), "2024-07-03T09:46:40Z"},
      {DateTime::from_unix_nanos(1'720'000'000'500'000'000), "2024-07-03T09:46:40.500Z"},
      {DateTime::from_unix_nanos(1'720'000'000'000'001'000), "2024-07-03T09:46:40.000001Z"},
      {DateTime::from_unix_nanos(1'720'000'000'000'000'001), "2024-07-03T09:46:40.000000001Z"},
      {DateTime::from_unix_nanos(1'720'000'000'000'000'000, 2 * 3600), "2024-07-03T11:46:40+02:00"},
  };
  // A fresh request keeps the other members absent, so `requested_at` follows `branch_id` directly
  // in the expected text.
  AwardRequest timed;
  timed.branch_id = r.branch_id;
  for (const auto& t : times) {
    timed.requested_at = t.at;
    EXPECT_EQ(json::to_json(timed), std::string(R"({"branch_id":"11111111-1111-4111-8111-aaaaaaaaaaaa",)")
                                        + R"("requested_at":")" + t.text + R"("})");
  }

  // Quotes and line breaks must come out escaped, while the Arabic digits stay as plain UTF-8. The
  // expected text is a raw literal, so its backslashes are real characters of the output.
  AwardRequest phone;
  phone.branch_id = r.branch_id;
  phone.phone = std::string("01\"00\n٠١٠");
  phone.token = std::string("a\"b");
  EXPECT_EQ(json::to_json(phone), R"({"branch_id":"11111111-1111-4111-8111-aaaaaaaaaaaa","phone":"01\"00\n٠١٠",)"
                                  R"("token":"a\"b"})");
  phone.token = json::Maybe<std::string>::null();
  EXPECT_TRUE(json::to_json(phone).ends_with(R"(,"token":null})"));
  // Reading the text back must restore the null token as null and the members left out as absent,
  // or the two records would not be equal.
  EXPECT_EQ(*read_both<AwardRequest>(json::to_json(phone)), phone);
}

const std::string kReward =
    R"({"base_price":4500,"cost_amount":50,"cost_currency":"points","image_url":"https://img/tea.webp",)"
    R"("menu_item_id":"34343434-3434-4434-8434-343434343434","name":"Tea","sort_order":1})";

const std::string kEntry =
    R"({"basis_piastres":12000,"branch_id":"11111111-1111-4111-8111-111111111111","branch_name":"Downtown",)"
    R"("created_at":"2025-03-01T19:00:00+02:00","created_by":null,"created_by_name":null,"currency":"points",)"
    R"("id":"78787878-7878-4878-8878-787878787878","kind":"redeem","note":null,)"
    R"("order_id":"22222222-2222-4222-8222-222222222222","points":-120,"reverses_id":null,"reward_name":"Tea",)"
    R"("source":"pos"})";

TEST(LoyaltyScanRecordsTest, RewardsAndEntriesReadInBothForms) {
  // The four elements are the full reward, one without `image_url`, one with it null, and the
  // array form of the first. Passing nullptr to `with_member` removes the member, whereas the text
  // "null" keeps the key.
  auto rewards = read_both<std::vector<RewardItem>>(
      "[" + kReward + "," + with_member(kReward, "image_url", nullptr) + "," + with_member(kReward, "image_url", "null") + "," +
      array_form<RewardItem>(kReward) + "]");
  ASSERT_TRUE(rewards) << rewards.error().display();
  EXPECT_EQ((*rewards)[0], (*rewards)[3]);
  EXPECT_TRUE((*rewards)[1].image_url.is_absent());
  EXPECT_TRUE((*rewards)[2].image_url.is_null());
  // The lowest 32-bit value is still accepted, and a null can stand in the `image_url` position.
  EXPECT_TRUE(read_both<RewardItem>(R"([1,2,"visits",null,"34343434-3434-4434-8434-343434343434","x",-2147483648])"));

  auto entries = read_both<std::vector<LedgerEntry>>("[" + kEntry + "," + array_form<LedgerEntry>(kEntry) + "]");
  ASSERT_TRUE(entries) << entries.error().display();
  EXPECT_EQ((*entries)[0], (*entries)[1]);
  EXPECT_EQ((*entries)[0].points, -120);
  // The offset of the text is kept with the time instead of being turned into UTC: +02:00 gives
  // 7200 seconds.
  EXPECT_EQ((*entries)[0].created_at.offset_seconds, 2 * 3600);

  // Three array values end before position 3, `image_url`, which may be absent, so the error names
  // 4, the position of the required `menu_item_id`. A whole number written as 4500.0 is refused
  // for its form, and 2147483648 is one above the 32-bit maximum.
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {with_member(kReward, "sort_order", nullptr), "missing field `sort_order`"},
      {with_member(with_member(kReward, "name", nullptr), "Name", R"("Tea")"), "missing field `name`"},
      {R"([100,50,"points"])", "invalid length 4, expected struct RewardItem with 7 elements"},
      {with_member(kReward, "base_price", "4500.0"), "invalid type: floating point `4500.0`, expected i32"},
      {with_member(kReward, "base_price", "2147483648"), "invalid value: integer `2147483648`, expected i32"},
      {R"("x")", "invalid type: string \"x\", expected struct RewardItem"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(failure(read_both<RewardItem>(c.text)), c.message);
  }
  // Inserts an eighth value before the closing bracket. Excess values give the trailing-characters
  // error, not the invalid-length one that short arrays get.
  std::string eight = array_form<RewardItem>(kReward);
  eight.insert(eight.size() - 1, ",0");
  EXPECT_EQ(failure(json::from_json<RewardItem>(eight)), "trailing characters");
  // `display()` adds the position that the `failure` texts lack. Column 19 is the colon right
  // after the second "name", so the repeat is reported there, before the missing required fields
  // come up.
  EXPECT_EQ(json::from_json<RewardItem>(R"({"name":"a","name":"b"})").error().display(),
            "duplicate field `name` at line 1 column 19");
  // Position 0, `basis_piastres`, may be absent, so the first one missed is position 1,
  // `branch_id`.
  EXPECT_EQ(failure(read_both<LedgerEntry>("[]")), "invalid length 1, expected struct LedgerEntry with 15 elements");
  // A time without an offset or "Z" is refused.
  EXPECT_FALSE(read_both<LedgerEntry>(with_member(kEntry, "created_at", R"("2025-03-01T19:00:00")")));
  // Null does not pass for an empty list.
  EXPECT_EQ(failure(read_both<std::vector<RewardItem>>("null")), "invalid type: null, expected a sequence");
  EXPECT_EQ(failure(read_both<std::vector<LedgerEntry>>("{}")), "invalid type: map, expected a sequence");
}

const std::string kMember =
    R"({"balance":9,"can_redeem":false,"enrolled_at":"2024-01-05T10:00:00Z",)"
    R"("id":"9a9a9a9a-9a9a-4a9a-8a9a-9a9a9a9a9a9a","lifetime_points":120,"lifetime_visits":9,"locale":"ar",)"
    R"("mode":"visits","name":"Salma","next_reward_cost":10,"org_id":"bcbcbcbc-bcbc-4cbc-8cbc-bcbcbcbcbcbc",)"
    R"("phone":"+201000000000","points_balance":0,"points_to_next_reward":1,"progress_to_next":90,)"
    R"("rewards_ready":0,"visits_balance":9})";

TEST(MemberViewTest, EverythingIsRequired) {
  auto member = read_both<MemberView>(kMember);
  ASSERT_TRUE(member) << member.error().display();
  EXPECT_EQ(member->mode, "visits");
  EXPECT_EQ(*read_both<MemberView>(array_form<MemberView>(kMember)), *member);
  EXPECT_EQ(failure(read_both<MemberView>(with_member(kMember, "phone", nullptr))), "missing field `phone`");
  EXPECT_EQ(failure(read_both<MemberView>(with_member(kMember, "name", "null"))), "invalid type: null, expected a string");
  EXPECT_EQ(failure(read_both<MemberView>(with_member(kMember, "rewards_ready", "2147483648"))),
            "invalid value: integer `2147483648`, expected i32");
  // Sixteen values fill positions 0 to 15, which leaves the last field, `visits_balance` at
  // position 16, without a value.
  EXPECT_EQ(failure(read_both<MemberView>(array_form<MemberView>(kMember, 16))),
            "invalid length 16, expected struct MemberView with 17 elements");
}

// Keys stand in field-table order without extra spaces, because the test compares the written
// record with this very text. `geofenced_branches` is 2^32, too large for 32 bits, which shows
// that the field is read as 64-bit.
const std::string kSettings =
    R"({"allow_negative_balance":false,"balance_cap":null,"balance_cap_enabled":false,"birthday_enabled":true,)"
    R"("birthday_message":"Happy birthday","birthday_message_ar":"عيد ميلاد سعيد","birthday_reward_amount":50,)"
    R"("branch_id":"11111111-1111-4111-8111-111111111111","default_reward_cost":10,"earn_include_tax":false,)"
    R"("earn_on_discounted":true,"earn_piastres_per_point":100,"effective_balance_cap":null,"enabled":true,)"
    R"("geofenced_branches":4294967296,"max_rewards_per_order":1,"mode":"visits",)"
    R"("org_id":"bcbcbcbc-bcbc-4cbc-8cbc-bcbcbcbcbcbc","program_name":"Stamps","program_name_ar":"طوابع",)"
    R"("require_otp":false,"reward_any_item":true,"stamp_per_line_item":false,"terms":null,"terms_ar":null,)"
    R"("winback_enabled":false,"winback_message":"We miss you","winback_reward_amount":20})";

TEST(LoyaltySettingsTest, TheCacheTextKeepsThreeStatesAndDropsEmptyOptionals) {
  auto settings = read_both<LoyaltySettings>(kSettings);
  ASSERT_TRUE(settings) << settings.error().display();
  EXPECT_EQ(settings->geofenced_branches, 4294967296);
  EXPECT_EQ(json::to_json(*settings), kSettings);

  // A null plain optional is left out, a null three-state one kept, an absent one left out; keys
  // the table does not name are not carried; UUIDs come out lower-case.
  std::string reply = with_member(kSettings, "allow_negative_balance", "null");
  reply = with_member(reply, "birthday_message", nullptr);
  // The final upper-case A makes the change to lower case visible in the cached text.
  reply = with_member(reply, "branch_id", R"("11111111-1111-4111-8111-11111111111A")");
  reply = with_member(reply, "points_per_visit", "3");
  auto read = read_both<LoyaltySettings>(reply);
  ASSERT_TRUE(read) << read.error().display();
  const std::string cached = json::to_json(*read);
  // The prefix proves two omissions at once: `balance_cap` comes first because the null
  // `allow_negative_balance` is gone, and `birthday_message_ar` follows `birthday_enabled` because
  // `birthday_message` was removed.
  EXPECT_TRUE(cached.starts_with(R"({"balance_cap":null,"balance_cap_enabled":false,"birthday_enabled":true,)"
                                 R"("birthday_message_ar":)"))
      << cached;
  EXPECT_NE(cached.find(R"("branch_id":"11111111-1111-4111-8111-11111111111a")"), std::string::npos);
  EXPECT_EQ(cached.find("points_per_visit"), std::string::npos);
  // Nothing is lost by leaving out the null `allow_negative_balance`, since a null and a missing
  // key both read as an empty optional.
  EXPECT_EQ(*read_both<LoyaltySettings>(cached), *read);

  // Twenty-six values end with `winback_enabled` at position 25; the two fields after it are of
  // the three-state kind and come out absent.
  auto twenty_six = read_both<LoyaltySettings>(array_form<LoyaltySettings>(kSettings, 26));
  ASSERT_TRUE(twenty_six) << twenty_six.error().display();
  EXPECT_TRUE(twenty_six->winback_message.is_absent());
  EXPECT_TRUE(twenty_six->winback_reward_amount.is_absent());
  const std::string wrong_length = ", expected struct LoyaltySettings with 28 elements";
  // With 25 values, `winback_enabled` is the one missing. A plain optional may be left out of an
  // object, but its position in an array must be filled, if need be with null.
  EXPECT_EQ(failure(read_both<LoyaltySettings>(array_form<LoyaltySettings>(kSettings, 25))),
            "invalid length 25" + wrong_length);
  // The first missing position that must be there: 1 (`balance_cap`) keeps absent, 2 does not.
  EXPECT_EQ(failure(read_both<LoyaltySettings>("[true]")), "invalid length 2" + wrong_length);
  EXPECT_EQ(failure(read_both<LoyaltySettings>(with_member(kSettings, "org_id", nullptr))), "missing field `org_id`");
  EXPECT_EQ(failure(read_both<LoyaltySettings>(with_member(kSettings, "default_reward_cost", "2147483648"))),
            "invalid value: integer `2147483648`, expected i32");
}

}  // namespace
}  // namespace velto::api
