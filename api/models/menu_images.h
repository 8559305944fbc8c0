// The image references of the menu group of the cloud API: what a category carries under `image`
// (`AssetGroupRef`: a group still being processed, or a ready group with its stored renditions),
// the renditions of a ready group (`VariantSet`) and one stored file (`VariantRef`). The catalog
// refresh reads them with the categories and writes them back into the text it keeps.
//
// Each record reads from an object by key (unknown keys skipped, a repeated key fails) or from an
// array of its values in declared order, which is key order; three-state fields (json::Maybe) keep
// absent, null and a value apart and may be left off the end of an array. Written compactly in
// declared order: a three-state field left out when absent, null when null.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>

#include "base/json/json.h"
#include "base/uuid.h"

namespace velto::api {

// One stored file of an image: [bytes, content_hash, height?, url, width?]. `bytes` is 64-bit,
// the sizes 32-bit; four values read (`width` absent), three name 3. An optional VariantRef that
// is none is written as null.
struct VariantRef {
  std::int64_t bytes = 0;
  std::string content_hash;
  json::Maybe<std::int32_t> height;
  std::string url;
  json::Maybe<std::int32_t> width;

  static constexpr std::string_view json_name = "VariantRef";
  template <class = void>
  static constexpr auto json_fields() {
    using R = VariantRef;
    return std::make_tuple(VELTO_FIELD(bytes), VELTO_FIELD(content_hash), VELTO_FIELD(height), VELTO_FIELD(url),
                           VELTO_FIELD(width));
  }
  bool operator==(const VariantRef&) const = default;
};

// The renditions of a ready group: five slots, each absent, null or a VariantRef. An array of up
// to five values fills the slots in order (the rest absent); a longer one, read from a parsed
// value, fails with "invalid length L, expected 5 elements in sequence". A set with every slot
// absent is written as {}.
struct VariantSet {
  json::Maybe<VariantRef> animation;
  json::Maybe<VariantRef> full;
  json::Maybe<VariantRef> original;
  json::Maybe<VariantRef> thumb;
  json::Maybe<VariantRef> tile;

  static constexpr std::string_view json_name = "VariantSet";
  static constexpr bool json_sequence = true;
  template <class = void>
  static constexpr auto json_fields() {
    using R = VariantSet;
    return std::make_tuple(VELTO_FIELD(animation), VELTO_FIELD(full), VELTO_FIELD(original), VELTO_FIELD(thumb),
                           VELTO_FIELD(tile));
  }
  bool operator==(const VariantSet&) const = default;
};

// An image the cloud service is still processing: [group_id?, job_id, status]; `status` is the
// service's word, taken as it comes.
struct ProcessingGroupRef {
  json::Maybe<Uuid> group_id;
  Uuid job_id;
  std::string status;

  static constexpr std::string_view json_name = "ProcessingGroupRef";
  template <class = void>
  static constexpr auto json_fields() {
    using R = ProcessingGroupRef;
    return std::make_tuple(VELTO_FIELD(group_id), VELTO_FIELD(job_id), VELTO_FIELD(status));
  }
  bool operator==(const ProcessingGroupRef&) const = default;
};

// A ready image group: [group_id, has_alpha, height?, label?, variants, width?]; `variants` is
// required and never null; five values read (`width` absent).
struct ReadyGroupRef {
  Uuid group_id;
  bool has_alpha = false;
  json::Maybe<std::int32_t> height;
  json::Maybe<std::string> label;
  VariantSet variants;
  json::Maybe<std::int32_t> width;

  static constexpr std::string_view json_name = "ReadyGroupRef";
  template <class = void>
  static constexpr auto json_fields() {
    using R = ReadyGroupRef;
    return std::make_tuple(VELTO_FIELD(group_id), VELTO_FIELD(has_alpha), VELTO_FIELD(height), VELTO_FIELD(label),
                           VELTO_FIELD(variants), VELTO_FIELD(width));
  }
  bool operator==(const ReadyGroupRef&) const = default;
};

// A category's image: no tag says which shape it is. The value is read whole and tried as a
// processing group first, then as a ready group; so an object with a well-formed `job_id` and
// `status` is always the processing shape. When neither reads, the read fails with "data did not
// match any variant of untagged enum AssetGroupRef" and the trials' own failures are dropped.
// Where a category may have no image, the field is a std::optional<AssetGroupRef> (null: none).
struct AssetGroupRef {
  std::variant<ProcessingGroupRef, ReadyGroupRef> shape;

  static constexpr std::string_view json_name = "AssetGroupRef";
  static constexpr auto json_untagged = &AssetGroupRef::shape;
  bool operator==(const AssetGroupRef&) const = default;
};

}  // namespace velto::api

// Compiled once, in api/models/record_codecs_*.cpp.
VELTO_JSON_EXTERN_CODEC(velto::api::VariantRef);
VELTO_JSON_EXTERN_CODEC(velto::api::VariantSet);
VELTO_JSON_EXTERN_CODEC(velto::api::ProcessingGroupRef);
VELTO_JSON_EXTERN_CODEC(velto::api::ReadyGroupRef);
