// The app frame's screenshot tests' common steps: the texts the real core would answer, from the
// text catalog's data file (English or Arabic by the kit's locale), laid over the program's start-up
// as a fake of the core's catalog (the fake core library has none), and one window's shot compared
// with its committed reference (and written beside it, to make new references). The program's own
// process tests (runner/testing/person_run_test.cpp) compare its screens with the same references.
// Header only: the including test defines VELTO_UI_TESTDATA_DIR and links Qt Quick.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QPair>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <memory>

#include "design_system/glyph_icon.h"
#include "design_system/glyphs.h"
#include "frame/window_shot.h"
#include "design_system/texts.h"
#include "ui_test_support.h"

namespace velto::ui::screen_references {

// A field of the catalog's data file as its text: backslash-n a line break, backslash-t a tab,
// a backslash before any other character that character.
inline QString unescape(const QByteArray& field) {
  QByteArray out;
  for (qsizetype i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 1 < field.size()) {
      const char c = field[++i];
      out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
    } else {
      out += field[i];
    }
  }
  return QString::fromUtf8(out);
}

// key -> {en, ar} from the text catalog's data file.
inline QHash<QString, QPair<QString, QString>> catalog() {
  QHash<QString, QPair<QString, QString>> out;
  QFile f(QStringLiteral(VELTO_UI_TESTDATA_DIR "/../../assets/texts/catalog.tsv"));
  if (!f.open(QIODevice::ReadOnly)) return out;
  for (const QByteArray& line : f.readAll().split('\n')) {
    const QList<QByteArray> cols = line.split('\t');
    if (cols.size() >= 3) out.insert(QString::fromUtf8(cols[0]), {unescape(cols[1]), unescape(cols[2])});
  }
  return out;
}

// The kit's texts from the catalog in the locale's language; false when the catalog is missing.
inline bool use_catalog_texts() {
  const auto texts = catalog();
  if (texts.isEmpty()) return false;
  Texts::instance()->set_provider([texts](const QString& key) {
    auto it = texts.find(key);
    if (it == texts.end()) return key;
    return VeltoLocale::instance()->code().startsWith(QStringLiteral("ar")) ? it->second : it->first;
  });
  return true;
}

// The folder of `env` (made), where shots are written as new references; empty when unset.
inline QString write_dir(const char* env) {
  const QString dir = qEnvironmentVariable(env);
  if (!dir.isEmpty()) QDir().mkpath(dir);
  return dir;
}

// Expects `shot` to look exactly like `refs`/`name`; writes the shot to `write_to`/`name` too
// when `write_to` is not empty (PNG at its strongest compression: the same pixels, fewer bytes).
inline void expect_image_matches(const QImage& shot, const QString& refs, const QString& write_to, const QString& name) {
  if (!write_to.isEmpty()) shot.save(write_to + u'/' + name, "PNG", 0);
  const QImage reference(refs + u'/' + name);
  const ScreenshotDifference d = screenshot_difference(shot, reference);
  EXPECT_FALSE(reference.isNull()) << "no reference " << name.toStdString();
  EXPECT_TRUE(reference.isNull() || d.same())
      << name.toStdString() << ": " << d.pixels << " pixel(s) differ within x " << d.box.left() << ".."
      << d.box.right() << ", y " << d.box.top() << ".." << d.box.bottom();
}

// A run of Latin words with its ends' blanks and punctuation cut ("Up to date." -> "Up to date").
inline QString latin_core(const QString& run) {
  static const QRegularExpression ends(QStringLiteral("^[^A-Za-z]+|[^A-Za-z]+$"));
  return QString(run).remove(ends);
}

// The catalog's English words that have Arabic ones of their own: each text, or each piece of it
// between its {placeholders}, of three letters or more. An Arabic screen shows none of them.
inline const QSet<QString>& english_catalog_words() {
  static const QSet<QString> words = [] {
    QSet<QString> out;
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    static const QRegularExpression placeholder(QStringLiteral("\\{[A-Za-z_]+\\}"));
    const auto texts = catalog();
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
      const auto& [en, ar] = it.value();
      if (en.isEmpty() || ar.isEmpty() || ar.contains(latin)) continue;
      for (const QString& piece : en.split(placeholder)) {
        const QString words_of = latin_core(piece);
        if (words_of.count(latin) >= 3) out.insert(words_of);
      }
    }
    return out;
  }();
  return words;
}

// Each shown text under `at` that holds a run of two Latin words or more that is one of the
// catalog's English texts: in Arabic it should have read in Arabic. A single word is taken for a
// name ("Home", "Cash" as a delivery platform labels its payment), a run all in capitals for a code.
inline QStringList english_on_arabic(const QQuickItem* at) {
  QStringList out;
  if (at == nullptr || !at->isVisible() || at->opacity() <= 0) return out;
  if (at->inherits("QQuickText")) {
    static const QRegularExpression run(QStringLiteral("[A-Za-z][A-Za-z'\u2019 ,.!?/-]*"));
    const QString text = at->property("text").toString();
    for (auto m = run.globalMatch(text); m.hasNext();) {
      const QString words = latin_core(m.next().captured());
      if (words.isEmpty() || words == words.toUpper()) continue;
      if (words.contains(u' ') && english_catalog_words().contains(words))
        out.append((at->objectName().isEmpty() ? QString::fromLatin1(at->metaObject()->className()) : at->objectName()) +
                   QStringLiteral(": ") + text);
    }
  }
  for (const QQuickItem* child : at->childItems()) out += english_on_arabic(child);
  return out;
}

// In Arabic, expects no text under `at` to be a catalog text left in English.
inline void expect_no_english_on_arabic(const QQuickItem* at, const QString& name) {
  if (!VeltoLocale::instance()->code().startsWith(QStringLiteral("ar"))) return;
  const QStringList english = english_on_arabic(at);
  EXPECT_TRUE(english.isEmpty()) << name.toStdString() << " shows English on an Arabic screen:\n  "
                                 << english.join(QStringLiteral("\n  ")).toStdString();
}

// Each shown forward chevron under `at` (the kit's glyph "chevronForward") that, as drawn in
// `shot`, points toward the start side: forward is toward the end side, to the right in English and
// to the left in Arabic, whatever mirrors the chevron on the way. Read from the pixels a person
// sees: the glyph is painted both ways round at the item's size and the shot's ink there is matched
// against each; a chevron that matches neither is covered by something drawn over it and is passed.
inline QStringList backward_chevrons(const QQuickItem* at, const QImage& shot) {
  QStringList out;
  if (at == nullptr || !at->isVisible() || at->opacity() <= 0) return out;
  if (at->inherits("velto::ui::VeltoGlyphIcon") && at->property("glyph").toString() == QStringLiteral("chevronForward")) {
    const qreal dpr = shot.devicePixelRatio();
    const QRect box = QRectF(at->mapRectToScene(QRectF(0, 0, at->width(), at->height())).topLeft() * dpr,
                             QSizeF(at->width(), at->height()) * dpr)
                          .toAlignedRect();
    if (box.width() >= 8 && box.height() >= 8 && shot.rect().contains(box)) {
      // How much the shot's ink in the box is like the glyph painted pointing right or left (the
      // cosine of the two inks, 1 for the same shape).
      const auto likeness = [&](bool pointing_left) {
        QImage painted(box.size(), QImage::Format_ARGB32);
        painted.fill(Qt::white);
        {
          QPainter painter(&painted);
          paint_icon(painter, glyph_from_name(u"chevronForward"), QStringLiteral("chevronForward"),
                     QRectF(QPointF(0, 0), QSizeF(box.size())), at->property("size").toReal() * dpr, Qt::black, false,
                     pointing_left);
        }
        const int ground = qGray(shot.pixel(box.topLeft()));
        double both = 0, theirs = 0, ours = 0;
        for (int y = 0; y < box.height(); ++y) {
          for (int x = 0; x < box.width(); ++x) {
            const double a = std::abs(qGray(shot.pixel(box.left() + x, box.top() + y)) - ground);
            const double b = 255 - qGray(painted.pixel(x, y));
            both += a * b;
            theirs += a * a;
            ours += b * b;
          }
        }
        return theirs > 0 && ours > 0 ? both / std::sqrt(theirs * ours) : 0.0;
      };
      const double right = likeness(false);
      const double left = likeness(true);
      if (std::max(right, left) > 0.7 && (left > right) != VeltoLocale::instance()->rtl()) {
        const QQuickItem* named = at;
        while (named != nullptr && named->objectName().isEmpty()) named = named->parentItem();
        out.append(QStringLiteral("%1 at %2,%3")
                       .arg(named != nullptr ? named->objectName() : QStringLiteral("a chevron"))
                       .arg(box.x() / dpr)
                       .arg(box.y() / dpr));
      }
    }
  }
  for (const QQuickItem* child : at->childItems()) out += backward_chevrons(child, shot);
  return out;
}

// Expects `window` to look exactly like `refs`/`name` (see expect_image_matches), and an Arabic
// window to show no catalog text in English; every forward chevron points toward the end side.
inline void expect_matches(QQuickWindow* window, const QString& refs, const QString& write_to, const QString& name) {
  expect_no_english_on_arabic(window->contentItem(), name);
  const QImage shot = frame::window_shot(*window);
  const QStringList backward = backward_chevrons(window->contentItem(), shot);
  EXPECT_TRUE(backward.isEmpty()) << name.toStdString() << ": a forward chevron points toward the start side under "
                                  << backward.join(QStringLiteral(", ")).toStdString();
  expect_image_matches(shot, refs, write_to, name);
}

// Expects the part of `window` under `item` to look exactly like `refs`/`name` (and the same of
// its texts in Arabic).
inline void expect_item_matches(QQuickWindow* window, const QQuickItem* item, const QString& refs, const QString& write_to,
                                const QString& name) {
  expect_no_english_on_arabic(item, name);
  const QRect box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toAlignedRect();
  expect_image_matches(frame::window_shot(*window).copy(box), refs, write_to, name);
}

// Ends a shot whose window `root` was made in `engine`, one engine serving all of a test's shots
// (its modules load and compile once): lets go of the window, then of what its QML left to the
// engine alone (objects JavaScript owns, an opened sheet or an answer), so nothing of one shot
// lives into the next, as with an engine of the shot's own.
inline void end_shot(QQmlEngine& engine, std::unique_ptr<QObject>& root) {
  root.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  engine.collectGarbage();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace velto::ui::screen_references
