/*
 * Builds the sales report page as a tree of widgets from one finished report, and also the two
 * panes for an empty result and for an error. The widgets are laid out once, in the constructors,
 * and the accessors hand out what was made there. SalesReportBody picks one breakdown from the
 * report and gives the same list to the export button and to the table, so both work from the same
 * rows. A click on a chip writes the chosen dimension to salesReportDimensionProvider; the page
 * does not rearrange itself, so showing another dimension takes a new SalesReportBody.
 */
#include "screens/finance/sales/sales_report_body.h"

#include "design/widgets/material_icon.h"
#include "design/widgets/theme.h"
#include "screens/finance/sales/sales_breakdown_table.h"
#include "screens/finance/sales/sales_report_export.h"
#include "screens/finance/sales/sales_trend_chart.h"
#include "state/provider_container.h"
#include "utils/sales/sales_report_documents.h"
#include "utils/sales/sales_report_texts.h"
#include "widgets/flow_layout.h"
#include "widgets/plain_label.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ravelin::sales {

const state::NotifierProvider<SalesReportDimensionNotifier> salesReportDimensionProvider(
    QStringLiteral("salesReportDimensionProvider"));

namespace {

// The pixmap is made for the parent's device pixel ratio, so the icon stays sharp on a scaled
// screen. The parent is dereferenced and must not be null.
QLabel* iconLabel(const QString& icon, const QColor& colour, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(ui::materialPixmap(icon, 20, colour, parent->devicePixelRatioF()));
    return label;
}

// The theme's primary container: a pale wash of the primary colour over the page, on
// which the page's own text colour reads in a light and a dark theme alike.
QColor primaryContainer(const QPalette& colours)
{
    constexpr double kPrimaryShare = 0.16;
    const QColor primary = colours.color(QPalette::Highlight);
    const QColor page = colours.color(QPalette::Base);
    // Moves each channel 16% of the way from the page colour b to the primary colour a: a page
    // channel of 1.0 and a primary one of 0.2 give 1.0 + (0.2 - 1.0) * 0.16 = 0.872.
    const auto mix = [&](double a, double b) { return b + (a - b) * kPrimaryShare; };
    return QColor::fromRgbF(float(mix(primary.redF(), page.redF())), float(mix(primary.greenF(), page.greenF())),
        float(mix(primary.blueF(), page.blueF())));
}

// The locale is fixed, so 12345 reads 12,345 whatever the machine's own settings are.
QString groupedNumber(qint64 value) { return QLocale(QLocale::English, QLocale::UnitedKingdom).toString(value); }

} // namespace

SalesStatTile::SalesStatTile(const QString& label, const QString& value, const QString& icon, bool highlighted, QWidget* parent)
    : QWidget(parent)
{
    setFixedWidth(kWidth);
    // A child widget does not paint its palette's Window colour unless this is set, and the colour
    // chosen below would not show.
    setAutoFillBackground(true);
    QPalette colours = palette();
    // Just the Window role is replaced, so the icon and the texts keep the colours they have
    // elsewhere on the page.
    colours.setColor(QPalette::Window, highlighted ? primaryContainer(colours) : colours.color(QPalette::AlternateBase));
    setPalette(colours);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(iconLabel(icon, colours.color(QPalette::WindowText), this));
    label_ = ui::plainLabel(label, this);
    QFont small = label_->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    label_->setFont(small);
    // Room for two lines of the small font and 2 pixels more; a longer label is clipped rather
    // than making its tile taller.
    label_->setMaximumHeight(QFontMetrics(small).lineSpacing() * 2 + 2);
    layout->addWidget(label_);
    value_ = ui::boldPlainLabel(value, this);
    QFont large = value_->font();
    large.setPointSizeF(large.pointSizeF() * 1.4);
    value_->setFont(large);
    layout->addWidget(value_);
}

QString SalesStatTile::label() const { return label_->text(); }

QString SalesStatTile::value() const { return value_->text(); }

SalesTotalsBand::SalesTotalsBand(const SalesReport& report, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("salesTotalsBand"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* tilesRow = new QWidget(this);
    auto* flow = new ui::FlowLayout(tilesRow, 8);
    const SalesGroup& totals = report.totals;
    struct Tile {
        QString label;
        QString value;
        const char* icon;
    };
    // The order is the order on screen, and the loop below highlights whichever entry stands
    // first.
    QList<Tile> tiles{{QStringLiteral("Revenue (inc VAT)"), reportMoney(totals.revenue()), "payments"},
        {QStringLiteral("Units sold"), groupedNumber(totals.units), "inventory_2"},
        {QStringLiteral("Orders"), QString::number(totals.orderCount()), "receipt_long"},
        {QStringLiteral("Avg order value"), reportMoney(totals.averageOrderValue()), "shopping_basket"},
        {QStringLiteral("Gross profit (ex VAT)"), reportMoney(totals.grossProfit()), "trending_up"},
        {QStringLiteral("Margin"), salesMargin(totals), "percent"}};
    // The first six tiles are always there and this seventh is not, so code that uses tiles() must
    // not count on a fixed number.
    if (totals.discountsPence > 0)
        tiles.append({QStringLiteral("Discounts given"), reportMoney(totals.discounts()), "local_offer"});
    for (int i = 0; i < tiles.size(); ++i) {
        // tilesRow is the parent and so owns the tile; tiles_ keeps a plain pointer for the
        // accessor.
        auto* tile = new SalesStatTile(tiles[i].label, tiles[i].value, QString::fromLatin1(tiles[i].icon), i == 0, tilesRow);
        flow->addWidget(tile);
        tiles_.append(tile);
    }
    layout->addWidget(tilesRow);
    QStringList notes;
    if (report.giftCardsSoldPence > 0)
        notes.append(QStringLiteral("Gift cards sold ") + reportMoney(report.giftCardsSold())
            + QStringLiteral(" \u2014 excluded from revenue (a liability until redeemed)"));
    if (report.refundedInPeriodPence > 0)
        notes.append(QStringLiteral("Refunded in period ") + reportMoney(report.refundedInPeriod())
            + QStringLiteral(" \u2014 shown separately, not netted off"));
    if (!notes.isEmpty()) {
        // With both notes present a middle dot stands between them; with one, join adds no
        // separator.
        note_ = ui::plainLabel(notes.join(QStringLiteral("  \u00b7  ")), this);
        QPalette muted = note_->palette();
        // A label draws its text in the WindowText role, so the muted placeholder colour is copied
        // into that role.
        muted.setColor(QPalette::WindowText, muted.color(QPalette::PlaceholderText));
        note_->setPalette(muted);
        layout->addWidget(note_);
    }
}

// The order of the addWidget calls is the order down the page. The parts that depend on the
// dimension leave their pointers null when they are not made, so callers must check notice_ and
// chart_ through their accessors before use.
SalesReportBody::SalesReportBody(state::ProviderContainer& container, const SalesReport& report, SalesDimension dimension,
    SalesGrouping grouping, const DateRange& range, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("salesReportBody"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* layout = new QVBoxLayout(content);

    totals_ = new SalesTotalsBand(report, content);
    layout->addWidget(totals_);

    auto* chipsRow = new QWidget(content);
    auto* chipsLayout = new QHBoxLayout(chipsRow);
    chipsLayout->setContentsMargins(0, 0, 0, 0);
    auto* chipsScroll = new QScrollArea(chipsRow);
    chipsScroll->setFrameShape(QFrame::NoFrame);
    chipsScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipsScroll->setWidgetResizable(true);
    auto* chips = new QWidget(chipsScroll);
    auto* chipLayout = new QHBoxLayout(chips);
    chipLayout->setContentsMargins(0, 0, 0, 0);
    // A button group is exclusive by default: checking one chip unchecks the one before it, so one
    // chip stays checked.
    auto* group = new QButtonGroup(chips);
    for (const SalesDimension each : kSalesDimensions) {
        auto* chip = new QPushButton(salesDimensionChipLabel(each), chips);
        chip->setCheckable(true);
        chip->setChecked(each == dimension);
        // The dimension's enum value serves as the button's id, and the idClicked handler below
        // casts it back. Both ends must use the same numbering.
        group->addButton(chip, int(each));
        chipLayout->addWidget(chip);
        chips_.append(chip);
    }
    chipLayout->addStretch();
    chipsScroll->setWidget(chips);
    // Measured after the last chip is added, since the size hint depends on them. The strip keeps
    // this height and scrolls sideways when the chips are wider than the room beside the export
    // button.
    chipsScroll->setFixedHeight(chips->sizeHint().height() + 4);
    chipsLayout->addWidget(chipsScroll, 1);
    // The signal comes from clicks, not from the setChecked call above, so building the page never
    // writes the provider. The container is captured by reference and must outlive this widget;
    // the connection itself ends with the widget.
    connect(group, &QButtonGroup::idClicked, this, [&container](int id) {
        container.notifier(salesReportDimensionProvider).set(static_cast<SalesDimension>(id));
    });
    // A reference into the report, good for the length of the constructor. The export button and
    // the table both take their list by value and keep their own.
    const QList<SalesGroup>& shown = report.breakdown(dimension);
    export_ = new SalesReportExportButton(container, shown, report, dimension, range, chipsRow);
    chipsLayout->addWidget(export_);
    layout->addWidget(chipsRow);

    // The notice explains a row that can appear in the salesperson breakdown alone, so the other
    // dimensions leave it out even when the report has unattributed sales.
    if (dimension == SalesDimension::salesperson && report.hasUnattributed()) {
        notice_ = new QWidget(content);
        notice_->setObjectName(QStringLiteral("unattributedNotice"));
        auto* row = new QHBoxLayout(notice_);
        row->addWidget(iconLabel(QStringLiteral("info_outline"), palette().color(QPalette::Highlight), notice_), 0, Qt::AlignTop);
        row->addWidget(ui::plainLabel(QStringLiteral("Sales show as \"Unattributed\" when no salesperson was recorded \u2014 every "
                                                     "sale taken before salesperson tracking was added, online orders (which "
                                                     "have no operator), and any till sale rung up with no user signed in."),
                           notice_),
            1);
        layout->addWidget(notice_);
    }
    // The time breakdown alone is not enough: SalesTrendChart::shows also has to accept the
    // buckets.
    if (dimension == SalesDimension::time && SalesTrendChart::shows(report.byBucket)) {
        chart_ = new SalesTrendChart(report.byBucket, grouping, content);
        layout->addWidget(chart_);
    }
    table_ = new SalesBreakdownTable(shown, dimension, grouping, report.totals, content);
    layout->addWidget(table_);
    // Takes up the spare height, so a short report stays at the top of the page instead of
    // spreading out.
    layout->addStretch();
    // Handed over once its layout is in place, as QScrollArea requires for the content to be
    // shown; the scroll area then owns the content.
    scroll->setWidget(content);
    outer->addWidget(scroll);
}

// The stretches before and after the content centre it vertically. The pane is returned without
// being placed in a layout, which is left to the caller.
QWidget* salesReportEmptyState(const DateRange& range, QWidget* parent)
{
    auto* pane = new QWidget(parent);
    pane->setObjectName(QStringLiteral("salesReportEmpty"));
    auto* layout = new QVBoxLayout(pane);
    layout->addStretch();
    QLabel* icon = iconLabel(QStringLiteral("query_stats"), pane->palette().color(QPalette::PlaceholderText), pane);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    QLabel* title = ui::boldPlainLabel(QStringLiteral("No sales match this period and filter"), pane);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    QLabel* hint = ui::plainLabel(reportRangeText(range) + QStringLiteral(". Try widening the date range or clearing filters."), pane);
    hint->setAlignment(Qt::AlignCenter);
    layout->addWidget(hint);
    layout->addStretch();
    return pane;
}

// Built like the empty pane, with the error's text in smaller type below the title. The text goes
// through plainLabel, as the page's other texts do.
QWidget* salesReportErrorState(const QString& error, std::function<void()> retry, QWidget* parent)
{
    auto* pane = new QWidget(parent);
    pane->setObjectName(QStringLiteral("salesReportError"));
    auto* layout = new QVBoxLayout(pane);
    layout->addStretch();
    layout->addWidget(iconLabel(QStringLiteral("error_outline"), design::errorColour(pane->palette()), pane), 0, Qt::AlignHCenter);
    QLabel* title = ui::boldPlainLabel(QStringLiteral("Could not load sales"), pane);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    QLabel* text = ui::plainLabel(error, pane);
    text->setAlignment(Qt::AlignCenter);
    QFont small = text->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    text->setFont(small);
    layout->addWidget(text);
    auto* again = new QPushButton(ui::materialIcon(QStringLiteral("refresh"), pane->palette().color(QPalette::ButtonText)),
        QStringLiteral("Retry"), pane);
    again->setObjectName(QStringLiteral("salesReportRetry"));
    // The pane is the connection's context, so retry is not called once the pane is gone. It must
    // hold a callable function, since a click runs it without a check.
    QObject::connect(again, &QPushButton::clicked, pane, std::move(retry));
    layout->addWidget(again, 0, Qt::AlignHCenter);
    layout->addStretch();
    return pane;
}

} // namespace ravelin::sales
