#include "design_system/glyph_icon.h"

#include <QPainter>

#include "design_system/glyph_painter.h"
#include "design_system/texts.h"
#include "design_system/theme.h"

namespace velto::ui {

VeltoGlyphIcon::VeltoGlyphIcon(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  setImplicitSize(size_, size_);
  connect(Theme::instance(), &Theme::colorsChanged, this, [this] { update(); });
  connect(VeltoLocale::instance(), &VeltoLocale::localeChanged, this, [this] {
    if (!rtl_) {
      emit rtlChanged();
      update();
    }
  });
}

void VeltoGlyphIcon::paint(QPainter* painter) {
  if (!glyph_) return;
  const VeltoColors& colors = Theme::instance()->colors();
  GlyphPaint p;
  p.color = color_.isValid() ? color_ : colors.color(ColorRole::text);
  p.contrast = colors.color(ColorRole::surface);
  p.duotone = duotone_;
  p.flip = flipped();
  paint_glyph(*painter, glyph_shapes(*glyph_), QSizeF(width(), height()), p);
}

void VeltoGlyphIcon::setGlyph(const QString& name) {
  if (name == name_) return;
  name_ = name;
  glyph_ = glyph_from_name(name);
  emit glyphChanged();
  update();
}

void VeltoGlyphIcon::setSize(double s) {
  if (s == size_) return;
  size_ = s;
  setImplicitSize(s, s);
  emit sizeChanged();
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
  if (rtl_ == r) return;
  rtl_ = r;
  emit rtlChanged();
  update();
}

}  // namespace velto::ui
