#pragma once

#include <QFrame>
#include <QList>

#include <optional>

class QLabel;
class QPushButton;

namespace ravelin::ui {

// A white card that a scanner can read from the screen: the code as a QR code of the
// given size (error correction M, on white), the code below it in a monospaced font,
// the caption when given, and, when copying is offered, a "Copy code" button that
// puts the code on the clipboard. The code and caption are shown as plain text.
class ScannableQrCard : public QFrame {
    Q_OBJECT
public:
    ScannableQrCard(QString code, std::optional<QString> caption, int size, bool offerCopy, QWidget* parent = nullptr);

    const QString& code() const { return code_; }
    int qrSize() const;
    void setQrSize(int size);
    QPushButton* copyButton() const { return copy_; }

private:
    QString code_;
    QWidget* qr_ = nullptr;
    QPushButton* copy_ = nullptr;
};

} // namespace ravelin::ui
