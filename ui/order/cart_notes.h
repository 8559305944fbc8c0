// The free texts of one cart, as the core keeps them: the order note (for the bill and receipt),
// the cart's kitchen note, and each line's kitchen note (read with the line); and the kitchen chits
// printed from the cart: the whole cart's chit and one line's.
//
// Guarantees:
//   - A blank text is never stored: saving one stores none.
//   - An editor opens with the note as the core has it now; when that read fails, the error is
//     shown and no editor opens.
//   - A note the core did not store is shown as the error, the note shown stays as the core has
//     it, and the typed text is offered again (`retry`), so nothing typed is lost silently.
//   - While the whole cart's chit prints, the cart's note editors are closed to edits (`printing`,
//     and a save asked meanwhile stores nothing), so no note typed during the print is cleared by
//     the clearing that follows a printed chit. Another cart's editors stay open.
//   - A printed whole-cart chit clears the cart's kitchen notes and the lines are read again; a
//     failed or refused print keeps every note. The outcome is always said.
// GUI thread only; nothing is written once the cart was rebuilt.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

#include "checkout/chit_printing.h"
#include "frame/calls.h"

namespace velto::ui::order {

class CartNotifier;
class OrderNotifier;

class CartNotesNotifier : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the order notifier for its cart")
  // The cart's note for the whole order, trimmed; undefined when none.
  Q_PROPERTY(QVariant orderNote READ qml_order_note NOTIFY changed)
  // The cart's kitchen note for the whole order (for the chit), trimmed; undefined when none.
  Q_PROPERTY(QVariant kitchenNote READ qml_kitchen_note NOTIFY changed)
  // The whole cart's chit is printing: the cart's note editors take no edit until it ends.
  Q_PROPERTY(bool printing READ printing NOTIFY changed)

 public:
  // Which note an editor edits: "order", "kitchen", or "line:" and the line's key.
  CartNotesNotifier(OrderNotifier* order, CartNotifier* cart);

  const std::optional<QString>& order_note() const { return order_note_; }
  const std::optional<QString>& kitchen_note() const { return kitchen_note_; }
  bool printing() const { return printing_; }

  // Reads both notes again (a failure keeps what was shown and says nothing).
  Q_INVOKABLE void read();
  // Reads the note of `kind` for its editor: `editorReady(kind, text)` with the text as stored now,
  // else the error shown and no editor. A line's note comes with the line.
  Q_INVOKABLE void beginEdit(const QString& kind);
  // Stores the typed text (trimmed; blank: none). False when nothing was sent (a whole-cart print
  // runs, or an unknown kind); `done(stored)` runs once it ended.
  bool save(const QString& kind, const QString& text, std::function<void(bool)> done = {});
  Q_INVOKABLE bool saveNote(const QString& kind, const QString& text) { return save(kind, text); }
  // The whole cart's chit to the terminal's printer.
  void print_whole(std::function<void(checkout::PrintState)> done = {});
  Q_INVOKABLE void printWhole() { print_whole(); }
  // One line's chit (from its row or its kitchen sheet); nothing for a key no line has.
  Q_INVOKABLE void printLine(const QString& line_key);
  // The chit of one line (`previewLine`) or of the whole cart (`previewWhole`) read for its
  // preview: `previewReady(chit, lineKey, tableId)` (lineKey empty for the whole cart; tableId
  // the cart's table, whose notes a send clears, or undefined for the walk-in cart); a chit the
  // core cannot make says "printing.failed" and
  // opens nothing.
  Q_INVOKABLE void previewLine(const QString& line_key);
  Q_INVOKABLE void previewWhole();
  // One line's recipe chit; nothing for a key no line has.
  Q_INVOKABLE void printRecipe(const QString& line_key);
  // Whether the line has a recipe chit to print (its item, or a combo's pick, has a recipe or
  // steps on the menu); false for a key no line has.
  Q_INVOKABLE bool hasRecipe(const QString& line_key) const;

  QVariant qml_order_note() const { return order_note_ ? QVariant(*order_note_) : QVariant(); }
  QVariant qml_kitchen_note() const { return kitchen_note_ ? QVariant(*kitchen_note_) : QVariant(); }

 signals:
  void changed();
  void editorReady(const QString& kind, const QString& text);
  void previewReady(const QVariant& chit, const QString& lineKey, const QVariant& tableId);
  // A save the core refused: the editor of `kind` again, with what was typed.
  void retry(const QString& kind, const QString& text);

 private:
  bool alive() const;
  checkout::ChitContext context() const;
  // The table of the cart a preview's send clears the notes of (undefined: the walk-in cart).
  QVariant preview_table(const checkout::ChitContext& c) const;
  void read_one(bool kitchen, frame::Done done = {});

  OrderNotifier* order_;
  QPointer<CartNotifier> cart_;
  std::optional<QString> order_note_, kitchen_note_;
  bool printing_ = false;
};

}  // namespace velto::ui::order
