/*
 * Drives the peer message log of one test terminal on a temporary store, through its own functions
 * or by rows planted with SQL, and reads the result back as query answers, digests or offers. The
 * fixture's helpers lock the store for one call at a time, as the log functions need their caller
 * to hold that lock. Key hashes, buckets and digests are held to a table of fixed vectors, so a
 * change in hashing shows up here. The remaining tests pin identity keys, replacement of line
 * toggles, age and row limits to the millisecond and the row, and the sizes at which offers are
 * cut.
 */
#include "core/lansync/lan_log.h"

#include <gtest/gtest.h>

#include <sstream>

#include "base/json/reader.h"
#include "base/json/writer.h"
#include "core/lansync/lansync_test_fixture.h"
#include "core/store/lan_keys.h"
#include "testing/test_data.h"

namespace velto::lansync {
namespace {

using test::kBranch;

class LanLogTest : public ::testing::Test {
 protected:
  // The order of the members matters: the terminal is built from the directory and the clock, so
  // both must be constructed before it and destroyed after it.
  velto::testing::TempDir dir;
  velto::testing::ManualClock clock;
  test::Terminal a{dir, clock, "a"};

  bool record(const LogEntry& e, std::int64_t received = 1) {
    auto locked = a.store->store_lock();
    return lan_log_record(locked.conn(), kBranch, e, received).value();
  }
  bool accept(const LogEntry& e, std::int64_t now) {
    auto locked = a.store->store_lock();
    return lan_log_accept(locked.conn(), kBranch, e, now).value();
  }
  // For a "kline:" key `sent` also becomes the row's ver; for other keys it only sets the age.
  static LogEntry entry(std::string key, std::int64_t sent, std::string origin = "dev-b") {
    return LogEntry{std::move(key), "kitchen", "kitchen.item_bumped", "{}", std::nullopt, std::move(origin), sent};
  }
};

std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string cur;
  std::istringstream in(s);
  while (std::getline(in, cur, sep)) out.push_back(cur);
  // getline yields no last piece after a closing separator: "a," would give one field, not two. An
  // empty string still gives none, which lets a digest row describe an empty log.
  if (!s.empty() && s.back() == sep) out.emplace_back();
  return out;
}

// The vectors computed with Python's hashlib (scripts/lan-digest-vectors.py writes and checks them).
TEST_F(LanLogTest, HashesContributionsAndDigestsMatchTheIndependentVectors) {
  const std::string file = velto::testing::read_test_file(velto::testing::test_data_path("core/lansync/testdata/digest_vectors.tsv"));
  ASSERT_FALSE(file.empty());
  int digests = 0;
  for (const std::string& line : split(file, '\n')) {
    if (line.empty()) continue;
    const auto f = split(line, '\t');
    SCOPED_TRACE(line);
    if (f[0] == "key") {
      const std::int64_t hash = store::lan_key_hash(f[1]);
      EXPECT_EQ(std::to_string(hash), f[2]);
      EXPECT_EQ(std::to_string(store::lan_key_bucket(hash)), f[3]);
    } else if (f[0] == "contribution") {
      EXPECT_EQ(std::to_string(store::lan_bucket_contribution(std::stoll(f[1]), std::stoll(f[2]))), f[3]);
    } else if (f[0] == "digest") {
      // Each digest row describes a whole log. A row left from the vector before would change the
      // buckets, and a repeated plain key would make record() answer false.
      a.exec("DELETE FROM lan_log");
      for (const std::string& row : split(f[1], ',')) {
        if (row.empty()) continue;
        // The last '=' divides key from time, so a key may itself contain one.
        const auto eq = row.rfind('=');
        ASSERT_TRUE(record(entry(row.substr(0, eq), std::stoll(row.substr(eq + 1)))));
      }
      const Digest d = a.digest();
      std::string joined;
      for (const std::string& b : d.buckets) joined += (joined.empty() ? "" : ",") + b;
      EXPECT_EQ(joined, f[2]);
      ++digests;
    }
  }
  // Lines with an unknown first word are passed over silently, so the count proves that the digest
  // rows were reached. It must change when a digest vector is added or removed.
  EXPECT_EQ(digests, 3);
  // The vectors of record.
  EXPECT_EQ(store::lan_key_hash("kline:abc"), 4069375325131857905);
  // In both samples the bucket equals the hash modulo 32: the last five digits decide it, and
  // 57,905 = 1,809 * 32 + 17.
  EXPECT_EQ(store::lan_key_bucket(4069375325131857905), 17u);
  EXPECT_EQ(store::lan_key_hash("create_order:1b4e28ba-2fa1-4d3b-a3f5-ef19b5a7633b"), 4826648407908848066);
  EXPECT_EQ(store::lan_key_bucket(4826648407908848066), 2u);
  // This value is above the largest signed 64-bit number, hence the unsigned literal.
  EXPECT_EQ(store::sha256_prefix64("5:7"), 9485080730621892585u);
}

TEST_F(LanLogTest, AnEmptyLogDigestsToZeroBucketsAndTheGreaterOfCursorAndMark) {
  std::string zeros;
  for (int i = 0; i < 32; ++i) zeros += std::string(i ? "," : "") + "\"0000000000000000\"";
  // The text is compared byte for byte, so member order counts, and buckets without rows are still
  // written out.
  EXPECT_EQ(json::to_string(encode_sync_body(a.digest())),
            "{\"buckets\":[" + zeros + "],\"complete_through\":0,\"kind\":\"digest\",\"log_count\":0}");
  a.exec("INSERT INTO kv(k, v, updated_at) VALUES('sync:next:8f14e45f-ceea-467f-a0e6-3b1f2a9c7d10', '40', 'x')");
  // The leading plus sign must be accepted: 55 then beats the cursor's 40.
  a.exec("INSERT INTO kv(k, v, updated_at) VALUES('lan:complete_through:8f14e45f-ceea-467f-a0e6-3b1f2a9c7d10', '+55', 'x')");
  EXPECT_EQ(a.digest().complete_through, 55);
  // An unreadable mark must not fail the digest; the cursor alone then decides.
  a.exec("UPDATE kv SET v='junk' WHERE k LIKE 'lan:complete%'");
  EXPECT_EQ(a.digest().complete_through, 40);
}

TEST_F(LanLogTest, IdentityKeysComeFromTheCommandOrTheMessageIdNeverFromTheOperationAlone) {
  struct Case {
    const char* payload;
    const char* key;  // "M": the message id
  };
  // Bump and unbump of one item share a key, so the later tap can replace the earlier in a single
  // row. An identifier that is not text, such as item_id 5, does not count as one.
  const Case cases[] = {
      {R"({"op":"record_staff_drink","request":{"id":"d1"}})", "record_staff_drink:d1"},
      {R"({"op":"record_staff_drink","request":{}})", "M"},
      {R"({"op":"bump_kitchen_item","item_id":"i1"})", "kline:i1"},
      {R"({"op":"unbump_kitchen_item","item_id":"i1"})", "kline:i1"},
      {R"({"op":"bump_kitchen_item","item_id":5})", "M"},
      {R"({"op":"create_order","request":{"idempotency_key":"K","client_ref":"C"}})", "create_order:K"},
      {R"({"op":"refund_order","request":{"client_ref":"C"}})", "refund_order:C"},
      // A non-text idempotency key skips the client ref.
      {R"({"op":"x","request":{"idempotency_key":5,"client_ref":"C"},"order_id":"O"})", "x:O"},
      {R"({"op":"void_ticket","ticket_id":"T"})", "void_ticket:T"},
      // Nothing identifies the command: the message id, never "x:x".
      {R"({"op":"x","request":{}})", "M"},
      {R"({"request":{"idempotency_key":"K"}})", "M"},
      {R"([1])", "M"},
      {R"(not json)", "M"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.payload);
    EXPECT_EQ(store::lan_dedup_key("M", std::string(c.payload)), c.key);
  }
  EXPECT_EQ(store::lan_dedup_key("M", std::nullopt), "M");
}

TEST_F(LanLogTest, APlainKeyIsLoggedOnceAndALineToggleOnlyByALaterTapOrAGreaterOrigin) {
  LogEntry plain = entry("create_order:K", 100);
  EXPECT_TRUE(record(plain));
  // Same key with other data: the first record stands, so the stored data stays "{}".
  plain.data = "{\"changed\":1}";
  EXPECT_FALSE(record(plain));
  EXPECT_EQ(a.text("SELECT data FROM lan_log WHERE key='create_order:K'"), "{}");

  EXPECT_TRUE(record(entry("kline:i", 100, "dev-b")));
  // The origin decides only between equal tap times: dev-z loses at 99 against 100, while dev-a
  // wins below with 101.
  EXPECT_FALSE(record(entry("kline:i", 99, "dev-z")));
  EXPECT_FALSE(record(entry("kline:i", 100, "dev-a")));
  EXPECT_TRUE(record(entry("kline:i", 100, "dev-c")));
  EXPECT_TRUE(record(entry("kline:i", 101, "dev-a")));
  EXPECT_EQ(a.text("SELECT origin || ':' || ver FROM lan_log WHERE key='kline:i'"), "dev-a:101");

  auto locked = a.store->store_lock();
  EXPECT_EQ(lan_log_ver_of(locked.conn(), "kline:i", 500), 500);
  // The logged ver is 101, so a tap at 101 is lifted to 102 to replace it; a tap at 500 is already
  // later and keeps its time.
  EXPECT_EQ(lan_log_ver_of(locked.conn(), "kline:i", 101), 102);
  EXPECT_EQ(lan_log_ver_of(locked.conn(), "kline:new", 7), 7);
  EXPECT_EQ(lan_log_ver_of(locked.conn(), "create_order:K", 1), 1);
}

// Pruned entries never come back from a peer: age is the sender's time, the same everywhere.
TEST_F(LanLogTest, EntriesOlderThanTheRetentionLessTheMarginAreRefusedAndPrunedBySendTime) {
  const std::int64_t now = 200'000'000'000;
  // The limit is inclusive: sent 126,000,000 ms ago is accepted, one millisecond more is refused.
  EXPECT_FALSE(accept(entry("old", now - kLogAcceptAgeMs - 1), now));
  EXPECT_TRUE(accept(entry("young", now - kLogAcceptAgeMs), now));
  EXPECT_EQ(a.count("SELECT COUNT(*) FROM lan_log WHERE key='old'"), 0);

  // Planted with record(), since accept() would already refuse a row 36 h old.
  ASSERT_TRUE(record(entry("edge", now - kLogRetentionMs), now));
  ASSERT_TRUE(record(entry("gone", now - kLogRetentionMs - 1), now));
  // None of its numbers reaches now less 48 h (199,827,200,000), so the prune must remove it.
  a.exec("INSERT INTO sync_tombstones VALUES('b','t','x',1,1,0)");
  {
    auto locked = a.store->store_lock();
    ASSERT_TRUE(lan_log_prune(locked.conn(), now));
  }
  EXPECT_EQ(a.count("SELECT COUNT(*) FROM lan_log WHERE key='edge'"), 1);
  EXPECT_EQ(a.count("SELECT COUNT(*) FROM lan_log WHERE key='gone'"), 0);
  EXPECT_EQ(a.count("SELECT COUNT(*) FROM sync_tombstones"), 0);
}

TEST_F(LanLogTest, AtTheRowCapAnEntryOlderThanTheOldestRowIsRefused) {
  const std::int64_t now = 199'000'100'000;
  // Fills the log to exactly 20,000 rows, k0 the oldest and each next one sent 1 ms later. All are
  // at most 100 s old at `now`, so only the row cap can refuse or remove anything here.
  a.exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i+1 FROM n WHERE i < 19999) "
         "INSERT INTO lan_log(key, branch_id, topic, event_type, data, origin, sent_at_ms, received_at_ms, hash) "
         "SELECT 'k' || i, '8f14e45f-ceea-467f-a0e6-3b1f2a9c7d10', 't', 'e', '{}', 'o', 199000000000 + i, 0, i FROM n");
  EXPECT_FALSE(accept(entry("older", 199'000'000'000 - 1), now));
  // This makes 20,001 rows; accepting does not need a free place, and the prune below drops k0 to
  // return to the cap.
  EXPECT_TRUE(accept(entry("newer", 199'000'000'000 + 5), now));
  {
    auto locked = a.store->store_lock();
    ASSERT_TRUE(lan_log_prune(locked.conn(), now));
  }
  EXPECT_EQ(a.count("SELECT COUNT(*) FROM lan_log"), kLogRowCap);
  EXPECT_EQ(a.count("SELECT COUNT(*) FROM lan_log WHERE key='k0'"), 0);
}

TEST_F(LanLogTest, OffersAreCutByRawCostAndByTheirFramedSize) {
  const auto with_data = [](std::string key, std::size_t data_bytes, char fill) {
    LogEntry e{std::move(key), "t", "e", std::string(data_bytes, fill), std::nullopt, "o", 1};
    return e;
  };
  // Three entries of cost 60,000: two offers (two, then one).
  std::vector<LogEntry> three;
  // Cost is 1 byte of key, 59,871 of data and 128 fixed: two make 120,000, a third would pass
  // 160,000.
  for (std::string k : {"a", "b", "c"}) three.push_back(with_data(k, 60'000 - 128 - 1, 'x'));
  auto offers = lan_log_offer_batches(three);
  ASSERT_EQ(offers.size(), 2u);
  EXPECT_EQ(offers[0].entries.size(), 2u);
  // Cost exactly 64,000 is offered, 64,001 is not.
  EXPECT_EQ(lan_log_offer_batches({with_data("k", 64'000 - 128 - 1, 'x')}).size(), 1u);
  // An entry over the limit is left out altogether and leaves no empty offer behind.
  EXPECT_EQ(lan_log_offer_batches({with_data("k", 64'000 - 128, 'x')}).size(), 0u);
  // Quote-dense entries: raw cost allows two per offer, the framed line does not.
  std::vector<LogEntry> quotes;
  // A quote takes four bytes in the framed line, as it is escaped in the envelope and both
  // resulting characters again in the frame. One entry takes about 160,000 bytes and two would
  // take 320,000, so each needs its own offer.
  for (std::string k : {"a", "b", "c"}) quotes.push_back(with_data(k, 40'000, '"'));
  offers = lan_log_offer_batches(quotes);
  for (const Offer& o : offers) {
    // The framed line: the body inside the envelope, the envelope as a JSON string in the frame.
    json::Object envelope;
    envelope.set("body", encode_sync_body(o));
    std::string framed;
    json::append_quoted(framed, json::to_string(json::Value(std::move(envelope))));
    // Keeps more than 512 bytes of the line free for what this frame leaves out.
    EXPECT_LT(framed.size(), 262'144u - 512u);
    EXPECT_GE(o.entries.size(), 1u);
  }
  EXPECT_EQ(offers.size(), 3u);
}

}  // namespace
}  // namespace velto::lansync
