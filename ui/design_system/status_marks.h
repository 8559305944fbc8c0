// The painters of the kit's moving marks, pure functions of their clock values: `SyncGlyph` (the
// outbox pill's ring), `SettleMark` (a sale settled), `QueuedMark` (a sale queued), the brand mark of
// the side rail, and the avatar's ring. Each draws on a square canvas in design units (56 or 120 to
// the side), so it scales with its size; tests paint them on a QImage at fixed clock values.
//
// Angles are radians clockwise from the positive x axis with y down (-pi/2 is the top); a colour
// "at opacity a" has its alpha replaced by a.
#pragma once

#include <QColor>
#include <QSizeF>

class QPainter;

namespace velto::ui {

enum class SyncState { online, syncing, offline };

struct SyncGlyphFrame {
  SyncState state = SyncState::online;
  SyncState previous = SyncState::online;
  double t = 1;  // the state change, eased (ease-out of its 400 ms clock)
  double s = 0;  // the spin clock, raw (one turn a second)
  double b = 0;  // the breath, eased (ease-in-out of its back-and-forth clock)
  QColor ok;     // primary
  QColor warn;   // warning
};
void paint_sync_glyph(QPainter& p, double size, const SyncGlyphFrame& f);

struct MarkColors {
  QColor primary, primary_soft, on_primary, success, warning, warning_soft;
};

// p: the 1300 ms play clock, raw.
void paint_settle_mark(QPainter& p, double size, double progress, const MarkColors& c);
// enter: the 550 ms entrance clock, raw; loop: the 4 s clock of the hand, raw.
void paint_queued_mark(QPainter& p, double size, double enter, double loop, const MarkColors& c);
// orbit: the 8 s clock, pulse: the 3.5 s clock, both raw; k: the mark's colour.
void paint_brand_mark(QPainter& p, double size, double orbit, double pulse, const QColor& k);
// The avatar's ring: the oval of the area inset by 1, stroked 2 wide with round caps; dashed means
// pieces 5 long starting every 9 along the oval.
void paint_avatar_ring(QPainter& p, QSizeF area, const QColor& color, bool dashed);

}  // namespace velto::ui
