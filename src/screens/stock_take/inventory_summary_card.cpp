/*
 * Builds the card that sums up a session's stock, and the signed number text its difference row
 * uses. The card is filled once from the summary it is given and keeps no link to it, so changed
 * figures need a new card. The labels are children of the card and the card is a child of the
 * given parent, so deleting the parent frees them all.
 */
#include "screens/stock_take/inventory_summary_card.h"

#include "utils/export_service/document_formats.h"
#include "utils/money_text.h"
#include "utils/pence.h"
#include "widgets/plain_label.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

namespace ravelin::stock_take {

// A negative number brings its own minus from the grouping, so only the plus is added here; zero
// gets one too.
QString signedQuantity(qint64 quantity)
{
    return (quantity >= 0 ? QStringLiteral("+") : QString()) + groupedWhole(quantity);
}

QWidget* inventorySummaryCard(
    const StockTakeSummary& summary, const QMap<QString, QString>& deviceLabels, bool costAndPrice, QWidget* parent)
{
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("inventorySummary"));
    card->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(card);
    column->addWidget(ui::boldPlainLabel(QStringLiteral("Inventory Summary"), card));
    auto* grid = new QGridLayout;
    grid->setColumnMinimumWidth(0, 110);
    const auto money = [](double pounds) { return money::grouped(pence::fromPounds(pounds)); };
    // A cost can be missing, and the dash keeps that apart from a cost of zero.
    const auto cost = [&](const std::optional<double>& pounds) { return pounds ? money(*pounds) : QStringLiteral("\u2014"); };
    QStringList heading{QString(), QStringLiteral("Quantity"), QStringLiteral("Retail value")};
    if (costAndPrice)
        heading.append(QStringLiteral("Cost"));
    for (int c = 0; c < heading.size(); ++c) {
        QLabel* label = ui::boldPlainLabel(heading[c], card);
        label->setAlignment(c == 0 ? Qt::AlignLeft : Qt::AlignRight);
        grid->addWidget(label, 0, c);
    }
    // Each row is built with four cells whether or not costs are shown; the loop below reads three
    // or four of them. Committed stock takes a fixed dash in place of a cost.
    const QStringList rows[] = {
        {QStringLiteral("Actual stock"), groupedWhole(summary.actualQty), money(summary.actualRetail), cost(summary.actualCost)},
        {QStringLiteral("Shopify stock"), groupedWhole(summary.shopifyQty), money(summary.shopifyRetail), cost(summary.shopifyCost)},
        {QStringLiteral("Committed stock"), groupedWhole(summary.committedQty), money(summary.committedRetail),
            QStringLiteral("\u2014")},
        {QStringLiteral("Difference"), signedQuantity(summary.differenceQty), money(summary.differenceRetail),
            cost(summary.differenceCost)},
    };
    // A difference of 0 is green, -3 red and +5 orange. The quantity alone picks the colour, so
    // the retail and cost cells of that row follow it whatever their own amounts are.
    const QString differenceColour = summary.differenceQty == 0 ? QStringLiteral("#388E3C")
        : summary.differenceQty < 0                              ? QStringLiteral("#D32F2F")
                                                                 : QStringLiteral("#EF6C00");
    // Grid row 0 holds the headings, so data row r lands on grid row r + 1.
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < (costAndPrice ? 4 : 3); ++c) {
            QLabel* label = ui::plainLabel(rows[r][c], card);
            label->setObjectName(QStringLiteral("summaryCell"));
            if (c > 0) {
                label->setAlignment(Qt::AlignRight);
                label->setMinimumWidth(90);
            }
            if (r == 3)
                label->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(differenceColour));
            grid->addWidget(label, r + 1, c);
        }
    }
    column->addLayout(grid);
    auto* divider = new QFrame(card);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    if (!deviceLabels.isEmpty()) {
        // Several entries can hold the same letter, and the set leaves one chip for each. A set
        // has no fixed order, so the letters are sorted to keep the chips in the same places each
        // time.
        QList<QString> letters = QSet<QString>(deviceLabels.begin(), deviceLabels.end()).values();
        std::sort(letters.begin(), letters.end());
        auto* devices = new QHBoxLayout;
        devices->addWidget(ui::plainLabel(QStringLiteral("Devices:"), card));
        for (const QString& letter : letters) {
            QLabel* chip = ui::plainLabel(letter, card);
            chip->setObjectName(QStringLiteral("deviceChip"));
            chip->setStyleSheet(QStringLiteral("border: 1px solid palette(mid); border-radius: 8px; padding: 1px 6px;"));
            devices->addWidget(chip);
        }
        devices->addStretch(1);
        column->addLayout(devices);
    }
    QLabel* counts = ui::plainLabel(groupedWhole(summary.variantsInventoried) + QStringLiteral(" variants inventoried \u00B7 ")
            + groupedWhole(summary.variantsUpdated) + QStringLiteral(" updated"),
        card);
    counts->setObjectName(QStringLiteral("summaryCounts"));
    column->addWidget(counts);
    return card;
}

} // namespace ravelin::stock_take
