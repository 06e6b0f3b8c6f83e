#pragma once

#include "models/pos/variant_choice.h"
#include "screens/pos/scan_flash_card.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::ui {
class BarcodeScannerView;
}

namespace ravelin::pos {

class VariantPickerDialog;

// The camera scanner the product browser shows in place of its list while scanning is
// on: each code the camera view accepts is looked up in the cached catalogue; one
// match is added to the cart, several open "Select variant", none sounds the rejected
// tone. The same variant read again within the repeat pause (the scan pause setting,
// at least 600 ms) is not added twice. A card over the picture tells each result.
class InlineScanner : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRepeatWindowMs = 800;
    static constexpr int kSuccessFlashMs = 1400;
    static constexpr qint64 kShortestPauseMs = 600;

    InlineScanner(state::ProviderContainer& container, std::function<void()> close, QWidget* parent = nullptr);

    // The larger of the scan pause setting and 600 ms.
    static qint64 repeatPauseMs(qint64 setting);

    ui::BarcodeScannerView* camera() const { return camera_; }
    // The result card shown, if any.
    ScanFlashCard* flashCard() const { return card_; }
    bool pickerOpen() const { return picker_ != nullptr; }
    VariantPickerDialog* picker() const { return picker_; }

    // The camera view's on-code action.
    void onCode(const QString& code);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void add(const VariantChoice& choice, const QDateTime& now);
    void showFlash(const ScanFlash& flash);
    void dismissFlash();
    void placeCard();

    state::ProviderContainer& container_;
    ui::BarcodeScannerView* camera_ = nullptr;
    QPointer<ScanFlashCard> card_;
    QPointer<VariantPickerDialog> picker_;
    QTimer flashTimer_;
    std::optional<QString> lastAddedVariant_;
    QDateTime lastAdd_ = QDateTime::fromMSecsSinceEpoch(0);
};

} // namespace ravelin::pos
