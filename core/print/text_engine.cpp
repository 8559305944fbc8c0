#include "core/print/text_engine.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <tuple>
#include <unordered_map>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <hb-ot.h>
#include <hb.h>
#include <unicode/ubidi.h>
#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include "core/print/embedded_assets.h"
#include "core/print/print_canvas.h"

namespace velto::print {

float TextBlock::width() const {
  float w = 0;
  for (const TextLine& l : lines) w = std::max(w, l.line_width);
  return w;
}

float TextBlock::height() const {
  float h = 0;
  for (const TextLine& l : lines) h = std::max(h, l.top + l.height);
  return h;
}

namespace text_detail {

constexpr int subpixel_bins = 4;

struct Face {
  std::size_t file = 0;    // index into embedded_fonts()
  FT_Face ft = nullptr;    // opened on first use
  hb_font_t* hb = nullptr; // shared by the process, not owned
  std::string family;
  std::uint16_t weight = 400;
  bool fallback_only = false;
  float units_per_em = 1000;
  float ascender = 0;   // font units
  float descender = 0;  // font units, positive
  FT_F26Dot6 size_set = 0;
};

// A glyph's coverage, `width` bytes a row, and the dots it prints black (coverage 128 or more),
// `bits_stride` bytes a row with the glyph's first dot the top bit of the row's first byte.
// A glyph of at most kWordDots dots a row also has its black dots as one word a row, the first
// dot the top bit (`words`; empty for a wider glyph). `spans[r]` is the part of row r from its
// first to its last inked dot (any coverage above 0); empty (0, 0) for a bare row. Rows
// [inked_begin, inked_end) hold all of its ink (empty for a bare glyph).
struct GlyphImage {
  static constexpr std::int32_t kWordDots = 57;  // shifted by up to 7 dots, a row still fits 64 bits
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t width = 0;
  std::int32_t rows = 0;
  std::int32_t bits_stride = 0;
  std::vector<std::uint8_t> coverage;
  std::vector<std::uint8_t> bits;
  std::vector<std::uint64_t> words;
  std::vector<std::pair<std::int32_t, std::int32_t>> spans;
  std::int32_t inked_begin = 0;
  std::int32_t inked_end = 0;
};

// A shaped glyph in a run's output order (visual within the run).
struct ShapedGlyph {
  std::uint32_t glyph;
  std::uint32_t cluster;  // UTF-16 index in the paragraph
  float advance, x_offset, y_offset;
};

// Glyph images are keyed by (face, glyph, size in 26.6 dots, subpixel bin).
using GlyphKey = std::tuple<int, std::uint32_t, FT_F26Dot6, int>;
struct GlyphKeyHash {
  std::size_t operator()(const GlyphKey& k) const {
    std::uint64_t h = static_cast<std::uint64_t>(std::get<1>(k));
    h = h * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(std::get<2>(k));
    h = h * 0x9E3779B97F4A7C15ull ^ (static_cast<std::uint64_t>(static_cast<std::uint32_t>(std::get<0>(k))) << 8 |
                                     static_cast<std::uint64_t>(static_cast<std::uint32_t>(std::get<3>(k)) & 0xFF));
    return static_cast<std::size_t>(h ^ (h >> 29));
  }
};

struct Run {
  std::int32_t start, end;  // UTF-16 indices in the paragraph
  UBiDiLevel level;
  int face;
  hb_script_t script;
  std::vector<ShapedGlyph> glyphs;
};

std::string name_of(hb_face_t* face, hb_ot_name_id_t id) {
  unsigned int len = 0;
  len = hb_ot_name_get_utf8(face, id, HB_LANGUAGE_INVALID, &len, nullptr);
  if (len == 0) return {};
  std::string out(len + 1, '\0');
  unsigned int size = len + 1;
  hb_ot_name_get_utf8(face, id, HB_LANGUAGE_INVALID, &size, out.data());
  out.resize(size);
  return out;
}

// `w` with its most significant byte first in memory.
inline std::uint64_t to_big_endian(std::uint64_t w) {
  if constexpr (std::endian::native == std::endian::little) return __builtin_bswap64(w);
  return w;
}

bool is_space(UChar32 c) { return u_hasBinaryProperty(c, UCHAR_WHITE_SPACE); }

bool attaches_to_previous(UChar32 c) {
  const auto cat = u_charType(c);
  return cat == U_NON_SPACING_MARK || cat == U_ENCLOSING_MARK || cat == U_COMBINING_SPACING_MARK ||
         cat == U_FORMAT_CHAR || is_space(c);
}

}  // namespace text_detail

using namespace text_detail;

// The embedded faces as every engine sees them: their HarfBuzz fonts (immutable, so shaping may run
// on any thread at once) and their metrics, read once for the process. A file FreeType cannot open
// has no entry, so face numbers are the same in every engine.
struct SharedFace {
  std::size_t file = 0;  // index into embedded_fonts()
  hb_font_t* hb = nullptr;
  std::string family;
  std::uint16_t weight = 400;
  bool fallback_only = false;
  float units_per_em = 1000;
  float ascender = 0;
  float descender = 0;
};

// Made once and kept for the life of the process (never destroyed, so no engine can outlive them and
// they stay reachable to the leak checker).
const std::vector<SharedFace>& shared_faces() {
  static const std::vector<SharedFace>* const faces = new std::vector<SharedFace>([] {
    std::vector<SharedFace> out;
    FT_Library library = nullptr;
    FT_Init_FreeType(&library);
    const auto files = embedded_fonts();
    for (std::size_t i = 0; i < files.size(); ++i) {
      const EmbeddedFile& file = files[i];
      FT_Face ft = nullptr;
      if (FT_New_Memory_Face(library, file.bytes.data(), static_cast<FT_Long>(file.bytes.size()), 0, &ft) != 0)
        continue;
      SharedFace f;
      f.file = i;
      hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(file.bytes.data()),
                                       static_cast<unsigned int>(file.bytes.size()), HB_MEMORY_MODE_READONLY,
                                       nullptr, nullptr);
      hb_face_t* hb_face = hb_face_create(blob, 0);
      hb_blob_destroy(blob);
      f.hb = hb_font_create(hb_face);
      hb_ot_font_set_funcs(f.hb);
      f.units_per_em = static_cast<float>(hb_face_get_upem(hb_face));
      hb_font_set_scale(f.hb, static_cast<int>(f.units_per_em), static_cast<int>(f.units_per_em));
      hb_font_make_immutable(f.hb);
      f.family = name_of(hb_face, HB_OT_NAME_ID_TYPOGRAPHIC_FAMILY);
      if (f.family.empty()) f.family = name_of(hb_face, HB_OT_NAME_ID_FONT_FAMILY);
      hb_face_destroy(hb_face);
      if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2))) f.weight = os2->usWeightClass;
      f.ascender = static_cast<float>(ft->ascender);
      f.descender = static_cast<float>(-ft->descender);
      // The last file is the symbol face: it never answers to a family, only to fallback.
      f.fallback_only = i + 1 == files.size();
      FT_Done_Face(ft);
      out.push_back(std::move(f));
    }
    FT_Done_FreeType(library);
    return out;
  }());
  return *faces;
}

struct TextEngine::Impl {
  // FreeType draws glyph images only; the library and a face are opened on the first image this
  // engine has to draw itself (most come from the shared glyph images).
  FT_Library library = nullptr;
  std::vector<Face> faces;
  std::unordered_map<GlyphKey, GlyphImage, GlyphKeyHash> cache;
  // Every image this engine has drawn, wherever it is held (both maps keep their entries in place):
  // an open-addressed table of a power-of-two size, at most half full.
  struct SeenGlyph {
    GlyphKey key;
    const GlyphImage* image = nullptr;
  };
  std::vector<SeenGlyph> seen;
  std::size_t seen_count = 0;
  // One bidi object for every paragraph of this engine (setting a new paragraph reuses its memory).
  UBiDi* bidi = nullptr;
  hb_buffer_t* buffer = nullptr;
  // One line and one grapheme break iterator for every paragraph of this engine (opening one costs
  // far more than pointing it at a new text).
  UBreakIterator* line_breaks = nullptr;
  UBreakIterator* grapheme_breaks = nullptr;
  hb_language_t language = hb_language_from_string("en-US", -1);

  Impl() {
    buffer = hb_buffer_create();
    for (const SharedFace& shared : shared_faces()) {
      Face f;
      f.file = shared.file;
      f.hb = shared.hb;
      f.family = shared.family;
      f.weight = shared.weight;
      f.fallback_only = shared.fallback_only;
      f.units_per_em = shared.units_per_em;
      f.ascender = shared.ascender;
      f.descender = shared.descender;
      faces.push_back(std::move(f));
    }
  }

  ~Impl() {
    for (Face& f : faces)
      if (f.ft) FT_Done_Face(f.ft);
    hb_buffer_destroy(buffer);
    if (line_breaks) ubrk_close(line_breaks);
    if (bidi) ubidi_close(bidi);
    if (grapheme_breaks) ubrk_close(grapheme_breaks);
    if (library) FT_Done_FreeType(library);
  }

  // The FreeType face of `f`, opened on first use; null when it cannot be opened.
  FT_Face ft_of(Face& f) {
    if (f.ft) return f.ft;
    if (!library && FT_Init_FreeType(&library) != 0) {
      library = nullptr;
      return nullptr;
    }
    const EmbeddedFile& file = embedded_fonts()[f.file];
    if (FT_New_Memory_Face(library, file.bytes.data(), static_cast<FT_Long>(file.bytes.size()), 0, &f.ft) != 0)
      f.ft = nullptr;
    return f.ft;
  }

  // The iterator of `kind` over `text`, opened once and reset for each paragraph; null on failure.
  static UBreakIterator* breaks_over(UBreakIterator*& held, UBreakIteratorType kind, const std::u16string& text) {
    UErrorCode status = U_ZERO_ERROR;
    const auto n = static_cast<std::int32_t>(text.size());
    if (held == nullptr) {
      held = ubrk_open(kind, "", text.data(), n, &status);
      if (U_FAILURE(status)) {
        if (held) ubrk_close(held);
        held = nullptr;
      }
      return held;
    }
    ubrk_setText(held, text.data(), n, &status);
    return U_SUCCESS(status) ? held : nullptr;
  }

  // The face of `family` nearest to `weight`; -1 when the family has none.
  int match(std::string_view family, std::uint16_t weight) const {
    int best = -1;
    int best_gap = 1 << 20;
    for (std::size_t i = 0; i < faces.size(); ++i) {
      if (faces[i].fallback_only || faces[i].family != family) continue;
      const int gap = std::abs(static_cast<int>(faces[i].weight) - static_cast<int>(weight));
      if (gap < best_gap) best = static_cast<int>(i), best_gap = gap;
    }
    return best;
  }

  bool holds(int face, UChar32 c) const {
    hb_codepoint_t glyph = 0;
    return face >= 0 && hb_font_get_nominal_glyph(faces[static_cast<std::size_t>(face)].hb,
                                                  static_cast<hb_codepoint_t>(c), &glyph) && glyph != 0;
  }

  // The fallback order of each family and weight this engine was asked for.
  struct KnownOrder {
    std::string family;
    std::uint16_t weight;
    std::vector<int> order;
  };
  std::vector<KnownOrder> known_orders;
  const std::vector<int>& fallback_order_of(std::string_view family, std::uint16_t weight) {
    for (const KnownOrder& k : known_orders)
      if (k.weight == weight && k.family == family) return k.order;
    return known_orders.emplace_back(KnownOrder{std::string(family), weight, fallback_order(family, weight)}).order;
  }

  std::vector<int> fallback_order(std::string_view family, std::uint16_t weight) const {
    std::vector<int> order;
    auto add = [&](int f) {
      if (f >= 0 && std::find(order.begin(), order.end(), f) == order.end()) order.push_back(f);
    };
    add(match(family, weight));
    add(match("Cairo", weight));
    add(match("IBM Plex Mono", 700));
    for (std::size_t i = 0; i < faces.size(); ++i)
      if (faces[i].fallback_only) add(static_cast<int>(i));
    return order;
  }

  int face_for(const std::vector<int>& order, UChar32 c) const {
    for (int f : order)
      if (holds(f, c)) return f;
    return -1;
  }

  void set_size(Face& f, float font_size) {
    const FT_F26Dot6 size = static_cast<FT_F26Dot6>(std::lround(font_size * 64.0f));
    if (f.size_set != size) {
      FT_Set_Char_Size(f.ft, 0, size, 72, 72);
      f.size_set = size;
    }
  }

  // Glyph images are pure data of the embedded faces (every engine opens the same files in the same
  // order), so the documents of a process share them: made once, never changed or removed, so a
  // reference stays valid. Held to a bound; past it an engine keeps further images to itself.
  // They sit in an open-addressed table of twice the bound (so never more than half full) that is
  // read without a lock: a slot, once set under the lock, never changes.
  static constexpr std::size_t kSharedGlyphLimit = 16384;
  struct SharedGlyph {
    GlyphKey key;
    GlyphImage image;
  };
  struct SharedGlyphs {
    std::mutex mutex;  // held to add an image
    std::size_t count = 0;  // GUARDED_BY(mutex)
    std::array<std::atomic<const SharedGlyph*>, 2 * kSharedGlyphLimit> slots{};
  };
  // Made once and kept for the life of the process, like the faces.
  static SharedGlyphs& shared_glyphs() {
    static SharedGlyphs* const glyphs = new SharedGlyphs();
    return *glyphs;
  }
  // The shared image of `key`, or null; `slot` is where the probe ended (an empty slot on a miss).
  static const GlyphImage* shared_image(SharedGlyphs& shared, const GlyphKey& key, std::size_t& slot) {
    constexpr std::size_t mask = 2 * kSharedGlyphLimit - 1;
    for (slot = GlyphKeyHash{}(key) & mask;; slot = (slot + 1) & mask) {
      const SharedGlyph* entry = shared.slots[slot].load(std::memory_order_acquire);
      if (entry == nullptr) return nullptr;
      if (entry->key == key) return &entry->image;
    }
  }

  const GlyphImage& image(int face, std::uint32_t glyph, float font_size, int bin) {
    const FT_F26Dot6 size = static_cast<FT_F26Dot6>(std::lround(font_size * 64.0f));
    const auto key = std::make_tuple(face, glyph, size, bin);
    if (seen.empty()) seen.resize(256);
    std::size_t mask = seen.size() - 1;
    std::size_t i = GlyphKeyHash{}(key) & mask;
    for (; seen[i].image != nullptr; i = (i + 1) & mask)
      if (seen[i].key == key) return *seen[i].image;
    const GlyphImage& found = find_or_make_image(key, face, glyph, font_size, bin);
    seen[i] = SeenGlyph{key, &found};
    if (++seen_count * 2 > seen.size()) {
      std::vector<SeenGlyph> old(seen.size() * 2);
      old.swap(seen);
      mask = seen.size() - 1;
      for (const SeenGlyph& e : old) {
        if (e.image == nullptr) continue;
        std::size_t j = GlyphKeyHash{}(e.key) & mask;
        while (seen[j].image != nullptr) j = (j + 1) & mask;
        seen[j] = e;
      }
    }
    return found;
  }

  const GlyphImage& find_or_make_image(const GlyphKey& key, int face, std::uint32_t glyph, float font_size, int bin) {
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    SharedGlyphs& shared = shared_glyphs();
    std::size_t slot = 0;
    if (const GlyphImage* found = shared_image(shared, key, slot)) return *found;
    GlyphImage made = render_glyph(face, glyph, font_size, bin);
    {
      std::lock_guard lock(shared.mutex);
      if (const GlyphImage* found = shared_image(shared, key, slot)) return *found;
      if (shared.count < kSharedGlyphLimit) {
        const auto* entry = new SharedGlyph{key, std::move(made)};
        shared.slots[slot].store(entry, std::memory_order_release);
        ++shared.count;
        return entry->image;
      }
    }
    return cache.emplace(key, std::move(made)).first->second;
  }

  GlyphImage render_glyph(int face, std::uint32_t glyph, float font_size, int bin) {
    GlyphImage img;
    Face& f = faces[static_cast<std::size_t>(face)];
    if (!ft_of(f)) return img;  // drawn as nothing, like a glyph FreeType cannot load
    set_size(f, font_size);
    FT_Vector delta{bin * 64 / subpixel_bins, 0};
    FT_Set_Transform(f.ft, nullptr, &delta);
    if (FT_Load_Glyph(f.ft, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0 &&
        FT_Render_Glyph(f.ft->glyph, FT_RENDER_MODE_NORMAL) == 0) {
      const FT_Bitmap& bm = f.ft->glyph->bitmap;
      if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
        img.left = f.ft->glyph->bitmap_left;
        img.top = f.ft->glyph->bitmap_top;
        img.width = static_cast<std::int32_t>(bm.width);
        img.rows = static_cast<std::int32_t>(bm.rows);
        img.bits_stride = (img.width + 7) / 8;
        img.coverage.assign(static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.rows), 0);
        img.bits.assign(static_cast<std::size_t>(img.bits_stride) * static_cast<std::size_t>(img.rows), 0);
        img.spans.assign(static_cast<std::size_t>(img.rows), {0, 0});
        for (std::int32_t r = 0; r < img.rows; ++r) {
          const std::uint8_t* src = bm.buffer + static_cast<std::ptrdiff_t>(r) * bm.pitch;
          std::copy_n(src, img.width, img.coverage.begin() + static_cast<std::ptrdiff_t>(r) * img.width);
          std::uint8_t* bits = img.bits.data() + static_cast<std::ptrdiff_t>(r) * img.bits_stride;
          for (std::int32_t c = 0; c < img.width; ++c)
            if (src[c] >= 128) bits[c >> 3] |= static_cast<std::uint8_t>(0x80u >> (c & 7));
          std::int32_t first = 0, last = img.width;
          while (first < last && src[first] == 0) ++first;
          while (last > first && src[last - 1] == 0) --last;
          if (first < last) {
            img.spans[static_cast<std::size_t>(r)] = {first, last};
            if (img.inked_end == 0) img.inked_begin = r;
            img.inked_end = r + 1;
          }
        }
        if (img.width <= GlyphImage::kWordDots) {
          img.words.assign(static_cast<std::size_t>(img.rows), 0);
          for (std::int32_t r = 0; r < img.rows; ++r) {
            const std::uint8_t* src = img.coverage.data() + static_cast<std::ptrdiff_t>(r) * img.width;
            std::uint64_t w = 0;
            for (std::int32_t c = 0; c < img.width; ++c)
              if (src[c] >= 128) w |= std::uint64_t{1} << (63 - c);
            img.words[static_cast<std::size_t>(r)] = w;
          }
        }
      }
    }
    FT_Set_Transform(f.ft, nullptr, nullptr);
    return img;
  }

  // Splits [start, end) of a paragraph into runs of one bidi level, face and script.
  std::vector<Run> itemise(const std::u16string& para, const std::vector<UBiDiLevel>& levels,
                           const std::vector<int>& order, std::int32_t start, std::int32_t end) const {
    std::vector<Run> runs;
    hb_unicode_funcs_t* ufuncs = hb_unicode_funcs_get_default();
    for (std::int32_t i = start; i < end;) {
      UChar32 c;
      const std::int32_t at = i;
      U16_NEXT(para.data(), i, end, c);
      int face = face_for(order, c);
      hb_script_t script = hb_unicode_script(ufuncs, static_cast<hb_codepoint_t>(c));
      const bool neutral = script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN;
      if (!runs.empty() && runs.back().level == levels[static_cast<std::size_t>(at)]) {
        Run& prev = runs.back();
        const bool keep_face = attaches_to_previous(c) ? holds(prev.face, c) || face < 0 : face == prev.face;
        if (neutral) script = prev.script;
        if (keep_face && script == prev.script) {
          prev.end = i;
          continue;
        }
        if (prev.script == HB_SCRIPT_COMMON && keep_face) {  // a run of neutrals takes the first real script
          prev.script = script;
          prev.end = i;
          continue;
        }
        if (keep_face) face = prev.face;
      }
      if (face < 0) face = order.empty() ? 0 : order.front();
      if (neutral) script = HB_SCRIPT_COMMON;
      runs.push_back(Run{at, i, levels[static_cast<std::size_t>(at)], face, script, {}});
    }
    return runs;
  }

  void shape(const std::u16string& para, Run& run) {
    Face& f = faces[static_cast<std::size_t>(run.face)];
    hb_buffer_clear_contents(buffer);
    hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(para.data()), static_cast<int>(para.size()),
                        static_cast<unsigned int>(run.start), run.end - run.start);
    hb_buffer_set_direction(buffer, (run.level & 1) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer, run.script == HB_SCRIPT_COMMON ? HB_SCRIPT_LATIN : run.script);
    hb_buffer_set_language(buffer, language);
    hb_shape(f.hb, buffer, nullptr, 0);
    unsigned int n = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &n);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &n);
    run.glyphs.clear();
    run.glyphs.reserve(n);
    for (unsigned int g = 0; g < n; ++g)
      run.glyphs.push_back(ShapedGlyph{info[g].codepoint, info[g].cluster, static_cast<float>(pos[g].x_advance),
                                       static_cast<float>(pos[g].x_offset), static_cast<float>(pos[g].y_offset)});
  }

  // Line ranges [start, end) of a paragraph from its per-character advances.
  // `word_cut` is set when a word had to be broken inside it.
  std::vector<std::pair<std::int32_t, std::int32_t>> break_lines(const std::u16string& para,
                                                                 const std::vector<float>& advance, float wrap,
                                                                 bool& word_cut) {
    std::vector<std::pair<std::int32_t, std::int32_t>> lines;
    const auto n = static_cast<std::int32_t>(para.size());
    // A paragraph well inside the wrap width is one line: every width the walk below would test is
    // a sum of some of these advances (none negative), so none can pass the wrap. The margin covers
    // the rounding of float sums taken in another order.
    float total = 0;
    bool none_negative = true;
    for (const float a : advance) {
      none_negative = none_negative && a >= 0;
      total += a;
    }
    if (none_negative && total * (1.0f + 4e-7f * static_cast<float>(n)) <= wrap) return {{0, n}};
    UBreakIterator* lb = breaks_over(line_breaks, UBRK_LINE, para);
    UBreakIterator* gb = breaks_over(grapheme_breaks, UBRK_CHARACTER, para);
    if (lb == nullptr || gb == nullptr) return {{0, n}};
    // The end of [a, b) less its trailing white space.
    auto trimmed_end = [&](std::int32_t a, std::int32_t b) {
      while (b > a) {
        UChar32 c;
        std::int32_t k = b;
        U16_PREV(para.data(), a, k, c);
        if (!is_space(c)) break;
        b = k;
      }
      return b;
    };
    // Every width is summed in index order from its start, so a width grown one character at a
    // time is the same float as the one summed afresh.
    auto add_widths = [&](float w, std::int32_t a, std::int32_t b) {
      for (std::int32_t k = a; k < b; ++k) w += advance[static_cast<std::size_t>(k)];
      return w;
    };
    auto width_of = [&](std::int32_t a, std::int32_t b, bool trim) {
      return add_widths(0, a, trim ? trimmed_end(a, b) : b);
    };
    // Whether [a, b) is wider than `limit`. With no advance below 0 the running sum only grows, so
    // the sum stops once it passes: cutting a very long word line by line then costs each line,
    // not the rest of the word each time.
    auto wider_than = [&](std::int32_t a, std::int32_t b, float limit) {
      if (!none_negative) return add_widths(0, a, b) > limit;
      float w = 0;
      for (std::int32_t k = a; k < b; ++k) {
        w += advance[static_cast<std::size_t>(k)];
        if (w > limit) return true;
      }
      return false;
    };
    constexpr float slack = 0.01f;
    std::int32_t line_start = 0;
    float line_w = 0;  // width up to the last accepted opportunity, trailing spaces included
    std::int32_t prev = 0;
    for (std::int32_t b = ubrk_following(lb, 0); b != UBRK_DONE; b = ubrk_following(lb, b)) {
      for (;;) {
        if (prev == line_start) {
          // First segment on the line: an over-wide word is cut between grapheme clusters, each
          // line as long as fits, its width grown cluster by cluster.
          std::int32_t seg_start = prev;
          const std::int32_t word_end = trimmed_end(seg_start, b);
          while (wider_than(seg_start, word_end, wrap + slack)) {
            std::int32_t cut = ubrk_following(gb, seg_start);
            float cut_w = add_widths(0, seg_start, cut);
            for (std::int32_t next = ubrk_following(gb, cut); next != UBRK_DONE && next < b;
                 next = ubrk_following(gb, next)) {
              const float next_w = add_widths(cut_w, cut, next);
              if (next_w > wrap + slack) break;
              cut = next;
              cut_w = next_w;
            }
            lines.emplace_back(seg_start, cut);
            seg_start = cut;
            word_cut = true;
          }
          line_start = seg_start;
          line_w = width_of(seg_start, b, false);
          break;
        }
        if (line_w + width_of(prev, b, true) <= wrap + slack) {
          line_w += width_of(prev, b, false);
          break;
        }
        lines.emplace_back(line_start, prev);
        line_start = prev;
        line_w = 0;
      }
      prev = b;
    }
    if (line_start < n || lines.empty()) lines.emplace_back(line_start, n);
    return lines;
  }

  // Scratch of place_line, kept for the engine's every line.
  std::vector<const Run*> line_runs;
  std::vector<UBiDiLevel> line_levels;
  std::vector<std::int32_t> line_order;

  // Blocks already laid out by this engine, by family, weight, size, wrap and text: a document
  // often prints one text more than once. Held to a bound.
  static constexpr std::size_t kLaidOutLimit = 2048;
  std::unordered_map<std::string, TextBlock> laid_out;

  void place_line(TextLine& line, std::vector<Run>& runs, std::int32_t start, std::int32_t end, float font_size,
                  bool rtl_paragraph, float wrap) {
    // Trailing white space neither shows nor takes width.
    std::vector<const Run*>& kept = line_runs;
    std::vector<UBiDiLevel>& levels = line_levels;
    std::vector<std::int32_t>& visual = line_order;
    kept.clear();
    levels.clear();
    for (const Run& r : runs) {
      if (r.end <= start || r.start >= end) continue;
      kept.push_back(&r);
      levels.push_back(r.level);
    }
    visual.assign(kept.size(), 0);
    if (!kept.empty())
      ubidi_reorderVisual(levels.data(), static_cast<std::int32_t>(levels.size()), visual.data());
    float pen = 0;
    float ascent = 0, descent = 0;
    for (std::int32_t v : visual) {
      const Run& r = *kept[static_cast<std::size_t>(v)];
      const Face& f = faces[static_cast<std::size_t>(r.face)];
      const float k = font_size / f.units_per_em;
      bool any = false;
      for (const ShapedGlyph& g : r.glyphs) {
        if (static_cast<std::int32_t>(g.cluster) < start || static_cast<std::int32_t>(g.cluster) >= end) continue;
        line.glyphs.push_back(PlacedGlyph{static_cast<std::uint16_t>(r.face), g.glyph, pen + g.x_offset * k,
                                          -g.y_offset * k});
        pen += g.advance * k;
        any = true;
      }
      if (any) {
        ascent = std::max(ascent, f.ascender * k);
        descent = std::max(descent, f.descender * k);
      }
    }
    line.line_width = pen;
    if (rtl_paragraph)
      for (PlacedGlyph& g : line.glyphs) g.x += wrap - pen;
    line.baseline = line.top + (line.height - (ascent + descent)) / 2 + ascent;
  }

  void layout_paragraph(TextBlock& block, const std::u16string& para, const std::vector<int>& order, float wrap,
                        bool right_to_left) {
    const float font_size = block.font_size;
    const float line_height = 1.3f * font_size;
    auto new_line = [&]() -> TextLine& {
      TextLine& l = block.lines.emplace_back();
      l.top = static_cast<float>(block.lines.size() - 1) * line_height;
      l.height = line_height;
      return l;
    };
    const auto n = static_cast<std::int32_t>(para.size());
    if (n == 0) {
      TextLine& l = new_line();
      l.baseline = l.top + line_height / 2;
      return;
    }
    UErrorCode status = U_ZERO_ERROR;
    if (bidi == nullptr) bidi = ubidi_open();
    if (bidi == nullptr) status = U_MEMORY_ALLOCATION_ERROR;
    const UBiDiLevel base = right_to_left ? UBIDI_RTL : UBIDI_DEFAULT_LTR;
    if (U_SUCCESS(status)) ubidi_setPara(bidi, para.data(), n, base, nullptr, &status);
    std::vector<UBiDiLevel> levels(static_cast<std::size_t>(n), 0);
    bool rtl = right_to_left;
    if (U_SUCCESS(status)) {
      const UBiDiLevel* l = ubidi_getLevels(bidi, &status);
      if (U_SUCCESS(status) && l) std::copy_n(l, n, levels.begin());
      rtl = (ubidi_getParaLevel(bidi) & 1) != 0;
    }

    std::vector<Run> runs = itemise(para, levels, order, 0, n);
    std::vector<float> advance(static_cast<std::size_t>(n), 0.0f);
    for (Run& r : runs) {
      shape(para, r);
      const float k = font_size / faces[static_cast<std::size_t>(r.face)].units_per_em;
      for (const ShapedGlyph& g : r.glyphs) advance[g.cluster] += g.advance * k;
    }
    const auto ranges = break_lines(para, advance, wrap, block.word_cut);
    for (auto [s, e] : ranges) {
      std::int32_t trimmed = e;
      while (trimmed > s) {
        UChar32 c;
        std::int32_t k = trimmed;
        U16_PREV(para.data(), s, k, c);
        if (!is_space(c)) break;
        trimmed = k;
      }
      TextLine& line = new_line();
      if (ranges.size() == 1) {
        place_line(line, runs, s, trimmed, font_size, rtl, wrap);
      } else {
        // A wrapped line is shaped again on its own, so letters at the break take their end forms.
        std::vector<Run> line_runs = itemise(para, levels, order, s, trimmed);
        for (Run& r : line_runs) shape(para, r);
        place_line(line, line_runs, s, trimmed, font_size, rtl, wrap);
      }
    }
  }
};

TextEngine::TextEngine() : impl_(std::make_unique<Impl>()) {}
TextEngine::~TextEngine() = default;

int TextEngine::face_count() const { return static_cast<int>(impl_->faces.size()); }

int TextEngine::face_for(std::string_view family, std::uint16_t weight, char32_t cp) {
  return impl_->face_for(impl_->fallback_order_of(family, weight), static_cast<UChar32>(cp));
}

TextBlock TextEngine::layout(std::string_view family, std::string_view text, float font_size, std::uint16_t weight,
                             float wrap_width, bool right_to_left) {
  const float wrap = std::isnan(wrap_width) || wrap_width < 0 ? 0.0f : wrap_width;
  std::string key(family);
  key.push_back('\0');
  key.append(reinterpret_cast<const char*>(&weight), sizeof weight);
  key.append(reinterpret_cast<const char*>(&font_size), sizeof font_size);
  key.append(reinterpret_cast<const char*>(&wrap), sizeof wrap);
  key.push_back(right_to_left ? 'r' : 'a');
  key.append(text);
  if (auto it = impl_->laid_out.find(key); it != impl_->laid_out.end()) return it->second;
  TextBlock block;
  block.font_size = font_size;
  const std::vector<int>& order = impl_->fallback_order_of(family, weight);
  // UTF-8 to UTF-16; ill-formed bytes become U+FFFD.
  std::u16string all(text.size() + 1, u'\0');
  std::int32_t len = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8WithSub(all.data(), static_cast<std::int32_t>(all.size()), &len, text.data(),
                       static_cast<std::int32_t>(text.size()), 0xFFFD, nullptr, &status);
  all.resize(U_SUCCESS(status) ? static_cast<std::size_t>(len) : 0);
  std::size_t start = 0;
  for (std::size_t i = 0; i <= all.size(); ++i) {
    const bool end = i == all.size();
    const char16_t c = end ? 0 : all[i];
    if (end || c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029) {
      impl_->layout_paragraph(block, all.substr(start, i - start), order, wrap, right_to_left);
      if (!end && c == u'\r' && i + 1 < all.size() && all[i + 1] == u'\n') ++i;
      start = i + 1;
    }
  }
  if (impl_->laid_out.size() < Impl::kLaidOutLimit) impl_->laid_out.emplace(std::move(key), block);
  return block;
}

void TextEngine::blit(PrintCanvas& canvas, const TextBlock& block, std::int32_t x, std::int32_t y) {
  for (const TextLine& line : block.lines) {
    const std::int32_t base = y + static_cast<std::int32_t>(line.baseline);
    for (const PlacedGlyph& g : line.glyphs) {
      const float floor_x = std::floor(g.x);
      int bin = static_cast<int>(std::lround((g.x - floor_x) * subpixel_bins));
      std::int32_t px = sat_i32(floor_x);
      if (bin == subpixel_bins) bin = 0, ++px;
      const std::int32_t py = round_i32(g.y_offset);
      const GlyphImage& img = impl_->image(g.face, g.glyph, block.font_size, bin);
      // The glyph's rows and columns clipped to the paper (and the row limit) once, then each row's
      // black dots set directly: the same result as raise_ink per dot.
      const std::int64_t left = static_cast<std::int64_t>(x) + px + img.left;
      const std::int64_t top = static_cast<std::int64_t>(base) + py - img.top;
      const std::int64_t paper = static_cast<std::int64_t>(canvas.ink.width);
      const std::int64_t c0 = std::max<std::int64_t>(0, -left);
      const std::int64_t c1 = std::min<std::int64_t>(img.width, paper - left);
      const std::int64_t r0 = std::max<std::int64_t>(0, -top);
      const std::int64_t r1 = std::min<std::int64_t>(img.rows, static_cast<std::int64_t>(max_rows) - top);
      if (c0 >= c1 || r0 >= r1) continue;
      const auto shift = static_cast<unsigned>(left & 7);
      if (!img.words.empty() && c0 == 0 && c1 == img.width && r0 == 0 && r1 == img.rows) {
        // A glyph wholly on the paper, of a word a row: the raster grows to its last inked row,
        // then each row's word shifted onto the paper, its bytes first dot first from the
        // paper's byte (left >> 3) on. Eight bytes are raised at once where the raster holds them
        // (the bytes past the glyph take 0s, which leave the paper as it is); near its end, one by
        // one.
        if (img.inked_begin >= img.inked_end) continue;
        if (!ensure_ink_rows(canvas.ink, static_cast<std::size_t>(top + img.inked_end))) continue;
        const std::size_t bpr = canvas.ink.bytes_per_row();
        std::uint8_t* const paper_end = canvas.ink.bytes.data() + canvas.ink.bytes.size();
        std::uint8_t* dst = canvas.ink.bytes.data() + static_cast<std::size_t>(top + img.inked_begin) * bpr +
                            static_cast<std::size_t>(left >> 3);
        for (std::int32_t r = img.inked_begin; r < img.inked_end; ++r, dst += bpr) {
          const std::uint64_t w = img.words[static_cast<std::size_t>(r)] >> shift;
          if (w == 0) continue;
          if (paper_end - dst >= 8) {
            std::uint64_t paper_bytes = 0;
            std::memcpy(&paper_bytes, dst, 8);
            paper_bytes |= to_big_endian(w);
            std::memcpy(dst, &paper_bytes, 8);
          } else {
            for (int k = 0; k < 8; ++k) {
              const auto v = static_cast<std::uint8_t>(w >> (56 - 8 * k));
              if (v != 0) dst[k] |= v;
            }
          }
        }
        continue;
      }
      // The part of row r drawn: its inked span within the clip; empty for bare paper.
      const bool whole = c0 == 0 && c1 == img.width;
      auto part = [&](std::int64_t r) {
        const auto [first, last] = img.spans[static_cast<std::size_t>(r)];
        if (whole) return std::pair<std::int64_t, std::int64_t>{first, last};
        std::int64_t a = std::max<std::int64_t>(first, c0);
        std::int64_t b = std::min<std::int64_t>(last, c1);
        const std::uint8_t* src = img.coverage.data() + r * img.width;
        while (a < b && src[a] == 0) ++a;  // where the clip cut into the span
        while (b > a && src[b - 1] == 0) --b;
        return std::pair{a, b};
      };
      // The raster grows once per glyph, to its lowest inked row.
      std::int64_t last_row = r1 - 1;
      while (last_row >= r0) {
        const auto [a, b] = part(last_row);
        if (a < b) break;
        --last_row;
      }
      if (last_row < r0) continue;
      if (!ensure_ink_rows(canvas.ink, static_cast<std::size_t>(top + last_row) + 1)) continue;
      const std::size_t bpr = canvas.ink.bytes_per_row();
      for (std::int64_t r = r0; r <= last_row; ++r) {
        const auto [a, b] = part(r);
        if (a >= b) continue;
        std::uint8_t* row = canvas.ink.bytes.data() + static_cast<std::size_t>(top + r) * bpr;
        if (!whole) {
          // A glyph cut by the paper's edge, dot by dot.
          const std::uint8_t* src = img.coverage.data() + r * img.width;
          for (std::int64_t c = a; c < b; ++c) {
            if (src[c] < 128) continue;
            const auto dot = static_cast<std::size_t>(left + c);
            row[dot >> 3] |= static_cast<std::uint8_t>(0x80u >> (dot & 7));
          }
          continue;
        }
        std::uint8_t* dst = row + (left >> 3);
        // The bytes of bits of a wider glyph, or of one cut by the top of the paper or its row
        // limit, shifted onto the paper's: a glyph byte k holds the glyph's dots 8k..8k+7, which
        // land on dots left+8k.., in the paper's bytes (left >> 3) + k and the next. Only a byte
        // holding black dots is written, so nothing is written past the paper's last dot.
        const std::uint8_t* bits = img.bits.data() + r * img.bits_stride;
        for (std::int64_t k = a >> 3; k <= (b - 1) >> 3; ++k) {
          const unsigned v = bits[k];
          if (v == 0) continue;
          dst[k] |= static_cast<std::uint8_t>(v >> shift);
          const auto spill = static_cast<std::uint8_t>(v << (8 - shift));
          if (shift != 0 && spill != 0) dst[k + 1] |= spill;
        }
      }
    }
  }
}

}  // namespace velto::print
