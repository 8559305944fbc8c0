// One asset run: the announced bundle downloaded in resumable 4 MiB ranges and unpacked, the
// assets still missing asked of "/sync/assets" 500 hashes at a time, the stored assets nothing
// names any more deleted (core/assets/asset_store.h). The pull runs it after every successful
// pull with the bundle of its last full page that named one; the asset repair (repair_assets,
// below) with none.
//
// Bundle: fetched only while the branch's rows name an asset this terminal lacks. The partial
// file ".<name>.part" in the assets folder (the name: the URL's last segment when it is a plain
// file name, else "bundle.tar") holds the first bytes, and kv "assets:bundle_partial:<name>" how
// many of them are known good; a run resumes at the smaller of the two. A relative URL follows the
// API base; the token goes only to the service's own origin. 206 gives a range, 200 the whole
// bundle (cut at the offset), 416 nothing more. Once nothing more comes, the file is hashed and
// unpacked from disk, then dropped with its key. A bundle growing past its announced size (when
// one is announced) or past the cap (1 GiB) fails "bundle larger than announced" and a digest that
// differs "bundle sha256 mismatch": both leave no partial file and no key.
//
// Missing hashes: kv "assets:missing_retry_at" (hash -> Unix seconds) keeps a hash the service
// lacked out of the requests for an hour; each run that hears of such hashes replaces the map.
//
// One run at a time per core (the board's asset mutex); the progress and the last failure are in
// the board's asset state; after a run that stored or deleted an asset (also one that then failed)
// the catalog view is dropped and "catalog" published; a run that changed none leaves the menu.
// Any failure ends the run (later phases do not run); the stop token ends it between requests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>

#include "api/models/sync.h"
#include "base/error.h"
#include "core/menu/menu_slot.h"
#include "core/net/net_state.h"
#include "core/store/store.h"
#include "core/sync/sync_status.h"

namespace velto::sync {

inline constexpr std::uint64_t kBundleChunkBytes = 4'194'304;
inline constexpr std::uint64_t kMaxBundleBytes = 1ULL << 30;
inline constexpr std::size_t kMissingSliceSize = 500;

struct AssetSyncContext {
  store::Store& store;
  net::NetState& net;
  SyncStatusBoard& board;
  menu::MenuSlot* menu = nullptr;  // its catalog view dropped after a run that changed the assets
  std::string branch_id;           // empty: nothing to do
  std::filesystem::path assets_dir;
  std::uint64_t max_bundle_bytes = kMaxBundleBytes;
  std::uint64_t chunk_bytes = kBundleChunkBytes;  // the size of one range request
  std::stop_token stop;
};

// The partial file's name for a bundle URL.
std::string bundle_file_name(std::string_view url);

Result<void> run_asset_sync(AssetSyncContext& cx, const std::optional<api::AssetBundleRef>& bundle);

// The asset repair: every stored asset file read and checked against its hash (and its extension
// against the ones kept); the bad or lost ones deleted, the missing-hash waits (kv
// "assets:missing_retry_at") forgotten, then a run without a bundle.
Result<void> repair_assets(AssetSyncContext& cx);

}  // namespace velto::sync
