#include "frame/start_up.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <future>

#include "core_bridge/core_bridge.h"
#include "core_bridge/velto_core_start.h"
#include "design_system/texts.h"
#include "design_system/typography.h"

namespace velto::ui::frame {

namespace {

// The bundled fonts being loaded on their own thread, once `start_up_fonts_ahead` ran.
std::shared_future<bool>& fonts_ahead() {
  static std::shared_future<bool> loading;
  return loading;
}

bool say_fonts(bool fonts) {
  if (!fonts) std::fprintf(stderr, "velto: a bundled font could not be loaded; its text falls back to the system's\n");
  return fonts;
}

// Every step but the fonts.
void start_up_rest() {
  QCoreApplication::setOrganizationName(QString::fromLatin1(kOrganisationName));
  QCoreApplication::setApplicationName(QString::fromLatin1(kApplicationName));
  Texts* texts = Texts::instance();
  use_core_texts();
  core_bridge::CoreBridge::instance().set_locale_listener([texts] { texts->bump(); });
  // The program lets go of its core as it quits (the screens' own handles go with the window right
  // after), and ends every core as the application object goes, once the objects whose deletion
  // the closing window deferred are deleted: each core finishes its calls (those waiting on the
  // service cut), joins its threads and closes its store while the process is still whole. A host
  // that never runs the event loop's quit (a test's) ends its cores the same way. A core still
  // working at the limit leaves its store open: that is said on standard error and the program
  // ends there with a failing status, so a service manager or a script sees the stop fell short.
  static bool quit_hooked = false;
  if (!quit_hooked) {
    quit_hooked = true;
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                     [] { core_bridge::VeltoCore::stop_for_exit(std::chrono::seconds(10)); });
    qAddPostRoutine([] { core_bridge::VeltoCore::end_or_fail_for_exit(std::chrono::seconds(2)); });
  }
}

}  // namespace

bool start_up() {
  if (fonts_ahead().valid()) {
    start_up_rest();
    return fonts_ready();
  }
  const bool fonts = say_fonts(load_bundled_fonts());
  start_up_rest();
  return fonts;
}

void start_up_fonts_ahead() {
  if (!fonts_ahead().valid()) {
    // Nothing lays out a text meanwhile, so the font database is the thread's alone until it is
    // waited for.
    fonts_ahead() = std::async(std::launch::async, [] { return say_fonts(load_bundled_fonts()); }).share();
  }
  start_up_rest();
}

void use_core_texts() {
  Texts::instance()->set_provider(&core_bridge::core_tr);
  Texts::instance()->set_resolver(&core_bridge::resolve_text);
}

bool fonts_ready() { return fonts_ahead().valid() ? fonts_ahead().get() : load_bundled_fonts(); }

}  // namespace velto::ui::frame
