// The files the printed documents carry inside the library, embedded at build time from assets/
// (the build fetches nothing): the receipt fonts and the fallback-only symbol face. Read-only;
// every canvas opens its own faces over these bytes.
#pragma once

#include <span>
#include <string_view>

namespace velto::print {

struct EmbeddedFile {
  std::string_view name;
  std::span<const unsigned char> bytes;
};

// In registration order: Cairo Regular, SemiBold, Bold; IBM Plex Mono Bold; the symbol face
// (★ ✓ ✗ only, reached by fallback alone).
std::span<const EmbeddedFile> embedded_fonts();

}  // namespace velto::print
