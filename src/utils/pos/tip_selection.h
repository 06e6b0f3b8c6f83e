#pragma once

#include "utils/pos/typed_money.h"

#include <QList>
#include <QString>
#include <QtGlobal>

namespace ravelin {

// One preset tip: its card's label, amount and sub-line.
struct TipOption {
    QString label;
    qint64 amountPence = 0;
    QString subLine;

    bool operator==(const TipOption&) const = default;
};

// What the tip screen has chosen, worked out on the sale value (the base: the subtotal
// less discount and loyalty redemption, the gift card not taken off). A preset is a
// fixed amount; the custom figure is pounds or a percentage of the base. Nothing here
// is stored: each opening starts at "No tip".
struct TipSelection {
    qint64 basePence = 0;
    qint64 presetTipPence = 0;
    bool customMode = false;
    bool customInPercent = false;
    QString customText;

    bool operator==(const TipSelection&) const = default;

    // The tip that rounds the base up to the next multiple of the step; a base already
    // on a multiple gets a whole step.
    qint64 roundUpTo(qint64 stepPence) const;
    // The percentage of the base, rounded half away from zero.
    qint64 percent(double pct) const;
    // "No tip", the two round-ups and the three percentages, in that order.
    QList<TipOption> options() const;
    // "Tip £1.07  ·  £22.52 total".
    QString tipSubLine(qint64 tipPence) const;
    // The custom card's sub-line: the custom tip's while custom mode gives one.
    QString customSubLine() const;

    // The custom text read as a till amount (typed_money::read): in pounds the tip
    // itself, in percent hundredths of a percent of the base, turned into the tip. A tip
    // above the most a till amount may be is refused.
    typed_money::Reading customReading() const;
    qint64 customTipPence() const;
    qint64 currentTipPence() const;
    qint64 totalPence() const;
    bool canProceed() const;
    bool isSelected(const TipOption& option) const { return !customMode && option.amountPence == presetTipPence; }
    // "No tip  ·  Continue" below a penny, else "Continue  ·  £" and the total.
    QString proceedLabel() const;

    void choosePreset(qint64 amountPence);
    void chooseCustom() { customMode = true; }
    // Switching between pounds and percent empties the custom text.
    void setCustomInPercent(bool inPercent);

    // What the custom field keeps of a typed text: its leading digits (at most seven),
    // one decimal point and at most two digits after it.
    static QString keptCustomText(const QString& typed);
};

} // namespace ravelin
