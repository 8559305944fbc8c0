/*
 * Turns refusals from the attendance service into the text a person reads, and decides what
 * becomes of a queued call that failed. Direct calls have their error reworded: by a catalog
 * sentence filled from the "vars" of the JSON body where one fits, else by the server's own
 * message. Queued calls go through explain_attendance_refusal, which maps the error to an outcome
 * such as acked, rejected or paced. The code tables choose the path for a code, and the catalog
 * signals a missing text by returning the key itself, which the lookups here rely on.
 */
#include "core/staff/wenra_refusals.h"

#include <algorithm>
#include <array>

#include "base/json/reader.h"
#include "base/json/writer.h"
#include "core/net/server_error.h"
#include "core/staff/wenra_text_ops.h"
#include "core/text/catalog.h"

namespace velto::staff {

namespace {

// The module's codes this terminal words itself, in the module's order.
constexpr std::array<std::string_view, 108> kKnownCodes = {
    "PUNCH_IN_FUTURE",
    "PUNCH_TOO_OLD",
    "ABOVE_LIMIT",
    "ACCOUNT_NOT_ACTIVE",
    "ADJUSTMENT_KIND_INVALID",
    "ADJUSTMENT_NOT_FOUND",
    "ADVANCE_NOT_FOUND",
    "ALREADY_DECIDED",
    "ALREADY_EMPLOYEE",
    "AMOUNT_NOT_POSITIVE",
    "AMOUNT_OR_PERCENT_REQUIRED",
    "AMOUNT_REQUIRED",
    "APPROVE_WITH_GENERATE",
    "ASSIGNMENT_NOT_FOUND",
    "BRANCH_NOT_FOUND",
    "CANCEL_REASON_REQUIRED",
    "CHECK_OUT_BEFORE_CHECK_IN",
    "CLOCK_OUT_FIRST",
    "COORDINATES_OUT_OF_RANGE",
    "CORRECTION_APPLIED",
    "CORRECTION_TARGET_REQUIRED",
    "CORRECTION_TIME_REQUIRED",
    "CORRECTION_WAITING",
    "DATE_IN_FUTURE",
    "DAY_OFF_NO_TIMES",
    "DAY_OF_WEEK_INVALID",
    "DEDUCTION_IS_AN_AMOUNT",
    "EARLY_DEPARTURE_TIME_REQUIRED",
    "EMPLOYEE_NOT_FOUND",
    "EMPLOYEE_NO_BRANCH",
    "EMPLOYEE_REQUIRED",
    "END_BEFORE_START",
    "EXCUSE_TIMES_REQUIRED",
    "EXPENSE_VIA_INVALID",
    "FLAG_ACTION_UNKNOWN",
    "HALF_DAY_ONE_DATE",
    "HALF_DAY_WHICH_HALF",
    "HALF_ONLY_FOR_HALF_DAY",
    "LATE_ARRIVAL_TIME_REQUIRED",
    "LEAVE_PAY_REQUIRED",
    "MANAGER_REQUEST_ABOVE",
    "MISSION_TITLE_REQUIRED",
    "NOT_A_RUNNING_LINE",
    "NOT_WAIVED",
    "NO_BRANCH_YET",
    "NO_CLAIM_WAITING",
    "NO_COVER_WAITING",
    "NO_OVERTIME_WAITING",
    "NO_SWAP_TO_CANCEL",
    "NO_SWAP_WAITING",
    "OPEN_SHIFT_CLOSED",
    "OPEN_SHIFT_NOT_FOUND",
    "OTP_NONE_ACTIVE",
    "OTP_RECENTLY_SENT",
    "OTP_TOO_MANY_TRIES",
    "OTP_WRONG",
    "OVERRIDE_NOT_FOUND",
    "OWN_ADVANCE",
    "OWN_CLAIM",
    "OWN_COVER",
    "OWN_OVERTIME",
    "OWN_PAY_LINE",
    "OWN_PUNCH",
    "OWN_REQUEST",
    "OWN_SWAP",
    "PAID_BY_PAYSLIPS",
    "PAYROLL_PAID_NO_REOPEN",
    "PAYSLIP_ALREADY_PAID",
    "PAY_METHOD_INVALID",
    "PERIOD_FROZEN",
    "PERIOD_NOT_DRAFT_DELETE",
    "PERIOD_NOT_FOUND",
    "PERIOD_NOT_GENERATED",
    "PERIOD_NOT_OPENED",
    "PERIOD_OVERLAPS",
    "PERIOD_STATUS_MOVE",
    "PHONE_NOT_REGISTERED",
    "PHONE_TAKEN",
    "PICK_A_COLLEAGUE",
    "PICK_SOMEONE_ELSE",
    "PREFERENCES_INVALID",
    "PURPOSE_REQUIRED",
    "RANGE_BACKWARDS",
    "RANGE_REQUIRED",
    "RANGE_TOO_WIDE",
    "RECORD_EXISTS",
    "RECORD_NOT_FOUND",
    "RECORD_OTHER_DATE",
    "REQUEST_KIND_UNKNOWN",
    "REQUEST_NOT_FOUND",
    "RULES_NOT_SET",
    "RULE_LINE_NOT_DELETED",
    "SETTING_OUT_OF_RANGE",
    "SHIFT_ALREADY_WORKED",
    "SHIFT_DAYS_REQUIRED",
    "SHIFT_DAY_TIMES_INVALID",
    "SHIFT_DAY_TIMES_OFF_DAY",
    "SHIFT_IN_USE",
    "SHIFT_NAME_REQUIRED",
    "SHIFT_NOT_COVERABLE",
    "SHIFT_NOT_FOR_KIND",
    "SHIFT_NOT_FOUND",
    "SHIFT_NOT_STARTED",
    "SHIFT_SETTING_INVALID",
    "STATUS_UNKNOWN",
    "TIMES_BOTH_OR_NEITHER",
    "WAIVER_FINAL",
    "WINDOW_EMPTY",
};

// The further codes the outcome of a queued call names.
constexpr std::array<std::string_view, 41> kOutcomeCodes = {
    "PERIOD_CLOSED",
    "NOT_CLOCKED_IN",
    "PUNCH_TOO_OLD",
    "PUNCH_IN_FUTURE",
    "OUTSIDE_FENCE",
    "SHIFT_ENDED",
    "CHECKIN_TOO_EARLY",
    "LOCATION_REQUIRED",
    "BRANCH_NO_LOCATION",
    "ALREADY_CHECKED_IN",
    "EMPLOYMENT_NOT_ACTIVE",
    "NOT_AN_EMPLOYEE",
    "NOT_YOUR_BRANCH",
    "BRANCH_OTHER_ORG",
    "MODULE_OFF",
    "SHIFT_COVERED",
    "SHIFT_STARTED",
    "OWN_DECISION",
    "FLAG_HANDLED",
    "REASON_REQUIRED",
    "OVERLAPPING_REQUEST",
    "REQUEST_ALREADY_DECIDED",
    "FLAG_COVER_CONFIRM_OR_REJECT",
    "SHIFT_NOT_ON_DAY",
    "SHIFT_EMPTY",
    "SHIFT_INACTIVE",
    "SHIFTS_OVERLAP",
    "SHIFT_DAYS_IN_USE",
    "SHIFT_OTHER_BRANCH",
    "NOT_ROSTERED",
    "SWAP_STALE",
    "SWAP_STARTED",
    "SWAP_OTHER_BRANCH",
    "SWAP_EXISTS",
    "WEEK_NOT_PUBLISHED",
    "ALREADY_ROSTERED",
    "ALREADY_CLAIMED",
    "SUGGESTION_STALE",
    "NO_PENDING_CLAIM",
    "CLAIM_ALREADY_DECIDED",
    "EMPLOYEE_NOT_AT_BRANCH",
};

// `key` names a catalog entry; the text is looked up later, in the language of the person.
struct CodeText {
  std::string_view code;
  std::string_view key;
};

// Each key equals what err_key would build from its code. The table's use is to say which codes
// translate_attendance_error may reword.
constexpr std::array<CodeText, 17> kCodeTexts = {{
    {"WENRA_OFF", "staff.err_wenra_off"},
    {"OWNER_ONLY", "staff.err_owner_only"},
    {"OWN_DECISION", "staff.err_own_decision"},
    {"FLAG_HANDLED", "staff.err_flag_handled"},
    {"TOKEN_EXPIRED", "staff.err_token_expired"},
    {"PERIOD_CLOSED", "staff.err_period_closed"},
    {"ORG_SUSPENDED", "staff.err_org_suspended"},
    {"DEVICE_REVOKED", "staff.err_device_revoked"},
    {"STAFF_APP_ONLY", "staff.err_staff_app_only"},
    {"REASON_REQUIRED", "staff.err_reason_required"},
    {"EMPLOYEE_INACTIVE", "staff.err_employee_inactive"},
    {"LEAVE_PAY_REQUIRED", "staff.err_leave_pay_required"},
    {"OVERLAPPING_REQUEST", "staff.err_overlapping_request"},
    {"PRIVACY_NOT_ACCEPTED", "staff.err_privacy_not_accepted"},
    {"MANAGER_ACCOUNT_NEEDED", "staff.err_manager_account_needed"},
    {"REQUEST_ALREADY_DECIDED", "staff.err_request_already_decided"},
    {"FLAG_COVER_CONFIRM_OR_REJECT", "staff.err_flag_cover_confirm_or_reject"},
}};

// Codes whose catalog text classify_attendance_refusal shows as it stands, with no placeholders
// filled, so their texts must not contain any.
constexpr std::array<std::string_view, 19> kPlainCodes = {
    "SWAP_STALE",         "SHIFT_EMPTY",        "SWAP_EXISTS",           "NOT_ROSTERED",           "SWAP_STARTED",
    "SHIFT_STARTED",      "SHIFT_INACTIVE",     "SHIFTS_OVERLAP",        "ALREADY_CLAIMED",        "SHIFT_NOT_ON_DAY",
    "ALREADY_ROSTERED",   "SUGGESTION_STALE",   "NO_PENDING_CLAIM",      "SHIFT_DAYS_IN_USE",      "SWAP_OTHER_BRANCH",
    "SHIFT_OTHER_BRANCH", "WEEK_NOT_PUBLISHED", "CLAIM_ALREADY_DECIDED", "EMPLOYEE_NOT_AT_BRANCH",
};

// Codes whose sentence is filled by explain_refusal_with_times, so that times among the "vars" are
// written in the attendance zone. Apart from NOT_CLOCKED_IN, they are also in kMessageCodes.
constexpr std::array<std::string_view, 13> kTimeCodes = {
    "MODULE_OFF",         "SHIFT_ENDED",        "OUTSIDE_FENCE",         "SHIFT_COVERED",     "NOT_CLOCKED_IN",
    "NOT_AN_EMPLOYEE",    "NOT_YOUR_BRANCH",    "BRANCH_OTHER_ORG",      "CHECKIN_TOO_EARLY", "LOCATION_REQUIRED",
    "BRANCH_NO_LOCATION", "ALREADY_CHECKED_IN", "EMPLOYMENT_NOT_ACTIVE",
};

// Codes whose sentence is filled with amounts of money and which may have a second text without
// figures.
constexpr std::array<std::string_view, 2> kFigureCodes = {"SALARY_MISSING", "ADVANCE_OVER_CAP"};

// Refusals whose own message is the text the person sees.
constexpr std::array<std::string_view, 14> kMessageCodes = {
    "PUNCH_TOO_OLD",     "PUNCH_IN_FUTURE",    "OUTSIDE_FENCE",      "SHIFT_ENDED",           "CHECKIN_TOO_EARLY",
    "LOCATION_REQUIRED", "BRANCH_NO_LOCATION", "ALREADY_CHECKED_IN", "EMPLOYMENT_NOT_ACTIVE", "NOT_AN_EMPLOYEE",
    "NOT_YOUR_BRANCH",   "BRANCH_OTHER_ORG",   "MODULE_OFF",         "SHIFT_COVERED",
};

// Older names of reason phrases that a server may still send.
constexpr std::array<std::string_view, 4> kOlderReasons = {
    "Unprocessable Entity", "Payload Too Large", "Request Entity Too Large", "Requested Range Not Satisfiable"};

// Exact, case-sensitive match; an empty code matches nothing in these tables.
template <std::size_t N>
bool listed(const std::array<std::string_view, N>& codes, std::string_view code) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// Tells a refusal with a known meaning from an unexplained one. explain_attendance_refusal needs
// this to decide whether a 409 may count as done.
bool recognised(std::string_view code) { return is_known_attendance_code(code) || listed(kOutcomeCodes, code); }

std::string lower(std::string_view code) {
  std::string out(code);
  for (char& c : out) {
    // Changes ASCII letters alone and ignores the locale, so the catalog keys come out the same on
    // every terminal.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// SHIFT_EMPTY gives "staff.err_shift_empty".
std::string err_key(std::string_view code) { return "staff.err_" + lower(code); }

// True for a text that merely names an HTTP status and so tells the person nothing. It is compared
// with the phrases of all statuses from 400 to 599, not just the one received, and must match
// exactly.
bool is_reason_phrase(std::string_view text) {
  if (text == "error" || listed(kOlderReasons, text)) return true;
  for (std::uint16_t s = 400; s < 600; ++s) {
    if (net::status_reason(s) == text) return true;
  }
  return false;
}

// The "vars" of a detail text, each turned into text by `rule`.
template <class Rule>
RefusalArgs vars_args(const std::optional<json::Value>& body, Rule rule) {
  RefusalArgs args;
  // A body that is not JSON, or has no "vars" object, gives no arguments. A sentence with
  // placeholders then stays incomplete and the caller falls back.
  if (!body) return args;
  const json::Value* vars = body->find("vars");
  const json::Object* object = vars ? vars->as_object() : nullptr;
  if (!object) return args;
  for (const auto& [name, value] : *object) {
    auto [k, v] = rule(name, value);
    // The rule may rename a variable as well as format it; if two end up with one name, the later
    // replaces the earlier.
    args.insert_or_assign(std::move(k), std::move(v));
  }
  return args;
}

std::optional<json::Value> parse_detail(std::string_view text) {
  auto parsed = json::parse(text);
  // Plain text is a normal case here: callers go on without arguments and end up showing the text
  // itself.
  if (!parsed) return std::nullopt;
  return std::move(*parsed);
}

// The sentence of key `key` filled from `args`, when the catalog has one and nothing stays open.
std::optional<std::string> complete_sentence(std::string_view language, const std::string& key,
                                             const RefusalArgs& args) {
  const std::string text = lookup_with_count_arg(language, key, args);
  std::string filled = fill_placeholders(text, args);
  // A text equal to its key means the catalog has no entry. A "{" left after filling means a
  // placeholder had no argument, as when a sentence uses {allowed} and the server sent none;
  // showing it would put raw braces on the screen. An argument that itself contains "{" is turned
  // down as well.
  if (text == key || filled.find('{') != std::string::npos) return std::nullopt;
  return filled;
}

// The server's own sentence from the body's "error" field, used when no catalog sentence can be
// completed.
std::optional<std::string> body_error(const std::optional<json::Value>& body) {
  if (!body) return std::nullopt;
  const json::Value* error = body->find("error");
  const std::string* s = error ? error->as_string() : nullptr;
  return s ? std::optional<std::string>(*s) : std::nullopt;
}

// 0..6 as written: an optional "+", leading zeros allowed, no "-".
std::optional<int> weekday_number(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    // Capped at 100 so that a long run of digits can't overflow; once there it stays above 6 and
    // is refused. "+03" gives 3, "12" gives nothing.
    n = std::min(n * 10 + (c - '0'), 100);
  }
  if (n > 6) return std::nullopt;
  return n;
}

AttendanceOutcome outcome(AttendanceOutcomeKind kind, std::string message) {
  return AttendanceOutcome{kind, std::move(message), std::nullopt};
}

// The outbox's reading of a failure by its kind alone.
AttendanceOutcome generic_outcome(const VeltoError& error) {
  using K = AttendanceOutcomeKind;
  // A forbidden error carries its text in `action`, the others in `detail`. A server error is
  // final except for 429, which asks the terminal to slow down and becomes paced.
  switch (error.kind) {
    case ErrorKind::offline: return outcome(K::offline, error.detail);
    case ErrorKind::unauthenticated: return outcome(K::auth_failed, error.detail);
    case ErrorKind::forbidden: return outcome(K::refused, error.action);
    case ErrorKind::validation: return outcome(K::rejected, error.detail);
    case ErrorKind::server: return outcome(error.status == 429 ? K::paced : K::rejected, error.detail);
    // These two leave the switch for the transient outcome below.
    case ErrorKind::transient:
    case ErrorKind::internal: break;
  }
  return outcome(K::transient, error.detail);
}

// The outcomes whose message explain_attendance_refusal rewords; the others are handed back as
// they are.
bool refusal(const AttendanceOutcome& o) {
  return o.kind == AttendanceOutcomeKind::rejected || o.kind == AttendanceOutcomeKind::refused;
}

}  // namespace

bool is_known_attendance_code(std::string_view code) { return listed(kKnownCodes, code); }

// The returned view points at a string literal, so it stays valid for the life of the program.
std::optional<std::string_view> attendance_code_text_key(std::string_view code) {
  for (const CodeText& c : kCodeTexts) {
    if (c.code == code) return c.key;
  }
  return std::nullopt;
}

std::string label_or_code(std::string_view language, std::string_view prefix, std::string_view code) {
  const std::string key = std::string(prefix) + std::string(code);
  std::string text = text::catalog_lookup(language, key);
  // An unknown code is shown bare, without the prefix: if "staff.day_7" is not in the catalog, the
  // person sees "7".
  return text == key ? std::string(code) : text;
}

std::optional<std::string> server_message_for_display(std::string_view language, std::uint16_t status,
                                                      const std::optional<std::string>& message) {
  // An Arabic screen gets the catalog's text instead of the server's message, and so does a 404 in
  // any language.
  if (is_arabic_language(language) || status == 404 || !message) return std::nullopt;
  std::string rest = strip_error_prefix(trim_space(*message));
  // Tested after trimming and after the prefix is gone, because what is left may be empty or a
  // bare status phrase even when the full message was neither.
  if (rest.empty() || is_reason_phrase(rest)) return std::nullopt;
  return rest;
}

// The server's message wins when it is fit to show. Otherwise the sentence names the kind of
// queued call that was refused, with "sync.refused" for operation types not listed here.
std::string attendance_refusal_text(std::string_view language, std::string_view op_type, std::uint16_t status,
                                    const std::optional<std::string>& message) {
  if (auto shown = server_message_for_display(language, status, message)) return std::move(*shown);
  std::string_view key = "sync.refused";
  if (op_type == "wenra_check_in") key = "staff.err_queued_refused_in";
  if (op_type == "wenra_check_out") key = "staff.err_queued_refused_out";
  if (op_type == "wenra_punch_for") key = "staff.err_queued_refused_punch";
  if (op_type == "wenra_cover") key = "staff.err_queued_refused_cover";
  return text::catalog_lookup(language, key);
}

VeltoError translate_attendance_error(std::string_view language, VeltoError error) {
  // The code sits in a different place for each kind: in `detail` for unauthenticated, in the
  // resource for forbidden, in `code` for server errors. The translated text goes where that kind
  // keeps its message. Errors of other kinds, and codes outside kCodeTexts, come back unchanged.
  switch (error.kind) {
    case ErrorKind::unauthenticated:
      if (auto key = attendance_code_text_key(error.detail)) error.detail = text::catalog_lookup(language, *key);
      break;
    case ErrorKind::forbidden:
      if (auto key = attendance_code_text_key(error.resource())) error.action = text::catalog_lookup(language, *key);
      break;
    case ErrorKind::server:
      // An absent code also differs from PIN_THROTTLED, so a 429 without a code is reworded too.
      // The new error replaces the server's code and detail; PIN_THROTTLED is spared so that
      // callers can still recognise it.
      if (error.status == 429 && error.code != "PIN_THROTTLED") {
        return VeltoError::server(429, "RATE_LIMITED", text::catalog_lookup(language, "staff.err_rate_limited"));
      }
      if (error.code) {
        if (auto key = attendance_code_text_key(*error.code)) error.detail = text::catalog_lookup(language, *key);
      }
      break;
    default: break;
  }
  return error;
}

// Rewords a failure when its body carries a code from kKnownCodes; in every other case it falls
// back to translate_attendance_error. `failure` is used for that fallback alone: a known code
// yields a fresh server error from `status`, the code and the sentence found.
VeltoError explain_known_attendance_code(std::string_view language, VeltoError failure, std::uint16_t status,
                                         const std::optional<std::string>& body) {
  if (!body) return translate_attendance_error(language, std::move(failure));
  const auto code = net::error_body_code(*body);
  if (!code || !is_known_attendance_code(*code)) return translate_attendance_error(language, std::move(failure));

  const bool arabic = is_arabic_language(language);
  const auto parsed = parse_detail(*body);
  RefusalArgs args =
      vars_args(parsed, [arabic](std::string_view n, const json::Value& v) { return var_text_plain(n, v, arabic); });
  std::string key = err_key(*code);
  const auto status_arg = args.find("status");
  // A copy of the raw status, taken before the branches below replace the argument with a label;
  // they compare it with the server's own words.
  const std::optional<std::string> s =
      status_arg != args.end() ? std::optional<std::string>(status_arg->second) : std::nullopt;
  // Swaps a raw value among the arguments for its catalog label, in place; an argument the server
  // didn't send is left out.
  const auto relabel = [&](std::string_view name, std::string_view prefix) {
    if (auto it = args.find(name); it != args.end()) it->second = label_or_code(language, prefix, it->second);
  };

  if (*code == "OTP_WRONG") {
    key = "staff.wrong_code_tries_left";
    // The sentence under this key is given the count as "attempts", while the server calls it
    // "attempts_left".
    if (auto it = args.find("attempts_left"); it != args.end()) args.insert_or_assign("attempts", it->second);
  } else if (*code == "OTP_TOO_MANY_TRIES") {
    key = "staff.too_many_tries_send_a_new";
  } else if (*code == "PHONE_NOT_REGISTERED") {
    key = "staff.this_number_isn_t_registered_with";
  } else if (*code == "ALREADY_DECIDED") {
    // Without a status the general sentence for the code is used, since the more specific one is
    // meant to name the decision.
    if (s) {
      args.insert_or_assign("status", label_or_code(language, "staff.decided_", *s));
      key = "staff.err_already_decided_status";
    }
  } else if (*code == "OPEN_SHIFT_CLOSED") {
    // "filled" gives "staff.err_open_shift_closed_filled". With any other status, or none, the
    // general key stays; an absent status equals neither word, so `*s` is read only when set.
    if (s == "filled" || s == "cancelled") key += "_" + *s;
  } else if (*code == "CANCEL_REASON_REQUIRED") {
    if (s == "approved") key += "_approved";
  } else if (*code == "SETTING_OUT_OF_RANGE") {
    relabel("field", "staff.setting_");
    // The sentence that quotes the allowed values is chosen only when the server sent them;
    // otherwise its placeholder would stay open.
    if (args.contains("allowed")) key += "_allowed";
  } else if (*code == "SHIFT_SETTING_INVALID") {
    relabel("field", "staff.setting_");
  } else if (*code == "SHIFT_DAY_TIMES_OFF_DAY") {
    if (auto it = args.find("day_of_week"); it != args.end()) {
      if (auto d = weekday_number(it->second)) {
        // The server's 0 is looked up as day 7, while 1 to 6 keep their number: "0" reads
        // "staff.day_7" and "3" reads "staff.day_3". A value outside 0 to 6 adds no "day", so a
        // sentence that needs it is given up below.
        args.insert_or_assign("day", label_or_code(language, "staff.day_", std::to_string(*d == 0 ? 7 : *d)));
      }
    }
  } else if (*code == "PERIOD_FROZEN" || *code == "PERIOD_STATUS_MOVE" || *code == "PERIOD_NOT_DRAFT_DELETE") {
    // A move between two states arrives as "from" and "to", a single state as "status"; whichever
    // are present get their label.
    for (std::string_view name : {"from", "to", "status"}) relabel(name, "staff.period_");
  }

  std::string detail;
  // From best to least: the completed catalog sentence, the body's own "error" text, then the
  // whole body. The last two lose their error prefix.
  if (auto sentence = complete_sentence(language, key, args)) {
    detail = std::move(*sentence);
  } else if (auto error = body_error(parsed)) {
    detail = strip_error_prefix(*error);
  } else {
    detail = strip_error_prefix(*body);
  }
  return VeltoError::server(status, *code, std::move(detail));
}

// Words a refusal that quotes amounts. Each step is tried only when the one before gave nothing:
// the filled sentence, the text without figures, the server's "error" and finally the detail as
// received.
std::string explain_refusal_with_figures(std::string_view language, std::string_view code, std::string_view detail) {
  const bool arabic = is_arabic_language(language);
  const auto parsed = parse_detail(detail);
  const RefusalArgs args = vars_args(
      parsed, [arabic](std::string_view n, const json::Value& v) { return var_text_with_money(n, v, arabic); });
  const std::string key = err_key(code);
  if (auto sentence = complete_sentence(language, key, args)) return std::move(*sentence);
  // Tried only for a JSON object, where figures were expected but didn't complete the sentence.
  // SALARY_MISSING then looks up "staff.err_salary_missing_no_figures". A plain-text detail skips
  // this and is shown itself.
  if (parsed && parsed->is_object()) {
    const std::string plain_key = key + "_no_figures";
    std::string plain = text::catalog_lookup(language, plain_key);
    if (plain != plain_key && plain.find('{') == std::string::npos) return plain;
  }
  if (auto error = body_error(parsed)) return std::move(*error);
  return std::string(detail);
}

// Works like explain_refusal_with_figures but writes times in `zone` and has no step for a text
// without figures.
std::string explain_refusal_with_times(std::string_view language, std::string_view code, std::string_view detail,
                                       const TimeZone& zone) {
  const auto parsed = parse_detail(detail);
  const RefusalArgs args = vars_args(parsed, [language, &zone](std::string_view n, const json::Value& v) {
    return var_text_with_times(n, v, language, zone);
  });
  if (auto sentence = complete_sentence(language, err_key(code), args)) return std::move(*sentence);
  if (auto error = body_error(parsed)) return std::move(*error);
  return std::string(detail);
}

// On check-out the two location refusals get their own sentence: OUTSIDE_FENCE becomes
// OUTSIDE_FENCE_OUT, hence the key "staff.err_outside_fence_out". The result serves to pick the
// text; classify_attendance_refusal leaves the error's own code as it was.
std::string attendance_refusal_code(std::string_view path, std::string_view code) {
  if (path == "/staff/me/check-out" && (code == "LOCATION_REQUIRED" || code == "OUTSIDE_FENCE")) {
    return std::string(code) + "_OUT";
  }
  return std::string(code);
}

// Changes nothing but `detail`, so callers can still act on the code and the status. Errors that
// are not from the server pass through untouched, and a server error without a code just loses its
// prefix.
VeltoError classify_attendance_refusal(std::string_view language, const TimeZone& zone, std::string_view path,
                                       VeltoError error) {
  if (error.kind != ErrorKind::server) return error;
  const std::string code = error.code.value_or(std::string());
  if (listed(kPlainCodes, code)) {
    // A code whose text the catalog lacks keeps the module's own message rather than showing a key.
    const std::string key = err_key(code);
    std::string text = text::catalog_lookup(language, key);
    error.detail = text != key ? std::move(text) : strip_error_prefix(error.detail);
  } else if (listed(kTimeCodes, code)) {
    error.detail = explain_refusal_with_times(language, attendance_refusal_code(path, code), error.detail, zone);
  } else if (listed(kFigureCodes, code)) {
    error.detail = explain_refusal_with_figures(language, code, error.detail);
  } else {
    error.detail = strip_error_prefix(error.detail);
  }
  return error;
}

// Decides the fate of a queued call. The order of the checks matters: a 409 that means the work is
// already done has to be found before the codes are read as refusals, and the codes before the
// general reading by kind. `attempts` is compared with 1 to tell a retry from a first try.
AttendanceOutcome explain_attendance_refusal(std::string_view language, std::string_view op_type, std::int64_t attempts,
                                             const VeltoError& error) {
  using K = AttendanceOutcomeKind;
  if (error.kind != ErrorKind::server) {
    AttendanceOutcome usual = generic_outcome(error);
    // Offline, sign-in and transient failures say nothing about the call itself, so they keep
    // their outcome and text.
    if (!refusal(usual)) return usual;
    const bool forbidden = error.kind == ErrorKind::forbidden;
    // A refused outcome becomes rejected here as well. 403 or 400 stands in for the status that
    // these kinds don't carry, and a forbidden error's message is taken from `action`.
    return outcome(K::rejected, attendance_refusal_text(language, op_type, forbidden ? 403 : 400,
                                                        forbidden ? error.action : error.detail));
  }
  const std::string code = error.code.value_or(std::string());
  if (error.status == 409) {
    // The service already has what the call wanted to record, so it counts as done.
    // ALREADY_CHECKED_IN with another status goes on and is rejected with its message.
    if (op_type == "wenra_ping" || code == "ALREADY_CHECKED_IN") return outcome(K::acked, {});
    // An unexplained conflict on a retry can mean that an earlier try went through and its answer
    // was lost. A check-out is treated so even on the first try. A first check-in with an unknown
    // code goes on and is rejected, and a recognised code is never acknowledged by this line.
    if (!recognised(code) && (attempts >= 1 || op_type == "wenra_check_out")) return outcome(K::acked, {});
  }
  // This code and the next get sentences made for queued calls, whatever the status, since the
  // person reads them some time after the action.
  if (code == "PERIOD_CLOSED")
    return outcome(K::rejected, text::catalog_lookup(language, "staff.err_queued_period_closed"));
  if (code == "NOT_CLOCKED_IN")
    return outcome(K::rejected, text::catalog_lookup(language, "staff.err_already_clocked_out"));
  // Shown as received, in any language, without the tests of server_message_for_display.
  if (listed(kMessageCodes, code)) return outcome(K::rejected, error.detail);
  if (error.status == 409) return outcome(K::rejected, attendance_refusal_text(language, op_type, 409, error.detail));
  AttendanceOutcome usual = generic_outcome(error);
  // For a server error this is true only of a 429, which stays paced so that the call is not given
  // up.
  if (!refusal(usual)) return usual;
  return outcome(K::rejected, attendance_refusal_text(language, op_type, error.status, error.detail));
}

}  // namespace velto::staff
