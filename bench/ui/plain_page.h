// The floor of a tap that shows a sheet or a page: a plain page of what a person sees on it.
// `plain_page_qml` walks a screen as it stands once shown (settled, made untimed) and writes QML of
// plain QtQuick items only: a Text for every text shown (its string, font, colour, place, size,
// wrapping and eliding), a Rectangle for every filled or bordered rectangle, an Image for every
// image (same source), and a Rectangle the size of each painted mark (an icon). Everything is placed
// absolutely, with what is out of view (clipped away or off the window) left out, as a list shows
// only its visible rows. No type of the product's is in it: the page costs what the same rows and
// texts cost to make and draw with Qt's own items. VELTO_PLAIN_PAGE_DUMP=1 prints the page's QML.
#pragma once

#include <benchmark/benchmark.h>

#include <QColor>
#include <QElapsedTimer>
#include <QCoreApplication>
#include <QFont>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QString>
#include <QUrl>

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <utility>

#include "frame_timing.h"

namespace velto::bench_ui {

struct PlainPage {
  QString qml;
  int texts = 0;
  int rects = 0;
  int images = 0;
  int marks = 0;
};

namespace plain_detail {

inline QString quoted(const QString& s) {
  QString out;
  out.reserve(s.size() + 2);
  out += QLatin1Char('"');
  for (const QChar c : s) {
    switch (c.unicode()) {
      case '"': out += QStringLiteral("\\\""); break;
      case '\\': out += QStringLiteral("\\\\"); break;
      case '\n': out += QStringLiteral("\\n"); break;
      case '\r': out += QStringLiteral("\\r"); break;
      case '\t': out += QStringLiteral("\\t"); break;
      default:
        if (c.unicode() < 0x20) {
          out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        } else {
          out += c;
        }
    }
  }
  out += QLatin1Char('"');
  return out;
}

inline QString colour(const QVariant& v) {
  return quoted(v.value<QColor>().name(QColor::HexArgb));
}

// An enumeration's value by its QML name (a number is not taken for one).
inline QString named(const char* type, int value, std::initializer_list<std::pair<int, const char*>> names) {
  for (const auto& [v, name] : names) {
    if (v == value) return QStringLiteral("%1.%2").arg(QLatin1String(type), QLatin1String(name));
  }
  return QStringLiteral("%1.%2").arg(QLatin1String(type), QLatin1String(names.begin()->second));
}
inline QString h_align(int v) {
  return named("Text", v, {{1, "AlignLeft"}, {2, "AlignRight"}, {4, "AlignHCenter"}, {8, "AlignJustify"}});
}
inline QString v_align(int v) { return named("Text", v, {{32, "AlignTop"}, {64, "AlignBottom"}, {128, "AlignVCenter"}}); }
inline QString wrap(int v) {
  return named("Text", v, {{0, "NoWrap"}, {1, "WordWrap"}, {3, "WrapAnywhere"}, {4, "Wrap"}});
}
inline QString elide(int v) {
  return named("Text", v, {{3, "ElideNone"}, {0, "ElideLeft"}, {1, "ElideRight"}, {2, "ElideMiddle"}});
}
inline QString format(int v) {
  return named("Text", v, {{2, "AutoText"}, {0, "PlainText"}, {1, "RichText"}, {3, "MarkdownText"}, {4, "StyledText"}});
}
inline QString fill_mode(int v) {
  return named("Image", v,
               {{0, "Stretch"}, {1, "PreserveAspectFit"}, {2, "PreserveAspectCrop"}, {3, "Tile"}, {4, "TileVertically"},
                {5, "TileHorizontally"}, {6, "Pad"}});
}

inline QString font(const QFont& f) {
  QString out = QStringLiteral(" font.family: %1; font.weight: %2;").arg(quoted(f.family())).arg(int(f.weight()));
  if (f.pixelSize() > 0) {
    out += QStringLiteral(" font.pixelSize: %1;").arg(f.pixelSize());
  } else {
    out += QStringLiteral(" font.pointSize: %1;").arg(f.pointSizeF());
  }
  if (f.italic()) out += QStringLiteral(" font.italic: true;");
  if (f.letterSpacing() != 0) out += QStringLiteral(" font.letterSpacing: %1;").arg(f.letterSpacing());
  if (f.capitalization() != QFont::MixedCase) {
    out += QStringLiteral(" font.capitalization: %1;")
               .arg(named("Font", int(f.capitalization()),
                          {{0, "MixedCase"}, {1, "AllUppercase"}, {2, "AllLowercase"}, {3, "SmallCaps"}, {4, "Capitalize"}}));
  }
  return out;
}

inline QString geometry(const QRectF& r, double opacity) {
  QString out = QStringLiteral(" x: %1; y: %2; width: %3; height: %4;").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
  if (opacity < 0.999) out += QStringLiteral(" opacity: %1;").arg(opacity);
  return out;
}

inline void walk(QQuickItem* item, QQuickItem* screen, const QRectF& clip, double opacity, PlainPage& page,
                 const QQuickItem* leave_out) {
  if (item == leave_out || !item->isVisible() || item->opacity() <= 0.001) return;
  opacity *= item->opacity();
  const QRectF inScreen = item->mapRectToItem(screen, QRectF(0, 0, item->width(), item->height()));
  const bool seen = inScreen.intersects(clip) && inScreen.width() > 0 && inScreen.height() > 0;
  QString& qml = page.qml;
  if (seen && (item->inherits("QQuickText") || item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"))) {
    const QString text = item->property("text").toString();
    if (!text.isEmpty()) {
      const bool input = !item->inherits("QQuickText");
      qml += QStringLiteral("    Text {") + geometry(inScreen, opacity) + QStringLiteral(" text: ") + quoted(text) +
             QStringLiteral("; color: ") + colour(item->property("color")) + QLatin1Char(';') +
             font(item->property("font").value<QFont>()) +
             QStringLiteral(" horizontalAlignment: %1; verticalAlignment: %2;")
                 .arg(h_align(item->property("horizontalAlignment").toInt()))
                 .arg(v_align(item->property("verticalAlignment").toInt()));
      if (!input) {
        qml += QStringLiteral(" wrapMode: %1; elide: %2; textFormat: %3; maximumLineCount: %4; lineHeight: %5;")
                   .arg(wrap(item->property("wrapMode").toInt()))
                   .arg(elide(item->property("elide").toInt()))
                   .arg(format(item->property("textFormat").toInt()))
                   .arg(item->property("maximumLineCount").toInt())
                   .arg(item->property("lineHeight").toDouble());
      }
      qml += QStringLiteral(" }\n");
      ++page.texts;
    }
  } else if (seen && item->inherits("QQuickRectangle")) {
    const QColor fill = item->property("color").value<QColor>();
    QObject* border = item->property("border").value<QObject*>();
    // A border is drawn once it is given: the pen's default (1 px of black) draws nothing.
    const bool bordered = border && !(border->property("width").toDouble() == 1 &&
                                      border->property("color").value<QColor>() == QColor(Qt::black));
    const double border_width = bordered ? border->property("width").toDouble() : 0;
    if (fill.alpha() > 0 || border_width > 0) {
      qml += QStringLiteral("    Rectangle {") + geometry(inScreen, opacity) + QStringLiteral(" color: ") +
             colour(item->property("color")) + QStringLiteral("; radius: %1;").arg(item->property("radius").toDouble());
      if (border_width > 0) {
        qml += QStringLiteral(" border.width: %1; border.color: %2;").arg(border_width).arg(colour(border->property("color")));
      }
      qml += QStringLiteral(" }\n");
      ++page.rects;
    }
  } else if (seen && item->inherits("QQuickImage")) {
    const QUrl source = item->property("source").toUrl();
    if (!source.isEmpty()) {
      qml += QStringLiteral("    Image {") + geometry(inScreen, opacity) + QStringLiteral(" source: ") +
             quoted(source.toString()) + QStringLiteral("; fillMode: %1; asynchronous: %2 }\n")
                                             .arg(fill_mode(item->property("fillMode").toInt()))
                                             .arg(item->property("asynchronous").toBool() ? "true" : "false");
      ++page.images;
    }
  } else if (seen && item->inherits("QQuickPaintedItem") && inScreen.width() <= 64 && inScreen.height() <= 64) {
    // A mark (an icon): a plain shape of its size in its colour where it has one.
    const QVariant tint = item->property("color");
    qml += QStringLiteral("    Rectangle {") + geometry(inScreen, opacity) + QStringLiteral(" radius: %1; color: %2 }\n")
                                                 .arg(inScreen.width() / 2)
                                                 .arg(tint.isValid() ? colour(tint) : quoted(QStringLiteral("#808080")));
    ++page.marks;
  }
  QRectF inner = clip;
  if (item->clip()) inner = inner.intersected(inScreen);
  if (inner.isEmpty()) return;
  for (QQuickItem* child : item->childItems()) walk(child, screen, inner, opacity, page, leave_out);
}

}  // namespace plain_detail

// Lets the screen's entry motion end (the kit's longest is well under this) before it is copied.
inline void settle_motion() {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 600) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The plain page of `screen` as it stands: an Item of the screen's size holding the copies;
// `leave_out`, a part of it that stood before the tap (a window's ground under a sheet).
inline PlainPage plain_page_of(QQuickItem* screen, const QQuickItem* leave_out = nullptr) {
  PlainPage page;
  page.qml = QStringLiteral("import QtQuick\nItem {\n    width: %1; height: %2\n").arg(screen->width()).arg(screen->height());
  QRectF clip(0, 0, screen->width(), screen->height());
  if (QQuickWindow* window = screen->window()) {
    clip = clip.intersected(screen->mapRectFromScene(QRectF(0, 0, window->width(), window->height())));
  }
  for (QQuickItem* child : screen->childItems()) plain_detail::walk(child, screen, clip, 1.0, page, leave_out);
  page.qml += QStringLiteral("}\n");
  return page;
}

// How a plain page's time ends: with the event-loop pass that rendered its first frame, or as that
// frame's rendering ends (a benchmark registered UseManualTime, the floor of a tap timed so).
enum class FirstFrameEnd { pass, rendering };

// The floor: the plain page made under `parent` at `at` (the screen's place in it) and rendered to
// its first frame in the standing window, each iteration; then deleted outside the timing.
inline void plain_page_first_frame(benchmark::State& state, QQmlEngine& engine, const PlainPage& page,
                                   QQuickItem* parent, QPointF at, FirstFrameEnd end = FirstFrameEnd::pass) {
  if (qEnvironmentVariableIsSet("VELTO_PLAIN_PAGE_DUMP")) fprintf(stderr, "%s", qPrintable(page.qml));
  QQmlComponent component(&engine);
  component.setData(page.qml.toUtf8(), QUrl(QStringLiteral("qrc:/bench/plain_page.qml")));
  if (!component.isReady()) {
    state.SkipWithError(qPrintable(component.errorString()));
    return;
  }
  QQuickWindow* window = parent->window();
  RenderCount frames(window);
  frames.next();
  const bool to_rendering = end == FirstFrameEnd::rendering;
  for (auto _ : state) {
    if (to_rendering) frames.start_clock();
    std::unique_ptr<QObject> made(component.create());
    auto* item = qobject_cast<QQuickItem*>(made.get());
    if (item == nullptr) {
      state.SkipWithError(qPrintable(component.errorString()));
      return;
    }
    item->setPosition(at);
    item->setParentItem(parent);
    frames.next();
    if (to_rendering) {
      state.SetIterationTime(double(frames.rendered_ns()) / 1e9);
    } else {
      state.PauseTiming();
    }
    made.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    frames.next();
    if (!to_rendering) state.ResumeTiming();
  }
  state.counters["texts"] = page.texts;
  state.counters["rects"] = page.rects + page.marks;
  state.counters["images"] = page.images;
}

}  // namespace velto::bench_ui
