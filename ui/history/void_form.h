/*
 * Declares the form for voiding one sale: it is built in C++ with the core handle, the sale, the
 * shared state and a manager prompt, and QML can only call confirm() on it.
 */
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "core_bridge/call.h"
#include "core_bridge/gen/records.h"
#include "frame/providers.h"
#include "history/act_forms.h"
#include "history/manager_prompt.h"
#include "history/sale_rows.h"

namespace velto::ui::history {

class VoidForm : public ActForm {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the sale panel")
 public:
  VoidForm(core_bridge::CoreHandle core, Sale sale, frame::SharedState* shared,
           AskManager ask, QObject* parent = nullptr);
  Q_INVOKABLE void confirm();
};

}  // namespace velto::ui::history
