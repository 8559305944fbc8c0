// `ScrimClaim`: one overlay's share of the dimming layer that sheets and dialogs share, so stacked
// overlays never darken the screen twice and a closing overlay hands its dimming to the next one
// without a flash.
//
// Guarantees:
//   - At most one set of active owners dims: `claim` returns an owning claim only while no other
//     owning claim is active; claims taken over it do not own and paint nothing.
//   - A released owner stays the hand-off claim (unless disposed or superseded) until the next
//     owning claim reads its `level` as its own start level and supersedes it, or it is disposed.
//   - `release` counts once; `dispose` releases first. The owner count never drops below 0.
//   - The owner count and the hand-off slot are process-wide and touched on the GUI thread only.
//
// Calling order for an overlay: `claim` when it is shown, `level` kept current while it paints its
// scrim, `release` when it starts to close, `dispose` when it is gone.
//
//   ScrimClaim* c = ScrimClaim::claim();   // owns when nothing else dims
//   c->setLevel(0.6);                      // what the overlay's scrim shows now
//   c->release();                          // closing: the next claim starts from 0.6
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace velto::ui {

class ScrimClaim : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("claims come from Overlays.claimScrim()")
  // True when this claim paints the shared dimming; false when another overlay already dims.
  Q_PROPERTY(bool owns READ owns CONSTANT)
  // The scrim level to start from, 0..1: the level a closing owner handed over, else 0.
  Q_PROPERTY(double startLevel READ startLevel CONSTANT)
  // The scrim level the owning overlay shows now; `reportsLevel` is false until it is first set.
  Q_PROPERTY(double level READ level WRITE setLevel NOTIFY levelChanged)
  // False until the owner first sets `level`; a hand-off then passes on 0 instead.
  Q_PROPERTY(bool reportsLevel READ reportsLevel NOTIFY levelChanged)
  // True once a newer owning claim took over this released claim's dimming.
  Q_PROPERTY(bool superseded READ superseded NOTIFY supersededChanged)
  // True once the overlay started to close (or was disposed); it counts once.
  Q_PROPERTY(bool released READ released NOTIFY releasedChanged)
  // True once the overlay is gone; a disposed claim hands nothing on.
  Q_PROPERTY(bool disposed READ disposed NOTIFY releasedChanged)
 public:
  // A new claim, parented to `parent` (may be null: then the caller owns it).
  static ScrimClaim* claim(QObject* parent = nullptr);
  ~ScrimClaim() override;  // disposes

  bool owns() const { return owns_; }
  double startLevel() const { return start_level_; }
  double level() const { return level_; }
  void setLevel(double v);
  bool reportsLevel() const { return reports_level_; }
  bool superseded() const { return superseded_; }
  bool released() const { return released_; }
  bool disposed() const { return disposed_; }

  Q_INVOKABLE void release();
  Q_INVOKABLE void dispose();

  // The process-wide state, for tests.
  static int activeOwners();
  static const ScrimClaim* handOff();

 signals:
  void levelChanged();
  void supersededChanged();
  void releasedChanged();

 private:
  ScrimClaim(bool owns, double start_level, QObject* parent);
  void supersede();

  bool owns_;
  double start_level_;
  double level_ = 0;
  bool reports_level_ = false;
  bool superseded_ = false;
  bool released_ = false;
  bool disposed_ = false;
};

}  // namespace velto::ui
