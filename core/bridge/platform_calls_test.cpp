// The formatting and platform calls through the entry points, in English, Egyptian Arabic and a
// language tag that only begins with "ar" ("arb" is not Arabic here).
#include <gtest/gtest.h>

#include <cctype>
#include <limits>
#include <string>
#include <vector>

#include "base/time/datetime.h"
#include "core/bridge/calls_test_fixture.h"
#include "core/checkout/order_request_pieces.h"

namespace velto::bridge::platform_calls_test {
namespace {

constexpr std::int32_t kBaseUrl = 17, kCurrencyLabel = 97, kDatePickerChrome = 103, kDeviceCode = 118,
                       kEnvironment = 126, kFormatElapsed = 130, kFormatStamp = 133, kOrgLogoUrl = 204,
                       kReceiptFooter = 219, kSetDeviceCode = 260, kSetLocale = 271, kVersion = 314;

class PlatformCallsTest : public testing::CallsFixture {
 protected:
  // The reply of a call without a result is the single status byte, so the whole buffer is
  // compared. A fatal assertion leaves only this helper: the failure is recorded and the test goes
  // on.
  void set_locale(const std::string& tag) { ASSERT_EQ(call(kSetLocale, args(tag)), (Bytes{kReplyOk})); }
  std::string text_call(std::int32_t number, const Bytes& a = {}) { return ok_value<std::string>(call(number, a)); }
};

TEST_F(PlatformCallsTest, FormatsFollowTheLanguage) {
  const std::string egp_ar = "\u062c.\u0645";
  // The elapsed counts are in seconds. 200000 is 2 days (172800) and 27200 over, which holds 7
  // full hours, and the rest is dropped: "2d 07h". The largest count leaves 55807 s after its
  // days, hence 15h.
  struct Row {
    std::string locale;
    std::string egp, elapsed_neg, elapsed_hour, elapsed_days, elapsed_max, stamp_today, stamp_yesterday;
  } rows[] = {
      {"en", "EGP", "0m", "1h 00m", "2d 07h", "106751991167300d 15h", "09:05 AM", "Jul 14 \u00b7 09:05 AM"},
      {"ar-EG", egp_ar, "0 \u062f", "1 \u0633 00 \u062f", "2 \u064a 07 \u0633", "106751991167300 \u064a 15 \u0633",
       "09:05 \u0635", "14 \u064a\u0648\u0644\u064a\u0648 \u00b7 09:05 \u0635"},
      {"arb", "EGP", "0m", "1h 00m", "2d 07h", "106751991167300d 15h", "09:05 AM", "Jul 14 \u00b7 09:05 AM"},
  };
  // Stamps are shown in this zone: Cairo is three hours ahead of UTC in July, so 06:05Z reads
  // 09:05.
  ASSERT_TRUE(core->store().kv_set("branch_tz", "Africa/Cairo"));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.locale);
    set_locale(row.locale);
    // The code is trimmed and matched whatever its case. Only the Egyptian pound changes with the
    // language here; usd is merely put in capitals.
    EXPECT_EQ(text_call(kCurrencyLabel, args(std::string(" egp "))), row.egp);
    EXPECT_EQ(text_call(kCurrencyLabel, args(std::string("usd"))), "USD");
    EXPECT_EQ(text_call(kCurrencyLabel, args(std::string())), "");
    EXPECT_EQ(text_call(kFormatElapsed, args(std::int64_t{-5})), row.elapsed_neg);
    // The lowest value has no positive counterpart, so negating it would overflow; it must read as
    // zero like any other negative count.
    EXPECT_EQ(text_call(kFormatElapsed, args(std::numeric_limits<std::int64_t>::min())), row.elapsed_neg);
    EXPECT_EQ(text_call(kFormatElapsed, args(std::int64_t{3600})), row.elapsed_hour);
    EXPECT_EQ(text_call(kFormatElapsed, args(std::int64_t{200000})), row.elapsed_days);
    EXPECT_EQ(text_call(kFormatElapsed, args(std::numeric_limits<std::int64_t>::max())), row.elapsed_max);
    // Now is 12:00 in Cairo; a stamp of today shows its time alone, one of yesterday its day too.
    EXPECT_EQ(text_call(kFormatStamp, args(std::string("2024-07-15T06:05:00Z"))), row.stamp_today);
    EXPECT_EQ(text_call(kFormatStamp, args(std::string("2024-07-14T06:05:00Z"))), row.stamp_yesterday);
    // Text that is not a time comes back as it was, with a success reply.
    EXPECT_EQ(text_call(kFormatStamp, args(std::string("not a time"))), "not a time");
  }
}

// Today is the branch's date, not the terminal's: 22:30 UTC is already the next day in Cairo.
TEST_F(PlatformCallsTest, TheDatePickerCountsTodayInTheBranchZone) {
  clock.set_wall(DateTime::parse_rfc3339("2024-07-15T22:30:00Z").value().unix_nanos());
  // The instant is 01:30 on the 16th in Cairo and still the 15th in UTC, so the stored zone alone
  // makes the difference.
  for (const auto& [zone, today] : {std::pair{"Africa/Cairo", "2024-07-16"}, std::pair{"UTC", "2024-07-15"}}) {
    ASSERT_TRUE(core->store().kv_set("branch_tz", zone));
    for (const std::string locale : {"en", "ar-EG", "arb"}) {
      SCOPED_TRACE(std::string(zone) + " " + locale);
      set_locale(locale);
      auto chrome = ok_value<print::DatePickerChromeView>(call(kDatePickerChrome));
      EXPECT_EQ(chrome.today, today);
      // The week starts on Saturday in all three languages, and weekday_names starts there too, so
      // the names cannot be indexed by a weekday number counted from Sunday.
      EXPECT_EQ(chrome.first_weekday, 6);
      ASSERT_EQ(chrome.weekday_names.size(), 7u);
      EXPECT_EQ(chrome.weekday_names[0], locale == "ar-EG" ? "\u0633\u0628\u062a" : "Sat");
      ASSERT_EQ(chrome.month_names.size(), 12u);
      EXPECT_EQ(chrome.month_names[0], locale == "ar-EG" ? "\u064a\u0646\u0627\u064a\u0631" : "January");
      EXPECT_EQ(chrome.month_labels.size(), 12u);
    }
  }
}

TEST_F(PlatformCallsTest, TheOrgLogoUrlIsNoneUnlessItHasText) {
  EXPECT_EQ(ok_value<std::optional<std::string>>(call(kOrgLogoUrl)), std::nullopt);
  // An empty row and a missing one differ in the store, but both must reply none.
  ASSERT_TRUE(core->store().kv_set("org_logo_url", ""));
  EXPECT_EQ(ok_value<std::optional<std::string>>(call(kOrgLogoUrl)), std::nullopt);
  ASSERT_TRUE(core->store().kv_set("org_logo_url", "https://cdn.example.test/logo.png"));
  EXPECT_EQ(ok_value<std::optional<std::string>>(call(kOrgLogoUrl)), "https://cdn.example.test/logo.png");
}

// The first read of a fresh store makes the code, the same one every later read and the first
// sale's number carry; a code set on purpose is read back, never replaced.
TEST_F(PlatformCallsTest, TheDeviceCodeIsMadeOnceAndIsTheSalesCode) {
  // Read from the store directly, because asking through the bridge would make the code.
  EXPECT_FALSE(core->store().kv_get("device_code").value());
  const std::string code = text_call(kDeviceCode);
  ASSERT_EQ(code.size(), 3u);
  // The casts are needed as isdigit and isupper are undefined for a negative char.
  for (char c : code) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c)) || std::isupper(static_cast<unsigned char>(c))) << code;
  EXPECT_EQ(core->store().kv_get("device_code").value(), code);
  EXPECT_EQ(text_call(kDeviceCode), code);
  // A find of 0 means the order number begins with the code. It is built from the store directly,
  // so both sides must use the same row.
  EXPECT_EQ(checkout::order_display_number(core->store(), 1).find(code), 0u);

  // A code set on purpose is put in capitals and loses its dash, and may be longer than the three
  // characters of a made one.
  ASSERT_EQ(call(kSetDeviceCode, args(std::string("ab-12"))), (Bytes{kReplyOk}));
  EXPECT_EQ(text_call(kDeviceCode), "AB12");
}

TEST_F(PlatformCallsTest, PlatformValuesAreTheCoresOwn) {
  EXPECT_EQ(text_call(kBaseUrl), cloud.base_url());
  EXPECT_EQ(text_call(kEnvironment), "prod");
  EXPECT_EQ(text_call(kVersion), "0.1.0");

  ASSERT_TRUE(core->store().kv_set("org_receipt_footer", "  Shukran, come again  "));
  EXPECT_EQ(text_call(kReceiptFooter), "Shukran, come again");
  // Spaces alone trim to nothing and count as no footer, so the thank-you text stands in.
  ASSERT_TRUE(core->store().kv_set("org_receipt_footer", "   "));
  EXPECT_EQ(text_call(kReceiptFooter), "Thank you!");
  set_locale("ar-EG");
  EXPECT_NE(text_call(kReceiptFooter), "Thank you!");
  EXPECT_EQ(text_call(kReceiptFooter), core->tr("receipt.thank_you"));
}

// A count past the bytes there are refuses the call (reply 3) and stores nothing.
TEST_F(PlatformCallsTest, ACountPastTheBytesIsRefused) {
  // An empty prefix matches every row, so the comparison at the end covers the whole store.
  auto before = core->store().kv_scan_prefix("");
  ASSERT_TRUE(before);
  Writer past;
  // Announces 64 bytes of text where only three follow.
  past.fixed(std::int32_t{64});
  past.raw(Bytes{'e', 'g', 'p'});
  for (std::int32_t number : {kCurrencyLabel, kFormatStamp, kSetDeviceCode}) {
    SCOPED_TRACE(number);
    const Bytes reply = call(number, past.bytes());
    // Checked first, as an empty reply has no byte to read below.
    ASSERT_FALSE(reply.empty());
    EXPECT_EQ(reply[0], kReplyRefused);
  }
  auto after = core->store().kv_scan_prefix("");
  ASSERT_TRUE(after);
  // kSetDeviceCode would have left its row here had its body run.
  EXPECT_EQ(*after, *before);
}

}  // namespace
}  // namespace velto::bridge::platform_calls_test
