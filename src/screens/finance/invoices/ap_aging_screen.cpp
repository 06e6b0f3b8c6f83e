/*
 * Draws the aged payables report: a strip of bucket totals, then one collapsible card per supplier
 * with its open invoices. The constructor builds the parts that stay (header, day chips, as-at
 * label, empty strip holder, scroll area), and rebuild() fills them. A click on a chip goes
 * through choosePreset(), which stores the day choice and runs rebuild() again. Each rebuild reads
 * the clock, the invoices and the balances afresh, replaces report_ and throws away the old strip
 * and cards. The free functions turn that report into widgets and keep no state of their own.
 */
#include "screens/finance/invoices/ap_aging_screen.h"

#include "design/widgets/theme.h"
#include "providers/device_providers.h"
#include "providers/payables/invoices_provider.h"
#include "screens/finance/invoices/help/invoices_help.h"
#include "state/provider_container.h"
#include "utils/money_text.h"
#include "widgets/page_header.h"
#include "widgets/plain_label.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::payables {

namespace {

const QString kAgingDayFormat = QStringLiteral("dd/MM/yyyy");

// Only a count of exactly 1 takes the singular: 0 gives "0 invoices", 1 gives "1 invoice".
QString countedInvoices(int count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" invoice") : QStringLiteral(" invoices"));
}

QFrame* agingDivider(QFrame::Shape shape, QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// The band of the four buckets: label, total (red and semi-bold when an overdue bucket
// holds something) and count.
QWidget* agingSummaryStrip(const AgingReport& report, QWidget* parent)
{
    auto* strip = new QFrame(parent);
    strip->setObjectName(QStringLiteral("agingSummaryStrip"));
    auto* row = new QHBoxLayout(strip);
    const QColor error = design::errorColour(strip->palette());
    // The cells follow the order of report.buckets, with a divider before each one but the first,
    // so none stands at the outer edges.
    for (size_t i = 0; i < report.buckets.size(); ++i) {
        const AgingBucketSummary& summary = report.buckets[i];
        if (i > 0)
            row->addWidget(agingDivider(QFrame::VLine, strip));
        auto* cell = new QWidget(strip);
        cell->setObjectName(QStringLiteral("agingBucketCell"));
        auto* column = new QVBoxLayout(cell);
        column->addWidget(ui::plainLabel(agingBucketLabel(summary.bucket), cell));
        QLabel* total = ui::plainLabel(money::total(summary.totalPence), cell);
        total->setObjectName(QStringLiteral("agingBucketTotal"));
        // The current bucket keeps the normal colour however large it is, and so does an overdue
        // bucket whose total is zero.
        if (summary.overdue() && summary.totalPence > 0)
            total->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(error.name()));
        column->addWidget(total);
        column->addWidget(ui::plainLabel(countedInvoices(summary.count), cell));
        row->addWidget(cell, 1);
    }
    return strip;
}

// Strength of the error colour behind a row, from 0 (none) to 1 (solid). It rises with age, so a
// row in days31to60 is tinted twice as strongly as one in days1to30.
double agingTintOpacity(AgingBucket bucket)
{
    switch (bucket) {
    case AgingBucket::current: return 0;
    case AgingBucket::days1to30: return 0.15;
    case AgingBucket::days31to60: return 0.30;
    case AgingBucket::days60plus: return 0.50;
    }
    // Reached only by a value outside the enumerators above, which then gets no tint.
    return 0;
}

// One invoice of a supplier's section: number, dates, days past due and what is owed,
// tinted by its bucket.
void addAgingRow(QGridLayout* grid, int line, const Invoice& invoice, const AgedInvoice& aged, QWidget* parent)
{
    const QColor error = design::errorColour(parent->palette());
    const QString red = QStringLiteral("color: %1;").arg(error.name());
    const bool pastDue = aged.bucket != AgingBucket::current;
    // The order must match the headings in agingSupplierSection(), and the styling below picks
    // cells by position. A missing or empty invoice number, a missing due date and the days of a
    // current invoice show as a dash.
    QList<QLabel*> cells = {
        ui::plainLabel(invoice.invoiceNumber && !invoice.invoiceNumber->isEmpty() ? *invoice.invoiceNumber : QStringLiteral("—"),
            parent),
        ui::plainLabel(invoice.invoiceDate.toString(kAgingDayFormat), parent),
        ui::plainLabel(invoice.dueDate ? invoice.dueDate->toString(kAgingDayFormat) : QStringLiteral("—"), parent),
        ui::plainLabel(pastDue ? QString::number(aged.days) + QStringLiteral(" days") : QStringLiteral("—"), parent),
        ui::plainLabel(money::total(aged.owedPence), parent),
    };
    // Positions 2 and 3 are the due date and the days past due.
    if (pastDue) {
        cells[2]->setStyleSheet(red);
        cells[3]->setStyleSheet(red);
    }
    // The same red as the text, made translucent by the bucket's opacity, so the window shows
    // through.
    QColor tint = error;
    tint.setAlphaF(float(agingTintOpacity(aged.bucket)));
    for (int column = 0; column < cells.size(); ++column) {
        QLabel* cell = cells[column];
        cell->setObjectName(QStringLiteral("agingRowCell"));
        if (pastDue) {
            // A label does not paint its own background by default, so without this the tinted
            // Window colour would stay invisible.
            cell->setAutoFillBackground(true);
            QPalette palette = cell->palette();
            palette.setColor(QPalette::Window, tint);
            cell->setPalette(palette);
        }
        grid->addWidget(cell, line, column);
    }
}

// A supplier's card: its name and total, the count outstanding, then its invoices.
QWidget* agingSupplierSection(const AgingReport& report, const AgingSupplierSection& section, QWidget* parent)
{
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("agingSupplierSection"));
    card->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(card);
    auto* head = new QHBoxLayout;
    auto* expand = new QToolButton(card);
    expand->setCheckable(true);
    // Set before toggled is connected below, so opening the card at first does not run the
    // handler. Cards are made anew by each rebuild, so one the user had collapsed is open again
    // after a change of day.
    expand->setChecked(true);
    expand->setArrowType(Qt::DownArrow);
    head->addWidget(expand);
    head->addWidget(ui::boldPlainLabel(section.supplierName, card), 1);
    head->addWidget(ui::boldPlainLabel(money::total(section.totalPence), card));
    column->addLayout(head);
    column->addWidget(ui::plainLabel(countedInvoices(int(section.invoices.size())) + QStringLiteral(" outstanding"), card));
    auto* body = new QWidget(card);
    auto* grid = new QGridLayout(body);
    // With no gap between the columns, the tinted cells of a row join into one unbroken band.
    grid->setHorizontalSpacing(0);
    const QStringList headings = {QStringLiteral("Invoice #"), QStringLiteral("Date"), QStringLiteral("Due"),
        QStringLiteral("Days"), QStringLiteral("Amount")};
    for (int i = 0; i < headings.size(); ++i)
        grid->addWidget(ui::boldPlainLabel(headings[i], body), 0, i);
    // Row 0 holds the headings, so invoice i goes to row i + 1. An aged entry carries the days and
    // the amount owed, and the report looks up the invoice it belongs to.
    for (qsizetype i = 0; i < section.invoices.size(); ++i)
        addAgingRow(grid, int(i) + 1, report.invoiceOf(section.invoices[i]), section.invoices[i], body);
    column->addWidget(body);
    // Only the body is hidden, so the supplier's name, total and count stay readable while the
    // card is collapsed.
    QObject::connect(expand, &QToolButton::toggled, body, [expand, body](bool open) {
        body->setVisible(open);
        expand->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    });
    return card;
}

} // namespace

FinanceApAgingScreen::FinanceApAgingScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container)
{
    auto* column = new QVBoxLayout(this);
    auto* header = new ui::PageHeader(QStringLiteral("AP Aging Report"), ui::PageHeader::Back::Shown, this);
    connect(header, &ui::PageHeader::backClicked, this, &FinanceApAgingScreen::backRequested);
    connect(header, &ui::PageHeader::helpClicked, this, [this] { showFinanceApAgingHelp(this); });
    column->addWidget(header);
    auto* presets = new QHBoxLayout;
    presets->addWidget(ui::plainLabel(QStringLiteral("As at:"), this));
    for (const AsAtPreset preset : kAsAtPresets) {
        auto* chip = new QToolButton(this);
        chip->setText(asAtPresetLabel(preset));
        chip->setCheckable(true);
        connect(chip, &QToolButton::clicked, this, [this, preset] { choosePreset(preset); });
        // The preset's enum value is the index, so the values must stay within 0 to 2, the three
        // slots of chips_. A further preset needs a larger array as well as an entry in
        // kAsAtPresets.
        chips_[size_t(preset)] = chip;
        presets->addWidget(chip);
    }
    presets->addStretch(1);
    asAtLabel_ = ui::plainLabel(QString(), this);
    QFont italic = asAtLabel_->font();
    italic.setItalic(true);
    asAtLabel_->setFont(italic);
    presets->addWidget(asAtLabel_);
    column->addLayout(presets);
    // A lasting holder with its own layout: rebuild() swaps the strip inside it, so its place in
    // the column never changes.
    strip_ = new QWidget(this);
    strip_->setLayout(new QVBoxLayout);
    strip_->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(strip_);
    column->addWidget(agingDivider(QFrame::HLine, this));
    sections_ = new QScrollArea(this);
    sections_->setWidgetResizable(true);
    sections_->setFrameShape(QFrame::NoFrame);
    column->addWidget(sections_, 1);
    // Must come last, since rebuild() uses the chips, the label, the strip holder and the scroll
    // area without checking them for null.
    rebuild();
}

void FinanceApAgingScreen::choosePreset(AsAtPreset preset)
{
    preset_ = preset;
    rebuild();
}

// Recomputes the report for preset_ and redraws everything that depends on it. The old widgets may
// outlive the old report_ for a moment, because they hold copied text and no references into it.
void FinanceApAgingScreen::rebuild()
{
    // The provider yields a function, called here for the present time, so a screen left open past
    // midnight ages by the new day at its next rebuild.
    const QDateTime asAt = resolveAsAt(preset_, container_.read(clockProvider)());
    const InvoicesNotifier& invoices = container_.notifier(invoicesProvider);
    // One set of balances serves the whole report, so its rows and totals rest on the same
    // payments.
    const OpenBalances balances = container_.read(openBalancesProvider);
    report_ = buildAgingReport(
        invoices.outstanding().toList(), asAt, [&](const Invoice& invoice) { return balances.owedOn(invoice); });
    // A click has already flipped the checkable chip, and clicking the chosen one unchecks it;
    // this puts the marks back in line with preset_. setChecked() does not emit clicked, so it
    // cannot lead back into choosePreset().
    for (const AsAtPreset preset : kAsAtPresets)
        chips_[size_t(preset)]->setChecked(preset == preset_);
    asAtLabel_->setText(QStringLiteral("As at ") + asAt.toString(kAgingDayFormat));
    // takeAt() only detaches the item from the layout, so the widget and the item each have to be
    // deleted. Deleting at once is possible because the chips that start a rebuild lie outside the
    // strip.
    while (QLayoutItem* item = strip_->layout()->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    strip_->layout()->addWidget(agingSummaryStrip(report_, strip_));
    // Made without a parent because setWidget() below takes ownership.
    auto* content = new QWidget;
    auto* list = new QVBoxLayout(content);
    if (report_.sections.isEmpty()) {
        QLabel* empty = ui::plainLabel(QStringLiteral("No outstanding invoices"), content);
        empty->setObjectName(QStringLiteral("agingEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        list->addWidget(empty, 1);
    } else {
        for (const AgingSupplierSection& section : report_.sections)
            list->addWidget(agingSupplierSection(report_, section, content));
        // Takes up the spare height, so a few cards stay at the top instead of spreading out.
        list->addStretch(1);
    }
    // The scroll area deletes the content it held before, and with it the previous cards.
    sections_->setWidget(content);
}

} // namespace ravelin::payables
