// The synced rows of one branch and type, as JSON, in ascending row id order, and one of them by id.
//
// sync_rows_of_type tells a read failure (internal "db: " + the database's text) from no rows;
// sync_rows_read_type is the lenient form for readers that treat an unreadable table as empty.
// Both leave out the rows whose data does not parse. The store lock is held for the one select.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/json/json.h"

namespace velto::store {

class Store;

Result<std::vector<json::Value>> sync_rows_of_type(Store& store, std::string_view branch_id,
                                                   std::string_view type);

// sync_rows_of_type with a failure read as no rows.
std::vector<json::Value> sync_rows_read_type(Store& store, std::string_view branch_id, std::string_view type);

// The row of that branch, type and id; none when there is no such row or its data does not parse;
// a failed read is internal "db: " + the database's text.
Result<std::optional<json::Value>> sync_row_by_id(Store& store, std::string_view branch_id, std::string_view type,
                                                  std::string_view id);

}  // namespace velto::store
