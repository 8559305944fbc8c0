#include "core/net/sse_parser.h"

#include <cstring>

#include "core/text/utf8.h"

namespace velto::net {

namespace {

const char* find_line_feed(std::string_view s) {
  return s.empty() ? nullptr : static_cast<const char*>(std::memchr(s.data(), '\n', s.size()));
}

}  // namespace

bool SseParser::take_line(std::string_view raw, std::vector<SseEvent>& events) {
  if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
  if (raw.empty()) {
    if (!has_fields_) return true;
    if (!data_.empty() && data_.back() == '\n') data_.pop_back();
    events.push_back(SseEvent{event_type_.value_or("message"), std::move(data_), last_id_});
    data_.clear();
    event_type_.reset();
    has_fields_ = false;
    return true;
  }
  if (raw.front() == ':') return true;
  has_fields_ = true;
  const std::string line = text::to_valid_utf8(raw);
  std::string_view name = line;
  std::string_view value;
  if (const auto colon = name.find(':'); colon != std::string_view::npos) {
    value = name.substr(colon + 1);
    name = name.substr(0, colon);
    if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  }
  if (name == "data") {
    if (data_.size() + value.size() + 1 > max_bytes_) return false;
    data_.append(value);
    data_ += '\n';
  } else if (name == "event") {
    event_type_ = std::string(value);
  } else if (name == "id") {
    last_id_ = std::string(value);
  }
  return true;
}

bool sse_feed(SseParser& p, std::string_view chunk, std::vector<SseEvent>& events) {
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
    const std::string line = std::move(p.pending_);
    p.pending_.clear();
    if (!p.take_line(line, events)) {
      p.over_limit_ = true;
      return false;
    }
    rest.remove_prefix(head + 1);
  }
  // Whole lines are read in place.
  while (const char* lf = find_line_feed(rest)) {
    const auto n = static_cast<std::size_t>(lf - rest.data());
    if (n > p.max_bytes_ || !p.take_line(rest.substr(0, n), events)) {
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
