/*
 * Turns a LAN message into the text that identifies it, and that text into the numbers its gossip
 * bucket is built from. lan_dedup_key parses the replay operation, lan_dedup_key_from_payload
 * picks the identifying member, and sha256_prefix64 serves both lan_key_hash and the contribution
 * of versioned rows. Shared state is limited to the mutex-guarded memo in lan_bucket_contribution.
 * Terminals must derive equal values, so a change to a key's spelling or to the hashing has to
 * reach them all together.
 */
#include "core/store/lan_keys.h"
#include "core/store/names.h"

#include <mutex>
#include <unordered_map>
#include <utility>

#include "base/crypto.h"
#include "base/json/reader.h"

namespace velto::store {
namespace {

// A member that is a non-empty text: an empty one would make one key of every command without it.
const std::string* text_of(const json::Value* object, std::string_view key) {
  if (object == nullptr) return nullptr;
  const json::Value* v = object->find(key);
  const std::string* s = v != nullptr ? v->as_string() : nullptr;
  return s != nullptr && !s->empty() ? s : nullptr;
}

}  // namespace

std::optional<std::string> lan_dedup_key_from_payload(const json::Value& payload) {
  if (!payload.is_object()) return std::nullopt;
  const std::string* op = text_of(&payload, "op");
  if (op == nullptr) return std::nullopt;
  const json::Value* request = payload.find("request");
  if (*op == store::op::record_staff_drink) {
    const std::string* id = text_of(request, "id");
    if (id == nullptr) return std::nullopt;
    return *op + ":" + *id;
  }
  if (*op == store::op::bump_kitchen_item || *op == store::op::unbump_kitchen_item) {
    const std::string* item = text_of(&payload, "item_id");
    if (item == nullptr) return std::nullopt;
    return std::string(kLineTogglePrefix) + *item;
  }
  const std::string* key = nullptr;
  bool skip_client_ref = false;
  if (request != nullptr && request->is_object()) {
    if (const json::Value* idem = request->find("idempotency_key")) {
      // An empty text here leaves key null and still lets client_ref stand in; a number or a JSON
      // null under this name sets skip_client_ref, and the search goes on to the payload's own
      // ids.
      key = text_of(request, "idempotency_key");
      skip_client_ref = !idem->is_string();
    }
    if (key == nullptr && !skip_client_ref) key = text_of(request, "client_ref");
  }
  for (std::string_view name : {"item_id", "order_id", "ticket_id"}) {
    if (key != nullptr) break;
    key = text_of(&payload, name);
  }
  if (key == nullptr) return std::nullopt;
  return *op + ":" + *key;
}

std::string lan_dedup_key(std::string_view msg_id, const std::optional<std::string>& replay_op) {
  if (replay_op) {
    if (auto payload = json::parse(*replay_op)) {
      if (auto key = lan_dedup_key_from_payload(*payload)) return std::move(*key);
    }
  }
  return std::string(msg_id);
}

bool is_line_toggle(std::string_view key) { return key.starts_with(kLineTogglePrefix); }

std::uint64_t sha256_prefix64(std::string_view text) {
  const crypto::Sha256Digest d = crypto::sha256(text);
  std::uint64_t v = 0;
  // Byte 0 ends up highest: 01 02 03 04 05 06 07 08 gives 0x0102030405060708 on any machine.
  for (int i = 0; i < 8; ++i) v = (v << 8) | d[static_cast<std::size_t>(i)];
  return v;
}

// The shift clears the sign bit before the cast: 0xFFFFFFFFFFFFFFFF becomes 2^63-1, not -1.
std::int64_t lan_key_hash(std::string_view key) { return static_cast<std::int64_t>(sha256_prefix64(key) >> 1); }

std::uint64_t lan_bucket_contribution(std::int64_t hash, std::int64_t ver) {
  if (ver == 0) return static_cast<std::uint64_t>(hash);
  // A toggle's contribution is asked for at every digest while the toggle stays: remembered, so a
  // digest costs a hash per toggle only when it changed. Bounded: cleared whole when full.
  static std::mutex mutex;
  static std::unordered_map<std::uint64_t, std::pair<std::pair<std::int64_t, std::int64_t>, std::uint64_t>> memo;
  const std::uint64_t slot = static_cast<std::uint64_t>(hash) ^ (static_cast<std::uint64_t>(ver) * 0x9e3779b97f4a7c15ULL);
  {
    std::lock_guard lock(mutex);
    auto it = memo.find(slot);
    // Two pairs can share a slot, so the stored pair is compared too; on a mismatch the value is
    // computed and takes the slot over.
    if (it != memo.end() && it->second.first == std::pair{hash, ver}) return it->second.second;
  }
  const std::uint64_t value = sha256_prefix64(std::to_string(hash) + ":" + std::to_string(ver));
  // The hashing ran without the lock: two threads that miss on the same pair both compute it and
  // store the same value.
  std::lock_guard lock(mutex);
  if (memo.size() >= 65'536) memo.clear();
  memo[slot] = {{hash, ver}, value};
  return value;
}

}  // namespace velto::store
