/*
 * Pins the exact sentences and outcomes that failed attendance calls produce, in English and
 * Arabic. The first tests exercise the text helpers on their own: filling placeholders, choosing
 * keys and plural forms, and turning JSON values into text. The next ones pass answer bodies and
 * errors through the known-code, direct-call and classifying functions. The last table checks what
 * the outbox is told about a failed queued call. Apart from the Arabic count forms, which are
 * looked up, the expected sentences are literals, so a reworded catalog entry fails here just as a
 * changed rule does.
 */
#include "core/staff/wenra_refusals.h"

#include <gtest/gtest.h>

#include <string>

#include "core/staff/wenra_text_ops.h"
#include "core/text/catalog.h"

namespace velto::staff::wenra_refusals_test {

using K = AttendanceOutcomeKind;

// The classifying tests read times in this zone: 06:45 UTC on a January day must come out as 08:45
// AM, two hours ahead.
const TimeZone kCairo = *TimeZone::locate("Africa/Cairo");

// ---- the text operations ----

TEST(WenraTextOpsTest, PlaceholdersFillInNameOrderOverTheTextAsItStands) {
  // Filling a turns the text into {b}{b}, and b then fills both, including the one that arrived
  // inside a value. The result therefore depends on a being handled before b.
  EXPECT_EQ(fill_placeholders("{a}{b}", {{"a", "{b}"}, {"b", "x"}}), "xx");
  // A name without a value leaves its placeholder in the text, which is what marks a sentence as
  // incomplete.
  EXPECT_EQ(fill_placeholders("{a}{b}", {{"a", "x"}}), "x{b}");
  // The search resumes behind the inserted value, so a value holding its own placeholder is
  // neither filled again nor looped over.
  EXPECT_EQ(fill_placeholders("{n} and {n}", {{"n", "{n}"}}), "{n} and {n}");
  // One prefix is taken off, not a run of them, and the match is case-sensitive.
  EXPECT_EQ(strip_error_prefix("Conflict: Conflict: x"), "Conflict: x");
  EXPECT_EQ(strip_error_prefix("conflict: x"), "conflict: x");
  EXPECT_EQ(strip_error_prefix("Not found: "), "");
}

TEST(WenraTextOpsTest, ReasonRequiredKeyByMethodAndPath) {
  struct Case {
    const char* method;
    const char* path;
    const char* key;
  };
  // The query is cut before matching, so ?x=1 still finds the add text. The adjustment and punch
  // texts need POST, while the expense text goes by path under any method; without the trailing
  // slash and an id, the expense path gets the general text.
  for (const Case& c : {Case{"POST", "/staff/adjustments?x=1", "staff.err_reason_required_add"},
                        Case{"PUT", "/staff/adjustments", "staff.err_reason_required"},
                        Case{"POST", "/staff/adjustments/a1/stop", "staff.err_reason_required_stop"},
                        Case{"POST", "/staff/attendance/punch", "staff.err_reason_required_punch"},
                        Case{"DELETE", "/staff/expense-advances/e1", "staff.err_reason_required_expense"},
                        Case{"POST", "/staff/expense-advances", "staff.err_reason_required"}}) {
    EXPECT_EQ(reason_required_key(c.method, c.path), c.key) << c.method << " " << c.path;
  }
}

TEST(WenraTextOpsTest, CountKeysPickTheirPluralFormsOnlyForAWholeNumber) {
  // Blanks around the number are trimmed, so " 1 " selects the singular. "1.0" and a lone sign are
  // not whole numbers and get the text of the plain key. The placeholder stays open because the
  // lookup chooses a text without filling it.
  EXPECT_EQ(lookup_with_count_arg("en", "combo.pick_n", {{"count", " 1 "}}), "Choose {count} item");
  EXPECT_EQ(lookup_with_count_arg("en", "combo.pick_n", {{"count", "1.0"}}), "Choose {count} items");
  EXPECT_EQ(lookup_with_count_arg("en", "combo.pick_n", {{"count", "+"}}), "Choose {count} items");
  // Too early by 1, 2, 5 and 11 minutes: the Arabic forms one, two, few and many.
  const RefusalArgs base{{"opens_at", "08:45 AM"}, {"shift", "Morning"}};
  // Paired by index with the minutes below: 11 must give _many, not _few.
  const char* forms[] = {"_one", "_two", "_few", "_many"};
  const char* minutes[] = {"1", "2", "5", "11"};
  for (int i = 0; i < 4; ++i) {
    RefusalArgs args = base;
    args["minutes"] = minutes[i];
    // Looking up ar-EG must end at the same text as ar with the suffix written out.
    EXPECT_EQ(lookup_with_count_arg("ar-EG", "staff.err_checkin_too_early", args),
              text::catalog_lookup("ar", std::string("staff.err_checkin_too_early") + forms[i]))
        << minutes[i];
  }
}

TEST(WenraTextOpsTest, MoneyTextInPiastres) {
  struct Case {
    std::int64_t amount;
    const char* en;
    const char* ar;
  };
  // The last two digits are the fraction: 150050 gives 1,500.50 and -5 gives 0.05 with the minus
  // in front of EGP. In Arabic the minus stays before the number and the currency follows it.
  for (const Case& c : {Case{150050, "EGP 1,500.50", "1,500.50 ج.م"}, Case{123456, "EGP 1,234.56", "1,234.56 ج.م"},
                        Case{-5, "-EGP 0.05", "-0.05 ج.م"}, Case{0, "EGP 0.00", "0.00 ج.م"},
                        Case{100000000, "EGP 1,000,000.00", "1,000,000.00 ج.م"}}) {
    EXPECT_EQ(money_text_piastres(c.amount, false), c.en);
    EXPECT_EQ(money_text_piastres(c.amount, true), c.ar);
  }
}

TEST(WenraTextOpsTest, ValuesBecomeTextByTheirRule) {
  const json::Value list{json::Array{json::Value("a"), json::Value(1), json::Value()}};
  // Strings lose their quotes inside a joined list, while numbers and null keep their JSON
  // spelling.
  EXPECT_EQ(var_text_plain("names", list, false).second, "a, 1, null");
  EXPECT_EQ(var_text_plain("names", list, true).second, "a\u060C 1\u060C null");
  // Only the part before - or _ counts, compared whole and in lower case: "arab" is another tag,
  // and the AR in en-AR is a region.
  for (const char* tag : {"ar", "ar-EG", "ar_EG"}) EXPECT_TRUE(is_arabic_language(tag)) << tag;
  for (const char* tag : {"arab", "en-AR", "AR", ""}) EXPECT_FALSE(is_arabic_language(tag)) << tag;
  // Money needs both the _piastres ending and an integer. 1500.5 fails the second test and
  // "amount" the first, so both stay bare numbers.
  EXPECT_EQ(var_text_with_money("more_piastres", json::Value(150050), false).second, "EGP 1,500.50");
  EXPECT_EQ(var_text_with_money("more_piastres", json::Value(1500.5), false).second, "1500.5");
  EXPECT_EQ(var_text_with_money("amount", json::Value(150050), false).second, "150050");
  const TimeZone istanbul = *TimeZone::locate("Europe/Istanbul");  // three hours ahead
  // 14:30 UTC is 17:30 in Istanbul. The bare "14:30" below carries no date or offset, does not
  // parse as a timestamp and is passed through untouched.
  EXPECT_EQ(var_text_with_times("opens_at", json::Value("2025-01-15T14:30:00Z"), "en", istanbul).second, "05:30 PM");
  EXPECT_EQ(var_text_with_times("opens_at", json::Value("14:30"), "en", istanbul).second, "14:30");
  // Halves round away from zero in both directions, so -2.5 becomes -3, not -2.
  EXPECT_EQ(var_text_with_times("minutes", json::Value(2.5), "en", istanbul).second, "3");
  EXPECT_EQ(var_text_with_times("minutes", json::Value(-2.5), "en", istanbul).second, "-3");
  // Unlike the plain rule, this one writes a list as JSON, with brackets and quotes.
  EXPECT_EQ(var_text_with_times("list", list, "en", istanbul).second, R"(["a",1,null])");
}

// ---- known codes ----

VeltoError known(std::string_view language, std::uint16_t status, const std::string& body) {
  // The failure passed in is a validation error without a code, so a server error carrying the
  // body's code shows that kind, code and detail were all replaced.
  return explain_known_attendance_code(language, VeltoError::validation("", "as classified"), status, body);
}

TEST(WenraRefusalsTest, KnownCodesAreWordedFromTheirVarsOrFallBackToTheModulesMessage) {
  // attempts_left is 1, so both languages must choose their singular form.
  const std::string otp = R"({"code":"OTP_WRONG","error":"Conflict: wrong code","vars":{"attempts_left":1}})";
  EXPECT_EQ(known("en", 400, otp), VeltoError::server(400, "OTP_WRONG", "Wrong code · 1 try left"));
  EXPECT_EQ(known("ar", 400, otp).detail, "كود غلط · فاضل محاولة واحدة");
  // Without the count the placeholder stays open: the module's message, minus its prefix.
  EXPECT_EQ(known("en", 400, R"({"code":"OTP_WRONG","error":"Conflict: wrong code"})").detail, "wrong code");
  EXPECT_EQ(known("en", 409, R"({"code":"ALREADY_DECIDED","vars":{"status":"approved"}})").detail,
            "Someone already decided this: it was approved. The list is up to date now.");
  // The string "00" is accepted as day 0, Sunday, so the day may arrive as text and with a leading
  // zero.
  EXPECT_EQ(known("en", 422, R"({"code":"SHIFT_DAY_TIMES_OFF_DAY","vars":{"day_of_week":"00"}})").detail,
            "Sun has its own times but isn't one of this shift's days.");
  // Day 7 names no weekday: no text, and without "error" the whole body minus its prefix.
  EXPECT_EQ(known("en", 422, R"({"code":"SHIFT_DAY_TIMES_OFF_DAY","vars":{"day_of_week":7}})").detail,
            R"({"code":"SHIFT_DAY_TIMES_OFF_DAY","vars":{"day_of_week":7}})");
  // The field name is reworded from grace_minutes to Grace minutes, and the allowed array is
  // joined with commas rather than shown as JSON.
  EXPECT_EQ(
      known("en", 400, R"({"code":"SETTING_OUT_OF_RANGE","vars":{"field":"grace_minutes","allowed":[5,10]}})").detail,
      "Grace minutes must be one of: 5, 10.");
  // The HTTP layer's forbidden of a known code becomes the module's refusal with its status, in the
  // catalog's words.
  EXPECT_EQ(explain_known_attendance_code("en", VeltoError::forbidden("api", "own"), 403,
                                          R"({"code":"OWN_PUNCH","error":"Forbidden: not your own punch"})"),
            VeltoError::server(403, "OWN_PUNCH", "You can't punch for yourself here. Clock in from your phone."));
  // An unknown code is only translated.
  const VeltoError forbidden = VeltoError::forbidden("OWNER_ONLY", "owner only");
  // The error keeps its forbidden kind and its code; only the detail changes to the catalog's
  // sentence.
  EXPECT_EQ(explain_known_attendance_code("en", forbidden, 403, R"({"code":"OWNER_ONLY"})"),
            VeltoError::forbidden("OWNER_ONLY", "Only the owner can do this."));
}

TEST(WenraRefusalsTest, DirectCallsOf429AreRateLimitedUnlessThePinIsThrottled) {
  // A 429 has both code and detail replaced, whatever code it came with. PIN_THROTTLED is the
  // exception and must come through with its detail "30" intact.
  EXPECT_EQ(translate_attendance_error("en", VeltoError::server(429, "SLOW_DOWN", "x")),
            VeltoError::server(429, "RATE_LIMITED", "Too many requests just now. Try again in a moment."));
  EXPECT_EQ(translate_attendance_error("en", VeltoError::server(429, "PIN_THROTTLED", "30")),
            VeltoError::server(429, "PIN_THROTTLED", "30"));
  EXPECT_EQ(translate_attendance_error("en", VeltoError::unauthenticated("TOKEN_EXPIRED")).detail,
            "Your session ended. Sign in again with your code.");
}

TEST(WenraRefusalsTest, ClassesOfRefusalsWordTheirDetail) {
  // Returns the detail alone; the check-in case further down compares a whole error to show that
  // status and code survive.
  const auto classify = [](std::string_view path, VeltoError e, std::string_view language = "en") {
    return classify_attendance_refusal(language, kCairo, path, std::move(e)).detail;
  };
  // Plain texts are used as they are, from the catalog's own tables.
  EXPECT_EQ(classify("/x", VeltoError::server(409, "SWAP_EXISTS", "Conflict: A swap exists")),
            "There's already a swap for this shift.");
  // The catalog has a text for this code, so the module's English message is not used in either
  // language.
  EXPECT_EQ(classify("/x", VeltoError::server(409, "SWAP_EXISTS", "Conflict: A swap exists"), "ar"),
            "فيه تبديل للوردية دي خلاص.");
  const std::string fence = R"({"code":"OUTSIDE_FENCE","vars":{"distance_m":420,"radius_m":150}})";
  EXPECT_EQ(classify("/staff/me/check-out", VeltoError::server(422, "OUTSIDE_FENCE", fence)),
            "You're 420 m from the branch. Clock out within 150 m.");
  // The path is compared whole, query included: with ?x=1 it no longer equals the clock-out path
  // and the clock-in wording is chosen. reason_required_key, by contrast, cuts the query first.
  EXPECT_EQ(classify("/staff/me/check-out?x=1", VeltoError::server(422, "OUTSIDE_FENCE", fence)),
            "You're 420 m from the branch. Clock in within 150 m.");
  EXPECT_EQ(
      classify("/x", VeltoError::server(422, "ADVANCE_OVER_CAP", R"({"error":"over","vars":{"more_piastres":150050}})"),
               "ar"),
      "ده فوق حد السلف: أقصى حاجة 1,500.50 ج.م كمان. المالك بس هو اللي يقدر يوافق عليه.");
  // A code without a text of its own falls back to the module's message minus its category prefix.
  EXPECT_EQ(classify("/x", VeltoError::server(409, "WHATEVER", "Conflict: taken")), "taken");
  // Time and count meet in one sentence: opens_at is converted to Cairo time and minutes, being 1,
  // reads "1 min".
  const VeltoError early = classify_attendance_refusal(
      "en", kCairo, "/staff/me/check-in",
      VeltoError::server(
          422, "CHECKIN_TOO_EARLY",
          R"({"code":"CHECKIN_TOO_EARLY","vars":{"shift":"Morning","opens_at":"2025-01-15T06:45:00Z","minutes":1}})"));
  EXPECT_EQ(early, VeltoError::server(422, "CHECKIN_TOO_EARLY",
                                      "Too early: check-in for Morning opens at 08:45 AM, 1 min before it starts."));
}

// ---- outcomes of queued calls ----

TEST(WenraRefusalsTest, OutcomeOfAFailedQueuedCall) {
  // attempts counts the tries made before this one, so 0 is a first failure.
  struct Case {
    const char* language;
    const char* op;
    std::int64_t attempts;
    VeltoError error;
    AttendanceOutcome want;
  };
  const auto rejected = [](std::string text) { return AttendanceOutcome{K::rejected, std::move(text), {}}; };
  // Done means acked with no message and no answer, although the module sent an error.
  const AttendanceOutcome done{K::acked, {}, {}};
  const std::string refused_in_ar = "الحضور اللي سجّلته من غير نت اترفض. اطلب من مديرك يضيفه.";
  // Status, code, operation and earlier tries decide together. ALREADY_CHECKED_IN is done with 409
  // but rejected with 422. A plain 409 on a check-in is rejected on the first try and done after
  // an earlier one, while for a check-out it is done at once; PERIOD_CLOSED is rejected even as a
  // 409. A rejection shows the module's message unless it is only a reason phrase, the status is
  // 404 or the language is Arabic; then the operation's own text stands in. Paced, offline and
  // transient outcomes keep the raw message.
  const Case cases[] = {
      {"en", "wenra_check_in", 0, VeltoError::server(409, "ALREADY_CHECKED_IN", "x"), done},
      {"en", "wenra_check_in", 0, VeltoError::server(422, "ALREADY_CHECKED_IN", "Already in."),
       rejected("Already in.")},
      {"en", "wenra_check_in", 0, VeltoError::server(409, "Conflict", "Conflict: Seat taken"), rejected("Seat taken")},
      {"en", "wenra_check_in", 0, VeltoError::server(409, "Conflict", "Conflict"),
       rejected("Your offline clock-in was refused. Ask your manager to add it.")},
      {"ar", "wenra_check_in", 0, VeltoError::server(409, "Conflict", "Seat taken"), rejected(refused_in_ar)},
      {"en", "wenra_check_in", 1, VeltoError::server(409, "Conflict", "Seat taken"), done},
      {"en", "wenra_check_out", 0, VeltoError::server(409, "Conflict", "Seat taken"), done},
      {"en", "wenra_ping", 0, VeltoError::server(409, "SWAP_STALE", "x"), done},
      {"en", "wenra_check_in", 0, VeltoError::server(409, "PERIOD_CLOSED", "x"),
       rejected("That month is already approved, so your offline punch wasn't recorded. Ask your manager.")},
      {"en", "wenra_check_out", 0, VeltoError::server(422, "NOT_CLOCKED_IN", "x"),
       rejected("You were already clocked out, so this clock-out wasn't recorded.")},
      {"en", "wenra_cover", 0, VeltoError::server(404, "Not Found", "gone"),
       rejected("Your offline cover was refused. Ask your manager to add it.")},
      {"en", "wenra_check_in", 0, VeltoError::server(429, "Too Many Requests", "later"),
       AttendanceOutcome{K::paced, "later", {}}},
      {"en", "wenra_punch_for", 0, VeltoError::validation("", "Bad Request"),
       rejected("The punch you made offline for a colleague was refused.")},
      {"en", "wenra_check_in", 0, VeltoError::offline("no route"), AttendanceOutcome{K::offline, "no route", {}}},
      {"en", "wenra_check_in", 0, VeltoError::transient("reset"), AttendanceOutcome{K::transient, "reset", {}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(explain_attendance_refusal(c.language, c.op, c.attempts, c.error), c.want)
        << c.language << " " << c.op << " " << c.error.display();
  }
  // No catalog text exists for this word, so the bare code comes back without the prefix.
  EXPECT_EQ(label_or_code("en", "staff.decided_", "shrugged"), "shrugged");
  EXPECT_EQ(label_or_code("ar", "staff.day_", "7"), "الأحد");
}

}  // namespace velto::staff::wenra_refusals_test
