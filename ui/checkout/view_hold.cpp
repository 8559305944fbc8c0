/*
 * Tracks views by their `destroyed` signals and deletes the held object once both the owner's
 * claim and the views are gone.
 */
#include "checkout/view_hold.h"

namespace velto::ui::checkout {

void ViewHold::viewed_by(QObject* view) {
  if (!view || views_.contains(view)) return;
  views_.insert(view);
  QObject::connect(view, &QObject::destroyed, held_, [this, view] {
    views_.remove(view);
    if (let_go_ && views_.isEmpty()) held_->deleteLater();
  });
}

void ViewHold::let_go() {
  if (let_go_) return;
  let_go_ = true;
  // Without a parent, the old owner's destructor can't delete it while views remain.
  held_->setParent(nullptr);
  if (views_.isEmpty()) delete held_;  // this holder goes with it
}

}  // namespace velto::ui::checkout
