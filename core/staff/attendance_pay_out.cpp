/*
 * Turns a refused pay-out into one that can be sent again, and hands the till the notices this
 * leaves behind. The refusal is first mapped to a text key, which then serves both as the notice's
 * reason and in the log line. Two stored things change, the outbox row and the kv list of notices,
 * and both are written only under the store's write transaction. The list is read leniently
 * throughout: text that does not parse as an array of strings counts as no notices.
 */
#include "core/staff/attendance_pay_out.h"

#include <algorithm>

#include "base/json/json.h"
#include "base/sqlite/db_error.h"
#include "core/net/server_error.h"
#include "core/obs/event_log.h"
#include "core/staff/attendance_link.h"
#include "core/staff/wenra_text_ops.h"
#include "core/store/kv.h"
#include "core/store/op_views.h"
#include "core/store/store.h"
#include "core/store/store_tx.h"
#include "core/text/catalog.h"
#include "core/store/names.h"

namespace velto::staff {

namespace {

// The text key explaining a refusal of the tag, or none when the refusal is about something else.
std::optional<std::string_view> tag_refusal_key(const VeltoError& error, std::uint16_t status,
                                                const std::optional<std::string>& body) {
  // For a forbidden error the code sits in resource(), so this case needs neither status nor body.
  if (error.kind == ErrorKind::forbidden && error.resource() == "EMPLOYEE_INACTIVE") return "till.advance_tag_inactive";
  // With an error of another kind, status 0 and no code match none of the tests below, unless the
  // 403 branch fills them in.
  std::uint16_t s = error.kind == ErrorKind::server ? error.status : 0;
  std::optional<std::string> code = error.kind == ErrorKind::server ? error.code : std::nullopt;
  // A 403 the HTTP layer read as something else still carries the service's code in its body.
  if (error.kind != ErrorKind::server && status == 403 && body) {
    s = 403;
    code = net::error_body_code(*body);
  }
  if (s == 403 && code == "EMPLOYEE_INACTIVE") return "till.advance_tag_inactive";
  if (s == 403 && code == "MODULE_OFF") return "till.advance_tag_wenra_off";
  // A 404 is told apart by its wording: "EMPLOYEE not found" is about the tag, "till not found" is
  // not.
  if (s == 404) {
    std::string detail = error.detail;
    // Lowers ASCII letters only, independent of the process locale; other bytes pass through
    // unchanged.
    std::transform(detail.begin(), detail.end(), detail.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    if (detail.find("employee") != std::string::npos) return "till.advance_tag_unknown";
  }
  return std::nullopt;
}

// The kept notices; a missing or unreadable list is empty.
json::Array stored_notices(const std::optional<std::string>& text) {
  if (!text) return {};
  auto parsed = json::parse(*text);
  json::Array* items = parsed ? parsed->as_array() : nullptr;
  if (!items) return {};
  // One member that is not a string discards the whole list, which lets notices_in dereference
  // as_string() without a check.
  for (const json::Value& item : *items) {
    if (!item.is_string()) return {};
  }
  return std::move(*items);
}

// The kept notices as texts.
std::vector<std::string> notices_in(const std::optional<std::string>& kept) {
  std::vector<std::string> out;
  for (const json::Value& item : stored_notices(kept)) out.push_back(*item.as_string());
  return out;
}

// Gives the name of the first person with this id. Without a kept list, with an unreadable one or
// with an unknown id, it gives the catalog's general word for someone.
std::string person_name(const std::optional<std::string>& people_text, const std::string& employee_id,
                        std::string_view language) {
  if (people_text) {
    if (auto people = parse_branch_people(*people_text)) {
      for (const BranchPersonView& p : *people) {
        if (p.employee_id == employee_id) return p.name;
      }
    }
  }
  return text::catalog_lookup(language, "till.advance_tag_someone");
}

}  // namespace

std::optional<store::OutboxEntry> explain_advance_tag_refusal(store::Store& store, obs::EventLogRing* log,
                                                              std::string_view language, const store::OutboxEntry& item,
                                                              const VeltoError& error, std::uint16_t status,
                                                              const std::optional<std::string>& body) {
  const bool mirrored = item.op_type == store::op::lan_mirror;
  if (item.op_type != store::op::cash_movement && !mirrored) return std::nullopt;
  auto payload = json::parse(item.payload);
  if (!payload || !payload->is_object()) return std::nullopt;
  // A mirrored command wraps another one and names it in "op"; only a wrapped cash movement goes
  // on.
  if (mirrored) {
    const json::Value* op = payload->find("op");
    if (!op || !op->as_string() || *op->as_string() != store::op::cash_movement) return std::nullopt;
  }
  json::Value* request = payload->as_object()->find("request");
  json::Object* request_object = request ? request->as_object() : nullptr;
  const json::Value* tag = request_object ? request_object->find("expense_advance_to") : nullptr;
  if (!tag || !tag->is_string()) return std::nullopt;
  // Copied now because `tag` points into the object, and the erase below destroys what it points
  // at.
  const std::string employee_id = *tag->as_string();
  const auto key = tag_refusal_key(error, status, body);
  if (!key) return std::nullopt;

  request_object->erase("expense_advance_to");
  // The copy keeps seq and all other fields, so the item sent again is still the same outbox row.
  store::OutboxEntry resent = item;
  resent.payload = json::to_string(*payload);

  // The rewrite and the notice commit together.
  auto written = store::write_in_store_tx(
      store, [&](const store::StoreLock& locked, std::vector<std::string>& views) -> Result<void> {
        auto changed = locked.conn().execute("UPDATE outbox SET payload=?2 WHERE seq=?1", item.seq, resent.payload);
        if (!changed) return fail(sqlite::to_velto_error(changed.error()));
        // Without this, a row that has vanished would still leave a notice. Failing here undoes
        // the transaction, and the caller gets none.
        if (*changed == 0) return fail(VeltoError::internal("db: the queued command is gone"));
        if (!mirrored) {
          auto people = store::kv_value_on(locked.conn(), kBranchPeopleKey);
          const std::string name = person_name(people ? *people : std::nullopt, employee_id, language);
          // Filled in two steps: the name goes into the reason ("Mona isn't an active employee"),
          // then the reason goes into the notice's parentheses.
          const std::string reason =
              fill_placeholders(text::catalog_lookup(language, *key), RefusalArgs{{"name", name}});
          const std::string notice = fill_placeholders(text::catalog_lookup(language, "till.advance_tag_refused"),
                                                       RefusalArgs{{"reason", reason}});
          auto kept = store::kv_value_on(locked.conn(), kPayOutNoticesKey);
          json::Array notices = stored_notices(kept ? *kept : std::nullopt);
          notices.emplace_back(notice);
          if (auto r = store::kv_set_on(locked.conn(), kPayOutNoticesKey,
                                        json::to_string(json::Value(std::move(notices))), locked.store().now_stamp());
              !r) {
            return fail(std::move(r.error()));
          }
        }
        // A mirrored command also refreshes the cash movement's views, since that is the command
        // it wraps.
        views.push_back("outbox");
        for (std::string& v : store::views_for_op_type(store::op::cash_movement)) views.push_back(std::move(v));
        return {};
      });
  if (!written) return std::nullopt;
  // Reached only after the commit, so the log never reports a rewrite that was undone. `log` may
  // be null.
  if (log) log->append("warn", "pay-out kept without its expense-advance tag: " + std::string(*key));
  return resent;
}

std::vector<std::string> take_pay_out_notices(store::Store& store) {
  // The till's screen asks on each of its passes, and the list is nearly always empty: it is read
  // apart first, and taken in a write transaction only when it holds notices, so the screen never
  // waits on the write lock (a checkpoint's or another writer's hold, up to the busy timeout) for
  // nothing to take. A notice kept after the read is taken by the next call.
  if (auto peek = store.kv_read_apart(kPayOutNoticesKey); peek && stored_notices(*peek).empty()) return {};
  auto taken = store::write_in_store_tx(
      store, [](const store::StoreLock& locked, std::vector<std::string>&) -> Result<std::vector<std::string>> {
        // Read again under the lock: another taker may have emptied the list since the peek, and
        // its notices must not be handed out twice.
        auto kept = store::kv_value_on(locked.conn(), kPayOutNoticesKey);
        if (!kept) return fail(std::move(kept.error()));
        std::vector<std::string> out = notices_in(*kept);
        if (out.empty()) return out;
        // The list is emptied in the transaction that read it. If this write fails, nothing is
        // handed out and the notices wait for the next call.
        if (auto r = store::kv_set_on(locked.conn(), kPayOutNoticesKey, "[]", locked.store().now_stamp()); !r) {
          return fail(std::move(r.error()));
        }
        return out;
      });
  return taken ? std::move(*taken) : std::vector<std::string>{};
}

}  // namespace velto::staff
