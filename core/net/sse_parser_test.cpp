/*
 * Drives the parser with whole, cut and oversized streams and compares the events that come out.
 * The helpers stack up: one feeds a single chunk and copies its events, the next feeds several
 * chunks to one parser, and the last does so with a fresh parser. Small limits of 16 bytes make
 * the edges of the size rules easy to count.
 */
#include "core/net/sse_parser.h"

#include <gtest/gtest.h>

namespace velto::net {
namespace {

// Feeds `chunk`; the events it completed, copied out of the batch; `ok` is what sse_feed said.
std::vector<SseEvent> feed(SseParser& parser, SseBatch& batch, std::string_view chunk, bool* ok = nullptr) {
  const bool fed = sse_feed(parser, chunk, batch);
  if (ok != nullptr) *ok = fed;
  // The copy is needed because the next feed reuses the batch's slots.
  return {batch.events().begin(), batch.events().end()};
}

// The batch is new on each call, but an open line, a half-built event and the last id live in the
// parser and carry over between calls. Each chunk is expected to succeed, so streams that go over
// the limit need feed instead.
std::vector<SseEvent> feed_all(SseParser& parser, std::initializer_list<std::string_view> chunks) {
  SseBatch batch;
  std::vector<SseEvent> events;
  for (std::string_view c : chunks) {
    bool ok = false;
    auto got = feed(parser, batch, c, &ok);
    EXPECT_TRUE(ok);
    events.insert(events.end(), got.begin(), got.end());
  }
  return events;
}

std::vector<SseEvent> parse(std::string_view text) {
  SseParser parser;
  return feed_all(parser, {text});
}

TEST(SseParserTest, FieldsMakeEvents) {
  struct Case {
    std::string_view text;
    std::vector<SseEvent> events;
  };
  // Each text gets its own parser, so no id leaks between cases. An unknown name such as "retry"
  // or "Data" still counts as a field line, so the empty line after it dispatches a "message" with
  // empty data, whereas a comment line alone dispatches nothing. Two bare "data" lines are two
  // empty values joined by one line feed.
  const Case cases[] = {
      {"data: a\ndata: b\n\n", {{"message", "a\nb", std::nullopt}}},
      {"data:  x\n\n", {{"message", " x", std::nullopt}}},
      {"data\n\n", {{"message", "", std::nullopt}}},
      {"data\ndata\n\n", {{"message", "\n", std::nullopt}}},
      {": keep-alive\n\n", {}},
      {"event: x\n\n", {{"x", "", std::nullopt}}},
      {"retry: 5000\n\n", {{"message", "", std::nullopt}}},
      {"event: order.created\r\nid: 7\r\ndata: {}\r\n\r\n", {{"order.created", "{}", "7"}}},
      {"id: 1\ndata: a\n\ndata: b\n\n", {{"message", "a", "1"}, {"message", "b", "1"}}},  // the id stays
      {"data: a\n\n\n\n", {{"message", "a", std::nullopt}}},
      {"Data: a\n\n", {{"message", "", std::nullopt}}},  // names are case-sensitive
      {"data: caf\xff\n\n", {{"message", "caf\xef\xbf\xbd", std::nullopt}}},
      {"data: no end", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse(c.text), c.events) << c.text;
}

TEST(SseParserTest, EventsCutAcrossChunksArriveOnceWhenTheyEnd) {
  const std::string_view stream = "event: ticket.fired\r\nid: 42\r\ndata: {\"id\":\"T1\"}\r\n\r\n: ping\n\ndata: two\n\n";
  const std::vector<SseEvent> expected = {{"ticket.fired", R"({"id":"T1"})", "42"}, {"message", "two", "42"}};
  // Both ends are included, so an empty first chunk and an empty last one are tried, as is a cut
  // between the carriage return and its line feed.
  for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
    SseParser parser;
    auto events = feed_all(parser, {stream.substr(0, cut), stream.substr(cut)});
    EXPECT_EQ(events, expected) << "cut at " << cut;
  }
  // One byte at a time; a lone CR ends no line.
  SseParser parser;
  std::vector<SseEvent> events;
  for (char c : stream) {
    auto got = feed_all(parser, {std::string_view(&c, 1)});
    events.insert(events.end(), got.begin(), got.end());
  }
  EXPECT_EQ(events, expected);
  SseParser cr;
  EXPECT_TRUE(feed_all(cr, {"data: a\r", "\r"}).empty());
  // The open line is now "data: a" with two carriage returns. The first line feed ends it and
  // drops one of them, and the second dispatches the event with the other kept.
  EXPECT_EQ(feed_all(cr, {"\n\n"}), (std::vector<SseEvent>{{"message", "a\r", std::nullopt}}));
}

TEST(SseParserTest, ALineOrAnEventOverTheLimitEndsTheStream) {
  SseBatch batch;
  SseParser line(16);
  // The open line is exactly 16 bytes, which still fits; the "x" of the next chunk makes it 17.
  EXPECT_TRUE(sse_feed(line, "data: 0123456789", batch));
  EXPECT_FALSE(sse_feed(line, "x\n\n", batch));
  EXPECT_FALSE(sse_feed(line, "data: a\n\n", batch));  // spent
  EXPECT_TRUE(batch.empty());

  SseParser event(16);
  bool ok = true;
  // No line here is over 16 bytes; the joined data is. Two values of 7 make 15 with their line
  // feed, and the third needs 15 + 1 + 1 = 17.
  EXPECT_EQ(feed(event, batch, "data: a\n\ndata: 0123456\ndata: 0123456\ndata: 0\n\n", &ok),
            (std::vector<SseEvent>{{"message", "a", std::nullopt}}));  // those before still come
  EXPECT_FALSE(ok);

  SseParser open_line(16);
  // An open line is refused as soon as it is too long, without waiting for its line feed.
  EXPECT_FALSE(sse_feed(open_line, std::string(17, 'a'), batch));

  // The batch's storage is reused: a second chunk's events replace the first's.
  SseParser reuse;
  EXPECT_EQ(feed(reuse, batch, "data: a long first event, longer than a short string\n\ndata: b\n\n").size(), 2u);
  // The first slot held a long text under another type, so leftovers or a stale count of two would
  // show here.
  EXPECT_EQ(feed(reuse, batch, "event: x\ndata: c\n\n"), (std::vector<SseEvent>{{"x", "c", std::nullopt}}));
}

}  // namespace
}  // namespace velto::net
