/*
 * Lays out one absence as a row and reports a tap on it. The labels are built once, in the
 * constructor, from the absence and the optional pay, and the text accessors read them back, so
 * they return what is displayed. The row keeps its own copy of the absence and sends that copy
 * with tapped.
 */
#include "screens/staff/absence_row.h"

#include "design/widgets/material_icon.h"
#include "design/widgets/theme.h"
#include "screens/staff/staff_look.h"
#include "widgets/elided_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace ravelin::staff {

namespace {

// Unpaid and other leave leave the switch and share the neutral tone.
StatusTone barTone(AbsenceType type)
{
    switch (type) {
    case AbsenceType::holiday:
        return StatusTone::good;
    case AbsenceType::sickness:
        return StatusTone::warning;
    case AbsenceType::unpaid:
    case AbsenceType::otherLeave:
        break;
    }
    return StatusTone::neutral;
}

// The coloured bar at the start of a row, painted: a style sheet on each row of a
// team's year would make the cards slow to build and to scroll.
class AbsenceBar : public QWidget {
public:
    AbsenceBar(QColor colour, QWidget* parent) : QWidget(parent), colour_(colour)
    {
        setObjectName(QStringLiteral("absenceBar"));
        setFixedWidth(4);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour_);
        // A radius of 2 on a bar 4 wide rounds its ends into half circles.
        painter.drawRoundedRect(QRectF(rect()), 2, 2);
    }

private:
    QColor colour_;
};

// Compares the dates without their times, so a single day reads "3 Mar" and a longer absence "3
// Mar – 7 Mar". The year is not shown.
QString datesText(const Absence& absence)
{
    const QLocale& british = britishLocale();
    const QString start = british.toString(absence.startDate.date(), QStringLiteral("d MMM"));
    if (absence.startDate.date() == absence.endDate.date())
        return start;
    return start + QStringLiteral(" \u2013 ") + british.toString(absence.endDate.date(), QStringLiteral("d MMM"));
}

} // namespace

AbsenceRow::AbsenceRow(const Absence& absence, const std::optional<double>& pay, QWidget* parent)
    : QFrame(parent), absence_(absence)
{
    setObjectName(QStringLiteral("absenceRow"));
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->addWidget(new AbsenceBar(statusBorder(design::statusThemeOf(palette()), barTone(absence.type)), this));
    auto* text = new QVBoxLayout;
    text->setSpacing(0);
    title_ = new QLabel(absence.typeLabel() + QStringLiteral(" \u00b7 ") + datesText(absence), this);
    title_->setTextFormat(Qt::PlainText);
    text->addWidget(title_);
    if (absence.note && !absence.note->isEmpty()) {
        auto* note = new ui::ElidedLabel(*absence.note, this);
        note->setObjectName(QStringLiteral("absenceNote"));
        note->setForegroundRole(QPalette::PlaceholderText);
        text->addWidget(note);
    }
    // The stretch gives the text all the spare width, which keeps the figures, the chip and the
    // chevron at the right edge.
    row->addLayout(text, 1);
    auto* figures = new QVBoxLayout;
    figures->setSpacing(0);
    // Hours win when they are set: 1 day with 7.5 hours shows "7.5h", while 2.5 days without hours
    // shows "2.5d".
    amount_ = new QLabel(absence.hours ? atMostOneDecimal(*absence.hours) + QLatin1Char('h')
                                       : atMostOneDecimal(absence.days) + QLatin1Char('d'),
        this);
    amount_->setTextFormat(Qt::PlainText);
    setBold(amount_);
    figures->addWidget(amount_, 0, Qt::AlignRight);
    // The test is whether a figure was given, so a pay of 0 still gets its line. Without one pay_
    // stays null and payText returns an empty string.
    if (pay) {
        pay_ = mutedLabel(poundsText(*pay), this);
        figures->addWidget(pay_, 0, Qt::AlignRight);
    }
    row->addLayout(figures);
    // A requested absence gets the warning tone and any other status that is not approved the bad
    // one.
    if (absence.status != AbsenceStatus::approved) {
        status_ = new ToneChip(absence.statusLabel(),
            absence.status == AbsenceStatus::requested ? StatusTone::warning : StatusTone::bad, this);
        row->addWidget(status_);
    }
    auto* chevron = new QLabel(this);
    chevron->setPixmap(ui::materialPixmap(
        QStringLiteral("chevron_right"), 18, palette().color(QPalette::PlaceholderText), devicePixelRatioF()));
    row->addWidget(chevron);
}

QString AbsenceRow::title() const { return title_->text(); }

QString AbsenceRow::amount() const { return amount_->text(); }

QString AbsenceRow::payText() const { return pay_ ? pay_->text() : QString(); }

void AbsenceRow::mouseReleaseEvent(QMouseEvent* event)
{
    // Dragging off the row before letting go cancels the tap. The base handler runs after the
    // signal, so a directly connected slot must not delete the row on the spot.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit tapped(absence_);
    QFrame::mouseReleaseEvent(event);
}

} // namespace ravelin::staff
