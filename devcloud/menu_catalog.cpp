// Menu and catalog: the seed's menu (categories, items, add-ons, the catalog document), payment
// methods and discounts as served, their rows in the pull (with the deals and ingredients), and
// the assets a terminal asks for by hash.
#include <cstdio>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/json/json.h"
#include "devcloud/standin.h"

namespace velto::devcloud::standin {
namespace menu_area {

Reply categories(Standin& s, const Call&) { return json_reply(s.categories); }
Reply menu_items(Standin& s, const Call&) { return json_reply(s.menu_items); }
Reply addon_items(Standin& s, const Call&) { return json_reply(s.addon_items); }
Reply payment_methods(Standin& s, const Call&) { return json_reply(s.payment_methods); }
Reply discounts(Standin& s, const Call&) { return json_reply(s.discounts); }
Reply catalog(Standin& s, const Call&) { return json_reply(s.catalog); }

// One regular entry of a tar stream: its 512-byte header (ustar, checksummed), then the content
// padded with zero bytes to a whole block.
void tar_entry(std::string& out, std::string_view name, std::string_view content) {
  char header[512] = {};
  std::snprintf(header, 100, "%s", std::string(name).c_str());
  std::snprintf(header + 100, 8, "%07o", 0644);
  std::snprintf(header + 108, 8, "%07o", 0);
  std::snprintf(header + 116, 8, "%07o", 0);
  std::snprintf(header + 124, 12, "%011zo", content.size());
  std::snprintf(header + 136, 12, "%011llo", static_cast<unsigned long long>(now_seconds()));
  header[156] = '0';
  std::snprintf(header + 257, 6, "ustar");
  header[263] = '0';
  header[264] = '0';
  unsigned sum = 8 * ' ';  // the checksum field counts as blanks
  for (int i = 0; i < 512; ++i) sum += (i >= 148 && i < 156) ? 0 : static_cast<unsigned char>(header[i]);
  std::snprintf(header + 148, 8, "%06o", sum);
  header[155] = ' ';
  out.append(header, sizeof header);
  out.append(content);
  out.append((512 - content.size() % 512) % 512, '\0');
}

// What the terminal asks of the assets: {"branch_id", "hashes"}.
struct AssetsBody {
  std::string branch_id;
  std::vector<std::string> hashes;

  static constexpr std::string_view json_name = "AssetsBody";
  static constexpr bool json_object_only = true;
  template <class = void>
  static constexpr auto json_fields() {
    using R = AssetsBody;
    return std::make_tuple(VELTO_FIELD(branch_id), VELTO_FIELD(hashes));
  }
};

// The stand-in holds no asset files (the seed names none), so the archive holds only its index,
// naming every hash asked for as missing.
Reply assets(Standin& s, const Call& call) {
  auto body = json::from_json<AssetsBody>(call.request.body);
  if (!body) return error_reply(422, "VALIDATION", "assets: " + body.error().display());
  if (!s.own_branch(body->branch_id)) return error_reply(404, "NOT_FOUND", "no such branch");
  json::Array missing;
  for (const std::string& h : body->hashes) missing.push_back(json::Value(h));
  json::Value index{json::Object{}};
  index.set("missing", json::Value(std::move(missing)));
  std::string archive;
  tar_entry(archive, "index.json", json::to_json(index));
  archive.append(1024, '\0');
  return Reply{.headers = {{"Content-Type", "application/x-tar"}}, .body = std::move(archive)};
}

// The seed's payment methods, discounts, add-ons, deals (with their other names) and ingredients.
Result<void> feed_seed(Standin& s) {
  for (const api::OrgPaymentMethod& m : s.payment_rows) {
    if (auto r = s.publish_once("payment_method", m.id.to_string(), json::to_json(m)); !r) return r;
  }
  for (const api::Discount& d : s.discount_rows) {
    if (auto r = s.publish_once("discount", d.id.to_string(), json::to_json(d)); !r) return r;
  }
  for (const menu::FullAddon& a : s.addon_rows) {
    if (auto r = s.publish_once("addon_item", a.id.to_string(), json::to_json(a)); !r) return r;
  }
  for (const rules::DealView& d : s.deal_rows) {
    json::Value row = json::to_value(d);
    if (auto t = s.deal_translations.find(d.id); t != s.deal_translations.end()) row.set("name_translations", t->second);
    if (auto r = s.publish_once("deal_rule", d.id, json::to_json(row)); !r) return r;
  }
  for (const json::Value& i : s.ingredient_rows) {
    if (auto r = s.publish_once("ingredient", *i.find("id")->as_string(), json::to_json(i)); !r) return r;
  }
  return {};
}

constexpr Access kStaff = Access::staff;

constexpr Route kRoutes[] = {
    {"GET", "/categories", kStaff, &categories},
    {"GET", "/menu-items", kStaff, &menu_items},
    {"GET", "/addon-items", kStaff, &addon_items},
    {"GET", "/payment-methods", kStaff, &payment_methods},
    {"GET", "/discounts", kStaff, &discounts},
    {"GET", "/catalog/sync", kStaff, &catalog},
    {"POST", "/sync/assets", kStaff, &assets},
};

}  // namespace menu_area

const Family& menu_catalog() {
  static const Family family{.name = "menu and catalog", .routes = menu_area::kRoutes, .feed_seed = &menu_area::feed_seed};
  return family;
}

}  // namespace velto::devcloud::standin
