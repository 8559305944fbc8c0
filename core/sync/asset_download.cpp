/*
 * Brings the asset files a branch's rows name onto the terminal and deletes the ones no longer
 * named. A run takes the board's run mutex and resets the progress, then fetches the bundle, asks
 * for what is still missing and deletes orphans; a failure skips the steps after it. What one run
 * leaves for the next is in the store's kv and in the partial file: bytes are appended first and
 * counted after, so the count can be resumed from. The repair deletes bad files and then goes
 * through an ordinary run.
 */
#include "core/sync/asset_download.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

#include "base/crypto.h"
#include "base/json/reader.h"
#include "base/json/writer.h"
#include "core/assets/asset_refs.h"
#include "core/assets/asset_store.h"
#include "core/net/json_calls.h"
#include "core/text/decimal_int.h"

namespace velto::sync {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kRetryKey = "assets:missing_retry_at";
constexpr std::int64_t kRetryAfterSecs = 3600;

std::string errno_text(int err) { return std::strerror(err); }

std::string lower(std::string s) {
  // tolower is undefined for a negative char, hence the unsigned parameter.
  std::ranges::transform(s, s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// A value that is absent, empty, negative, zero or not a decimal number gives 0: a damaged key
// costs a download from the first byte, not a failure.
std::uint64_t parse_offset(const std::optional<std::string>& stored) {
  if (!stored || stored->empty() || stored->front() == '-') return 0;
  const auto v = text::parse_decimal_i64(*stored);
  return v && *v > 0 ? static_cast<std::uint64_t>(*v) : 0;
}

std::string bundle_url(const net::NetState& net, const std::string& url) {
  if (url.size() >= 4 && url.starts_with("http")) return url;
  return net.base_url() + url;
}

Result<void> append_chunk(const fs::path& part, std::string_view chunk) {
  // No O_CREAT: fetch_bundle has made the file and cut it to the offset, and O_APPEND then puts
  // the chunk at exactly that byte. O_NOFOLLOW makes a symbolic link under this name an error.
  const int fd = ::open(part.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return fail(VeltoError::internal("open: " + errno_text(errno)));
  // write may take fewer bytes than given, so the loop goes on from `done`.
  for (std::size_t done = 0; done < chunk.size();) {
    const ssize_t w = ::write(fd, chunk.data() + done, chunk.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) {
      const int err = errno;
      ::close(fd);
      return fail(VeltoError::internal("append: " + errno_text(err)));
    }
    done += static_cast<std::size_t>(w);
  }
  // Some file systems report a failed write only at close; the caller must not count the chunk
  // then.
  if (::close(fd) != 0) return fail(VeltoError::internal("append: " + errno_text(errno)));
  return {};
}

Result<std::string> file_sha256_hex(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail(VeltoError::internal("read: " + errno_text(errno)));
  crypto::Sha256Stream hash;
  // Blocks of 64 KiB, so a large bundle is not held in memory whole. The last read comes up short
  // and puts the stream in a failed state, but gcount still tells what it got: 70,000 bytes are
  // hashed as 65,536 and 4,464.
  std::string block(1 << 16, '\0');
  while (in) {
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    hash.update(std::string_view(block.data(), static_cast<std::size_t>(in.gcount())));
  }
  if (in.bad()) return fail(VeltoError::internal("read: the bundle file"));
  return assets::sha256_hex(hash.finish());
}

// Phase A: the bundle, while an asset is missing.
Result<void> fetch_bundle(AssetSyncContext& cx, const api::AssetBundleRef& bundle) {
  if (assets::missing_assets(cx.store, cx.branch_id).empty()) return {};
  const std::string name = bundle_file_name(bundle.url);
  const fs::path part = cx.assets_dir / ("." + name + ".part");
  const std::string key = "assets:bundle_partial:" + name;
  const std::uint64_t announced = bundle.bytes > 0 ? static_cast<std::uint64_t>(bundle.bytes) : 0;
  const std::uint64_t limit = announced > 0 ? std::min(announced, cx.max_bundle_bytes) : cx.max_bundle_bytes;

  // Nothing of a bundle that failed its checks is kept: the next run starts from its first byte.
  const auto drop_partial = [&]() -> Result<void> {
    std::error_code ec;
    fs::remove(part, ec);
    return cx.store.kv_delete(key);
  };

  auto stored = cx.store.kv_get(key);
  if (!stored) return fail(std::move(stored.error()));
  std::uint64_t offset = parse_offset(*stored);
  std::error_code ec;
  const auto on_disk = fs::file_size(part, ec);
  // The smaller count wins. A file longer than its key holds bytes not yet counted, as when a run
  // ended between append and kv_set; a file shorter than its key has lost some. Key 8192 and file
  // 10,000 give 8192, key 8192 and file 4096 give 4096, no file gives 0.
  offset = ec ? 0 : std::min<std::uint64_t>(offset, on_disk);

  fs::create_directories(cx.assets_dir, ec);
  if (ec) return fail(VeltoError::internal("dir: " + ec.message()));
  {
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return fail(VeltoError::internal("open: " + errno_text(errno)));
    const bool cut = ::ftruncate(fd, static_cast<off_t>(offset)) == 0;
    const int err = errno;
    ::close(fd);
    if (!cut) return fail(VeltoError::internal("truncate: " + errno_text(err)));
  }

  const std::string url = bundle_url(cx.net, bundle.url);
  // Goes on until a reply brings nothing new, even once the announced size is reached: a bundle of
  // 12,288 bytes read by 4096 takes three ranges and a fourth request that finds the end.
  for (;;) {
    if (cx.stop.stop_requested()) return fail(VeltoError::transient("assets: stopped"));
    auto reply = net::get_bytes_range(cx.net, url, offset, offset + cx.chunk_bytes - 1,
                                      static_cast<std::size_t>(std::min<std::uint64_t>(limit + 1, SIZE_MAX)), cx.stop);
    if (!reply) return fail(std::move(reply.error()));
    std::string_view chunk;
    if (reply->status == 200) {
      if (reply->body.size() > offset) chunk = std::string_view(reply->body).substr(offset);
    } else if (reply->status != 416) {
      chunk = reply->body;
    }
    if (chunk.empty()) break;
    // Checked before the append, so the partial file does not grow past the limit. The size error
    // is what the caller gets, even if the cleanup fails.
    if (offset + chunk.size() > limit) {
      (void)drop_partial();
      return fail(VeltoError::internal("bundle larger than announced"));
    }
    if (auto r = append_chunk(part, chunk); !r) return r;
    offset += chunk.size();
    if (auto r = cx.store.kv_set(key, std::to_string(offset)); !r) return fail(std::move(r.error()));
    cx.board.with_asset_sync([&](AssetSyncState& s) { s.downloaded_bytes = offset; });
  }

  // Hashed from disk, as the file may hold bytes of earlier runs. A bundle that came up short is
  // caught here too: it leaves the loop normally and then fails the digest.
  auto digest = file_sha256_hex(part);
  if (!digest) return fail(std::move(digest.error()));
  if (*digest != lower(bundle.sha256)) {
    if (auto r = drop_partial(); !r) return r;
    return fail(VeltoError::internal("bundle sha256 mismatch"));
  }
  // The result is looked at only after the partial file and its key are gone, so an archive that
  // does not unpack is downloaded anew and not resumed.
  auto unpacked = assets::unpack_asset_bundle(cx.store, cx.assets_dir, part);
  if (auto r = drop_partial(); !r) return r;
  if (!unpacked) return fail(std::move(unpacked.error()));
  return {};
}

// Text that does not parse gives an empty map, and an entry without an integer time is left out;
// such hashes are asked for without a wait.
std::map<std::string, std::int64_t> read_retry_map(const std::optional<std::string>& stored) {
  std::map<std::string, std::int64_t> out;
  if (!stored) return out;
  auto parsed = json::parse(*stored);
  if (!parsed || !parsed->is_object()) return out;
  for (const auto& [hash, at] : *parsed->as_object()) {
    if (const auto v = at.as_i64()) out.emplace(hash, *v);
  }
  return out;
}

std::string missing_body(std::string_view branch_id, std::span<const std::string> hashes) {
  std::string out;
  json::Writer w(out);
  w.begin_object();
  w.key("branch_id");
  w.string(branch_id);
  w.key("hashes");
  w.begin_array();
  for (const auto& h : hashes) w.string(h);
  w.end_array();
  w.end_object();
  return out;
}

// Phase B: what the bundle left missing, asked for by hash.
Result<void> fetch_missing(AssetSyncContext& cx) {
  std::vector<std::string> hashes;
  for (const auto& [hash, ext] : assets::missing_assets(cx.store, cx.branch_id)) hashes.push_back(hash);
  auto stored = cx.store.kv_get(kRetryKey);
  if (!stored) return fail(std::move(stored.error()));
  const std::int64_t now_secs = cx.store.clock().now_unix_millis() / 1000;
  const auto waiting = read_retry_map(*stored);
  std::erase_if(hashes, [&](const std::string& h) {
    const auto it = waiting.find(h);
    return it != waiting.end() && it->second > now_secs;
  });
  std::map<std::string, std::int64_t> retry;
  for (std::size_t at = 0; at < hashes.size(); at += kMissingSliceSize) {
    if (cx.stop.stop_requested()) return fail(VeltoError::transient("assets: stopped"));
    const auto slice = std::span(hashes).subspan(at, std::min(kMissingSliceSize, hashes.size() - at));
    auto body = net::send_json(cx.net, "POST", "/sync/assets", missing_body(cx.branch_id, slice));
    if (!body) return fail(std::move(body.error()));
    auto unpacked = assets::unpack_asset_bundle_bytes(cx.store, cx.assets_dir, *body);
    if (!unpacked) return fail(std::move(unpacked.error()));
    for (const auto& h : unpacked->missing) retry[h] = now_secs + kRetryAfterSecs;
  }
  if (retry.empty()) return {};
  json::Object map;
  for (const auto& [h, at] : retry) map.set(h, json::Value(at));
  return cx.store.kv_set(kRetryKey, json::to_string(json::Value(std::move(map))));
}

Result<void> sync_assets(AssetSyncContext& cx, const std::optional<api::AssetBundleRef>& bundle) {
  if (bundle) {
    if (auto r = fetch_bundle(cx, *bundle); !r) return r;
  }
  if (auto r = fetch_missing(cx); !r) return r;
  // Reached only when both downloads succeeded, so a run that failed there deletes no orphan.
  auto deleted = assets::delete_assets(cx.store, cx.assets_dir, assets::orphan_assets(cx.store, cx.branch_id));
  if (!deleted) return fail(std::move(deleted.error()));
  return {};
}

}  // namespace

// The name ends up in a path and in a kv key. "/bundles/b1.tar" gives "b1.tar";
// "/bundles/b1.tar?v=2" and a URL that ends in a slash give "bundle.tar".
std::string bundle_file_name(std::string_view url) {
  const auto slash = url.rfind('/');
  std::string name(slash == std::string_view::npos ? url : url.substr(slash + 1));
  // Only a plain file name becomes a file name: no path, no query, nothing hidden.
  const bool plain = !name.empty() && name.size() <= 100 && name != "." && name != ".." &&
                     std::ranges::all_of(name, [](char c) {
                       return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                              c == '.' || c == '-' || c == '_';
                     });
  return plain ? name : "bundle.tar";
}

Result<void> run_asset_sync(AssetSyncContext& cx, const std::optional<api::AssetBundleRef>& bundle) {
  if (cx.branch_id.empty()) return {};
  // Two runs would append to one partial file; the second waits for the first.
  std::lock_guard run(cx.board.asset_run_mutex());
  // Reset only once the mutex is held, or a waiting run would wipe the progress of the one under
  // way.
  cx.board.with_asset_sync([&](AssetSyncState& s) {
    s.downloaded_bytes = 0;
    s.total_bytes = bundle && bundle->bytes > 0 ? static_cast<std::uint64_t>(bundle->bytes) : 0;
    s.last_error.reset();
    s.running = true;
  });
  // The menu's pictures follow the stored assets: a run that stored or deleted none leaves the
  // menu as it is (the pull runs this after every pull, and a dropped menu is built again by the
  // next screen's read, on whichever thread asks first).
  const assets::AssetRefs before = assets::stored_assets(cx.store);
  auto outcome = sync_assets(cx, bundle);
  cx.board.with_asset_sync([&](AssetSyncState& s) {
    s.running = false;
    if (!outcome) s.last_error = outcome.error().display();
  });
  // Compared after a failure too, as earlier steps may have stored files. The view is dropped
  // before the message goes out, so a screen that reads on "catalog" does not get the old one.
  if (assets::stored_assets(cx.store) != before) {
    if (cx.menu != nullptr) menu::invalidate_catalog_view(*cx.menu);
    cx.store.publish_view_change("catalog");
  }
  return outcome;
}

Result<void> repair_assets(AssetSyncContext& cx) {
  // Every stored file is checked against its name; a bad or lost one is deleted and fetched again.
  std::vector<std::string> bad;
  for (const auto& [hash, ext] : assets::stored_assets(cx.store)) {
    std::ifstream in(cx.assets_dir / assets::asset_file_name(hash, ext), std::ios::binary);
    std::ostringstream bytes;
    if (in) bytes << in.rdbuf();
    if (!in || !assets::is_asset_ext(ext) || assets::asset_sha256_hex(bytes.str()) != hash) bad.push_back(hash);
  }
  if (auto deleted = assets::delete_assets(cx.store, cx.assets_dir, bad); !deleted) return fail(std::move(deleted.error()));
  (void)cx.store.kv_delete(kRetryKey);
  // With the waits deleted, fetch_missing holds nothing back; left in place, they could keep a
  // file just deleted here away for up to an hour.
  return run_asset_sync(cx, std::nullopt);
}

}  // namespace velto::sync
