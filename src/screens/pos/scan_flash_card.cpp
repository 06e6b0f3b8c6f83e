/*
 * Builds the card that reports one scan, all of it in the constructor, which splits on
 * flash.success. A success shows a picture, "Added" and the title, and may start a detached image
 * load that later replaces the placeholder icon. A failure shows the error texts and a dismiss
 * button. The load can outlast the card, so it holds the picture label weakly.
 */
#include "screens/pos/scan_flash_card.h"

#include "design/widgets/material_icon.h"
#include "platform/detached_task.h"
#include "services/remote_image.h"
#include "widgets/clamped_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::pos {

namespace {

constexpr int kImageSize = 40;
const QColor kSuccess(0x2e, 0x7d, 0x32);
const QColor kFailure(0xe6, 0x4a, 0x19);

QLabel* flashLabel(const QString& text, QWidget* parent, bool bold = false)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setBold(bold);
    label->setFont(font);
    return label;
}

QPixmap rounded(const QImage& image)
{
    QPixmap out(kImageSize, kImageSize);
    // A new pixmap has undefined contents; cleared first, the corners outside the rounded clip
    // stay transparent.
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, kImageSize, kImageSize), 6, 6);
    painter.setClipPath(clip);
    // Drawn into the full 40 by 40 square, so an image of other proportions is stretched to fit.
    painter.drawImage(QRect(0, 0, kImageSize, kImageSize), image);
    return out;
}

QPixmap iconPixmap(const QString& name) { return ui::materialIcon(name, Qt::white, 32).pixmap(32, 32); }

// The pointer and the url are taken by value, because the coroutine may go on after the caller's
// arguments are gone. network is dereferenced and must not be null.
QCoro::Task<> showImage(QPointer<QLabel> picture, QNetworkAccessManager* network, QString url)
{
    const QImage image = co_await loadRemoteImage(*network, QUrl(url), QSize(kImageSize, kImageSize));
    // The card may have been deleted during the load; the QPointer is then null and the result is
    // dropped.
    if (!picture)
        co_return;
    picture->setPixmap(image.isNull() ? iconPixmap(QStringLiteral("image_not_supported")) : rounded(image));
}

} // namespace

ScanFlashCard::ScanFlashCard(const ScanFlash& flash, std::function<QNetworkAccessManager*()> network,
    std::function<void()> dismiss, QWidget* parent)
    : QFrame(parent), flash_(flash)
{
    setObjectName(flash.success ? QStringLiteral("scanFlashSuccess") : QStringLiteral("scanFlashFailure"));
    // The rule is tied to the object name, which therefore has to be set before this line.
    setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 12px; } QLabel { color: white; }")
                      .arg(objectName(), (flash.success ? kSuccess : kFailure).name()));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    picture_ = new QLabel(this);
    picture_->setObjectName(QStringLiteral("scanFlashPicture"));
    picture_->setFixedSize(kImageSize, kImageSize);
    picture_->setAlignment(Qt::AlignCenter);
    row->addWidget(picture_, 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    row->addLayout(text, 1);

    if (flash.success) {
        if (flash.imageUrl.isEmpty()) {
            picture_->setPixmap(iconPixmap(QStringLiteral("check_circle")));
        } else {
            picture_->setPixmap(iconPixmap(QStringLiteral("image")));
            platform::startDetached(
                showImage(picture_, network(), flash.imageUrl), QStringLiteral("scan-flash-image"));
        }
        text->addWidget(flashLabel(QStringLiteral("Added"), this, true));
        auto* title = new ui::ClampedLabel(flash.headline, 1, this);
        title->setObjectName(QStringLiteral("scanFlashTitle"));
        text->addWidget(title);
        // Leaves before a dismiss button is made, so dismissButton() gives null for a success.
        return;
    }
    picture_->setPixmap(iconPixmap(QStringLiteral("error")));
    text->addWidget(flashLabel(flash.headline, this, true));
    text->addWidget(flashLabel(flash.detail, this));
    QLabel* hint = flashLabel(
        QStringLiteral("Not in the catalogue. Search by name, or check the product has this barcode in Shopify."), this);
    hint->setWordWrap(true);
    QFont small = hint->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    hint->setFont(small);
    text->addWidget(hint);
    dismiss_ = new QToolButton(this);
    dismiss_->setObjectName(QStringLiteral("scanFlashDismiss"));
    dismiss_->setIcon(ui::materialIcon(QStringLiteral("close"), Qt::white, 20));
    dismiss_->setToolTip(QStringLiteral("Dismiss"));
    dismiss_->setAutoRaise(true);
    connect(dismiss_, &QToolButton::clicked, this, [dismiss = std::move(dismiss)] {
        // Calling an empty function would throw. The card does not hide itself on a click; that is
        // left to the callback.
        if (dismiss)
            dismiss();
    });
    row->addWidget(dismiss_, 0, Qt::AlignTop);
}

} // namespace ravelin::pos
