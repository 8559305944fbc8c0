// The unified catalog document (kv "catalog:unified"): the reply of the service's catalog sync,
// of which the terminal keeps the catalog revision (sent back as `since`) and, per menu item, the
// modifier groups with their options.
//
// Reading is strict and all-or-nothing: one value out of place anywhere (a wrong JSON kind, null
// where a field refuses it, a fraction or exponent in an integer, an integer past its width, a
// key given twice in one object, a missing required key, text after the document) makes the
// whole document unreadable, and every reader then acts as if none were stored. Keys a record
// does not name are skipped with their values. A record may also come as an array of its values
// in declaration order (trailing ones left out take their defaults).
//
//   record         key                 type                        absent        null
//   UnifiedDoc     catalog_revision    i64                         0             unreadable
//                  items               [UnifiedItem]               []            unreadable
//   UnifiedItem    id                  text                        unreadable    unreadable
//                  modifier_groups     [UnifiedGroup]              []            unreadable
//   UnifiedGroup   group_id            text                        unreadable    unreadable
//                  name                text                        ""            unreadable
//                  name_translations   any JSON value              null          null
//                  selection_type      word ("single")             ""            unreadable
//                  min                 i32                         0             unreadable
//                  max                 i32                         none          none
//                  is_required         bool                        false         unreadable
//                  legacy_addon_type   word ("milk_type", ...)     none          none
//                  effect              word ("swaps")              ""            unreadable
//                  options             [UnifiedOption]             []            unreadable
//   UnifiedOption  id                  text                        unreadable    unreadable
//                  name                text                        unreadable    unreadable
//                  name_translations   any JSON value              null          null
//                  price               i64, minor units            0             unreadable
//                  is_available        bool                        true          unreadable
//                  is_default          bool                        false         unreadable
//
// Words are held as sent and compared exactly; nothing is checked across fields (min above max,
// negative prices, repeated ids are all read). Two items may share an id: the first counts.
// Everything here is pure but load_unified_catalog, which reads the store.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/error.h"
#include "base/json/json.h"
#include "rules/json_fields.h"

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::menu {

struct UnifiedOption {
  std::string id;
  std::string name;
  json::Value name_translations;
  std::int64_t price = 0;
  bool is_available = true;
  bool is_default = false;

  bool operator==(const UnifiedOption&) const = default;
  static constexpr std::string_view json_name = "UnifiedOption";
  template <class = void>
  static constexpr auto json_fields() {
    using R = UnifiedOption;
    using rules::detail::defaulted_field;
    return std::make_tuple(VELTO_FIELD(id), VELTO_FIELD(name),
                           defaulted_field<&R::name_translations>("name_translations"),
                           defaulted_field<&R::price>("price"), defaulted_field<&R::is_available>("is_available"),
                           defaulted_field<&R::is_default>("is_default"));
  }
};

struct UnifiedGroup {
  std::string group_id;
  std::string name;
  json::Value name_translations;
  std::string selection_type;
  std::int32_t min = 0;
  std::optional<std::int32_t> max;
  bool is_required = false;
  std::optional<std::string> legacy_addon_type;
  std::string effect;
  std::vector<UnifiedOption> options;

  bool operator==(const UnifiedGroup&) const = default;
  static constexpr std::string_view json_name = "UnifiedGroup";
  template <class = void>
  static constexpr auto json_fields() {
    using R = UnifiedGroup;
    using rules::detail::defaulted_field;
    using rules::detail::optional_field;
    return std::make_tuple(VELTO_FIELD(group_id), defaulted_field<&R::name>("name"),
                           defaulted_field<&R::name_translations>("name_translations"),
                           defaulted_field<&R::selection_type>("selection_type"), defaulted_field<&R::min>("min"),
                           optional_field<&R::max>("max"), defaulted_field<&R::is_required>("is_required"),
                           optional_field<&R::legacy_addon_type>("legacy_addon_type"),
                           defaulted_field<&R::effect>("effect"), defaulted_field<&R::options>("options"));
  }
};

struct UnifiedItem {
  std::string id;
  std::vector<UnifiedGroup> modifier_groups;

  bool operator==(const UnifiedItem&) const = default;
  static constexpr std::string_view json_name = "UnifiedItem";
  template <class = void>
  static constexpr auto json_fields() {
    using R = UnifiedItem;
    return std::make_tuple(VELTO_FIELD(id), rules::detail::defaulted_field<&R::modifier_groups>("modifier_groups"));
  }
};

struct UnifiedDoc {
  std::int64_t catalog_revision = 0;
  std::vector<UnifiedItem> items;

  bool operator==(const UnifiedDoc&) const = default;
  static constexpr std::string_view json_name = "UnifiedDoc";
  template <class = void>
  static constexpr auto json_fields() {
    using R = UnifiedDoc;
    using rules::detail::defaulted_field;
    return std::make_tuple(defaulted_field<&R::catalog_revision>("catalog_revision"),
                           defaulted_field<&R::items>("items"));
  }
};

// The whole text read under the rules above. The failure's message is the JSON reader's.
json::JsonResult<UnifiedDoc> parse_unified_catalog(std::string_view text);

// The stored document; none when the entry is missing, the store read fails or the text does not
// read (all three alike, nothing reported).
std::optional<UnifiedDoc> load_unified_catalog(store::Store& store);
// The same from the entry as a read gave it (kv_get, or kv_read_apart off the UI's thread).
std::optional<UnifiedDoc> read_unified_catalog(const Result<std::optional<std::string>>& text);

// The first item of the document with exactly this id (byte for byte), or null.
const UnifiedItem* find_unified_item(const UnifiedDoc& doc, std::string_view item_id);

}  // namespace velto::menu
