// The records of the synchronisation calls. So far the per-type checksum the pull reply carries
// (`TypeChecksum`); the pull reply itself arrives with the pull.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

#include "base/json/json.h"

namespace velto::api {

// A digest of the rows of one synced type and their number, as the server computes it (and as the
// terminal computes it over its own rows to compare). Both members required.
struct TypeChecksum {
  std::string checksum;
  std::int64_t count = 0;

  static constexpr std::string_view json_name = "TypeChecksum";
  static constexpr auto json_fields() {
    using R = TypeChecksum;
    return std::make_tuple(VELTO_FIELD(checksum), VELTO_FIELD(count));
  }
  bool operator==(const TypeChecksum&) const = default;
};

}  // namespace velto::api
