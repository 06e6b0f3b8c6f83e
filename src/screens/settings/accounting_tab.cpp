/*
 * Stacks the accounting settings, the gift-set defaults and the HMRC tile in one column under
 * their headings, leaving all loading and saving to those widgets.
 */
#include "screens/settings/accounting_tab.h"

#include "screens/finance/accounting/accounting_settings_body.h"
#include "screens/settings/advent_settings_section.h"
#include "screens/settings/hmrc_settings_tile.h"
#include "screens/settings/settings_controls.h"

#include <QVBoxLayout>

namespace ravelin::settings {

AccountingTab::AccountingTab(state::ProviderContainer& container, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->addWidget(heading(QStringLiteral("Accounting"), this));
    column->addWidget(smallText(QStringLiteral("How the P&L recognises revenue and cash, bar shot pricing, stock "
                                               "source, and the corporation-tax provision. Applies to all devices."),
        this));
    // The tab stores no reference to the container but hands it to its three children. The advent
    // section keeps that reference, so the container must outlive the tab. As parent, the tab
    // deletes the children.
    column->addWidget(new finance::AccountingSettingsBody(container, this));
    column->addWidget(new AdventSettingsSection(container, this));
    column->addWidget(divider(this));
    column->addWidget(heading(QStringLiteral("HMRC / Making Tax Digital"), this));
    column->addWidget(smallText(QStringLiteral("Configure your VAT Registration Number and connect to HMRC to submit "
                                               "VAT returns electronically."),
        this));
    column->addWidget(new HmrcSettingsTile(container, this));
}

} // namespace ravelin::settings
