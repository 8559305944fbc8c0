// The glyphs' path language: a subset of SVG path data (M L H V C S Q A Z in both cases, implicit
// repetition, relative forms), parsed into a QPainterPath.
//
// Tokens are one ASCII letter or a number `-?(\d+\.?\d*|\.\d+)`; everything else separates. A minus
// sign or a second point starts a new number ("6.1.9" is 6.1 and .9); there is no exponent form.
// Arcs follow SVG's rules: zero radii draw a line, equal ends draw nothing, radii too small to
// reach the end are scaled up; no input yields a NaN coordinate.
//
//   auto path = parse_svg_path(u"m15 18-6-6 6-6");   // cached: the same text is parsed once
//   if (!path) qWarning() << path.error();            // "unsupported path command T in \"...\""
//
// Thread-safe: the cache is guarded by a mutex; entries are never removed.
#pragma once

#include <QPainterPath>
#include <QString>
#include <QStringView>

#include <expected>

namespace velto::ui {

// Parses without the cache. Errors: an unknown command letter, a number with no command before it
// (or right after Z), or a command whose arguments run out.
std::expected<QPainterPath, QString> parse_path_uncached(QStringView text);

// The cached path of `text`, parsing it on first request; a text that fails is not cached.
std::expected<QPainterPath, QString> parse_svg_path(const QString& text);

// How many distinct texts the cache holds (for tests).
qsizetype path_cache_size();

}  // namespace velto::ui
