#include "screens/purchasing/order_line_tile.h"

#include "design/widgets/material_icon.h"
#include "utils/money_text.h"
#include "widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::purchasing {

namespace {

QToolButton* orderLineButton(const QString& icon, const QString& tip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(ui::materialIcon(icon, parent->palette().color(QPalette::Text), 20));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    return button;
}

} // namespace

OrderLineTile::OrderLineTile(const SupplierOrderLine& line, const LineStock& stock, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("orderLineTile"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 8, 4);
    bar_ = new QFrame(this);
    bar_->setObjectName(QStringLiteral("orderLineBar"));
    bar_->setFixedWidth(4);
    bar_->setAutoFillBackground(true);
    row->addWidget(bar_);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    title_ = ui::boldPlainLabel(QString(), this);
    title_->setObjectName(QStringLiteral("orderLineTitle"));
    title_->setWordWrap(true);
    texts->addWidget(title_);
    summary_ = ui::plainLabel(QString(), this);
    summary_->setObjectName(QStringLiteral("orderLineSummary"));
    texts->addWidget(summary_);
    stock_ = ui::plainLabel(QString(), this);
    stock_->setObjectName(QStringLiteral("orderLineStock"));
    texts->addWidget(stock_);
    row->addLayout(texts, 1);
    amount_ = ui::plainLabel(QString(), this);
    amount_->setObjectName(QStringLiteral("orderLineAmount"));
    row->addWidget(amount_);
    edit_ = orderLineButton(QStringLiteral("edit"), QStringLiteral("Edit"), this);
    edit_->setObjectName(QStringLiteral("editOrderLine"));
    connect(edit_, &QToolButton::clicked, this, [this] { emit editPressed(this); });
    row->addWidget(edit_);
    remove_ = orderLineButton(QStringLiteral("delete_outline"), QStringLiteral("Remove"), this);
    remove_->setObjectName(QStringLiteral("removeOrderLine"));
    connect(remove_, &QToolButton::clicked, this, [this] { emit removePressed(this); });
    row->addWidget(remove_);
    setLine(line, stock);
}

void OrderLineTile::setLine(const SupplierOrderLine& line, const LineStock& stock)
{
    title_->setText(line.productName);
    summary_->setText(orderLineSummary(line));
    amount_->setText(money::pounds(orderLinePence(line)));
    // The amber lines the paste report points at: amber at 8 % over the window. Colours
    // go by palette, not style sheets, so that a long pasted order lays out quickly.
    setAutoFillBackground(line.isOffCatalogue());
    if (line.isOffCatalogue()) {
        const QColor base = parentWidget() ? parentWidget()->palette().color(QPalette::Window) : QColor(Qt::white);
        constexpr double kTint = 0.08;
        const QColor amber(0xFF, 0xC1, 0x07);
        QPalette tinted = palette();
        tinted.setColor(QPalette::Window,
            QColor::fromRgbF(float(base.redF() * (1 - kTint) + amber.redF() * kTint),
                float(base.greenF() * (1 - kTint) + amber.greenF() * kTint),
                float(base.blueF() * (1 - kTint) + amber.blueF() * kTint)));
        setPalette(tinted);
    }
    setStock(stock);
}

void OrderLineTile::setStock(const LineStock& stock)
{
    const StockStatus status = stockStatus(stock.stock, stock.threshold);
    colour_ = status.color;
    QPalette barColours = bar_->palette();
    barColours.setColor(QPalette::Window, colour_);
    bar_->setPalette(barColours);
    stock_->setText(orderLineStockText(stock, status));
    QPalette textColours = stock_->palette();
    textColours.setColor(QPalette::WindowText, colour_);
    stock_->setPalette(textColours);
}

void OrderLineTile::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    // A thin divider under each line.
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Midlight));
    painter.drawLine(0, height() - 1, width(), height() - 1);
}

} // namespace ravelin::purchasing
