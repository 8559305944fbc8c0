/*
 * Turns a JSON request into a key, decides under one mutex whether that key gets a standing reply,
 * meets a fault, is applied or is a repeat, and plays the drawn fault after the lock is released.
 * Standing replies, stored answers and fault runs are all indexed by the same replay_key text, so
 * a change to how keys are built reaches all three. An answer is stored before its fault is
 * played, so a client that lost the reply can get the same one on a retry.
 */
#include "testing/replay_standin.h"

#include <optional>
#include <string_view>
#include <utility>

#include "base/crypto.h"
#include "base/json/json.h"

namespace velto::testing {
namespace {

// An empty string counts as absent, like a missing member or one of another type, so the search
// moves on to the next candidate.
std::optional<std::string> text_at(const json::Value* object, std::string_view key) {
  if (object == nullptr || !object->is_object()) return std::nullopt;
  const json::Value* v = object->find(key);
  const std::string* s = v != nullptr ? v->as_string() : nullptr;
  if (s == nullptr || s->empty()) return std::nullopt;
  return *s;
}

// The first of `keys` in the request, then in the body.
std::optional<std::string> first_text(const json::Value& body, std::initializer_list<std::string_view> keys) {
  const json::Value* request = body.find("request");
  // The order of `keys` outranks the place: an earlier key in the body wins over a later key in
  // the request.
  for (std::string_view key : keys) {
    if (auto v = text_at(request, key)) return v;
    if (auto v = text_at(&body, key)) return v;
  }
  return std::nullopt;
}

// A short digest of a body: it tells two bodies apart without carrying what they say (a
// customer's name and phone stay out of the keys, the applied list and the logs).
std::string digest_of(const json::Value& body) {
  static constexpr char kDigits[] = "0123456789abcdef";
  const crypto::Sha256Digest d = crypto::sha256(json::to_string(body));
  std::string out;
  // Eight digest bytes give 16 hex digits, the high half of each byte first: 0xa7 becomes "a7".
  for (std::size_t i = 0; i < 8; ++i) {
    out += kDigits[d[i] >> 4];
    out += kDigits[d[i] & 0xf];
  }
  return out;
}

// The commands that make a record of their own name its fresh id in the request.
bool names_its_record(std::string_view op) {
  return op == "create_customer" || op == "record_waste" || op == "record_staff_drink";
}

// Must agree with the switch in handle(): the kinds listed here are the ones that need the command
// applied before the failure shows.
bool applies_first(ReplayFault f) {
  return f == ReplayFault::late_reply || f == ReplayFault::cut_body || f == ReplayFault::drop_after;
}

}  // namespace

std::string replay_key(const json::Value& body) {
  if (!body.is_object()) return "?:#" + digest_of(body);
  // These keys are used bare, without the op, so two commands that share one count as the same
  // command whatever their ops are.
  if (auto k = first_text(body, {"idempotency_key", "client_ref"})) return *k;
  const std::string op = text_at(&body, "op").value_or("?");
  if (op == "open_till") {
    if (auto id = first_text(body, {"id"})) return *id;
  }
  // Comes before the entity lookup, which would give two wastes of till T the same key,
  // "record_waste:T".
  if (names_its_record(op)) {
    if (auto id = text_at(body.find("request"), "id")) return op + ":" + *id;
  }
  if (auto entity = first_text(body, {"order_id", "ticket_id", "till_id", "item_id"})) return op + ":" + *entity;
  return op + ":#" + digest_of(body);
}

ReplayStandIn::ReplayStandIn(ReplayFaultOptions faults) : options_(faults), random_(faults.seed) {}

// The handler holds a shared_ptr to this object, so the object lives as long as the script does.
// It must already be owned by a shared_ptr, or shared_from_this() throws.
void ReplayStandIn::install(FakeCloud& cloud) {
  cloud.script("POST", "/sync/replay", [self = shared_from_this()](const Request& r) { return self->handle(r); });
}

void ReplayStandIn::always(std::string key, Reply reply) {
  std::lock_guard lock(mutex_);
  standing_[std::move(key)] = std::move(reply);
}

void ReplayStandIn::set_hook(Hook hook) {
  std::lock_guard lock(mutex_);
  hook_ = std::move(hook);
}

std::vector<std::string> ReplayStandIn::applied() const {
  std::lock_guard lock(mutex_);
  return applied_;
}

std::vector<ReplayLogEntry> ReplayStandIn::log() const {
  std::lock_guard lock(mutex_);
  return log_;
}

std::size_t ReplayStandIn::requests() const {
  std::lock_guard lock(mutex_);
  return log_.size();
}

ReplayFault ReplayStandIn::draw_fault(const std::string& key) {
  int& in_row = faults_in_row_[key];
  int total = 0;
  // Starts at 1 because index 0 is `none`, whose weight must not count.
  for (std::size_t i = 1; i < kReplayFaultKinds; ++i) total += options_.weights[i];
  // The number is drawn before the cap is looked at, so a capped request still advances the
  // generator. The range is [0, 1): rate 0 never hits and rate 1 hits each time.
  const bool hit = std::uniform_real_distribution<double>(0.0, 1.0)(random_) < options_.rate;
  // A request served without a fault ends the run. With max_in_row 5, the sixth request after five
  // faults lands here and the count restarts at 0.
  if (!hit || total <= 0 || in_row >= options_.max_in_row) {
    in_row = 0;
    return ReplayFault::none;
  }
  // Walks the weights until the pick falls inside one. With the default weights the total is 7; a
  // pick of 2 drops to 1, then 0, and stops at index 3, status_429.
  int pick = std::uniform_int_distribution<int>(0, total - 1)(random_);
  for (std::size_t i = 1; i < kReplayFaultKinds; ++i) {
    if (pick < options_.weights[i]) {
      ++in_row;
      return static_cast<ReplayFault>(i);
    }
    pick -= options_.weights[i];
  }
  in_row = 0;
  return ReplayFault::none;
}

Reply ReplayStandIn::answer_reply(const Answer& answer) const {
  return Reply{.headers = {{"x-velto-sync-seq", std::to_string(answer.seq)}}, .body = answer.body};
}

Reply ReplayStandIn::handle(const Request& request) {
  auto parsed = json::parse(request.body);
  if (!parsed || !parsed->is_object()) return Reply{.status = 400, .body = R"({"error":"body is no JSON object"})"};
  const json::Value& body = *parsed;
  const std::string key = replay_key(body);
  const std::string op = text_at(&body, "op").value_or("");

  // The hook is copied under the lock and called outside it, so it may call applied() or log(),
  // which take the same non-recursive mutex.
  Hook hook;
  {
    std::lock_guard lock(mutex_);
    hook = hook_;
  }
  if (hook) hook(Stage::arrived, key);

  ReplayLogEntry entry{.key = key, .op = op};
  Answer answer;
  {
    std::lock_guard lock(mutex_);
    // Checked before draw_fault(), so a standing reply uses up no random number and leaves the
    // key's fault run as it was.
    if (auto s = standing_.find(key); s != standing_.end()) {
      entry.standing = s->second.status;
      log_.push_back(entry);
      return s->second;
    }
    entry.fault = draw_fault(key);
    // Lookup and insertion share one lock, so two requests with the same key arriving together
    // cannot both apply.
    auto known = answers_.find(key);
    entry.repeat = known != answers_.end();
    const bool applies = entry.fault == ReplayFault::none || applies_first(entry.fault);
    if (applies && !entry.repeat) {
      // The sequence number is taken before the push below: with one key applied, the next command
      // gets 2.
      answer.seq = applied_.size() + 1;
      const std::string n = std::to_string(answer.seq);
      // The record the service made: the request's members and its own.
      const json::Value* request_members = body.find("request");
      json::Value out = request_members != nullptr && request_members->is_object() ? *request_members
                                                                                    : json::Value{json::Object{}};
      if (op == "open_till") {
        out.set("id", json::Value(key));
      } else if (op == "close_till") {
        const std::string till = first_text(body, {"till_id"}).value_or("");
        out.set("id", json::Value(till));
        out.set("till_id", json::Value(till));
        out.set("status", json::Value("closed"));
      } else if (op == "void_order") {
        out.set("id", json::Value(first_text(body, {"order_id"}).value_or("srv-" + n)));  // the voided sale
      } else {
        out.set("id", json::Value("srv-" + n));
        if (op == "create_order") out.set("order_number", json::Value(answer.seq));
      }
      answer.body = json::to_string(out);
      answers_.emplace(key, answer);
      applied_.push_back(key);
      entry.applied = true;
    } else if (entry.repeat) {
      // Loaded whatever the fault is; a repeat that meets late_reply or cut_body carries the first
      // answer too.
      answer = known->second;
    }
    // Logged under the lock that applied the command, so the log and the applied list agree on
    // order.
    log_.push_back(entry);
  }
  if (entry.applied && hook) hook(Stage::applied, key);

  switch (entry.fault) {
    case ReplayFault::none: return answer_reply(answer);
    case ReplayFault::status_500: return Reply{.status = 500, .body = R"({"error":"db down"})"};
    case ReplayFault::status_503: return Reply{.status = 503, .body = R"({"error":"unavailable"})"};
    case ReplayFault::status_429: return Reply{.status = 429, .body = R"({"error":"slow down"})"};
    case ReplayFault::late_reply: {
      Reply r = answer_reply(answer);
      r.delay = options_.late;
      return r;
    }
    case ReplayFault::cut_body: {
      Reply r = answer_reply(answer);
      r.cut_body = true;
      return r;
    }
    // Both look alike to the client; whether the command was applied was settled above by
    // applies_first().
    case ReplayFault::drop_before:
    case ReplayFault::drop_after: return Reply{.drop_connection = true};
  }
  return answer_reply(answer);
}

}  // namespace velto::testing
