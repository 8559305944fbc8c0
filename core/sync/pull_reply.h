// Reading one page body of POST /sync/pull.
//
// The body's top level is first read as a map of raw values (a key written twice keeps its last
// value; a key written with an escape is refused, so no key can stand for a known one in disguise).
// Its "data" member, when not null, must be an object of arrays: it becomes the per-type map of the
// page's rows as raw JSON texts, which point into the body, so the caller keeps the body alive while
// it uses them. The other members are written out again and read strictly as a PullResponse.
// Every failure is internal "decode: " + the reader's message.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/models/sync.h"
#include "base/error.h"

namespace velto::sync {

using PageRows = std::map<std::string, std::vector<std::string_view>, std::less<>>;

struct PullPage {
  api::PullResponse page;
  std::optional<PageRows> rows;  // none: the body had no "data" (or null)
};

Result<PullPage> decode_pull_response(std::string_view body);

}  // namespace velto::sync
