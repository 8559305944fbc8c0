import QtQuick
import Velto.Frame

// Settings. Least version: no appearance, language, layout, device, printer or diagnostics
// sections; sign-out lives in the person menu meanwhile.
LeastScreen {
    objectName: "screen-settings"
    titleKey: "settings.title"
    glyph: "settings"
}
