/*
 * Places font, badge and QR files in the program's read-only data and hands them out as views. For
 * each file the assembler defines a begin and an end symbol, and the accessors turn such a pair
 * into a pointer and a length. Nothing is copied or read from disk at run time, so the views stay
 * valid for as long as the binary is loaded.
 */
#include "core/print/embedded_assets.h"

#include <array>

// Each file is pulled into .rodata by the assembler; VELTO_ASSETS_DIR comes from the build.
#define VELTO_EMBED(sym, file)                                                    \
  __asm__(".section .rodata\n"                                                    \
          ".global " #sym "_begin\n"                                              \
          ".balign 16\n" #sym "_begin:\n"                                         \
          ".incbin \"" VELTO_ASSETS_DIR "/" file "\"\n"                           \
          ".global " #sym "_end\n" #sym "_end:\n"                                 \
          ".previous\n");                                                         \
  extern "C" const unsigned char sym##_begin[];                                   \
  extern "C" const unsigned char sym##_end[];

// The first argument becomes a global symbol name, so it must be unique in the whole linked
// program. The second is joined to VELTO_ASSETS_DIR as adjacent string literals, so both must be
// literals, and a file that is not there stops the build.
VELTO_EMBED(velto_font_cairo_regular, "fonts/Cairo-Regular.ttf")
VELTO_EMBED(velto_font_cairo_semibold, "fonts/Cairo-SemiBold.ttf")
VELTO_EMBED(velto_font_cairo_bold, "fonts/Cairo-Bold.ttf")
VELTO_EMBED(velto_font_plex_mono_bold, "fonts/IBMPlexMono-Bold.ttf")
VELTO_EMBED(velto_font_print_symbols, "fonts/PrintSymbols-Bold.ttf")
VELTO_EMBED(velto_receipt_badge, "print/badge.png")
VELTO_EMBED(velto_receipt_qr, "print/qr_pattern.txt")

namespace velto::print {

namespace {

// `end` labels the spot just past the last byte, so the difference is the exact file size.
std::span<const unsigned char> between(const unsigned char* begin, const unsigned char* end) {
  return {begin, static_cast<std::size_t>(end - begin)};
}

}  // namespace

std::span<const EmbeddedFile> embedded_fonts() {
  // Static because the returned span points into this array; a local one would be gone on return.
  // It is built on the first call.
  static const std::array<EmbeddedFile, 5> files{{
      {"Cairo-Regular.ttf", between(velto_font_cairo_regular_begin, velto_font_cairo_regular_end)},
      {"Cairo-SemiBold.ttf", between(velto_font_cairo_semibold_begin, velto_font_cairo_semibold_end)},
      {"Cairo-Bold.ttf", between(velto_font_cairo_bold_begin, velto_font_cairo_bold_end)},
      {"IBMPlexMono-Bold.ttf", between(velto_font_plex_mono_bold_begin, velto_font_plex_mono_bold_end)},
      {"PrintSymbols-Bold.ttf", between(velto_font_print_symbols_begin, velto_font_print_symbols_end)},
  }};
  return files;
}

std::span<const unsigned char> receipt_badge_png() {
  return between(velto_receipt_badge_begin, velto_receipt_badge_end);
}

std::string_view receipt_qr_pattern() {
  const auto bytes = between(velto_receipt_qr_begin, velto_receipt_qr_end);
  // The embedded bytes have no terminating zero, so readers must go by the size and not treat
  // data() as a C string.
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace velto::print
