#pragma once

#include <QFrame>
#include <QString>

#include <functional>

class QLabel;
class QNetworkAccessManager;
class QToolButton;

namespace ravelin::pos {

// What one scan's result card says.
struct ScanFlash {
    bool success = false;
    // The product's title on success, "Barcode not recognised" on failure.
    QString headline;
    // The code read (failure only).
    QString detail;
    // The product's image (success only; may be empty).
    QString imageUrl;
};

// The rounded card over the camera picture that tells the result of a scan: green
// with the product's image (or a check mark) and "Added" over its title; deep orange
// with the code, a hint and a "Dismiss" button after a code that matched nothing.
// Texts are plain.
class ScanFlashCard : public QFrame {
    Q_OBJECT
public:
    // The network is used for the product image only, and only when it has one.
    ScanFlashCard(const ScanFlash& flash, std::function<QNetworkAccessManager*()> network,
        std::function<void()> dismiss, QWidget* parent = nullptr);

    const ScanFlash& flash() const { return flash_; }
    // The image or icon at the start of the card.
    QLabel* picture() const { return picture_; }
    QToolButton* dismissButton() const { return dismiss_; }

private:
    ScanFlash flash_;
    QLabel* picture_ = nullptr;
    QToolButton* dismiss_ = nullptr;
};

} // namespace ravelin::pos
