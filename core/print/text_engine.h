// TextEngine: the fonts, shaper and glyph cache of one PrintCanvas, and the text layout of the
// printed documents.
//
// The engine holds its own FreeType library, one face and one HarfBuzz font per embedded file
// (over the read-only embedded bytes), and its line and grapheme break iterators. Glyph images,
// keyed by (face, glyph, size, subpixel bin), are pure data of the embedded faces and are shared
// by the engines of the process (made once under a lock, never changed, at most 16,384 of them;
// past that an engine keeps its own; found without a lock). It reads no system font. Faces are found by typographic family (name ID 16, else
// 1) and OS/2 weight; "Cairo" + 600 is the SemiBold file.
//
// layout_text turns a UTF-8 text into a TextBlock:
//   - paragraphs split at line breaks; each shaped by HarfBuzz (locale "en-US", no features);
//   - the paragraph direction is that of its first strong character (ICU bidi, default LTR), or
//     right to left for every paragraph when the caller asks for it (a document that reads right
//     to left); every line is put in visual order after breaking;
//   - lines break at ICU line-break opportunities so none is wider than the wrap width; a single
//     word wider than that breaks between grapheme clusters (the block says so: word_cut);
//     trailing white space takes no width;
//   - a character the requested family lacks comes from the first of: Cairo, IBM Plex Mono, the
//     symbol face, that holds it; one that no face holds is shaped as the requested face's
//     missing glyph;
//   - line i has top i x 1.3 x font size; its glyphs are centred in the line box by the largest
//     ascent and descent of their faces; LTR lines start at 0, RTL lines end at the wrap width.
// A text is shaped once unless it wraps (then each line again, so joins at the break are right);
// the engine keeps the blocks it laid out (up to 2,048), so a text it lays out again with the same
// family, weight, size and wrap is not shaped again. Used by one thread, the canvas's; nothing fails.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace velto::print {

struct PrintCanvas;

struct PlacedGlyph {
  std::uint16_t face = 0;
  std::uint32_t glyph = 0;
  float x = 0;          // pen position on the line, dots
  float y_offset = 0;   // dots, down positive
};

struct TextLine {
  float top = 0;
  float height = 0;
  float baseline = 0;
  float line_width = 0;
  std::vector<PlacedGlyph> glyphs;
};

struct TextBlock {
  float font_size = 0;  // dots
  std::vector<TextLine> lines;
  bool word_cut = false;  // a word wider than the wrap width was broken inside it

  float width() const;
  float height() const;
};

class TextEngine {
 public:
  TextEngine();
  ~TextEngine();
  TextEngine(const TextEngine&) = delete;
  TextEngine& operator=(const TextEngine&) = delete;

  // Lays out `text` at `font_size` dots (already scaled) wrapped at `wrap_width` dots (< 0 is 0).
  // `right_to_left`: every paragraph reads right to left, whatever its first strong character.
  TextBlock layout(std::string_view family, std::string_view text, float font_size, std::uint16_t weight,
                   float wrap_width, bool right_to_left = false);
  // Draws the block's glyphs into `canvas.ink` with its top-left at (x, y).
  void blit(PrintCanvas& canvas, const TextBlock& block, std::int32_t x, std::int32_t y);

  // The face that would draw `cp` for the family and weight (after fallback); -1 when none holds it.
  int face_for(std::string_view family, std::uint16_t weight, char32_t cp);
  int face_count() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace velto::print
