// The stand-in's start and end (devcloud/dev_cloud_impl.h).
#include "devcloud/dev_cloud_impl.h"

namespace velto::devcloud {
Result<std::unique_ptr<DevCloud>> DevCloud::start(DevCloudOptions options) {
  auto impl = std::make_unique<Impl>();
  impl->options = std::move(options);
  const std::string& dir = impl->options.seed_dir;

  auto org = read_seed<SeedOrg>(dir, "org.json");
  if (!org) return fail(org.error());
  impl->org = std::move(*org);
  auto staff = read_seed<std::vector<SeedPerson>>(dir, "staff.json");
  if (!staff) return fail(staff.error());
  impl->staff = std::move(*staff);
  for (const SeedPerson& p : impl->staff) {
    for (const auto& [key, limits] : p.limits) {
      if (session::find_capability(key) == nullptr) {
        return fail(VeltoError::validation("seed", "staff.json: " + p.name + ": unknown capability \"" + key + "\" in limits"));
      }
    }
  }
  for (const SeedPerson& p : impl->staff) impl->pin_hashes[p.id.to_string()] = testing::argon2id_phc(p.pin);
  if (impl->options.open_till) {
    auto till = read_seed<SeedTill>(dir, "till.json");
    if (!till) return fail(till.error());
    impl->till = std::move(*till);
  }
  auto categories = read_seed<std::vector<api::Category>>(dir, "categories.json");
  if (!categories) return fail(categories.error());
  impl->categories = json::to_json(*categories);
  auto payment = read_seed<std::vector<api::OrgPaymentMethod>>(dir, "payment_methods.json");
  if (!payment) return fail(payment.error());
  impl->payment_methods = json::to_json(*payment);
  impl->payment_rows = std::move(*payment);
  auto discounts = read_seed<std::vector<api::Discount>>(dir, "discounts.json");
  if (!discounts) return fail(discounts.error());
  impl->discounts = json::to_json(*discounts);
  impl->discount_rows = std::move(*discounts);
  auto items = read_checked_list(dir, "menu_items.json", [](const json::Value& v) { return menu::read_full_item(v); });
  if (!items) return fail(items.error());
  // The combo rows' reader leaves out a combo it cannot read: every row of kind "combo" must read.
  if (auto rows = json::from_json<json::Value>(*items); rows && rows->as_array() != nullptr) {
    std::size_t combos = 0;
    for (const json::Value& row : *rows->as_array()) {
      const json::Value* kind = row.find("kind");
      if (kind != nullptr && kind->as_string() != nullptr && *kind->as_string() == "combo") ++combos;
    }
    const auto read = menu::combo_definitions_from_rows(menu::read_combo_rows(*rows->as_array()), "en");
    if (read.size() != combos) {
      return fail(VeltoError::validation("seed", "menu_items.json: " + std::to_string(combos - read.size()) +
                                                     " combo row(s) the terminal cannot read"));
    }
  }
  impl->menu_items = std::move(*items);
  if (auto rows = json::from_json<json::Value>(impl->menu_items); rows && rows->as_array() != nullptr) {
    for (const json::Value& row : *rows->as_array()) {
      if (auto item = menu::read_full_item(row)) {
        impl->item_names[item->id.to_string()] = item->name;
        impl->item_prices[item->id.to_string()] = item->base_price;
        if (!item->name_translations.is_null()) impl->item_translations[item->id.to_string()] = item->name_translations;
      }
    }
  }
  auto addons = read_checked_list(dir, "addon_items.json",
                                  [](const json::Value& v) { return json::from_value<menu::FullAddon>(v); });
  if (!addons) return fail(addons.error());
  impl->addon_items = std::move(*addons);
  {
    auto rows = read_seed<std::vector<menu::FullAddon>>(dir, "addon_items.json");
    if (!rows) return fail(rows.error());
    impl->addon_rows = std::move(*rows);
    for (const menu::FullAddon& a : impl->addon_rows) {
      impl->addon_names[a.id.to_string()] = a.name;
      impl->addon_translations[a.id.to_string()] = a.name_translations;
    }
  }
  auto catalog = read_seed<menu::UnifiedDoc>(dir, "catalog.json");
  if (!catalog) return fail(catalog.error());
  impl->catalog = json::to_json(*catalog);
  auto floor = read_seed<SeedFloor>(dir, "floor.json");
  if (!floor) return fail(floor.error());
  impl->floor_sections = json::to_json(floor->sections);
  impl->floor_tables = tables::encode_floor_tables(floor->tables);
  impl->floor_rows = std::move(*floor);
  auto deals = read_seed<std::vector<rules::DealView>>(dir, "deals.json");
  if (!deals) return fail(deals.error());
  impl->deal_rows = std::move(*deals);
  // A deal's other names ride on its row as on the seed's record, so a deal reads in Arabic.
  if (auto raw = read_checked_list(dir, "deals.json", [](const json::Value& v) { return json::from_value<rules::DealView>(v); })) {
    if (auto rows = json::from_json<json::Value>(*raw); rows && rows->as_array() != nullptr) {
      for (const json::Value& row : *rows->as_array()) {
        const json::Value* id = row.find("id");
        const json::Value* names = row.find("name_translations");
        if (id != nullptr && id->as_string() != nullptr && names != nullptr && names->is_object())
          impl->deal_translations[*id->as_string()] = *names;
      }
    }
  }
  // The ingredients the recipes name: each with a text id and name, a unit and a cost per unit.
  auto ingredients = read_checked_list(dir, "ingredients.json", [](const json::Value& v) -> Result<void> {
    if (!v.is_object()) return fail(VeltoError::validation("seed", "not an object"));
    for (const char* key : {"id", "name", "unit"}) {
      const json::Value* text = v.find(key);
      if (text == nullptr || text->as_string() == nullptr || text->as_string()->empty()) {
        return fail(VeltoError::validation(key, std::string("no ") + key));
      }
    }
    const json::Value* cost = v.find("cost_per_unit");
    if (cost == nullptr || !cost->is_number()) return fail(VeltoError::validation("cost_per_unit", "not a number"));
    return {};
  });
  if (!ingredients) return fail(ingredients.error());
  impl->ingredient_rows = *json::from_json<json::Value>(*ingredients)->as_array();
  auto loyalty = read_seed<api::LoyaltySettings>(dir, "loyalty.json");
  if (!loyalty) return fail(loyalty.error());
  impl->loyalty_settings = json::to_json(*loyalty);
  impl->loyalty = std::move(*loyalty);
  auto members = read_seed<std::vector<SeedMember>>(dir, "loyalty_members.json");
  if (!members) return fail(members.error());
  impl->members = std::move(*members);
  // The online orders and the branch's delivery settings, read as the terminal reads them.
  auto delivery = read_seed<json::Value>(dir, "delivery.json");
  if (!delivery) return fail(delivery.error());
  {
    const json::Value* orders = delivery->find("orders");
    const json::Value* settings = delivery->find("settings");
    if (orders == nullptr || orders->as_array() == nullptr || settings == nullptr) {
      return fail(VeltoError::validation("seed", "delivery.json: an object with \"orders\" (a list) and \"settings\""));
    }
    for (std::size_t i = 0; i < orders->as_array()->size(); ++i) {
      auto order = api::delivery_order_from_value((*orders->as_array())[i]);
      if (!order) {
        return fail(VeltoError::validation("seed", "delivery.json orders [" + std::to_string(i) + "]: " + order.error().display()));
      }
      impl->delivery_seed.push_back(std::move(*order));
    }
    auto read = json::from_value<api::BranchDeliverySettings>(*settings);
    if (!read) return fail(VeltoError::validation("seed", "delivery.json settings: " + read.error().display()));
    impl->delivery_settings = std::move(*read);
  }

  auto db = sqlite::Connection::open(impl->options.state_file, sqlite::OpenMode::read_write_create);
  if (!db) return fail(VeltoError::internal("state: " + db.error().message));
  impl->state.emplace(std::move(*db));
  auto schema = impl->state->exec(
      "PRAGMA journal_mode = WAL;"
      "CREATE TABLE IF NOT EXISTS devices (device_id TEXT PRIMARY KEY, token TEXT NOT NULL UNIQUE, code TEXT NOT NULL);"
      "CREATE TABLE IF NOT EXISTS applied (key TEXT PRIMARY KEY, op TEXT NOT NULL, entity TEXT NOT NULL,"
      " seq INTEGER NOT NULL UNIQUE, request TEXT NOT NULL, answer TEXT NOT NULL);"
      "CREATE TABLE IF NOT EXISTS feed (seq INTEGER PRIMARY KEY AUTOINCREMENT, type TEXT, id TEXT, data TEXT);"
      "CREATE INDEX IF NOT EXISTS feed_by_row ON feed (type, id, seq);"
      "CREATE TABLE IF NOT EXISTS tokens (token TEXT PRIMARY KEY, user_id TEXT NOT NULL);"
      // Who is clocked in at the branch, since when (a punch out removes the row).
      "CREATE TABLE IF NOT EXISTS punches (user_id TEXT PRIMARY KEY, check_in_at TEXT NOT NULL);"
      // The points a member gained or spent: a sale is awarded once.
      "CREATE TABLE IF NOT EXISTS loyalty_ledger (id TEXT PRIMARY KEY, member_id TEXT NOT NULL, order_id TEXT,"
      " points INTEGER NOT NULL, kind TEXT NOT NULL, created_at TEXT NOT NULL);"
      "CREATE UNIQUE INDEX IF NOT EXISTS loyalty_earned_once ON loyalty_ledger (order_id) WHERE kind = 'earn';");
  if (!schema) return fail(VeltoError::internal("state: " + schema.error().message));
  if (auto seeded = impl->publish_seed(); !seeded) return fail(seeded.error());

  const int port = impl->options.port;
  Impl* self = impl.get();
  // A body over the server's limit never reaches the routes; its refusal still writes its line.
  impl->server = std::make_unique<testing::FakeCloud>(testing::FakeCloudOptions{
      .port = port, .refused = [self](const Request& r, int status) { self->log(r, status); }});
  if (impl->server->port() == 0) return fail(VeltoError::transient("port " + std::to_string(port) + " is taken"));
  for (const char* method : {"GET", "POST", "PUT", "PATCH", "DELETE"}) {
    impl->server->script(method, "/*", [self](const Request& r) { return self->handle(r); });
  }
  return std::unique_ptr<DevCloud>(new DevCloud(std::move(impl)));
}

DevCloud::DevCloud(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

DevCloud::~DevCloud() {
  // The server's threads call into the state: they stop first.
  impl_->server.reset();
}

std::string DevCloud::base_url() const { return impl_->server->base_url(); }
int DevCloud::port() const { return impl_->server->port(); }

std::int64_t DevCloud::applied_commands() const {
  std::lock_guard lock(impl_->mu);
  auto n = impl_->state->query_one<std::int64_t>("SELECT COUNT(*) FROM applied");
  return n ? *n : -1;
}

std::vector<std::string> DevCloud::operations() {
  std::vector<std::string> out;
  for (const auto& [op, apply] : Impl::operations()) out.emplace_back(op);
  return out;
}

}  // namespace velto::devcloud
