// draw_logo: a picture (the organisation's logo, the built-in badge) as pure black and white at the
// canvas cursor, centred on the paper.
//
// The bytes are recognised by content (PNG, JPEG, GIF first frame, WebP). The picture is cut to its
// ink box (alpha >= 25 and R+G+B <= 704), scaled by min(max_w / w, max_h / h, 4) with a separable
// Lanczos-3 resize (vertical pass first), then each pixel laid over white is ink when its darkness
// 1 - L / 255 (L = 0.299 R + 0.587 G + 0.114 B) is 0.35 or more. Left edge max(0, (width - w') / 2);
// the right part of a picture wider than the paper is cut; y moves down by h'.
//
// The logo comes from the server, so its declared size is read before anything is decoded: a
// picture above 8,192 dots a side or 16 megapixels is refused like bytes that do not decode.
// Refused or undecodable: false, nothing drawn, y unchanged. A picture without ink is scaled whole
// and returns true with nothing visible drawn.
#pragma once

#include <cstdint>
#include <span>

#include "core/print/print_canvas.h"

namespace velto::print {

inline constexpr std::uint32_t max_logo_side = 8192;
inline constexpr std::uint64_t max_logo_pixels = 16u * 1024u * 1024u;

bool draw_logo(PrintCanvas& canvas, std::span<const std::uint8_t> image, std::uint32_t max_w, std::uint32_t max_h);

}  // namespace velto::print
