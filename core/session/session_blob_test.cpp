/*
 * Pins the stored text byte for byte, then checks the round trip, the tolerated variations and the
 * refused inputs.
 */
#include "core/session/session_blob.h"

#include <gtest/gtest.h>

namespace velto::session {
namespace {

SessionState blob_fixture() {
  SessionState s;
  // Filled by position, so a new snapshot field in the middle shifts these values. The rates 14.0
  // and 12.5 cover a whole and a fractional one, and the missing branch covers null.
  s.snapshot = {"u-1", "Mona", "teller", "org-1", std::nullopt, "EGP", 14.0, true, 12.5, false, false, true, true};
  s.permissions = {{"create", true, "orders"}};
  s.token = "tok";
  return s;
}

TEST(SessionBlob, WritesTheFixedKeyOrderWithWholeRatesKeepingTheirPoint) {
  SessionState s = blob_fixture();
  EXPECT_EQ(encode_session_blob(s),
            R"({"snapshot":{"user_id":"u-1","display_name":"Mona","role":"teller","org_id":"org-1","branch_id":null,)"
            R"("currency_code":"EGP","tax_rate":14.0,"tax_inclusive":true,"service_charge_rate":12.5,)"
            R"("service_charge_taxable":false,"require_table_for_orders":false,"online":true,"permissions_loaded":true},)"
            R"("permissions":[{"resource":"orders","action":"create","granted":true}],"token":"tok","authz":null})");
  s.token.reset();
  AuthzGrants& g = s.authz.emplace();
  g.capabilities = {"orders.void"};
  g.limits["orders.void"] = api::Limits{.max_age_minutes = 30, .own = true};
  g.limits["discounts.apply"] = api::Limits{};  // nothing set: an empty object, "own" false never written
  const std::string text = encode_session_blob(s);
  // "discounts.apply" was added second but is written first, because the map orders its keys.
  EXPECT_NE(text.find(R"("token":null,"authz":{"capabilities":["orders.void"],"ask_manager":[],)"
                      R"("limits":{"discounts.apply":{},"orders.void":{"max_age_minutes":30,"own":true}},"owner":false}})"),
            std::string::npos)
      << text;
  // Equality covers the whole state, so a field dropped in either direction shows here.
  auto back = decode_session_blob(text);
  ASSERT_TRUE(back.has_value()) << back.error().display();
  EXPECT_EQ(*back, s);
}

TEST(SessionBlob, ReadsTheOptionalKeysAndRefusesBrokenText) {
  // Leaves out org_id and branch_id, writes the rate as 14 without a point and adds an unknown
  // nested key; all of this must still be read.
  const std::string snap =
      R"({"user_id":"u","display_name":"d","role":"r","currency_code":"EGP","tax_rate":14,"tax_inclusive":false,)"
      R"("service_charge_rate":0.5,"service_charge_taxable":true,"require_table_for_orders":false,"online":true,)"
      R"("permissions_loaded":false,"newer_field":[1,{"x":2}]})";
  auto minimal = decode_session_blob(" {\"snapshot\":" + snap + ",\"permissions\":[]}\n");
  ASSERT_TRUE(minimal.has_value()) << minimal.error().display();
  EXPECT_EQ(minimal->snapshot.tax_rate, 14.0);
  EXPECT_FALSE(minimal->snapshot.org_id.has_value());
  EXPECT_FALSE(minimal->token.has_value());
  EXPECT_FALSE(minimal->authz.has_value());

  const std::string good = encode_session_blob(blob_fixture());
  std::string no_flag = good;
  // The 26 characters are the comma, the quoted key, the colon and true. Cutting exactly these
  // leaves valid JSON, so the refusal can come only from the missing key.
  no_flag.replace(no_flag.find(R"(,"permissions_loaded":true)"), 26, "");
  // In order: empty text, null in place of the object, trailing text, a required key missing, a
  // key given twice, and a fractional bound where a whole number is needed.
  const std::string cases[] = {
      "",
      "null",
      good + "x",
      no_flag,
      R"({"snapshot":)" + snap + R"(,"snapshot":)" + snap + R"(,"permissions":[]})",
      R"({"snapshot":)" + snap + R"(,"permissions":[],"authz":{"capabilities":["a"],"limits":{"a":{"max_amount":1.5}}}})",
  };
  for (const std::string& text : cases) EXPECT_FALSE(decode_session_blob(text).has_value()) << text;
}

}  // namespace
}  // namespace velto::session
