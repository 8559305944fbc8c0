/*
 * Evaluates damped springs and bezier curves as plain functions and drives QML values with them. A
 * SpringValue stores the offset and velocity a run starts from; its clock then reports elapsed
 * time to tick, which computes the position from that start instead of stepping frame by frame, so
 * skipped frames add no error. Motion folds the stored choice and the platform's setting into one
 * cached flag, refreshed by init, setChoice and the platform's signal.
 */
#include "design_system/motion.h"

#include <QJSEngine>

#include <cmath>

#include "design_system/theme.h"

namespace velto::ui {

namespace {
const QString kMotionKey = QStringLiteral("velto.motion");
constexpr double kRestOffset = 1e-4;
constexpr double kRestVelocity = 1e-3;
}  // namespace

// The damping ratio zeta picks the formula: kSpringPress gives 35.856 / (2 * sqrt(620)) = 0.72,
// below 1, so it swings past its target. Mass and stiffness must be positive.
SpringState spring_at(const SpringSpec& s, double x0, double v0, double t) {
  const double w0 = std::sqrt(s.stiffness / s.mass);
  const double zeta = s.damping / (2 * std::sqrt(s.stiffness * s.mass));
  if (zeta < 1) {
    const double wd = w0 * std::sqrt(1 - zeta * zeta);
    const double e = std::exp(-zeta * w0 * t);
    const double a = x0;
    // Chosen so that the velocity at t = 0 comes out as v0: -zeta * w0 * x0 + b * wd = v0.
    const double b = (v0 + zeta * w0 * x0) / wd;
    const double c = std::cos(wd * t), sn = std::sin(wd * t);
    const double x = e * (a * c + b * sn);
    const double v = -zeta * w0 * x + e * (-a * wd * sn + b * wd * c);
    return {x, v};
  }
  // Needs its own formula: wd and r would both be 0 here, and the other two branches divide by
  // them.
  if (zeta == 1) {
    const double e = std::exp(-w0 * t);
    const double b = v0 + w0 * x0;
    return {e * (x0 + b * t), e * (b - w0 * (x0 + b * t))};
  }
  const double r = w0 * std::sqrt(zeta * zeta - 1);
  const double r1 = -zeta * w0 + r, r2 = -zeta * w0 - r;
  // Solves c1 + c2 = x0 together with c1 * r1 + c2 * r2 = v0.
  const double c2 = (v0 - r1 * x0) / (r2 - r1);
  const double c1 = x0 - c2;
  return {c1 * std::exp(r1 * t) + c2 * std::exp(r2 * t), c1 * r1 * std::exp(r1 * t) + c2 * r2 * std::exp(r2 * t)};
}

double curve_value(Curve curve, double t) {
  struct Points {
    double x1, y1, x2, y2;
  };
  // Indexed by the enum's value, so the rows must keep the order of Curve: overshoot is 4 and
  // takes the fifth row.
  static constexpr Points kPoints[] = {
      {0, 0, 0.58, 1}, {0.42, 0, 1, 1},   {0.42, 0, 0.58, 1}, {0.4, 0, 0.2, 1},
      {0.34, 1.56, 0.64, 1}, {0.3, 0.5, 0.5, 1}, {0.45, 0, 0.2, 1}, {0.2, 0.8, 0.3, 1},
  };
  const Points& p = kPoints[static_cast<int>(curve)];
  // Negated so that a NaN also gives 0.
  if (!(t > 0)) return 0;
  if (t >= 1) return 1;
  // x(u) is monotonic for every curve of the table: bisection finds u, then y(u).
  const auto bezier = [](double a, double b, double u) { return 3 * (1 - u) * (1 - u) * u * a + 3 * (1 - u) * u * u * b + u * u * u; };
  double lo = 0, hi = 1;
  // Forty halvings bring the interval under 1e-12, so the cap of 60 is only a backstop.
  for (int i = 0; i < 60 && hi - lo > 1e-12; ++i) {
    const double mid = (lo + hi) / 2;
    (bezier(p.x1, p.x2, mid) < t ? lo : hi) = mid;
  }
  return bezier(p.y1, p.y2, (lo + hi) / 2);
}

std::optional<Curve> curve_from_name(QStringView name) {
  static constexpr std::pair<const char16_t*, Curve> kNames[] = {
      {u"easeOut", Curve::easeOut},     {u"easeIn", Curve::easeIn},         {u"easeInOut", Curve::easeInOut},
      {u"standard", Curve::standard},   {u"overshoot", Curve::overshoot},   {u"flightX", Curve::flightX},
      {u"settleRing", Curve::settleRing}, {u"settleCheck", Curve::settleCheck},
  };
  for (const auto& [n, c] : kNames) {
    if (name == QStringView(n)) return c;
  }
  return std::nullopt;
}

MotionChoice parse_motion_choice(const std::optional<QString>& stored) {
  if (stored == QStringLiteral("reduced")) return MotionChoice::reduced;
  if (stored == QStringLiteral("system")) return MotionChoice::system;
  return MotionChoice::full;
}

QString motion_choice_name(MotionChoice c) {
  switch (c) {
    case MotionChoice::reduced: return QStringLiteral("reduced");
    case MotionChoice::system: return QStringLiteral("system");
    case MotionChoice::full: break;
  }
  return QStringLiteral("full");
}

Motion::Motion() {
  connect(Platform::instance(), &Platform::reduceMotionChanged, this, &Motion::update_reduced);
}

Motion* Motion::instance() {
  static Motion* m = new Motion;
  return m;
}

Motion* Motion::create(QQmlEngine*, QJSEngine*) {
  // The instance is shared with C++ callers, so the engine must not delete it.
  QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
  return instance();
}

// Keeps the pointer without owning it, so the store must outlive later setChoice calls; null gives
// the full choice and turns writing off.
void Motion::init(PreferenceStore* store) {
  store_ = store;
  choice_ = parse_motion_choice(store ? store->read(kMotionKey) : std::nullopt);
  emit choiceChanged();
  update_reduced();
}

void Motion::setChoice(MotionChoice c) {
  const bool changed = c != choice_;
  choice_ = c;
  // Handlers run before the flag is refreshed; reducedChanged follows only if it flips.
  if (changed) emit choiceChanged();
  if (store_) store_->write(kMotionKey, motion_choice_name(c));
  update_reduced();
}

void Motion::setChoice(const QString& name) { setChoice(parse_motion_choice(name)); }

bool Motion::reduced() const { return reduced_; }

double Motion::curve(const QString& name, double t) const {
  const auto c = curve_from_name(name);
  return c ? curve_value(*c, t) : t;
}

void Motion::update_reduced() {
  const bool r = choice_ == MotionChoice::reduced ||
                 (choice_ == MotionChoice::system && Platform::instance()->reduceMotion());
  if (r == reduced_) return;
  reduced_ = r;
  emit reducedChanged();
}

// An endless animation whose only job is to report the animation clock's time.
class SpringValue::Clock final : public QAbstractAnimation {
 public:
  explicit Clock(SpringValue* owner) : QAbstractAnimation(owner), owner_(owner) {}
  // No set length: the clock runs until stop() is called.
  int duration() const override { return -1; }

 protected:
  void updateCurrentTime(int ms) override { owner_->tick(ms); }

 private:
  SpringValue* owner_;
};

SpringValue::SpringValue(QObject* parent) : QObject(parent), clock_(new Clock(this)) {
  connect(clock_, &QAbstractAnimation::stateChanged, this, &SpringValue::runningChanged);
}

SpringValue::~SpringValue() = default;

bool SpringValue::running() const { return clock_->state() == QAbstractAnimation::Running; }

void SpringValue::setValue(double v) {
  clock_->stop();
  velocity_ = 0;
  if (v == value_) return;
  value_ = v;
  emit valueChanged();
}

void SpringValue::setTarget(double t) {
  // The same target set again at rest jumps instead of springing: after setValue(100) with target
  // 1, setTarget(1) puts the value at 1 at once.
  if (t == target_ && !running()) {
    if (value_ != t) setValue(t);
    return;
  }
  if (t != target_) {
    target_ = t;
    emit targetChanged();
  }
  // start() does nothing on a running animation, so without this stop the elapsed time would go on
  // counting from the old start.
  clock_->stop();
  x0_ = value_ - target_;
  v0_ = velocity_;
  if (std::fabs(x0_) < kRestOffset && std::fabs(v0_) < kRestVelocity) return;
  clock_->start();
}

void SpringValue::springTo(double target, double velocity) {
  clock_->stop();
  if (target != target_) {
    target_ = target;
    emit targetChanged();
  }
  velocity_ = velocity;
  x0_ = value_ - target_;
  v0_ = velocity_;
  // Too close to rest to be worth a run: land exactly on the target and drop the velocity.
  if (std::fabs(x0_) < kRestOffset && std::fabs(v0_) < kRestVelocity) {
    setValue(target_);
    return;
  }
  clock_->start();
}

void SpringValue::setSpec(const QString& s) {
  if (s == spec_name_) return;
  spec_name_ = s;
  spec_ = s == u"sheet" ? kSpringSheet : s == u"bouncy" ? kSpringBouncy : kSpringPress;
  emit specChanged();
}

void SpringValue::tick(int ms) {
  const SpringState st = spring_at(spec_, x0_, v0_, ms / 1000.0);
  velocity_ = st.velocity;
  double v = target_ + st.offset;
  // Both must be small: a bouncy spring crosses its target with offset 0 while still moving fast.
  // Snapping then makes the final value equal the target exactly.
  if (std::fabs(st.offset) < kRestOffset && std::fabs(st.velocity) < kRestVelocity) {
    v = target_;
    velocity_ = 0;
    clock_->stop();
  }
  if (v != value_) {
    value_ = v;
    emit valueChanged();
  }
}

Haptics* Haptics::instance() {
  static Haptics* h = new Haptics;
  return h;
}

Haptics* Haptics::create(QQmlEngine*, QJSEngine*) {
  QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
  return instance();
}

void Haptics::clear() {
  calls_.clear();
  emit called();
}

void Haptics::record(const QString& kind) {
  calls_.append(kind);
  emit called();
}

}  // namespace velto::ui
