// The shared measures screens decide on: the layout class (phone below 600 on the shorter side),
// the room in each direction (tight / snug / roomy) and the widths derived from them. Pure.
#pragma once

#include <QSizeF>
#include <QString>

namespace velto::ui {

enum class LayoutClass { phone, tablet };
enum class Span { tight, snug, roomy };

struct Room {
  Span width;
  Span height;
  bool operator==(const Room&) const = default;
};

LayoutClass layout_from_size(QSizeF size);
double layout_gutter(LayoutClass c);              // 16 on phones, 24 on tablets
Room room_from_size(QSizeF size);
double cart_column_width(const Room& room);      // 340 when the width is roomy, else 300
QString room_text(const Room& room);             // "VeltoRoom(width: VeltoSpan.roomy, height: VeltoSpan.snug)"

// Content widths: full (no limit, 0 here), reading 880, form 560.
inline constexpr double kReadingWidth = 880;
inline constexpr double kFormWidth = 560;

}  // namespace velto::ui
