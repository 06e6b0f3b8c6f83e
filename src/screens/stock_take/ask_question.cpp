/*
 * Builds a yes-or-no dialog whose button row wires only Cancel itself, so that questionDialog, or
 * another caller with its own use for the click, connects the confirm button it gets back.
 */
#include "screens/stock_take/ask_question.h"

#include "widgets/literal_text.h"
#include "widgets/plain_label.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ravelin::stock_take {

QPushButton* addCancelAndConfirm(QDialog* dialog, QVBoxLayout* column, const QString& confirmText)
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    // Otherwise Cancel would become the default while it has the focus, and Enter would reject
    // instead of confirming.
    cancel->setAutoDefault(false);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    buttons->addWidget(cancel);
    auto* confirm = new QPushButton(ui::literalText(confirmText), dialog);
    confirm->setDefault(true);
    buttons->addWidget(confirm);
    column->addLayout(buttons);
    return confirm;
}

QDialog* questionDialog(QWidget* parent, const QString& title, const QString& text, const QString& yes)
{
    // Owned by parent; with a null parent the caller has to delete it.
    auto* dialog = new QDialog(parent);
    dialog->setWindowTitle(title);
    auto* column = new QVBoxLayout(dialog);
    column->addWidget(ui::plainLabel(text, dialog));
    auto* accept = addCancelAndConfirm(dialog, column, yes);
    QObject::connect(accept, &QPushButton::clicked, dialog, &QDialog::accept);
    return dialog;
}

} // namespace ravelin::stock_take
