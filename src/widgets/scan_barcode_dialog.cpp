/*
 * Asks for a scanned or typed code and returns it through a coroutine. Enter and the filter button
 * both lead to submit(), which stores the trimmed text and accepts, or rejects when nothing is
 * left. scanBarcode() copies the stored code out as the dialog finishes and returns that copy
 * after the await. Line ends are stripped from the field whenever its text changes.
 */
#include "widgets/scan_barcode_dialog.h"

#include "design/widgets/material_icon.h"
#include "widgets/await_dialog.h"
#include "widgets/dialog_title.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace ravelin::ui {

namespace {

// The text with every carriage return and line feed taken out, the cursor kept where
// it was among the characters left.
void dropLineEnds(QLineEdit* edit)
{
    const QString text = edit->text();
    // This return also ends the recursion: setText() below emits textChanged again, and the nested
    // call finds nothing left to remove.
    if (!text.contains(u'\r') && !text.contains(u'\n'))
        return;
    const int cursor = edit->cursorPosition();
    // Only characters removed before the cursor shift it. In "12\r\n34" with the cursor at 5, two
    // go and it lands at 3, still just after the 3.
    const int removedBefore = int(text.left(cursor).count(u'\r') + text.left(cursor).count(u'\n'));
    QString kept = text;
    kept.remove(u'\r').remove(u'\n');
    edit->setText(kept);
    edit->setCursorPosition(cursor - removedBefore);
}

} // namespace

// Listens to textChanged rather than textEdited, so text set from code is stripped as well as
// typed text.
void keepLineEndsOut(QLineEdit* edit)
{
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit] { dropLineEnds(edit); });
}

ScanBarcodeDialog::ScanBarcodeDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("scanBarcodeDialog"));
    setWindowTitle(kTitle);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(dialogTitle(kTitle, this));
    auto* explanation = new QLabel(
        QStringLiteral("Scan a barcode with the hand-held scanner, or type a code and press Enter, to filter the list."),
        this);
    explanation->setWordWrap(true);
    explanation->setTextFormat(Qt::PlainText);
    layout->addWidget(explanation);

    auto* label = new QLabel(QStringLiteral("Barcode / SKU"), this);
    layout->addWidget(label);
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("scanCode"));
    edit_->setPlaceholderText(QStringLiteral("e.g. 5000157024595"));
    edit_->addAction(materialIcon(QStringLiteral("qr_code_scanner"), palette().color(QPalette::PlaceholderText), 18),
        QLineEdit::LeadingPosition);
    edit_->setInputMethodHints(Qt::ImhPreferUppercase);
    label->setBuddy(edit_);
    layout->addWidget(edit_);
    keepLineEndsOut(edit_);
    connect(edit_, &QLineEdit::returnPressed, this, &ScanBarcodeDialog::submit);

    auto* buttons = new QDialogButtonBox(this);
    cancel_ = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    filter_ = buttons->addButton(QStringLiteral("Filter"), QDialogButtonBox::AcceptRole);
    filter_->setIcon(materialIcon(QStringLiteral("filter_list"), palette().color(QPalette::ButtonText), 18));
    // Enter belongs to the field alone: no button takes it as the default.
    cancel_->setAutoDefault(false);
    filter_->setAutoDefault(false);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(filter_, &QPushButton::clicked, this, &ScanBarcodeDialog::submit);
    layout->addWidget(buttons);
    edit_->setFocus();
}

void ScanBarcodeDialog::submit()
{
    const QString code = edit_->text().trimmed();
    if (code.isEmpty()) {
        reject();
        return;
    }
    // Stored before accept(), because finished() is emitted from within it and the handler in
    // scanBarcode() reads the code there.
    scanned_ = code;
    accept();
}

QCoro::Task<std::optional<QString>> scanBarcode(QWidget* context)
{
    auto* dialog = new ScanBarcodeDialog(context);
    // Shared with the handler so the result does not depend on the dialog still existing after the
    // await; it stays empty if the dialog is destroyed before finishing.
    auto scanned = std::make_shared<std::optional<QString>>();
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, scanned](int result) {
        if (result == QDialog::Accepted)
            *scanned = dialog->scanned();
    });
    co_await awaitDialog(dialog);
    co_return *scanned;
}

} // namespace ravelin::ui
