// The text catalog's look-up of every key, in English and in Arabic, beside the plain way to hold
// the same pairs: a sorted array of (key, text) strings searched by binary search, returning a copy.
// Both return a new text, so the difference is the search and the table's layout.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/text/catalog.h"
#include "testing/test_data.h"

namespace {

struct Pairs {
  std::vector<std::string> keys;  // in file order (sorted by bytes)
  std::vector<std::pair<std::string, std::string>> english, arabic;
};

const Pairs& pairs() {
  static const Pairs all = [] {
    Pairs p;
    std::ifstream in(VELTO_SOURCE_DIR "/assets/texts/catalog.tsv");
    if (!in) std::abort();
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
      std::vector<std::string> f;
      std::stringstream split(line);
      for (std::string x; std::getline(split, x, '\t');) f.push_back(x);
      if (f.size() < 3) continue;
      p.keys.push_back(f[0]);
      if (!f[1].empty()) p.english.emplace_back(f[0], velto::testing::unescape_tsv_field(f[1]));
      p.arabic.emplace_back(f[0], velto::testing::unescape_tsv_field(f[2]));
    }
    return p;
  }();
  return all;
}

std::string sorted_array_lookup(const std::vector<std::pair<std::string, std::string>>& table, const std::string& key) {
  const auto it = std::lower_bound(table.begin(), table.end(), key,
                                   [](const auto& e, const std::string& k) { return e.first < k; });
  return it != table.end() && it->first == key ? it->second : key;
}

void BM_CatalogLookup(benchmark::State& state, const char* language) {
  const auto& keys = pairs().keys;
  for (auto _ : state) {
    for (const auto& key : keys) benchmark::DoNotOptimize(velto::text::catalog_lookup(language, key));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(keys.size()));
}
BENCHMARK_CAPTURE(BM_CatalogLookup, en, "en");
BENCHMARK_CAPTURE(BM_CatalogLookup, ar, "ar");

void BM_SortedArrayBaseline(benchmark::State& state, bool arabic) {
  const auto& p = pairs();
  const auto& table = arabic ? p.arabic : p.english;
  for (auto _ : state) {
    for (const auto& key : p.keys) benchmark::DoNotOptimize(sorted_array_lookup(table, key));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(p.keys.size()));
}
BENCHMARK_CAPTURE(BM_SortedArrayBaseline, en, false);
BENCHMARK_CAPTURE(BM_SortedArrayBaseline, ar, true);

}  // namespace
