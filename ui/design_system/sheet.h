// The bottom sheet's measures: the three size rules, the card's height budget above the on-screen
// keyboard, the slide distance, and what a released grabber drag does. Pure.
#pragma once

#include <QString>

#include <optional>

namespace velto::ui {

// auto: fixed at 0.88 of the available height; large: fixed at 0.94; hug: the content's own height,
// at most 0.92 of it.
enum class SheetSize { automatic, large, hug };
std::optional<SheetSize> sheet_size_from_name(const QString& name);  // "auto", "large", "hug"
double sheet_fraction(SheetSize size);

struct SheetMetrics {
  double available;       // page height minus the keyboard, never below 0
  double budget;          // available x the size's fraction
  double slide_distance;  // page height + 80: how far the card moves to hide
};
SheetMetrics sheet_metrics(SheetSize size, double page_height, double keyboard_inset);

// A released grabber drag: past 0.28 of the budget the sheet closes, moving on with the gesture's
// velocity in slide distances per second (0 without a slide distance); otherwise the drag springs
// back to 0 with the velocity in pixels per second.
struct DragRelease {
  bool dismiss;
  double velocity;
};
DragRelease sheet_drag_release(double drag, double budget, double velocity, double slide_distance);

}  // namespace velto::ui
