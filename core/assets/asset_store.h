// The asset files: pictures and animations named by the SHA-256 of their bytes, in one folder,
// listed in asset_files.
//
// Folder: "assets" beside the database; with no database folder, the system's temporary folder
// joined with "velto-assets-<device id>", made owner-only (0700) and refused when it is a link or
// belongs to another user (someone else could read or swap the files there).
//
// File names come from the service, so only the expected forms become names: a hash of 64
// lower-case hex digits and an extension of one to three dot-separated pieces of 1 to 10 ASCII
// letters or digits ("webp", "lottie.zst"). Files are written as ".<hash>.tmp" (opened without
// following a link) and renamed to "<hash>.<ext>", so a reader finds no file or a whole one.
//
// unpack_asset_bundle reads a tar archive (a file or bytes): regular entries "<hash>.<ext>" whose
// bytes have that digest are stored and recorded; "index.json" gives the hashes the service lacks
// ("missing": the text elements); any other regular entry lands in `rejected` (the name's part
// before its first dot), an entry without a dot in no list, other entry kinds are skipped. An
// entry that could write outside the folder (a name with a "/" or "\", an absolute one, "..") or
// a symbolic or hard link fails the whole archive before anything is written. Archive failures:
// "tar: truncated", else "tar: " and the reader's text; file failures "assets dir: ", "write: ",
// "rename: " with the system's text.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "core/store/store.h"

namespace velto::assets {

// The folder for a store at `db_path` (not created when beside the database).
Result<std::filesystem::path> assets_dir(const std::string& db_path, std::string_view lan_device_id);

bool is_asset_ext(std::string_view ext);
std::string asset_file_name(std::string_view hash, std::string_view ext);
std::string asset_sha256_hex(std::string_view bytes);
std::string sha256_hex(const std::array<std::uint8_t, 32>& digest);

Result<void> record_asset_file(store::Store& store, std::string_view hash, std::string_view ext, std::uint64_t bytes);

struct AssetBundleOutcome {
  std::vector<std::string> stored;
  std::vector<std::string> rejected;
  std::vector<std::string> missing;
};

Result<AssetBundleOutcome> unpack_asset_bundle(store::Store& store, const std::filesystem::path& dir,
                                               const std::filesystem::path& archive);
Result<AssetBundleOutcome> unpack_asset_bundle_bytes(store::Store& store, const std::filesystem::path& dir,
                                                     std::string_view archive);

// The local file to show for a stored asset, or none (not stored, no such file, a failure). A
// picture's path is given as it is; an animation ("lottie.zst") is unpacked once into
// "cache/<hash>.json" and that path given from then on. The unpacking takes one Zstandard frame
// of at most 64 MiB of JSON (a larger or broken frame, or bytes after it, give none) and writes a
// temporary file of its own before the rename, so two callers at once never mix their bytes.
// A cache file is only given while its compressed file is still stored.
inline constexpr std::size_t kMaxAnimationBytes = 64 * 1024 * 1024;
std::optional<std::string> asset_local_path(store::Store& store, const std::filesystem::path& dir,
                                            std::string_view hash);

// Removes each listed stored asset (its file, its cache file, its row); a hash without a row is
// skipped. The count removed, or the first database failure (those before it stay removed).
Result<std::uint32_t> delete_assets(store::Store& store, const std::filesystem::path& dir,
                                    const std::vector<std::string>& hashes);

// Stored hashes that no synced row of the branch names, nor a row an open outbox item still
// holds, in hash order.
std::vector<std::string> orphan_assets(store::Store& store, std::string_view branch_id);

}  // namespace velto::assets
