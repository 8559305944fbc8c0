// The records of the synchronisation calls: one page of the pull reply (`PullResponse`) and the
// records nested in it. The page's top-level "data" (the raw rows of a full page by type) is not a
// member: the page reader takes it out first (core/sync/pull_reply.h).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/json/json.h"
#include "base/json/raw_json.h"
#include "base/json/record.h"
#include "base/uuid.h"

namespace velto::api {

// A digest of the rows of one synced type and their number, as the server computes it (and as the
// terminal computes it over its own rows to compare). Both members required.
struct TypeChecksum {
  std::string checksum;
  std::int64_t count = 0;

  static constexpr std::string_view json_name = "TypeChecksum";
  template <class = void>
  static constexpr auto json_fields() {
    using R = TypeChecksum;
    return std::make_tuple(VELTO_FIELD(checksum), VELTO_FIELD(count));
  }
  bool operator==(const TypeChecksum&) const = default;
};

// One changed row. "op" exactly "delete", or "data" null, removes the row.
struct PullChange {
  json::RawJson data;  // the record's text as the page carried it: read when applied, not when decoded
  Uuid id;
  std::string op;
  std::int64_t seq = 0;
  std::string type;

  bool removal() const { return op == "delete" || data.is_null(); }

  static constexpr std::string_view json_name = "PullChange";
  template <class = void>
  static constexpr auto json_fields() {
    using R = PullChange;
    return std::make_tuple(VELTO_FIELD(data), VELTO_FIELD(id), VELTO_FIELD(op), VELTO_FIELD(seq), VELTO_FIELD(type));
  }
};

// The start of the ledger window a full snapshot covers.
struct LedgerWindow {
  std::string from;

  static constexpr std::string_view json_name = "LedgerWindow";
  template <class = void>
  static constexpr auto json_fields() {
    using R = LedgerWindow;
    return std::make_tuple(VELTO_FIELD(from));
  }
  bool operator==(const LedgerWindow&) const = default;
};

// The position inside a paged full snapshot; sent back unchanged with the next page's request.
struct SnapshotCursor {
  std::int64_t after_seq = 0;
  std::int64_t horizon = 0;
  std::string started_at;
  std::string window_from;

  static constexpr std::string_view json_name = "SnapshotCursor";
  template <class = void>
  static constexpr auto json_fields() {
    using R = SnapshotCursor;
    return std::make_tuple(VELTO_FIELD(after_seq), VELTO_FIELD(horizon), VELTO_FIELD(started_at),
                           VELTO_FIELD(window_from));
  }
  bool operator==(const SnapshotCursor&) const = default;
};

// Where the branch's asset bundle lies, its size, sequence and SHA-256.
struct AssetBundleRef {
  std::int64_t bytes = 0;
  std::int64_t seq = 0;
  std::string sha256;
  std::string url;

  static constexpr std::string_view json_name = "AssetBundleRef";
  template <class = void>
  static constexpr auto json_fields() {
    using R = AssetBundleRef;
    return std::make_tuple(VELTO_FIELD(bytes), VELTO_FIELD(seq), VELTO_FIELD(sha256), VELTO_FIELD(url));
  }
  bool operator==(const AssetBundleRef&) const = default;
};

// One page of POST /sync/pull, members in the order of their keys.
struct PullResponse {
  json::Maybe<AssetBundleRef> asset_bundle;
  std::optional<std::vector<PullChange>> changes;
  std::optional<std::map<std::string, TypeChecksum>> checksums;
  bool full = false;
  bool has_more = false;
  json::Maybe<LedgerWindow> ledger_window;
  std::optional<std::int64_t> next;
  std::optional<bool> resync_required;
  std::string server_time;
  std::optional<std::int64_t> since;
  json::Maybe<SnapshotCursor> snapshot_cursor;
  std::optional<std::vector<std::string>> types;

  static constexpr std::string_view json_name = "PullResponse";
  template <class = void>
  static constexpr auto json_fields() {
    using R = PullResponse;
    return std::make_tuple(VELTO_FIELD(asset_bundle), VELTO_FIELD(changes), VELTO_FIELD(checksums), VELTO_FIELD(full),
                           VELTO_FIELD(has_more), VELTO_FIELD(ledger_window), VELTO_FIELD(next),
                           VELTO_FIELD(resync_required), VELTO_FIELD(server_time), VELTO_FIELD(since),
                           VELTO_FIELD(snapshot_cursor), VELTO_FIELD(types));
  }
};

}  // namespace velto::api

// Compiled once, in api/models/record_codecs_*.cpp.
VELTO_JSON_EXTERN_CODEC(velto::api::TypeChecksum);
VELTO_JSON_EXTERN_CODEC(velto::api::PullChange);
VELTO_JSON_EXTERN_CODEC(velto::api::LedgerWindow);
VELTO_JSON_EXTERN_CODEC(velto::api::SnapshotCursor);
VELTO_JSON_EXTERN_CODEC(velto::api::AssetBundleRef);
VELTO_JSON_EXTERN_CODEC(velto::api::PullResponse);
