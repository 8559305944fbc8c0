/*
 * Takes asset files from a tar archive into a folder and the asset_files table, turns a hash into
 * a path that can be shown, and deletes what is no longer wanted. Unpacking runs through the
 * archive twice with the same Opener: the first pass only checks, the second writes, hashes,
 * renames and then records each file. A row is written only after its file has its final name. The
 * store lock is taken for single statements and is not held during file work.
 */
#include "core/assets/asset_store.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zstd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <set>

#include "base/crypto.h"
#include "base/json/reader.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/db_error.h"
#include "core/assets/asset_refs.h"
#include "core/store/kv.h"
#include "core/store/outbox_queries.h"

namespace velto::assets {

namespace {

namespace fs = std::filesystem;

// The most index.json text kept in memory: 16 * 1024 * 1024 = 16777216 bytes.
constexpr std::size_t kIndexCap = 16 * 1024 * 1024;
constexpr std::size_t kReadBlock = 64 * 1024;

std::string errno_text(int err) { return std::strerror(err); }

bool is_ext_piece(std::string_view piece) {
  if (piece.empty() || piece.size() > 10) return false;
  return std::ranges::all_of(piece, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  });
}

// The temporary-folder fallback: made owner-only, and used only while it is a real folder of
// this user with no access for anyone else.
Result<fs::path> private_temp_dir(const fs::path& dir) {
  // A folder left from an earlier run is accepted at this point; the checks below decide whether
  // it can be used.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    return fail(VeltoError::internal("assets dir: " + errno_text(errno)));
  }
  struct stat st{};
  // lstat looks at the name itself, so a link shows up as a link and fails the folder test instead
  // of being judged by its target.
  if (::lstat(dir.c_str(), &st) != 0) return fail(VeltoError::internal("assets dir: " + errno_text(errno)));
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
    return fail(VeltoError::internal("assets dir: " + dir.string() + " is not this user's own folder"));
  }
  // 077 covers the bits of group and others. A folder with 0755 gives 055 and is narrowed to 0700;
  // one with 0700 gives 0 and is left as it is.
  if ((st.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0) {
    return fail(VeltoError::internal("assets dir: " + errno_text(errno)));
  }
  return dir;
}

// archive_read_free also closes the reader, so each early return below releases it through the
// ArchivePtr.
struct ArchiveCloser {
  void operator()(archive* a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveCloser>;

// The text belongs to the reader, so it is copied into the error while the reader still exists.
VeltoError archive_error(archive* a) {
  const char* text = archive_error_string(a);
  const std::string message = text != nullptr ? text : "unreadable archive";
  // The first letters are left out so that "Truncated" and "truncated" both match.
  if (message.find("runcated") != std::string::npos || message.find("nexpected end") != std::string::npos) {
    return VeltoError::internal("tar: truncated");
  }
  return VeltoError::internal("tar: " + message);
}

using Opener = std::function<int(archive*)>;

// Makes a new reader and lets `open` attach the source. Only the tar format is enabled and no
// compression filter, so a compressed tar is not unpacked.
Result<ArchivePtr> open_archive(const Opener& open) {
  ArchivePtr a(archive_read_new());
  if (!a) return fail(VeltoError::internal("tar: out of memory"));
  archive_read_support_format_tar(a.get());
  if (open(a.get()) != ARCHIVE_OK) return fail(archive_error(a.get()));
  return a;
}

// The name as the archive gives it (the raw bytes when it has no usable text form).
std::string entry_name(archive_entry* entry) {
  const char* name = archive_entry_pathname(entry);
  return name != nullptr ? name : "";
}

bool is_regular(archive_entry* entry) { return archive_entry_filetype(entry) == AE_IFREG; }

// An entry that could reach outside the folder: a link of either kind, or a name with a path in it.
bool unsafe_entry(archive_entry* entry) {
  // Links are looked for before the entry kind, since AE_IFLNK tells only of symbolic links; a
  // hard link is known by its target name.
  if (archive_entry_hardlink(entry) != nullptr || archive_entry_symlink(entry) != nullptr) return true;
  if (archive_entry_filetype(entry) == AE_IFLNK) return true;
  // Other kinds (folders, devices) are skipped and write nothing.
  if (!is_regular(entry)) return false;
  const std::string name = entry_name(entry);
  // Refusing both separators also covers absolute names and "../x". "." and ".." have no separator
  // but name folders, so they are tested on their own.
  return name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
         name == "." || name == "..";
}

// Pass one: every header checked before anything is written.
Result<void> check_entries(const Opener& open) {
  auto a = open_archive(open);
  if (!a) return fail(std::move(a.error()));
  archive_entry* entry = nullptr;
  for (;;) {
    const int r = archive_read_next_header(a->get(), &entry);
    if (r == ARCHIVE_EOF) return {};
    // ARCHIVE_WARN still delivers a usable entry, so both passes go on with it; other results end
    // the unpacking.
    if (r != ARCHIVE_OK && r != ARCHIVE_WARN) return fail(archive_error(a->get()));
    if (unsafe_entry(entry)) return fail(VeltoError::internal("tar: an entry names a path or a link"));
    // A failure while passing over the data ends this pass too, so it is reported before a file
    // exists.
    if (archive_read_data_skip(a->get()) != ARCHIVE_OK) return fail(archive_error(a->get()));
  }
}

// Streams the entry's data to `fd` (when not -1) while hashing it; the digest, or the failure.
Result<crypto::Sha256Digest> copy_entry(archive* a, int fd, std::string* keep, std::size_t keep_cap) {
  // The digest is built from the same blocks that are written, so the file need not be read again
  // to check it.
  crypto::Sha256Stream hash;
  std::string block(kReadBlock, '\0');
  for (;;) {
    const la_ssize_t n = archive_read_data(a, block.data(), block.size());
    if (n < 0) return fail(archive_error(a));
    if (n == 0) break;
    const std::string_view piece(block.data(), static_cast<std::size_t>(n));
    hash.update(piece);
    if (keep != nullptr && keep->size() + piece.size() <= keep_cap) keep->append(piece);
    // With fd -1 the loop does not run. A write may take only part of the block: if 40000 of 65536
    // bytes go out, `done` is 40000 and the next round writes the other 25536.
    for (std::size_t done = 0; fd >= 0 && done < piece.size();) {
      const ssize_t w = ::write(fd, piece.data() + done, piece.size() - done);
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) return fail(VeltoError::internal("write: " + errno_text(errno)));
      done += static_cast<std::size_t>(w);
    }
  }
  return hash.finish();
}

// Leaves `missing` untouched unless the text is an object with a "missing" array. A valid list
// replaces the earlier one, so with two index entries the later valid one counts; elements that
// are not text are passed over.
void read_index(std::string_view text, std::vector<std::string>& missing) {
  auto parsed = json::parse(text);
  if (!parsed) return;
  const auto* object = parsed->as_object();
  if (object == nullptr) return;
  const auto* list = object->find("missing");
  if (list == nullptr || !list->is_array()) return;
  missing.clear();
  for (const auto& item : *list->as_array()) {
    if (const auto* s = item.as_string()) missing.push_back(*s);
  }
}

// Pass two: each accepted entry written to ".<hash>.tmp", checked and renamed.
Result<AssetBundleOutcome> store_entries(store::Store& store, const fs::path& dir, const Opener& open) {
  // A reader only moves forward, so the second pass needs a new one that starts at the first entry
  // again.
  auto a = open_archive(open);
  if (!a) return fail(std::move(a.error()));
  AssetBundleOutcome out;
  archive_entry* entry = nullptr;
  bool made_dir = false;
  for (;;) {
    const int r = archive_read_next_header(a->get(), &entry);
    if (r == ARCHIVE_EOF) return out;
    if (r != ARCHIVE_OK && r != ARCHIVE_WARN) return fail(archive_error(a->get()));
    const std::string name = entry_name(entry);
    if (!is_regular(entry)) {
      if (archive_read_data_skip(a->get()) != ARCHIVE_OK) return fail(archive_error(a->get()));
      continue;
    }
    if (name == "index.json") {
      std::string text;
      auto read = copy_entry(a->get(), -1, &text, kIndexCap);
      if (!read) return fail(std::move(read.error()));
      read_index(text, out.missing);
      continue;
    }
    // The first dot splits the name, so "<hash>.lottie.zst" gives the ext "lottie.zst". A name
    // that starts with a dot gives an empty hash, which is rejected below.
    const auto dot = name.find('.');
    if (dot == std::string::npos) {
      if (archive_read_data_skip(a->get()) != ARCHIVE_OK) return fail(archive_error(a->get()));
      continue;
    }
    const std::string hash = name.substr(0, dot);
    const std::string ext = name.substr(dot + 1);
    if (!is_asset_hash(hash) || !is_asset_ext(ext)) {
      out.rejected.push_back(hash);
      if (archive_read_data_skip(a->get()) != ARCHIVE_OK) return fail(archive_error(a->get()));
      continue;
    }
    // Made just before the first accepted entry, so an archive without one creates no folder.
    if (!made_dir) {
      std::error_code ec;
      fs::create_directories(dir, ec);
      if (ec) return fail(VeltoError::internal("assets dir: " + ec.message()));
      made_dir = true;
    }
    // The hash has passed is_asset_hash, so this name cannot lead out of `dir`. O_TRUNC below
    // empties a temporary file left by an interrupted run.
    const fs::path tmp = dir / ("." + hash + ".tmp");
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return fail(VeltoError::internal("write: " + errno_text(errno)));
    auto digest = copy_entry(a->get(), fd, nullptr, 0);
    // close can be the first call to report a failed write, so its result counts as part of the
    // writing.
    const bool closed = ::close(fd) == 0;
    if (!digest || !closed) {
      std::error_code ec;
      fs::remove(tmp, ec);
      if (!digest) return fail(std::move(digest.error()));
      return fail(VeltoError::internal("write: " + errno_text(errno)));
    }
    // A wrong digest costs only this entry: its temporary file goes, its hash is listed and the
    // loop continues. Read and write failures end the whole call instead, and entries stored
    // before them stay stored.
    if (sha256_hex(*digest) != hash) {
      std::error_code ec;
      fs::remove(tmp, ec);
      out.rejected.push_back(hash);
      continue;
    }
    std::error_code ec;
    const auto size = fs::file_size(tmp, ec);
    // Both names are in one folder, so the rename is a single step that also replaces an older
    // file of the same name.
    fs::rename(tmp, dir / asset_file_name(hash, ext), ec);
    if (ec) return fail(VeltoError::internal("rename: " + ec.message()));
    if (auto recorded = record_asset_file(store, hash, ext, size); !recorded) return fail(std::move(recorded.error()));
    out.stored.push_back(hash);
  }
}

// `open` is called once for each pass, so it must give the archive from its start both times.
Result<AssetBundleOutcome> unpack_with(store::Store& store, const fs::path& dir, const Opener& open) {
  if (auto checked = check_entries(open); !checked) return fail(std::move(checked.error()));
  return store_entries(store, dir, open);
}

// Closes the descriptor on every return path. A function that closes it earlier must set fd to -1,
// or the number would be closed twice.
struct FdCloser {
  int fd;
  ~FdCloser() {
    if (fd >= 0) ::close(fd);
  }
};

// The whole of a regular file, opened without following a link.
std::optional<std::string> read_regular_file(const fs::path& path) {
  FdCloser f{::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)};
  if (f.fd < 0) return std::nullopt;
  struct stat st{};
  // The open descriptor is examined, not the path, so the file that was checked is the file that
  // is read.
  if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  std::string bytes;
  char block[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(f.fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return bytes;
    bytes.append(block, static_cast<std::size_t>(n));
  }
}

// One whole Zstandard frame of at most `cap` bytes, and nothing after it.
std::optional<std::string> unzstd_frame(std::string_view packed, std::size_t cap) {
  std::unique_ptr<ZSTD_DCtx, decltype(&ZSTD_freeDCtx)> dctx(ZSTD_createDCtx(), &ZSTD_freeDCtx);
  if (!dctx) return std::nullopt;
  std::string out;
  ZSTD_inBuffer in{packed.data(), packed.size(), 0};
  std::string block(ZSTD_DStreamOutSize(), '\0');
  for (;;) {
    ZSTD_outBuffer o{block.data(), block.size(), 0};
    const std::size_t left = ZSTD_decompressStream(dctx.get(), &o, &in);
    if (ZSTD_isError(left)) return std::nullopt;
    // Checked before appending, so `out` never grows past the cap; a result of exactly `cap` bytes
    // is accepted.
    if (out.size() + o.pos > cap) return std::nullopt;
    out.append(block.data(), o.pos);
    // Zero means the frame is complete and fully flushed. Input still left over at that point
    // gives none.
    if (left == 0) return in.pos == in.size ? std::optional<std::string>(std::move(out)) : std::nullopt;
    // Input used up with the frame unfinished and nothing more to flush: the frame is cut short.
    if (in.pos == in.size && o.pos < o.size) return std::nullopt;
  }
}

// Writes `bytes` to a fresh temporary file in `folder` and renames it to `name`.
bool write_by_rename(const fs::path& folder, const std::string& name, std::string_view bytes) {
  std::string tmp = (folder / (name + ".XXXXXX")).string();
  // mkostemp replaces the six X in `tmp` itself, so each call gets a file of its own and `tmp`
  // then holds the real name for the rename or the unlink.
  FdCloser f{::mkostemp(tmp.data(), O_CLOEXEC)};
  if (f.fd < 0) return false;
  bool written = true;
  for (std::size_t done = 0; written && done < bytes.size();) {
    const ssize_t w = ::write(f.fd, bytes.data() + done, bytes.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) {
      written = false;
    } else {
      done += static_cast<std::size_t>(w);
    }
  }
  // Closed before the rename, so a write failure reported only now still keeps the file from
  // getting its final name.
  if (::close(f.fd) != 0) written = false;
  f.fd = -1;
  if (written && ::rename(tmp.c_str(), (folder / name).c_str()) == 0) return true;
  ::unlink(tmp.c_str());
  return false;
}

}  // namespace

// "/data/velto.db" gives "/data/assets". An empty path or a bare "velto.db" has no parent folder
// and takes the temporary one.
Result<fs::path> assets_dir(const std::string& db_path, std::string_view lan_device_id) {
  const fs::path parent = fs::path(db_path).parent_path();
  if (!db_path.empty() && !parent.empty()) return parent / "assets";
  std::error_code ec;
  const fs::path tmp = fs::temp_directory_path(ec);
  if (ec) return fail(VeltoError::internal("assets dir: " + ec.message()));
  return private_temp_dir(tmp / ("velto-assets-" + std::string(lan_device_id)));
}

bool is_asset_ext(std::string_view ext) {
  int pieces = 0;
  while (true) {
    const auto dot = ext.find('.');
    // Each round tests the piece up to the next dot. "lottie.zst" passes in two rounds; "webp."
    // fails on its empty last piece, and "a.b.c.d" on its fourth.
    if (!is_ext_piece(ext.substr(0, dot)) || ++pieces > 3) return false;
    if (dot == std::string_view::npos) return true;
    ext.remove_prefix(dot + 1);
  }
}

std::string asset_file_name(std::string_view hash, std::string_view ext) {
  return std::string(hash) + "." + std::string(ext);
}

std::string sha256_hex(const std::array<std::uint8_t, 32>& digest) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(64);
  for (const std::uint8_t b : digest) {
    // The high four bits come first: 0xa7 gives 'a' from 10, then '7'.
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 15]);
  }
  return out;
}

std::string asset_sha256_hex(std::string_view bytes) { return sha256_hex(crypto::sha256(bytes)); }

// The table keeps one row per hash, so storing a hash again replaces its ext, size and time
// instead of failing.
Result<void> record_asset_file(store::Store& store, std::string_view hash, std::string_view ext, std::uint64_t bytes) {
  const std::string at = store::utc_stamp(store.clock());
  auto locked = store.store_lock();
  auto r = locked.conn().execute(
      "INSERT INTO asset_files(hash, ext, bytes, verified_at) VALUES(?1,?2,?3,?4)\n"
      "ON CONFLICT(hash) DO UPDATE SET ext=excluded.ext, bytes=excluded.bytes, verified_at=excluded.verified_at",
      hash, ext, static_cast<std::int64_t>(bytes), at);
  if (!r) return fail(sqlite::to_velto_error(r.error()));
  return {};
}

Result<AssetBundleOutcome> unpack_asset_bundle(store::Store& store, const fs::path& dir, const fs::path& archive_path) {
  return unpack_with(store, dir, [&](archive* a) {
    return archive_read_open_filename(a, archive_path.c_str(), kReadBlock);
  });
}

// The reader works on the caller's bytes without a copy, so they must stay valid until both passes
// are done.
Result<AssetBundleOutcome> unpack_asset_bundle_bytes(store::Store& store, const fs::path& dir, std::string_view bytes) {
  return unpack_with(store, dir, [&](archive* a) {
    return archive_read_open_memory(a, bytes.data(), bytes.size());
  });
}

std::optional<std::string> asset_local_path(store::Store& store, const fs::path& dir, std::string_view hash) {
  if (!is_asset_hash(hash)) return std::nullopt;
  const AssetRefs stored = stored_assets(store);
  const auto it = stored.find(std::string(hash));
  // The ext comes from the database and becomes part of a path, so it is checked again here, as
  // the hash was above.
  if (it == stored.end() || !is_asset_ext(it->second)) return std::nullopt;
  const fs::path file = dir / asset_file_name(hash, it->second);
  if (it->second != "lottie.zst") return file.string();

  std::error_code ec;
  // Tested before the cache, so a cached animation is not given once its compressed file is gone.
  // symlink_status does not follow a link, so a link does not count as a regular file.
  if (!fs::is_regular_file(fs::symlink_status(file, ec))) return std::nullopt;
  const fs::path cache = dir / "cache";
  const std::string json_name = std::string(hash) + ".json";
  if (fs::is_regular_file(fs::symlink_status(cache / json_name, ec))) return (cache / json_name).string();
  auto packed = read_regular_file(file);
  if (!packed) return std::nullopt;
  auto json = unzstd_frame(*packed, kMaxAnimationBytes);
  if (!json) return std::nullopt;
  fs::create_directories(cache, ec);
  // create_directories accepts a link to a folder that already exists; this second look refuses
  // it, so nothing is written through the link.
  if (ec || !fs::is_directory(fs::symlink_status(cache, ec))) return std::nullopt;
  if (!write_by_rename(cache, json_name, *json)) return std::nullopt;
  return (cache / json_name).string();
}

Result<std::uint32_t> delete_assets(store::Store& store, const fs::path& dir, const std::vector<std::string>& hashes) {
  const AssetRefs stored = stored_assets(store);
  std::uint32_t count = 0;
  for (const std::string& hash : hashes) {
    const auto it = stored.find(hash);
    if (it == stored.end()) continue;
    std::error_code ec;
    // Stored hashes were checked when written; a row from elsewhere that is no hash names no file.
    if (is_asset_hash(hash) && is_asset_ext(it->second)) {
      // `ec` is not read: a file or cache file that is already gone must not keep the row from
      // being deleted.
      fs::remove(dir / asset_file_name(hash, it->second), ec);
      fs::remove(dir / "cache" / (hash + ".json"), ec);
    }
    // Taken anew for each hash, after its files are removed, so other users of the store can get
    // in between two hashes.
    auto locked = store.store_lock();
    if (auto r = locked.conn().execute("DELETE FROM asset_files WHERE hash=?1", hash); !r) {
      return fail(sqlite::to_velto_error(r.error()));
    }
    ++count;
  }
  return count;
}

// Takes the hashes named by the branch's rows, adds those in rows with an open outbox item, and
// returns each stored hash found in neither set. With A, B and C stored and only A named, the
// result is B and C.
std::vector<std::string> orphan_assets(store::Store& store, std::string_view branch_id) {
  const AssetRefs referenced = asset_refs_of_branch(store, branch_id);
  std::set<std::pair<std::string, std::string>> held;
  if (auto open = store::outbox_open_entities(store)) held.insert(open->begin(), open->end());
  AssetRefs kept;
  if (!held.empty()) {
    std::vector<std::tuple<std::string, std::string, std::string>> rows;
    {
      auto locked = store.store_lock();
      if (auto r = locked.conn().query_all<std::string, std::string, std::string>(
              "SELECT type, id, data FROM sync_rows WHERE branch_id=?1", branch_id)) {
        rows = std::move(*r);
      }
    }
    for (const auto& [type, id, data] : rows) {
      // Type and id are matched as a pair, so a row of another type with the same id is not taken
      // for the held one.
      if (!held.contains({type, id})) continue;
      if (auto parsed = json::parse(data)) collect_asset_refs(*parsed, kept);
    }
  }
  std::vector<std::string> out;
  // asset_files has no branch, so a hash named only by another branch's rows is returned as well.
  // The map is ordered by hash, which gives the result its order.
  for (const auto& [hash, ext] : stored_assets(store)) {
    if (!referenced.contains(hash) && !kept.contains(hash)) out.push_back(hash);
  }
  return out;
}

}  // namespace velto::assets
