#include "screens/suppliers/alt_supplier_prices.h"

#include "screens/suppliers/status_colours.h"
#include "utils/money_text.h"
#include "utils/pence.h"
#include "widgets/flow_layout.h"

#include <QLabel>

#include <algorithm>

namespace ravelin::suppliers {

namespace {

QString money(double pounds) { return money::total(pence::fromPounds(pounds)); }

QLabel* piece(const QString& text, const QColor& colour, bool bold, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setBold(bold);
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 0.9);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

} // namespace

QString altSupplierText(const AltSupplierInfo& alternative)
{
    QString text = alternative.supplierName + QStringLiteral(" ") + money(alternative.bottlePrice) + QStringLiteral("/btl");
    if (alternative.packSize)
        text += QStringLiteral(" (") + money(alternative.casePrice) + QStringLiteral("/cs")
            + QString::number(*alternative.packSize) + u')';
    return text;
}

AltSupplierPrices* AltSupplierPrices::make(
    const SupplierProduct& row, const QList<AltSupplierInfo>& alternatives, QWidget* parent)
{
    return alternatives.isEmpty() ? nullptr : new AltSupplierPrices(row, alternatives, parent);
}

AltSupplierPrices::AltSupplierPrices(
    const SupplierProduct& row, const QList<AltSupplierInfo>& alternatives, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("altSupplierPrices"));
    auto* flow = new ui::FlowLayout(this, 8);
    flow->setContentsMargins(0, 2, 0, 0);
    const QColor grey = palette().color(QPalette::PlaceholderText);
    flow->addWidget(piece(QStringLiteral("Also from:"), grey, false, this));
    const double own = row.bottleCost();
    const double lowest = std::min_element(alternatives.cbegin(), alternatives.cend(),
        [](const AltSupplierInfo& a, const AltSupplierInfo& b) {
            return a.bottlePrice < b.bottlePrice;
        })->bottlePrice;
    for (const AltSupplierInfo& alternative : alternatives) {
        // Compared in whole pence, as the prices are shown.
        const bool beats = pence::fromPounds(alternative.bottlePrice) == pence::fromPounds(lowest)
            && pence::fromPounds(alternative.bottlePrice) < pence::fromPounds(own);
        QLabel* label = piece(altSupplierText(alternative), beats ? goodColour(palette()) : grey, beats, this);
        label->setObjectName(QStringLiteral("altSupplierOffer"));
        flow->addWidget(label);
        offers_.append(label);
        highlighted_.append(beats);
    }
}

} // namespace ravelin::suppliers
