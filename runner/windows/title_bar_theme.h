// Windows only: the title bar follows the system's app theme.
//
// apply_title_bar_theme: reads "AppsUseLightTheme" (a 32-bit value under the current user's
// Software\Microsoft\Windows\CurrentVersion\Themes\Personalize) and sets the window's immersive dark
// mode attribute (20) to on when the value is 0 and off for any other value; without the value it
// changes nothing, and the title bar keeps the system's default.
// is_theme_change: whether a native message (a MSG) tells that the system's colours changed, and
// then of which window; the host's native event filter applies the theme again on it.
#pragma once

namespace velto::runner::windows {

// `window` is the HWND of a top-level window, as Qt's winId() gives it.
void apply_title_bar_theme(void* window);
bool is_theme_change(const void* native_message, void** window);

}  // namespace velto::runner::windows
