// The painted marks as items: `SyncGlyph`, `SettleMark`, `QueuedMark`, `AnimatedBrandMark` and the
// avatar's `VeltoAvatarRing`. Each owns its clocks (`MarkClock`, on Qt's animation clock, so tests
// and screenshots drive them), paints through status_marks.h in its own texture, and repaints only
// when a clock value, a state or a colour it uses changes. All obey the motion choice; GUI thread.
#pragma once

#include <QAbstractAnimation>
#include <QColor>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <initializer_list>

#include "design_system/status_marks.h"

namespace velto::ui {

// A clock that runs linearly 0 -> 1 over `duration`: once, repeating, back and forth, or there and
// back once (0 -> 1 -> 0, then it stops). Stopping keeps the value; running again goes on from it.
class MarkClock : public QAbstractAnimation {
  Q_OBJECT
 public:
  enum class Mode { once, repeat, back_and_forth, there_and_back };
  MarkClock(int duration_ms, Mode mode, QObject* parent);

  double value() const { return value_; }
  void run();                  // from the current value (no-op while running)
  void run_from(double v);     // from v
  void halt() { stop(); }      // stops where it is
  void jump(double v);         // stops at v
  bool running() const { return state() == Running; }
  int duration() const override { return -1; }

 signals:
  void ticked();

 protected:
  void updateCurrentTime(int ms) override;

 private:
  void set(double v);
  int duration_;
  Mode mode_;
  double value_ = 0;
  double phase_ = 0;        // 0..1 (once, repeat) or 0..2 (back and forth, there and back: the way back above 1)
  double start_phase_ = 0;
};

// What the marks with clocks share: a repaint on each tick of a clock the mark names
// (`repaint_on`) and on each change of the theme's colours, `repainted` said with it (and when a
// clock starts or stops: whether the mark still moves), and, once the item is complete, the clocks
// it starts with started (`started`) and the motion choice followed, again on each change of it
// (`follow_motion`).
class MarkItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_ANONYMOUS
 public:
  explicit MarkItem(QQuickItem* parent);

 signals:
  void repainted();

 protected:
  void repaint_on(std::initializer_list<MarkClock*> clocks);
  void componentComplete() override;
  virtual void started() {}
  virtual void follow_motion() = 0;
};

class SyncGlyph : public MarkItem {
  Q_OBJECT
  QML_ELEMENT
  // The sync state drawn: "online", "syncing" or "offline"; any other name reads as "online".
  Q_PROPERTY(QString syncState READ stateName WRITE setStateName NOTIFY syncStateChanged)
  // How far the move from the previous state has run, 0..1 over 400 ms; 1 at rest.
  Q_PROPERTY(double transition READ transition NOTIFY repainted)
  // The syncing arrows' turn, 0..1 each second while syncing; it holds where it stopped.
  Q_PROPERTY(double spin READ spin NOTIFY repainted)
  // True while the arrows turn: syncing, with motion on.
  Q_PROPERTY(bool spinning READ spinning NOTIFY repainted)
  // True during the one 1.9 s breath drawn on each arrival at online, with motion on.
  Q_PROPERTY(bool breathing READ breathing NOTIFY repainted)
 public:
  explicit SyncGlyph(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;
  QString stateName() const;
  void setStateName(const QString& name);
  double transition() const { return trans_.value(); }
  double spin() const { return spin_.value(); }
  bool spinning() const { return spin_.running(); }
  bool breathing() const { return breathe_.running(); }
  SyncGlyphFrame frame() const;

 signals:
  void syncStateChanged();

 private:
  // The arrows turn while syncing, the breath on each arrival at online; neither with reduced motion.
  void follow_motion() override;
  SyncState state_ = SyncState::online;
  SyncState previous_ = SyncState::online;
  MarkClock spin_, breathe_, trans_;
};

class SettleMark : public MarkItem {
  Q_OBJECT
  QML_ELEMENT
  // How far the settle mark has drawn itself, 0..1 over 1.3 s once shown; 1 with reduced motion.
  Q_PROPERTY(double progress READ progress NOTIFY repainted)
  // The mark's opacity, 0..1: 1 unless reduced motion fades the finished mark in over 200 ms.
  Q_PROPERTY(double fade READ fade NOTIFY repainted)
 public:
  explicit SettleMark(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;
  double progress() const { return play_.value(); }
  double fade() const { return fade_.value(); }

 private:
  void started() override { play_.run(); }
  void follow_motion() override;
  MarkClock play_, fade_;
  bool reduced_once_ = false;
};

class QueuedMark : public MarkItem {
  Q_OBJECT
  QML_ELEMENT
  // How far the clock face has come in, 0..1 over 550 ms once shown.
  Q_PROPERTY(double entrance READ entrance NOTIFY repainted)
  // The hand's one turn, 0..1 over 4 s, after which it rests; reduced motion stops it.
  Q_PROPERTY(double loop READ loop NOTIFY repainted)
  // True while the face enters or the hand turns; false at rest, so no frame is drawn.
  Q_PROPERTY(bool moving READ moving NOTIFY repainted)
 public:
  explicit QueuedMark(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;
  double entrance() const { return enter_.value(); }
  double loop() const { return loop_.value(); }
  bool moving() const { return enter_.running() || loop_.running(); }

 private:
  void started() override {
    enter_.run();
    loop_.run();
  }
  void follow_motion() override;
  MarkClock enter_, loop_;
};

// The brand mark of the rail: once shown it greets with one orbit and one breath, over by the time
// the screen beneath it has settled after a sign-in, then rests.
class AnimatedBrandMark : public MarkItem {
  Q_OBJECT
  QML_ELEMENT
  // The colour the brand mark is painted in; white unless the screen sets one.
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
  // The greeting's one orbit, 0..1 over kGreetingMs once shown; it then rests at its start pose.
  Q_PROPERTY(double orbit READ orbit NOTIFY repainted)
  // The greeting's one breath, 0..1 over the same time.
  Q_PROPERTY(double pulse READ pulse NOTIFY repainted)
  // True while the greeting's orbit or breath runs; false at rest and with reduced motion.
  Q_PROPERTY(bool moving READ moving NOTIFY repainted)
 public:
  explicit AnimatedBrandMark(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;
  QColor color() const { return color_; }
  void setColor(const QColor& c);
  // The greeting's length: a sign-in's screen stands still within a second of the tap.
  static constexpr int kGreetingMs = 700;
  double orbit() const { return orbit_.value(); }
  double pulse() const { return pulse_.value(); }
  bool moving() const { return orbit_.running() || pulse_.running(); }

 signals:
  void colorChanged();

 private:
  void follow_motion() override;
  QColor color_ = Qt::white;
  MarkClock orbit_, pulse_;
};

class VeltoAvatarRing : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  // The ring's colour: the avatar gives success while the terminal is online, else muted text.
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
  // True when the ring is drawn dashed (the avatar's offline look) rather than solid.
  Q_PROPERTY(bool dashed READ dashed WRITE setDashed NOTIFY changed)
 public:
  explicit VeltoAvatarRing(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;
  QColor color() const { return color_; }
  void setColor(const QColor& c);
  bool dashed() const { return dashed_; }
  void setDashed(bool d);

 signals:
  void changed();

 private:
  QColor color_;
  bool dashed_ = false;
};

}  // namespace velto::ui
