#include "app_entry.h"

#include <QCoreApplication>
#include <QImageReader>
#include <QtGlobal>

#include <thread>

#include "core_bridge/core_bridge.h"
#include "core_bridge/core_preload.h"
#include "frame/start_up.h"

namespace {

// Qt opens and makes every image-format plugin the first time an image is read (each is asked
// whether it reads the file), which is the sign-in screen's brand, on the GUI thread. This thread
// does it ahead, beside the rest of the start; it is joined as the application object goes.
std::thread* image_formats_ahead = nullptr;

void load_image_formats_ahead() {
  if (image_formats_ahead != nullptr) return;
  image_formats_ahead = new std::thread([] { (void)QImageReader::supportedImageFormats(); });
  qAddPostRoutine([] {
    if (image_formats_ahead->joinable()) image_formats_ahead->join();
  });
}

}  // namespace

extern "C" Q_DECL_EXPORT bool velto_app_start_up(void) {
  // The core library the boot starts loads on a thread of its own from here, beside the engine and
  // the first screen's QML; so do the image-format plugins and the fonts.
  velto::ui::core_bridge::preload_core_library(velto::ui::core_bridge::default_library_path());
  load_image_formats_ahead();
  velto::ui::frame::start_up_fonts_ahead();
  return true;
}

extern "C" Q_DECL_EXPORT bool velto_app_fonts_ready(void) { return velto::ui::frame::fonts_ready(); }
