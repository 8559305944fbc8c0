/*
 * Checks that till records survive a trip from JSON to typed values and back, keeping the numbers,
 * the time offsets, the key order and the difference between a missing key and a null one. The
 * fixture texts list their keys in the order the records write them, so a round trip can be
 * compared as plain text. Helpers change or drop one key of a fixture, or turn it into an array
 * where position stands for the key. Reads go through read_both, except where a check is about one
 * reader alone. Refusals are compared by message, which pins wording, field order and element
 * counts too.
 */
#include "api/models/tills.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/models/record_test_support.h"

namespace velto::api {
namespace {

using test::array_form;
using test::failure;
using test::read_both;

constexpr const char* kTillBranch = "11111111-1111-4111-8111-111111111111";
constexpr const char* kTeller = "44444444-4444-4444-8444-444444444444";

// A till with all 34 keys, canonical: written back, it is the same text.
const std::string kFullTill =
    R"({"branch_id":"11111111-1111-4111-8111-111111111111","branch_name":"Downtown","cash_discrepancy":-50,)"
    R"("closed_at":"2025-03-01T21:00:00Z","closed_by":"44444444-4444-4444-8444-444444444444",)"
    R"("closing_cash_declared":10450,"closing_cash_system":10500,"device_code":"T1",)"
    R"("device_id":"77777777-7777-4777-8777-777777777777","device_label":"Front","disagreement_count":1,)"
    R"("flagged_at":null,"force_close_reason":null,"force_closed_at":null,"force_closed_by":null,)"
    R"("held_orders_left_open":0,"held_orders_left_open_total":0,"id":"55555555-5555-4555-8555-555555555555",)"
    R"("notes":"late close","old_bills_at_close":0,"open_bills_at_close":2,)"
    R"("opened_at":"2025-03-01T09:15:00.500+03:00","opened_while_another_open":false,"opening_cash":5000,)"
    R"("opening_cash_edit_reason":null,"opening_cash_original":5000,"opening_cash_was_edited":false,)"
    R"("other_till_id":null,"reconciliation_status":"clean","status":"closed",)"
    R"("teller_id":"44444444-4444-4444-8444-444444444444","teller_name":"Mona","timezone":"Africa/Cairo",)"
    R"("verification":"server"})";

// The eleven required keys only.
const std::string kMinimalTill =
    R"({"branch_id":"11111111-1111-4111-8111-111111111111","disagreement_count":0,)"
    R"("id":"55555555-5555-4555-8555-555555555555","opened_at":"2025-03-01T09:15:00Z",)"
    R"("opened_while_another_open":false,"opening_cash":5000,"opening_cash_was_edited":false,"status":"open",)"
    R"("teller_id":"44444444-4444-4444-8444-444444444444","teller_name":"Mona","verification":"lan"})";

// `kMinimalTill` with `key` set to the JSON text `value` (the key added when missing).
std::string till_with(std::string_view key, const char* value) { return test::with_member(kMinimalTill, key, value); }

// The two fixtures mark the ends of the range, every key given and the required ones alone, and
// both must come back character for character. ASSERT_TRUE stands before each dereference because
// it leaves the test at once: a failed read prints its error and no missing value is touched.
TEST(TillTest, FullAndMinimalTillsReadAndWriteBackAsTheyCame) {
  auto full = read_both<Till>(kFullTill);
  ASSERT_TRUE(full) << full.error().display();
  EXPECT_EQ(full->status, TillStatus::closed);
  EXPECT_EQ(full->verification, TillVerification::server);
  // The fixture gives flagged_at as null, and that is not the same state as a key left out:
  // compare is_absent() on the minimal till below.
  EXPECT_TRUE(full->flagged_at.is_null());
  // +03:00 is kept as 10800 seconds beside the time. If the time were folded into UTC on reading,
  // the text written back could not show 09:15 with its offset again.
  EXPECT_EQ(full->opened_at.offset_seconds, 3 * 3600);
  EXPECT_EQ(json::to_json(*full), kFullTill);

  auto minimal = read_both<Till>(kMinimalTill);
  ASSERT_TRUE(minimal) << minimal.error().display();
  EXPECT_TRUE(minimal->closed_at.is_absent());
  EXPECT_EQ(json::to_json(*minimal), kMinimalTill);  // exactly the eleven keys

  // A null closed_at stays null, written back as null; an absent one stays out.
  auto closed_null = read_both<Till>(till_with("closed_at", "null"));
  ASSERT_TRUE(closed_null);
  EXPECT_TRUE(closed_null->closed_at.is_null());
  // closed_at has index 3 and disagreement_count index 10. The optional keys between them are
  // absent in this till and write nothing, so the two become neighbours in the text.
  EXPECT_NE(json::to_json(*closed_null).find(R"("closed_at":null,"disagreement_count")"), std::string::npos);
  // Equality tells null from absent. closed_at is the one field in which these two tills differ.
  EXPECT_NE(*closed_null, *minimal);

  // The array form of the 34 values reads like the object.
  auto array = read_both<Till>(array_form<Till>(kFullTill));
  ASSERT_TRUE(array) << array.error().display();
  EXPECT_EQ(*array, *full);
}

// Different spellings are accepted on reading, but one form is written. A record that came in
// another spelling therefore does not match its source text, though its value is the same.
TEST(TillTest, TimesKeepTheirOffsetAndZeroIsWrittenZ) {
  // A fraction of one digit is written with three, .5 as .500, and a zero offset as Z.
  auto t = read_both<Till>(till_with("opened_at", R"("2025-03-01T09:15:00.5Z")"));
  ASSERT_TRUE(t);
  EXPECT_NE(json::to_json(*t).find(R"("opened_at":"2025-03-01T09:15:00.500Z")"), std::string::npos);
  // A space between date and time is read, and T is written in its place. The hour stays 12
  // because the offset is kept, not applied.
  t = read_both<Till>(till_with("opened_at", R"("2025-03-01 12:15:00+03:00")"));
  ASSERT_TRUE(t);
  EXPECT_NE(json::to_json(*t).find(R"("opened_at":"2025-03-01T12:15:00+03:00")"), std::string::npos);
  // The id ends in a capital A here. Hex digits of an id are read in either case and written in
  // lower case.
  t = read_both<Till>(till_with("branch_id", R"("11111111-1111-4111-8111-11111111111A")"));
  ASSERT_TRUE(t);
  EXPECT_NE(json::to_json(*t).find(R"("branch_id":"11111111-1111-4111-8111-11111111111a")"), std::string::npos);
}

// The length in an array error is not always the count given. Optional positions past the end are
// passed over, and the first required one that is missing gives the number. With 1 element,
// positions 1 to 9 are optional and disagreement_count at 10 is required, so the error says 10.
// With 10 elements it is the same field, and with 33 only verification at index 33 is left.
TEST(TillTest, RefusesWhatTheRecordDoesNotAllow) {
  // Numbers are not converted: 2147483648 is one above the i32 maximum, 1.0 is refused although it
  // is whole, and "1250" stays a string. Variant names are matched with their case, so `Closed` is
  // unknown. An empty message means that only the refusal is checked.
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {till_with("status", R"("Closed")"), "unknown variant `Closed`, expected one of `open`, `closed`, `force_closed`"},
      {till_with("status", R"("reopened")"),
       "unknown variant `reopened`, expected one of `open`, `closed`, `force_closed`"},
      {till_with("verification", R"("offline")"),
       "unknown variant `offline`, expected one of `server`, `lan`, `unverified`, `legacy`"},
      {till_with("verification", "null"), "invalid type: null, expected string or map"},
      {till_with("opening_cash", "2147483648"), "invalid value: integer `2147483648`, expected i32"},
      {till_with("opening_cash", "1.0"), "invalid type: floating point `1.0`, expected i32"},
      {till_with("opening_cash", R"("1250")"), "invalid type: string \"1250\", expected i32"},
      {till_with("id", "null"), "invalid type: null, expected a formatted UUID string"},
      {till_with("closed_at", R"("2025-03-01T21:00:00")"), ""},  // no offset: the parser's reason
      {"{}", "missing field `branch_id`"},
      {"null", "invalid type: null, expected struct Till"},
      {"[]", "invalid length 0, expected struct Till with 34 elements"},
      {array_form<Till>(kFullTill, 1), "invalid length 10, expected struct Till with 34 elements"},
      {array_form<Till>(kFullTill, 10), "invalid length 10, expected struct Till with 34 elements"},
      {array_form<Till>(kFullTill, 33), "invalid length 33, expected struct Till with 34 elements"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto t = read_both<Till>(c.text);
    ASSERT_FALSE(t);
    if (!c.message.empty()) {
      EXPECT_EQ(t.error().message, c.message);
    }
  }
  // Missing keys are named in table order: without id and teller_name, id.
  json::Value v = *json::parse(kMinimalTill);
  // The keys are erased from the parsed value, so the text made from it is still well formed. id
  // has index 17 and teller_name 31, so id is the one reported.
  v.as_object()->erase("id");
  v.as_object()->erase("teller_name");
  EXPECT_EQ(failure(read_both<Till>(json::to_string(v))), "missing field `id`");

  // The same number that opening_cash refuses is fine here, because disagreement_count is wider
  // than 32 bits.
  auto big = read_both<Till>(till_with("disagreement_count", "2147483648"));
  ASSERT_TRUE(big);
  EXPECT_EQ(big->disagreement_count, 2147483648);
  // A variant may also come as a map with its name as the one key and null as the value. This is
  // why the error for a null verification says "string or map".
  EXPECT_TRUE(read_both<Till>(till_with("status", R"({"force_closed":null})")));
  EXPECT_TRUE(read_both<Till>(till_with("spot_views", R"({"nested":[1,{"x":[]}]})")));  // unknown key skipped
  // Counted from 1, the second key closes at column 49 and column 50 is the colon after it. The
  // repeat is refused before its value is looked at, or "x" would have been reported as a bad id.
  // The place in the text is part of display(), while the other checks compare the bare message.
  EXPECT_EQ(json::from_json<Till>(R"({"id":"55555555-5555-4555-8555-555555555555","id":"x"})").error().display(),
            "duplicate field `id` at line 1 column 50");
}

// Array reading, key order and the numbers in length errors all rest on these indices, so moving a
// field in the record changes them. An unknown key gives 34, the field count, which is one past
// the last valid index. The match is exact: another case, a trailing space or an empty key finds
// nothing, and held_orders_left_open is not confused with the longer key that begins with it.
TEST(TillTest, KeyMatcherIndicesAreTheDeclarationOrder) {
  EXPECT_EQ(json::field_index<Till>("branch_id"), 0u);
  EXPECT_EQ(json::field_index<Till>("held_orders_left_open"), 15u);
  EXPECT_EQ(json::field_index<Till>("held_orders_left_open_total"), 16u);
  EXPECT_EQ(json::field_index<Till>("verification"), 33u);
  EXPECT_EQ(json::field_index<Till>("Verification"), 34u);
  EXPECT_EQ(json::field_index<Till>(""), 34u);
  EXPECT_EQ(json::field_index<Till>("status "), 34u);
}

TEST(PaginatedTillsTest, ReadsAPageOfTills) {
  auto page = read_both<PaginatedTills>(R"({"data":[)" + kMinimalTill + "," + kFullTill +
                                        R"(],"page":1,"per_page":50,"total":2,"total_pages":1})");
  ASSERT_TRUE(page) << page.error().display();
  // The size is asserted first because the next check indexes the second element.
  ASSERT_EQ(page->data.size(), 2u);
  EXPECT_EQ(page->data[1].teller_name, "Mona");
  // An empty page is not refused for its empty list. The error is about total_pages, the one key
  // left out.
  EXPECT_EQ(failure(read_both<PaginatedTills>(R"({"data":[],"page":1,"per_page":50,"total":0})")),
            "missing field `total_pages`");
  // An error inside one till fails the whole page, and its message comes out unchanged, with no
  // mention of the list or the element.
  EXPECT_EQ(failure(read_both<PaginatedTills>(R"({"data":[)" + till_with("opening_cash", "2147483648") +
                                              R"(],"page":1,"per_page":50,"total":1,"total_pages":1})")),
            "invalid value: integer `2147483648`, expected i32");
}

// ---- till brief ----

const std::string kBrief =
    R"({"branch_id":"11111111-1111-4111-8111-111111111111","id":"55555555-5555-4555-8555-555555555555",)"
    R"("opened_at":"2025-03-01T09:15:00+02:00","opened_while_another_open":true,"status":"open",)"
    R"("teller_id":"44444444-4444-4444-8444-444444444444","teller_name":"Mona","verification":"lan"})";

// The same record is read alone, as an optional and in a list. Null has a meaning for the optional
// forms only: a bare list refuses it.
TEST(TillBriefTest, ReadsInEveryShapeTheRepliesUse) {
  auto brief = read_both<TillBrief>(kBrief);
  ASSERT_TRUE(brief) << brief.error().display();
  EXPECT_TRUE(brief->device_id.is_absent());
  EXPECT_EQ(brief->verification, TillVerification::lan);
  EXPECT_EQ(brief->opened_at.offset_seconds, 2 * 3600);

  // Position 1 is just after the opening brace, so the new keys go in front of the old ones. "x"
  // is no date, so reading it as a time would fail, which shows that the foreign key is skipped
  // without a look at its value.
  std::string with_device = kBrief;
  with_device.insert(1, R"("device_id":null,"closed_at":"x",)");  // closed_at is not the brief's
  auto nulled = read_both<TillBrief>(with_device);
  ASSERT_TRUE(nulled) << nulled.error().display();
  EXPECT_TRUE(nulled->device_id.is_null());

  // There are two layers here: value() opens the result of the read, and what is inside is the
  // optional, which is empty for null.
  EXPECT_EQ(read_both<std::optional<TillBrief>>("null").value(), std::nullopt);
  EXPECT_EQ(read_both<std::vector<TillBrief>>("[]").value(), std::vector<TillBrief>{});
  EXPECT_EQ(failure(read_both<std::vector<TillBrief>>("null")), "invalid type: null, expected a sequence");
  EXPECT_EQ(read_both<std::optional<std::vector<TillBrief>>>("null").value(), std::nullopt);

  // The line without teller_id is placed between two good ones below. One bad element refuses the
  // list, so no shortened list is returned.
  json::Value no_teller_value = *json::parse(kBrief);
  no_teller_value.as_object()->erase("teller_id");
  const std::string no_teller = json::to_string(no_teller_value);
  EXPECT_EQ(failure(read_both<std::vector<TillBrief>>("[" + kBrief + "," + no_teller + "," + kBrief + "]")),
            "missing field `teller_id`");

  // After branch_id come three optional positions, and id at index 4 is required. With 1, 2, 3 or
  // 4 elements id is the first required one missing, so the error says 4 each time. The empty
  // array below lacks branch_id itself and says 0.
  for (std::size_t n = 1; n <= 4; ++n) {
    EXPECT_EQ(failure(read_both<TillBrief>(array_form<TillBrief>(kBrief, n))),
              "invalid length 4, expected struct TillBrief with 11 elements");
  }
  EXPECT_EQ(failure(read_both<TillBrief>("[]")), "invalid length 0, expected struct TillBrief with 11 elements");
  // The search includes both quotes, six characters in all, so it finds the status value and not
  // the start of "opened_at" or "opened_while_another_open".
  std::string forced = kBrief;
  forced.replace(forced.find(R"("open")"), 6, R"("force_closed")");
  EXPECT_EQ(read_both<TillBrief>(forced)->status, TillStatus::force_closed);
}

// ---- till report lines ----

const std::string kTillLine =
    R"({"changed_after_close":false,"current_system_total":10500,"declared_amount":10450,"is_cash":true,)"
    R"("method":"cash","note":null,"order_count":12,"payment_method_id":"99999999-9999-4999-8999-999999999999",)"
    R"("reconciled_at":"2025-03-01T21:00:00Z","reconciled_by":"44444444-4444-4444-8444-444444444444",)"
    R"("status":"disagreed","system_total":10500})";

// Eight of the twelve keys. declared_amount, note, payment_method_id and reconciled_by are left
// out to be read as absent, and current_system_total holds the lowest i32 value.
const std::string kRequiredTillLine =
    R"({"changed_after_close":true,"current_system_total":-2147483648,"is_cash":false,"method":"card",)"
    R"("order_count":3,"reconciled_at":"2025-03-01T21:00:00+02:00","status":"checked","system_total":900})";

// One list mixes the object form, the required keys alone and the array form of the first line.
// Elements need not share a form, and the first and the third must come out equal.
TEST(TillReconciliationLineTest, BothRoadsReadTheSameLines) {
  auto lines = read_both<std::vector<TillReconciliationLine>>("[" + kTillLine + "," + kRequiredTillLine + "," +
                                                              array_form<TillReconciliationLine>(kTillLine) + "]");
  ASSERT_TRUE(lines) << lines.error().display();
  ASSERT_EQ(lines->size(), 3u);
  EXPECT_EQ((*lines)[0], (*lines)[2]);
  EXPECT_TRUE((*lines)[0].note.is_null());
  EXPECT_TRUE((*lines)[1].declared_amount.is_absent());
  // Written as a difference because 2147483648 does not fit a 32-bit int. With a plain minus in
  // front, the literal would already have a wider type.
  EXPECT_EQ((*lines)[1].current_system_total, -2147483647 - 1);
  // Written back: absent left out, null kept.
  EXPECT_EQ(json::to_json(*lines).substr(0, kTillLine.size() + 1), "[" + kTillLine);
  EXPECT_EQ(json::to_json((*lines)[1]), kRequiredTillLine);

  // The four optional keys are now present as null. The line must differ from the one that lacks
  // them, although no value was added.
  std::string nulls = kRequiredTillLine;
  nulls.insert(1, R"("declared_amount":null,"note":null,"payment_method_id":null,"reconciled_by":null,)");
  auto nulled = read_both<TillReconciliationLine>(nulls);
  ASSERT_TRUE(nulled);
  EXPECT_TRUE(nulled->declared_amount.is_null());
  EXPECT_NE(*nulled, (*lines)[1]);
}

// A wrong value is reported as soon as it is met, before missing keys are looked for. This is why
// objects with one key are enough for the number and status cases, while the empty object names
// changed_after_close.
TEST(TillReconciliationLineTest, RefusesLinesAsBothRoadsAgree) {
  const std::string with_null_time = R"({"changed_after_close":true,"current_system_total":1,"is_cash":false,)"
                                     R"("method":"card","order_count":3,"reconciled_at":null,"status":"checked",)"
                                     R"("system_total":900})";
  // The array cases follow the declaration order: 11 elements lack system_total at index 11, and 3
  // elements lack is_cash at index 3. With 2 elements the next field, declared_amount at index 2,
  // is optional and passed over, so the error says 3 again. A null status asks for "a string", not
  // for a variant as in Till.
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {"null", "invalid type: null, expected a sequence"},
      {"[1]", "invalid type: integer `1`, expected struct TillReconciliationLine"},
      {"[" + with_null_time + "]", "invalid type: null, expected an RFC 3339 formatted date and time string"},
      {R"([{"declared_amount":2147483648}])", "invalid value: integer `2147483648`, expected i32"},
      {R"([{"order_count":1.5}])", "invalid type: floating point `1.5`, expected i32"},
      {R"([{"status":null}])", "invalid type: null, expected a string"},
      {"[{}]", "missing field `changed_after_close`"},
      {"[" + array_form<TillReconciliationLine>(kTillLine, 11) + "]",
       "invalid length 11, expected struct TillReconciliationLine with 12 elements"},
      {"[" + array_form<TillReconciliationLine>(kTillLine, 3) + "]",
       "invalid length 3, expected struct TillReconciliationLine with 12 elements"},
      {"[" + array_form<TillReconciliationLine>(kTillLine, 2) + "]",
       "invalid length 3, expected struct TillReconciliationLine with 12 elements"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(failure(read_both<std::vector<TillReconciliationLine>>(c.text)), c.message);
  }
}

const std::string kMovement =
    R"({"amount":-200,"corrects_id":null,"corrects_kind":null,"created_at":"2025-03-01T10:00:00+02:00",)"
    R"("id":"66666666-6666-4666-8666-666666666666","kind":"pay_out","moved_by_name":"Mona","note":"milk"})";

// The two optional corrects_ fields are checked as null in one row and as absent in the other.
// Each row is written back as its own text, so neither state turns into the other.
TEST(CashMovementSummaryRowTest, KeepsNullApartAndWritesTimesBackAsRead) {
  auto row = read_both<CashMovementSummaryRow>(kMovement);
  ASSERT_TRUE(row) << row.error().display();
  EXPECT_TRUE(row->corrects_kind.is_null());
  EXPECT_EQ(json::to_json(*row), kMovement);  // +02:00 written as +02:00

  // The note is an empty string, which is a value and is written back as "".
  const std::string bare = R"({"amount":300,"created_at":"2025-03-01T08:00:00Z",)"
                           R"("id":"66666666-6666-4666-8666-666666666667","kind":"float_top_up",)"
                           R"("moved_by_name":"Mona","note":""})";
  auto other = read_both<CashMovementSummaryRow>(bare);
  ASSERT_TRUE(other);
  EXPECT_TRUE(other->corrects_kind.is_absent());
  EXPECT_EQ(json::to_json(*other), bare);  // no corrects_* keys, "Z" kept

  // One element fills amount. corrects_id and corrects_kind at 1 and 2 may be missing, created_at
  // at 3 may not, hence the length 3.
  EXPECT_EQ(failure(read_both<CashMovementSummaryRow>("[-200]")),
            "invalid length 3, expected struct CashMovementSummaryRow with 8 elements");
  EXPECT_EQ(failure(read_both<CashMovementSummaryRow>(R"({"amount":2147483648})")),
            "invalid value: integer `2147483648`, expected i32");
  // The replaced piece is six characters with its quotes, so null goes in as a bare JSON word and
  // not as a string.
  std::string no_name = kMovement;
  no_name.replace(no_name.find(R"("Mona")"), 6, "null");
  EXPECT_EQ(failure(read_both<CashMovementSummaryRow>(no_name)), "invalid type: null, expected a string");
}

// No member is required, so an empty object and an empty array are both good and give the same
// range, which is written as an object in either case.
TEST(OrderNumberRangeTest, EveryMemberKeepsItsThreeStates) {
  // The expected text can differ from the input. Keys given as last, first, device_code are
  // written in declaration order, and the array ["T1",12] becomes an object without last, because
  // a position not given counts as absent and not as null.
  struct Case {
    const char* text;
    OrderNumberRange want;
    const char* written;
  } cases[] = {
      {"{}", {}, "{}"},
      {"[]", {}, "{}"},
      {"[null,null,null]",
       {json::Maybe<std::string>::null(), json::Maybe<std::int32_t>::null(), json::Maybe<std::int32_t>::null()},
       R"({"device_code":null,"first":null,"last":null})"},
      {R"({"first":null})", {{}, json::Maybe<std::int32_t>::null(), {}}, R"({"first":null})"},
      {R"({"last":57,"first":-1,"device_code":"T1"})", {std::string("T1"), -1, 57},
       R"({"device_code":"T1","first":-1,"last":57})"},
      {R"(["T1",12])", {std::string("T1"), 12, {}}, R"({"device_code":"T1","first":12})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto r = read_both<OrderNumberRange>(c.text);
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_EQ(*r, c.want);
    EXPECT_EQ(json::to_json(*r), c.written);
  }
  EXPECT_EQ(failure(read_both<OrderNumberRange>(R"({"last":2147483648})")),
            "invalid value: integer `2147483648`, expected i32");
  EXPECT_EQ(failure(read_both<OrderNumberRange>(R"({"device_code":5})")),
            "invalid type: integer `5`, expected a string");
  // Null is refused for the range as a whole, even though each member accepts it.
  EXPECT_EQ(failure(read_both<OrderNumberRange>("null")), "invalid type: null, expected struct OrderNumberRange");
  // Too many elements is where the two readers differ, so each is called by itself. The text
  // reader stops after the third value and finds more characters where the array should end. The
  // value reader already knows the size and reports 4.
  EXPECT_EQ(failure(json::from_json<OrderNumberRange>("[null,null,null,null]")), "trailing characters");
  EXPECT_EQ(failure(json::from_value<OrderNumberRange>(*json::parse("[null,null,null,null]"))),
            "invalid length 4, expected fewer elements in array");
}

const std::string kSpotView =
    R"({"approval_id":null,"approved_by":"88888888-8888-4888-8888-888888888888","approved_by_name":"Karim",)"
    R"("branch_id":"11111111-1111-4111-8111-111111111111","created_at":"2025-03-01T12:00:00Z",)"
    R"("device_id":"77777777-7777-4777-8777-777777777777","id":"aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa",)"
    R"("printed":true,"printed_at":"2025-03-01T12:01:00.250Z","till_id":"55555555-5555-4555-8555-555555555555",)"
    R"("viewed_at":"2025-03-01T12:00:00Z","viewed_by":"44444444-4444-4444-8444-444444444444",)"
    R"("viewed_by_name":"Mona"})";

// The first three fields are optional and branch_id at index 3 is required. The same field is
// therefore behind the length 3 for an empty array and the missing key for an empty object.
TEST(TillSpotViewTest, ReadsBothFormsAndRefusesShortArrays) {
  auto view = read_both<TillSpotView>(kSpotView);
  ASSERT_TRUE(view) << view.error().display();
  EXPECT_TRUE(view->approval_id.is_null());
  EXPECT_EQ(json::to_json(*view), kSpotView);
  EXPECT_EQ(*read_both<TillSpotView>(array_form<TillSpotView>(kSpotView)), *view);
  EXPECT_EQ(failure(read_both<TillSpotView>("[]")), "invalid length 3, expected struct TillSpotView with 13 elements");
  // size() - 1 is the place of the closing bracket, so the extra null becomes a fourteenth element
  // and the text is still a well-formed array.
  std::string fourteen = array_form<TillSpotView>(kSpotView);
  fourteen.insert(fourteen.size() - 1, ",null");
  EXPECT_EQ(failure(json::from_json<TillSpotView>(fourteen)), "trailing characters");
  EXPECT_EQ(failure(read_both<TillSpotView>("{}")), "missing field `branch_id`");
  EXPECT_EQ(failure(read_both<TillSpotView>(R"({"printed":null})")), "invalid type: null, expected a boolean");
  // Null inside a list is not skipped: it is handed to the element type, which refuses it under
  // its own name.
  EXPECT_EQ(failure(read_both<std::vector<TillSpotView>>("[null]")),
            "invalid type: null, expected struct TillSpotView");
}

// ---- till report ----

const std::string kReport =
    R"({"cash_adjustments":0,"cash_in_refunded_sales":0,"cash_movements":[)" + kMovement +
    R"(],"cash_movements_in":2000,"cash_movements_net":1800,"cash_movements_out":200,"cash_tips":50,)"
    R"("expected_cash":10500,"net_payments":21000,"non_cash_tips":25,)"
    R"("payment_summary":[{"is_cash":true,"order_count":12,"payment_method":"cash","total":2147483648}],)"
    R"("printed_at":"2025-03-01T21:05:00+02:00","refunds_issued_amount":300,"refunds_issued_cash":300,)"
    R"("refunds_issued_count":1,"refunds_issued_service_charge":0,"refunds_issued_tax":37,"safe_drops":0,)"
    R"("service_charge_waived_amount":0,"service_charge_waived_count":0,"spot_views":[)" +
    kSpotView +
    R"(],"staff_drinks_count":3,"staff_drinks_overspent_count":0,"standard_float":5000,"suggested_safe_drop":0,)"
    R"("timezone":"Africa/Cairo","total_payments":21300,"total_service_charge":0,"total_tax":2600,"total_tips":75,)"
    R"("voided_amount":0,"as_of_seq":120,"held_orders_left_open":null,"held_orders_left_open_total":0,)"
    R"("old_bills_at_close":0,"open_bills_at_close":2,"order_number_range":{"device_code":"T1","first":12,"last":57},)"
    R"("reconciliation":[)" +
    kTillLine + R"(],"till":)" + kFullTill + "}";

// `kReport` with `key` set to the JSON text `value` (null to remove the key).
std::string report_with(std::string_view key, const char* value) { return test::with_member(kReport, key, value); }

// The report's declared order is not alphabetical: as_of_seq and the fields after it come behind
// voided_amount. The fixture follows that order, or the text comparison below would fail on equal
// values.
TEST(TillReportResponseTest, TheCacheTextIsTheDeclaredOrderAndReadsBackEqual) {
  auto report = read_both<TillReportResponse>(kReport);
  ASSERT_TRUE(report) << report.error().display();
  // One above the i32 maximum, so a total held in 32 bits would not pass.
  EXPECT_EQ(report->payment_summary[0].total, 2147483648);
  EXPECT_TRUE(report->held_orders_left_open.is_null());
  EXPECT_EQ(report->till.status, TillStatus::closed);
  // Every key given: the cache text is the reply itself.
  EXPECT_EQ(json::to_json(*report), kReport);
  EXPECT_EQ(*read_both<TillReportResponse>(array_form<TillReportResponse>(kReport)), *report);

  // Empty optional fields are left out, absent three-state ones too, null ones written as null;
  // an empty list stays [] and an empty spot view list is not the same as none.
  TillReportResponse sparse = *report;
  // The fields reset here have two states. For them null and a missing key read the same, and an
  // empty one is left out of the text, so a null that came in is not written back.
  sparse.cash_in_refunded_sales.reset();
  sparse.total_tax.reset();
  sparse.spot_views.reset();
  sparse.timezone.reset();
  sparse.as_of_seq.reset();
  // This field has three states, and the empty braces make it absent. held_orders_left_open keeps
  // the null it was read with, so the written text shows both states.
  sparse.open_bills_at_close = {};
  sparse.cash_movements.clear();
  const std::string text = json::to_json(sparse);
  EXPECT_EQ(text.find("cash_in_refunded_sales"), std::string::npos);
  EXPECT_EQ(text.find("spot_views"), std::string::npos);
  EXPECT_NE(text.find(R"("cash_movements":[],)"), std::string::npos);
  // The long piece shows the gaps by what stands side by side: as_of_seq would come between
  // voided_amount and held_orders_left_open, and open_bills_at_close before order_number_range.
  EXPECT_NE(text.find(R"("voided_amount":0,"held_orders_left_open":null,"held_orders_left_open_total":0,)"
                      R"("old_bills_at_close":0,"order_number_range")"),
            std::string::npos);  // open_bills_at_close left out
  // The text with gaps must read back to an equal record. That holds because a key left out by an
  // empty field is read as that same empty state.
  auto back = read_both<TillReportResponse>(text);
  ASSERT_TRUE(back) << back.error().display();
  EXPECT_EQ(*back, sparse);

  // spot_views tells none from an empty list. Null gives no value, while [] in the next check
  // gives a list with no elements, and a change that merged the two would fail here.
  auto no_spots = read_both<TillReportResponse>(report_with("spot_views", "null"));
  ASSERT_TRUE(no_spots);
  EXPECT_EQ(no_spots->spot_views, std::nullopt);
  EXPECT_EQ(read_both<TillReportResponse>(report_with("spot_views", "[]"))->spot_views,
            std::optional<std::vector<TillSpotView>>(std::vector<TillSpotView>{}));
  EXPECT_EQ(read_both<TillReportResponse>(report_with("total_tax", "null"))->total_tax, std::nullopt);
}

// Unlike total_tax above, cash_tips does not accept null. The amounts here are i64 and the two
// counters tested i32, but both kinds refuse fractions, and quoted digits are refused as well.
TEST(TillReportResponseTest, RefusesWhatTheRecordDoesNotAllow) {
  const std::string wrong_length = ", expected struct TillReportResponse with 39 elements";
  // An empty message again asks for the refusal alone. The errors of a nested till or payment line
  // come out as they are, without the name of the outer field. The pointer taken from till_with
  // stays valid for the call because the temporary string lives to the end of the full expression.
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {"{}", "missing field `cash_adjustments`"},
      {"5", "invalid type: integer `5`, expected struct TillReportResponse"},
      {report_with("cash_tips", "null"), "invalid type: null, expected i64"},
      {report_with("expected_cash", "1500.0"), "invalid type: floating point `1500.0`, expected i64"},
      {report_with("expected_cash", R"("1500")"), "invalid type: string \"1500\", expected i64"},
      {report_with("open_bills_at_close", "2147483648"), "invalid value: integer `2147483648`, expected i32"},
      {report_with("held_orders_left_open_total", "2147483648"), "invalid value: integer `2147483648`, expected i32"},
      {report_with("cash_movements", "null"), "invalid type: null, expected a sequence"},
      {report_with("payment_summary", "null"), "invalid type: null, expected a sequence"},
      {report_with("till", "null"), "invalid type: null, expected struct Till"},
      {report_with("order_number_range", "null"), "invalid type: null, expected struct OrderNumberRange"},
      {report_with("till", nullptr), "missing field `till`"},
      {report_with("printed_at", R"("2025-03-01T21:05:00")"), ""},
      {report_with("payment_summary", R"([{"order_count":1,"payment_method":"cash","total":1}])"),
       "missing field `is_cash`"},
      {report_with("till", till_with("verification", R"("offline")").c_str()),
       "unknown variant `offline`, expected one of `server`, `lan`, `unverified`, `legacy`"},
      {array_form<TillReportResponse>(kReport, 10), "invalid length 10" + wrong_length},
  };
  for (const auto& c : cases) {
    // The report texts are long, so the trace shows the first 80 characters only.
    SCOPED_TRACE(c.text.substr(0, 80));
    auto r = read_both<TillReportResponse>(c.text);
    ASSERT_FALSE(r);
    if (!c.message.empty()) {
      EXPECT_EQ(r.error().message, c.message);
    }
  }
  // Indices 32 to 35 are optional and order_number_range at 36 is required. Arrays of 32 to 36
  // elements therefore all fail at the same field, and the error says 36 whatever the length was.
  for (std::size_t n = 32; n <= 36; ++n) {
    EXPECT_EQ(failure(read_both<TillReportResponse>(array_form<TillReportResponse>(kReport, n))),
              "invalid length 36" + wrong_length);
  }
  // A fortieth element and stray text after the object give the same message from the text reader.
  // White space after the object is allowed, as the newline case below shows.
  std::string forty = array_form<TillReportResponse>(kReport);
  forty.insert(forty.size() - 1, ",0");
  EXPECT_EQ(failure(json::from_json<TillReportResponse>(forty)), "trailing characters");
  EXPECT_EQ(failure(json::from_json<TillReportResponse>(kReport + " x")), "trailing characters");
  EXPECT_TRUE(json::from_json<TillReportResponse>(kReport + " \n"));
  // The lowest i32 value is accepted. Counters are limited by their width here, not by their sign.
  auto nulls = read_both<TillReportResponse>(report_with("old_bills_at_close", "-2147483648"));
  ASSERT_TRUE(nulls);
  EXPECT_EQ(nulls->old_bills_at_close, json::Maybe<std::int32_t>(-2147483647 - 1));
}

// ---- close answer ----

TEST(CloseTillResponseTest, KeepsTheWarningsThreeStatesThroughTheStoredText) {
  // The amount is -1 on purpose: a negative amount is read and written like others.
  const std::string warning =
      R"({"is_last_open_till":true,"open_bills_amount":-1,"open_bills_count":2,"seated_tables_count":1})";
  // The closing part is shared by the cases, so they differ in nothing but the warning in front of
  // it.
  const std::string tail = R"("reconciliation":[)" + kTillLine + R"(],"till":)" + kFullTill + "}";
  // Both flags false means that the warning holds a value. The text serves as input and as
  // expected output, so an absent warning must not come back as null, nor a null one vanish.
  struct Case {
    std::string text;
    bool absent, null;
  } cases[] = {
      {"{" + tail, true, false},
      {R"({"last_till_warning":null,)" + tail, false, true},
      {R"({"last_till_warning":)" + warning + "," + tail, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 60));
    auto answer = read_both<CloseTillResponse>(c.text);
    ASSERT_TRUE(answer) << answer.error().display();
    EXPECT_EQ(answer->last_till_warning.is_absent(), c.absent);
    EXPECT_EQ(answer->last_till_warning.is_null(), c.null);
    EXPECT_EQ(json::to_json(*answer), c.text);  // the kept text is the answer as read
  }
  // An empty reconciliation list is a valid answer, whereas leaving the key out, as in the next
  // check, is an error.
  auto empty_lines = read_both<CloseTillResponse>(R"({"reconciliation":[],"till":)" + kMinimalTill + "}");
  ASSERT_TRUE(empty_lines);
  EXPECT_TRUE(empty_lines->reconciliation.empty());

  EXPECT_EQ(failure(read_both<CloseTillResponse>(R"({"till":)" + kMinimalTill + "}")),
            "missing field `reconciliation`");
  EXPECT_EQ(failure(read_both<CloseTillResponse>("{}")), "missing field `reconciliation`");
  // last_till_warning at index 0 may be missing, so the first required position is reconciliation
  // at 1.
  EXPECT_EQ(failure(read_both<CloseTillResponse>("[]")),
            "invalid length 1, expected struct CloseTillResponse with 3 elements");
  // The warning may be absent or null, but once it is an object its own required keys apply, and
  // the error names the inner key.
  EXPECT_EQ(failure(read_both<CloseTillResponse>(
                R"({"last_till_warning":{"is_last_open_till":false,"open_bills_amount":0},)" + tail)),
            "missing field `open_bills_count`");
  // One above the i64 maximum. The warning and the rest of the answer are complete, so the range
  // of the number is the one reason to refuse.
  EXPECT_EQ(failure(read_both<CloseTillResponse>(
                R"({"last_till_warning":{"is_last_open_till":false,"open_bills_amount":9223372036854775808,)"
                R"("open_bills_count":0,"seated_tables_count":0},)" +
                tail)),
            "invalid value: integer `9223372036854775808`, expected i64");
}

TEST(LastTillWarningTest, ReadsBothForms) {
  auto w = read_both<std::optional<LastTillWarning>>(R"([false,9223372036854775807,0,0])");
  // Two checks in one: w says that the read worked, *w that the optional holds a warning. Both are
  // needed before the double dereference below.
  ASSERT_TRUE(w && *w);
  EXPECT_EQ((*w)->open_bills_amount, 9223372036854775807);
  EXPECT_EQ(read_both<std::optional<LastTillWarning>>("null").value(), std::nullopt);
  EXPECT_EQ(failure(read_both<LastTillWarning>("[false,1,2]")),
            "invalid length 3, expected struct LastTillWarning with 4 elements");
  // The null is reported although two other keys are missing too, since a wrong value is met
  // before the missing keys are counted.
  EXPECT_EQ(failure(read_both<LastTillWarning>(R"({"seated_tables_count":0,"is_last_open_till":null})")),
            "invalid type: null, expected a boolean");
}

// ---- open-bills notice ----

TEST(OpenBillsNoticeTest, TheTwoTimesAreOptionalEvenInTheArrayForm) {
  // oldest_opened_at stands in the middle at index 2 and since at the end at index 6, so short
  // arrays treat them differently.
  const std::string notice = R"({"old_bill_hours":4,"old_bills_count":1,"oldest_opened_at":"2025-03-01T08:00:00Z",)"
                             R"("open_bills_amount":2147483648,"open_bills_count":3,"seated_tables_count":2,)"
                             R"("since":"2025-03-01T07:00:00+02:00"})";
  auto full = read_both<OpenBillsNotice>(notice);
  ASSERT_TRUE(full) << full.error().display();
  EXPECT_EQ(full->open_bills_amount, 2147483648);
  EXPECT_EQ(json::to_json(*full), notice);

  // The five required keys. The two times are left out, and the text written back must not gain
  // them as null.
  const std::string required = R"({"old_bill_hours":4,"old_bills_count":1,"open_bills_amount":0,)"
                               R"("open_bills_count":3,"seated_tables_count":2})";
  auto bare = read_both<OpenBillsNotice>(required);
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->oldest_opened_at, std::nullopt);
  EXPECT_EQ(json::to_json(*bare), required);
  // Null and missing are one state for these two times, so the notices are equal. This is the
  // opposite of the three-state fields of the till.
  std::string nulls = required;
  nulls.insert(1, R"("oldest_opened_at":null,"since":null,)");
  EXPECT_EQ(*read_both<OpenBillsNotice>(nulls), *bare);

  // Six elements lack only since, the last and optional field, so the array is accepted. Five lack
  // seated_tables_count at index 5. Two lack oldest_opened_at, which is passed over, and then
  // open_bills_amount at 3, so that error says 3.
  auto six = read_both<OpenBillsNotice>(array_form<OpenBillsNotice>(notice, 6));
  ASSERT_TRUE(six) << six.error().display();
  EXPECT_EQ(six->since, std::nullopt);
  EXPECT_EQ(six->oldest_opened_at, full->oldest_opened_at);
  const std::string wrong_length = ", expected struct OpenBillsNotice with 7 elements";
  EXPECT_EQ(failure(read_both<OpenBillsNotice>(array_form<OpenBillsNotice>(notice, 5))), "invalid length 5" + wrong_length);
  EXPECT_EQ(failure(read_both<OpenBillsNotice>(array_form<OpenBillsNotice>(notice, 2))), "invalid length 3" + wrong_length);
  EXPECT_EQ(failure(read_both<OpenBillsNotice>("{}")), "missing field `old_bill_hours`");
  EXPECT_EQ(failure(read_both<OpenBillsNotice>(R"({"old_bill_hours":4,"old_bills_count":1,"open_bills_amount":0,)"
                                               R"("open_bills_count":3})")),
            "missing field `seated_tables_count`");
  EXPECT_EQ(failure(read_both<OpenBillsNotice>(R"({"old_bill_hours":2147483648})")),
            "invalid value: integer `2147483648`, expected i32");
  EXPECT_EQ(failure(read_both<OpenBillsNotice>("null")), "invalid type: null, expected struct OpenBillsNotice");
}

}  // namespace
}  // namespace velto::api

namespace velto::api {
namespace {

// An entry without a till is written with "till":null, whether the key was null or missing. The
// empty optional fields of the report are left out instead.
TEST(LoginOpenTillTest, TheSignInWordReadsAndWritesBack) {
  // device_label is null here and must still be null after the trip inside the entry.
  const std::string brief = R"({"branch_id":"11111111-1111-4111-8111-111111111111","device_label":null,)"
                            R"("id":"22222222-2222-4222-8222-222222222222","opened_at":"2024-07-15T08:00:00Z",)"
                            R"("opened_while_another_open":false,"status":"open",)"
                            R"("teller_id":"33333333-3333-4333-8333-333333333333","teller_name":"Mona","verification":"lan"})";
  // `at` is required even when a complete till is given, and giving it twice is refused even when
  // both times are equal.
  struct Case {
    std::string text;
    std::string outcome;  // "ok: " + the entry written back, or the error's start
  } cases[] = {
      {R"({"at":"2024-07-15T08:01:00Z","till":null})", R"(ok: {"at":"2024-07-15T08:01:00Z","till":null})"},
      {R"({"at":"2024-07-15T08:01:00Z"})", R"(ok: {"at":"2024-07-15T08:01:00Z","till":null})"},
      {R"({"at":"2024-07-15T08:01:00Z","till":)" + brief + "}",
       R"(ok: {"at":"2024-07-15T08:01:00Z","till":)" + brief + "}"},
      {R"({"till":null})", "missing field `at`"},
      {R"({"till":)" + brief + "}", "missing field `at`"},
      {R"({"at":"2024-07-15T08:01:00Z","at":"2024-07-15T08:01:00Z"})", "duplicate field `at`"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto read = json::from_json<LoginOpenTill>(c.text);
    // One string holds either result, so a read that succeeds where an error is expected, or the
    // reverse, shows up as a plain text difference.
    const std::string got = read ? "ok: " + json::to_json(*read) : read.error().display();
    // Only the beginning is compared, because display() can add the place in the text after the
    // message. A result shorter than the expected text still fails, since substr then returns it
    // whole.
    EXPECT_EQ(got.substr(0, c.outcome.size()), c.outcome);
  }
}

}  // namespace
}  // namespace velto::api
