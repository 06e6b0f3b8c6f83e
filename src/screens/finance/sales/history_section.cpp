/*
 * Runs a section whose body folds away under a clickable heading, and makes the chips used in such
 * bodies. A left click on the heading reaches eventFilter, which toggles through setOpen; that
 * updates the body's visibility and the icon before openChanged is emitted, so listeners see the
 * new state. Changes to the content go through redrawSoon, which queues one call of the subclass's
 * redraw.
 */
#include "screens/finance/sales/history_section.h"

#include "design/widgets/material_icon.h"
#include "screens/finance/sales/history_panels.h"
#include "widgets/plain_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace ravelin::sales {

HistorySection::HistorySection(const QString& icon, const QString& title, bool open, QWidget* parent)
    : QFrame(parent), open_(open)
{
    setAutoFillBackground(true);
    QPalette tint = palette();
    tint.setColor(QPalette::Window, tint.color(QPalette::AlternateBase));
    setPalette(tint);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 10);
    column->setSpacing(0);
    heading_ = new QWidget(this);
    heading_->setObjectName(QStringLiteral("sectionHeading"));
    heading_->setCursor(Qt::PointingHandCursor);
    // The heading is a plain QWidget without a click signal, so its mouse events are watched from
    // here.
    heading_->installEventFilter(this);
    auto* row = new QHBoxLayout(heading_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* mark = new QLabel(heading_);
    mark->setPixmap(ui::materialPixmap(icon, 18, palette().color(QPalette::Highlight), devicePixelRatioF()));
    row->addWidget(mark);
    QLabel* titleLabel = ui::boldPlainLabel(title, heading_);
    titleLabel->setWordWrap(false);
    row->addWidget(titleLabel);
    note_ = historyMuted(QString(), heading_);
    note_->setObjectName(QStringLiteral("sectionNote"));
    note_->setWordWrap(false);
    // The stretch gives the note the spare width, which holds the expand icon at the right edge
    // even while the note is empty.
    row->addWidget(note_, 1);
    expander_ = new QLabel(heading_);
    expander_->setObjectName(QStringLiteral("sectionExpander"));
    row->addWidget(expander_);
    column->addWidget(heading_);
    bodyBox_ = new QWidget(this);
    body_ = new QVBoxLayout(bodyBox_);
    body_->setContentsMargins(0, 8, 0, 0);
    body_->setSpacing(0);
    column->addWidget(bodyBox_);
    // Set directly, since setOpen would return early for the value open_ already has.
    bodyBox_->setVisible(open_);
    drawExpander();
}

void HistorySection::setOpen(bool open)
{
    if (open == open_)
        return;
    open_ = open;
    bodyBox_->setVisible(open_);
    drawExpander();
    emit openChanged(open_);
}

// Three calls in one turn of the event loop give one redraw: the first queues it and the other two
// find the flag set.
void HistorySection::redrawSoon()
{
    if (redrawPending_)
        return;
    redrawPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before drawing, so that a change made during redraw can queue another one.
            redrawPending_ = false;
            redraw();
        },
        Qt::QueuedConnection);
}

void HistorySection::setNote(const QString& note) { note_->setText(note); }

// Empties the layout from the front until takeAt returns null. A taken item belongs to the caller
// and does not own its widget, so the two are disposed of separately: the widget is hidden and
// detached at once, to be gone from the body before new content arrives, and the item is deleted
// here.
void HistorySection::clearBody()
{
    while (QLayoutItem* item = body_->takeAt(0)) {
        // Later, since a chip of the body may be the one whose tap redraws it.
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
}

void HistorySection::drawExpander()
{
    // The icon's name is kept as a property because it cannot be read back from the pixmap.
    expander_->setProperty("icon", open_ ? QStringLiteral("expand_less") : QStringLiteral("expand_more"));
    expander_->setPixmap(ui::materialPixmap(open_ ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), 20,
        palette().color(QPalette::WindowText), devicePixelRatioF()));
}

bool HistorySection::eventFilter(QObject* watched, QEvent* event)
{
    // The event type is tested before the cast, which is valid only for a mouse event.
    if (watched == heading_ && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        toggle();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

// A checkable button flips its own mark before clicked is emitted, so the handler below puts it
// back to the value the chip was made with. It is connected before the chip is returned and so
// runs ahead of handlers added by callers. setChecked does not emit clicked, so the handler cannot
// trigger itself.
QPushButton* historyChip(const QString& text, bool selected, QWidget* parent)
{
    auto* chip = new QPushButton(text, parent);
    chip->setCheckable(true);
    chip->setChecked(selected);
    chip->setFlat(!selected);
    chip->setStyleSheet(QStringLiteral("font-size: 12px; padding: 2px 8px;"));
    // A tap reports itself; the mark follows the choice held, not the tap.
    QObject::connect(chip, &QPushButton::clicked, chip, [chip, selected] { chip->setChecked(selected); });
    return chip;
}

} // namespace ravelin::sales
