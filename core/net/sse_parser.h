// SseParser: the server-sent event stream's parser, one per connection.
//
// Lines end with a line feed; one carriage return before it is dropped (a lone CR ends nothing).
// Lines are read as UTF-8, ill-formed bytes becoming U+FFFD. An empty line dispatches the event
// built so far when a field line was seen since the last dispatch: its data is the "data" lines
// joined with "\n", its type the last "event" value or "message", its id the last "id" value
// seen on this connection (it is not cleared by a dispatch). A line starting with ":" is a comment
// (servers send them to keep the stream alive); any other line is "name: value" (one space after
// the colon dropped; a line without a colon is a name with an empty value); names other than
// data, event and id ("retry" included) change nothing.
//
// Bytes after the last line feed wait for the next chunk, so an event cut across chunks is
// delivered once, when its empty line arrives. A line, or an event's data, longer than the limit
// (1 MiB) ends the stream: sse_feed returns false and the parser takes nothing more.
//
// The parser scans raw bytes with memchr and reads the lines of a chunk in place; only the open
// line at a chunk's end is kept over to the next. It keeps its buffers, and the batch its events,
// so parsing a steady stream allocates nothing. Not thread-safe (one per connection, on the
// reading thread).
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velto::net {

struct SseEvent {
  std::string event_type;
  std::string data;
  std::optional<std::string> id;

  bool operator==(const SseEvent&) const = default;
};

inline constexpr std::size_t kMaxSseBytes = 1u << 20;

class SseParser;
class SseBatch;
bool sse_feed(SseParser& parser, std::string_view chunk, SseBatch& batch);

// The events one chunk completed, in stream order. Its storage is kept from one chunk to the next,
// so a steady stream is parsed without allocating; the events stay valid until the next feed.
class SseBatch {
 public:
  std::span<const SseEvent> events() const { return {slots_.data(), count_}; }
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }

 private:
  friend class SseParser;
  friend bool sse_feed(SseParser& parser, std::string_view chunk, SseBatch& batch);
  SseEvent& next() {
    if (count_ == slots_.size()) slots_.emplace_back();
    return slots_[count_++];
  }

  std::vector<SseEvent> slots_;
  std::size_t count_ = 0;
};

class SseParser {
 public:
  explicit SseParser(std::size_t max_bytes = kMaxSseBytes) : max_bytes_(max_bytes) {}

 private:
  friend bool sse_feed(SseParser& parser, std::string_view chunk, SseBatch& batch);
  // `ascii`: the line is known to be ASCII, so its UTF-8 need not be checked.
  bool take_line(std::string_view line, bool ascii, SseBatch& batch);

  std::size_t max_bytes_;
  std::string pending_;       // bytes of an open line (not yet ended by a line feed)
  std::string data_;          // the data lines of the event being built, joined with "\n"
  bool has_data_ = false;     // a data line was seen (data_ may still be empty)
  std::string event_type_;    // the value of the last "event" line
  bool has_event_type_ = false;
  std::optional<std::string> last_id_;
  bool has_fields_ = false;
  bool over_limit_ = false;
};

// Appends `chunk`; `batch` then holds the events it completed, in stream order. False once a line
// or an event went over the limit (the events completed before that point are still in `batch`).
bool sse_feed(SseParser& parser, std::string_view chunk, SseBatch& batch);

}  // namespace velto::net
