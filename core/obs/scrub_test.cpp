#include "core/obs/scrub.h"

#include <gtest/gtest.h>

#include "base/json/json.h"
#include "core/obs/report_event.h"

namespace velto::obs {
namespace {

json::Value parse(std::string_view text) { return json::parse(text).value(); }

TEST(ScrubTest, SensitiveKeysAreFoundAnywhereInTheKey) {
  const std::pair<const char*, bool> cases[] = {
      {"customer_phone", true},  {"idempotency_key", true}, {"company_name", true},  // "name" and "pan"
      {"note_text", true},       {"Authorization", true},   {"X-PIN", true},
      {"platform", true},  // holds "lat": a plain substring test
      {"order_ref", false},      {"total_amount", false},   {"till_id", false},
      {"bg.site", false},        {"device.id", false},      {"", false},
  };
  for (const auto& [key, sensitive] : cases) EXPECT_EQ(is_sensitive_report_key(key), sensitive) << key;
}

TEST(ScrubTest, TextIsScrubbedWordByWord) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"nothing to see", std::nullopt},
      {"order 12345 of 2", std::nullopt},         // six digits: no word can change
      {"order 123456 of 2", "order 123456 of 2"},  // seven digits, but in no one word
      {"", std::nullopt},
      {"mail me at a.b@example.com today", "mail me at [redacted-email] today"},
      {"(a@b.co),", "[redacted-email]"},
      {"user@host stays", "user@host stays"},  // "@" without "."
      {"ref ABC-1234567", "ref ABC-1234567"},  // letters keep the word
      {"call +20 (100) 1234567", "call +20 (100) [redacted-number]"},
      {"call 0100-123-4567 now", "call [redacted-number] now"},  // no run of seven, still a number
      {"ip 10.0.0.1 and 1.2.3.4.5.6.7", "ip 10.0.0.1 and [redacted-number]"},
      {"a  1234567\t\tb", "a  [redacted-number]\t\tb"},
      // Any Unicode white space ends a word and stays as it was.
      {"x\u00a01234567\u3000y", "x\u00a0[redacted-number]\u3000y"},
      {"1234567", "[redacted-number]"},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(scrub_report_text(text), want) << text;
}

TEST(ScrubTest, ValuesAreScrubbedByKeyAndText) {
  auto v = parse(R"({"customer":{"id":1},"items":[{"phone_no":"1"},"call 1234567",[5,"a@b.co"]],
                      "count":5,"ok":true,"none":null,"meta":{"ref":"a@b.co"}})");
  scrub_report_value(v);
  EXPECT_EQ(json::to_string(v),
            R"({"count":5,"customer":"[redacted]","items":[{"phone_no":"[redacted]"},"call [redacted-number]",)"
            R"([5,"[redacted-email]"]],"meta":{"ref":"[redacted-email]"},"none":null,"ok":true})");
}

TEST(ScrubTest, AWholeReportLeavesWithoutPersonalData) {
  ReportEvent e;
  e.message = "sale for a@b.com failed";
  e.user = ReportUser{.id = "u1", .email = "a@b.com", .username = "sam", .ip_address = "10.1.1.1",
                      .other = *parse(R"({"phone":"0100"})").as_object()};
  e.extra = *parse(R"({"customer_phone":"x","idempotency_key":"k","company_name":"c",
                       "order":{"note":"n","total":5},"msg":"to a@b.com"})").as_object();
  e.tags = {{"order_ref", "ABC-1234567"}, {"note_text", "hello"}, {"where", "call 1234567"}};
  e.breadcrumbs.push_back({.category = "sync", .message = "one a@b.com three",
                           .data = *parse(R"({"token":"t","count":3,"who":["0100-123-4567"]})").as_object()});
  e.exceptions.push_back({.type = "Oops", .value = "bad 1234567"});

  scrub_personal_data(e);

  ASSERT_TRUE(e.user);
  EXPECT_EQ(e.user->id, "u1");
  EXPECT_EQ(e.user->email, std::nullopt);
  EXPECT_EQ(e.user->username, std::nullopt);
  EXPECT_EQ(e.user->ip_address, std::nullopt);
  EXPECT_TRUE(e.user->other.empty());
  EXPECT_EQ(json::to_string(json::Value(e.extra)),
            R"({"company_name":"[redacted]","customer_phone":"[redacted]","idempotency_key":"[redacted]",)"
            R"("msg":"to [redacted-email]","order":{"note":"[redacted]","total":5}})");
  EXPECT_EQ(e.tags, (std::map<std::string, std::string>{{"note_text", "[redacted]"},
                                                        {"order_ref", "ABC-1234567"},
                                                        {"pii.scrubbed", "true"},
                                                        {"where", "call [redacted-number]"}}));
  EXPECT_EQ(e.breadcrumbs[0].message, "one [redacted-email] three");
  EXPECT_EQ(json::to_string(json::Value(e.breadcrumbs[0].data)),
            R"({"count":3,"token":"[redacted]","who":["[redacted-number]"]})");
  EXPECT_EQ(e.message, "sale for [redacted-email] failed");
  EXPECT_EQ(e.exceptions[0].value, "bad [redacted-number]");
  EXPECT_EQ(e.server_name, "velto-pos-terminal");
}

// The signed-in person's secrets, wherever a report may pick them up: the bearer token (in a
// text, under any key, behind "Bearer"), the PIN, the staff device credential and the LAN secret.
TEST(ScrubTest, TheSessionsSecretsLeaveInNoReport) {
  const std::string token = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJ1MSJ9.c2lnU0VOVElORUw";
  ReportEvent e;
  e.message = "replay refused for " + token;
  e.extra = *parse(R"({"pin":"4821","manager_pin":"4821","lan_secret":"lan-SENTINEL",)"
                   R"("headers":{"Authorization":"Bearer SENTINEL","X-Staff-Device":"cred-SENTINEL"},)"
                   R"("body":"{\"token\":\")" + token + R"(\"}","seen":"url?t=)" + token + R"("})")
                .as_object();
  e.tags = {{"auth.header", "Bearer " + token}, {"where", "login " + token + "."}};
  e.breadcrumbs.push_back({.category = "http", .message = "GET /auth/me " + token,
                           .data = *parse(R"({"session_blob":"SENTINEL","pin_tries":"4821"})").as_object()});
  e.exceptions.push_back({.type = "Refused", .value = "(" + token + ")"});

  scrub_personal_data(e);
  const std::string sent = report_envelope(e, 0);
  for (std::string_view secret : {std::string_view("SENTINEL"), std::string_view("4821"), std::string_view("eyJ")}) {
    EXPECT_EQ(sent.find(secret), std::string::npos) << secret << " in " << sent;
  }
  EXPECT_EQ(e.message, "replay refused for [redacted-token]");
  EXPECT_EQ(e.tags["where"], "login [redacted-token]");
  // Text that only looks alike stays.
  EXPECT_EQ(scrub_report_text("eyJ.x and v1.2"), "eyJ.x and v1.2");
}

TEST(ReportEnvelopeTest, HeaderItemHeaderAndEvent) {
  ReportEvent e;
  e.event_id = "0123456789abcdef0123456789abcdef";
  e.timestamp_ms = 1'721'034'000'250;
  e.level = ReportLevel::warning;
  e.logger = "velto-core.background";
  e.message = "lan.accept: \u00e9\"x\"";
  e.fingerprint = {"lan.accept"};
  e.tags = {{"bg.site", "lan.accept"}};
  e.server_name = "velto-pos-terminal";
  e.release = "velto-core@0.1.0";
  e.environment = "prod";

  const std::string env = report_envelope(e, 1'721'034'001'000);
  ASSERT_EQ(env.back(), '\n');
  const auto first = env.find('\n');
  const auto second = env.find('\n', first + 1);
  EXPECT_EQ(env.substr(0, first), R"({"event_id":"0123456789abcdef0123456789abcdef","sent_at":"2024-07-15T09:00:01Z"})");
  const std::string payload = env.substr(second + 1, env.size() - second - 2);
  EXPECT_EQ(env.substr(first + 1, second - first - 1),
            R"({"type":"event","length":)" + std::to_string(payload.size()) + "}");
  EXPECT_EQ(payload,
            R"({"environment":"prod","event_id":"0123456789abcdef0123456789abcdef","fingerprint":["lan.accept"],)"
            R"("level":"warning","logger":"velto-core.background","message":"lan.accept: )"
            "\u00e9"
            R"(\"x\"","platform":"native","release":"velto-core@0.1.0","sdk":{"name":"velto-core","version":"0.1.0"},)"
            R"("server_name":"velto-pos-terminal","tags":{"bg.site":"lan.accept"},"timestamp":"2024-07-15T09:00:00.250Z"})");
}

}  // namespace
}  // namespace velto::obs
