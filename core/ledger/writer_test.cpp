/*
 * Checks what ledger_upsert leaves in the ledger tables, by writing JSON records and reading rows
 * and columns back with SQL. The cases cover the bookkeeping of each origin, the columns derived
 * from a record, and the rows made from its payment legs and spot views. Many tests write one key
 * twice, since the second write shows what is replaced, what stays and what goes. The last test
 * uses no store: it compares two ways of reading one canonical order text.
 */
#include "core/ledger/writer.h"

#include "base/json/canonical.h"
#include "base/json/reader.h"
#include "core/ledger/apply.h"
#include "core/ledger/ledger_test_fixture.h"

namespace velto::ledger {
namespace {

using test::j;

class WriterTest : public test::LedgerFixture {
 protected:
  std::string write(std::string_view type, std::string_view key, std::string_view record, LedgerWriteOrigin origin,
                    std::optional<std::string_view> server_version = std::nullopt) {
    return in_tx([&](LedgerConn db) {
             std::optional<json::Value> sv;
             if (server_version) sv = j(*server_version);
             return ledger_upsert(db, type, key, j(record), origin, sv);
           })
        .value();
  }
};

// Runs each origin against two rows, one that does not exist yet and one with all four bookkeeping
// values set. An origin may set a value, clear it or leave it alone, and only the second row tells
// the last two apart.
TEST_F(WriterTest, EachOriginSetsTheBookkeepingOfItsTable) {
  using Book = test::LedgerFixture::Book;
  struct Case {
    const char* name;
    LedgerWriteOrigin origin;
    // Book values stand in the order origin, srv_seq, acked, ack_seq, peer_seq; {} is a NULL
    // column.
    Book on_new;
    Book on_existing;  // the row stood with srv_seq 4, acked 1, ack_seq 3, peer_seq 2
  };
  // On a row that stood with 4, 1, 3, 2, a feed write sets its sequence and clears the rest,
  // giving 7, 0, none, none. Server, acked and local writes change the origin alone. A peer write
  // resets srv_seq and acked to 0 and sets peer_seq to 12, but keeps ack_seq 3.
  const Case cases[] = {
      {"feed", LedgerWriteOrigin::ServerFeed(7), {"server", 7, 0, {}, {}}, {"server", 7, 0, {}, {}}},
      {"server", LedgerWriteOrigin::Server(), {"server", 0, 0, {}, {}}, {"server", 4, 1, 3, 2}},
      {"acked", LedgerWriteOrigin::ServerAcked(), {"server", 0, 1, {}, {}}, {"server", 4, 1, 3, 2}},
      {"local", LedgerWriteOrigin::Local(), {"local", 0, 0, {}, {}}, {"local", 4, 1, 3, 2}},
      {"peer", LedgerWriteOrigin::Peer(12), {"peer", 0, 0, {}, 12}, {"peer", 0, 0, 3, 12}},
      // A lower feed sequence lowers it: callers decide beforehand.
      {"feed lower", LedgerWriteOrigin::ServerFeed(1), {"server", 1, 0, {}, {}}, {"server", 1, 0, {}, {}}},
  };
  for (const Case& c : cases) {
    const std::string fresh = std::string("new-") + c.name;
    write(kOrder, fresh, R"({"idempotency_key":")" + fresh + "\"}", c.origin);
    EXPECT_EQ(book(kOrder, fresh), c.on_new) << c.name;

    const std::string old = std::string("old-") + c.name;
    write(kOrder, old, R"({"idempotency_key":")" + old + "\"}", LedgerWriteOrigin::Local(), R"({"kept":true})");
    // No origin in the table leaves all four values set on a new row, so they are put in by SQL.
    // The server version from the write before stays in srv_raw, for the last check of the loop to
    // find cleared.
    exec("UPDATE ledger_orders SET srv_seq=4, acked=1, ack_seq=3, peer_seq=2 WHERE okey='" + old + "'");
    write(kOrder, old, R"({"idempotency_key":")" + old + "\"}", c.origin);
    EXPECT_EQ(book(kOrder, old), c.on_existing) << c.name;
    // Any write without a server version clears the one kept.
    EXPECT_FALSE(get(kOrder, old)->srv_raw) << c.name;
  }
}

TEST_F(WriterTest, ColumnsComeFromTheRecordWithTheirDefaults) {
  write(kTill, "T", R"({"id":"T","opening_cash":"5","closing_cash_system":12.5,"branch_id":""})",
        LedgerWriteOrigin::Server());
  // The text "5" is no JSON integer, so opening_cash becomes 0; 12.5 is none either, and
  // closing_cash_system, which may be NULL, becomes NULL. A missing status reads "open", a missing
  // opened_at is the empty text and a missing closed_at is NULL.
  EXPECT_EQ((one<std::string, std::string, std::int64_t, std::optional<std::int64_t>, std::string, std::optional<std::string>>(
                "SELECT branch_id, status, opening_cash, closing_cash_system, opened_at, closed_at FROM ledger_tills")),
            std::make_tuple(std::string(), std::string("open"), std::int64_t{0}, std::optional<std::int64_t>(),
                            std::string(), std::optional<std::string>()));

  write(kRefund, "R", R"({"client_ref":"R","amount":-300})", LedgerWriteOrigin::Local());
  EXPECT_EQ((one<std::int64_t, std::int64_t, std::optional<std::string>>("SELECT is_cash, amount, server_id FROM ledger_refunds")),
            std::make_tuple(std::int64_t{0}, std::int64_t{-300}, std::optional<std::string>()));

  // The amount is the largest signed 64-bit value. It must come through exactly: a double on the
  // way would round it up to 9223372036854775808, which no longer fits the column.
  write(kCashMovement, "C", R"({"client_ref":"C","id":"S-C","amount":9223372036854775807,"kind":"pay_in"})",
        LedgerWriteOrigin::ServerAcked());
  EXPECT_EQ((one<std::int64_t, std::string, std::optional<std::string>>("SELECT amount, kind, server_id FROM ledger_cash")),
            std::make_tuple(INT64_MAX, std::string("pay_in"), std::optional<std::string>("S-C")));

  // The server id of an order stays once known, also under a later local write, and a local
  // projection's "id" (its client key) is never taken for one.
  write(kOrder, "K", R"({"idempotency_key":"K","id":"S","tip_is_cash":true,"order_number":2.0})", LedgerWriteOrigin::Server());
  // The second write replaces the columns instead of merging them: tip_is_cash and order_number,
  // given before, end as NULL because this record lacks them. The empty status becomes
  // "completed", and the total, 2^64-1, is beyond a signed 64-bit column and becomes 0.
  write(kOrder, "K", R"({"idempotency_key":"K","id":"K","status":"","total_amount":18446744073709551615,"z":1,"a":[]})",
        LedgerWriteOrigin::Local());
  // The raw text keeps what the columns could not hold, the large total and the empty status, with
  // its members sorted by name.
  EXPECT_EQ((one<std::optional<std::string>, std::string, std::int64_t, std::optional<std::int64_t>, std::optional<std::int64_t>, std::string>(
                "SELECT server_id, status, total_amount, tip_is_cash, order_number, raw FROM ledger_orders")),
            std::make_tuple(std::optional<std::string>("S"), std::string("completed"), std::int64_t{0},
                            std::optional<std::int64_t>(), std::optional<std::int64_t>(),
                            std::string(R"({"a":[],"id":"K","idempotency_key":"K","status":"","total_amount":18446744073709551615,"z":1})")));
}

TEST_F(WriterTest, PaymentLegsMirrorTheRecord) {
  write(kOrder, "K",
        R"({"idempotency_key":"K","payment_legs":[{"method":"a","amount":1},{},{},{},{"method":"e","amount":5}]})",
        LedgerWriteOrigin::Local());
  EXPECT_EQ(count("SELECT COUNT(*) FROM ledger_payments"), 5);
  // Three legs replace five, so the rows at idx 3 and 4 must go. The bare 7 still takes a row,
  // with an empty method, amount 0 and no is_cash, so idx stays the position in the array. The
  // amount 2.5 becomes 0 and the text "no" becomes NULL.
  write(kOrder, "K",
        R"({"idempotency_key":"K","payment_legs":[{"method":"cash","amount":300,"is_cash":true},7,{"method":"card","amount":2.5,"is_cash":"no"}]})",
        LedgerWriteOrigin::Local());
  auto locked = store->store_lock();
  const auto legs = locked.conn()
                        .query_all<std::int64_t, std::string, std::int64_t, std::optional<std::int64_t>>(
                            "SELECT idx, method, amount, is_cash FROM ledger_payments WHERE okey='K' ORDER BY idx")
                        .value();
  using Leg = std::tuple<std::int64_t, std::string, std::int64_t, std::optional<std::int64_t>>;
  EXPECT_EQ(legs, (std::vector<Leg>{{0, "cash", 300, 1}, {1, "", 0, std::nullopt}, {2, "card", 0, std::nullopt}}));
}

// A row written again sets its indexed columns only when one of them changes: each change still
// lands, in the row and in its indexes, and a write that changes none of them leaves the rest right.
TEST_F(WriterTest, RowsWrittenAgainKeepTheirIndexesTrue) {
  const std::string base =
      R"({"idempotency_key":"K","order_ref":"R1","branch_id":"B1","till_id":"T1","created_at":"2024-07-15T09:00:00Z",)"
      R"("status":"completed","payment_legs":[{"method":"cash","amount":300,"is_cash":true}]})";
  write(kOrder, "K", base, LedgerWriteOrigin::Local());
  struct Case {
    const char* what;
    const char* from;
    const char* to;
    LedgerWriteOrigin origin;
    const char* column;
    std::optional<std::string> value;
  };
  // The order of the last two cases matters: the first of them stores S1 as server_id, the base
  // record written after it has no id and must not clear it, and the last case then finds S1 still
  // there.
  const Case cases[] = {
      {"nothing indexed changes", R"("status":"completed")", R"("status":"voided")", LedgerWriteOrigin::Local(), "status",
       "voided"},
      {"the reference", R"("order_ref":"R1")", R"("order_ref":"R2")", LedgerWriteOrigin::Local(), "order_ref", "R2"},
      {"the reference dropped", R"("order_ref":"R1",)", "", LedgerWriteOrigin::Local(), "order_ref", std::nullopt},
      {"the branch", R"("branch_id":"B1")", R"("branch_id":"B2")", LedgerWriteOrigin::Local(), "branch_id", "B2"},
      {"the till", R"("till_id":"T1")", R"("till_id":"T2")", LedgerWriteOrigin::Local(), "till_id", "T2"},
      {"the time", R"(09:00:00Z)", R"(10:00:00Z)", LedgerWriteOrigin::Local(), "created_at", "2024-07-15T10:00:00Z"},
      {"the server's id", R"("idempotency_key":"K")", R"("idempotency_key":"K","id":"S1")",
       LedgerWriteOrigin::ServerAcked(), "server_id", "S1"},
      {"an answer without the id keeps it", R"("status":"completed")", R"("status":"completed")",
       LedgerWriteOrigin::ServerAcked(), "server_id", "S1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string record = base;
    // The text in from must stand in base exactly as written, quotes included: if find returned
    // npos, replace would throw std::out_of_range.
    record.replace(record.find(c.from), std::string_view(c.from).size(), c.to);
    write(kOrder, "K", record, c.origin);
    EXPECT_EQ(one<std::optional<std::string>>(std::string("SELECT ") + c.column + " FROM ledger_orders WHERE okey='K'"),
              c.value);
    // SQLite's integrity_check also compares each index with its table, so an index entry left at
    // an old value, say order_ref R1 after the change to R2, gives a message here instead of "ok".
    EXPECT_EQ(one<std::string>("PRAGMA integrity_check"), "ok");
    write(kOrder, "K", base, LedgerWriteOrigin::Local());
  }
}

TEST_F(WriterTest, UnchangedPaymentLegsStayAsTheyWere) {
  const auto legs = [&] {
    auto locked = store->store_lock();
    return locked.conn()
        .query_all<std::int64_t, std::string, std::int64_t>("SELECT rowid, method, amount FROM ledger_payments ORDER BY idx")
        .value();
  };
  const std::string two = R"({"idempotency_key":"K","payment_legs":[{"method":"cash","amount":3},{"method":"card","amount":4}]})";
  write(kOrder, "K", two, LedgerWriteOrigin::Local());
  const auto first = legs();
  write(kOrder, "K", two, LedgerWriteOrigin::ServerAcked());
  EXPECT_EQ(legs(), first) << "the same legs are not written again";
  write(kOrder, "K", R"({"idempotency_key":"K","payment_legs":[{"method":"cash","amount":3}]})", LedgerWriteOrigin::Local());
  ASSERT_EQ(legs().size(), 1u);
  EXPECT_EQ(std::get<2>(legs()[0]), 3);
  write(kOrder, "K", two, LedgerWriteOrigin::Local());
  EXPECT_EQ(std::get<2>(legs()[1]), 4);
}

TEST_F(WriterTest, OrdersWithoutLegsHaveNone) {
  // A leg is stored first, so that the zero at the end shows a removal. In the second write
  // payment_legs is an object, which counts as no legs at all.
  write(kOrder, "K", R"({"idempotency_key":"K","payment_legs":[{"method":"a","amount":1}]})", LedgerWriteOrigin::Local());
  write(kOrder, "K", R"({"idempotency_key":"K","payment_legs":{}})", LedgerWriteOrigin::Local());
  EXPECT_EQ(count("SELECT COUNT(*) FROM ledger_payments"), 0);
}

TEST_F(WriterTest, ServerTillsStoreTheirSpotViewsLocalOnesNever) {
  // V1 names no till and takes the till it stands in, V2 keeps its own till_id X, and the fourth
  // view has no id and is not stored.
  const std::string till =
      R"({"id":"T","spot_views":[{"id":"V1","viewed_at":"2024-07-15T08:00:00Z"},{"id":"V2","till_id":"X"},{"id":"V3"},{"till_id":"T"}]})";
  write(kTill, "T", till, LedgerWriteOrigin::Local());
  EXPECT_EQ(count("SELECT COUNT(*) FROM ledger_spot_views"), 0);

  // V3's own command is still queued: its local row stays as the terminal wrote it.
  exec("INSERT INTO ledger_spot_views(id, till_id, viewed_at, raw, origin, local_updated_at) VALUES('V3','T','','{}','local',1)");
  queue("sv", "spot_report_view", "spot_report_view", "V3");
  write(kTill, "T", till, LedgerWriteOrigin::Server());
  auto locked = store->store_lock();
  const auto rows = locked.conn()
                        .query_all<std::string, std::string, std::string, std::string>(
                            "SELECT id, till_id, viewed_at, origin FROM ledger_spot_views ORDER BY id")
                        .value();
  using Row = std::tuple<std::string, std::string, std::string, std::string>;
  EXPECT_EQ(rows, (std::vector<Row>{{"V1", "T", "2024-07-15T08:00:00Z", "server"}, {"V2", "X", "", "server"},
                                    {"V3", "T", "", "local"}}));
}

}  // namespace
}  // namespace velto::ledger

namespace velto::ledger {
namespace {

// The one-pass read of a canonical sale gives what its two reads give: the order, and the members
// that name it as resolution reads them.
TEST(NamedServerOrderTest, OnePassReadAgreesWithReadingOrderAndNamesApart) {
  // The nested id and seq belong to a line: a reader that looked below the top level would take
  // "L" and 9 for the order's own.
  const std::string lines = R"("lines":[{"id":"L","seq":9}],)";
  const std::string legs = R"("payment_legs":[{"amount":3000,"is_cash":true,"method":"cash"}],)";
  // Members stand sorted by name, as canonical text needs. The samples go from no naming member at
  // all, through all five, to names that are null or of the wrong type, such as a number as
  // idempotency_key or the text "12" as seq.
  const std::string reading[] = {
      R"({"created_at":"2024-07-15T12:10:00+03:00",)" + lines + legs +
          R"("status":"completed","till_id":"T","total_amount":3000})",
      R"({"branch_id":"B1","created_at":"2024-07-15T12:10:00+03:00","status":"completed","till_id":"T",)"
      R"("tip_amount":0,"total_amount":3000})",
      R"({"created_at":"2024-07-15T12:10:00+03:00","id":"S","idempotency_key":"K",)" + lines +
          R"("open_ticket_id":"T9","order_number":7,"order_ref":"R-7",)" + legs +
          R"("seq":41,"status":"completed","till_id":"T","total_amount":3000})",
      R"({"created_at":"x","id":null,"idempotency_key":5,"open_ticket_id":null,"order_ref":null,"seq":12,)"
      R"("status":"voided","till_id":"T","total_amount":-1})",
      R"({"created_at":"x","id":"S","seq":"12","status":"s","till_id":"T","total_amount":1})",
  };
  static constexpr std::string_view kNames[] = {"id", "idempotency_key", "open_ticket_id", "order_ref", "seq"};
  for (const std::string& text : reading) {
    ASSERT_TRUE(json::is_canonical(text)) << text;
    const auto named = read_named_server_order_canonical(text);
    ASSERT_TRUE(named) << text;
    EXPECT_EQ(named->order, read_server_order_row_read_text(text)) << text;
    // The expected names come from a separate read that parses just the members in kNames, so a
    // name missing from that list would look absent here.
    const json::Value apart = json::parse_members_of_read_text(text, kNames).value();
    const RecordNames names = named->names();
    EXPECT_EQ(names.client, json_text(apart, "idempotency_key")) << text;
    EXPECT_EQ(names.server_id, json_text(apart, "id")) << text;
    EXPECT_EQ(names.open_ticket, json_text(apart, "open_ticket_id")) << text;
    EXPECT_EQ(names.order_ref, json_text(apart, "order_ref")) << text;
    EXPECT_EQ(named->client_key(), ledger_client_key(kOrder, apart)) << text;
    EXPECT_EQ(named->feed_seq(), feed_row_seq(apart)) << text;
  }
  // An order that does not read (a total in words, no till) reads as none either way.
  for (const char* text : {R"({"created_at":"x","status":"s","till_id":"T","total_amount":"ten"})",
                           R"({"created_at":"x","id":"S","status":"s","total_amount":1})", "[1]"}) {
    EXPECT_FALSE(read_named_server_order_canonical(text)) << text;
    EXPECT_FALSE(read_server_order_row_read_text(text)) << text;
  }
}

}  // namespace
}  // namespace velto::ledger
