#include "screens/suppliers/check_history_row.h"

#include "design/widgets/material_icon.h"
#include "design/widgets/theme.h"
#include "platform/detached_task.h"
#include "providers/suppliers/suppliers_provider.h"
#include "screens/suppliers/certificate_opening.h"
#include "screens/suppliers/compliance_look.h"
#include "state/provider_container.h"
#include "utils/suppliers/due_diligence_register.h"
#include "widgets/plain_label.h"
#include "widgets/transient_message.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace ravelin::suppliers {

namespace {

constexpr int kDotSize = 8;
constexpr int kTypeWidth = 110;

QPixmap dotOf(const QColor& colour)
{
    QPixmap dot(kDotSize, kDotSize);
    dot.fill(Qt::transparent);
    QPainter painter(&dot);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(dot.rect());
    return dot;
}

QString detailOf(const DueDiligenceCheck& check)
{
    QString text = complianceTime(check.checkedAt);
    if (check.checkedByName && !check.checkedByName->isEmpty())
        text += QStringLiteral(" \u00b7 ") + *check.checkedByName;
    return text + QStringLiteral(" \u00b7 ") + check.identifier;
}

} // namespace

CheckHistoryRow::CheckHistoryRow(state::ProviderContainer& container, DueDiligenceCheck check, QWidget* parent)
    : QWidget(parent), container_(container), check_(std::move(check))
{
    setObjectName(QStringLiteral("checkHistoryRow"));
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 2, 0, 2);
    dot_ = new QLabel(this);
    dot_->setTextFormat(Qt::PlainText);
    dot_->setFixedSize(kDotSize, kDotSize);
    line->addWidget(dot_);
    type_ = captionLabel(QString(), this);
    setWeight(type_, QFont::Bold);
    type_->setFixedWidth(kTypeWidth);
    line->addWidget(type_);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    outcome_ = ui::plainLabel(QString(), this);
    setWeight(outcome_, QFont::DemiBold);
    texts->addWidget(outcome_);
    detail_ = smallLabel(QString(), this);
    texts->addWidget(detail_);
    line->addLayout(texts, 1);
    certificate_ = new QPushButton(this);
    certificate_->setObjectName(QStringLiteral("certificate"));
    certificate_->setFlat(true);
    connect(certificate_, &QPushButton::clicked, this,
        [this] { platform::startDetached(openCertificate(), QStringLiteral("compliance certificate")); });
    line->addWidget(certificate_);
    refresh();
}

void CheckHistoryRow::setCheck(DueDiligenceCheck check)
{
    if (check == check_)
        return;
    check_ = std::move(check);
    refresh();
}

void CheckHistoryRow::refresh()
{
    const StatusTheme theme = design::statusThemeOf(palette());
    dot_->setPixmap(dotOf(statusForeground(theme, checkOutcomeTone(check_.outcome))));
    type_->setText(checkTypeLabel(check_.type));
    outcome_->setText(checkOutcomeLabel(check_.outcome));
    detail_->setText(detailOf(check_));
    const bool stored = check_.pdfStoragePath.has_value();
    const QString icon = stored ? QStringLiteral("picture_as_pdf") : QStringLiteral("picture_as_pdf_outlined");
    certificate_->setIcon(ui::materialIcon(icon, palette().color(QPalette::ButtonText), 20));
    certificate_->setProperty("iconName", icon);
    certificate_->setToolTip(stored ? QStringLiteral("Open the certificate") : QStringLiteral("Generate the certificate"));
}

QStringList CheckHistoryRow::lines() const { return {type_->text(), outcome_->text(), detail_->text()}; }

QCoro::Task<> CheckHistoryRow::openCertificate()
{
    // The row may be replaced while the certificate is made; its window stays.
    QPointer<QWidget> messages(window());
    std::optional<Supplier> supplier;
    if (!check_.pdfStoragePath) {
        for (const Supplier& candidate : container_.read(suppliersProvider)) {
            if (candidate.id == check_.supplierId)
                supplier = candidate;
        }
    }
    const std::optional<CertificateNotice> notice = co_await openOrMakeCertificate(container_, check_, std::move(supplier));
    if (messages && notice)
        ui::showTransientMessage(messages, notice->text, notice->failed ? ui::MessageTone::Error : ui::MessageTone::Normal);
}

} // namespace ravelin::suppliers
