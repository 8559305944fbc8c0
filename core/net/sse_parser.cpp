#include "core/net/sse_parser.h"

#include <cstring>

#include "core/text/utf8.h"

namespace velto::net {

namespace {

const char* find_line_feed(std::string_view s) {
  return s.empty() ? nullptr : static_cast<const char*>(std::memchr(s.data(), '\n', s.size()));
}

}  // namespace

bool SseParser::take_line(std::string_view raw, bool ascii, SseBatch& batch) {
  if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
  if (raw.empty()) {
    if (!has_fields_) return true;
    // The event's texts change places with the slot's old ones: no copy, and the buffers live on.
    SseEvent& event = batch.next();
    if (has_event_type_) {
      event.event_type.swap(event_type_);
    } else {
      event.event_type.assign("message");
    }
    event.data.swap(data_);
    event.id = last_id_;
    data_.clear();
    has_data_ = false;
    event_type_.clear();
    has_event_type_ = false;
    has_fields_ = false;
    return true;
  }
  if (raw.front() == ':') return true;
  has_fields_ = true;
  // Read in place when the line is well-formed, which is the rule.
  std::string repaired;
  if (!ascii && !text::is_valid_utf8(raw)) {
    repaired = text::to_valid_utf8(raw);
    raw = repaired;
  }
  // Field names are short: a plain scan finds the colon sooner than a library call.
  std::size_t colon = 0;
  while (colon < raw.size() && raw[colon] != ':') ++colon;
  const std::string_view name = raw.substr(0, colon);
  std::string_view value = colon < raw.size() ? raw.substr(colon + 1) : std::string_view();
  if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  if (name == "data") {
    // Lines joined with "\n" (the format's trailing line feed, which dispatch drops, never added).
    if (data_.size() + value.size() + 1 > max_bytes_) return false;
    if (has_data_) data_ += '\n';
    data_.append(value);
    has_data_ = true;
  } else if (name == "event") {
    event_type_.assign(value);
    has_event_type_ = true;
  } else if (name == "id") {
    if (last_id_) {
      last_id_->assign(value);
    } else {
      last_id_.emplace(value);
    }
  }
  return true;
}

bool sse_feed(SseParser& p, std::string_view chunk, SseBatch& batch) {
  batch.count_ = 0;
  if (p.over_limit_) return false;
  std::string_view rest = chunk;
  if (!p.pending_.empty()) {
    // A line is open: its end may be in this chunk.
    const char* lf = find_line_feed(rest);
    const std::size_t head = lf ? static_cast<std::size_t>(lf - rest.data()) : rest.size();
    if (p.pending_.size() + head > p.max_bytes_) {
      p.over_limit_ = true;
      return false;
    }
    p.pending_.append(rest.substr(0, head));
    if (!lf) return true;
    // Read in place, then emptied with its buffer kept for the next open line.
    const bool ok = p.take_line(p.pending_, false, batch);
    p.pending_.clear();
    if (!ok) {
      p.over_limit_ = true;
      return false;
    }
    rest.remove_prefix(head + 1);
  }
  // Whole lines are read in place; a chunk of ASCII (the rule) is checked once, not line by line.
  const bool ascii = text::is_ascii(rest);
  while (const char* lf = find_line_feed(rest)) {
    const auto n = static_cast<std::size_t>(lf - rest.data());
    if (n > p.max_bytes_ || !p.take_line(rest.substr(0, n), ascii, batch)) {
      p.over_limit_ = true;
      return false;
    }
    rest.remove_prefix(n + 1);
  }
  if (rest.size() > p.max_bytes_) {
    p.over_limit_ = true;
    return false;
  }
  p.pending_.assign(rest);
  return true;
}

}  // namespace velto::net
