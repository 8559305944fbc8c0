#include "design_system/status_mark_items.h"

#include <QPainter>

#include <cmath>

#include "design_system/motion.h"
#include "design_system/theme.h"

namespace velto::ui {

namespace {

MarkColors theme_mark_colors() {
  const VeltoColors& c = Theme::instance()->colors();
  return {c.color(ColorRole::primary),   c.color(ColorRole::primarySoft), c.color(ColorRole::onPrimary),
          c.color(ColorRole::success),   c.color(ColorRole::warning),     c.color(ColorRole::warningSoft)};
}

bool reduced() { return Motion::instance()->reduced(); }

}  // namespace

MarkItem::MarkItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  connect(Theme::instance(), &Theme::colorsChanged, this, [this] { update(); });
  connect(Motion::instance(), &Motion::reducedChanged, this, [this] { follow_motion(); });
}

void MarkItem::repaint_on(std::initializer_list<MarkClock*> clocks) {
  for (MarkClock* c : clocks) {
    connect(c, &MarkClock::ticked, this, [this] {
      update();
      emit repainted();
    });
    connect(c, &QAbstractAnimation::stateChanged, this, [this] { emit repainted(); });
  }
}

void MarkItem::componentComplete() {
  QQuickPaintedItem::componentComplete();
  started();
  follow_motion();
}

MarkClock::MarkClock(int duration_ms, Mode mode, QObject* parent)
    : QAbstractAnimation(parent), duration_(duration_ms), mode_(mode) {}

void MarkClock::set(double v) {
  if (v == value_) return;
  value_ = v;
  emit ticked();
}

void MarkClock::run() {
  if (running()) return;
  if (mode_ == Mode::once && phase_ >= 1) return;
  if (mode_ == Mode::there_and_back && phase_ >= 2) return;
  start_phase_ = phase_;
  start();
}

void MarkClock::run_from(double v) {
  stop();
  phase_ = v;
  set(v);
  run();
}

void MarkClock::jump(double v) {
  stop();
  phase_ = v;
  set(v);
}

void MarkClock::updateCurrentTime(int ms) {
  double phase = start_phase_ + double(ms) / duration_;
  switch (mode_) {
    case Mode::once:
      phase = std::min(phase, 1.0);
      break;
    case Mode::repeat: phase = std::fmod(phase, 1.0); break;
    case Mode::back_and_forth: phase = std::fmod(phase, 2.0); break;
    case Mode::there_and_back: phase = std::min(phase, 2.0); break;
  }
  phase_ = phase;
  const bool back = (mode_ == Mode::back_and_forth || mode_ == Mode::there_and_back) && phase > 1;
  set(back ? 2 - phase : phase);
  if ((mode_ == Mode::once && phase >= 1) || (mode_ == Mode::there_and_back && phase >= 2)) stop();
}

// --- SyncGlyph

namespace {
std::optional<SyncState> sync_state_from_name(const QString& n) {
  if (n == u"online") return SyncState::online;
  if (n == u"syncing") return SyncState::syncing;
  if (n == u"offline") return SyncState::offline;
  return std::nullopt;
}
}  // namespace

SyncGlyph::SyncGlyph(QQuickItem* parent)
    : MarkItem(parent),
      spin_(1000, MarkClock::Mode::repeat, this),
      // One breath, in and out within the check's 400 ms, each time the glyph comes to online: a
      // command sent at a tap leaves the screen still within a second of it.
      breathe_(200, MarkClock::Mode::there_and_back, this),
      trans_(400, MarkClock::Mode::once, this) {
  trans_.jump(1);  // the first state shows without a transition
  repaint_on({&spin_, &breathe_, &trans_});
}

QString SyncGlyph::stateName() const {
  switch (state_) {
    case SyncState::syncing: return QStringLiteral("syncing");
    case SyncState::offline: return QStringLiteral("offline");
    case SyncState::online: break;
  }
  return QStringLiteral("online");
}

void SyncGlyph::setStateName(const QString& name) {
  const SyncState s = sync_state_from_name(name).value_or(SyncState::online);
  if (s == state_) return;
  if (!isComponentComplete()) {  // the first state shows without a transition
    state_ = previous_ = s;
    emit syncStateChanged();
    return;
  }
  previous_ = state_;
  state_ = s;
  if (reduced()) trans_.jump(1);
  else trans_.run_from(0);
  if (s == SyncState::online) breathe_.jump(0);  // one breath for each arrival at online
  emit syncStateChanged();
  follow_motion();
  update();
}

void SyncGlyph::follow_motion() {
  if (reduced()) {
    spin_.halt();
    breathe_.halt();
  } else {
    if (state_ == SyncState::syncing) spin_.run();
    else spin_.halt();
    if (state_ == SyncState::online) breathe_.run();
    else breathe_.halt();
  }
  emit repainted();
}

SyncGlyphFrame SyncGlyph::frame() const {
  const VeltoColors& c = Theme::instance()->colors();
  return {state_,
          previous_,
          curve_value(Curve::easeOut, trans_.value()),
          spin_.value(),
          curve_value(Curve::easeInOut, breathe_.value()),
          c.color(ColorRole::primary),
          c.color(ColorRole::warning)};
}

void SyncGlyph::paint(QPainter* painter) { paint_sync_glyph(*painter, std::min(width(), height()), frame()); }

// --- SettleMark

SettleMark::SettleMark(QQuickItem* parent)
    : MarkItem(parent), play_(1300, MarkClock::Mode::once, this), fade_(200, MarkClock::Mode::once, this) {
  fade_.jump(1);
  repaint_on({&play_, &fade_});
}

void SettleMark::follow_motion() {
  if (!reduced() || reduced_once_) return;
  reduced_once_ = true;  // the finished mark fades in, once per mark
  play_.jump(1);
  fade_.run_from(0);
}

void SettleMark::paint(QPainter* painter) {
  painter->setOpacity(fade_.value());
  paint_settle_mark(*painter, std::min(width(), height()), play_.value(), theme_mark_colors());
}

// --- QueuedMark

// The face enters, its hand turns once round in 4 s and then rests: a queued sale's card that stays
// up draws no frame for it.
QueuedMark::QueuedMark(QQuickItem* parent)
    : MarkItem(parent), enter_(550, MarkClock::Mode::once, this), loop_(4000, MarkClock::Mode::once, this) {
  repaint_on({&enter_, &loop_});
}

void QueuedMark::follow_motion() {
  if (!reduced()) return;  // turning motion back on does not restart the hand
  enter_.jump(1);
  loop_.halt();
}

void QueuedMark::paint(QPainter* painter) {
  paint_queued_mark(*painter, std::min(width(), height()), enter_.value(), loop_.value(), theme_mark_colors());
}

// --- AnimatedBrandMark

// The mark greets once as it is shown (one orbit, one breath, both within kGreetingMs) and then rests
// at its start pose: a terminal at rest draws no frame for it.
AnimatedBrandMark::AnimatedBrandMark(QQuickItem* parent)
    : MarkItem(parent), orbit_(kGreetingMs, MarkClock::Mode::once, this), pulse_(kGreetingMs, MarkClock::Mode::once, this) {
  repaint_on({&orbit_, &pulse_});
}

void AnimatedBrandMark::follow_motion() {
  if (reduced()) {
    orbit_.halt();
    pulse_.halt();
  } else if (!orbit_.running()) {
    orbit_.run();  // each goes on from where it stopped; a finished one stays at rest
    pulse_.run();
  }
  emit repainted();
}

void AnimatedBrandMark::setColor(const QColor& c) {
  if (c == color_) return;
  color_ = c;
  emit colorChanged();
  update();
}

void AnimatedBrandMark::paint(QPainter* painter) {
  paint_brand_mark(*painter, std::min(width(), height()), orbit_.value(), pulse_.value(), color_);
}

// --- VeltoAvatarRing

VeltoAvatarRing::VeltoAvatarRing(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void VeltoAvatarRing::setColor(const QColor& c) {
  if (c == color_) return;
  color_ = c;
  emit changed();
  update();
}

void VeltoAvatarRing::setDashed(bool d) {
  if (d == dashed_) return;
  dashed_ = d;
  emit changed();
  update();
}

void VeltoAvatarRing::paint(QPainter* painter) { paint_avatar_ring(*painter, QSizeF(width(), height()), color_, dashed_); }

}  // namespace velto::ui
