// Review flags: acts the cloud service accepted but flagged because they went through without the
// permission they needed, until a manager signs them off.
//
// CachedFlag: one flag as GET /authz/flags sends it and as the till keeps it. Read from an object
// (keys in any order, unknown keys skipped, a repeated key refused, a missing optional text read as
// null) or from an array of the eight values in declaration order. Written with the eight keys in
// declaration order, an absent optional text as null.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "base/json/json.h"

namespace velto::api {

struct CachedFlag {
  std::int64_t id = 0;
  std::optional<std::string> branch_id;  // none: not tied to a branch
  std::string op;
  std::optional<std::string> author_id;
  std::optional<std::string> author_name;
  std::string capability;
  std::string reason;       // "pin_wrong_branch", "stale_snapshot" or another word
  std::string occurred_at;  // RFC 3339, compared as text

  static constexpr std::string_view json_name = "CachedFlag";
  template <class = void>
  static constexpr auto json_fields() {
    using R = CachedFlag;
    constexpr auto always = json::Emit::always;
    return std::make_tuple(VELTO_FIELD(id), VELTO_FIELD(branch_id).emit(always), VELTO_FIELD(op),
                           VELTO_FIELD(author_id).emit(always), VELTO_FIELD(author_name).emit(always),
                           VELTO_FIELD(capability), VELTO_FIELD(reason), VELTO_FIELD(occurred_at));
  }
  bool operator==(const CachedFlag&) const = default;
};

}  // namespace velto::api

// Compiled once, in api/models/record_codecs_*.cpp.
VELTO_JSON_EXTERN_CODEC(velto::api::CachedFlag);
