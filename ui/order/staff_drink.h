// A walk-in cart line taken from the branch's daily pool of staff drinks.
//
// `staff_drink_tile_shows`: the action is offered only with staff tools on the row (a charged
// walk-in cart, not a table's, not a fired one), on a line without a mark, and when the core's
// preview (with an empty note) says the line is offerable.
//
// `StaffDrinkPreviews` caches the core's empty-note previews per (item, size, quantity, line key);
// a failed preview is none. The cache is dropped after every change of a mark and on the ticket tick.
//
// `StaffDrinkSheet` is the sheet of one line: its note (the mark's note when marked), a preview
// asked again for each keystroke with the note as typed (else the cached one), and its three acts:
//   record  - by the preview's access word: "allow" goes on, "needs_approval" asks a manager
//             (no approval: the sheet stays open, not busy, no error), anything else shows the
//             access reason; then mark_staff_drink with the note as typed and the approval;
//   save    - edit_staff_drink_note (a blank note is not saved);
//   remove  - unmark_staff_drink.
// Each landing drops the previews, reloads the cart, then closes the sheet (`landed`) and toasts.
// A refusal keeps the sheet open with the forbidden action, the validation detail, or the error's
// text. GUI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "core_bridge/core_bridge.h"
#include "core_bridge/gen/records.h"
#include "history/manager_prompt.h"
#include "order/staff_drink_previews.h"

namespace velto::ui::order {

class CartNotifier;
class OrderNotifier;

StaffPreviewKey staff_preview_key(const core_bridge::CartLineView& line, bool with_line_key);

// The core's preview of `key` with `note`; none when it fails.
std::optional<core_bridge::StaffDrinkPreviewView> ask_staff_preview(const core_bridge::CoreHandle& core,
                                                                    const StaffPreviewKey& key, const QString& note);

bool staff_drink_tile_shows(const core_bridge::CartLineView& line, bool staff_allowed,
                            const std::optional<QString>& table_id, StaffDrinkPreviews& previews);

// The sheet's error line for a refusal: a forbidden act's action, a validation's detail, else the text form.
QString staff_drink_error_text(const core_bridge::VeltoError& error, const OrderNotifier& order);

class StaffDrinkSheet : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("opened for a cart line")
  // The line already counts as a staff drink when the sheet opens: it saves the note or removes the mark.
  Q_PROPERTY(bool marked READ marked CONSTANT)
  // The note as typed (the mark's note when marked); each change asks the core's preview again.
  Q_PROPERTY(QString note READ note WRITE set_note NOTIFY changed)
  // An act is in flight: the buttons wait.
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  // The last refusal in words (a forbidden action, a validation's detail, the error's text); "" when none.
  Q_PROPERTY(QString error READ error NOTIFY changed)
  // The sheet is still open: false once it closed or an act landed, after which answers change nothing.
  Q_PROPERTY(bool open READ open NOTIFY changed)
  // The core answered a preview for this line (with the note, else the cached empty-note one).
  Q_PROPERTY(bool hasPreview READ has_preview NOTIFY changed)
  // The day's pool in the language in force: how many are left, or over, today; "" without a preview.
  Q_PROPERTY(QString poolLine READ pool_line NOTIFY changed)
  // Marking the line takes the pool past the day's allowance.
  Q_PROPERTY(bool overAllowance READ over_allowance NOTIFY changed)
  // The warning shown when over the allowance; "" when not over or without a preview.
  Q_PROPERTY(QString overWarning READ over_warning NOTIFY changed)
  // Why the pool refuses the line with the note typed, in words; "" with no note typed, an error shown or none.
  Q_PROPERTY(QString refusal READ refusal NOTIFY changed)
  // Recording is offered: not marked, the preview allows it and no act is in flight.
  Q_PROPERTY(bool canRecord READ can_record NOTIFY changed)
  // Saving is offered: marked, a non-blank note and no act in flight.
  Q_PROPERTY(bool canSaveNote READ can_save_note NOTIFY changed)

 public:
  StaffDrinkSheet(OrderNotifier* order, CartNotifier* cart, StaffDrinkPreviews* previews,
                  core_bridge::CartLineView line, QObject* parent = nullptr);

  bool marked() const { return line_.staff_drink.has_value(); }
  const QString& note() const { return note_; }
  void set_note(const QString& note);
  bool busy() const { return busy_; }
  const QString& error() const { return error_; }
  bool open() const { return open_; }
  const std::optional<core_bridge::StaffDrinkPreviewView>& preview() const { return preview_; }
  bool has_preview() const { return preview_.has_value(); }
  QString pool_line() const { return preview_ ? preview_->headline : QString(); }
  bool over_allowance() const { return preview_ && preview_->decision.over_allowance; }
  QString over_warning() const { return preview_ ? preview_->over_warning : QString(); }
  // The refusal shown under the note: only with a typed note and no error.
  QString refusal() const;
  bool can_record() const { return !marked() && preview_ && preview_->decision.allowed && !busy_; }
  bool can_save_note() const { return marked() && !busy_ && !note_.trimmed().isEmpty(); }

  Q_INVOKABLE void record(velto::ui::history::ManagerPrompts* prompts);
  Q_INVOKABLE void saveNote();
  Q_INVOKABLE void remove();
  // The user closed the sheet: late answers change nothing on it.
  Q_INVOKABLE void close();

 signals:
  void changed();
  // The act went through and the cart is reloaded: the sheet is done.
  void landed();

 private:
  void refresh_preview();
  void mark(const std::optional<core_bridge::ApprovalView>& approval, bool over);
  void run(QFuture<core_bridge::Reply<QList<core_bridge::CartLineView>>> call, const QString& toast_key,
           const QString& tone, const QString& suffix = {});
  void refused(const core_bridge::VeltoError& error);
  void stop_busy();

  QPointer<OrderNotifier> order_;
  QPointer<CartNotifier> cart_;
  QPointer<StaffDrinkPreviews> previews_;
  core_bridge::CartLineView line_;
  QString note_;
  bool busy_ = false;
  bool asking_ = false;  // a manager's PIN is asked for the record
  bool open_ = true;
  QString error_;
  std::optional<core_bridge::StaffDrinkPreviewView> preview_;
};

}  // namespace velto::ui::order
