import QtQuick
import Velto.DesignSystem

// Why a charge cannot run while the user has no open till, with its own way out: the whole banner
// opens the open-till page (the charge button beside it stays off).
NoticeBanner {
    id: notice
    // The text key of the reason ("sell.no_shift").
    property string reason
    objectName: "sell-no-till"
    tone: "warning"
    glyph: "lock"
    tappable: true
    text: Texts.revision >= 0 && reason !== "" ? Texts.tr(reason) : ""
    trailing: Component {
        BannerActionPill {
            objectName: "sell-open-till"
            label: Texts.revision >= 0 ? Texts.tr("sell.open_till") : ""
        }
    }
}
