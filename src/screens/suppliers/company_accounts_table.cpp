#include "screens/suppliers/company_accounts_table.h"

#include "utils/suppliers/accounts_cells.h"
#include "widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <functional>

namespace ravelin::suppliers {

namespace {

constexpr int kCellHeight = 28;
constexpr int kColumnWidth = 112;

struct Metric {
    QString label;
    std::function<QString(const AccountsPeriod&, const QString&)> value;
};

const QList<Metric>& metrics()
{
    static const QList<Metric> rows{
        {QStringLiteral("Turnover"), [](const AccountsPeriod& p, const QString& c) { return accountsMoneyCell(p.turnover, c); }},
        {QStringLiteral("Profit / (loss)"),
            [](const AccountsPeriod& p, const QString& c) { return accountsMoneyCell(p.profitOrLoss, c); }},
        {QStringLiteral("Net assets"), [](const AccountsPeriod& p, const QString& c) { return accountsMoneyCell(p.netAssets, c); }},
        {QStringLiteral("Cash at bank"),
            [](const AccountsPeriod& p, const QString& c) { return accountsMoneyCell(p.cashAtBank, c); }},
        {QStringLiteral("Shareholders\u2019 funds"),
            [](const AccountsPeriod& p, const QString& c) { return accountsMoneyCell(p.shareholdersFunds, c); }},
        {QStringLiteral("Avg. employees"), [](const AccountsPeriod& p, const QString&) { return accountsCountCell(p.averageEmployees); }},
    };
    return rows;
}

QLabel* cell(const QString& text, QWidget* parent, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    QLabel* label = ui::plainLabel(text, parent);
    label->setFixedHeight(kCellHeight);
    label->setAlignment(alignment);
    return label;
}

QFont smaller(QFont font)
{
    font.setPointSizeF(font.pointSizeF() * 0.85);
    return font;
}

// Small text in the secondary colour; italic when asked.
QLabel* note(const QString& text, QWidget* parent, bool italic = false)
{
    QLabel* label = ui::plainLabel(text, parent);
    label->setWordWrap(true);
    QFont font = smaller(label->font());
    font.setItalic(italic);
    label->setFont(font);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

} // namespace

CompanyAccountsTable::CompanyAccountsTable(const CompanyAccounts& accounts, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("companyAccountsTable"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    const QList<AccountsPeriod> periods = accounts.periodsWithFigures();
    if (periods.isEmpty()) {
        column->addWidget(note(accounts.available
                ? QStringLiteral("Accounts were found but no figures could be read from them. Older or scanned filings "
                                 "carry no machine-readable data.")
                : QStringLiteral("No machine-readable accounts. The company may have filed scanned accounts only, which "
                                 "are not parsed here."),
            this));
        return;
    }
    const QString currency = accounts.currency.value_or(QStringLiteral("GBP"));
    auto* grid = new QHBoxLayout;
    grid->setSpacing(0);
    auto* labels = new QVBoxLayout;
    labels->setSpacing(0);
    labels->addWidget(cell(QString(), this));
    for (const Metric& metric : metrics())
        labels->addWidget(cell(metric.label, this));
    grid->addLayout(labels);

    auto* columns = new QWidget;
    auto* columnsRow = new QHBoxLayout(columns);
    columnsRow->setContentsMargins(0, 0, 0, 0);
    columnsRow->setSpacing(0);
    bool anyEstimated = false;
    for (const AccountsPeriod& period : periods) {
        const bool estimated = period.isEstimated();
        anyEstimated = anyEstimated || estimated;
        auto* periodColumn = new QWidget(columns);
        periodColumn->setObjectName(QStringLiteral("accountsPeriod"));
        periodColumn->setFixedWidth(kColumnWidth);
        auto* cells = new QVBoxLayout(periodColumn);
        cells->setContentsMargins(0, 0, 0, 0);
        cells->setSpacing(0);
        auto* header = new QWidget(periodColumn);
        header->setFixedHeight(kCellHeight);
        auto* headerLines = new QVBoxLayout(header);
        headerLines->setContentsMargins(0, 0, 0, 0);
        headerLines->setSpacing(0);
        QLabel* date = note(period.madeUpTo ? QLocale(QLocale::English, QLocale::UnitedKingdom)
                                                  .toString(*period.madeUpTo, QStringLiteral("d MMM yyyy"))
                                            : QStringLiteral("\u2014"),
            header);
        date->setWordWrap(false);
        date->setAlignment(Qt::AlignRight);
        headerLines->addWidget(date);
        if (estimated) {
            QLabel* mark = note(QStringLiteral("~ est."), header, true);
            mark->setObjectName(QStringLiteral("estimatedMark"));
            mark->setAlignment(Qt::AlignRight);
            headerLines->addWidget(mark);
        }
        cells->addWidget(header);
        for (const Metric& metric : metrics()) {
            QLabel* value = cell(metric.value(period, currency), periodColumn, Qt::AlignRight | Qt::AlignVCenter);
            QFont font = value->font();
            font.setWeight(QFont::DemiBold);
            font.setItalic(estimated);
            value->setFont(font);
            if (estimated)
                value->setForegroundRole(QPalette::PlaceholderText);
            cells->addWidget(value);
        }
        columnsRow->addWidget(periodColumn);
    }
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(columns);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(kCellHeight * 7 + scroll->horizontalScrollBar()->sizeHint().height());
    grid->addWidget(scroll, 1);
    column->addLayout(grid);

    const qsizetype count = periods.size();
    column->addWidget(note(count < 3
            ? QStringLiteral("Figures parsed from the company\u2019s accounts. Some fields may be blank where the filing did "
                             "not report them.")
            : QStringLiteral("Figures parsed from the company\u2019s accounts across ") + QString::number(count)
                + QStringLiteral(" years (scroll sideways). Blank cells were not reported in that year\u2019s filing."),
        this));
    if (anyEstimated) {
        QLabel* estimatedNote = note(QStringLiteral("~ est. \u2014 read automatically from a scanned/PDF filing (no "
                                                    "machine-readable data); treat these figures as approximate and check "
                                                    "against the source filing."),
            this, true);
        estimatedNote->setObjectName(QStringLiteral("estimatedNote"));
        column->addWidget(estimatedNote);
    }
}

QStringList CompanyAccountsTable::texts() const
{
    QStringList shown;
    for (const QLabel* label : findChildren<QLabel*>()) {
        if (!label->text().isEmpty())
            shown << label->text();
    }
    return shown;
}

} // namespace ravelin::suppliers
