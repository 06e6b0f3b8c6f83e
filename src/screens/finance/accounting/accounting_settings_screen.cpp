/*
 * Builds a page with a fixed header above a scroll area that holds the settings form; the form
 * does the reading and saving, and the header's help signal opens the help.
 */
#include "screens/finance/accounting/accounting_settings_screen.h"

#include "screens/finance/accounting/accounting_settings_body.h"
#include "screens/finance/accounting/help/accounting_settings_help.h"
#include "widgets/page_header.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace ravelin::finance {

AccountingSettingsScreen::AccountingSettingsScreen(state::ProviderContainer& container, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("accountingSettingsScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* header = new ui::PageHeader(QStringLiteral("Accounting Settings"), ui::PageHeader::Back::None, this);
    connect(header, &ui::PageHeader::helpClicked, this, [this] { showAccountingSettingsHelp(this); });
    layout->addWidget(header);
    auto* scroll = new QScrollArea(this);
    // Lets the page follow the width of the scroll area instead of staying at its own size hint.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget(scroll);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 12, 16, 12);
    body_ = new AccountingSettingsBody(container, page);
    column->addWidget(body_);
    // Takes up spare height, so a short form stays at the top.
    column->addStretch(1);
    scroll->setWidget(page);
    layout->addWidget(scroll, 1);
}

} // namespace ravelin::finance
