#include "core/lansync/catchup.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <map>

#include "base/json/reader.h"
#include "base/json/writer.h"
#include "base/sqlite/db_error.h"
#include "core/lansync/lan_log.h"
#include "core/lansync/peer_rows.h"
#include "core/ledger/rows.h"
#include "core/store/lan_keys.h"

namespace velto::lansync {
namespace {

constexpr std::size_t kKeysPerMessage = 1000;
constexpr std::int64_t kPerSource = 201;
constexpr std::size_t kPageItems = 200;
constexpr std::size_t kPageRawBytes = 160'000;

template <class T>
std::vector<std::vector<T>> slices(const std::vector<T>& all, std::size_t n) {
  std::vector<std::vector<T>> out;
  for (std::size_t i = 0; i < all.size(); i += n) {
    out.emplace_back(all.begin() + static_cast<std::ptrdiff_t>(i),
                     all.begin() + static_cast<std::ptrdiff_t>(std::min(all.size(), i + n)));
  }
  return out;
}

// The haves answering a digest: every differing bucket named once, with all my keys there,
// ascending by key, at most 1000 keys a have. Buckets share a have while their keys fit; a bucket
// of more than 1000 keys goes alone, in haves of 1000. The peer answers a have by the buckets it
// names (wanting what it lacks of the keys listed, offering what it holds there and I lack), so a
// have listing only a slice of all my keys under all the buckets would bring the peer's entries
// once a slice.
std::vector<Have> have_answers(const std::vector<std::uint8_t>& differ,
                               std::vector<std::pair<std::string, std::int64_t>> keys) {
  std::array<std::vector<std::pair<std::string, std::int64_t>>, store::kDigestBuckets> by_bucket;
  for (auto& k : keys) by_bucket[store::lan_key_bucket(store::lan_key_hash(k.first))].push_back(std::move(k));
  std::vector<Have> out;
  Have group;
  const auto close_group = [&] {
    std::ranges::sort(group.keys);
    out.push_back(std::move(group));
    group = Have{};
  };
  for (std::uint8_t b : differ) {
    auto& mine = by_bucket[b];
    if (mine.size() > kKeysPerMessage) {
      for (auto& slice : slices(mine, kKeysPerMessage)) out.push_back(Have{{b}, std::move(slice)});
      continue;
    }
    if (!group.keys.empty() && group.keys.size() + mine.size() > kKeysPerMessage) close_group();
    group.buckets.push_back(b);
    std::ranges::move(mine, std::back_inserter(group.keys));
  }
  if (!group.buckets.empty()) close_group();
  return out;
}

Result<void> answer_digest(sqlite::Connection& conn, const AnswerContext& ctx, const Digest& theirs,
                           std::vector<SyncBody>& out) {
  auto mine = lan_log_digest(conn, ctx.branch_id);
  if (!mine) return fail(std::move(mine.error()));
  std::vector<std::uint8_t> differ;
  std::uint32_t mask = 0;
  for (std::size_t i = 0; i < store::kDigestBuckets; ++i) {
    const bool same = i < theirs.buckets.size() && theirs.buckets[i] == mine->buckets[i];
    if (same) continue;
    differ.push_back(static_cast<std::uint8_t>(i));
    mask |= std::uint32_t{1} << i;
  }
  if (!differ.empty()) {
    auto keys = lan_log_keys_in_buckets(conn, ctx.branch_id, mask);
    if (!keys) return fail(std::move(keys.error()));
    for (Have& h : have_answers(differ, std::move(*keys))) out.emplace_back(std::move(h));
  }
  if (theirs.complete_through > mine->complete_through) {
    out.emplace_back(RowsWant{mine->complete_through, mine->complete_through, theirs.complete_through});
  }
  return {};
}

Result<void> answer_have(sqlite::Connection& conn, const AnswerContext& ctx, const Have& have,
                         std::vector<SyncBody>& out) {
  std::uint32_t mask = 0;
  for (std::uint8_t b : have.buckets) mask |= std::uint32_t{1} << (b % 32);
  std::map<std::string, std::int64_t, std::less<>> theirs;
  for (const auto& [key, ver] : have.keys) theirs[key] = ver;
  auto mine_list = lan_log_keys_in_buckets(conn, ctx.branch_id, mask);
  if (!mine_list) return fail(std::move(mine_list.error()));
  std::map<std::string, std::int64_t, std::less<>> mine(mine_list->begin(), mine_list->end());
  std::vector<std::string> wanted;
  for (const auto& [key, ver] : have.keys) {
    if (key.size() > kMaxKeyBytes) continue;
    auto held = mine.find(key);
    if (held == mine.end() || held->second < ver) wanted.push_back(key);
  }
  for (auto& slice : slices(wanted, kKeysPerMessage)) out.emplace_back(Want{std::move(slice)});
  std::vector<std::string> offered;
  for (const auto& [key, ver] : *mine_list) {
    auto peer = theirs.find(key);
    if (peer == theirs.end() || peer->second < ver) offered.push_back(key);
  }
  auto entries = lan_log_entries_for_keys(conn, ctx.branch_id, offered);
  if (!entries) return fail(std::move(entries.error()));
  for (Offer& o : lan_log_offer_batches(std::move(*entries))) out.emplace_back(std::move(o));
  return {};
}

// Whether an offered entry may be logged: its limits, and a replay operation that is JSON and,
// when it yields a key, yields the entry's own.
bool offer_entry_ok(const LogEntry& e) {
  if (e.key.empty() || e.key.size() > kMaxKeyBytes || e.data.size() > kMaxEntryBytes) return false;
  if (!e.replay_op) return true;
  if (e.replay_op->size() > kMaxEntryBytes) return false;
  auto payload = json::parse(*e.replay_op);
  if (!payload) return false;
  auto key = store::lan_dedup_key_from_payload(*payload);
  return !key || *key == e.key;
}

Result<void> answer_rows(sqlite::Connection& conn, const AnswerContext& ctx, const Rows& page,
                         std::vector<std::string>& views, std::vector<SyncBody>& out) {
  if (auto r = store_peer_rows(conn, ctx.branch_id, page, ctx.now_ms, views); !r) return r;
  auto ct = lan_complete_through(conn, ctx.branch_id);
  if (!ct) return fail(std::move(ct.error()));
  const std::int64_t reached = page.done ? page.until : page.next_since;
  if (page.since <= *ct && *ct < reached && reached <= page.until) {
    if (auto m = lan_set_complete_through(conn, ctx.branch_id, reached, ctx.stamp); !m) return m;
  }
  if (!page.done && page.since < page.next_since && page.next_since < page.until) {
    out.emplace_back(RowsWant{page.from, page.next_since, page.until});
  }
  return {};
}

struct Item {
  std::int64_t e = 0;
  bool row = true;
  bool too_big = false;  // a row left out at the source; its position still counts
  std::string type;
  std::string id;
  std::string data;
  bool ledger = false;  // a ledger document: its own text "id", where it has one, names the row
};

// The bytes `text` takes in the framed line when it stands as a JSON string in the page: escaped
// once in the page, and that escaped again in the frame's string.
std::size_t framed_text_size(std::string_view text) {
  std::size_t n = 4;  // its two quotes, each escaped
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      n += 4;
    } else if (c == '\b' || c == '\f' || c == '\n' || c == '\r' || c == '\t') {
      n += 3;
    } else if (c < 0x20) {
      n += 7;
    } else {
      n += 1;
    }
  }
  return n;
}

// The framed cost of an item once written into the page: its members' names, quotes and
// separators (escaped) and its texts.
std::size_t framed_cost(const Item& item) {
  constexpr std::size_t kMembers = 96;
  return kMembers + framed_text_size(item.type) + framed_text_size(item.id) + (item.row ? framed_text_size(item.data) : 0);
}

Result<void> gather(sqlite::Connection& conn, std::string_view sql, std::string_view branch_id, std::int64_t since,
                    std::int64_t lim, std::string_view type, std::vector<Item>& out) {
  auto rows = conn.query_all<std::int64_t, std::string, std::string, std::optional<std::string>>(sql, branch_id, since,
                                                                                               lim, kPerSource);
  if (!rows) return fail(sqlite::to_velto_error(rows.error()));
  for (auto& [e, t, id, data] : *rows) {
    Item item;
    item.ledger = !type.empty();
    item.e = e;
    item.type = type.empty() ? std::move(t) : std::string(type);
    item.id = std::move(id);
    item.data = data.value_or("{}");
    item.too_big = item.data.size() > kMaxEntryBytes;
    out.push_back(std::move(item));
  }
  return {};
}

}  // namespace

Result<std::optional<Rows>> serve_rows_page(sqlite::Connection& conn, std::string_view branch_id, const RowsWant& want) {
  auto ct = lan_complete_through(conn, branch_id);
  if (!ct) return fail(std::move(ct.error()));
  const std::int64_t lim = std::min(want.until, *ct);
  if (lim <= want.since) return std::optional<Rows>{};

  std::vector<Item> items;
  constexpr std::string_view kSynced =
      "SELECT CASE WHEN seq > 0 THEN seq ELSE peer_seq END AS e, type, id, data FROM sync_rows "
      "WHERE branch_id=?1 AND CASE WHEN seq > 0 THEN seq ELSE peer_seq END > ?2 "
      "AND CASE WHEN seq > 0 THEN seq ELSE peer_seq END <= ?3 ORDER BY e LIMIT ?4";
  if (auto r = gather(conn, kSynced, branch_id, want.since, lim, {}, items); !r) return fail(std::move(r.error()));
  struct LedgerSource {
    std::string_view type, table, key, branch;
  };
  // The branch tests are written "+column" so that the planner walks the feed-position index (made
  // at store open) in order instead of every row of the branch's index and a sort.
  constexpr LedgerSource kLedger[] = {
      {"till", "ledger_tills", "id", "+branch_id=?1"},
      {"order", "ledger_orders", "okey", "+branch_id=?1"},
      {"cash_movement", "ledger_cash", "ckey", "+till_id IN (SELECT id FROM ledger_tills WHERE branch_id=?1)"},
      {"refund", "ledger_refunds", "rkey", "+till_id IN (SELECT id FROM ledger_tills WHERE branch_id=?1)"},
  };
  for (const LedgerSource& s : kLedger) {
    const std::string pos = "CASE WHEN srv_seq > 0 THEN srv_seq ELSE peer_seq END";
    const std::string sql = "SELECT " + pos + " AS e, '', " + std::string(s.key) + ", COALESCE(srv_raw, raw) FROM " +
                            std::string(s.table) + " WHERE " + std::string(s.branch) +
                            " AND (origin <> 'local' OR srv_seq > 0) AND " + pos + " > ?2 AND " + pos +
                            " <= ?3 ORDER BY e LIMIT ?4";
    if (auto r = gather(conn, sql, branch_id, want.since, lim, s.type, items); !r) return fail(std::move(r.error()));
  }
  {
    auto rows = conn.query_all<std::int64_t, std::string, std::string>(
        "SELECT seq, type, id FROM sync_tombstones WHERE branch_id=?1 AND seq > ?2 AND seq <= ?3 ORDER BY seq LIMIT ?4",
        branch_id, want.since, lim, kPerSource);
    if (!rows) return fail(sqlite::to_velto_error(rows.error()));
    for (auto& [seq, type, id] : *rows) items.push_back(Item{seq, false, false, std::move(type), std::move(id), {}});
  }
  const std::size_t count = items.size();
  std::stable_sort(items.begin(), items.end(),
                   [](const Item& a, const Item& b) { return a.e != b.e ? a.e < b.e : (a.row && !b.row); });

  Rows page{want.from, want.since, lim, {}, {}, lim, true};
  if (count >= static_cast<std::size_t>(kPerSource)) {
    const std::int64_t last = items[kPageItems - 1].e;
    const bool tie = std::any_of(items.begin() + kPageItems, items.end(), [&](const Item& i) { return i.e == last; });
    std::size_t keep = kPageItems;
    if (tie) {
      // The items at `last` go whole to the next page, unless they fill this one.
      std::size_t k = keep;
      while (k > 0 && items[k - 1].e == last) --k;
      if (k > 0) keep = k;
    }
    page.next_since = (tie && keep < kPageItems) ? last - 1 : last;
    page.done = false;
    items.resize(keep);
  }
  // The size cut: both the raw budget of the rows and the framed size of the whole page.
  std::size_t raw = 0;
  std::size_t framed = 256;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Item& item = items[i];
    if (item.too_big) continue;
    const std::size_t r = item.row ? item.data.size() + 96 : 0;
    const std::size_t f = framed_cost(item);
    if (i > 0 && (raw + r > kPageRawBytes || framed + f > kMaxFramedBody)) {
      const std::int64_t cut = item.e - 1;
      std::size_t keep = i;
      while (keep > 0 && items[keep - 1].e > cut) --keep;
      if (keep == 0) {
        keep = i;  // all share one position: keep what fits
        page.next_since = std::max(want.since, item.e);
      } else {
        page.next_since = std::max(want.since, cut);
      }
      items.resize(keep);
      page.done = false;
      break;
    }
    raw += r;
    framed += f;
  }
  for (Item& item : items) {
    if (item.too_big) continue;
    if (!item.row) {
      page.tombstones.push_back(Tombstone{std::move(item.type), std::move(item.id), item.e});
      continue;
    }
    std::string id = std::move(item.id);
    if (item.ledger) {
      // The document's own text "id" names the row (the key otherwise), read by SQLite's JSON
      // functions only for the rows the page keeps: it reads up to kPerSource rows of every source
      // and the size cut keeps far fewer.
      auto own = conn.query_one<std::optional<std::string>>(
          "SELECT CASE WHEN json_valid(?1) AND json_type(?1, '$.id') = 'text' THEN json_extract(?1, '$.id') END",
          item.data);
      if (!own) return fail(sqlite::to_velto_error(own.error()));
      if (*own) id = std::move(**own);
    }
    page.rows.push_back(PeerRow{std::move(item.type), std::move(id), item.e, std::move(item.data)});
  }
  return std::optional<Rows>(std::move(page));
}

Result<Answered> lan_sync_answer(sqlite::Connection& conn, const AnswerContext& ctx, const SyncBody& body,
                                 std::vector<std::string>& views) {
  Answered out;
  if (const auto* d = std::get_if<Digest>(&body)) {
    if (auto r = answer_digest(conn, ctx, *d, out.answers); !r) return fail(std::move(r.error()));
  } else if (const auto* h = std::get_if<Have>(&body)) {
    if (auto r = answer_have(conn, ctx, *h, out.answers); !r) return fail(std::move(r.error()));
  } else if (const auto* w = std::get_if<Want>(&body)) {
    std::vector<std::string> keys(w->keys.begin(), w->keys.begin() + static_cast<std::ptrdiff_t>(
                                                                        std::min(w->keys.size(), kKeysPerMessage)));
    auto entries = lan_log_entries_for_keys(conn, ctx.branch_id, keys);
    if (!entries) return fail(std::move(entries.error()));
    for (Offer& o : lan_log_offer_batches(std::move(*entries))) out.answers.emplace_back(std::move(o));
  } else if (const auto* o = std::get_if<Offer>(&body)) {
    for (const LogEntry& e : o->entries) {
      if (!offer_entry_ok(e)) continue;
      auto logged = lan_log_accept(conn, ctx.branch_id, e, ctx.now_ms);
      if (!logged) return fail(std::move(logged.error()));
      if (*logged) out.accepted.push_back(e);
    }
  } else if (const auto* rw = std::get_if<RowsWant>(&body)) {
    auto page = serve_rows_page(conn, ctx.branch_id, *rw);
    if (!page) return fail(std::move(page.error()));
    if (*page) out.answers.emplace_back(std::move(**page));
  } else if (const auto* rows = std::get_if<Rows>(&body)) {
    if (auto r = answer_rows(conn, ctx, *rows, views, out.answers); !r) return fail(std::move(r.error()));
  }
  return out;
}

}  // namespace velto::lansync
