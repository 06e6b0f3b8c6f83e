/*
 * Computes the tip, the total and the tip screen's texts from the base and the current choice.
 * Nothing derived is kept, so a changed field shows in the next call. customMode decides between
 * the preset and the typed tip, and customReading is the single way from typed text to pence for
 * the amount, the label and the permission to continue.
 */
#include "utils/pos/tip_selection.h"

#include "utils/pence.h"
#include "utils/money_text.h"

#include <QRegularExpression>

namespace ravelin {

qint64 TipSelection::roundUpTo(qint64 stepPence) const
{
    // The step must be above zero. The second modulo keeps the remainder from being negative when
    // the base is: -30 with a step of 100 gives 70 and a tip of 30. A base of 2145 gives 45 and a
    // tip of 55.
    const qint64 remainder = ((basePence % stepPence) + stepPence) % stepPence;
    return remainder == 0 ? stepPence : stepPence - remainder;
}

qint64 TipSelection::percent(double pct) const { return pence::rounded(double(basePence) * pct / 100); }

QList<TipOption> TipSelection::options() const
{
    const auto tip = [this](const char* label, qint64 amount) {
        return TipOption{QString::fromUtf8(label), amount, tipSubLine(amount)};
    };
    return {
        TipOption{QStringLiteral("No tip"), 0, QStringLiteral("Total ") + money::pounds(basePence)},
        tip("Round up to £1", roundUpTo(100)),
        tip("Round up to £5", roundUpTo(500)),
        tip("5%", percent(5)),
        tip("10%", percent(10)),
        tip("12.5%", percent(12.5)),
    };
}

QString TipSelection::tipSubLine(qint64 tipPence) const
{
    return QStringLiteral("Tip ") + money::pounds(tipPence) + QStringLiteral("  ·  ")
        + money::pounds(pence::add(basePence, tipPence)) + QStringLiteral(" total");
}

QString TipSelection::customSubLine() const
{
    const qint64 tip = customTipPence();
    return customMode && tip > 0 ? tipSubLine(tip) : QStringLiteral("Enter your own");
}

typed_money::Reading TipSelection::customReading() const
{
    const typed_money::Reading typed = typed_money::read(customText);
    if (!customInPercent || !typed.pence)
        return typed;
    // A typed "12.5" reads as 1250, which is 12.5 percent; on a base of 2000 the tip is 250 pence.
    const qint64 tip = percent(double(*typed.pence) / 100);
    return tip > typed_money::kMostPence ? typed_money::Reading::refused(typed_money::aboveMostMessage())
                                         : typed_money::Reading::amount(tip);
}

// Empty or refused text counts as 0, so the total falls back to the base.
qint64 TipSelection::customTipPence() const { return customReading().pence.value_or(0); }

qint64 TipSelection::currentTipPence() const { return customMode ? customTipPence() : presetTipPence; }

qint64 TipSelection::totalPence() const { return pence::add(basePence, currentTipPence()); }

// An empty custom field blocks continuing, while a typed 0 is an amount and passes as no tip.
bool TipSelection::canProceed() const { return !customMode || customReading().pence.has_value(); }

QString TipSelection::proceedLabel() const
{
    if (currentTipPence() < 1)
        return QStringLiteral("No tip  ·  Continue");
    return QStringLiteral("Continue  ·  ") + money::pounds(totalPence());
}

void TipSelection::choosePreset(qint64 amountPence)
{
    customMode = false;
    presetTipPence = amountPence;
}

void TipSelection::setCustomInPercent(bool inPercent)
{
    customInPercent = inPercent;
    customText.clear();
}

QString TipSelection::keptCustomText(const QString& typed)
{
    // Each part may be empty, so the pattern matches any text: "12.345" keeps "12.34" and "abc"
    // keeps nothing.
    static const QRegularExpression kept(QStringLiteral("^[0-9]{0,%1}(\\.[0-9]{0,2})?").arg(typed_money::kMostWholeDigits));
    return kept.match(typed).captured(0);
}

} // namespace ravelin
