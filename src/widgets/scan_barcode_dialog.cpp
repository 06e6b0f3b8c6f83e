#include "widgets/scan_barcode_dialog.h"

#include "widgets/await_dialog.h"
#include "widgets/code_capture_field.h"
#include "widgets/dialog_title.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace ravelin::ui {

ScanBarcodeDialog::ScanBarcodeDialog(const QString& title, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("scanBarcodeDialog"));
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(dialogTitle(title, this));
    field_ = new CodeCaptureField(QStringLiteral("Barcode"), QStringLiteral("Scan or type a barcode"),
        QStringLiteral("qr_code_scanner"), QStringLiteral("Use"), this);
    layout->addWidget(field_);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);
    connect(field_, &CodeCaptureField::submitted, this, [this] {
        if (field_->text().trimmed().isEmpty())
            return;
        scanned_ = field_->text();
        accept();
    });
    field_->edit()->setFocus();
}

QCoro::Task<std::optional<QString>> scanBarcode(QWidget* context)
{
    auto* dialog = new ScanBarcodeDialog(QStringLiteral("Scan to filter products"), context);
    auto scanned = std::make_shared<std::optional<QString>>();
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, scanned](int result) {
        if (result == QDialog::Accepted)
            *scanned = dialog->scanned();
    });
    co_await awaitDialog(dialog);
    co_return *scanned;
}

} // namespace ravelin::ui
