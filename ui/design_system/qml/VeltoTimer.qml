import QtQuick

// A one-shot timer on Qt's animation clock, so the manual clock of tests and screenshots drives it
// (a lone PauseAnimation waits on wall time). `fired` comes `duration` ms after `start()`, not after
// `stop()`.
NumberAnimation {
    id: timer
    property real progress: 0
    signal fired()
    target: timer
    property: "progress"
    from: 0
    to: 1
    onFinished: fired()
}
