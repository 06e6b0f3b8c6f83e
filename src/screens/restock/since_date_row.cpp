/*
 * Shows from which date orders count, with a grey note below when that date lies before the
 * store's order history. setDates writes the texts and picks which icon ends the row. The row
 * stores no date, so a tap or a clear changes nothing here: it goes out as a signal, and the owner
 * calls setDates again to show the outcome.
 */
#include "screens/restock/since_date_row.h"

#include "design/widgets/material_icon.h"
#include "utils/stock/restock_suggestions.h"
#include "widgets/plain_label.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::restock {

namespace {

const QString kDateFormat = QStringLiteral("dd/MM/yyyy");

QLabel* iconLabel(const QString& name, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(ui::materialPixmap(name, 18, color, parent->devicePixelRatioF()));
    return label;
}

} // namespace

SinceDateRow::SinceDateRow(QWidget* parent) : QFrame(parent)
{
    // Lets the row take focus by Tab or click; without focus keyPressEvent would get no keys.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    const QColor grey = palette().color(QPalette::PlaceholderText);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 4, 8, 4);
    auto* row = new QHBoxLayout;
    row->addWidget(iconLabel(QStringLiteral("calendar_today"), palette().color(QPalette::WindowText), this));
    row->addWidget(ui::plainLabel(QStringLiteral("Orders since: "), this));
    date_ = ui::boldPlainLabel(QString(), this);
    row->addWidget(date_);
    origin_ = ui::plainLabel(QString(), this);
    QPalette greyText = origin_->palette();
    greyText.setColor(QPalette::WindowText, grey);
    origin_->setPalette(greyText);
    row->addWidget(origin_);
    row->addStretch(1);
    editSign_ = iconLabel(QStringLiteral("edit_calendar"), grey, this);
    row->addWidget(editSign_);
    clear_ = new QToolButton(this);
    clear_->setAutoRaise(true);
    clear_->setIcon(ui::materialIcon(QStringLiteral("close"), grey, 16));
    clear_->setToolTip(QStringLiteral("Clear"));
    row->addWidget(clear_);
    column->addLayout(row);
    note_ = ui::plainLabel(QString(), this);
    note_->setPalette(greyText);
    column->addWidget(note_);
    // The button handles its own left clicks, so clearing does not also reach the row's release
    // handler and emit tapped.
    connect(clear_, &QToolButton::clicked, this, &SinceDateRow::cleared);
    // Puts the row in its default state, so it reads "Last 30 days" until the owner supplies
    // dates.
    setDates(std::nullopt, std::nullopt, QDateTime::currentDateTime());
}

void SinceDateRow::setDates(
    const std::optional<QDateTime>& lastRestock, const std::optional<QDateTime>& chosen, const QDateTime& now)
{
    if (chosen) {
        date_->setText(chosen->toString(kDateFormat));
        origin_->setText(QStringLiteral("(overridden)"));
    } else if (lastRestock) {
        date_->setText(lastRestock->toString(kDateFormat));
        origin_->setText(QStringLiteral("(last restock)"));
    } else {
        date_->setText(QStringLiteral("Last 30 days"));
        origin_->setText(QStringLiteral("(default)"));
    }
    clear_->setVisible(chosen.has_value());
    editSign_->setVisible(!chosen.has_value());
    const QDateTime since = restockSinceDate(chosen, lastRestock, now);
    const QDateTime oldest = now.addDays(-kOrderHistoryDays);
    // A start 75 days ago lies before the 60-day limit and shows the note; one exactly 60 days old
    // does not, as the comparison is strict.
    note_->setText(since < oldest ? QStringLiteral("The online store gives only its last %1 days of orders: sales "
                                                   "before %2 are not counted.")
                                        .arg(kOrderHistoryDays)
                                        .arg(oldest.toString(kDateFormat))
                                  : QString());
    // Hidden while empty, so the layout keeps no blank line under the row.
    note_->setVisible(!note_->text().isEmpty());
}

QString SinceDateRow::dateText() const { return date_->text(); }
QString SinceDateRow::originText() const { return origin_->text(); }
QString SinceDateRow::historyNote() const { return note_->text(); }

void SinceDateRow::mouseReleaseEvent(QMouseEvent* event)
{
    // A press dragged off the row and released outside it is not a tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit tapped();
    QFrame::mouseReleaseEvent(event);
}

void SinceDateRow::keyPressEvent(QKeyEvent* event)
{
    // Key_Enter is the one on the number pad. The early return leaves the event accepted, so it
    // does not travel on to the parent widget.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        emit tapped();
        return;
    }
    QFrame::keyPressEvent(event);
}

} // namespace ravelin::restock
