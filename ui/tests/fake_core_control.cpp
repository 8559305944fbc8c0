/*
 * Turns plain QML values into the reply bytes a core call would return, and scripts a fake core
 * library to answer with them. A test calls `start` first, since scripting, counting, marking and
 * holding all go through the library it creates. The reply builders touch no state: they fill a
 * record, encode it behind a status byte, and the test hands the bytes to `replyTo`. Shared states
 * may be made before or after `start`; both ways they end up on the started core.
 */
#include "fake_core_control.h"

#include "core_bridge/core_bridge.h"
#include "core_bridge/gen/records.h"
#include "core_bridge/testing/bridge_test_support.h"
#include "core_bridge/velto_core_start.h"
#include "core_bridge/wire.h"
#include "design_system/texts.h"
#include "frame/providers.h"

namespace velto::ui::testing {

using namespace core_bridge;

// `fake` must stay declared before `hold`, whose initializer looks its symbol up in `fake.dl`.
struct FakeCoreControl::Library {
  core_bridge::testing::FakeCoreLibrary fake{VELTO_FAKE_CORE};
  FakeCoreHold hold = reinterpret_cast<FakeCoreHold>(dlsym(fake.dl, "fake_core_hold"));
};

namespace {

// A reply is a status byte and then its payload: 0 and the value here, 1 and a VeltoError in
// `failed`.
template <class T>
QByteArray ok_of(const T& value) {
  WireWriter w;
  w.u8(0);
  put(w, value);
  return w.take();
}

// An absent key and an explicit null both give nullopt.
std::optional<QString> text_of(const QVariantMap& map, const char* key) {
  const QVariant v = map.value(QLatin1String(key));
  if (!v.isValid() || v.isNull()) return std::nullopt;
  return v.toString();
}

}  // namespace

FakeCoreControl::FakeCoreControl(QObject* parent) : QObject(parent) {}
// Defined here because destroying `library_` needs `Library` complete, and the header only
// declares it.
FakeCoreControl::~FakeCoreControl() = default;

// The folder is made once, at the first call; if that fails it is not tried again, and later calls
// return an empty path too.
QString FakeCoreControl::scratchPath(const QString& name) {
  if (!scratch_) scratch_ = std::make_unique<QTemporaryDir>();
  return scratch_->isValid() ? scratch_->filePath(name) : QString();
}

bool FakeCoreControl::start() {
  library_ = std::make_unique<Library>();
  // `init` yields a value on failure, so a true result here means an error.
  if (CoreBridge::instance().init(QStringLiteral(VELTO_FAKE_CORE))) return false;
  auto made = core_bridge::testing::wait(VeltoCore::start(VeltoConfig{}));
  auto* texts = Texts::instance();
  // The fake has no catalog: every key shows as itself.
  texts->set_provider([](const QString& key) { return key; });
  texts->set_resolver(&resolve_text);
  if (!made || !made->ok()) return false;
  // A state destroyed since it was made leaves a null QPointer, which the cast passes over.
  for (const QPointer<QObject>& shared : shared_states_) {
    if (auto* state = qobject_cast<frame::SharedState*>(shared.data())) state->set_core(made->value());
  }
  return true;
}

void FakeCoreControl::replyTo(int function, const QByteArray& reply) { library_->fake.reply_to(function, reply); }

// With 5 calls recorded at `mark`, then two of function 7 and one of another, `calls(7)` gives 2.
int FakeCoreControl::calls(int function) const {
  return static_cast<int>(library_->fake.calls().mid(mark_).count(static_cast<std::int32_t>(function)));
}

void FakeCoreControl::mark() { mark_ = library_->fake.calls().size(); }

void FakeCoreControl::hold(bool hold) { library_->hold(hold ? 1 : 0); }

QByteArray FakeCoreControl::okUnit() const { return QByteArray(1, '\0'); }

QByteArray FakeCoreControl::okU32(int value) const { return ok_of(static_cast<quint32>(value)); }
QByteArray FakeCoreControl::okBool(bool value) const { return ok_of(value); }

QByteArray FakeCoreControl::failed(int kind, const QString& detail) const {
  VeltoError e = VeltoError::internal(detail);
  e.kind = static_cast<VeltoError::Kind>(kind);
  WireWriter w;
  w.u8(1);
  put(w, e);
  return w.take();
}

QByteArray FakeCoreControl::deviceConfig(const QVariantMap& config) const {
  DeviceConfigView c;
  c.branch_id = text_of(config, "branchId");
  c.branch_name = text_of(config, "branchName");
  c.reconfiguring = config.value(QStringLiteral("reconfiguring")).toBool();
  // A branch alone binds the device: {branchId: "b1"} is bound, while adding reconfiguring: true
  // makes it unbound with the id still sent.
  c.is_bound = c.branch_id.has_value() && !c.reconfiguring;
  return ok_of(c);
}

// Encodes an optional session, unlike `signedIn`, which encodes a bare one, so the two replies are
// not interchangeable.
QByteArray FakeCoreControl::session(const QVariant& displayName) const {
  if (!displayName.isValid() || displayName.isNull()) return ok_of(std::optional<SessionSnapshot>());
  SessionSnapshot s;
  s.user_id = QStringLiteral("u1");
  s.display_name = displayName.toString();
  s.role = QStringLiteral("teller");
  s.currency_code = QStringLiteral("EGP");
  return ok_of(std::optional(s));
}

QByteArray FakeCoreControl::signedIn(const QString& displayName) const {
  SessionSnapshot s;
  s.user_id = QStringLiteral("u1");
  s.display_name = displayName;
  s.role = QStringLiteral("teller");
  s.currency_code = QStringLiteral("EGP");
  return ok_of(s);
}

// The parent also keeps the QML engine from garbage collecting the returned object.
QObject* FakeCoreControl::newSharedState() {
  auto* shared = new frame::SharedState(this);
  shared->device_reset()->set([this] { ++device_resets_; });
  shared->set_core(VeltoCore::current());
  shared_states_.append(shared);
  return shared;
}

// `ready` is taken as given, not derived from the blockers, and every blocker counts 1.
QByteArray FakeCoreControl::readiness(const QVariantMap& readiness) const {
  ReconfigureReadinessView r;
  r.ready = readiness.value(QStringLiteral("ready")).toBool();
  for (const QVariant& b : readiness.value(QStringLiteral("blockers")).toList()) {
    const QVariantMap m = b.toMap();
    ReconfigureBlockerView blocker;
    blocker.kind = m.value(QStringLiteral("kind")).toString();
    blocker.count = 1;
    blocker.text = m.value(QStringLiteral("text")).toString();
    blocker.till_id = text_of(m, "tillId");
    r.blockers.append(blocker);
  }
  return ok_of(r);
}

QByteArray FakeCoreControl::branches(const QStringList& names) const {
  QList<BranchView> list;
  for (qsizetype i = 0; i < names.size(); ++i) {
    list.append(BranchView{QStringLiteral("b%1").arg(i + 1), names[i], true, std::nullopt});
  }
  return ok_of(list);
}

}  // namespace velto::ui::testing
