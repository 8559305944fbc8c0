/*
 * Pins the JSON form of catch-up bodies in both directions with tables of literal texts. One test
 * writes bodies, compares the exact text and reads it back; another covers the looser inputs the
 * reader accepts; the last checks complete error messages, including a few for the pull change
 * row, which is read through a different entry point. The small helpers that parse and print JSON
 * keep the table rows down to plain text.
 */
#include "core/lansync/sync_body.h"

#include <gtest/gtest.h>

#include "base/json/reader.h"
#include "api/models/sync.h"
#include "base/json/record.h"
#include "base/json/writer.h"

namespace velto::lansync {
namespace {

// Takes the result with value(), so the literals must be well-formed JSON. The failure tables
// exercise the rules for bodies, not the parser's syntax errors.
json::Value j(std::string_view text) { return json::parse(text).value(); }

// Gives the compact text, without spaces or line breaks, so the expected strings must match
// character for character.
std::string written(const SyncBody& body) { return json::to_string(encode_sync_body(body)); }

// Each text serves twice, as the expected output and as the input to decode, so a change to just
// one direction shows up here.
TEST(SyncBody, EveryKindWritesItsMembersInByteOrderAndReadsBackEqual) {
  // The two entries cover both states of replay_op: `plain` has none and must be written as null,
  // `mirrored` has JSON text that must come out as an escaped string, not as a nested object. The
  // negative sent_at_ms shows that the sign survives.
  LogEntry plain{"k", "orders", "order.created", "{}", std::nullopt, "dev-a", -5};
  LogEntry mirrored{"create_order:x", "orders", "order.created", "{}", R"({"op":"create_order"})", "dev-b", 7};
  struct Case {
    SyncBody body;
    const char* text;
  };
  // Bodies are filled in the order the structs declare their members, while the texts are sorted
  // by name. Digest{-3, 0, ...} sets complete_through to -3 and log_count to 0, yet its text
  // begins with "buckets". Rows with empty lists check that these are written as [] and not left
  // out.
  const Case cases[] = {
      {Digest{-3, 0, {"00", "ff"}}, R"({"buckets":["00","ff"],"complete_through":-3,"kind":"digest","log_count":0})"},
      {Have{{0, 31}, {{"a", 1}, {"b", 0}}}, R"({"buckets":[0,31],"keys":[["a",1],["b",0]],"kind":"have"})"},
      {Have{{2}, {}}, R"({"buckets":[2],"keys":[],"kind":"have"})"},
      {Want{{"a", "b"}}, R"({"keys":["a","b"],"kind":"want"})"},
      {Offer{{}}, R"({"entries":[],"kind":"offer"})"},
      {Offer{{plain, mirrored}},
       R"({"entries":[{"data":"{}","event_type":"order.created","key":"k","origin":"dev-a","replay_op":null,)"
       R"("sent_at_ms":-5,"topic":"orders"},{"data":"{}","event_type":"order.created","key":"create_order:x",)"
       R"("origin":"dev-b","replay_op":"{\"op\":\"create_order\"}","sent_at_ms":7,"topic":"orders"}],"kind":"offer"})"},
      {RowsWant{1, 2, 3}, R"({"from":1,"kind":"rows_want","since":2,"until":3})"},
      {Rows{1, 2, 9, {PeerRow{"order", "o", 5, R"({"id":"o"})"}}, {Tombstone{"till", "t", 6}}, 9, true},
       R"({"done":true,"from":1,"kind":"rows","next_since":9,"rows":[{"data":"{\"id\":\"o\"}","id":"o","seq":5,)"
       R"("type":"order"}],"since":2,"tombstones":[{"id":"t","seq":6,"type":"till"}],"until":9})"},
      {Rows{0, 0, 0, {}, {}, 0, false},
       R"({"done":false,"from":0,"kind":"rows","next_since":0,"rows":[],"since":0,"tombstones":[],"until":0})"},
  };
  for (const Case& c : cases) {
    // Adds the row's text to a failure message, since all rows share the same assertion lines.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(written(c.body), c.text);
    auto back = decode_sync_body(j(c.text));
    // Must be an ASSERT: the next line dereferences `back`, which is undefined when it holds an
    // error. A failure here ends the whole test, so later rows don't run.
    ASSERT_TRUE(back.has_value()) << back.error();
    // Variant equality compares the held alternative as well as its members, so a body read back
    // as the wrong kind fails too.
    EXPECT_EQ(*back, c.body);
  }
}

TEST(SyncBody, ReadsMembersInAnyOrderTheArrayFormAndSkipsUnknownMembers) {
  // "kind" comes last here, which works because the decoder looks for it before reading the other
  // members.
  const auto a = decode_sync_body(j(R"({"log_count":1,"buckets":[],"complete_through":4,"kind":"digest"})"));
  ASSERT_TRUE(a.has_value()) << a.error();
  EXPECT_EQ(*a, SyncBody(Digest{4, 1, {}}));
  // The unknown member holds a nested object and array, to show that its contents don't matter.
  EXPECT_EQ(decode_sync_body(j(R"({"kind":"want","note":{"deep":[1,2]},"keys":["k"]})")).value(), SyncBody(Want{{"k"}}));
  // The list of keys is one positional member, so the outer array has two elements whatever the
  // number of keys.
  EXPECT_EQ(decode_sync_body(j(R"(["want",["k1","k2"]])")).value(), SyncBody(Want{{"k1", "k2"}}));
  // A positional row, a row with an extra member, an entry without replay_op.
  const auto rows = decode_sync_body(j(
      R"({"kind":"rows","from":0,"since":0,"until":5,"next_since":5,"done":true,"tombstones":[["t","x",3]],)"
      R"("rows":[["order","o",2,"{}"],{"type":"till","id":"t","seq":3,"data":"{}","extra":1}]})"));
  // Both nested forms may be mixed in one list: the first row is an array, the second an object
  // with an extra member. Beyond a successful read, the test checks just the number of rows.
  ASSERT_TRUE(rows.has_value()) << rows.error();
  EXPECT_EQ(std::get<Rows>(*rows).rows.size(), 2u);
  const auto offer = decode_sync_body(
      j(R"({"kind":"offer","entries":[{"key":"k","topic":"t","event_type":"e","data":"{}","origin":"o","sent_at_ms":1}]})"));
  ASSERT_TRUE(offer.has_value()) << offer.error();
  // An absent replay_op must end up as an empty optional, the same result as the written null in
  // the round-trip test above.
  EXPECT_FALSE(std::get<Offer>(*offer).entries[0].replay_op.has_value());
}

// The read errors of a catch-up body and of a pull change row, one table.
TEST(SyncBody, ReadFailuresNameTheirCause) {
  struct Case {
    const char* text;
    const char* error;
    bool pull_change = false;  // read as the pull's change row instead of a catch-up body
  };
  // Lengths in the messages leave out the leading kind but count all elements of a nested array:
  // ["rows",0,0,0,[],[],0] has seven elements and reports 6, while the row ["order","o",1] reports
  // 3. The entry with "data":{} fails because data is JSON text inside a string, not JSON itself.
  const Case cases[] = {
      {R"(null)", "invalid type: null, expected internally tagged enum SyncBody"},
      {R"(5)", "invalid type: integer `5`, expected internally tagged enum SyncBody"},
      {R"("digest")", "invalid type: string \"digest\", expected internally tagged enum SyncBody"},
      {R"({})", "missing field `kind`"},
      {R"([])", "invalid length 0, expected internally tagged enum SyncBody"},
      {R"({"kind":"want","kind":"want","keys":[]})", "duplicate field `kind`"},
      {R"({"kind":"Digest"})", "unknown variant `Digest`, expected one of `digest`, `have`, `want`, `offer`, `rows_want`, `rows`"},
      {R"({"kind":7})", "invalid type: integer `7`, expected variant identifier"},
      {R"({"kind":"want","keys":[],"keys":[]})", "duplicate field `keys`"},
      {R"({"kind":"rows","from":0,"since":0,"until":0,"rows":[],"tombstones":[],"next_since":0})", "missing field `done`"},
      {R"({"kind":"rows","from":0,"since":0,"until":0,"rows":[],"done":true,"next_since":0})", "missing field `tombstones`"},
      {R"({"kind":"rows_want","from":9223372036854775808,"since":0,"until":0})",
       "invalid type: integer `9223372036854775808`, expected i64"},
      {R"({"kind":"rows_want","from":10.5,"since":0,"until":0})", "invalid type: floating point `10.5`, expected i64"},
      {R"({"kind":"rows_want","from":"1","since":0,"until":0})", "invalid type: string \"1\", expected i64"},
      {R"({"kind":"have","buckets":[256],"keys":[]})", "invalid value: integer `256`, expected u8"},
      {R"({"kind":"have","buckets":[-1],"keys":[]})", "invalid value: integer `-1`, expected u8"},
      {R"({"kind":"have","buckets":[],"keys":[["a"]]})", "invalid length 1, expected a tuple of size 2"},
      {R"({"kind":"have","buckets":[],"keys":[["a",1,2]]})", "invalid length 3, expected a tuple of size 2"},
      {R"({"kind":"have","buckets":[],"keys":[["a","1"]]})", "invalid type: string \"1\", expected i64"},
      {R"(["digest",0,0])", "invalid length 2, expected struct variant SyncBody::Digest with 3 elements"},
      {R"(["have",[]])", "invalid length 1, expected struct variant SyncBody::Have with 2 elements"},
      {R"(["want"])", "invalid length 0, expected struct variant SyncBody::Want with 1 element"},
      {R"(["want",[],[]])", "invalid length 2, expected struct variant SyncBody::Want with 1 element"},
      {R"(["offer"])", "invalid length 0, expected struct variant SyncBody::Offer with 1 element"},
      {R"(["rows_want",1])", "invalid length 1, expected struct variant SyncBody::RowsWant with 3 elements"},
      {R"(["rows",0,0,0,[],[],0])", "invalid length 6, expected struct variant SyncBody::Rows with 7 elements"},
      {R"(["rows",0,0,0,[["order","o",1]],[],0,true])", "invalid length 3, expected struct PeerRow with 4 elements"},
      {R"(["rows",0,0,0,[],[["t","x"]],0,true])", "invalid length 2, expected struct Tombstone with 3 elements"},
      {R"(["rows",0,0,0,[{"type":"order","id":"o","seq":1,"data":{}}],[],0,true])",
       "invalid type: map, expected a string"},
      {R"({"kind":"offer","entries":[{"key":"k","topic":"t","event_type":"e","data":"{}","origin":"o"}]})",
       "missing field `sent_at_ms`"},
      {R"({"kind":"offer","entries":[{"key":"k","key":"k","topic":"t","event_type":"e","data":"{}","origin":"o","sent_at_ms":1}]})",
       "duplicate field `key`"},
      {R"({"id":"1b4e28ba-2fa1-4d3b-a3f5-ef19b5a7633b","op":"upsert","seq":1,"type":"menu_item"})", "missing field `data`", true},
      {R"({"data":1,"data":2,"id":"1b4e28ba-2fa1-4d3b-a3f5-ef19b5a7633b","op":"upsert","seq":1,"type":"t"})",
       "duplicate field `data`", true},
      {R"([null,"1b4e28ba-2fa1-4d3b-a3f5-ef19b5a7633b","delete",1])", "invalid length 4, expected struct PullChange with 5 elements",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Pull rows go through json::from_value, whose error carries the text in `message`;
    // decode_sync_body returns the text itself. The `continue` keeps such a row from also being
    // read as a catch-up body.
    if (c.pull_change) {
      auto r = json::from_value<api::PullChange>(j(c.text));
      ASSERT_FALSE(r.has_value());
      EXPECT_EQ(r.error().message, c.error);
      continue;
    }
    auto r = decode_sync_body(j(c.text));
    // Stops the test before error() is called on a result that holds a value, which std::expected
    // doesn't allow.
    ASSERT_FALSE(r.has_value());
    // Compares the whole message, so any change of wording in the decoder has to be made in this
    // table as well.
    EXPECT_EQ(r.error(), c.error);
  }
}

}  // namespace
}  // namespace velto::lansync
