/*
 * Takes an invoice in by one of two routes, a file or pasted rows, and shows progress and
 * messages. The mode, file name, loading flag and message belong to the session: clicks and drops
 * only call it, and its changed signal runs refresh, which copies that state into the widgets. A
 * dropped file and a picked one both go to loadFileAt, pasted rows to loadPastedText, each as a
 * detached task.
 */
#include "screens/purchasing/invoice_import/invoice_intake_section.h"

#include "design/widgets/material_icon.h"
#include "design/widgets/theme.h"
#include "platform/detached_task.h"
#include "providers/purchasing/invoice_import_session.h"
#include "screens/purchasing/invoice_import/invoice_drop_zone.h"
#include "widgets/plain_label.h"
#include "widgets/progress_ring.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::purchasing {

namespace {

constexpr int kPasteLines = 8;

QToolButton* segment(const QString& label, const QString& icon, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(label);
    button->setIcon(ui::materialIcon(icon, parent->palette().color(QPalette::ButtonText), 18));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The exclusive button group relies on its buttons being checkable.
    button->setCheckable(true);
    button->setAutoRaise(false);
    return button;
}

} // namespace

InvoiceIntakeSection::InvoiceIntakeSection(InvoiceImportSession& session, QWidget* parent)
    : QWidget(parent), session_(session)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    auto* choices = new QHBoxLayout;
    choices->setSpacing(0);
    fileChoice_ = segment(QStringLiteral("File / PDF"), QStringLiteral("upload"), this);
    pasteChoice_ = segment(QStringLiteral("Paste Text"), QStringLiteral("content_paste"), this);
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    group->addButton(fileChoice_);
    group->addButton(pasteChoice_);
    // Uses clicked, which a setChecked call from refresh doesn't emit, so updating the buttons
    // never calls back into the session.
    connect(fileChoice_, &QAbstractButton::clicked, this, [this] { session_.setPasteMode(false); });
    connect(pasteChoice_, &QAbstractButton::clicked, this, [this] { session_.setPasteMode(true); });
    choices->addWidget(fileChoice_);
    choices->addWidget(pasteChoice_);
    choices->addStretch();
    column->addLayout(choices);

    dropZone_ = new InvoiceDropZone(this);
    connect(dropZone_, &InvoiceDropZone::browseRequested, this, &InvoiceIntakeSection::pickFile);
    connect(dropZone_, &InvoiceDropZone::fileDropped, this, [this](const QString& path) {
        platform::startDetached(session_.loadFileAt(path), QStringLiteral("invoice-import-drop"));
    });
    column->addWidget(dropZone_);

    pasteArea_ = new QWidget(this);
    auto* paste = new QVBoxLayout(pasteArea_);
    paste->setContentsMargins(0, 0, 0, 0);
    pasteBox_ = new QPlainTextEdit(pasteArea_);
    pasteBox_->setObjectName(QStringLiteral("invoicePasteBox"));
    pasteBox_->setPlaceholderText(
        QStringLiteral("Paste invoice rows here (tab-separated from Excel, or comma-separated CSV)\u2026"));
    // Room for eight lines plus the frame and a little slack: with a line spacing of 16 and a
    // frame of 1, 16 * 8 + 2 + 8 = 138 pixels. Longer text scrolls.
    pasteBox_->setMaximumHeight(pasteBox_->fontMetrics().lineSpacing() * kPasteLines + 2 * pasteBox_->frameWidth() + 8);
    paste->addWidget(pasteBox_);
    loadPasted_ = new QPushButton(ui::materialIcon(QStringLiteral("table_chart"), palette().color(QPalette::ButtonText), 18),
        QStringLiteral("Load as Table"), pasteArea_);
    loadPasted_->setObjectName(QStringLiteral("loadPastedRows"));
    // Text made only of spaces or line breaks counts as empty.
    connect(pasteBox_, &QPlainTextEdit::textChanged, this,
        [this] { loadPasted_->setEnabled(!pasteBox_->toPlainText().trimmed().isEmpty()); });
    connect(loadPasted_, &QPushButton::clicked, this, [this] {
        platform::startDetached(session_.loadPastedText(pasteBox_->toPlainText()), QStringLiteral("invoice-import-paste"));
    });
    // textChanged hasn't fired for the box's empty starting text, so the button is disabled by
    // hand.
    loadPasted_->setEnabled(false);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(loadPasted_);
    buttonRow->addStretch();
    paste->addLayout(buttonRow);
    column->addWidget(pasteArea_);

    auto* status = new QHBoxLayout;
    reading_ = new ui::ProgressRing(16, palette().color(QPalette::Highlight), this);
    status->addWidget(reading_);
    message_ = ui::plainLabel(QString(), this);
    message_->setObjectName(QStringLiteral("invoiceIntakeMessage"));
    message_->setStyleSheet(design::errorTextStyle(palette()));
    status->addWidget(message_, 1);
    column->addLayout(status);

    connect(&session_, &InvoiceImportSession::changed, this, &InvoiceIntakeSection::refresh);
    refresh();
}

// isVisibleTo asks whether the message would show if this section did, so the answer holds even
// while the section's own step is hidden.
QString InvoiceIntakeSection::messageText() const { return message_->isVisibleTo(this) ? message_->text() : QString(); }

// Opens the dialog without blocking and returns it at once. The choice arrives later through
// fileSelected, and cancelling loads nothing. The dialog deletes itself on closing, so a caller
// mustn't keep the pointer beyond that.
QFileDialog* InvoiceIntakeSection::pickFile()
{
    auto* dialog = new QFileDialog(this, QStringLiteral("Choose an invoice"));
    dialog->setObjectName(QStringLiteral("invoiceFilePicker"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(QStringLiteral("Invoices (*.csv *.xlsx *.xls *.pdf)"));
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& path) {
        platform::startDetached(session_.loadFileAt(path), QStringLiteral("invoice-import-pick"));
    });
    dialog->open();
    return dialog;
}

void InvoiceIntakeSection::refresh()
{
    const InvoiceImportState& s = session_.state();
    // Both calls are needed: an exclusive group ignores unchecking its checked button, which is
    // cleared only when the other one is checked.
    fileChoice_->setChecked(!s.pasteMode);
    pasteChoice_->setChecked(s.pasteMode);
    dropZone_->setVisible(!s.pasteMode);
    pasteArea_->setVisible(s.pasteMode);
    // In paste mode the hidden zone goes back to its hint; otherwise it shows the session's file
    // name, or the hint when there is none.
    dropZone_->setFileName(s.pasteMode ? QString() : s.fileName.value_or(QString()));
    reading_->setVisible(s.loading);
    message_->setText(s.intakeMessage.value_or(QString()));
    // Hidden when there is no message, which also makes messageText return an empty string.
    message_->setVisible(s.intakeMessage.has_value());
}

} // namespace ravelin::purchasing
