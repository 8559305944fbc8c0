import QtQuick
import Velto.DesignSystem
Window { width: 400; height: 300; visible: true }
