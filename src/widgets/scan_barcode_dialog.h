#pragma once

#include <QDialog>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;

namespace ravelin::ui {

class CodeCaptureField;

// The keyboard-wedge scan dialog: a code-capture field the scanner types into, its
// Enter or the button submitting what was read, and "Cancel". A submit with nothing
// but blanks in the field is not taken.
class ScanBarcodeDialog : public QDialog {
    Q_OBJECT
public:
    explicit ScanBarcodeDialog(const QString& title, QWidget* parent = nullptr);

    CodeCaptureField* field() const { return field_; }
    // The text submitted; empty until then.
    const QString& scanned() const { return scanned_; }

private:
    CodeCaptureField* field_ = nullptr;
    QString scanned_;
};

// Opens the scan dialog "Scan to filter products" over the context; ends with the text
// scanned, or none when the dialog is cancelled or goes with its context.
QCoro::Task<std::optional<QString>> scanBarcode(QWidget* context);

} // namespace ravelin::ui
