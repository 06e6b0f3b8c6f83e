/*
 * Asks the user three small questions, each through a dialog built inside a coroutine that hands
 * back an optional. The path is the same in all three: an empty optional is made in a shared_ptr,
 * the dialog's handlers fill it, the coroutine waits in ui::awaitDialog, and the optional is read
 * afterwards. Closing a dialog without an answer leaves the optional empty. The shared_ptr keeps
 * the answer apart from the dialog's widgets, so the code after the wait touches none of them.
 */
#include "screens/purchasing/customer_requests/request_dialogs.h"

#include "widgets/await_dialog.h"
#include "widgets/plain_label.h"

#include <QLabel>

#include <QDialog>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ravelin::purchasing {

// The parameters are taken by value, so the coroutine's frame holds its own list across the wait.
// With an empty list the dialog still opens, holding no supplier options.
QCoro::Task<std::optional<RequestSupplierChoice>> askRequestSupplier(
    QWidget* parent, QList<Supplier> suppliers, bool hasSupplier)
{
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("requestSupplierDialog"));
    dialog->setWindowTitle(QStringLiteral("Order this from…"));
    auto* column = new QVBoxLayout(dialog);
    auto* area = new QScrollArea(dialog);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    auto* options = new QWidget(area);
    auto* list = new QVBoxLayout(options);
    auto choice = std::make_shared<std::optional<RequestSupplierChoice>>();
    for (const Supplier& supplier : suppliers) {
        // A name is plain text: "&" is no shortcut mark.
        auto* option = new QPushButton(QString(supplier.name).replace(QLatin1Char('&'), QStringLiteral("&&")), options);
        option->setObjectName(QStringLiteral("supplierOption"));
        option->setFlat(true);
        // The id is copied into the handler because the loop's reference is gone by the time of
        // the click. The choice is written before accept(), which ends the dialog the coroutine is
        // waiting for.
        QObject::connect(option, &QPushButton::clicked, dialog, [dialog, choice, id = supplier.id] {
            *choice = RequestSupplierChoice{id};
            dialog->accept();
        });
        list->addWidget(option);
    }
    if (hasSupplier) {
        auto* clear = new QPushButton(QStringLiteral("Clear supplier"), options);
        clear->setObjectName(QStringLiteral("clearSupplier"));
        clear->setFlat(true);
        clear->setStyleSheet(QStringLiteral("color: #d32f2f;"));
        // The empty id is wrapped in a RequestSupplierChoice so that the outer optional is set.
        // Assigning std::nullopt straight to the choice would look the same as a closed dialog,
        // and the request would keep its supplier.
        QObject::connect(clear, &QPushButton::clicked, dialog, [dialog, choice] {
            *choice = RequestSupplierChoice{std::nullopt};
            dialog->accept();
        });
        list->addWidget(clear);
    }
    // Takes up the spare height, so a short list of options stays packed at the top.
    list->addStretch(1);
    area->setWidget(options);
    column->addWidget(area);
    co_await ui::awaitDialog(dialog);
    co_return *choice;
}

QCoro::Task<std::optional<QString>> askRequestNote(QWidget* parent)
{
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("requestNoteDialog"));
    dialog->setWindowTitle(QStringLiteral("Add a note"));
    auto* column = new QVBoxLayout(dialog);
    auto* text = new QPlainTextEdit(dialog);
    text->setObjectName(QStringLiteral("noteText"));
    text->setPlaceholderText(QStringLiteral("e.g. rang, no answer — left a message"));
    // Room for two lines of text and 16 pixels more: with a line spacing of 17 the field is 17 * 2
    // + 16 = 50 pixels high.
    text->setFixedHeight(text->fontMetrics().lineSpacing() * 2 + 16);
    column->addWidget(text);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    buttons->addWidget(cancel);
    auto* add = new QPushButton(QStringLiteral("Add"), dialog);
    add->setObjectName(QStringLiteral("addNote"));
    // Enter in the text field starts a new line, so the default button answers to Enter when the
    // focus is elsewhere in the dialog.
    add->setDefault(true);
    QObject::connect(add, &QPushButton::clicked, dialog, &QDialog::accept);
    buttons->addWidget(add);
    column->addLayout(buttons);
    text->setFocus();
    auto note = std::make_shared<std::optional<QString>>();
    // The text is read on accepted, so a rejected dialog leaves the note unset. Adding with
    // nothing but spaces gives a set optional holding an empty string, which a caller has to tell
    // apart from a cancel.
    QObject::connect(dialog, &QDialog::accepted, dialog, [note, text] { *note = text->toPlainText().trimmed(); });
    co_await ui::awaitDialog(dialog);
    co_return *note;
}

QCoro::Task<std::optional<bool>> askAddToExistingDraft(QWidget* parent, QString supplierName)
{
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("addToWhichOrder"));
    dialog->setWindowTitle(QStringLiteral("Add to which order?"));
    auto* column = new QVBoxLayout(dialog);
    QLabel* text = ui::plainLabel(QStringLiteral("There is already a draft order for ") + supplierName
            + QStringLiteral(".\n\nAdd this request to it, or start a new draft?"),
        dialog);
    text->setWordWrap(true);
    column->addWidget(text);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // Three answers in one value, so a caller tests whether it is set before reading it: an
    // optional holding false, for a new draft, still converts to true in a condition.
    auto answer = std::make_shared<std::optional<bool>>();
    auto* fresh = new QPushButton(QStringLiteral("New draft"), dialog);
    fresh->setObjectName(QStringLiteral("newDraft"));
    QObject::connect(fresh, &QPushButton::clicked, dialog, [dialog, answer] {
        *answer = false;
        dialog->accept();
    });
    buttons->addWidget(fresh);
    auto* existing = new QPushButton(QStringLiteral("Add to existing"), dialog);
    existing->setObjectName(QStringLiteral("addToExisting"));
    // Enter picks the draft that is already there.
    existing->setDefault(true);
    QObject::connect(existing, &QPushButton::clicked, dialog, [dialog, answer] {
        *answer = true;
        dialog->accept();
    });
    buttons->addWidget(existing);
    column->addLayout(buttons);
    co_await ui::awaitDialog(dialog);
    co_return *answer;
}

} // namespace ravelin::purchasing
