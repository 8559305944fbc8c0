#include "core/menu/full_item.h"

namespace velto::menu {

json::JsonResult<FullItem> read_full_item(const json::Value& value) { return json::from_value<FullItem>(value); }

}  // namespace velto::menu

// The checks of the tables that the format fixes (the header keeps the tables alone).
namespace velto::menu {
static_assert(json::field_count<FullItem>() == 18);
}  // namespace velto::menu
