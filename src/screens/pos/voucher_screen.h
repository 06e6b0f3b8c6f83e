#pragma once

#include <QSize>
#include <QWidget>

#include <optional>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace ravelin::ui {
class CodeCaptureField;
class ScannableQrCard;
} // namespace ravelin::ui

namespace ravelin::pos {

// Turns a voucher or gift-card code that a customer has only as text into a QR code
// on the screen, for the online store's own till app to scan; staff can also copy
// the code. It stores nothing and calls no service: nothing survives leaving it.
class VoucherScreen : public QWidget {
    Q_OBJECT
public:
    explicit VoucherScreen(QWidget* parent = nullptr);

    // The side of the QR code for the area it may fill: the smaller of width (held
    // to 0 … height) and height, less 80, held to 200 … 520.
    static int qrSizeFor(QSize available);

    const std::optional<QString>& generatedCode() const { return generated_; }
    ui::CodeCaptureField* codeField() const { return field_; }
    ui::ScannableQrCard* qrCard() const { return card_; }
    QToolButton* newVoucherButton() const { return newVoucher_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The typed code, trimmed of blanks; nothing when that leaves nothing.
    void generate();
    // A code read by another capture means, taken exactly as received.
    void takeScanned(const QString& code);
    void reset();
    void showCode(const QString& code);
    void fitQr();

    std::optional<QString> generated_;
    QStackedWidget* views_ = nullptr;
    ui::CodeCaptureField* field_ = nullptr;
    QScrollArea* qrView_ = nullptr;
    ui::ScannableQrCard* card_ = nullptr;
    QToolButton* newVoucher_ = nullptr;
};

} // namespace ravelin::pos
