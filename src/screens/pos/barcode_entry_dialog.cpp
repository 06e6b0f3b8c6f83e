/*
 * Collects one barcode, typed or scanned, and closes as accepted once there is something to look
 * up. The constructor wires Enter and "Look up" to submit, which stores the trimmed text in code_
 * before accept(), so handlers of accepted can already read it from code(). Blank input leaves the
 * dialog open.
 */
#include "screens/pos/barcode_entry_dialog.h"

#include "widgets/dialog_title.h"

#include <QLabel>

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace ravelin::pos {

BarcodeEntryDialog::BarcodeEntryDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("barcodeEntryDialog"));
    setWindowTitle(QStringLiteral("Enter barcode"));
    setFixedWidth(360);
    auto* column = new QVBoxLayout(this);
    column->addWidget(ui::dialogTitle(QStringLiteral("Enter barcode"), this));
    field_ = new QLineEdit(this);
    field_->setPlaceholderText(QStringLiteral("Scan or type barcode…"));
    field_->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    column->addWidget(field_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    // Push buttons in a dialog are auto-default, and QDialog answers Enter by clicking such a
    // button; left on, Enter in the field could also press Cancel.
    cancel_->setAutoDefault(false);
    lookUp_ = new QPushButton(QStringLiteral("Look up"), this);
    lookUp_->setAutoDefault(false);
    buttons->addWidget(cancel_);
    buttons->addWidget(lookUp_);
    column->addLayout(buttons);

    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(lookUp_, &QPushButton::clicked, this, &BarcodeEntryDialog::submit);
    connect(field_, &QLineEdit::returnPressed, this, &BarcodeEntryDialog::submit);
    field_->setFocus();
    // Asks for focus again from the event loop; with field_ as context the call lapses if the
    // dialog is deleted first.
    QTimer::singleShot(0, field_, [field = field_] { field->setFocus(); });
}

void BarcodeEntryDialog::submit()
{
    const QString code = field_->text().trimmed();
    if (code.isEmpty())
        return;
    code_ = code;
    accept();
}

} // namespace ravelin::pos
