#include "frame/start_up.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>

#include "core_bridge/core_bridge.h"
#include "core_bridge/velto_core_start.h"
#include "design_system/texts.h"
#include "design_system/typography.h"

namespace velto::ui::frame {

bool start_up() {
  QCoreApplication::setOrganizationName(QString::fromLatin1(kOrganisationName));
  QCoreApplication::setApplicationName(QString::fromLatin1(kApplicationName));
  const bool fonts = load_bundled_fonts();
  if (!fonts) std::fprintf(stderr, "velto: a bundled font could not be loaded; its text falls back to the system's\n");
  Texts* texts = Texts::instance();
  texts->set_provider(&core_bridge::core_tr);
  texts->set_resolver(&core_bridge::resolve_text);
  core_bridge::CoreBridge::instance().set_locale_listener([texts] { texts->bump(); });
  // The program lets go of its core as it quits (the screens' own handles go with the window right
  // after), and ends every core as the application object goes, once the objects whose deletion
  // the closing window deferred are deleted: each core finishes its calls, joins its threads and
  // closes its store while the process is still whole. A host that never runs the event loop's
  // quit (a test's) ends its cores the same way.
  static bool quit_hooked = false;
  if (!quit_hooked) {
    quit_hooked = true;
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                     [] { core_bridge::VeltoCore::stop_for_exit(std::chrono::seconds(10)); });
    qAddPostRoutine([] { (void)core_bridge::VeltoCore::end_for_exit(std::chrono::seconds(10)); });
  }
  return fonts;
}

}  // namespace velto::ui::frame
