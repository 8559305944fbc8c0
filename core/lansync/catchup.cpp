#include "core/lansync/catchup.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <map>

#include "base/json/reader.h"
#include "base/json/writer.h"
#include "base/sqlite/db_error.h"
#include "core/lansync/lan_log.h"
#include "core/lansync/peer_rows.h"
#include "core/ledger/rows.h"
#include "core/store/lan_keys.h"
#include "core/store/names.h"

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
// once in the page, and that escaped again in the frame's string. Each byte costs one, a quote or
// backslash four (\\\"), a control with a short escape three (\\n), any other control seven
// (\\u0001).
std::size_t framed_text_size(std::string_view text) {
  static constexpr std::array<std::uint8_t, 256> kExtra = [] {
    std::array<std::uint8_t, 256> extra{};
    for (int c = 0; c < 0x20; ++c) extra[static_cast<std::size_t>(c)] = 6;
    for (unsigned char c : {'\b', '\f', '\n', '\r', '\t'}) extra[c] = 2;
    extra['"'] = 3;
    extra['\\'] = 3;
    return extra;
  }();
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kLows = 0x7f7f7f7f7f7f7f7fULL;
  constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
  // The high bit of each byte of `x` that is zero, exactly (no borrow crosses a byte).
  const auto zero_bytes = [](std::uint64_t x) { return ~(((x & kLows) + kLows) | x) & kHighs; };
  std::size_t n = 4 + text.size();  // its two quotes, each escaped, and a byte for each byte
  std::size_t i = 0;
  // Eight bytes at a time: quotes and backslashes counted in the word (JSON text holds a quote in
  // most words); a word holding a control goes byte by byte, since controls differ in cost.
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t w = 0;
    std::memcpy(&w, text.data() + i, 8);
    const std::uint64_t controls = ~(((w & kLows) + kOnes * (0x80 - 0x20)) | w) & kHighs;
    if (controls != 0) {
      for (std::size_t j = i; j < i + 8; ++j) n += kExtra[static_cast<unsigned char>(text[j])];
      continue;
    }
    const std::uint64_t marked = zero_bytes(w ^ (kOnes * '"')) | zero_bytes(w ^ (kOnes * '\\'));
    // Their count: each marked high bit moved to its byte's low bit, the bytes summed into the top
    // byte by the multiplication (std::popcount is a library call on the baseline instruction set).
    n += 3 * static_cast<std::size_t>(((marked >> 7) * kOnes) >> 56);
  }
  for (; i < text.size(); ++i) n += kExtra[static_cast<unsigned char>(text[i])];
  return n;
}

// A ledger document's own text "id", as SQLite's JSON functions name it (json_valid, then the
// first member whose key is byte for byte "id", when it is text), read by the strict reader:
// SQLite reads the document alike wherever the strict reader reads all of it. None: the reader
// leaves the answer to SQLite (text it refuses though SQLite may not, such as a number beyond a
// double's range or a lone surrogate, or an id written with escapes). Reading it here costs a
// fraction of handing the document to SQLite, which parses it for each function.
std::optional<std::optional<std::string_view>> read_own_id(std::string_view doc) {
  json::TextReader r(doc);
  const json::Token t = r.peek();
  if (t == json::Token::error) return std::nullopt;
  if (t != json::Token::object) {
    if (!r.check_value() || !r.finish()) return std::nullopt;
    return std::optional<std::string_view>{};
  }
  json::TextReader::ObjectState st;
  if (!r.begin_object(st)) return std::nullopt;
  std::optional<std::string_view> id;
  bool seen = false;
  for (;;) {
    bool more = false;
    bool hit = false;
    std::string_view key;
    if (!r.next_key(st, more, key, "id", hit)) return std::nullopt;
    if (!more) break;
    if (hit && !seen) {
      seen = true;
      if (r.peek() == json::Token::string) {
        std::string_view v;
        if (!r.read_string(v)) return std::nullopt;
        // A view into the document is text without escapes; an unescaped copy is SQLite's to judge.
        if (v.data() < doc.data() || v.data() > doc.data() + doc.size()) return std::nullopt;
        id = v;
        continue;
      }
    }
    if (!r.check_value()) return std::nullopt;
  }
  if (!r.finish()) return std::nullopt;
  return id;
}

// The framed cost of an item once written into the page: its members' names, quotes and
// separators (escaped) and its texts.
std::size_t framed_cost(const Item& item) {
  constexpr std::size_t kMembers = 96;
  return kMembers + framed_text_size(item.type) + framed_text_size(item.id) + (item.row ? framed_text_size(item.data) : 0);
}

// One source of a rows page: its rows in the window ascending by feed position, stepped only as
// far as the merge of all sources needs.
struct PageSource {
  sqlite::Statement st;
  std::string_view type;  // a ledger table's item type; empty where the query gives it
  bool row = true;        // false: deletions
  bool live = false;      // a row is ready
  std::int64_t e = 0;     // its feed position
};

Result<void> step_source(PageSource& s) {
  auto r = s.st.step();
  if (!r) return fail(sqlite::to_velto_error(r.error()));
  s.live = *r == sqlite::Step::row;
  if (!s.live) return {};
  auto e = s.st.column<std::int64_t>(0);
  if (!e) return fail(sqlite::to_velto_error(e.error()));
  s.e = *e;
  return {};
}

// The sources in the order their items stand at one feed position: synced rows, the ledger's
// tills, orders, cash movements and refunds, then deletions. Each query gives the feed position,
// the type (synced rows and deletions), the id and the data, and walks its feed-position index
// (made at store open) in order: the ledger's branch tests are written "+column" so that the
// planner takes no branch index and a sort instead, and a cash movement's or refund's till is
// looked up by its key for the rows read rather than every till of the branch listed first.
struct SourceQuery {
  std::string_view type;
  bool row;
  std::string sql;
};

std::string ledger_source_sql(std::string_view table, std::string_view key, std::string_view branch) {
  const std::string pos = "CASE WHEN srv_seq > 0 THEN srv_seq ELSE peer_seq END";
  return "SELECT " + pos + " AS e, '', " + std::string(key) + ", COALESCE(srv_raw, raw) FROM " + std::string(table) +
         " WHERE " + std::string(branch) + " AND (origin <> 'local' OR srv_seq > 0) AND " + pos + " > ?2 AND " + pos +
         " <= ?3 ORDER BY e LIMIT ?4";
}

const std::array<SourceQuery, 6>& page_sources() {
  static const std::array<SourceQuery, 6> kSources{{
      {{}, true,
       "SELECT CASE WHEN seq > 0 THEN seq ELSE peer_seq END AS e, type, id, data FROM sync_rows "
       "WHERE branch_id=?1 AND CASE WHEN seq > 0 THEN seq ELSE peer_seq END > ?2 "
       "AND CASE WHEN seq > 0 THEN seq ELSE peer_seq END <= ?3 ORDER BY e LIMIT ?4"},
      {store::row::till, true, ledger_source_sql("ledger_tills", "id", "+branch_id=?1")},
      {store::row::order, true, ledger_source_sql("ledger_orders", "okey", "+branch_id=?1")},
      {store::row::cash_movement, true,
       ledger_source_sql("ledger_cash", "ckey",
                         "EXISTS (SELECT 1 FROM ledger_tills t WHERE t.id = ledger_cash.till_id AND t.branch_id=?1)")},
      {store::row::refund, true,
       ledger_source_sql("ledger_refunds", "rkey",
                         "EXISTS (SELECT 1 FROM ledger_tills t WHERE t.id = ledger_refunds.till_id AND t.branch_id=?1)")},
      {{}, false,
       "SELECT seq, type, id, NULL FROM sync_tombstones WHERE branch_id=?1 AND seq > ?2 AND seq <= ?3 "
       "ORDER BY seq LIMIT ?4"},
  }};
  return kSources;
}

}  // namespace

// The page is the first items of the window in feed order (at one position: the sources' order,
// rows before deletions), at most 200 with the ties rule, then cut to its size budgets. The
// sources are merged as they are stepped, so a page reads about the items it keeps: a document
// is read only until the size cut is found, and the merge stops once the cut is certain to stand.
Result<std::optional<Rows>> serve_rows_page(sqlite::Connection& conn, std::string_view branch_id, const RowsWant& want) {
  auto ct = lan_complete_through(conn, branch_id);
  if (!ct) return fail(std::move(ct.error()));
  const std::int64_t lim = std::min(want.until, *ct);
  if (lim <= want.since) return std::optional<Rows>{};

  std::vector<PageSource> sources;
  sources.reserve(page_sources().size());
  for (const SourceQuery& q : page_sources()) {
    auto st = conn.prepare_cached(q.sql);
    if (!st) return fail(sqlite::to_velto_error(st.error()));
    if (auto b = st->bind_all(branch_id, want.since, lim, kPerSource); !b) return fail(sqlite::to_velto_error(b.error()));
    sources.push_back(PageSource{std::move(*st), q.type, q.row});
    if (auto r = step_source(sources.back()); !r) return fail(std::move(r.error()));
  }

  // The merge, at most kPerSource items: more than kPageItems means the window goes on. The size
  // budgets (the raw bytes of the rows and the framed size of the whole page) are walked as the
  // items come, over the first kPageItems; `cut` is the first item that does not fit.
  std::vector<Item> items;
  std::optional<std::size_t> cut;
  std::size_t raw = 0;
  std::size_t framed = 256;
  while (items.size() < static_cast<std::size_t>(kPerSource)) {
    PageSource* next = nullptr;
    for (PageSource& s : sources) {
      if (s.live && (next == nullptr || s.e < next->e)) next = &s;
    }
    if (next == nullptr) break;
    // Once the cut is found, the page ends below the cut item's position, whatever the 200 rule
    // makes of the items after it; a later position settles that.
    if (cut && next->e > items[*cut].e) break;
    Item item;
    item.e = next->e;
    item.row = next->row;
    item.ledger = !next->type.empty();
    if (item.ledger) {
      item.type = std::string(next->type);
    } else {
      auto t = next->st.column<std::string>(1);
      if (!t) return fail(sqlite::to_velto_error(t.error()));
      item.type = std::move(*t);
    }
    auto id = next->st.column<std::string>(2);
    if (!id) return fail(sqlite::to_velto_error(id.error()));
    item.id = std::move(*id);
    const std::size_t i = items.size();
    if (!cut && i < kPageItems) {
      if (item.row) {
        auto data = next->st.column<std::optional<std::string>>(3);
        if (!data) return fail(sqlite::to_velto_error(data.error()));
        item.data = *data ? std::move(**data) : std::string("{}");
        item.too_big = item.data.size() > kMaxEntryBytes;
      }
      if (!item.too_big) {
        const std::size_t r = item.row ? item.data.size() + 96 : 0;
        const std::size_t f = framed_cost(item);
        if (i > 0 && (raw + r > kPageRawBytes || framed + f > kMaxFramedBody)) {
          cut = i;
        } else {
          raw += r;
          framed += f;
        }
      }
    }
    items.push_back(std::move(item));
    if (auto r = step_source(*next); !r) return fail(std::move(r.error()));
  }
  sources.clear();  // the statements go back to the cache

  Rows page{want.from, want.since, lim, {}, {}, lim, true};
  std::size_t keep = items.size();
  if (items.size() >= static_cast<std::size_t>(kPerSource)) {
    const std::int64_t last = items[kPageItems - 1].e;
    const bool tie = items[kPageItems].e == last;
    keep = kPageItems;
    if (tie) {
      // The items at `last` go whole to the next page, unless they fill this one.
      std::size_t k = keep;
      while (k > 0 && items[k - 1].e == last) --k;
      if (k > 0) keep = k;
    }
    page.next_since = (tie && keep < kPageItems) ? last - 1 : last;
    page.done = false;
  }
  if (cut && *cut < keep) {
    const std::size_t i = *cut;
    const std::int64_t below = items[i].e - 1;
    keep = i;
    while (keep > 0 && items[keep - 1].e > below) --keep;
    if (keep == 0) {
      keep = i;  // all share one position: keep what fits
      page.next_since = std::max(want.since, items[i].e);
    } else {
      page.next_since = std::max(want.since, below);
    }
    page.done = false;
  }
  items.resize(keep);
  for (Item& item : items) {
    if (item.too_big) continue;
    if (!item.row) {
      page.tombstones.push_back(Tombstone{std::move(item.type), std::move(item.id), item.e});
      continue;
    }
    std::string id = std::move(item.id);
    if (item.ledger) {
      // The document's own text "id" names the row (the key otherwise), read only for the rows
      // the page keeps.
      if (auto read = read_own_id(item.data)) {
        if (*read) id = std::string(**read);
      } else {
        auto own = conn.query_one<std::optional<std::string>>(
            "SELECT CASE WHEN json_valid(?1) AND json_type(?1, '$.id') = 'text' THEN json_extract(?1, '$.id') END",
            item.data);
        if (!own) return fail(sqlite::to_velto_error(own.error()));
        if (*own) id = std::move(**own);
      }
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
