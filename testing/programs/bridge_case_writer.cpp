// The core's side of the cross-codec check of the bridge's records.
//
//   velto_bridge_case_writer write DIR   writes each record's samples, as the core encodes them, to
//                                         DIR/core/<Record>.<k>.bin
//   velto_bridge_case_writer check DIR   decodes DIR/ui/<Record>.<k>.bin (the UI's encodings) with
//                                         the core's codec; each must be the core's own sample
// Exits 1 and names each record that differs or is missing.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/bridge/gen/cross_cases.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s write|check DIR\n", argv[0]);
    return 2;
  }
  const std::string mode = argv[1];
  const fs::path dir = argv[2];
  int failures = 0;
  if (mode == "write") fs::create_directories(dir / "core");
  for (const auto& c : velto::bridge::cases::cross_cases()) {
    for (int k = 0; k < 3; ++k) {
      const std::string file = c.name + "." + std::to_string(k) + ".bin";
      if (mode == "write") {
        const velto::bridge::Bytes bytes = c.encode_sample(k);
        std::ofstream out(dir / "core" / file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
          std::fprintf(stderr, "%s: cannot write\n", file.c_str());
          ++failures;
        }
        continue;
      }
      std::ifstream in(dir / "ui" / file, std::ios::binary);
      if (!in) {
        std::fprintf(stderr, "%s: the UI wrote no bytes\n", file.c_str());
        ++failures;
        continue;
      }
      const velto::bridge::Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      std::string why;
      if (!c.matches_sample(k, bytes, why)) {
        std::fprintf(stderr, "%s: %s\n", file.c_str(), why.c_str());
        ++failures;
      }
    }
  }
  return failures == 0 ? 0 : 1;
}
