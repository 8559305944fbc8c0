// The stand-in's replay, its pull and a table's history (devcloud/dev_cloud_impl.h).
#include "devcloud/dev_cloud_impl.h"

namespace velto::devcloud {

auto DevCloud::Impl::replay(const Request& r) -> Reply {
  auto body = json::from_json<json::Value>(r.body);
  if (!body || !body->is_object()) return error_reply(422, "VALIDATION", "replay body is not an object");
  const json::Value* op_value = body->find("op");
  if (op_value == nullptr || op_value->as_string() == nullptr || op_value->as_string()->empty()) {
    return error_reply(422, "VALIDATION", "op is required");
  }
  const std::string op = *op_value->as_string();
  const auto handler = operations().find(op);
  if (handler == operations().end()) return error_reply(422, "UNKNOWN_OP", "unknown op " + op);
  const std::string key = command_key(*body);
  const SeedPerson* caller = bearer(r);
  // A bill's void, or its line's, is the voider's own right ("tickets.void", which waiters hold),
  // alone or with a manager's word; anyone else is refused and nothing is recorded.
  if (op == store::op::void_open_ticket || op == store::op::void_ticket_line) {
    api::CapabilitySet ask;
    const api::CapabilitySet caps = caller != nullptr ? caps_of(*caller, &ask) : api::CapabilitySet{};
    const std::uint16_t right = session::parse_capability("tickets.void");
    if (!caps.has(right) && !ask.has(right)) return forbidden("open_tickets", "voiding a bill is not among your rights");
  }
  std::lock_guard lock(mu);
  auto known = state->query_optional<std::string, std::int64_t>("SELECT answer, seq FROM applied WHERE key = ?", key);
  if (!known) return error_reply(500, "STATE", "state: " + known.error().message);
  if (*known && !sets_state(op)) {
    return Reply{.headers = {{"x-velto-sync-seq", std::to_string(std::get<1>(**known))}},
                 .body = std::get<0>(**known)};
  }
  const json::Value* request = body->find("request");
  Command c{.body = *body,
            .request = request != nullptr && request->is_object() ? request : nullptr,
            .op = op,
            .key = key,
            .caller = caller,
            .out = request != nullptr && request->is_object() ? *request : json::Value{json::Object{}},
            .now = DateTime::from_unix_millis(now_seconds() * 1000)};
  // What the command writes, its feed rows and the applied command in one transaction: a command
  // refused or whose record failed left nothing, so its retry applies once.
  auto tx = sqlite::Transaction::begin(*state);
  if (!tx) return error_reply(500, "STATE", "state: " + tx.error().message);
  if (auto refused = (this->*(handler->second))(c)) return *refused;
  // The answer names the sequence of the command's last row (a bare one when it has none).
  auto before = state->query_one<std::int64_t>("SELECT COALESCE(MAX(seq), 0) FROM feed");
  if (!before) return error_reply(500, "STATE", "state: " + before.error().message);
  Result<std::int64_t> seq = std::int64_t{0};
  for (const FeedRow& row : c.rows) {
    seq = publish(row.type, row.id, row.data);
    if (!seq) return error_reply(500, "STATE", seq.error().display());
  }
  // A row that came out as it stood keeps its sequence; the command still takes one of its own.
  if (c.rows.empty() || *seq <= *before) seq = publish(std::nullopt, c.entity, "");
  if (!seq) return error_reply(500, "STATE", seq.error().display());
  // A sale keeps the number its terminal gave it, stamped with that terminal's device code (its
  // receipt, its row and its till's range name it by that number); a sale sent without one, and
  // a settled bill's sale, take the sequence of the command's row.
  const bool numbered_here = op == store::op::create_order && c.request != nullptr &&
                             c.request->find("order_number") != nullptr && c.request->find("order_number")->is_i64();
  if ((op == store::op::create_order && !numbered_here) || op == store::op::settle_open_ticket) {
    c.out.set("order_number", json::Value(*seq));
  }
  if (op == store::op::create_order && !numbered_here) {
    // The sale's row in the feed carries the number as well.
    auto numbered = state->execute("UPDATE feed SET data = ? WHERE seq = ? AND type = 'order'", json::to_json(c.out), *seq);
    if (!numbered) return error_reply(500, "STATE", "state: " + numbered.error().message);
  }
  if (op == store::op::settle_open_ticket) {
    // So does the settled bill's sale, the command's last row.
    std::optional<json::Value> sale;
    if (auto recorded = latest_row("order", c.entity)) {
      if (auto read = json::from_json<json::Value>(*recorded); read && read->is_object()) sale = std::move(*read);
    }
    if (!sale) return error_reply(500, "STATE", "state: the settled sale's row");
    sale->set("order_number", json::Value(*seq));
    auto numbered = state->execute("UPDATE feed SET data = ? WHERE seq = ? AND type = 'order'", json::to_json(*sale), *seq);
    if (!numbered) return error_reply(500, "STATE", "state: " + numbered.error().message);
  }
  // A kitchen line's bump is answered with an empty body (the terminal reads any other as not sent).
  const std::string answer = c.empty_answer ? std::string() : json::to_json(c.out);
  auto put = state->execute("INSERT OR REPLACE INTO applied (key, op, entity, seq, request, answer) VALUES (?, ?, ?, ?, ?, ?)",
                            key, op, c.entity, *seq, r.body, answer);
  if (!put) return error_reply(500, "STATE", "state: " + put.error().message);
  if (auto done = tx->commit(); !done) return error_reply(500, "STATE", "state: " + done.error().message);
  return Reply{.headers = {{"x-velto-sync-seq", std::to_string(*seq)}}, .body = answer};
}

auto DevCloud::Impl::pull(const Request& r) -> Reply {
  const std::string since_text = query_value(r.query, "since");
  const bool full = since_text.empty();
  const std::int64_t since = full ? 0 : std::atoll(since_text.c_str());
  api::PullResponse page;
  page.full = full;
  page.server_time = now_text();
  std::vector<api::PullChange> changes;
  json::Value snapshot{json::Object{}};
  std::int64_t last = since;
  {
    std::lock_guard lock(mu);
    auto max = state->query_one<std::int64_t>("SELECT COALESCE(MAX(seq), 0) FROM feed");
    if (!max) return error_reply(500, "STATE", "state: " + max.error().message);
    last = std::max(last, *max);
    auto rows = full ? state->query_all<std::int64_t, std::string, std::string, std::string>(
                           "SELECT seq, type, id, data FROM feed f WHERE type IS NOT NULL AND seq = "
                           "(SELECT MAX(seq) FROM feed g WHERE g.type = f.type AND g.id = f.id) ORDER BY seq")
                     : state->query_all<std::int64_t, std::string, std::string, std::string>(
                           "SELECT seq, type, id, data FROM feed WHERE type IS NOT NULL AND seq > ? ORDER BY seq", since);
    if (!rows) return error_reply(500, "STATE", "state: " + rows.error().message);
    for (auto& [seq, type, id, data] : *rows) {
      auto uuid = Uuid::parse(id);
      if (!uuid) continue;
      if (full) {
        // A snapshot carries its rows by type in "data", each with its own sequence.
        auto row = json::from_json<json::Value>(data);
        if (!row || !row->is_object()) continue;
        row->set("seq", json::Value(seq));
        const json::Value* list = snapshot.find(type);
        json::Array rows_of_type = list != nullptr && list->is_array() ? *list->as_array() : json::Array{};
        rows_of_type.push_back(std::move(*row));
        snapshot.set(type, json::Value(std::move(rows_of_type)));
        continue;
      }
      api::PullChange change;
      change.data.text = std::move(data);
      change.id = *uuid;
      change.op = "upsert";
      change.seq = seq;
      change.type = std::move(type);
      changes.push_back(std::move(change));
    }
  }
  page.changes = std::move(changes);
  page.next = last;
  // A snapshot is complete when it names every type the terminal keeps (sync/pull_apply.h); of
  // them the stand-in has rows of the payment methods, discounts, add-ons, deals, the floor and
  // the tills (the menu's items and categories the terminal still fetches by their REST calls).
  if (full) {
    std::vector<std::string> types(std::begin(sync::kCompleteSnapshotTypes), std::end(sync::kCompleteSnapshotTypes));
    types.insert(types.end(), {"addon_item", "deal_rule"});
    page.types = std::move(types);
  }
  std::string body = json::to_json(page);
  if (full) {
    // The page record leaves "data" to the page reader (api/models/sync.h): it goes in beside.
    body.pop_back();
    body += R"(,"data":)" + json::to_json(snapshot) + "}";
  }
  return json_reply(std::move(body));
}

auto DevCloud::Impl::order_by_id(const std::string& id) -> Reply {
  std::lock_guard lock(mu);
  auto row = latest_row("order", id);
  if (!row) return error_reply(404, "NOT_FOUND", "no order " + id);
  return json_reply(*row);
}

auto DevCloud::Impl::table_history(const Request& r, const std::string& table_id) -> Reply {
  std::optional<DateTime> window[2];
  const char* const names[2] = {"from", "to"};
  for (int i = 0; i < 2; ++i) {
    std::string text = percent_decoded(query_value(r.query, names[i]));
    if (text.empty()) continue;
    auto parsed = DateTime::parse_rfc3339(text);
    if (!parsed) {
      // The client's own form: a blank for the "T" and a blank before the offset.
      if (const std::size_t blank = text.rfind(' '); blank != std::string::npos && blank > 10) text.erase(blank, 1);
      if (text.size() > 10 && text[10] == ' ') text[10] = 'T';
      parsed = DateTime::parse_rfc3339(text);
    }
    if (!parsed) return error_reply(422, "VALIDATION", std::string(names[i]) + " is not a date and time");
    window[i] = *parsed;
  }
  const DateTime now = DateTime::from_unix_millis(now_seconds() * 1000);
  const DateTime to = window[1].value_or(now);
  const DateTime from = window[0].value_or(DateTime::from_unix_millis(to.unix_millis() - 30 * kDayMs));
  if (to.unix_millis() < from.unix_millis()) return error_reply(422, "VALIDATION", "from is after to");

  std::lock_guard lock(mu);
  const std::optional<tables::TableWire> table = Uuid::parse(table_id) ? table_version(table_id) : std::nullopt;
  if (!table) return error_reply(404, "NOT_FOUND", "no table " + table_id);
  // Every seated time the table has had.
  std::vector<DateTime> seated_times;
  if (auto versions = state->query_all<std::string>("SELECT data FROM feed WHERE type = 'floor_table' AND id = ? ORDER BY seq",
                                                    table_id)) {
    for (const std::string& data : *versions) {
      auto t = json::from_json<tables::TableWire>(data);
      if (!t || !t->seated_at) continue;
      if (auto at = DateTime::parse_rfc3339(*t->seated_at)) seated_times.push_back(*at);
    }
  }
  std::map<std::string, json::Value> sales;
  for (json::Value& o : latest_rows("order")) {
    std::string id = text_member(o, "id");
    sales.emplace(std::move(id), std::move(o));
  }

  api::TableHistory h;
  h.table_id = *Uuid::parse(table_id);
  h.label = table->label;
  h.from = from;
  h.to = to;
  // The table's bills, earliest first: a party's seated time falls after the bill before it closed.
  std::vector<api::OpenTicketView> bills;
  for (const json::Value& row : latest_rows(store::row::open_ticket)) {
    auto t = json::from_value<api::OpenTicketView>(row);
    if (t && t->table_id.has_value() && t->table_id.value() == h.table_id) bills.push_back(std::move(*t));
  }
  std::stable_sort(bills.begin(), bills.end(), [](const api::OpenTicketView& a, const api::OpenTicketView& b) {
    return a.opened_at.unix_millis() < b.opened_at.unix_millis();
  });
  std::int64_t closed_count = 0, closed_minutes = 0;
  std::int64_t last_close = std::numeric_limits<std::int64_t>::min();
  for (const api::OpenTicketView& bill : bills) {
    const api::OpenTicketView* t = &bill;
    const std::int64_t opened = t->opened_at.unix_millis();
    const bool open = t->status == "open";
    api::TableSitting s;
    s.open_ticket_id = t->id;
    s.opened_at = t->opened_at;
    s.seated_at = t->opened_at;
    for (const DateTime& at : seated_times) {
      const std::int64_t ms = at.unix_millis();
      if (ms <= opened && ms >= last_close && (s.seated_at.unix_millis() == opened || ms > s.seated_at.unix_millis())) {
        s.seated_at = at;
      }
    }
    const std::int64_t seated = s.seated_at.unix_millis();
    if (!open) {
      const json::Maybe<DateTime>& end = t->status == "settled" ? t->settled_at : t->voided_at;
      if (end.has_value()) s.closed_at = end.value();
    }
    if (s.closed_at.has_value()) last_close = std::max(last_close, s.closed_at.value().unix_millis());
    if (!open && (opened < from.unix_millis() || opened > to.unix_millis())) continue;
    const std::int64_t end_ms = s.closed_at.has_value() ? s.closed_at.value().unix_millis() : now.unix_millis();
    s.minutes = std::max<std::int64_t>(0, (end_ms - seated) / 60000);
    s.status = t->status;
    s.customer_id = t->customer_id;
    s.customer_name = t->customer_name;
    s.guest_count = t->guest_count;
    s.ticket_ref = t->ticket_ref;
    s.order_id = t->order_id;
    if (t->status == "settled" && t->order_id.has_value()) {
      if (auto sale = sales.find(t->order_id.value().to_string()); sale != sales.end()) {
        if (const json::Value* n = sale->second.find("order_number"); n && n->as_i64()) s.order_number = held_i32(*n->as_i64());
        s.total_amount = held_i32(number_member(sale->second, "total_amount"));
        h.total_minor += s.total_amount.value();
      }
      ++h.settled_count;
    }
    if (s.closed_at.has_value()) {
      ++closed_count;
      closed_minutes += s.minutes;
    }
    if (s.guest_count.has_value()) h.covers += std::max<std::int32_t>(0, s.guest_count.value());
    h.sittings.push_back(std::move(s));
  }
  // Newest first (of two opened in one second, the later one).
  std::reverse(h.sittings.begin(), h.sittings.end());
  if (h.settled_count > 0) h.average_bill_minor = h.total_minor / h.settled_count;
  if (closed_count > 0) h.average_minutes = closed_minutes / closed_count;
  // Turns a day over the window's days (a part of a day counts as a day).
  const std::int64_t days = std::max<std::int64_t>(1, (to.unix_millis() - from.unix_millis() + kDayMs - 1) / kDayMs);
  h.turns_per_day_x100 = h.settled_count * 100 / days;
  return json_reply(json::to_json(h));
}

}  // namespace velto::devcloud
