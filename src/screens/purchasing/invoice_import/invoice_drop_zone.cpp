/*
 * Draws a rounded panel that takes an invoice by drag or click and passes the request on through
 * signals, without opening the file itself. The drag handlers go through setDragging, which runs
 * an animation towards 1 or 0. Its value is kept in lit_, and paintEvent works out the border and
 * tint from that. Entering and dropping use the same local-file test.
 */
#include "screens/purchasing/invoice_import/invoice_drop_zone.h"

#include "design/widgets/material_icon.h"
#include "widgets/plain_label.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVariantAnimation>

namespace ravelin::purchasing {

namespace {

const QString kHint = QStringLiteral("Drop CSV, Excel, or PDF here, or tap to browse");

// The first local file among the dropped ones.
QString firstLocalFile(const QMimeData* mime)
{
    if (!mime || !mime->hasUrls())
        return {};
    for (const QUrl& url : mime->urls()) {
        // Other URLs are skipped, so a web link followed by a local file still gives the file's
        // path.
        if (url.isLocalFile())
            return url.toLocalFile();
    }
    return {};
}

} // namespace

InvoiceDropZone::InvoiceDropZone(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("invoiceDropZone"));
    setAcceptDrops(true);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    auto* icon = new QLabel(this);
    icon->setPixmap(ui::materialPixmap(QStringLiteral("upload_file"), 28, palette().color(QPalette::Highlight), devicePixelRatioF()));
    row->addWidget(icon);
    text_ = ui::plainLabel(kHint, this);
    text_->setForegroundRole(QPalette::PlaceholderText);
    row->addWidget(text_, 1);
    browse_ = new QPushButton(QStringLiteral("Browse"), this);
    browse_->setObjectName(QStringLiteral("browseInvoice"));
    // The button handles its own mouse events, so a click on it asks to browse once, here, and not
    // again through mouseReleaseEvent.
    connect(browse_, &QPushButton::clicked, this, &InvoiceDropZone::browseRequested);
    row->addWidget(browse_);
    highlight_ = new QVariantAnimation(this);
    highlight_->setDuration(150);
    connect(highlight_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        lit_ = value.toReal();
        update();
    });
}

void InvoiceDropZone::setFileName(const QString& name)
{
    text_->setText(name.isEmpty() ? kHint : name);
    text_->setForegroundRole(name.isEmpty() ? QPalette::PlaceholderText : QPalette::WindowText);
}

QString InvoiceDropZone::shownText() const { return text_->text(); }

void InvoiceDropZone::setDragging(bool dragging)
{
    if (dragging == dragging_)
        return;
    dragging_ = dragging;
    // Starting from lit_ avoids a jump when the drag turns back midway: leaving at 0.4 fades from
    // 0.4 to 0.
    highlight_->stop();
    highlight_->setStartValue(lit_);
    highlight_->setEndValue(dragging ? 1.0 : 0.0);
    highlight_->start();
}

void InvoiceDropZone::dragEnterEvent(QDragEnterEvent* event)
{
    // Left unaccepted, the drag is refused, so dragged text doesn't light the zone.
    if (firstLocalFile(event->mimeData()).isEmpty())
        return;
    event->acceptProposedAction();
    setDragging(true);
}

void InvoiceDropZone::dragLeaveEvent(QDragLeaveEvent* event)
{
    setDragging(false);
    QWidget::dragLeaveEvent(event);
}

void InvoiceDropZone::dropEvent(QDropEvent* event)
{
    // A drop ends the drag without a leave event, so the highlight is cleared here, before the
    // path is checked.
    setDragging(false);
    const QString path = firstLocalFile(event->mimeData());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    emit fileDropped(path);
}

void InvoiceDropZone::mouseReleaseEvent(QMouseEvent* event)
{
    // A press that is dragged off the zone before release asks for nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit browseRequested();
    QWidget::mouseReleaseEvent(event);
}

void InvoiceDropZone::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor primary = palette().color(QPalette::Highlight);
    QColor divider = palette().color(QPalette::Mid);
    QColor border;
    // Blends each channel by lit_: 0.6 towards 0.2 at 0.5 gives 0.4.
    border.setRgbF(divider.redF() + (primary.redF() - divider.redF()) * lit_,
        divider.greenF() + (primary.greenF() - divider.greenF()) * lit_,
        divider.blueF() + (primary.blueF() - divider.blueF()) * lit_);
    const qreal width = 1 + lit_;
    QColor tint = primary;
    tint.setAlphaF(0.05 * lit_);
    painter.setPen(QPen(border, width));
    painter.setBrush(tint);
    // The pen is centred on its path, so insetting by half its width keeps the whole stroke inside
    // the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2), 8, 8);
}

} // namespace ravelin::purchasing
