import QtQuick
import Velto.Frame

// A waiter's own page. Least version: no profile, settings rows or sign-out.
LeastScreen {
    objectName: "screen-me"
    titleKey: "nav.me"
    glyph: "user"
}
