/*
 * Pins the redaction rules from the smallest unit up: text, then single keys, then nested data,
 * then a whole event filled with personal data in nearly every part. The first two tests are
 * tables that pair inputs which must change with close neighbours which must not, so a rule made
 * wider or narrower shows up as a failing row. The last two build their input by hand and check
 * that harmless values survive beside the redacted ones.
 */
#include "frame/crash_scrub.h"

#include <gtest/gtest.h>

namespace velto::ui::frame::crash_scrub_test {

// Several rows sit at the edge of a rule. "abc1234" is one character short of the eight the
// authorisation pattern asks for, and "123456789" has enough digits for a phone but begins with 1.
// "keyboard=azerty" matches the label pattern through "key" and is then let go by is_pii_key. In
// the quoted row the value goes together with its quotes, while "qty" stays.
TEST(CrashScrub, TextsLoseTheirPersonalData) {
  struct Case {
    const char* text;
    const char* scrubbed;
  } cases[] = {
      {"", ""},
      {"call 01012345678 now", "call [redacted] now"},
      {"code 123456789 ok", "code 123456789 ok"},  // nine digits from 1: not a phone
      {"ring +20 100 123 4567 today", "ring [redacted] today"},
      {"ring 0020 100 123 4567", "ring [redacted]"},
      {"short 0123456", "short 0123456"},  // seven digits
      {"Bearer abcdefgh1", "Bearer [redacted]"},
      {"BASIC dXNlcjpwYXNz", "BASIC [redacted]"},
      {"token abc1234", "token abc1234"},  // seven token characters
      {"pin=1234", "pin=[redacted]"},
      {"pin=[redacted]", "pin=[redacted]"},
      {"keyboard=azerty", "keyboard=azerty"},
      {"user_name=Ana&table=4", "user_name=[redacted]&table=4"},
      {R"({"customer_email": "ana@b.co", "qty": 2})", R"({"customer_email": [redacted], "qty": 2})"},
      {"mail ana.b+x@example.com please", "mail [redacted] please"},
      // The header's label would take only the scheme word; the token goes too.
      {"Authorization: Bearer abcdefgh12345", "Authorization: [redacted] [redacted]"},
  };
  for (const Case& c : cases) {
    // Names the failing row by its input, as the rows carry no titles.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(scrub_text(QString::fromUtf8(c.text)), QString::fromUtf8(c.scrubbed));
  }
}

// "name" is personal alone and under "item" but not under "App", which also shows that the
// parent's case is ignored. "pinned" and "keyboard" hold exact keys as parts and must pass;
// "Customer_Id" is caught by its fragment.
TEST(CrashScrub, KeysByAllowedPathExactKeyAndFragment) {
  struct Case {
    std::optional<QString> parent;
    const char* key;
    bool personal;
  } cases[] = {
      {std::nullopt, "PIN", true},         {std::nullopt, "pinned", false},
      {std::nullopt, "Customer_Id", true}, {std::nullopt, "floor", true},
      {std::nullopt, "os.name", false},    {QStringLiteral("device"), "model", false},
      {QStringLiteral("App"), "name", false}, {QStringLiteral("item"), "name", true},
      {std::nullopt, "name", true},        {std::nullopt, "keyboard", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(is_pii_path(c.parent, QLatin1String(c.key)), c.personal);
  }
}

// Covers a personal key over a map, maps with a parent, a list mixing text and a map, and a plain
// number.
TEST(CrashScrub, NestedMapsAndListsFollowTheSameRules) {
  const QVariantMap map{
      {QStringLiteral("customer"), QVariantMap{{QStringLiteral("id"), 4}}},
      {QStringLiteral("device"), QVariantMap{{QStringLiteral("model"), QStringLiteral("T2")},
                                             {QStringLiteral("owner"), QStringLiteral("Ana")}}},
      {QStringLiteral("app"), QVariantMap{{QStringLiteral("name"), QStringLiteral("velto")}}},
      {QStringLiteral("lines"), QVariantList{QStringLiteral("call 01012345678"),
                                             QVariantMap{{QStringLiteral("pin"), QStringLiteral("1")}}}},
      {QStringLiteral("count"), 3},
  };
  // "customer" turns into a string, its inner "id" gone with it, while "device" stays a map and
  // loses only "owner". The count keeps its integer type.
  const QVariantMap expected{
      {QStringLiteral("customer"), kRedacted},
      {QStringLiteral("device"), QVariantMap{{QStringLiteral("model"), QStringLiteral("T2")},
                                             {QStringLiteral("owner"), kRedacted}}},
      {QStringLiteral("app"), QVariantMap{{QStringLiteral("name"), QStringLiteral("velto")}}},
      {QStringLiteral("lines"), QVariantList{QStringLiteral("call [redacted]"),
                                             QVariantMap{{QStringLiteral("pin"), kRedacted}}}},
      {QStringLiteral("count"), 3},
  };
  EXPECT_EQ(scrub_map(map), expected);
}

TEST(CrashScrub, BeforeSendScrubsEveryPartIncludingTheMessageAndContexts) {
  CrashEvent event;
  // An e-mail address, a phone number and a stack line in one text: the first two must go and the
  // stack line must survive the passes.
  event.message = QStringLiteral("Uncaught: no till for ana@b.co at 01012345678\n#0 open_till");
  event.error_from_core = true;
  event.user = QVariantMap{{QStringLiteral("id"), QStringLiteral("u1")}};
  // The phone number stands both in the address and in the separate query field, so cutting the
  // one without dropping the other would fail below.
  event.request = CrashRequest{QStringLiteral("https://127.0.0.1/orders/7?phone=01012345678"), QStringLiteral("GET"),
                               QStringLiteral("phone=01012345678"), QStringLiteral("{}"),
                               {{QStringLiteral("Authorization"), QStringLiteral("Bearer abcdefgh1")}}, {}};
  // The second exception has no value, to fix what becomes of an absent one.
  event.exceptions = {{QStringLiteral("StateError"), QStringLiteral("pin=4321")}, {QStringLiteral("Other"), std::nullopt}};
  event.server_name = QStringLiteral("till-3");
  // "x" is no phone number: the data's key alone must be enough to redact it.
  event.breadcrumbs = {{QStringLiteral("sent to ana@b.co"), QStringLiteral("ui"), {{QStringLiteral("phone"), QStringLiteral("x")}}}};
  // One tag is caught by its key, the other by its text, since "screen" is not a personal key.
  event.tags = {{QStringLiteral("customer_id"), QStringLiteral("42")}, {QStringLiteral("screen"), QStringLiteral("pin=1")}};
  event.extra = {{QStringLiteral("token"), QStringLiteral("t")}};
  event.contexts = {{QStringLiteral("runtime"), QVariantMap{{QStringLiteral("name"), QStringLiteral("qt")}}},
                    {QStringLiteral("order"), QVariantMap{{QStringLiteral("recipient"), QStringLiteral("Ana")},
                                                          {QStringLiteral("note"), QStringLiteral("bearer abcdefgh123")}}}};

  // The event goes in by value, so `event` keeps its original data and `sent` is the scrubbed
  // copy.
  const CrashEvent sent = before_send(event);
  EXPECT_EQ(sent.message, QStringLiteral("Uncaught: no till for [redacted] at [redacted]\n#0 open_till"));
  EXPECT_FALSE(sent.user);
  EXPECT_FALSE(sent.server_name);
  ASSERT_TRUE(sent.request);
  EXPECT_EQ(sent.request->url, QStringLiteral("https://127.0.0.1/orders/7"));
  EXPECT_TRUE(sent.request->query.isEmpty() && sent.request->headers.isEmpty() && sent.request->body.isEmpty());
  EXPECT_EQ(sent.exceptions[0].value, QStringLiteral("pin=[redacted]"));
  // An absent optional never equals a QString, so this also proves that the value is now present
  // and empty.
  EXPECT_EQ(sent.exceptions[1].value, QString());
  EXPECT_EQ(sent.breadcrumbs[0].message, QStringLiteral("sent to [redacted]"));
  EXPECT_EQ(sent.breadcrumbs[0].data.value(QStringLiteral("phone")), kRedacted);
  EXPECT_EQ(sent.tags.value(QStringLiteral("customer_id")), kRedacted);
  EXPECT_EQ(sent.tags.value(QStringLiteral("screen")), QStringLiteral("pin=[redacted]"));
  // The input had no such tag; it comes from error_from_core and must come through the tag
  // scrubbing unchanged.
  EXPECT_EQ(sent.tags.value(QStringLiteral("source")), kCoreSourceTag);
  EXPECT_EQ(sent.extra.value(QStringLiteral("token")), kRedacted);
  const QVariantMap order = sent.contexts.value(QStringLiteral("order")).toMap();
  EXPECT_EQ(order.value(QStringLiteral("recipient")), kRedacted);
  EXPECT_EQ(order.value(QStringLiteral("note")), QStringLiteral("bearer [redacted]"));
  // Kept only because "runtime.name" is an allowed path; a bare "name" would be redacted.
  EXPECT_EQ(sent.contexts.value(QStringLiteral("runtime")).toMap().value(QStringLiteral("name")), QStringLiteral("qt"));

  // The breadcrumb hook passes an absent crumb through as absent and scrubs the text of a present
  // one.
  EXPECT_FALSE(before_breadcrumb(std::nullopt));
  EXPECT_EQ(before_breadcrumb(CrashBreadcrumb{QStringLiteral("pin=9"), {}, {}})->message, QStringLiteral("pin=[redacted]"));
}

}  // namespace velto::ui::frame::crash_scrub_test
