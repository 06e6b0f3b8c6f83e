#pragma once

#include "providers/pos/card_reader_provider.h"

#include <QDialog>

namespace ravelin::app {

enum class ExitAction { Close, Minimise };

// Asks whether to close or minimise the application, with the stronger wording and a
// red button while a card payment is under way or a card reader is connected.
// Accepted means go ahead; "Stay", Escape or closing the dialog mean no.
class ExitConfirmDialog : public QDialog {
    Q_OBJECT
public:
    ExitConfirmDialog(ExitAction action, const StripeTerminalState& reader, QWidget* parent);

    static QString messageFor(ExitAction action, const StripeTerminalState& reader);
    static QString actionName(ExitAction action);
};

} // namespace ravelin::app
