/*
 * Turns realtime events into alerts for the terminal while passing the events themselves on to the
 * message stream. on_event has compose_alert decide by role, type, data and origin whether an
 * event deserves an alert and build its title, body and tag. It then forwards the event, and
 * raises the alert only if RecentAlertTags does not hold the tag yet. Event data that is missing
 * or of the wrong type shortens the body or the tag and does not count as an error.
 */
#include "core/net/alert_sink.h"

#include <array>
#include <utility>
#include <vector>

#include "base/false_alarms.h"
#include "base/json/json.h"
#include "base/time/datetime.h"
#include "base/time/zone.h"
#include "core/print/time_format.h"
#include "core/text/catalog.h"

namespace velto::net {

namespace {

constexpr std::string_view kBodySeparator = " \u00b7 ";

// A type without a title gives no alert, even where role_gets lets it through: order.created for a
// teller stops here.
std::optional<std::string_view> title_key(std::string_view type) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kTitles = {{
      {"delivery.created", "notif.new_delivery"},
      {"ticket.fired", "notif.new_ticket"},
      {"ticket.round_added", "notif.new_round"},
      {"kitchen.fired", "notif.new_kitchen"},
      {"ticket.ready", "notif.ready"},
      {"kitchen.ticket_ready", "notif.ready"},
      {"booking.created", "notif.new_booking"},
      {"booking.arriving", "notif.booking_arriving"},
  }};
  for (const auto& [t, key] : kTitles) {
    if (t == type) return key;
  }
  return std::nullopt;
}

// Any role other than kitchen and waiter, unknown or empty ones too, falls to the last line. That
// line also accepts types nobody has a title for, which title_key sorts out.
bool role_gets(std::string_view role, std::string_view type) {
  if (role == "kitchen") return type == "kitchen.fired";
  if (role == "waiter") return type == "ticket.ready" || type.starts_with("booking.");
  return type != "kitchen.fired";
}

// Null both for a missing member and for one that is not text. The pointer leads into `v` and
// lives no longer than it does.
const std::string* text_member(const json::Value& v, std::string_view key) {
  const json::Value* m = v.find(key);
  return m != nullptr ? m->as_string() : nullptr;
}

// The first of `keys` that holds text (which may be empty); none when none does.
const std::string* first_text(const json::Value& v, std::initializer_list<std::string_view> keys) {
  for (std::string_view key : keys) {
    // An empty text ends the search too: with order_id "" and open_ticket_id "X" the result is "",
    // not "X".
    if (const std::string* s = text_member(v, key)) return s;
  }
  return nullptr;
}

std::optional<std::string> non_empty_text(const json::Value& v, std::string_view key) {
  const std::string* s = text_member(v, key);
  if (s == nullptr || s->empty()) return std::nullopt;
  return *s;
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (const auto& p : parts) {
    // Asks whether anything is written yet, not which part this is, so an empty first part leaves
    // no leading separator: "" and "T2" give "T2".
    if (!out.empty()) out += separator;
    out += p;
  }
  return out;
}

std::pair<std::string, std::string> booking_details(const json::Value& data, std::string_view time_zone,
                                                    std::string_view language) {
  const std::string* id = text_member(data, "id");
  std::vector<std::string> parts;
  if (auto guest = non_empty_text(data, "guest_name")) parts.push_back(std::move(*guest));
  if (const json::Value* size = data.find("party_size"); size != nullptr) {
    // Only a JSON integer counts; a party size of 4.5 leaves the part out.
    if (auto n = size->as_i64(); n && size->is_i64()) parts.push_back(std::to_string(*n));
  }
  // Checked by parsing first, so a text such as "7pm" adds no part.
  if (const std::string* starts = text_member(data, "starts_at"); starts != nullptr && DateTime::parse_rfc3339(*starts)) {
    // An unknown zone name falls back to Cairo, so the booking still shows a time.
    const auto zone = TimeZone::locate(time_zone);
    const TimeZone tz = zone ? *zone : *TimeZone::locate("Africa/Cairo");
    parts.push_back(print::format_time_in_tz(tz, *starts, "%I:%M %p", language));
  }
  if (const json::Value* labels = data.find("table_labels"); labels != nullptr && labels->is_array()) {
    std::vector<std::string> texts;
    for (const json::Value& l : *labels->as_array()) {
      // Labels that are not text are skipped: ["T1",7,"T2"] gives "T1+T2".
      if (const std::string* s = l.as_string()) texts.push_back(*s);
    }
    std::string joined = join(texts, "+");
    if (!joined.empty()) parts.push_back(std::move(joined));
  }
  return {id != nullptr ? *id : std::string(), join(parts, kBodySeparator)};
}

VELTO_JOINS_STRINGS_BEGIN
std::pair<std::string, std::string> order_details(std::string_view type, const json::Value& data,
                                                  const EventOrigin& origin) {
  const std::string* id = first_text(data, {"id", "order_id", "open_ticket_id", "msg_id"});
  std::string tag_id = id != nullptr ? *id : std::string();
  // One ticket can be fired in several rounds under the same id. The round key keeps their tags
  // apart; with the id alone, a second round would pass for a repeat and stay silent.
  if (type == "ticket.fired" || type == "kitchen.fired" || type == "ticket.round_added") {
    if (origin.round_key) {
      tag_id = *origin.round_key;
    } else if (type == "ticket.round_added") {
      const json::Value* items = data.find("items");
      const std::size_t count = items != nullptr && items->is_array() ? items->as_array()->size() : 0;
      // The item count stands in for the missing key: ticket T7 with three items gives "T7#3".
      // Items that are missing or not an array count as 0.
      tag_id += "#" + std::to_string(count);
    }
  }
  std::vector<std::string> parts;
  // The first text found decides, even when empty: an empty delivery_ref leaves the reference out
  // although order_ref has one.
  if (const std::string* ref = first_text(data, {"delivery_ref", "ticket_ref", "kitchen_ref", "order_ref", "ref"});
      ref != nullptr && !ref->empty()) {
    parts.push_back(*ref);
  }
  if (const std::string* name = first_text(data, {"customer_name", "table_label", "name"});
      name != nullptr && !name->empty()) {
    parts.push_back(*name);
  }
  return {std::move(tag_id), join(parts, kBodySeparator)};
}
VELTO_JOINS_STRINGS_END

}  // namespace

// held_ answers whether a tag is known and order_ remembers its age; both must hold the same tags.
// A repeated tag returns early and keeps its old place, so repeats do not make it last longer.
bool RecentAlertTags::insert(const std::string& tag) {
  std::lock_guard lock(mutex_);
  if (!held_.insert(tag).second) return false;
  order_.push_back(tag);
  if (order_.size() > capacity_) {
    // Erased from the set first, as the deque's front is the only record of which tag is oldest.
    held_.erase(order_.front());
    order_.pop_front();
  }
  return true;
}

EventOrigin extract_event_origin(const json::Value& data) {
  EventOrigin origin;
  const json::Value* o = data.find("origin");
  if (o == nullptr) return origin;
  origin.device_id = non_empty_text(*o, "device_id");
  origin.round_key = non_empty_text(*o, "round_idempotency_key");
  return origin;
}

std::optional<Alert> compose_alert(std::string_view role, std::string_view event_type, std::string_view data,
                                   std::string_view time_zone, std::string_view device_id, std::string_view language) {
  // Role and title are settled before parsing, so events without an alert cost no JSON work.
  if (!role_gets(role, event_type)) return std::nullopt;
  const auto key = title_key(event_type);
  if (!key) return std::nullopt;
  auto parsed = json::parse(data);
  if (!parsed) return std::nullopt;
  const EventOrigin origin = extract_event_origin(*parsed);
  // An event that names no origin device never equals this one, so it does alert.
  if (!device_id.empty() && origin.device_id == device_id) return std::nullopt;
  auto [tag_id, body] = event_type.starts_with("booking.") ? booking_details(*parsed, time_zone, language)
                                                           : order_details(event_type, *parsed, origin);
  // The type is part of the tag, so ticket.ready and kitchen.ticket_ready for one id are two
  // different alerts.
  return Alert{text::catalog_lookup(language, *key), std::move(body), std::string(event_type) + ":" + tag_id};
}

void AlertRealtimeSink::on_event(std::string event_type, std::string data) {
  std::optional<Alert> alert;
  // compose_alert tests the role again; testing it here saves asking for the language when no
  // alert can follow.
  if (role_gets(parts_.role, event_type)) {
    const std::string language = parts_.locale ? parts_.locale() : std::string();
    alert = compose_alert(parts_.role, event_type, data, parts_.time_zone, parts_.device_id, language);
  }
  // Both strings are moved away here, which is why the alert is composed above. The event goes on
  // whether or not there is an alert.
  parts_.messages->on_event(std::move(event_type), std::move(data));
  // The tag is recorded before the alert goes out, so when two sinks share the set, only one of
  // them raises it.
  if (!alert || !parts_.recent_tags->insert(alert->tag)) return;
  parts_.alerts->ping();
  parts_.alerts->notify(std::move(alert->title), std::move(alert->body), std::move(alert->tag));
  parts_.alerts->haptic();
}

}  // namespace velto::net
