/*
 * Hands valid links to the desktop's handler; an invalid one answers false.
 */
#include <QDesktopServices>

#include "linux_services.h"

namespace velto::runner::native {

bool DesktopLinks::open(const QUrl& url) { return url.isValid() && QDesktopServices::openUrl(url); }

}  // namespace velto::runner::native
