/*
 * Builds the question shown before the window closes or minimises. The wording and the button
 * colour come from the reader state passed in at construction, so a reader that connects or drops
 * while the dialog is open changes neither. The answer leaves through QDialog's accept and reject.
 */
#include "app/exit_confirm_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ravelin::app {

QString ExitConfirmDialog::actionName(ExitAction action)
{
    return action == ExitAction::Minimise ? QStringLiteral("Minimise") : QStringLiteral("Close");
}

QString ExitConfirmDialog::messageFor(ExitAction action, const StripeTerminalState& reader)
{
    const QString verb = action == ExitAction::Minimise ? QStringLiteral("Minimising") : QStringLiteral("Closing");
    // Tested before the connection, since a payment under way usually means a connected reader too
    // and its warning is the graver one.
    if (reader.paymentBusy())
        return QStringLiteral("A card payment is in progress. ") + verb
            + QStringLiteral(" the app now will interrupt it and disconnect the card reader.\n\nOnly continue if you are sure.");
    if (reader.readerConnected())
        return QStringLiteral("A card reader is connected. ") + verb
            + QStringLiteral(" the app will disconnect it, and you will need to reconnect the reader afterwards.\n\nAre you sure?");
    // Close gives "Are you sure you want to close Ravelin?".
    return QStringLiteral("Are you sure you want to ") + actionName(action).toLower() + QStringLiteral(" Ravelin?");
}

ExitConfirmDialog::ExitConfirmDialog(ExitAction action, const StripeTerminalState& reader, QWidget* parent)
    : QDialog(parent)
{
    setModal(true);
    setWindowTitle(actionName(action) + QStringLiteral(" the app?"));
    auto* layout = new QVBoxLayout(this);
    auto* message = new QLabel(messageFor(action, reader), this);
    message->setObjectName(QStringLiteral("exitMessage"));
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    layout->addWidget(message);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* stay = buttons->addButton(QStringLiteral("Stay"), QDialogButtonBox::RejectRole);
    stay->setFlat(true);
    QPushButton* go = buttons->addButton(actionName(action), QDialogButtonBox::AcceptRole);
    go->setObjectName(QStringLiteral("exitConfirm"));
    // The same two states that pick the stronger messages in messageFor; a new warning there needs
    // its state added here.
    if (reader.paymentBusy() || reader.readerConnected())
        go->setStyleSheet(QStringLiteral("background-color: #D32F2F; color: white;"));
    // Both buttons end in QDialog::finished, which ExitGuard waits for.
    connect(stay, &QPushButton::clicked, this, &QDialog::reject);
    connect(go, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(buttons);
}

} // namespace ravelin::app
