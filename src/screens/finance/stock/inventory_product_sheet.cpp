/*
 * Builds the detail dialog of one product, entirely in its constructor. It puts the title and
 * vendor at the top, then a row of stock tiles, then either the sales tiles with the
 * weeks-of-stock bar or a hint to load the velocity. The product is only read while building, so
 * the dialog doesn't follow later changes to the analytics and has to be made anew to show them.
 */
#include "screens/finance/stock/inventory_product_sheet.h"

#include "design/widgets/material_icon.h"
#include "screens/finance/stock/inventory_bars.h"
#include "screens/finance/stock/inventory_figures.h"
#include "screens/finance/stock/inventory_product_list.h"
#include "utils/money_text.h"
#include "utils/stock/inventory_rows.h"
#include "widgets/plain_label.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QSizeGrip>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::finance_stock {

namespace {

// Fixed colours for the rate of sale. The Category tile beside it takes the badge's tone instead,
// so the two tiles need not match.
QColor velocityFigureColour(VelocityCategory velocity)
{
    switch (velocity) {
    case VelocityCategory::fast:
        return QColor(0x2E, 0x7D, 0x32);
    case VelocityCategory::normal:
        return QColor(0x15, 0x65, 0xC0);
    case VelocityCategory::slow:
        return QColor(0xEF, 0x6C, 0x00);
    case VelocityCategory::dead:
        break;
    }
    return QColor(0x75, 0x75, 0x75);
}

} // namespace

InventoryProductSheet::InventoryProductSheet(const ProductAnalytics& product, bool velocityLoaded, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("inventoryProductSheet"));
    setWindowTitle(product.title());
    // Without a parent there is no window to measure, so no limits are set and the layout decides
    // the size.
    if (QWidget* window = parent ? parent->window() : nullptr) {
        const int height = window->height();
        // For a window 900 wide and 800 high the dialog opens at 600 by 480 and its height stays
        // between 320 and 720. Multiplying before dividing keeps the whole-number arithmetic from
        // cutting the fractions to 0.
        setMinimumHeight(height * 40 / 100);
        setMaximumHeight(std::max(height * 90 / 100, height * 40 / 100));
        // The width is never asked to be under 420, even when the window itself is narrower.
        resize(std::max(420, window->width() * 2 / 3), height * 60 / 100);
    }
    auto* column = new QVBoxLayout(this);

    auto* header = new QHBoxLayout;
    auto* names = new QVBoxLayout;
    QLabel* title = ui::boldPlainLabel(product.title(), this);
    title->setWordWrap(true);
    names->addWidget(title);
    if (const std::optional<QString> vendor = product.vendor())
        names->addWidget(mutedLabel(*vendor, this));
    header->addLayout(names, 1);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("closeSheet"));
    close->setIcon(ui::materialIcon(QStringLiteral("close"), palette().color(QPalette::Text)));
    close->setToolTip(QStringLiteral("Close"));
    // Closing here gives the Accepted result, while Escape gives Rejected, so a caller shouldn't
    // read a choice into either.
    connect(close, &QToolButton::clicked, this, &QDialog::accept);
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);

    auto* stock = new QHBoxLayout;
    stock->addWidget(figureTile(QString::number(product.units) + QStringLiteral(" units"), QStringLiteral("Total Stock"), {}, this));
    stock->addWidget(figureTile(money::wholeTotal(product.retailPence), QStringLiteral("Retail Value"), kRetailColour, this));
    // The amount is costPence in both cases; only the caption tells a known cost from an estimate.
    stock->addWidget(figureTile(money::wholeTotal(product.costPence),
        product.hasCost ? QStringLiteral("Cost Value") : QStringLiteral("Est. Cost"), kCostColour, this));
    column->addLayout(stock);

    if (velocityLoaded) {
        auto* sales = new QHBoxLayout;
        sales->addWidget(figureTile(QString::number(product.unitsSold) + QStringLiteral(" units"), QStringLiteral("Sold (90 days)"), {}, this));
        sales->addWidget(figureTile(monthlyRateText(product.unitsSold), QStringLiteral("Velocity"), velocityFigureColour(product.velocity), this));
        sales->addWidget(figureTile(velocityBadgeText(product.velocity), QStringLiteral("Category"), velocityBadgeColour(product.velocity), this));
        column->addLayout(sales);
        // Both weeks widgets are made only with stock on hand and at least one sale. Otherwise,
        // and also when the velocity isn't loaded, weeksBar() and weeksLabel() return null, so
        // callers have to check.
        if (product.units > 0 && product.unitsSold >= 1) {
            const double weeks = weeksOfStock(product.units, product.unitsSold);
            weeksLabel_ = ui::plainLabel(QStringLiteral("Weeks of stock: ") + weeksOfStockText(weeks), this);
            weeksLabel_->setObjectName(QStringLiteral("weeksOfStock"));
            weeksLabel_->setStyleSheet(QStringLiteral("color: %1;").arg(weeksOfStockColour(weeks).name()));
            column->addWidget(weeksLabel_);
            // Given the same weeks as the label above, so the bar and the text get the same
            // colour. The dialog is the parent of both and deletes them; the members only point to
            // them.
            weeksBar_ = new WeeksOfStockBar(weeks, this);
            column->addWidget(weeksBar_);
        }
    } else {
        auto* card = new QFrame(this);
        card->setObjectName(QStringLiteral("velocityHint"));
        card->setFrameShape(QFrame::StyledPanel);
        auto* row = new QHBoxLayout(card);
        auto* icon = new QLabel(card);
        icon->setPixmap(ui::materialPixmap(QStringLiteral("info_outline"), 20, palette().color(QPalette::Text)));
        row->addWidget(icon);
        QLabel* hint = ui::plainLabel(QStringLiteral("Tap \"Load Velocity\" in the toolbar to see sales data."), card);
        hint->setWordWrap(true);
        row->addWidget(hint, 1);
        column->addWidget(card);
    }
    // Takes up the spare height, so the tiles stay together at the top when the dialog is dragged
    // taller.
    column->addStretch(1);
    // The grip resizes the dialog within the height limits set above.
    column->addWidget(new QSizeGrip(this), 0, Qt::AlignBottom | Qt::AlignRight);
}

} // namespace ravelin::finance_stock
