// velto_gallery: shows every control of the kit. A test host, never shipped.
//
//   velto_gallery                              a window (or under Xvfb)
//   velto_gallery --screenshot DIR             writes every page, light and dark, English and
//                                              Arabic, as PNGs into DIR, then exits
//   velto_gallery --screenshot DIR --compare REF
//                                              also compares them with the PNGs in REF; exits 1 when
//                                              one differs in any pixel, or when any text on a page
//                                              is drawn by a font other than the committed ones
//   velto_gallery --first-frame-seconds        prints the seconds from just before its
//                                              QGuiApplication to its window's first frame (the
//                                              first page), then exits: the start-up benchmark's
//                                              baseline (bench/ui/startup_bench.cpp)
//
// It starts as the program does (frame/start_up.h): the same names, fonts and texts, no core.
// Screenshots use the offscreen platform, the software scene graph, the kit's fonts only and a manual
// animation clock, so they come out the same on every machine.
#include <QCommandLineParser>
#include <QDir>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRawFont>
#include <QtQml/qqmlextensionplugin.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "design_system/motion.h"
#include "design_system/texts.h"
#include "design_system/theme.h"
#include "design_system/typography.h"
#include "demo_bills_model.h"
#include "frame/start_up.h"
#include "frame/window_shot.h"
#include "ui_test_support.h"

Q_IMPORT_QML_PLUGIN(Velto_DesignSystemPlugin)

namespace {

using namespace velto::ui;

bool is_formatting(char32_t c) {
  return (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F || QChar::isSpace(c);
}

// Every visible text must be drawn by a committed font, and that font must hold every character
// (the mono falls back to the sans, nothing else).
int check_fonts(QQuickItem* item, const QString& page) {
  int faults = 0;
  if (item->isVisible()) {
    const QMetaObject* mo = item->metaObject();
    const int text_index = mo->indexOfProperty("text");
    const int font_index = mo->indexOfProperty("font");
    const bool is_text = item->inherits("QQuickText") || item->inherits("QQuickTextInput");
    if (is_text && text_index >= 0 && font_index >= 0) {
      QString text = item->property("text").toString();
      if (item->property("echoMode").toInt() == 2) text.clear();  // password bullets: the field's own glyph
      const QFont font = item->property("font").value<QFont>();
      const QString family = QFontInfo(font).family();
      if (!text.isEmpty() && !bundled_font_families().contains(family)) {
        std::fprintf(stderr, "%s: \"%s\" is drawn by %s, not a committed font\n", qPrintable(page), qPrintable(text),
                     qPrintable(family));
        ++faults;
      } else if (!text.isEmpty()) {
        const QRawFont primary = QRawFont::fromFont(font);
        QFont sans_font = font;
        sans_font.setFamily(QString::fromLatin1(kSansFamily));
        const QRawFont sans = QRawFont::fromFont(sans_font);
        for (const char32_t c : text.toUcs4()) {
          if (is_formatting(c) || primary.supportsCharacter(c) || sans.supportsCharacter(c)) continue;
          std::fprintf(stderr, "%s: U+%04X of \"%s\" is in no committed font\n", qPrintable(page), unsigned(c),
                       qPrintable(text));
          ++faults;
        }
      }
    }
  }
  for (QQuickItem* child : item->childItems()) faults += check_fonts(child, page);
  return faults;
}

int screenshots(QQmlApplicationEngine& engine, ManualAnimationClock& clock, const QString& out_dir,
                const QString& compare_dir) {
  auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
  if (!window) return 2;
  QDir().mkpath(out_dir);
  window->setProperty("fitContent", true);
  int faults = 0;
  const QStringList pages{"controls", "lists", "glyphs", "marks", "chrome-tablet", "chrome-phone", "sheet",
                          "dialog", "top-card", "panel", "table", "picker"};
  for (const char* theme : {"light", "dark"}) {
    for (const char* lang : {"en", "ar"}) {
      Theme::instance()->setChoice(QString::fromLatin1(theme));
      VeltoLocale::instance()->set(QString::fromLatin1(lang));
      for (const QString& page : pages) {
        window->setProperty("page", page);
        // The previous page's items go now (the loop that would delete them later never runs here).
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        clock.advance(1000);  // the theme blend ends; spinners and pulses reach the same phase every run
        QCoreApplication::processEvents();
        const QString name = QStringLiteral("%1-%2-%3.png").arg(page, QLatin1StringView(theme), QLatin1StringView(lang));
        faults += check_fonts(window->contentItem(), name);
        const QImage shot = velto::ui::frame::window_shot(*window);
        shot.save(out_dir + u'/' + name);
        if (compare_dir.isEmpty()) continue;
        const QImage reference(compare_dir + u'/' + name);
        const ScreenshotDifference d = screenshot_difference(shot, reference);
        if (reference.isNull()) {
          std::fprintf(stderr, "%s: no reference in %s\n", qPrintable(name), qPrintable(compare_dir));
          ++faults;
        } else if (!d.same_size) {
          std::fprintf(stderr, "%s: %dx%d, the reference is %dx%d\n", qPrintable(name), shot.width(), shot.height(),
                       reference.width(), reference.height());
          ++faults;
        } else if (!d.same()) {
          std::fprintf(stderr, "%s: %lld pixel(s) differ from %s, within x %d..%d, y %d..%d\n", qPrintable(name),
                       static_cast<long long>(d.pixels), qPrintable(compare_dir), d.box.left(), d.box.right(),
                       d.box.top(), d.box.bottom());
          ++faults;
        }
      }
    }
  }
  window->setProperty("page", QStringLiteral("controls"));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  clock.advance(100);
  std::printf("%d page(s) with faults\n", faults);
  return faults == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  QString shot_dir;
  for (int i = 1; i + 1 < argc; ++i) {
    if (QByteArray(argv[i]) == "--screenshot") shot_dir = QString::fromLocal8Bit(argv[i + 1]);
  }
  if (!shot_dir.isEmpty()) use_fixed_test_environment();

  const auto started = std::chrono::steady_clock::now();
  QGuiApplication app(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("The kit's gallery (a test host)."));
  parser.addHelpOption();
  parser.addOption({QStringLiteral("screenshot"), QStringLiteral("Write every page as PNG into <dir>."), QStringLiteral("dir")});
  parser.addOption({QStringLiteral("compare"), QStringLiteral("Compare the pages with the PNGs in <dir>."), QStringLiteral("dir")});
  parser.addOption({QStringLiteral("first-frame-seconds"),
                    QStringLiteral("Print the seconds from the start to the first frame, then exit.")});
  parser.process(app);

  velto::ui::frame::start_up();
  std::unique_ptr<ManualAnimationClock> clock;
  if (!shot_dir.isEmpty()) clock = std::make_unique<ManualAnimationClock>();

  qmlRegisterType<DemoBillsModel>("Velto.Demo", 1, 0, "DemoBillsModel");
  QQmlApplicationEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Velto/Gallery/Gallery.qml")));
  if (engine.rootObjects().isEmpty()) return 2;
  if (clock) return screenshots(engine, *clock, shot_dir, parser.value(QStringLiteral("compare")));
  if (parser.isSet(QStringLiteral("first-frame-seconds"))) {
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
    if (!window) return 2;
    // The window is shown as the root completes; its first frame is drawn by the event loop.
    QObject::connect(window, &QQuickWindow::frameSwapped, &app, [started, done = false]() mutable {
      if (done) return;
      done = true;
      std::printf("%.6f\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
      std::fflush(stdout);
      QCoreApplication::exit(0);
    });
  }
  return app.exec();
}
