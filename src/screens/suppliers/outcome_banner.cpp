#include "screens/suppliers/outcome_banner.h"

#include "design/status_tone.h"
#include "screens/suppliers/compliance_look.h"
#include "utils/suppliers/due_diligence_documents.h"
#include "utils/suppliers/due_diligence_register.h"
#include "widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ravelin::suppliers {

OutcomeBanner::OutcomeBanner(QWidget* parent) : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    box_ = new ToneBox(this);
    new QVBoxLayout(box_);
    outer->addWidget(box_);
}

void OutcomeBanner::showCheck(const DueDiligenceCheck& check)
{
    if (shown_ == check)
        return;
    shown_ = check;
    box_->setTone(checkOutcomeTone(check.outcome));
    delete body_;
    body_ = new QWidget(box_);
    box_->layout()->addWidget(body_);
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(4, 4, 4, 4);
    const QColor colour = box_->foreground();

    auto* first = new QHBoxLayout;
    const bool approved = check.outcome == CheckOutcome::approved;
    first->addWidget(iconLabel(approved ? QStringLiteral("check_circle") : QStringLiteral("warning_amber"), colour, 18, body_));
    QLabel* outcome = ui::boldPlainLabel(checkOutcomeLabel(check.outcome), body_);
    outcome->setWordWrap(false);
    QPalette tinted = outcome->palette();
    tinted.setColor(QPalette::WindowText, colour);
    outcome->setPalette(tinted);
    first->addWidget(outcome);
    first->addStretch();
    QLabel* at = ui::plainLabel(complianceTime(check.checkedAt), body_);
    at->setWordWrap(false);
    first->addWidget(at);
    column->addLayout(first);

    column->addWidget(ui::plainLabel(checkOutcomeWords(check.outcome).advice, body_));
    if (check.hmrcName && !check.hmrcName->trimmed().isEmpty())
        column->addWidget(ui::plainLabel(QStringLiteral("HMRC holds: ") + *check.hmrcName, body_));
    if (check.nameLooksMismatched()) {
        QLabel* mismatch = ui::plainLabel(QStringLiteral("This does not match our record of \"") + check.supplierName
                + QStringLiteral("\" \u2014 check the reference belongs to this supplier."),
            body_);
        setWeight(mismatch, QFont::DemiBold);
        column->addWidget(mismatch);
    }
    column->addWidget(ui::plainLabel(QStringLiteral("Next review due ") + complianceDay(check.nextReviewDue()), body_));
}

StatusTone OutcomeBanner::tone() const { return box_->tone(); }

QString OutcomeBanner::iconName() const
{
    for (const QLabel* label : box_->findChildren<QLabel*>()) {
        if (label->property("iconName").isValid())
            return label->property("iconName").toString();
    }
    return {};
}

QStringList OutcomeBanner::lines() const
{
    QStringList texts;
    for (const QLabel* label : box_->findChildren<QLabel*>()) {
        if (!label->text().isEmpty())
            texts << label->text();
    }
    return texts;
}

} // namespace ravelin::suppliers
