// One pulled row of a snapshot page as the pull applies it to the synced-row mirror: which rows
// are taken, the sequence they carry, what a row a queued command holds keeps, and what is counted.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/ledger/ledger_test_fixture.h"
#include "core/sync/pull_apply.h"

namespace velto::sync {
namespace {

using ledger::test::LedgerFixture;

class PulledRowTest : public LedgerFixture {
 protected:
  OpenEntitySet held;
  SnapshotState snapshot;  // pages of one snapshot: no page removes what an earlier one wrote

  // Applies a snapshot page carrying the one "customer" row; the rows it counted.
  std::uint32_t apply_row(const std::string& row) {
    // The page's rows are spans of its body, which lives as long as the page.
    const std::string body =
        R"({"full":true,"has_more":true,"server_time":"t","types":["customer"],"data":{"customer":[)" + row + "]}}";
    auto page = decode_pull_response(body);
    EXPECT_TRUE(page) << page.error().detail;
    if (!page) return 0;
    auto applied = apply_pull_page_tx(
        *store, [&](const store::StoreLock& locked, std::int64_t now_ms, std::vector<std::string>& views) {
          return apply_pull_page(locked, now_ms, PageApply{"B1", *page, held, true, &snapshot}, views);
        });
    EXPECT_TRUE(applied) << applied.error().detail;
    return applied.value_or(0);
  }
  std::optional<std::string> stored(std::string_view id) {
    auto locked = store->store_lock();
    auto row = locked.conn()
                   .query_optional<std::int64_t, std::string>(
                       "SELECT seq, data FROM sync_rows WHERE branch_id='B1' AND type='customer' AND id=?1", id)
                   .value();
    if (!row) return std::nullopt;
    return std::to_string(std::get<0>(*row)) + " " + std::get<1>(*row);
  }
  std::int64_t rows() { return one<std::int64_t>("SELECT count(*) FROM sync_rows WHERE branch_id='B1'"); }
};

TEST_F(PulledRowTest, RowsWithoutATextIdAreSkippedAndTheSequenceReadsAsASigned64BitInteger) {
  struct Case {
    const char* row;
    std::uint32_t counted;
    const char* id;                     // the row it writes, when any
    std::optional<std::string> stored;  // "seq data"
  };
  const Case cases[] = {
      {R"({"id":7,"seq":3})", 0, nullptr, std::nullopt},
      {R"({"id":"","seq":3})", 0, nullptr, std::nullopt},
      {R"({"id":null,"seq":3})", 0, nullptr, std::nullopt},
      {R"({"id":"A","seq":3})", 1, "A", R"(3 {"id":"A","seq":3})"},
      {R"({"id":"B","seq":-9223372036854775808})", 1, "B", R"(-9223372036854775808 {"id":"B","seq":-9223372036854775808})"},
      {R"({"id":"C","seq":9223372036854775808})", 1, "C", R"(0 {"id":"C","seq":9223372036854775808})"},
      {R"({"id":"D","seq":2.5})", 1, "D", R"(0 {"id":"D","seq":2.5})"},
      {R"({"id":"E"})", 1, "E", R"(0 {"id":"E"})"},
  };
  std::int64_t written = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    EXPECT_EQ(apply_row(c.row), c.counted);
    written += c.id != nullptr ? 1 : 0;
    EXPECT_EQ(rows(), written);
    if (c.id != nullptr) {
      EXPECT_EQ(stored(c.id), c.stored);
    }
  }
}

TEST_F(PulledRowTest, ARowAQueuedCommandHoldsAdvancesOnlyItsSequence) {
  exec(R"(INSERT INTO sync_rows(type,id,branch_id,seq,data) VALUES
      ('customer','H','B1',4,'{"n":"local"}'), ('customer','F','B1',4,'{"n":"local"}'))");
  held.insert("customer", "H");
  held.insert("customer", "N");  // held, never stored: the server's row is not written either

  apply_row(R"({"id":"H","seq":9,"n":"server"})");
  EXPECT_EQ(stored("H"), R"(9 {"n":"local"})");
  apply_row(R"({"id":"H","seq":2,"n":"older"})");  // an older row moves nothing back
  EXPECT_EQ(stored("H"), R"(9 {"n":"local"})");
  apply_row(R"({"id":"N","seq":9})");
  EXPECT_EQ(stored("N"), std::nullopt);
  // The mirror image: a row no command holds takes the server's data.
  EXPECT_EQ(apply_row(R"({"id":"F","seq":9,"n":"server"})"), 1u);
  EXPECT_EQ(stored("F"), R"(9 {"id":"F","n":"server","seq":9})");
}

}  // namespace
}  // namespace velto::sync
