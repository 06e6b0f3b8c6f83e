#include "widgets/barcode_scanner_view.h"

#include "services/alert_sound_service.h"
#include "widgets/tab_focus.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

namespace ravelin::ui {

namespace {

// The camera picture's place: dark, with the aiming frame when asked.
class CameraPicture : public QWidget {
public:
    CameraPicture(bool aimingFrame, QWidget* parent) : QWidget(parent), aimingFrame_(aimingFrame)
    {
        auto* layout = new QVBoxLayout(this);
        auto* note = new QLabel(QStringLiteral("No camera on this device"), this);
        note->setTextFormat(Qt::PlainText);
        note->setAlignment(Qt::AlignCenter);
        note->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 160);"));
        layout->addWidget(note);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(20, 20, 20));
        if (!aimingFrame_)
            return;
        const QSizeF frame(width() * 0.6, height() * 0.35);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(255, 255, 255, 200), 2));
        painter.drawRoundedRect(
            QRectF(QPointF((width() - frame.width()) / 2, (height() - frame.height()) / 2), frame), 8, 8);
    }

private:
    bool aimingFrame_;
};

} // namespace

BarcodeScannerView::BarcodeScannerView(Options options, std::shared_ptr<AlertSoundService> sounds,
    std::function<QDateTime()> clock, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), sounds_(std::move(sounds)), clock_(std::move(clock))
{
    setObjectName(QStringLiteral("barcodeScannerView"));
    if (options_.height)
        setFixedHeight(*options_.height);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (!options_.hint.isEmpty() || options_.onClose) {
        auto* bar = new QWidget(this);
        bar->setObjectName(QStringLiteral("scannerTopBar"));
        bar->setAutoFillBackground(true);
        QPalette dark = bar->palette();
        dark.setColor(QPalette::Window, QColor(0, 0, 0, 200));
        dark.setColor(QPalette::WindowText, Qt::white);
        bar->setPalette(dark);
        auto* row = new QHBoxLayout(bar);
        auto* hint = new QLabel(options_.hint, bar);
        hint->setTextFormat(Qt::PlainText);
        hint->setWordWrap(true);
        row->addWidget(hint, 1);
        if (options_.onClose) {
            close_ = new QPushButton(QStringLiteral("×"), bar);
            close_->setObjectName(QStringLiteral("scannerClose"));
            close_->setFlat(true);
            close_->setAutoDefault(false);
            connect(close_, &QPushButton::clicked, this, [this] { options_.onClose(); });
            row->addWidget(close_);
        }
        column->addWidget(bar);
    }
    picture_ = new CameraPicture(options_.aimingFrame, this);
    column->addWidget(picture_, 1);
}

void BarcodeScannerView::takeDetection(const QStringList& codes)
{
    if (!TabFocus::of(this) || codes.isEmpty())
        return;
    const QString code = codes.first().trimmed();
    if (code.isEmpty())
        return;
    const QDateTime now = clock_();
    if (lastCode_ == code && lastAccepted_.msecsTo(now) < options_.repeatWindowMs)
        return;
    lastCode_ = code;
    lastAccepted_ = now;
    sounds_->playScanBeep();
    if (options_.onCode)
        options_.onCode(code);
}

void BarcodeScannerView::bumpDedupe() { lastAccepted_ = clock_(); }

void BarcodeScannerView::rejectScan(const QString& code)
{
    sounds_->playScanRejected();
    if (lastCode_ == code)
        lastCode_.reset();
}

} // namespace ravelin::ui
