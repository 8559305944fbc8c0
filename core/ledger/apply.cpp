#include "core/ledger/apply.h"

#include <limits>
#include <vector>

#include "base/json/canonical.h"
#include "base/json/reader.h"
#include "core/ledger/overlay.h"
#include "core/ledger/resolve.h"
#include "core/ledger/table_sql.h"
#include "core/ledger/writer.h"

namespace velto::ledger {

namespace {

constexpr std::int64_t kAckGraceMs = 600'000;

std::optional<DateTime> parse_time(std::string_view text) {
  auto t = DateTime::parse_rfc3339(text);
  if (!t) return std::nullopt;
  return *t;
}

bool at_or_after(const DateTime& a, const DateTime& b) {
  if (a.unix_seconds != b.unix_seconds) return a.unix_seconds > b.unix_seconds;
  return a.nanos >= b.nanos;
}

// A till is held by its own items and by every open item of the till (its orders, cash, closes).
Result<bool> till_has_open_items(LedgerConn db, std::string_view till_id) {
  auto r = db.conn.query_optional<std::int64_t>(
      "SELECT 1 FROM outbox WHERE till_id=?1 AND status IN ('pending','inflight','dead') AND status<>'acked' LIMIT 1", till_id);
  if (!r) return fail(sqlite::to_velto_error(r.error()));
  return r->has_value();
}

const std::string& sweep_sql(LedgerKind kind) {
  static const std::string till =
      "SELECT id, COALESCE(closed_at, opened_at), NULL FROM ledger_tills WHERE branch_id=?1";
  static const std::string order =
      "SELECT o.okey, o.created_at, t.status FROM ledger_orders o LEFT JOIN ledger_tills t ON t.id=o.till_id"
      " WHERE o.branch_id=?1";
  static const std::string refund =
      "SELECT r.rkey, r.issued_at, t.status FROM ledger_refunds r JOIN ledger_tills t ON t.id=r.till_id"
      " WHERE t.branch_id=?1";
  static const std::string cash =
      "SELECT c.ckey, c.created_at, t.status FROM ledger_cash c JOIN ledger_tills t ON t.id=c.till_id"
      " WHERE t.branch_id=?1";
  switch (kind) {
    case LedgerKind::till: return till;
    case LedgerKind::order: return order;
    case LedgerKind::refund: return refund;
    case LedgerKind::cash_movement: return cash;
  }
  return till;
}

}  // namespace

std::int64_t feed_row_seq(const json::Value& row) { return json_int(row, "seq").value_or(0); }

Result<bool> PageOutboxHolds::holds(LedgerConn db, std::string_view type_word, std::string_view key) {
  const auto kind = ledger_kind_of(type_word);
  if (!kind) return outbox_holds_entity(db, type_word, key);
  Known& known = known_[static_cast<std::size_t>(*kind)];
  if (known == Known::unread) {
    // At most kLooked open items are looked at, so that the read stays short on an outbox that
    // holds many: past them, each row asks for its own as before.
    constexpr std::int64_t kLooked = 64;
    auto r = db.conn.query_one<std::int64_t, std::int64_t>(
        "SELECT COUNT(*), COALESCE(SUM(entity_type=?1), 0) FROM (SELECT entity_type FROM outbox"
        " WHERE status IN ('pending','inflight','dead') AND status<>'acked' LIMIT ?2)",
        type_word, kLooked + 1);
    if (!r) return fail(sqlite::to_velto_error(r.error()));
    const auto& [open, of_type] = *r;
    known = open <= kLooked && of_type == 0 ? Known::none : Known::maybe;
  }
  if (known == Known::none) return false;
  return outbox_holds_entity(db, type_word, key);
}

namespace {

// What applying one feed row reads of it: the members that name it (resolve.h reads no others),
// an order read whole, and the row built as a value or, for an order that was not, its canonical
// text.
struct FeedRow {
  RecordNames names;
  const ServerOrderRow* order = nullptr;
  const json::Value* whole = nullptr;
  std::string_view canonical_text;
};

Result<FeedRowOutcome> apply_row(LedgerConn db, std::string_view type_word, const FeedRow& row,
                                 const std::string& client_key, std::int64_t feed_seq, const FeedApplyContext& ctx) {
  // A row that no look-up of the resolution found is new: its state is not read, and the writer
  // inserts it without reading the stored row and legs it would compare against.
  bool none_found = false;
  ResolveLook look;
  look.statements = ctx.statements;
  auto key = ledger_resolve_key(db, type_word, row.names, client_key, &none_found, look);
  if (!key) return fail(std::move(key.error()));

  std::optional<LedgerRowState> state;
  if (!none_found) {
    auto read = ledger_row_state(db, type_word, *key);
    if (!read) return fail(std::move(read.error()));
    state = std::move(*read);
  }
  const bool existed = state.has_value();
  if (existed && feed_seq < state->srv_seq) return FeedRowOutcome{false, std::move(*key)};

  auto held = ctx.holds != nullptr ? ctx.holds->holds(db, type_word, *key) : outbox_holds_entity(db, type_word, *key);
  if (!held) return fail(std::move(held.error()));

  FeedRowOutcome out;
  if (existed && *held) {
    // The terminal's command still describes the row: the server's version waits in srv_raw, and
    // the queued intent (possibly moved here from a folded duplicate) is laid over the row again.
    json::Value built;
    if (row.whole == nullptr) {
      auto parsed = json::parse(row.canonical_text);
      if (!parsed) return fail(json::to_velto_error(parsed.error(), "decode: "));
      built = std::move(*parsed);
    }
    const json::Value& whole = row.whole != nullptr ? *row.whole : built;
    if (auto r = ledger_set_server_copy(db, type_word, *key, whole, feed_seq); !r) return fail(std::move(r.error()));
    if (auto r = ledger_overlay_pending(db, type_word, *key); !r) return fail(std::move(r.error()));
    out.key = std::move(*key);
  } else {
    const auto origin = LedgerWriteOrigin::ServerFeed(feed_seq);
    auto written = row.order == nullptr ? ledger_upsert(db, type_word, *key, *row.whole, origin)
                   : row.whole != nullptr
                       ? ledger_upsert_server_order(db, *key, *row.order, *row.whole, origin, !existed)
                       : ledger_upsert_server_order_text(db, std::move(*key), *row.order, row.canonical_text, origin,
                                                         !existed, ctx.statements);
    if (!written) return fail(std::move(written.error()));
    if (*held) {
      if (auto r = ledger_overlay_pending(db, type_word, *written); !r) return fail(std::move(r.error()));
    }
    out.applied = true;
    out.key = std::move(*written);
  }
  if (type_word == kTill) {
    if (auto r = ledger_mark_till_complete(db, *out.key, *row.whole, !existed, ctx); !r) return fail(std::move(r.error()));
  }
  return out;
}

}  // namespace

Result<FeedRowOutcome> ledger_apply_feed_row(LedgerConn db, std::string_view type_word, const json::Value& row,
                                             std::int64_t feed_seq, const FeedApplyContext& ctx) {
  const auto client_key = ledger_client_key(type_word, row);
  if (!client_key) return FeedRowOutcome{};
  // An order is read whole before anything is touched: one that does not read is refused with
  // its reason rather than kept as a zero sale.
  std::optional<ServerOrderRow> order;
  if (type_word == kOrder) {
    auto read = read_server_order_row(row);
    if (!read) return fail(std::move(read.error()));
    order = std::move(*read);
  }
  return apply_row(db, type_word, FeedRow{record_names(type_word, row), order ? &*order : nullptr, &row, {}},
                   *client_key, feed_seq, ctx);
}

namespace {

Result<FeedRowOutcome> apply_feed_text(LedgerConn db, std::string_view type_word, std::string_view text,
                                       std::optional<std::int64_t> feed_seq, const FeedApplyContext& ctx,
                                       std::optional<std::string>* client_key, bool known_canonical,
                                       const json::TopMembers* members) {
  if (type_word == kOrder) {
    // The text goes in as the ledger keeps records (what printing the parsed text gives); the
    // order and the members that name it are read from the text as given, as reading its parsed
    // value reads them (a repeated key included).
    std::string scratch;
    const auto stored = known_canonical ? std::optional<std::string_view>(text) : json::canonical_form(text, scratch);
    if (stored) {
      // A text with a canonical form reads, so its values are passed over unchecked. The text
      // itself in that form, which gives each key once, is read for its order and names in one
      // pass; a rewritten one, for each in turn.
      if (stored->data() == text.data()) {
        if (auto named = read_named_server_order_canonical(text, known_canonical ? members : nullptr)) {
          auto key = named->client_key();
          if (client_key != nullptr) *client_key = key;
          if (!key) return FeedRowOutcome{};
          return apply_row(db, type_word, FeedRow{named->names(), &named->order, nullptr, *stored}, *key,
                           feed_seq ? *feed_seq : named->feed_seq(), ctx);
        }
      } else {
        static constexpr std::string_view kNames[] = {"id", "idempotency_key", "open_ticket_id", "order_ref", "seq"};
        auto names = json::parse_members_of_read_text(text, kNames);
        auto order = names ? read_server_order_row_read_text(text) : std::nullopt;
        if (order) {
          auto key = ledger_client_key(type_word, *names);
          if (client_key != nullptr) *client_key = key;
          if (!key) return FeedRowOutcome{};
          return apply_row(db, type_word, FeedRow{record_names(type_word, *names), &*order, nullptr, *stored}, *key,
                           feed_seq ? *feed_seq : feed_row_seq(*names), ctx);
        }
      }
    }
  }
  auto row = json::parse(text);
  if (!row) return fail(json::to_velto_error(row.error(), "decode: "));
  if (client_key != nullptr) *client_key = ledger_client_key(type_word, *row);
  return ledger_apply_feed_row(db, type_word, *row, feed_seq ? *feed_seq : feed_row_seq(*row), ctx);
}

}  // namespace

Result<FeedRowOutcome> ledger_apply_feed_text(LedgerConn db, std::string_view type_word, std::string_view text,
                                              std::optional<std::int64_t> feed_seq, const FeedApplyContext& ctx,
                                              std::optional<std::string>* client_key, bool known_canonical,
                                              const json::TopMembers* members) {
  return apply_feed_text(db, type_word, text, feed_seq, ctx, client_key, known_canonical, members);
}

Result<bool> apply_feed_row_counted(FeedPullState& state, const json::Value& row) {
  const std::int64_t seq = feed_row_seq(row);
  if (auto k = ledger_client_key(state.type_word, row)) state.seen.insert(std::move(*k));
  auto outcome = ledger_apply_feed_row(state.db, state.type_word, row, seq, state.ctx);
  if (!outcome) return fail(std::move(outcome.error()));
  // The row may stand under its client key while the feed names it by its server id: the sweep
  // must know the key it was written under.
  if (outcome->key) state.seen.insert(std::move(*outcome->key));
  if (outcome->applied && state.applied < std::numeric_limits<std::uint32_t>::max()) ++state.applied;
  if (!state.progress) return true;
  return state.progress(state.applied);
}

Result<void> ledger_mark_till_complete(LedgerConn db, std::string_view till_key, const json::Value& till,
                                       bool row_was_new, const FeedApplyContext& ctx) {
  bool complete = false;
  const auto opened_at = json_text(till, "opened_at");
  const std::optional<DateTime> opened = opened_at ? parse_time(*opened_at) : std::nullopt;
  if (ctx.full_window) {
    const auto status = json_text(till, "status");
    if (status && *status == "open") complete = true;
    else if (ctx.window_start && opened) complete = at_or_after(*opened, *ctx.window_start);
  } else if (row_was_new && ctx.stored_window_start && opened) {
    complete = at_or_after(*opened, *ctx.stored_window_start);
  }
  if (!complete) return {};
  auto r = db.conn.execute("UPDATE ledger_tills SET complete=1 WHERE id=?1", till_key);
  if (!r) return fail(sqlite::to_velto_error(r.error()));
  return {};
}

Result<bool> ledger_apply_tombstone(LedgerConn db, std::string_view type_word, std::string_view key,
                                    std::int64_t now_ms, std::optional<std::int64_t> cursor) {
  const auto kind = ledger_kind_of(type_word);
  if (!kind) return false;
  auto held = outbox_holds_entity(db, type_word, key);
  if (!held) return fail(std::move(held.error()));
  if (*held) return false;
  if (*kind == LedgerKind::till) {
    auto till_held = till_has_open_items(db, key);
    if (!till_held) return fail(std::move(till_held.error()));
    if (*till_held) return false;
  }
  auto state = ledger_row_state(db, type_word, key);
  if (!state) return fail(std::move(state.error()));
  if (!*state) return false;
  const LedgerRowState& s = **state;
  if (s.origin == "local" && s.srv_seq == 0 && !s.acked) return false;
  if (!(s.acked && s.srv_seq == 0)) return true;
  if (cursor && s.ack_seq) return *cursor >= *s.ack_seq;
  auto lua = db.conn.query_one<std::int64_t>(detail::table_sql(*kind).local_updated_at, key);
  if (!lua) return fail(sqlite::to_velto_error(lua.error()));
  const __int128 age = static_cast<__int128>(now_ms) - static_cast<__int128>(*lua);
  return age >= kAckGraceMs;
}

Result<std::uint32_t> ledger_drop_unconfirmed_peer_rows(LedgerConn db, std::string_view branch_id,
                                                        std::string_view type_word, const SeenKeys& seen,
                                                        const FeedApplyContext& ctx) {
  const auto kind = ledger_kind_of(type_word);
  if (!kind) return std::uint32_t{0};
  // Read the branch's rows whole before deleting any; the till of an order, refund or cash
  // movement comes with it from its column, which the writer keeps equal to the record's "till_id".
  auto rows = db.conn.query_all<std::string, std::string, std::optional<std::string>>(sweep_sql(*kind), branch_id);
  if (!rows) return fail(sqlite::to_velto_error(rows.error()));
  std::uint32_t deleted = 0;
  for (const auto& [key, time, till_status] : *rows) {
    if (seen.contains(key)) continue;
    bool candidate = true;
    if (ctx.window_start) {
      const auto t = parse_time(time);
      candidate = t && at_or_after(*t, *ctx.window_start);
    }
    if (!candidate && *kind != LedgerKind::till) candidate = till_status && *till_status == "open";
    if (!candidate) continue;
    auto may = ledger_apply_tombstone(db, type_word, key, ctx.now, ctx.cursor);
    if (!may) return fail(std::move(may.error()));
    if (!*may) continue;
    auto n = ledger_delete(db, type_word, key);
    if (!n) return fail(std::move(n.error()));
    if (*n > 0 && deleted < std::numeric_limits<std::uint32_t>::max()) ++deleted;
  }
  return deleted;
}

bool entity_pairs_contain(const std::set<EntityPair>& pairs, std::string_view entity_type, std::string_view entity_id) {
  return pairs.contains(EntityPair(std::string(entity_type), std::string(entity_id)));
}

}  // namespace velto::ledger
