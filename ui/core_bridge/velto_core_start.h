// Starting the one core object, and the core's texts for the UI.
//
// VeltoCore::start: initialises the bridge if this process has not yet, releases the core started
// before (one core per store file: the old one lets go of the store first), then makes a new one
// with `new`, and drops any realtime subscription the new core holds (unsubscribe_realtime). The
// reply holds the new handle, which is also the current one from then on, or the VeltoError of
// `new`, or the fault of the bridge's init. A new core moves the texts (note_locale_changed), so
// what was shown before it answered is looked up in its catalog. GUI thread only.
//
// VeltoCore::start_realtime: the realtime session of the current core (ui/core_bridge/streams.h).
#pragma once

#include <chrono>
#include <memory>

#include <QFuture>
#include <QString>
#include <QVariant>

#include "core_bridge/call.h"
#include "core_bridge/gen/records.h"

namespace velto::ui::core_bridge {

class RealtimeSession;

class VeltoCore {
 public:
  static QFuture<Reply<CoreHandle>> start(const VeltoConfig& config);
  // The core started last; disposed before a start succeeded.
  static CoreHandle current();
  // The picture folder of the core last started: "images" beside its store; empty when none runs
  // or its store has no folder.
  static QString images_dir();
  // Releases the current core.
  static void stop();
  // As the program ends: waits (taking the GUI thread's events) for a start still under way, at
  // most `at_most`, then releases the current core, so no core is left making itself or running
  // its threads while the process goes down.
  static void stop_for_exit(std::chrono::milliseconds at_most);
  // Last, once the window and its screens are gone and no event loop runs: deletes the objects
  // whose deletion was deferred (a realtime session let go of as the window closed holds a handle
  // on the core), releases the current core, then ends every core of the library whatever still
  // holds a handle (the answer of a call that came too late for the event loop holds the handlers
  // waiting for it, and they hold handles), waiting at most `at_most` for the calls and tasks
  // still running: so each core has joined its threads and closed its store while the process is
  // still whole (a call or task waiting on the service has its request cut). No handle may be
  // used afterwards. False, and a line on standard error saying the store was not closed, when a
  // core was still running at the limit.
  static bool end_for_exit(std::chrono::milliseconds at_most);
  // end_for_exit, and when a core was still running at the limit the process ends there, with
  // EXIT_FAILURE: its status says the stop fell short (nothing more of the process can end in
  // order while a core runs).
  static void end_or_fail_for_exit(std::chrono::milliseconds at_most);
  // Starts the realtime streams of the current core; fails with start_realtime's VeltoError.
  static QFuture<Reply<std::shared_ptr<RealtimeSession>>> start_realtime();
};

// The catalog's text of `key` in the core's language; the key itself when no core answers.
QString core_tr(const QString& key);
// The string of a UiText (or of any other value, as text) through core_tr.
QString resolve_text(const QVariant& text);

}  // namespace velto::ui::core_bridge
