// The UI program's start-up: what a person's run sets up before its first window, in one routine
// that the program and every UI test host, the gallery and the UI benchmarks call alike. A test
// host may add fakes on top (a fake core, its catalog's texts); it sets up nothing this lacks.
//
//   1. The organisation "Velto" and the application "velto": the preference file and the store's
//      folder are found under them (host_vault.h, boot.h).
//   2. The kit's fonts and icon font from its resources (design_system/typography.h); a file that
//      fails is named on standard error and the start goes on.
//   3. The kit's texts through the core: `Texts.tr` asks the current core's catalog (the key itself
//      while no core is up), `Texts.of` resolves a `UiText` through it, and the kit's text revision
//      moves whenever the core's language changes or a new core starts.
//   4. The current core let go when the application is about to quit, so the core stops its
//      threads before the process ends.
//
// Call once a QGuiApplication exists, on the GUI thread, before any QML is made. Calling it again
// does no more. Answers false when a bundled font could not be loaded.
//
// The program itself starts with `start_up_fonts_ahead`: the same, but step 2 runs on a thread of
// its own, beside the making of the window, the engine and the first screen's types, and
// `fonts_ready` waits for it; the host calls that before anything lays out a text (before the
// root is made). `start_up` after it waits too.
#pragma once

namespace velto::ui::frame {

inline constexpr const char* kOrganisationName = "Velto";
inline constexpr const char* kApplicationName = "velto";

bool start_up();
void start_up_fonts_ahead();
// Waits for the fonts `start_up_fonts_ahead` loads (at once without it); false when one failed.
bool fonts_ready();
// Step 3 alone, again: the kit's texts through the core as the start-up set them, for a test host
// that puts them back after a test replaced them with its own (or with none).
void use_core_texts();

}  // namespace velto::ui::frame
