/*
 * Computes the bottom sheet's geometry and the outcome of a grabber drag, holding no state. The
 * height budget from the metrics is what a released drag is measured against, and the slide
 * distance scales its velocity.
 */
#include "design_system/sheet.h"

#include <algorithm>

namespace velto::ui {

std::optional<SheetSize> sheet_size_from_name(const QString& name) {
  if (name == u"auto") return SheetSize::automatic;
  if (name == u"large") return SheetSize::large;
  if (name == u"hug") return SheetSize::hug;
  return std::nullopt;
}

double sheet_fraction(SheetSize size) {
  switch (size) {
    case SheetSize::large: return 0.94;
    case SheetSize::hug: return 0.92;
    case SheetSize::automatic: break;
  }
  return 0.88;
}

SheetMetrics sheet_metrics(SheetSize size, double page_height, double keyboard_inset) {
  const double available = std::max(0.0, page_height - keyboard_inset);
  return {available, available * sheet_fraction(size), page_height + 80};
}

DragRelease sheet_drag_release(double drag, double budget, double velocity, double slide_distance) {
  // A budget of 500 closes beyond 140 px; 1760 px/s over a slide of 880 then gives 2.
  if (drag > 0.28 * budget) return {true, slide_distance > 0 ? velocity / slide_distance : 0};
  return {false, velocity};
}

}  // namespace velto::ui
