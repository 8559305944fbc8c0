#include "core/menu/full_item.h"

namespace velto::menu {

json::JsonResult<FullItem> read_full_item(const json::Value& value) { return json::from_value<FullItem>(value); }

}  // namespace velto::menu
