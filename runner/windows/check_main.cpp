// A stand-in entry for the cross-compile check of the Windows files (scripts/check-windows-runner):
// it links each of them into an executable with the Windows libraries, without Qt. Never shipped.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "com_apartment.h"
#include "command_line.h"
#include "console.h"
#include "title_bar_theme.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  velto::runner::windows::attach_console();
  velto::runner::windows::ComApartment apartment;
  const auto arguments = velto::runner::windows::command_line_arguments();
  MSG message{};
  void* window = nullptr;
  if (velto::runner::windows::is_theme_change(&message, &window)) velto::runner::windows::apply_title_bar_theme(window);
  return static_cast<int>(arguments.size());
}
