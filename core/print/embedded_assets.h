// The files the printed documents carry inside the library, embedded at build time from assets/
// (the build fetches nothing): the receipt fonts, the fallback-only symbol face, and the receipt
// foot's badge and QR pattern (assets/print/, made by scripts/gen-receipt-assets.py). Read-only;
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

// The product badge: a grey PNG, 1068 x 331.
std::span<const unsigned char> receipt_badge_png();
// The QR code of the receipt's web address: 29 lines of 29 characters, "#" a dark module, each
// line ended by a line feed.
std::string_view receipt_qr_pattern();

}  // namespace velto::print
