#include "screens/suppliers/price_list_standing_banner.h"

#include "design/status_tone.h"
#include "design/widgets/material_icon.h"
#include "design/widgets/theme.h"
#include "widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace ravelin::suppliers {

namespace {

constexpr int kIconSize = 22;

QString dayText(const QDateTime& at)
{
    return QLocale(QLocale::English, QLocale::UnitedKingdom).toString(at.date(), QStringLiteral("d MMM yyyy"));
}

} // namespace

QString priceListStandingDetail(const PriceListStanding& standing)
{
    if (standing.lastImportedAt && standing.dueAt) {
        const QString due = standing.freshness == PriceListFreshness::stale ? QStringLiteral("was due") : QStringLiteral("due");
        return QStringLiteral("Last imported ") + dayText(*standing.lastImportedAt) + QStringLiteral(" · ") + due + u' '
            + dayText(*standing.dueAt);
    }
    if (standing.onlyInvoiceImports)
        return QStringLiteral(
            "Prices here came from invoices, which cover only what was bought — not the supplier's full range.");
    return QString();
}

std::optional<QString> priceListStandingIcon(PriceListFreshness freshness)
{
    switch (freshness) {
    case PriceListFreshness::current:
        return std::nullopt;
    case PriceListFreshness::ageing:
        return QStringLiteral("schedule");
    case PriceListFreshness::stale:
        return QStringLiteral("running_with_errors");
    case PriceListFreshness::missing:
        return QStringLiteral("price_change");
    }
    return std::nullopt;
}

PriceListStandingBanner::PriceListStandingBanner(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("priceListStandingBanner"));
    const StatusTheme theme = design::statusThemeOf(palette());
    setStyleSheet(QStringLiteral("QFrame#priceListStandingBanner { background: %1; border: 1px solid %2; border-radius: 8px; }")
                      .arg(statusTint(theme, StatusTone::warning).name(), statusBorder(theme, StatusTone::warning).name()));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    icon_ = new QLabel(this);
    icon_->setFixedSize(kIconSize, kIconSize);
    row->addWidget(icon_, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    message_ = ui::plainLabel(QString(), this);
    message_->setObjectName(QStringLiteral("standingMessage"));
    QFont medium = message_->font();
    medium.setWeight(QFont::Medium);
    message_->setFont(medium);
    texts->addWidget(message_);
    detail_ = ui::plainLabel(QString(), this);
    detail_->setObjectName(QStringLiteral("standingDetail"));
    QFont small = detail_->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    detail_->setFont(small);
    texts->addWidget(detail_);
    row->addLayout(texts, 1);
    hide();
}

void PriceListStandingBanner::setStanding(const std::optional<PriceListStanding>& standing, const QDateTime& now)
{
    const std::optional<QString> icon = standing ? priceListStandingIcon(standing->freshness) : std::nullopt;
    iconName_ = icon.value_or(QString());
    if (!icon) {
        hide();
        return;
    }
    const QColor colour = statusBase(design::statusThemeOf(palette()), StatusTone::warning);
    icon_->setPixmap(ui::materialPixmap(*icon, kIconSize, colour, devicePixelRatioF()));
    message_->setText(standing->message(now));
    const QString detail = priceListStandingDetail(*standing);
    detail_->setText(detail);
    detail_->setVisible(!detail.isEmpty());
    show();
}

} // namespace ravelin::suppliers
