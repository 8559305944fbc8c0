// FileLock: an exclusive lock on a file, for "one owner at a time" across threads and processes.
//
// try_lock opens the file (creating it owner-only, 0600, when missing) and takes an exclusive
// advisory lock on it without waiting. The lock belongs to the open file, not to the process: a
// second try_lock on the same file fails while the first FileLock lives, in this process as in
// any other. Destroying the FileLock releases the lock; so does the operating system when the
// process ends in any way (exit, crash, kill), so a lock is never left stale. The file stays
// behind on purpose: removing it could let two owners lock two different files of one name.
//
// The descriptor is not inherited across exec. A FileLock is movable, not copyable; a
// default-constructed or moved-from FileLock holds nothing. Not thread-safe per object.
//
//   auto lock = FileLock::try_lock(path + ".lock");
//   if (!lock && lock.error().kind == FileLockFailure::Kind::in_use) { /* someone else owns it */ }
#pragma once

#include <expected>
#include <string>

namespace velto {

struct FileLockFailure {
  enum class Kind { in_use, system };
  Kind kind = Kind::system;
  std::string reason;  // in_use: empty; system: what failed and the system's text
};

class FileLock {
 public:
  [[nodiscard]] static std::expected<FileLock, FileLockFailure> try_lock(const std::string& path);

  FileLock() = default;
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

  bool held() const { return fd_ >= 0; }

 private:
  explicit FileLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace velto
