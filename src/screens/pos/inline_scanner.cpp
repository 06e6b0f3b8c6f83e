/*
 * Turns codes read by the camera view into cart lines and result cards. The view calls onCode,
 * which matches the code against the catalogue; a single match goes straight through add() and
 * showFlash(), several wait for the picker, and none gives a failure card. One card exists at a
 * time, kept at the foot of the picture by placeCard().
 */
#include "screens/pos/inline_scanner.h"

#include "platform/detached_task.h"
#include "providers/device_providers.h"
#include "providers/pos/pos_settings.h"
#include "providers/platform_providers.h"
#include "providers/online_store/products_provider.h"
#include "screens/pos/till_barcode.h"
#include "screens/pos/variant_picker_dialog.h"
#include "services/pos/barcode_match.h"
#include "state/provider_container.h"
#include "widgets/barcode_scanner_view.h"

#include <QEvent>
#include <QVBoxLayout>

namespace ravelin::pos {

namespace {

constexpr int kCardMargin = 12;

} // namespace

InlineScanner::InlineScanner(state::ProviderContainer& container, std::function<void()> close, QWidget* parent)
    : QWidget(parent), container_(container)
{
    setObjectName(QStringLiteral("inlineScanner"));
    ui::BarcodeScannerView::Options options;
    options.onCode = [this](const QString& code) { onCode(code); };
    options.repeatWindowMs = kRepeatWindowMs;
    options.aimingFrame = true;
    options.hint = QStringLiteral("Point at a barcode — keep scanning to add more");
    options.onClose = std::move(close);
    camera_ = new ui::BarcodeScannerView(std::move(options), ui::BarcodeScannerView::servicesOf(container_), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(camera_);
    // The picture can change size without this widget doing so, and the card must follow it.
    camera_->picture()->installEventFilter(this);

    flashTimer_.setSingleShot(true);
    flashTimer_.setInterval(kSuccessFlashMs);
    connect(&flashTimer_, &QTimer::timeout, this, &InlineScanner::dismissFlash);
}

// A setting of 250 gives 600, and 1000 stays 1000.
qint64 InlineScanner::repeatPauseMs(qint64 setting) { return std::max(setting, kShortestPauseMs); }

void InlineScanner::onCode(const QString& code)
{
    // Ignores codes while a choice is pending, so a second picker can't open.
    if (picker_)
        return;
    // Read once, so a variant picked later still counts from the moment of the scan.
    const QDateTime now = container_.read(clockProvider)();
    const state::AsyncValue<Catalogue>& products = container_.read(allProductsCachedProvider);
    const VariantChoices matches = matchBarcode(code, products.valueOr({}));
    if (matches.isEmpty()) {
        platform::startDetached(camera_->rejectScan(code), QStringLiteral("till scan rejected"));
        showFlash({.success = false, .headline = QStringLiteral("Barcode not recognised"), .detail = code});
        return;
    }
    const auto succeed = [this, now](const VariantChoice& choice) {
        add(choice, now);
        showFlash({.success = true, .headline = choice.product->title,
            .imageUrl = choice.product->imageUrl.value_or(QString())});
    };
    if (matches.size() == 1) {
        succeed(matches.first());
        return;
    }
    picker_ = openVariantPicker(QStringLiteral("Select variant"), matches, succeed, this);
    // finished comes after a choice and after a cancel, so scanning resumes either way.
    connect(picker_, &QDialog::finished, this, [this] {
        picker_ = nullptr;
        camera_->bumpDedupe();
    });
}

void InlineScanner::add(const VariantChoice& choice, const QDateTime& now)
{
    const qint64 pause = repeatPauseMs(container_.read(scanPauseMillisecondsProvider));
    // With a 600 ms pause, the same variant 500 ms after its last add is skipped, and at 600 ms it
    // is added. A skipped read does not restart the pause.
    if (lastAddedVariant_ == choice.variant.id && lastAdd_.msecsTo(now) < pause)
        return;
    lastAddedVariant_ = choice.variant.id;
    lastAdd_ = now;
    addTillVariant(container_, choice);
}

void InlineScanner::showFlash(const ScanFlash& flash)
{
    // Otherwise the old card's timer could remove the new card early.
    flashTimer_.stop();
    if (card_) {
        card_->hide();
        card_->deleteLater();
    }
    card_ = new ScanFlashCard(
        flash, [this] { return container_.read(networkAccessProvider); }, [this] { dismissFlash(); },
        camera_->picture());
    placeCard();
    card_->show();
    // A failure card has no timer and stays until dismissed or replaced.
    if (flash.success)
        flashTimer_.start();
}

void InlineScanner::dismissFlash()
{
    flashTimer_.stop();
    // The card's own callback can lead here, so it must not be deleted on the spot.
    if (card_)
        card_->deleteLater();
    card_ = nullptr;
}

void InlineScanner::placeCard()
{
    if (!card_)
        return;
    const QWidget* picture = camera_->picture();
    const int width = std::max(0, picture->width() - 2 * kCardMargin);
    // heightForWidth is -1 for a widget without one, hence the size hint.
    const int height = card_->heightForWidth(width) > 0 ? card_->heightForWidth(width) : card_->sizeHint().height();
    // In a 400 by 300 picture, a card 60 high sits at 12, 228 and is 376 wide.
    card_->setGeometry(kCardMargin, picture->height() - kCardMargin - height, width, height);
}

void InlineScanner::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeCard();
}

bool InlineScanner::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == camera_->picture() && event->type() == QEvent::Resize)
        placeCard();
    return QWidget::eventFilter(watched, event);
}

} // namespace ravelin::pos
