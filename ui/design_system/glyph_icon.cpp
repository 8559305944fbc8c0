/*
 * Draws an icon from one of two sources: a built-in vector glyph, or a character of the icon font.
 * setGlyph resolves the name once and stores the result, paint reads the stored state, and
 * paint_icon picks the source. Each setter returns early on an equal value, so a binding that
 * writes the same value again emits no signal and schedules no repaint.
 */
#include "design_system/glyph_icon.h"

#include <QFont>
#include <QPainter>
#include <QRectF>

#include <algorithm>
#include <cmath>

#include "design_system/glyph_painter.h"
#include "design_system/icon_names.h"
#include "design_system/texts.h"
#include "design_system/theme.h"
#include "design_system/typography.h"

namespace velto::ui {

VeltoGlyphIcon::VeltoGlyphIcon(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  setImplicitSize(size_, size_);
  connect(Theme::instance(), &Theme::colorsChanged, this, [this] { update(); });
  connect(VeltoLocale::instance(), &VeltoLocale::localeChanged, this, [this] {
    // A direction set through setRtl hides the language in rtl(), so a language change then alters
    // nothing here.
    if (!rtl_) {
      emit rtlChanged();
      update();
    }
  });
}

void paint_icon(QPainter& painter, const std::optional<Glyph>& glyph, const QString& name, const QRectF& area,
                double size, const QColor& color, bool duotone, bool rtl) {
  if (!glyph) {
    const std::optional<char32_t> cp = icon_font_code_point(name, rtl);
    if (!cp) return;
    const char32_t c = *cp;
    QFont font(QString::fromLatin1(kIconFamily));
    // A size of 0.3 would round to 0, and Qt wants a pixel size above 0.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(area, Qt::AlignCenter, QString::fromUcs4(&c, 1));
    return;
  }
  GlyphPaint p;
  p.color = color;
  p.contrast = Theme::instance()->colors().color(ColorRole::surface);
  p.duotone = duotone;
  p.flip = glyph_mirrored(*glyph) && rtl;
  painter.save();
  painter.translate(area.topLeft());
  paint_glyph(painter, glyph_shapes(*glyph), area.size(), p);
  painter.restore();
}

void VeltoGlyphIcon::paint(QPainter* painter) {
  const QColor color = color_.isValid() ? color_ : Theme::instance()->colors().color(ColorRole::text);
  paint_icon(*painter, glyph_, name_, QRectF(0, 0, width(), height()), size_, color, duotone_, rtl());
}

void VeltoGlyphIcon::setGlyph(const QString& name) {
  if (name == name_) return;
  name_ = name;
  glyph_ = glyph_from_name(name);
  // Built-in names win over aliases. When both lookups fail, glyph_ stays empty, which sends
  // paint_icon to the font.
  if (!glyph_) glyph_ = glyph_for_icon(name);
  emit glyphChanged();
  update();
}

void VeltoGlyphIcon::setSize(double s) {
  if (s == size_) return;
  size_ = s;
  setImplicitSize(s, s);
  emit sizeChanged();
  if (!glyph_) update();  // a font character is drawn at the size
}

void VeltoGlyphIcon::setGlyphColor(const QColor& c) {
  if (c == color_) return;
  color_ = c;
  emit glyphColorChanged();
  update();
}

void VeltoGlyphIcon::setDuotone(bool d) {
  if (d == duotone_) return;
  duotone_ = d;
  emit duotoneChanged();
  update();
}

bool VeltoGlyphIcon::rtl() const { return rtl_.value_or(VeltoLocale::instance()->rtl()); }

void VeltoGlyphIcon::setRtl(bool r) {
  // An unset rtl_ equals neither true nor false, so a first setRtl(false) is stored even in a
  // left-to-right language and pins the direction.
  if (rtl_ == r) return;
  rtl_ = r;
  emit rtlChanged();
  update();
}

}  // namespace velto::ui
