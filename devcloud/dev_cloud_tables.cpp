// The stand-in's replayed commands of tables, their bills and the kitchen (devcloud/dev_cloud_impl.h).
#include "devcloud/dev_cloud_impl.h"

namespace velto::devcloud {

// Reads the newest floor_table row for the id. A row that does not parse gives nullopt just like
// an absent one, so callers answer both as "no table".
auto DevCloud::Impl::table_version(const std::string& id) -> std::optional<tables::TableWire> {
  if (auto last = latest_row("floor_table", id)) {
    if (auto read = json::from_json<tables::TableWire>(*last)) return std::move(*read);
  }
  return std::nullopt;
}

// Handles hold_table, release_table and whatever other table op is routed here. The answer carries
// a fresh id for the operation itself, while the changed table goes out as a whole new floor_table
// row under its own id. As in the other apply functions, nullopt means the command went through
// and a Reply means it was refused.
auto DevCloud::Impl::apply_table(Command& c) -> std::optional<Reply> {
  c.entity = Uuid::v4().to_string();
  c.out.set("id", json::Value(c.entity));
  const std::string table_id = c.text("table_id");
  std::optional<tables::TableWire> table = table_version(table_id);
  if (!table) return error_reply(404, "NOT_FOUND", "no table " + table_id);
  if (c.op == store::op::hold_table) {
    table->status = "seated";
    const std::string seated_at = c.text("seated_at");
    table->seated_at = seated_at.empty() ? now_text() : seated_at;
    const json::Value* party = c.req().find("party_size");
    // A party_size that is missing or not an integer leaves the table's present value as it is.
    if (party && party->as_i64()) table->party_size = static_cast<std::int32_t>(*party->as_i64());
  } else {
    const json::Value* bus = c.req().find("bus");
    const bool bussed = bus && bus->as_bool() == std::optional<bool>(true);
    // Only a release whose bus is the JSON value true leaves the table dirty. With bus absent,
    // false or of another type, or with any other op in this branch, it becomes free.
    table->status = c.op == store::op::release_table && bussed ? "dirty" : "free";
    table->seated_at.reset();
    table->party_size.reset();
  }
  c.rows.push_back({"floor_table", table_id, json::to_json(*table)});
  return std::nullopt;
}

// Called when a bill is voided ("free") or settled ("dirty"). The table changes only if this was
// its last open bill: with bills X and Y on it, settling X leaves it alone, and settling Y later
// turns it dirty.
auto DevCloud::Impl::table_after_bill(Command& c, const api::OpenTicketView& bill, std::string_view status) -> void {
  if (!bill.table_id.has_value()) return;
  const std::string table_id = bill.table_id.value().to_string();
  for (const api::OpenTicketView& other : open_tickets_on(table_id)) {
    // The closing bill is passed over by id, so it does not hold its own table even if its stored
    // row still says open.
    if (other.id != bill.id) return;
  }
  std::optional<tables::TableWire> table = table_version(table_id);
  // A table already in the wanted status gets no further row.
  if (!table || table->status == status) return;
  table->status = std::string(status);
  table->seated_at.reset();
  table->party_size.reset();
  c.rows.push_back({"floor_table", table_id, json::to_json(*table)});
}

// The feed keeps successive versions of a bill, so the query picks the highest seq for each id and
// the status and table are tested only afterwards. A bill open at seq 5 and settled at seq 9 is
// read at 9 and dropped; one moved to another table counts only there. A failed query gives an
// empty list.
auto DevCloud::Impl::open_tickets_on(const std::string& table_id) -> std::vector<api::OpenTicketView> {
  std::vector<api::OpenTicketView> out;
  auto rows = state->query_all<std::string>(
      "SELECT data FROM feed f WHERE type = ? AND seq = "
      "(SELECT MAX(seq) FROM feed g WHERE g.type = f.type AND g.id = f.id) ORDER BY seq",
      std::string(store::row::open_ticket));
  if (!rows) return out;
  for (const std::string& data : *rows) {
    auto t = json::from_json<api::OpenTicketView>(data);
    if (t && t->status == "open" && t->table_id.has_value() && t->table_id.value().to_string() == table_id) {
      out.push_back(std::move(*t));
    }
  }
  return out;
}

// Exchanges the state of two tables and moves their open bills and kitchen tickets along. All
// checks come before the first row is queued, so a refused swap leaves c.rows untouched.
auto DevCloud::Impl::apply_swap(Command& c) -> std::optional<Reply> {
  // The swap concerns two tables, so the command's own key serves as its entity.
  c.entity = c.key;
  const std::string a_id = c.text("table_a");
  const std::string b_id = c.text("table_b");
  if (a_id.empty() || b_id.empty()) return error_reply(422, "VALIDATION", "table_a and table_b are required");
  if (a_id == b_id) return error_reply(422, "VALIDATION", "pick two different tables");
  std::optional<tables::TableWire> a = table_version(a_id);
  std::optional<tables::TableWire> b = table_version(b_id);
  if (!a) return error_reply(404, "NOT_FOUND", "no table " + a_id);
  if (!b) return error_reply(404, "NOT_FOUND", "no table " + b_id);
  const std::vector<api::OpenTicketView> on_a = open_tickets_on(a_id);
  const std::vector<api::OpenTicketView> on_b = open_tickets_on(b_id);
  // An open bill makes a table taken even when its status is not seated.
  const bool a_taken = a->status == "seated" || !on_a.empty();
  const bool b_taken = b->status == "seated" || !on_b.empty();
  if (!a_taken && !b_taken) return error_reply(409, "CONFLICT", "both tables are empty");
  const std::string now = now_text();
  const auto carried = [&](const tables::TableWire& t, bool taken) {
    return tables::carried_table_state(t, taken, now);
  };
  // Both states are captured before either table is written. Taking b's state into a first and
  // reading a afterwards would hand b its own state back.
  const tables::CarriedTableState from_a = carried(*a, a_taken);
  const tables::CarriedTableState from_b = carried(*b, b_taken);
  const auto take = [](tables::TableWire& t, const tables::CarriedTableState& s) {
    t.status = s.status;
    t.seated_at = s.seated_at;
    t.party_size = s.party_size;
  };
  take(*a, from_b);
  take(*b, from_a);
  c.rows.push_back({"floor_table", a_id, json::to_json(*a)});
  c.rows.push_back({"floor_table", b_id, json::to_json(*b)});
  // Puts each bill on its new table and relabels its kitchen tickets, which are tied to the bill
  // by source_id. Voided kitchen tickets keep their old label.
  const auto move = [&](const std::vector<api::OpenTicketView>& bills, const tables::TableWire& to) {
    for (api::OpenTicketView t : bills) {
      t.table_id = *Uuid::parse(to.id);
      put_ticket(c, t);
      for (api::KitchenTicketView& k : kitchen_rows()) {
        if (k.source_id != t.id || k.status == "voided") continue;
        k.table_label = to.label;
        put_kitchen(c, k);
      }
    }
  };
  // Both lists were read before any move, so bills just sent to b are not picked up again and
  // returned to a.
  move(on_a, *b);
  move(on_b, *a);
  c.out.set("id", json::Value(c.entity));
  return std::nullopt;
}

// Sets or clears the bumped flag of one kitchen line, searching the kitchen tickets for the one
// that holds it, then derives the ticket's status from all its lines.
auto DevCloud::Impl::apply_bump(Command& c) -> std::optional<Reply> {
  const std::string item_id = c.text("item_id");
  for (api::KitchenTicketView& k : kitchen_rows()) {
    bool found = false;
    bool all = true;
    for (api::KitchenTicketItemView& line : k.items) {
      if (line.id.to_string() == item_id) {
        line.bumped = c.op == store::op::bump_kitchen_item;
        found = true;
      }
      // Runs after the flag is updated, so the new value counts. With two lines and one bumped,
      // bumping the other gives "ready"; un-bumping either gives "firing" again.
      all = all && line.bumped;
    }
    if (!found) continue;
    // A voided ticket still records the flag but is never brought back to ready or firing.
    if (k.status != "voided") k.status = all ? "ready" : "firing";
    c.entity = k.id.to_string();
    put_kitchen(c, k);
    c.empty_answer = true;
    return std::nullopt;
  }
  return error_reply(404, "NOT_FOUND", "no kitchen line " + item_id);
}

// Opens a bill with its first round and sends that round to the kitchen. The teller and, if given,
// the table must exist before anything is built.
auto DevCloud::Impl::apply_fire(Command& c) -> std::optional<Reply> {
  auto opened = json::from_value<api::CreateOpenTicketRequest>(c.req());
  if (!opened) return error_reply(422, "VALIDATION", "open ticket: " + opened.error().display());
  const SeedPerson* who = person(c.text("teller_id"));
  if (who == nullptr) return error_reply(422, "VALIDATION", "teller_id is not a member of the branch's staff");
  if (opened->table_id.has_value() && !latest_row("floor_table", opened->table_id.value().to_string())) {
    return error_reply(404, "NOT_FOUND", "no table " + opened->table_id.value().to_string());
  }
  api::OpenTicketView t;
  t.booking_id = opened->booking_id;
  t.branch_id = org.branch.id;
  t.customer_id = opened->customer_id;
  t.customer_name = opened->customer_name;
  t.discount_id = opened->discount_id;
  t.discount_type = opened->discount_type;
  t.discount_value = opened->discount_value;
  t.guest_count = opened->guest_count;
  t.id = Uuid::v4();
  t.items = round_lines(opened->items, 1, c.now);
  t.notes = opened->notes;
  t.opened_at = c.now;
  t.opened_by = who->id;
  t.opened_by_name = who->name;
  t.status = "open";
  t.table_id = opened->table_id;
  t.ticket_ref = bill_ref(t);
  t.timezone = org.branch.timezone;
  // Pricing needs the lines in place and must precede put_ticket, so that the stored row carries
  // the amounts.
  price(t);
  c.entity = t.id.to_string();
  c.out.set("id", json::Value(c.entity));
  c.out.set("status", json::Value("open"));
  put_ticket(c, t);
  put_kitchen(c, kitchen_round(t, 1, c.now));
  return std::nullopt;
}

// Handles the commands on an existing bill; an op that matches none of the branches is treated as
// a settle. Only an open bill can be changed, so a second settle or void gets a 409.
auto DevCloud::Impl::apply_ticket(Command& c) -> std::optional<Reply> {
  const std::string ticket_id = c.text("ticket_id");
  std::optional<api::OpenTicketView> found = ticket_row(ticket_id);
  if (!found) return error_reply(404, "NOT_FOUND", "no open ticket " + ticket_id);
  api::OpenTicketView& t = *found;
  c.entity = t.id.to_string();
  c.out.set("id", json::Value(c.entity));
  if (t.status != "open") return error_reply(409, "CONFLICT", "the ticket is " + t.status);

  if (c.op == store::op::set_ticket_customer) {
    const json::Value* customer = c.body.find("customer_id");
    const std::string* text = customer != nullptr ? customer->as_string() : nullptr;
    // A customer_id that is absent, null or not a string detaches the customer; a string that is
    // no valid id is refused.
    if (text == nullptr) {
      t.customer_id = json::Maybe<Uuid>::null();
    } else if (auto id = Uuid::parse(*text)) {
      t.customer_id = *id;
    } else {
      return error_reply(422, "VALIDATION", "customer_id is not an id");
    }
    put_ticket(c, t);
    return std::nullopt;
  }
  if (c.op == store::op::add_ticket_round) {
    auto round = json::from_value<api::AddRoundRequest>(c.req());
    if (!round) return error_reply(422, "VALIDATION", "round: " + round.error().display());
    std::int32_t number = 0;
    // The new round is one above the highest on the bill: lines in rounds 1, 1 and 2 give 3.
    // Voided lines stay in items and still count, so their number is not reused.
    for (const api::OpenTicketItemView& item : t.items) number = std::max(number, item.round_number);
    ++number;
    for (api::OpenTicketItemView& item : round_lines(round->items, number, c.now)) t.items.push_back(std::move(item));
    price(t);
    put_ticket(c, t);
    put_kitchen(c, kitchen_round(t, number, c.now));
    return std::nullopt;
  }
  if (c.op == store::op::void_ticket_line) {
    const std::string item_id = c.text("item_id");
    auto line = std::find_if(t.items.begin(), t.items.end(), [&](const auto& i) { return i.id.to_string() == item_id; });
    if (line == t.items.end()) return error_reply(404, "NOT_FOUND", "no line " + item_id + " on the ticket");
    // The line is marked, not erased, and the bill is then priced again.
    line->voided = true;
    price(t);
    put_ticket(c, t);
    return std::nullopt;
  }
  if (c.op == store::op::void_open_ticket) {
    auto voided = json::from_value<api::VoidOpenTicketRequest>(c.req());
    if (!voided) return error_reply(422, "VALIDATION", "void: " + voided.error().display());
    t.status = "voided";
    t.voided_at = c.now;
    t.void_note = voided->note;
    if (voided->reason.has_value()) t.void_reason = std::string(json::enum_word(voided->reason.value()));
    put_ticket(c, t);
    table_after_bill(c, t, "free");
    // The kitchen stops on its rounds.
    for (api::KitchenTicketView& k : kitchen_rows()) {
      if (k.source_id != t.id || k.status == "voided") continue;
      k.status = "voided";
      put_kitchen(c, k);
    }
    return std::nullopt;
  }
  // The settle: the bill becomes a sale of its own id.
  auto settled = json::from_value<api::SettleOpenTicketRequest>(c.req());
  if (!settled) return error_reply(422, "VALIDATION", "settle: " + settled.error().display());
  const Uuid order = Uuid::v4();
  t.status = "settled";
  // The settle time sent with the request wins over the command's own time. The sale record below
  // uses the same value, so bill and sale agree.
  t.settled_at = settled->settled_at.has_value() ? settled->settled_at.value() : c.now;
  t.order_id = order;
  put_ticket(c, t);
  table_after_bill(c, t, "dirty");
  // The feed hands the sale back as recorded, after the bill (the number it takes is set below).
  c.rows.push_back({"order", order.to_string(),
                    json::to_json(settled_order_record(t, *settled, order, person(c.text("teller_id")), t.settled_at.value()))});
  // From here the command's entity is the sale, not the bill, whose id is returned separately as
  // ticket_id.
  c.entity = order.to_string();
  c.out.set("id", json::Value(c.entity));
  c.out.set("ticket_id", json::Value(t.id.to_string()));
  // The loyalty redemption is booked against the sale's id, and its result decides the reply.
  return redeem(settled->loyalty_customer_id, settled->loyalty_redemptions, c.entity);
}

}  // namespace velto::devcloud
