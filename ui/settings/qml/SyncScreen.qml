import QtQuick
import Velto.Frame

// Synchronisation health, opened from the outbox pill. Least version: no outbox list, retry or
// discard.
LeastScreen {
    objectName: "screen-sync"
    titleKey: "sync.title"
    glyph: "refresh"
}
