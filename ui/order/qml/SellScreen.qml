import QtQuick
import Velto.Frame
import Velto.Order

// The sell screen on the takeaway cart (not pushed). Least version: the menu's categories (once
// the shell hands the scope's shared state), no menu grid, no cart panel, no item, combo or
// extras sheets, no held orders; the order notifier's `ensureInit` and `hasFloor` are not there
// yet (the shell assumes no floor plan).
LeastScreen {
    id: screen
    objectName: "screen-sell"
    titleKey: "nav.sell"
    glyph: "bag"
    // The ready scope's shared state (its core); none: no categories are read.
    property SharedState shared: null

    Loader {
        active: screen.shared !== null
        width: parent.width
        sourceComponent: CategoryList {
            notifier: CategoriesNotifier { shared: screen.shared }
        }
    }
}
