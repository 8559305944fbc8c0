// A look at the live till (a recorded cash spot check) and, on a blind count, the close figures
// unlocked by a manager's PIN. Both ask for access first:
//
// | cash_spot_access | then                                                                    |
// |------------------|-------------------------------------------------------------------------|
// | "allow"          | the act at once, without an approval                                    |
// | anything else    | the manager's PIN (`pinNeeded(prompt)`, over approve_cash_spot); the act |
// |                  | with the approval it gives; a dismissed prompt ends the flow quietly    |
//
// The acts: close_figures (answers the figures) and cash_spot_view (answers the spot view, whose
// report the caller shows). The core's refusal of either ends the flow without a word; any other
// failure says "err.generic" in a danger toast. Nothing opens in either case. A flow gone by an
// answer drops it. `recordPrint` marks a spot view printed (its answer and failure ignored);
// `looked` bumps the drawer tick once the report was closed, so the till views re-read.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

#include "core_bridge/call.h"
#include "core_bridge/gen/records.h"
#include "frame/providers.h"
#include "history/manager_prompt.h"

namespace velto::ui::till {

class CashSpotFlow : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The scope's shared state: its core, and the drawer tick bumped once a look ended.
  Q_PROPERTY(velto::ui::frame::SharedState* shared READ shared WRITE set_shared NOTIFY sharedChanged)
  // The act is under way (the core reads the figures or the spot view). While a manager's PIN is
  // asked for it is not: the PIN's sheet stands over the screen, and a button spinning behind it
  // would draw frames for as long as nobody answers. A second flow does not start in either case.
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

 public:
  using Access = std::function<void(bool granted, const std::optional<core_bridge::ApprovalView>& approval)>;

  explicit CashSpotFlow(QObject* parent = nullptr) : QObject(parent) {}
  CashSpotFlow(core_bridge::CoreHandle core, frame::SharedState* shared, QObject* parent = nullptr)
      : QObject(parent), core_(std::move(core)), shared_(shared) {}

  frame::SharedState* shared() const { return shared_; }
  void set_shared(frame::SharedState* shared) {
    if (shared_ == shared) return;
    shared_ = shared;
    emit sharedChanged();
  }
  bool busy() const { return busy_; }

  void unlock(Access done);
  void unlock_close_figures(std::function<void(std::optional<core_bridge::CloseTillPreviewView>)> done);
  void open_cash_spot(std::function<void(std::optional<core_bridge::CashSpotView>)> done);

  // QML's ways in: the answers come as `figuresUnlocked` and `spotOpened`.
  Q_INVOKABLE void unlockCloseFigures();
  Q_INVOKABLE void openCashSpot();
  Q_INVOKABLE void recordPrint(const QString& view_id);
  Q_INVOKABLE void looked();

 signals:
  void sharedChanged();
  void busyChanged();
  // A manager's PIN is wanted: the host shows the prompt's sheet.
  void pinNeeded(velto::ui::history::ManagerPrompt* prompt);
  void figuresUnlocked(const QVariant& figures);
  // The spot view's report and its id.
  void spotOpened(const QVariant& report, const QString& viewId);

 private:
  core_bridge::CoreHandle core() const { return shared_ && shared_->core().valid() ? shared_->core() : core_; }
  void set_busy(bool busy);
  template <class T>
  void failed(const core_bridge::Reply<T>& reply) const;
  // Access first (`unlock`), then `read(approval)`, busy meanwhile; none when another read or ask
  // runs, when access was not given, or when the read failed (a failure said).
  template <class View, class Read>
  void unlocked_read(Read read, std::function<void(std::optional<View>)> done);

  core_bridge::CoreHandle core_;
  QPointer<frame::SharedState> shared_;
  bool busy_ = false;
  bool asking_ = false;  // from the access check until the manager's PIN is answered
};

}  // namespace velto::ui::till
