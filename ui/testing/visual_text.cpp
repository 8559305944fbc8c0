#include "visual_text.h"

#include <QFont>
#include <QGlyphRun>
#include <QPointF>
#include <QRawFont>
#include <QTextLayout>
#include <QTextLine>
#include <QTextOption>

#include <algorithm>
#include <vector>

namespace velto::ui {

namespace {

bool direction_control(QChar c) {
  const char16_t u = c.unicode();
  return u == 0x200E || u == 0x200F || u == 0x061C || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

// Spaces, punctuation and signs: what takes its side from its neighbours.
bool neutral(QChar c) {
  switch (c.direction()) {
    case QChar::DirL:
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirEN:
    case QChar::DirAN:
      return false;
    default:
      return true;
  }
}

struct Placed {
  int logical;  // among the characters kept
  qreal centre;
};

}  // namespace

QString visual_text(const QString& logical, Qt::LayoutDirection direction) {
  QTextLayout layout(logical, QFont());
  QTextOption option;
  option.setTextDirection(direction);
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  line.setLineWidth(1e6);
  layout.endLayout();

  // Each kept character's centre, from the glyphs drawn for it. A mark on a letter and the letters
  // of a ligature share one place: they take their order from the letter's direction.
  QString kept;
  std::vector<Placed> placed;
  for (int i = 0; i < logical.size(); ++i) {
    if (direction_control(logical[i])) continue;
    qreal centre = 0;
    if (logical[i].category() == QChar::Mark_NonSpacing && !placed.empty()) {
      centre = placed.back().centre;
    } else {
      // The middle of the glyphs' advances (not of their ink, which an Arabic letter's tail takes
      // past its neighbour).
      qreal sum = 0;
      int glyphs = 0;
      for (const QGlyphRun& run : line.glyphRuns(i, 1)) {
        const QList<QPointF> positions = run.positions();
        const QList<QPointF> advances = run.rawFont().advancesForGlyphIndexes(run.glyphIndexes());
        for (qsizetype g = 0; g < positions.size() && g < advances.size(); ++g, ++glyphs) {
          sum += positions[g].x() + advances[g].x() / 2;
        }
      }
      centre = glyphs == 0 ? (line.cursorToX(i) + line.cursorToX(i + 1)) / 2 : sum / glyphs;
    }
    placed.push_back({static_cast<int>(kept.size()), centre});
    kept += logical[i];
  }
  std::stable_sort(placed.begin(), placed.end(), [](const Placed& x, const Placed& y) { return x.centre < y.centre; });
  for (std::size_t at = 0; at < placed.size();) {
    std::size_t end = at + 1;
    while (end < placed.size() && placed[end].centre == placed[at].centre) ++end;
    const QChar::Direction d = kept[placed[at].logical].direction();
    if (d == QChar::DirR || d == QChar::DirAL) std::reverse(placed.begin() + at, placed.begin() + end);
    at = end;
  }

  QString out;
  for (std::size_t at = 0; at < placed.size();) {
    std::size_t end = at + 1;
    const bool falling = end < placed.size() && placed[end].logical == placed[at].logical - 1;
    while (end < placed.size() && placed[end].logical == placed[end - 1].logical + (falling ? -1 : 1)) ++end;
    if (!falling) {
      for (std::size_t i = at; i < end; ++i) out += kept[placed[i].logical];
      at = end;
      continue;
    }
    // A right-to-left run: logically from placed[end - 1] to placed[at]. Its logical end stands at
    // its visual left, its logical start at its visual right.
    int first = placed[end - 1].logical;
    int last = placed[at].logical;
    QString left, right;
    while (last >= first && neutral(kept[last])) left += kept[last--];
    while (first <= last && neutral(kept[first])) right.prepend(kept[first++]);
    out += left + kept.mid(first, last - first + 1) + right;
    at = end;
  }
  return out;
}

}  // namespace velto::ui
