/*
 * Sorts a size into the classes and spans that layouts choose by, and derives measures and text
 * from them without keeping state.
 */
#include "design_system/responsive.h"

#include <algorithm>

namespace velto::ui {

namespace {
// Both limits are inclusive and roomy is tested first, so snug has to be the lower one.
Span span(double v, double snug, double roomy) { return v >= roomy ? Span::roomy : v >= snug ? Span::snug : Span::tight; }
const char* span_name(Span s) { return s == Span::roomy ? "roomy" : s == Span::snug ? "snug" : "tight"; }
}  // namespace

LayoutClass layout_from_size(QSizeF size) {
  // The shorter side decides, so turning the screen changes nothing: 800 by 600 is a tablet, 1200
  // by 599 a phone.
  return std::min(size.width(), size.height()) >= 600 ? LayoutClass::tablet : LayoutClass::phone;
}

double layout_gutter(LayoutClass c) { return c == LayoutClass::tablet ? 24 : 16; }

Room room_from_size(QSizeF size) { return {span(size.width(), 600, 1000), span(size.height(), 640, 900)}; }

double cart_column_width(const Room& room) { return room.width == Span::roomy ? 340 : 300; }

QString room_text(const Room& room) {
  return QStringLiteral("VeltoRoom(width: VeltoSpan.%1, height: VeltoSpan.%2)")
      .arg(QLatin1StringView(span_name(room.width)), QLatin1StringView(span_name(room.height)));
}

}  // namespace velto::ui
