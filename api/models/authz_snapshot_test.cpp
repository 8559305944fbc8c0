/*
 * Tests the snapshot reader on small envelopes built from text, then the payload writer on the
 * records it gives. The tables of cases check only whether a text reads; the other tests look at
 * the values read. The payload tests compare whole strings, since a signature depends on every
 * byte.
 */
#include "api/models/authz_snapshot.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/test_data.h"

namespace velto::api {
namespace {

// A valid envelope with the user's effective set, the body's `v` and one extra body member
// spliced in, so each case below changes exactly one thing.
std::string body(std::string_view eff = R"({"caps":[0,0,0,0],"kinds":0,"owner":false})", std::string_view v = "1",
                 std::string_view body_extra = "") {
  // `body_extra` lands after the users array, inside the body's closing brace, so it must bring
  // its own leading comma. `eff` and `v` go in unquoted, which lets a case pass a wrong type or an
  // out-of-range number.
  return std::string(R"({"v":)") + std::string(v) +
         R"(,"spec_version":2,"org_id":"o","branch_id":"b","device_id":"d","org_epoch":3,"issued_at":4,)"
         R"("expires_at":5,"policy":{},"users":[{"user_id":"u","name":"n","legacy_role":"teller","is_owner":false,)"
         R"("active":true,"eff":)" +
         std::string(eff) + "}]" + std::string(body_extra) + "}";
}

// Wraps the same body with `kid` before it and `sig` after it; the defaults repeat those of
// `body`, so both give the same valid text.
std::string envelope(std::string_view eff = R"({"caps":[0,0,0,0],"kinds":0,"owner":false})",
                     std::string_view v = "1", std::string_view body_extra = "") {
  return R"({"kid":"k1","body":)" + body(eff, v, body_extra) + R"(,"sig":"s"})";
}

// The envelope leaves out `limits` and both `ask_manager` sets, the members that may be absent,
// and each must come back empty instead of failing the read.
TEST(SignedSnapshotTest, ReadsTheSmallestEnvelopeWithItsDefaults) {
  auto s = read_signed_snapshot(envelope());
  ASSERT_TRUE(s) << s.error().display();
  EXPECT_EQ(s->kid, "k1");
  EXPECT_EQ(s->body.org_epoch, 3);
  EXPECT_EQ(s->body.policy.ask_manager, CapabilitySet{});
  ASSERT_EQ(s->body.users.size(), 1u);
  EXPECT_TRUE(s->body.users[0].eff.limits.empty());
  EXPECT_EQ(s->body.users[0].eff.ask_manager, CapabilitySet{});
}

// Each row changes the user's effective set alone. The edges come in pairs: kinds 255 fits eight
// bits and 256 does not; 18446744073709551615 is the largest word and one more fails. The extra
// key "new" may even appear twice, because only known keys are refused on repeat. The positional
// row gives four values for five fields and still reads, as the last, `ask_manager`, has a
// default.
TEST(SignedSnapshotTest, EffectiveSetCases) {
  struct Case {
    const char* what;
    std::string eff;
    bool reads;
  } cases[] = {
      {"kinds 255", R"({"caps":[0,0,0,0],"kinds":255,"owner":false})", true},
      {"kinds 256", R"({"caps":[0,0,0,0],"kinds":256,"owner":false})", false},
      {"no kinds", R"({"caps":[0,0,0,0],"owner":false})", false},
      {"three words", R"({"caps":[0,0,0],"kinds":0,"owner":false})", false},
      {"five words", R"({"caps":[0,0,0,0,0],"kinds":0,"owner":false})", false},
      {"negative word", R"({"caps":[0,-1,0,0],"kinds":0,"owner":false})", false},
      {"word with a fraction", R"({"caps":[0,1.0,0,0],"kinds":0,"owner":false})", false},
      {"largest word", R"({"caps":[18446744073709551615,0,0,0],"kinds":0,"owner":false})", true},
      {"word past 64 bits", R"({"caps":[18446744073709551616,0,0,0],"kinds":0,"owner":false})", false},
      {"caps twice", R"({"caps":[0,0,0,0],"caps":[0,0,0,0],"kinds":0,"owner":false})", false},
      {"extra key", R"({"caps":[0,0,0,0],"kinds":0,"owner":false,"new":{"deep":[1,[2]]},"new":3})", true},
      {"positional", R"([[0,0,0,0],{"64":{"own":true}},0,false])", true},
      {"limits key 070", R"({"caps":[0,0,0,0],"limits":{"070":{}},"kinds":0,"owner":false})", false},
      {"limits key 65536", R"({"caps":[0,0,0,0],"limits":{"65536":{}},"kinds":0,"owner":false})", false},
      {"limits key with a sign", R"({"caps":[0,0,0,0],"limits":{"+5":{}},"kinds":0,"owner":false})", false},
      {"limits key a word", R"({"caps":[0,0,0,0],"limits":{"orders.void":{}},"kinds":0,"owner":false})", false},
      {"limits as an array", R"({"caps":[0,0,0,0],"limits":[],"kinds":0,"owner":false})", false},
      {"own null", R"({"caps":[0,0,0,0],"limits":{"64":{"own":null}},"kinds":0,"owner":false})", false},
  };
  for (const Case& c : cases) {
    auto s = read_signed_snapshot(envelope(c.eff));
    EXPECT_EQ(s.has_value(), c.reads) << c.what;
  }
}

// Covers the envelope and the body's own members. The "kid twice" row drops the envelope's opening
// brace with substr(1) and puts another `kid` in front, giving one object with the key repeated.
// "users twice" uses the extra member to repeat a known key. White space around the envelope is
// accepted, but any other character after it fails.
TEST(SignedSnapshotTest, EnvelopeAndBodyCases) {
  struct Case {
    const char* what;
    std::string text;
    bool reads;
  } cases[] = {
      {"v -1", envelope(R"({"caps":[0,0,0,0],"kinds":0,"owner":false})", "-1"), false},
      {"v 4294967295", envelope(R"({"caps":[0,0,0,0],"kinds":0,"owner":false})", "4294967295"), true},
      {"v 4294967296", envelope(R"({"caps":[0,0,0,0],"kinds":0,"owner":false})", "4294967296"), false},
      {"extra body key", envelope(R"({"caps":[0,0,0,0],"kinds":0,"owner":false})", "1", R"(,"later":null)"), true},
      {"users twice", envelope(R"({"caps":[0,0,0,0],"kinds":0,"owner":false})", "1", R"(,"users":[])"), false},
      {"kid twice", R"({"kid":"a",)" + envelope().substr(1), false},
      {"no sig", R"({"kid":"k1","body":)" + body() + "}", false},
      {"trailing white space", " \t\r\n" + envelope() + "\n ", true},
      {"trailing character", envelope() + " x", false},
      {"ends inside", envelope().substr(0, 40), false},
      {"empty", "", false},
      {"body as a JSON string", R"({"kid":"k","body":"{\"v\":1}","sig":"s"})", false},
      {"envelope as an array", R"(["k1",)" + body() + R"(,"s"])", true},
      {"array without sig", R"(["k1",)" + body() + "]", false},
      {"a number for a text", R"({"kid":1,"body":{},"sig":"s"})", false},
  };
  // The object form is kept for the comparison after the loop, where the array form must give the
  // same body.
  const auto object_form = read_signed_snapshot(envelope());
  ASSERT_TRUE(object_form);
  for (const Case& c : cases) {
    auto s = read_signed_snapshot(c.text);
    EXPECT_EQ(s.has_value(), c.reads) << c.what << ": " << c.text;
  }
  // The table shows only that the array form reads; this shows that its values land in the right
  // fields.
  auto positional = read_signed_snapshot(R"(["k1",)" + body() + R"(,"s"])");
  ASSERT_TRUE(positional);
  EXPECT_EQ(positional->body, object_form->body);
}

// Three members under `limits` leave two entries, since 64 comes twice. The second 64 replaces the
// whole record, so the earlier max_amount of 1 is not merged in. Its null gives no figure, while
// its zero stays a figure, so the result differs from an empty Limits.
TEST(SignedSnapshotTest, LimitsFiguresNullZeroAndRepeats) {
  auto s = read_signed_snapshot(envelope(
      R"({"caps":[0,0,0,0],"limits":{"64":{"max_amount":1},"69":{},"64":{"max_amount":null,"max_value":0}},)"
      R"("kinds":0,"owner":false})"));
  ASSERT_TRUE(s) << s.error().display();
  const auto& limits = s->body.users[0].eff.limits;
  ASSERT_EQ(limits.size(), 2u);
  EXPECT_EQ(limits.at(64), (Limits{.max_value = 0}));  // the later 64 replaced the earlier one
  EXPECT_EQ(limits.at(69), Limits{});
}

// The signed bytes against the body as Python's json.dumps(body, separators=(',',':'),
// ensure_ascii=False) writes it: a line feed, U+001F, a solidus, Arabic, quotes and the other
// escapes, U+007F raw, limits in ascending number with only the figures given.
TEST(SignedSnapshotTest, PayloadEqualsTheCommittedVector) {
  const std::string input = testing::read_test_file(testing::test_data_path("api/models/testdata/authz_snapshot_envelope.json"));
  const std::string expected = testing::read_test_file(testing::test_data_path("api/models/testdata/authz_snapshot_payload.txt"));
  // An empty expected text would make the comparison below meaningless, so the test stops here.
  ASSERT_FALSE(expected.empty());
  auto s = read_signed_snapshot(input);
  ASSERT_TRUE(s) << s.error().display();
  // The expected file holds the body alone, so the tag is put in front of it here.
  EXPECT_EQ(build_authz_snapshot_payload(s->body), std::string(kSnapshotSigningTag) + expected);
}

// The envelope's policy is {}, yet the payload carries "ask_manager":[0,0,0,0]: a default is
// written out like a received value. Clearing the users after the read shows that the payload
// follows the record, with an empty array for no users.
TEST(SignedSnapshotTest, EmptyBodyPartsAreWrittenInFull) {
  auto s = read_signed_snapshot(envelope());
  ASSERT_TRUE(s);
  s->body.users.clear();
  EXPECT_EQ(build_authz_snapshot_payload(s->body),
            std::string(kSnapshotSigningTag) +
                R"({"v":1,"spec_version":2,"org_id":"o","branch_id":"b","device_id":"d","org_epoch":3,"issued_at":4,)"
                R"("expires_at":5,"policy":{"ask_manager":[0,0,0,0]},"users":[]})");
}

}  // namespace
}  // namespace velto::api
