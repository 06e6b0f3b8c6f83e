#pragma once

#include "models/pos/customer_display_pairing.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QDialog;
class QLabel;
class QPushButton;

namespace ravelin::ui {
class QrFrameSource;
}

namespace ravelin::pos {

// The display device's pairing: the camera looks for the till's pairing QR code (every
// code of each picture is read, the first pairing code is taken once); "Enter code
// manually" takes a pairing code, "<store id>|<till id>" or a till id of this device's
// own store. A code of another store than this device's own is refused. Codes read by
// the camera that are not pairing codes are ignored; a typed one gets a message.
class PairingScannerView : public QWidget {
    Q_OBJECT
public:
    static inline const QString kInvalidCode = QStringLiteral("That code isn't valid. Scan the QR instead.");
    static inline const QString kOtherStore = QStringLiteral("That till belongs to a different store.");

    // `frames` is the camera (null: the system's default camera).
    PairingScannerView(QString ownStoreId, std::function<void(const CustomerDisplayPairing&)> onPaired,
        std::unique_ptr<ui::QrFrameSource> frames = nullptr, QWidget* parent = nullptr);
    ~PairingScannerView() override;

    // The codes read from one picture, in the order read.
    void takeDetection(const QStringList& codes);
    // Opens "Pair with till"; Pair submits its text.
    QDialog* showManualEntry();
    void submitManual(const QString& text);

    const std::optional<QString>& error() const { return error_; }
    QLabel* errorLabel() const { return errorLabel_; }
    QLabel* preview() const { return preview_; }

private:
    void pair(const CustomerDisplayPairing& pairing);
    void setError(const QString& message);
    void takeFrame(const QImage& picture);

    QString ownStoreId_;
    std::function<void(const CustomerDisplayPairing&)> onPaired_;
    std::unique_ptr<ui::QrFrameSource> frames_;
    bool paired_ = false;
    std::optional<QString> error_;
    QLabel* preview_ = nullptr;
    QLabel* errorLabel_ = nullptr;
    QFutureWatcher<QStringList> reading_;
};

} // namespace ravelin::pos
