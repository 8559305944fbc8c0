// The catalog group of the REST API (frame: api/rest_call.h): CatalogSyncText, GET
// /catalog/sync?branch_id=...[&since=...], the branch's unified catalog document (or the reply
// that nothing changed since the revision given) as the reply's JSON text, not decoded here.
#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>

#include "api/configuration.h"
#include "api/rest_call.h"

namespace velto::api {

ApiResult<std::string> CatalogSyncText(const ApiConfiguration& config, const std::string& branch_id,
                                       std::optional<std::int64_t> since, std::stop_token stop = {});

}  // namespace velto::api
