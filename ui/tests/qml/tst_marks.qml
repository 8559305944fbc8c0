import QtQuick
import QtTest
import Velto.DesignSystem

Item {
    id: root
    width: 400
    height: 400

    Component { id: syncC; SyncGlyph { width: 18; height: 18 } }
    Component { id: settleC; SettleMark { width: 64; height: 64 } }
    Component { id: queuedC; QueuedMark { width: 64; height: 64 } }
    Component {
        id: skeletonsC
        Item {
            property alias block: block
            property alias scope: scope
            property alias scopedBlock: scopedBlock
            Item { id: blockHolder; objectName: "blockHolder"; SkeletonBlock { id: block; width: 40 } }
            SkeletonScope { id: scope; SkeletonBlock { id: scopedBlock; width: 40 } }
        }
    }
    Component { id: brandC; AnimatedBrandMark { width: 26; height: 26; color: "white" } }
    Component {
        id: symbolsC
        Item {
            property alias shown: shown
            property alias hidden: hidden
            property alias inHidden: inHidden
            property alias hiddenParent: hiddenParent
            VeltoSymbol { id: shown; size: 56 }
            VeltoSymbol { id: hidden; size: 56; visible: false }
            Item { id: hiddenParent; visible: false; VeltoSymbol { id: inHidden; size: 56 } }
        }
    }
    Component {
        id: layerC
        CartFlightLayer {
            width: 400; height: 400
            Rectangle { objectName: "cart"; x: 350; y: 350; width: 40; height: 40 }
        }
    }

    TestCase {
        name: "Marks"
        when: windowShown

        function init() { Motion.setChoice("full") }

        // A skeleton pulses only while shown, on its own clock and in a scope: hidden (its parent
        // hidden too) it holds still and asks for no frames; shown again it pulses.
        function test_skeletons_pulse_only_while_shown() {
            const s = createTemporaryObject(skeletonsC, root)
            s.children[0].visible = false
            s.scope.visible = false
            testClock.advance(450)
            compare(s.block.ownPulse, 1.0)
            compare(s.scope.pulse, 1.0)
            s.children[0].visible = true
            s.scope.visible = true
            testClock.advance(450)
            verify(s.block.ownPulse < 1.0, "the block's own pulse " + s.block.ownPulse)
            verify(s.scope.pulse < 1.0, "the scope's pulse " + s.scope.pulse)
            compare(s.scopedBlock.opacity, s.scope.pulse)
        }

        // The brand symbol reads its file while shown: one its layout hides (itself or an ancestor)
        // holds no image, and shows it, read at once, when shown. (Out of the window: what is read
        // is the test, not what is drawn.)
        function test_symbol_reads_its_image_while_shown() {
            const s = createTemporaryObject(symbolsC, null)
            compare(s.shown.status, Image.Ready)
            compare(s.shown.paintedWidth, 56)
            for (const symbol of [s.hidden, s.inHidden]) {
                compare(symbol.status, Image.Null)
                compare(String(symbol.source), "")
            }
            s.hidden.visible = true
            s.hiddenParent.visible = true
            for (const symbol of [s.hidden, s.inHidden]) {
                compare(symbol.status, Image.Ready)
                compare(String(symbol.source), String(s.shown.source))
                compare(symbol.paintedWidth, 56)
            }
        }

        function test_sync_glyph_states_and_loops() {
            const g = createTemporaryObject(syncC, root, { syncState: "syncing" })
            compare(g.transition, 1)      // the first state shows at once
            testClock.advance(300)
            verify(g.spinning)
            verify(g.spin > 0)
            g.syncState = "online"
            compare(g.transition, 0)
            testClock.advance(200)
            verify(g.transition > 0 && g.transition < 1)
            verify(!g.spinning)
            verify(g.breathing)
            // One breath with the check's drawing says it is online; then, 0.4 s after the arrival,
            // the glyph rests and draws nothing more.
            testClock.advance(220)
            compare(g.transition, 1)
            verify(!g.breathing)
            let painted = 0
            g.repainted.connect(() => painted++)
            testClock.advance(2000)
            compare(painted, 0)
            // Back at online after a sync: one breath again.
            g.syncState = "syncing"
            testClock.advance(500)
            g.syncState = "online"
            testClock.advance(100)
            verify(g.breathing)
            Motion.setChoice("reduced")
            verify(!g.breathing)
            g.syncState = "offline"
            compare(g.transition, 1)      // complete at once
            Motion.setChoice("full")
            g.syncState = "syncing"
            verify(g.spinning)            // resumes at once
        }

        function test_reduced_motion_from_the_start_keeps_the_arc_at_the_top() {
            Motion.setChoice("reduced")
            const g = createTemporaryObject(syncC, root, { syncState: "syncing" })
            testClock.advance(500)
            compare(g.spin, 0)
            verify(!g.spinning)
        }

        function test_settle_mark_plays_once_or_fades_in_finished() {
            const s = createTemporaryObject(settleC, root)
            testClock.advance(650)
            verify(s.progress > 0.4 && s.progress < 0.6)
            compare(s.fade, 1)
            testClock.advance(1000)
            compare(s.progress, 1)
            Motion.setChoice("reduced")
            const r = createTemporaryObject(settleC, root)
            compare(r.progress, 1)
            testClock.advance(100)
            verify(r.fade > 0 && r.fade < 1)
            testClock.advance(200)
            compare(r.fade, 1)
        }

        // A queued sale's face enters, its hand turns once round in 4 s, and then it rests where a
        // turn ends and asks for no frames, however long the card stays up.
        function test_queued_mark_turns_once_and_rests() {
            const q = createTemporaryObject(queuedC, root)
            testClock.advance(2000)
            compare(q.entrance, 1)
            fuzzyCompare(q.loop, 0.5, 0.02)
            verify(q.moving)
            testClock.advance(2500)
            compare(q.loop, 1)
            verify(!q.moving)
            testClock.advance(10000)
            compare(q.loop, 1)
            verify(!q.moving)
        }

        function test_queued_mark_stops_under_reduced_motion_and_does_not_restart() {
            const q = createTemporaryObject(queuedC, root)
            testClock.advance(300)
            verify(q.entrance > 0 && q.entrance < 1)
            Motion.setChoice("reduced")
            compare(q.entrance, 1)
            const still = q.loop
            testClock.advance(1000)
            compare(q.loop, still)
            Motion.setChoice("full")
            testClock.advance(1000)
            compare(q.loop, still)
        }

        // The brand mark greets once as it is shown, one orbit and one breath within 0.7 s (a
        // sign-in's screen stands still within a second of the tap), then rests at its start pose
        // and asks for no frames; reduced motion stops it where it is, full goes on.
        function test_brand_mark_orbits_once_stops_and_resumes() {
            const shown = createTemporaryObject(brandC, root)
            testClock.advance(700)
            compare(shown.orbit, 1)
            compare(shown.pulse, 1)
            verify(!shown.moving, "the greeting has ended 0.7 s after the mark was shown")

            const b = createTemporaryObject(brandC, root)
            testClock.advance(300)
            verify(b.orbit > 0.1)
            verify(b.moving)
            Motion.setChoice("reduced")
            const at = b.orbit
            testClock.advance(1000)
            compare(b.orbit, at)
            verify(!b.moving)
            Motion.setChoice("full")
            testClock.advance(200)
            verify(b.orbit > at)
            testClock.advance(1000)
            compare(b.orbit, 1)
            compare(b.pulse, 1)
            verify(!b.moving)
            let painted = 0
            b.repainted.connect(() => painted++)
            testClock.advance(10000)
            compare(painted, 0)
            Motion.setChoice("reduced")
            Motion.setChoice("full")
            testClock.advance(1000)
            verify(!b.moving, "a mark that has greeted does not start again")
        }

        function test_cart_flights_land_or_drop() {
            const layer = createTemporaryObject(layerC, root)
            let landed = 0
            const from = layer.mapToGlobal(20, 20), to = layer.mapToGlobal(370, 370)
            layer.play(from, to, () => landed++)
            layer.play(layer.mapToGlobal(360, 360), to, () => landed++)   // right next to it: still an arc
            compare(layer.flying, 2)
            testClock.advance(200)
            const dot = layer.overlay.children[0]
            compare(dot.objectName, "cartFlightDot")
            compare(dot.width, 9)
            verify(CartFlight.arcHeight(Qt.point(360, 360), Qt.point(370, 370)) === 40)
            testClock.advance(300)
            compare(landed, 2)
            // Reduced motion: a pulse on the cart for 150 ms.
            Motion.setChoice("reduced")
            layer.play(from, to, () => landed++)
            testClock.advance(50)
            compare(layer.overlay.children[layer.overlay.children.length - 1].width, 22)
            testClock.advance(150)
            compare(landed, 3)
            // Leaving mid-flight drops the dot without landing.
            Motion.setChoice("full")
            const leaving = layerC.createObject(root)
            leaving.play(from, to, () => landed++)
            testClock.advance(100)
            leaving.destroy()
            wait(0)   // the layer goes now
            testClock.advance(500)
            compare(landed, 3)
        }
    }
}
