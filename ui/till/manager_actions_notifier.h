// The acts waiting for a manager's sign-off (pending_manager_actions), the pick of which to clear,
// and the one-PIN batch that clears them (authorize_manager_actions). The state only: the page and
// its PIN sheet lay it out.
//
// `askManager` opens the manager's approval prompt for the batch: the prompt owns the PIN, its
// busy look and the refusal shown; a batch the core accepts closes it and lands in `lastResult`.
//
// The pick: none tapped means every act shown; the first tap on X picks every other act shown;
// removing the last picked act means every act again.
//
// Guarantees:
//   - A batch sends the ids of the acts shown when the PIN was typed, never an empty list: an act
//     a re-read brings in while the PIN sheet is open is not signed off unseen.
//   - Every failure of a batch clears busy and the PIN: a refusal shows the core's words (a
//     forbidden refusal its reason as the core wrote it), anything else "err.generic".
//   - An answer after the model is gone is dropped. GUI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "core_bridge/call.h"
#include "core_bridge/gen/records.h"
#include "core_bridge/ui_text.h"
#include "frame/providers.h"
#include "history/manager_prompt.h"

namespace velto::ui::till {

class ManagerActionsNotifier : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The scope's shared state: its core, and the ticks that read the acts again.
  Q_PROPERTY(velto::ui::frame::SharedState* shared READ shared WRITE set_shared NOTIFY sharedChanged)
  // How many acts wait for a manager's sign-off.
  Q_PROPERTY(int count READ count NOTIFY changed)
  // "<n> need a manager" in the language in force, counted by the core.
  Q_PROPERTY(QString headline READ headline NOTIFY changed)
  // Why a sign-off cannot be sent now (offline), in words; "" while online.
  Q_PROPERTY(QString connectionNote READ connection_note NOTIFY changed)
  // Online and at least one act waits: the batch can be signed off.
  Q_PROPERTY(bool canAuthorize READ can_authorize NOTIFY changed)
  // The ids picked to clear; empty means every act shown.
  Q_PROPERTY(QStringList chosen READ chosen NOTIFY changed)
  // A batch is being signed off.
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  // Why the last batch was refused or failed, as a UiText; undefined when none.
  Q_PROPERTY(QVariant error READ error_value NOTIFY changed)
  // The waiting acts, oldest first (what, why, who and when).
  Q_PROPERTY(QList<velto::ui::core_bridge::ManagerActionView> actions READ actions NOTIFY changed)
  // The last batch's answer (a BatchAuthorizeView), or undefined.
  Q_PROPERTY(QVariant lastResult READ last_result_value NOTIFY changed)
  // The last batch left some acts unsigned (its answer's `left` is not empty).
  Q_PROPERTY(bool lastPartial READ last_partial NOTIFY changed)

 public:
  explicit ManagerActionsNotifier(QObject* parent = nullptr) : QObject(parent) { follow_language(); }
  ManagerActionsNotifier(core_bridge::CoreHandle core, frame::SharedState* shared, QObject* parent = nullptr);

  frame::SharedState* shared() const { return shared_; }
  void set_shared(frame::SharedState* shared);
  const core_bridge::ManagerActionsView& view() const { return view_; }
  int count() const { return static_cast<int>(view_.count); }
  QString headline() const { return view_.headline; }
  QString connection_note() const { return view_.connection_note; }
  bool can_authorize() const { return view_.can_authorize; }
  // The ids picked (empty: every act shown).
  QStringList chosen() const { return chosen_.values(); }
  Q_INVOKABLE bool isChosen(const QString& id) const { return chosen_.isEmpty() || chosen_.contains(id); }
  bool busy() const { return busy_; }
  const std::optional<core_bridge::UiText>& error() const { return error_; }
  QVariant error_value() const { return error_ ? QVariant::fromValue(*error_) : QVariant(); }
  const std::optional<core_bridge::BatchAuthorizeView>& last_result() const { return last_; }
  QVariant last_result_value() const { return last_ ? QVariant::fromValue(*last_) : QVariant(); }
  bool last_partial() const { return last_ && !last_->left.isEmpty(); }
  QList<core_bridge::ManagerActionView> actions() const { return view_.actions; }
  // A row's subtitle: who did it and when (the core's stamp format, isolated), joined by " · ".
  Q_INVOKABLE QString meta(int row) const;

  Q_INVOKABLE void toggle(const QString& id);
  // Re-reads the acts (the server's flags first when online).
  Q_INVOKABLE void refresh();
  // The PIN sheet opens: the acts it will sign off are fixed now, as shown.
  Q_INVOKABLE void beginBatch();
  // Signs off the acts fixed by `beginBatch` with the manager's PIN (4 to 6 digits, trimmed).
  Q_INVOKABLE void authorize(const QString& pin);
  // Fixes the batch as shown and opens the manager's prompt for it (owned by this model); nullptr
  // when nothing is shown.
  Q_INVOKABLE velto::ui::history::ManagerPrompt* askManager(const QString& reason);

 signals:
  void changed();
  void sharedChanged();

 private:
  core_bridge::CoreHandle core() const { return shared_ && shared_->core().valid() ? shared_->core() : core_; }
  void reread();
  void follow_language();
  void signed_off(const core_bridge::BatchAuthorizeView& result);

  core_bridge::CoreHandle core_;
  QPointer<frame::SharedState> shared_;
  QList<QMetaObject::Connection> watches_;
  core_bridge::ManagerActionsView view_;
  QSet<QString> chosen_;
  QList<QString> batch_;  // the ids the open PIN sheet signs off
  bool busy_ = false;
  std::optional<core_bridge::UiText> error_;
  std::optional<core_bridge::BatchAuthorizeView> last_;
  std::optional<core_bridge::BatchAuthorizeView> answered_;  // the prompt's batch, until it closes
};

}  // namespace velto::ui::till
