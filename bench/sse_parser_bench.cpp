// The realtime stream's parser on 10 MB of small events (about 100 bytes each, the size of a
// ticket or delivery notice) fed in 1,500-byte chunks, the size of one TCP segment; beside a
// memchr scan of the same chunks for line feeds, the least any line reader must do with these
// bytes. The parser also checks each line's UTF-8, splits its field and builds the events.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <string_view>

#include "core/net/sse_parser.h"

namespace {

constexpr std::size_t kStreamBytes = 10u << 20;
constexpr std::size_t kChunkBytes = 1500;

const std::string& stream_bytes() {
  static const std::string bytes = [] {
    std::string s;
    s.reserve(kStreamBytes + 256);
    for (int i = 0; s.size() < kStreamBytes; ++i) {
      const std::string n = std::to_string(i);
      s += "id: " + n + "\nevent: ticket.fired\ndata: {\"id\":\"T" + n +
           "\",\"table_label\":\"T4\",\"ticket_ref\":\"R-" + n + "\"}\n\n";
      if (i % 50 == 0) s += ": keep-alive\n\n";
    }
    return s;
  }();
  return bytes;
}

void BM_SseParse(benchmark::State& state) {
  const std::string& bytes = stream_bytes();
  velto::net::SseBatch batch;
  std::size_t delivered = 0;
  for (auto _ : state) {
    velto::net::SseParser parser;
    for (std::size_t at = 0; at < bytes.size(); at += kChunkBytes) {
      if (!velto::net::sse_feed(parser, std::string_view(bytes).substr(at, kChunkBytes), batch)) {
        state.SkipWithError("parser refused the stream");
        return;
      }
      delivered += batch.size();
      benchmark::DoNotOptimize(batch.events().data());
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
  state.counters["events"] = benchmark::Counter(static_cast<double>(delivered) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_SseParse)->Unit(benchmark::kMillisecond);

void BM_MemchrLineScan(benchmark::State& state) {
  const std::string& bytes = stream_bytes();
  std::size_t lines = 0;
  for (auto _ : state) {
    for (std::size_t at = 0; at < bytes.size(); at += kChunkBytes) {
      const char* p = bytes.data() + at;
      const char* end = p + std::min(kChunkBytes, bytes.size() - at);
      while (const void* lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p))) {
        ++lines;
        p = static_cast<const char*>(lf) + 1;
      }
    }
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_MemchrLineScan)->Unit(benchmark::kMillisecond);

}  // namespace
