#pragma once

#include <QDialog>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class QLineEdit;
class QPushButton;
class QWidget;

namespace ravelin::ui {

// The keyboard-wedge scan dialog: one field the hand-held scanner types into, focused
// at once, which never takes a carriage return or a line feed; its Enter or "Filter"
// closes the dialog with the field's trimmed text, or with nothing when that is empty,
// as "Cancel" does.
class ScanBarcodeDialog : public QDialog {
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("Scan to filter products");

    explicit ScanBarcodeDialog(QWidget* parent = nullptr);

    QLineEdit* edit() const { return edit_; }
    QPushButton* filterButton() const { return filter_; }
    QPushButton* cancelButton() const { return cancel_; }
    // What the dialog closed with; none until then, or when it closed with nothing.
    const std::optional<QString>& scanned() const { return scanned_; }

private:
    void submit();

    QLineEdit* edit_ = nullptr;
    QPushButton* filter_ = nullptr;
    QPushButton* cancel_ = nullptr;
    std::optional<QString> scanned_;
};

// Opens the scan dialog over the context; ends with the code, or none when the dialog
// closes with nothing or goes with its context.
QCoro::Task<std::optional<QString>> scanBarcode(QWidget* context);

// Keeps carriage returns and line feeds out of the field from now on, as every
// keyboard-wedge scan field does (the scanner's line end never enters the text).
void keepLineEndsOut(QLineEdit* edit);

} // namespace ravelin::ui
