/*
 * Builds the accounting screen: a row of period chips above a set of tabs. The chosen period lives
 * in accountingPeriodProvider, not in the screen: a click writes it there, and following the
 * provider checks the matching chip, so a change made elsewhere shows too. The sales page comes
 * from a registered service when there is one; other tabs show just their names.
 */
#include "screens/finance/accounting/finance_accounting_screen.h"

#include "providers/accounting/accounting_period_provider.h"
#include "providers/accounting/accounting_sales_tab.h"
#include "providers/area_registry.h"
#include "providers/area_services.h"
#include "state/provider_container.h"
#include "widgets/page_header.h"
#include "widgets/plain_label.h"
#include "widgets/provider_follow.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <iterator>

namespace ravelin::finance {

namespace {

// The order is the tab order, and kSalesTab must stay the position of "Sales" here, as it picks
// both the page and when the chips hide.
const char* const kAccountingTabs[] = {"P&L", "Sales", "Balance Sheet", "VAT", "Journal", "Accounts"};

// A tab whose page is still to come: its name alone.
QWidget* plainAccountingPage(const QString& name, QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    QLabel* label = ui::plainLabel(name, page);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    return page;
}

} // namespace

FinanceAccountingScreen::FinanceAccountingScreen(state::ProviderContainer& container, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("financeAccountingScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new ui::PageHeader(QStringLiteral("Accounting"), ui::PageHeader::Back::None, this));

    chipsRow_ = new QWidget(this);
    chipsRow_->setObjectName(QStringLiteral("accountingPeriodChips"));
    auto* chipsLayout = new QHBoxLayout(chipsRow_);
    chipsLayout->setContentsMargins(0, 0, 0, 0);
    auto* group = new QButtonGroup(chipsRow_);
    group->setExclusive(true);
    for (const AccountingPeriod period : kAccountingPeriods) {
        auto* chip = new QPushButton(accountingPeriodLabel(period), chipsRow_);
        chip->setCheckable(true);
        chip->setFlat(true);
        chipsLayout->addWidget(chip);
        // The period's numeric value is the button's id, which the click handler casts back to a
        // period.
        group->addButton(chip, int(period));
        chips_.append(chip);
    }
    chipsLayout->addStretch();
    layout->addWidget(chipsRow_);
    // idClicked fires on a user's click but not on setChecked, so checking a chip from the
    // provider does not write the period back. The container is captured by reference and must
    // outlive this screen.
    connect(group, &QButtonGroup::idClicked, this,
        [&container](int id) { container.notifier(accountingPeriodProvider).set(static_cast<AccountingPeriod>(id)); });
    ui::follow(this, container, accountingPeriodProvider, [this](AccountingPeriod period) {
        // Indexes by the period's value, so kAccountingPeriods must list the periods in value
        // order starting at 0.
        chips_[int(period)]->setChecked(true);
    });

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("accountingTabs"));
    // May be null when no area offers a sales tab; the loop then gives that tab the plain page.
    const auto sales = container.read(areaRegistryProvider)->services().find<AccountingSalesTab>();
    for (int i = 0; i < int(std::size(kAccountingTabs)); ++i) {
        const QString name = QString::fromUtf8(kAccountingTabs[i]);
        QWidget* page = i == kSalesTab && sales ? sales->salesTab(container, tabs_) : plainAccountingPage(name, tabs_);
        // "&" would mark a shortcut in a tab's title.
        tabs_->addTab(page, QString(name).replace(u'&', QStringLiteral("&&")));
    }
    layout->addWidget(tabs_, 1);
    // Connected after the tabs are added, so the first tab becoming current during the loop does
    // not trigger it.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) { chipsRow_->setVisible(index != kSalesTab); });
}

} // namespace ravelin::finance
