// The app frame's Quick tests drive the fake core library through this object (the context
// property `fakeCore`): start the core on it, script the replies of functions by number with
// records built from plain QML values, count the calls of a function, hold port replies back.
// Every Quick test file runs in its own process, so each starts from a reset fake.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

namespace velto::ui::testing {

class FakeCoreControl : public QObject {
  Q_OBJECT
 public:
  explicit FakeCoreControl(QObject* parent = nullptr);
  ~FakeCoreControl() override;

  // Loads the fake, starts the core on it and lets the kit's texts come from it (each key shows
  // as itself). True when the core started.
  Q_INVOKABLE bool start();
  // Every later call of `function` answers `reply`; an empty reply removes the script.
  Q_INVOKABLE void replyTo(int function, const QByteArray& reply);
  // How many times `function` was called since the last `mark` (or the start).
  Q_INVOKABLE int calls(int function) const;
  Q_INVOKABLE void mark();
  Q_INVOKABLE void hold(bool hold);

  // Replies.
  Q_INVOKABLE QByteArray okUnit() const;
  Q_INVOKABLE QByteArray okU32(int value) const;
  Q_INVOKABLE QByteArray okBool(bool value) const;
  // A VeltoError of kind (CoreErrors) with its detail.
  Q_INVOKABLE QByteArray failed(int kind, const QString& detail) const;
  // {branchId, branchName, reconfiguring}: absent keys are absent fields.
  Q_INVOKABLE QByteArray deviceConfig(const QVariantMap& config) const;
  // The signed-in session of `displayName`, or none for an undefined name (current_session).
  Q_INVOKABLE QByteArray session(const QVariant& displayName) const;
  // A sign-in's answer: the session of `displayName` (sign_in, login).
  Q_INVOKABLE QByteArray signedIn(const QString& displayName) const;
  // {ready, blockers: [{kind, text, tillId}]}.
  Q_INVOKABLE QByteArray readiness(const QVariantMap& readiness) const;
  // Branches b1, b2 ... named by `names`.
  Q_INVOKABLE QByteArray branches(const QStringList& names) const;

  // A ready scope's shared state, owned by this object, whose device reset counts in
  // `deviceResets`, on the core started here (one made before `start` gets it then).
  Q_INVOKABLE QObject* newSharedState();
  Q_INVOKABLE int deviceResets() const { return device_resets_; }
  // A path named `name` in a folder of this object's, removed with it (empty when none could be made).
  Q_INVOKABLE QString scratchPath(const QString& name);

 private:
  struct Library;
  std::unique_ptr<Library> library_;
  std::unique_ptr<QTemporaryDir> scratch_;
  int device_resets_ = 0;
  QList<QPointer<QObject>> shared_states_;
  qsizetype mark_ = 0;
};

}  // namespace velto::ui::testing
