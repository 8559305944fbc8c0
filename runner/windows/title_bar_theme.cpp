/*
 * Reads the user's app theme from the registry and hands it to DWM for one window; a separate
 * check recognises the message after which this is done again.
 */
#include "title_bar_theme.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <dwmapi.h>

namespace velto::runner::windows {

namespace theme {

constexpr DWORD kImmersiveDarkMode = 20;  // DWMWA_USE_IMMERSIVE_DARK_MODE, named only in newer SDKs

}  // namespace theme

void apply_title_bar_theme(void* window) {
  DWORD light = 0;
  DWORD size = sizeof(light);
  // RRF_RT_REG_DWORD makes the read fail for a value of another type, so light is used only when
  // it holds a DWORD.
  const LSTATUS read = ::RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                                      L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size);
  if (read != ERROR_SUCCESS) return;
  const BOOL dark = light == 0 ? TRUE : FALSE;
  ::DwmSetWindowAttribute(static_cast<HWND>(window), theme::kImmersiveDarkMode, &dark, sizeof(dark));
}

bool is_theme_change(const void* native_message, void** window) {
  const MSG* message = static_cast<const MSG*>(native_message);
  // On false *window is left as it was, so a caller may use it only after true.
  if (message == nullptr || message->message != WM_DWMCOLORIZATIONCOLORCHANGED) return false;
  *window = message->hwnd;
  return true;
}

}  // namespace velto::runner::windows
