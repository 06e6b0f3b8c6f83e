/*
 * Lays out one employee's holiday figures as small captioned boxes and chips that flow onto
 * further lines when space runs out. The balance decides between three forms: a single hint when
 * neither a day entitlement nor accrued hours exist, figures in hours, or figures in days. Holiday
 * pay is then added to the latter two. The widgets themselves are the only record of what is
 * shown, so figure() and chips() read the values back by the object names and the property set
 * while building.
 */
#include "screens/staff/holiday_entitlement_row.h"

#include "design/widgets/theme.h"
#include "screens/staff/staff_look.h"
#include "widgets/flow_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ravelin::staff {

namespace {

QString daysText(double days) { return atMostOneDecimal(days) + QLatin1Char('d'); }
QString hoursText(double hours) { return atMostOneDecimal(hours) + QLatin1Char('h'); }

// The switch has no default, so a compiler that checks enum switches can point out a new basis;
// undetermined and unknown values reach the final return.
QString basisName(HolidayPayBasis basis)
{
    switch (basis) {
    case HolidayPayBasis::normalWeeklyPay:
        return QStringLiteral("Normal weekly pay");
    case HolidayPayBasis::fiftyTwoWeekAverage:
        return QStringLiteral("52-week average");
    case HolidayPayBasis::rolledUp:
        return QStringLiteral("Rolled-up 12.07%");
    case HolidayPayBasis::undetermined:
        break;
    }
    return QStringLiteral("Not determined");
}

} // namespace

HolidayEntitlementRow::HolidayEntitlementRow(
    const HolidayBalance& balance, double sicknessDays, const std::optional<HolidayPayInfo>& pay, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("holidayEntitlementRow"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Returning here also leaves out the sickness days and the pay, so the hint stands alone.
    if (!balance.entitlementDays && !balance.accruedHours) {
        notSet_ = mutedLabel(QStringLiteral("Entitlement not set \u2014 enter contracted days/week on the employee, or "
                                            "record hours to accrue leave"),
            this);
        column->addWidget(notSet_);
        return;
    }
    auto* row = new QWidget(this);
    auto* flow = new ui::FlowLayout(row, 16);
    flow->setContentsMargins(0, 0, 0, 0);
    column->addWidget(row);
    const auto place = [flow](QWidget* widget) { flow->addWidget(widget); };
    // Only builds the box; the caller places it. The value label is returned alongside so that the
    // caller can still restyle it, as is done for a negative "Left".
    const auto figureBox = [row](const QString& label, const QString& value, bool bold) {
        auto* box = new QWidget(row);
        // figure() finds the box by this name and picks the right one by figureLabel, so both must
        // stay in step with it.
        box->setObjectName(QStringLiteral("holidayFigure"));
        box->setProperty("figureLabel", label);
        auto* lines = new QVBoxLayout(box);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(0);
        QLabel* caption = mutedLabel(label, box);
        QFont small = caption->font();
        small.setPointSizeF(small.pointSizeF() * 0.85);
        caption->setFont(small);
        auto* shown = new QLabel(value, box);
        shown->setTextFormat(Qt::PlainText);
        shown->setObjectName(QStringLiteral("figureValue"));
        if (bold)
            setBold(shown);
        lines->addWidget(caption);
        lines->addWidget(shown);
        return std::pair{box, shown};
    };
    const auto addChip = [&](const QString& text, StatusTone tone) {
        auto* chip = new ToneChip(text, tone, row);
        chip->setObjectName(QStringLiteral("holidayChip"));
        place(chip);
    };
    // A day entitlement takes precedence when both models have data. In this branch accruedHours
    // must be set, since the check above returned when both were empty; reading hoursLeft()
    // directly relies on it being set along with them.
    if (!balance.entitlementDays) {
        place(figureBox(QStringLiteral("Accrued"), hoursText(*balance.accruedHours), false).first);
        place(figureBox(QStringLiteral("Taken"), hoursText(balance.takenHours), false).first);
        place(figureBox(QStringLiteral("Left"), hoursText(*balance.hoursLeft()), true).first);
        if (sicknessDays > 0)
            place(figureBox(QStringLiteral("Sickness"), daysText(sicknessDays), false).first);
        addChip(QStringLiteral("Accrues at 12.07%"), StatusTone::info);
    } else {
        place(figureBox(QStringLiteral("Entitlement"), daysText(*balance.entitlementDays), false).first);
        place(figureBox(QStringLiteral("Taken"), daysText(balance.takenDays), false).first);
        if (balance.bookedDays > 0)
            place(figureBox(QStringLiteral("Booked"), daysText(balance.bookedDays), false).first);
        const double left = *balance.daysLeft();
        const auto [leftBox, leftValue] = figureBox(QStringLiteral("Left"), daysText(left), true);
        // The small margin keeps floating-point residue from turning a zero red: -0.0000001 stays
        // in the normal colour, -0.5 does not.
        if (left < -0.001)
            leftValue->setStyleSheet(design::errorTextStyle(leftValue->palette()));
        place(leftBox);
        if (sicknessDays > 0)
            place(figureBox(QStringLiteral("Sickness"), daysText(sicknessDays), false).first);
        if (balance.isOverdrawn())
            addChip(QStringLiteral("Over entitlement"), StatusTone::bad);
    }
    if (!pay)
        return;
    // Tested before the weekly pay, so a rolled-up employee gets no weekly figure even if one is
    // present.
    if (pay->basis == HolidayPayBasis::rolledUp) {
        addChip(QStringLiteral("Paid as you earn (12.07%)"), StatusTone::info);
        return;
    }
    if (!pay->weeklyPay)
        return;
    place(figureBox(QStringLiteral("Holiday pay/week"), poundsText(*pay->weeklyPay), false).first);
    // A short average replaces the basis name: 9 weeks gives "Averaged over 9 weeks" and 1 gives
    // "Averaged over 1 week", while a full 52 falls through to the name of the basis.
    if (pay->average && pay->average->weeks < 52) {
        const int weeks = pay->average->weeks;
        addChip(QStringLiteral("Averaged over ") + QString::number(weeks) + QLatin1Char(' ')
                + (weeks == 1 ? QStringLiteral("week") : QStringLiteral("weeks")),
            StatusTone::warning);
    } else {
        addChip(basisName(pay->basis), StatusTone::neutral);
    }
}

// The label must match exactly, including case. A row showing only the hint has no boxes, so the
// result is then empty.
QString HolidayEntitlementRow::figure(const QString& label) const
{
    for (const QWidget* box : findChildren<QWidget*>(QStringLiteral("holidayFigure"))) {
        if (box->property("figureLabel").toString() == label)
            return box->findChild<QLabel*>(QStringLiteral("figureValue"))->text();
    }
    return {};
}

QStringList HolidayEntitlementRow::chips() const
{
    QStringList texts;
    for (const ToneChip* chip : findChildren<ToneChip*>(QStringLiteral("holidayChip")))
        texts.append(chip->text());
    return texts;
}

} // namespace ravelin::staff
