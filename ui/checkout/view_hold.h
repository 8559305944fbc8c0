// ViewHold: keeps a notifier that QML views read alive for as long as one of them stands. The
// notifier's owner lets it go (`let_go`) where it used to delete it: it is deleted at once when no
// view reads it, else in the event round after its last view has gone, so no view ever reads a
// deleted notifier (its owner may go first, as when the signed-in scope ends under an open charge
// or a done card). GUI thread only.
#pragma once

#include <QObject>
#include <QSet>

namespace velto::ui::checkout {

class ViewHold {
 public:
  explicit ViewHold(QObject* held) : held_(held) {}
  ViewHold(const ViewHold&) = delete;
  ViewHold& operator=(const ViewHold&) = delete;

  // `view` reads the held notifier until it is destroyed.
  void viewed_by(QObject* view);
  // Ends the owner's claim; the held notifier may be deleted before this returns.
  void let_go();
  bool let_go_done() const { return let_go_; }

 private:
  QObject* held_;
  QSet<QObject*> views_;
  bool let_go_ = false;
};

}  // namespace velto::ui::checkout
