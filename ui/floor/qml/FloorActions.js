.pragma library
// The text key and glyph of each floor action.
const keys = {
    seat: "floor.seat", takeOrder: "floor.take_order", openBill: "floor.open_bill", charge: "sell.charge",
    addRound: "tables.add_round", move: "floor.move", unseat: "floor.unseat", cleared: "floor.cleared",
    seatBooking: "tables.seat_booking", noShow: "tables.no_show", walkIn: "floor.walk_in_here",
    voidBill: "bill.void_bill", history: "tables.history"
}
const glyphs = {
    seat: "users", takeOrder: "plus", openBill: "receipt", charge: "card", addRound: "plus", move: "swap",
    unseat: "close", cleared: "sparkle", seatBooking: "calendar", noShow: "close", walkIn: "users",
    voidBill: "trash", history: "clock"
}
function key(action) { return keys[action] || action }
function glyph(action) { return glyphs[action] || "" }
