#include "core/ledger/fold.h"

#include "base/json/writer.h"
#include "core/ledger/overlay.h"
#include "core/ledger/resolve.h"
#include "core/ledger/table_sql.h"
#include "core/ledger/writer.h"
#include "core/store/names.h"
#include "core/store/op_views.h"

namespace velto::ledger {

namespace {

// The stored record to merge into. A damaged record (unreadable text reads as null) carries
// nothing, so the answer then starts from an empty object instead of being dropped.
const json::Value* stored_record(const std::optional<LedgerRow>& row) {
  if (!row || row->raw.is_null()) return nullptr;
  return &row->raw;
}

void append(std::vector<std::string>& views, std::initializer_list<std::string_view> names) {
  for (auto n : names) views.emplace_back(n);
}

// The answer's sync sequence (0 for none) for the row of the item's entity: recorded in the fold's
// own write of that row where it writes it, else after the fold as ledger_set_ack_seq records it.
struct AckSeq {
  std::int64_t seq = 0;
  std::optional<std::string_view> type;
  std::optional<std::string_view> id;
  bool written = false;

  // The sequence to write with the row `key` of `type_word`: the answer's for the entity's row.
  std::int64_t for_row(std::string_view type_word, std::string_view key) {
    if (seq <= 0 || type != type_word || id != key) return 0;
    written = true;
    return seq;
  }
};

bool positive_integer(const json::Value* v) {
  if (v == nullptr) return false;
  if (auto i = v->as_i64(); i && v->is_i64()) return *i > 0;
  return v->is_u64();
}

bool absent_or_null(const json::Value* v) { return v == nullptr || v->is_null(); }

// The members of `kept` (none: no object), with those of `fields` over them and then `last`
// (in key order, each key once) over both, as one object: what setting each field and then each
// of `last` on a copy of `kept` gives, without its text order. All hold their members in key
// order, so one walk of the three makes the members in order, each copied once (`last` moved),
// where setting them one by one moved the members after each new key.
json::Value merge_fields(const json::Object* kept, const json::Object* fields, std::span<json::Object::Member> last) {
  static const json::Object kNone;
  const json::Object& k_obj = kept != nullptr ? *kept : kNone;
  const json::Object& f_obj = fields != nullptr ? *fields : kNone;
  std::vector<json::Object::Member> members;
  members.reserve(k_obj.size() + f_obj.size() + last.size());
  auto k = k_obj.begin();
  auto f = f_obj.begin();
  auto l = last.begin();
  while (k != k_obj.end() || f != f_obj.end() || l != last.end()) {
    // The least key of the three heads; the last of them in precedence gives its value.
    const std::string* least = nullptr;
    if (k != k_obj.end()) least = &k->first;
    if (f != f_obj.end() && (least == nullptr || f->first < *least)) least = &f->first;
    if (l != last.end() && (least == nullptr || l->first < *least)) least = &l->first;
    const bool at_k = k != k_obj.end() && k->first == *least;
    const bool at_f = f != f_obj.end() && f->first == *least;
    const bool at_l = l != last.end() && l->first == *least;
    if (at_l) {
      members.push_back(std::move(*l));
    } else if (at_f) {
      members.push_back(*f);
    } else {
      members.push_back(*k);
    }
    if (at_k) ++k;
    if (at_f) ++f;
    if (at_l) ++l;
  }
  return json::Value(json::Object::from_members(std::move(members)));
}

// Whether no object in `v` was given a key twice (written again, only the last would be kept).
bool keys_unique(const json::Value& v) {
  if (const json::Object* o = v.as_object()) {
    if (o->text_size() != o->size()) return false;
    for (const auto& [key, member] : *o) {
      if (!keys_unique(member)) return false;
    }
    return true;
  }
  if (const json::Array* a = v.as_array()) {
    for (const json::Value& item : *a) {
      if (!keys_unique(item)) return false;
    }
  }
  return true;
}

// The version the feed delivered for the row, when it has (srv_seq > 0): the copy held aside for
// queued intent, else the record itself when the server wrote it.
std::optional<json::Value> delivered_version(const std::optional<LedgerRow>& row) {
  if (!row || row->srv_seq <= 0) return std::nullopt;
  if (row->srv_raw) return row->srv_raw;
  if (row->origin == "server") return row->raw;
  return std::nullopt;
}

// The answer to a command that made the record describes it as made; a version the feed already
// delivered is at least that new (a void from another terminal, say). Such a version is kept, as
// the feed left it, with the commands still queued laid over it. Returns whether one was kept.
Result<bool> keep_delivered_version(LedgerConn db, std::string_view type_word, std::string_view key,
                                    const std::optional<LedgerRow>& row) {
  auto version = delivered_version(row);
  if (!version) return false;
  auto written = ledger_upsert(db, type_word, key, *version, LedgerWriteOrigin::ServerFeed(row->srv_seq));
  if (!written) return fail(std::move(written.error()));
  if (auto r = ledger_overlay_pending(db, type_word, *written); !r) return fail(std::move(r.error()));
  return true;
}

// `record` written acknowledged, with the row's queued intent (a void, a close) laid over it in
// the same write: the row is written once, the server's version held aside as the overlay's
// rewrite would hold it (ledger_overlay_pending). The row of `key` was just read (found, or absent
// when `key_absent`) and nothing of its table written since.
Result<std::string> write_acked(LedgerConn db, std::string_view type_word, std::string_view key,
                                const json::Value& record, AckSeq& ack, bool key_absent) {
  bool absent = false;
  std::optional<bool> key_held;  // asked with the resolution's look-ups (an order's)
  auto target = ledger_resolve_key(db, type_word, record, key, &absent,
                                   {.given_key_absent = key_absent, .given_key_present = !key_absent, .given_key_held = &key_held});
  if (!target) return target;
  const auto origin = LedgerWriteOrigin::ServerAcked(ack.for_row(type_word, *target));
  // The queued commands are read only when the outbox holds any for the row (a look at the
  // entity's index alone); an acknowledged sale seldom has one.
  Result<bool> held = key_held && *target == key ? Result<bool>(*key_held) : outbox_holds_entity(db, type_word, *target);
  if (!held) return fail(std::move(held.error()));
  if (!*held) return ledger_upsert_resolved(db, type_word, *target, absent, record, origin);
  auto changes = ledger_pending_changes(db, type_word, *target);
  if (!changes) return fail(std::move(changes.error()));
  if (changes->empty() || !record.is_object()) {
    return ledger_upsert_resolved(db, type_word, *target, absent, record, origin);
  }
  json::Value laid = record;
  apply_pending_changes(laid, *changes);
  return ledger_upsert_resolved(db, type_word, *target, absent, laid, origin, record);
}

// Stored record merged with the answer, written acknowledged.
// `row` is the row of `key` as just read (none: absent), nothing of its table written since.
Result<std::string> record_fold(LedgerConn db, std::string_view type_word, std::string_view key,
                                const std::optional<LedgerRow>& row, const json::Value& answer, AckSeq& ack) {
  const json::Value merged = merge_answer_fields(stored_record(row), answer);
  bool absent = false;
  auto target = ledger_resolve_key(db, type_word, merged, key, &absent,
                                   {.given_key_absent = !row, .given_key_present = row.has_value()});
  if (!target) return target;
  return ledger_upsert_resolved(db, type_word, *target, absent, merged,
                                LedgerWriteOrigin::ServerAcked(ack.for_row(type_word, *target)));
}

// The answer to a command that made the record: the delivered version kept, else `fold(row)` run
// on the row read once for both.
template <class Fold>
Result<void> fold_unless_delivered(LedgerConn db, std::string_view type_word, std::string_view key, Fold&& fold) {
  auto row = ledger_get(db, type_word, key);
  if (!row) return fail(std::move(row.error()));
  auto kept = keep_delivered_version(db, type_word, key, *row);
  if (!kept) return fail(std::move(kept.error()));
  if (*kept) return {};
  auto r = fold(*row);
  if (!r) return fail(std::move(r.error()));
  return {};
}

Result<void> till_open_fold(LedgerConn db, std::string_view key, const std::optional<LedgerRow>& row,
                            const json::Value& answer, AckSeq& ack) {
  const json::Value* stored = stored_record(row);
  json::Value merged = merge_answer_fields(stored, answer);
  // The server's answer to an open does not wipe the verification the terminal recorded.
  if (absent_or_null(merged.find("verification")) && stored != nullptr) {
    if (const json::Value* v = stored->find("verification"); v != nullptr && merged.is_object())
      merged.set("verification", *v);
  }
  auto written = write_acked(db, kTill, key, merged, ack, !row);
  if (!written) return fail(std::move(written.error()));
  return {};
}

Result<void> fold_order_answer_on(LedgerConn db, std::string_view key, const std::optional<LedgerRow>& row,
                                  const json::Value& answer, std::span<const menu::CachedPaymentMethod> methods,
                                  AckSeq& ack, std::string_view answer_text = {});

Result<void> till_close_fold(LedgerConn db, const json::Value& answer, AckSeq& ack) {
  const json::Value* till = answer.find("till");
  if (till == nullptr) till = answer.find("shift");
  if (till == nullptr) return {};
  const auto id = json_text(*till, "id");
  if (!id) return {};
  auto row = ledger_get(db, kTill, *id);
  if (!row) return fail(std::move(row.error()));
  auto r = record_fold(db, kTill, *id, *row, *till, ack);
  if (!r) return fail(std::move(r.error()));
  return {};
}

Result<void> refunded_order_status(LedgerConn db, const json::Value& answer) {
  const json::Value* status = answer.find("order_status");
  const json::Value* order_id = answer.find("order_id");
  if (status == nullptr || order_id == nullptr || !status->is_string() || !order_id->is_string()) return {};
  auto okey = ledger_order_okey(db, *order_id->as_string());
  if (!okey) return fail(std::move(okey.error()));
  if (!*okey) return {};
  auto held = outbox_holds_entity(db, kOrder, **okey);
  if (!held) return fail(std::move(held.error()));
  if (*held) return {};
  auto row = ledger_get(db, kOrder, **okey);
  if (!row) return fail(std::move(row.error()));
  if (!*row || !(*row)->raw.is_object()) return {};
  json::Value copy = (*row)->raw;
  copy.set("status", *status);
  auto w = ledger_upsert(db, kOrder, **okey, copy, LedgerWriteOrigin::ServerAcked());
  if (!w) return fail(std::move(w.error()));
  return {};
}

Result<void> customer_update(LedgerConn db, std::string_view key, const json::Value& customer_id) {
  auto held = outbox_holds_entity(db, kOrder, key);
  if (!held) return fail(std::move(held.error()));
  if (*held) return {};
  auto row = ledger_get(db, kOrder, key);
  if (!row) return fail(std::move(row.error()));
  if (!*row || !(*row)->raw.is_object()) return {};
  json::Value copy = (*row)->raw;
  copy.set("customer_id", customer_id);
  auto w = ledger_upsert(db, kOrder, key, copy, LedgerWriteOrigin::ServerAcked());
  if (!w) return fail(std::move(w.error()));
  return {};
}

// The command-specific branch; false when the entry goes to the default branch.
// `answer_text`: the text the answer was parsed from, when the caller has it.
Result<bool> fold_branch(LedgerConn db, const store::OutboxEntry& entry, const json::Value& answer,
                         std::string_view answer_text, std::span<const menu::CachedPaymentMethod> methods,
                         std::vector<std::string>& views, AckSeq& ack) {
  const std::string& op = entry.op_type;
  const auto answer_id = json_text(answer, "id");
  const std::optional<std::string_view> entity_id =
      entry.entity_id ? std::optional<std::string_view>(*entry.entity_id) : std::nullopt;

  if (op == store::op::create_order && answer_id) {
    const std::string key(entity_id.value_or(entry.id));
    auto r = fold_unless_delivered(db, kOrder, key,
                                   [&](const auto& row) { return fold_order_answer_on(db, key, row, answer, methods, ack, answer_text); });
    if (!r) return fail(std::move(r.error()));
    append(views, {store::view::orders, store::view::tills});
    return true;
  }
  if (op == store::op::void_order && answer_id) {
    std::optional<std::string> key;
    if (entity_id) {
      key = std::string(*entity_id);
    } else if (auto found = ledger_order_okey(db, *answer_id); found && *found) {
      key = std::move(**found);  // a failing or empty look-up folds nothing
    }
    if (key) {
      // The merge reads the stored record alone, not the server's copy held aside.
      auto row = ledger_get_record(db, kOrder, *key);
      if (!row) return fail(std::move(row.error()));
      if (auto r = fold_order_answer_on(db, *key, *row, answer, methods, ack, answer_text); !r) return fail(std::move(r.error()));
    }
    append(views, {store::view::orders, store::view::tills});
    return true;
  }
  if (op == store::op::settle_open_ticket && answer_id) {
    const std::string key(entity_id.value_or(json_text(answer, "open_ticket_id").value_or(*answer_id)));
    auto r = fold_unless_delivered(db, kOrder, key,
                                   [&](const auto& row) { return fold_order_answer_on(db, key, row, answer, methods, ack, answer_text); });
    if (!r) return fail(std::move(r.error()));
    append(views, {store::view::orders, store::view::tills, store::view::open_tickets});
    return true;
  }
  if ((op == store::op::open_till || op == store::op::open_shift) && answer_id) {
    auto r = fold_unless_delivered(db, kTill, *answer_id,
                                   [&](const auto& row) { return till_open_fold(db, *answer_id, row, answer, ack); });
    if (!r) return fail(std::move(r.error()));
    append(views, {store::view::tills});
    return true;
  }
  if (op == store::op::close_till || op == store::op::close_shift) {
    if (auto r = till_close_fold(db, answer, ack); !r) return fail(std::move(r.error()));
    append(views, {store::view::tills});
    return true;
  }
  if (op == store::op::refund_order && answer_id) {
    const std::string key = entity_id ? std::string(*entity_id) : ledger_client_key(kRefund, answer).value_or("");
    auto r = fold_unless_delivered(db, kRefund, key,
                                   [&](const auto& row) { return record_fold(db, kRefund, key, row, answer, ack); });
    if (!r) return fail(std::move(r.error()));
    if (auto status = refunded_order_status(db, answer); !status) return fail(std::move(status.error()));
    append(views, {store::view::refunds, store::view::orders, store::view::tills});
    return true;
  }
  if (op == store::op::cash_movement && answer_id) {
    const std::string key =
        entity_id ? std::string(*entity_id) : ledger_client_key(kCashMovement, answer).value_or("");
    auto r = fold_unless_delivered(db, kCashMovement, key,
                                   [&](const auto& row) { return record_fold(db, kCashMovement, key, row, answer, ack); });
    if (!r) return fail(std::move(r.error()));
    append(views, {store::view::cash_movements, store::view::tills});
    return true;
  }
  if (op == store::op::attach_customer) {
    const json::Value* customer_id = answer.find("customer_id");
    if (customer_id == nullptr) return false;
    if (entity_id) {
      auto okey = ledger_order_okey(db, *entity_id);
      if (!okey) return fail(std::move(okey.error()));
      const std::string key = okey->value_or(std::string(*entity_id));
      if (auto r = customer_update(db, key, *customer_id); !r) return fail(std::move(r.error()));
    }
    append(views, {store::view::orders});
    return true;
  }
  return false;
}

}  // namespace

json::Value merge_answer_fields(const json::Value* stored, const json::Value& answer) {
  if (stored != nullptr && !stored->is_object()) return *stored;
  const json::Object* fields = answer.as_object();
  if (fields == nullptr || fields->empty()) return stored != nullptr ? *stored : json::Value(json::Object());
  return merge_fields(stored != nullptr ? stored->as_object() : nullptr, fields, {});
}

Result<void> order_details_put_text(LedgerConn db, std::string_view order_id, std::string_view order_text) {
  auto r = db.conn.execute(
      "INSERT INTO order_details(order_id, raw, fetched_at) VALUES(?1, ?2, ?3)\n"
      "         ON CONFLICT(order_id) DO UPDATE SET raw=excluded.raw, fetched_at=excluded.fetched_at",
      order_id, order_text, db.now_ms());
  if (!r) return fail(sqlite::to_velto_error(r.error()));
  return {};
}

Result<void> order_details_put(LedgerConn db, std::string_view order_id, const json::Value& order) {
  return order_details_put_text(db, order_id, json::to_string(order));
}

Result<void> fold_order_answer(LedgerConn db, std::string_view key, const json::Value& answer,
                               std::span<const menu::CachedPaymentMethod> methods) {
  auto row = ledger_get(db, kOrder, key);
  if (!row) return fail(std::move(row.error()));
  AckSeq none;
  return fold_order_answer_on(db, key, *row, answer, methods, none);
}

namespace {

Result<void> fold_order_answer_on(LedgerConn db, std::string_view key, const std::optional<LedgerRow>& row,
                                  const json::Value& answer, std::span<const menu::CachedPaymentMethod> methods,
                                  AckSeq& ack, std::string_view answer_text) {
  const json::Value* stored = stored_record(row);

  // Legs: an open cash flag takes the stored leg's at the same position and method, else the
  // cached method's, else whether the method is exactly "cash".
  static const json::Array kNoLegs;
  const json::Value* answer_legs_v = answer.find("payment_legs");
  const json::Array& answer_legs =
      answer_legs_v != nullptr && answer_legs_v->is_array() ? *answer_legs_v->as_array() : kNoLegs;
  const json::Value* stored_legs_v = stored != nullptr ? stored->find("payment_legs") : nullptr;
  const json::Array& stored_legs =
      stored_legs_v != nullptr && stored_legs_v->is_array() ? *stored_legs_v->as_array() : kNoLegs;
  json::Array legs;
  legs.reserve(answer_legs.size());
  for (std::size_t i = 0; i < answer_legs.size(); ++i) {
    json::Value leg = answer_legs[i];
    if (leg.is_object() && absent_or_null(leg.find("is_cash"))) {
      const json::Value* m = leg.find("method");
      const std::string method = m != nullptr && m->is_string() ? *m->as_string() : std::string();
      std::optional<bool> flag;
      if (i < stored_legs.size()) {
        const json::Value* sm = stored_legs[i].find("method");
        if (sm != nullptr && sm->is_string() && *sm->as_string() == method) flag = json_bool(stored_legs[i], "is_cash");
      }
      leg.set("is_cash", json::Value(flag.value_or(menu::method_is_cash(methods, method))));
    }
    legs.push_back(std::move(leg));
  }
  // The answer's fields over the stored record, then the key as "idempotency_key" and the legs.
  json::Value merged;
  if (stored == nullptr || stored->is_object()) {
    json::Object::Member last[] = {{"idempotency_key", json::Value(key)}, {"payment_legs", json::Value(std::move(legs))}};
    merged = merge_fields(stored != nullptr ? stored->as_object() : nullptr, answer.as_object(), last);
  } else {
    merged = merge_answer_fields(stored, answer);
    merged.set("idempotency_key", json::Value(key));
    merged.set("payment_legs", json::Value(std::move(legs)));
  }

  // Tip cash flag, only for a tip above zero.
  if (absent_or_null(merged.find("tip_is_cash")) && positive_integer(merged.find("tip_amount"))) {
    std::optional<bool> flag = stored != nullptr ? json_bool(*stored, "tip_is_cash") : std::nullopt;
    if (!flag) {
      std::string method;
      if (auto tip_method = json_text(merged, "tip_payment_method")) {
        method = std::string(*tip_method);
      } else if (const json::Value* pm = merged.find("payment_method"); pm != nullptr && pm->is_string()) {
        method = *pm->as_string();
      }
      flag = menu::method_is_cash(methods, method);
    }
    merged.set("tip_is_cash", json::Value(*flag));
  }

  // An answer without legs keeps the terminal's.
  const json::Value* merged_legs = merged.find("payment_legs");
  const bool no_legs = merged_legs == nullptr || !merged_legs->is_array() || merged_legs->as_array()->empty();
  if (no_legs && stored_legs_v != nullptr) merged.set("payment_legs", *stored_legs_v);

  if (auto id = json_text(answer, "id")) {
    const json::Value* items = answer.find("items");
    if (items != nullptr && items->is_array()) {
      // The service's own text when the caller kept it (the answer was parsed from it) and it
      // gives no key twice: readers then parse it as they would the answer written again.
      auto r = !answer_text.empty() && keys_unique(answer) ? order_details_put_text(db, *id, answer_text)
                                                          : order_details_put(db, *id, answer);
      if (!r) return r;
    }
  }
  auto written = write_acked(db, kOrder, key, merged, ack, !row);
  if (!written) return fail(std::move(written.error()));
  return {};
}

// The answer's sequence on the entity's row where the fold did not write it: the row the item
// names once the fold is done (a merge of duplicates may have moved the item to another key).
Result<void> ack_seq_after(LedgerConn db, const store::OutboxEntry& entry, const AckSeq& ack) {
  if (ack.written || ack.seq <= 0 || !entry.entity_type) return {};
  auto entity = db.conn.query_optional<std::optional<std::string>>("SELECT entity_id FROM outbox WHERE seq=?1", entry.seq);
  if (!entity) return fail(sqlite::to_velto_error(entity.error()));
  if (!*entity || !**entity) return {};
  return ledger_set_ack_seq(db, *entry.entity_type, ***entity, ack.seq);
}

}  // namespace

Result<std::vector<std::string>> fold_acked_op(LedgerConn db, const store::OutboxEntry& entry,
                                               const std::optional<json::Value>& answer,
                                               std::span<const menu::CachedPaymentMethod> methods,
                                               std::int64_t ack_seq, std::string_view answer_text) {
  std::vector<std::string> views{std::string(store::view::outbox)};
  AckSeq ack{ack_seq, entry.entity_type, entry.entity_id};
  if (answer) {
    auto handled = fold_branch(db, entry, *answer, answer_text, methods, views, ack);
    if (!handled) return fail(std::move(handled.error()));
    if (*handled) {
      if (auto r = ack_seq_after(db, entry, ack); !r) return fail(std::move(r.error()));
      return views;
    }
  }
  if (!entry.entity_id) return views;
  const auto kind = entry.entity_type ? ledger_kind_of(*entry.entity_type) : std::nullopt;
  if (!kind) return views;
  // The row's acknowledgement and the answer's sequence in one write: the rows this sets acked
  // are the ones ledger_set_ack_seq records a sequence on.
  const LedgerTableName t = ledger_table_of(*kind);
  const std::string sql = "UPDATE " + std::string(t.table) +
                          " SET acked=1, local_updated_at=?1, ack_seq=CASE WHEN ?3 > 0 THEN MAX(COALESCE(ack_seq, 0), ?3)"
                          " ELSE ack_seq END WHERE " + std::string(t.key_column) + "=?2 AND srv_seq=0";
  if (auto r = db.conn.execute(sql, db.now_ms(), *entry.entity_id, ack_seq); !r) return fail(sqlite::to_velto_error(r.error()));
  for (auto& v : store::views_for_op_type(entry.op_type)) views.push_back(std::move(v));
  return views;
}

}  // namespace velto::ledger
