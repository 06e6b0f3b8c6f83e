/*
 * Builds the settings screen as a stack of pages: the main one with header and tabs, and an email
 * log that exists only while open. The account tab's signals drive both the opening of the log and
 * the refilling of text fields after a pull, and a request held in a provider can bring a given
 * tab to the front. Tabs are looked up by title, so the title list, the page order and the titles
 * used in lookups must agree.
 */
#include "screens/settings/settings_screen.h"

#include "providers/platform_providers.h"
#include "providers/shell/settings_tab_request.h"
#include "screens/settings/account_tab.h"
#include "screens/settings/accounting_tab.h"
#include "screens/settings/branding_section.h"
#include "screens/settings/business_tab.h"
#include "screens/settings/connection_tab.h"
#include "screens/settings/email_log_screen.h"
#include "screens/settings/help/settings_help.h"
#include "screens/settings/pos_bar_tab.h"
#include "screens/settings/shopify_connection_section.h"
#include "screens/settings/stock_tab.h"
#include "widgets/form_field.h"
#include "widgets/page_header.h"
#include "widgets/provider_follow.h"

#include <QLayout>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace ravelin::settings {

// The scroll area takes ownership of the column. The column is resized to the viewport's width, so
// its content has to wrap or shrink, as there is no horizontal scroll bar.
QWidget* tabScroll(QWidget* column, QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (QLayout* layout = column->layout()) {
        layout->setContentsMargins(24, 24, 24, 24);
        layout->setAlignment(Qt::AlignTop);
    }
    scroll->setWidget(column);
    return scroll;
}

// The order must match the list of pages in the constructor, which pairs the two by index.
// showPulled asks for "Connection", "Business" and "Stock" by literal and uses the tabs found
// without a null check, so renaming a title means changing it there too.
const QStringList& SettingsScreen::tabTitles()
{
    static const QStringList titles{kConnectionSettingsTab, QStringLiteral("Business"),
        QStringLiteral("POS & Bar"), QStringLiteral("Stock"), QStringLiteral("Accounting & Tax"),
        QStringLiteral("Account")};
    return titles;
}

SettingsScreen::SettingsScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container)
{
    setObjectName(QStringLiteral("settingsScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    pages_ = new QStackedWidget(this);
    outer->addWidget(pages_);
    main_ = new QWidget(pages_);
    pages_->addWidget(main_);

    auto* layout = new QVBoxLayout(main_);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* header = new ui::PageHeader(QStringLiteral("Settings"), ui::PageHeader::Back::None, main_);
    connect(header, &ui::PageHeader::helpClicked, this,
        [this] { showSettingsHelp(this, supportAddress(container_)); });
    layout->addWidget(header);

    tabs_ = new QTabWidget(main_);
    tabs_->tabBar()->setUsesScrollButtons(true);
    tabs_->setDocumentMode(true);
    // Created ahead of the others so its signals can be connected; its place as the last tab comes
    // from the list below.
    auto* account = new AccountTab(container, tabs_);
    connect(account, &AccountTab::emailLogRequested, this, &SettingsScreen::openEmailLog);
    connect(account, &AccountTab::pulled, this, &SettingsScreen::showPulled);
    const QList<QWidget*> pages{new ConnectionTab(container, tabs_), new BusinessTab(container, tabs_),
        new PosBarTab(container, tabs_), new StockTab(container, tabs_), new AccountingTab(container, tabs_), account};
    for (qsizetype i = 0; i < pages.size(); ++i)
        tabs_->addTab(tabScroll(pages[i], tabs_), QString(tabTitles()[i]).replace(u'&', QStringLiteral("&&")));
    layout->addWidget(tabs_, 1);
    // Another screen's way here, to one tab (the catalogue's notice to Connection).
    ui::follow(this, container_, settingsTabRequestProvider, [this](const QString& asked) {
        if (asked.isEmpty())
            return;
        if (const auto index = tabTitles().indexOf(asked); index >= 0) {
            // The log covers the tabs while open, so it is closed first or the requested tab would
            // stay hidden behind it.
            closeEmailLog();
            tabs_->setCurrentIndex(int(index));
        }
        // Reached for an unknown title as well, so such a request is taken without moving the
        // tabs.
        container_.notifier(settingsTabRequestProvider).take();
    });
}

// Reuses the open log if there is one. The returned pointer is good only until closeEmailLog,
// which schedules the widget for deletion.
EmailLogScreen* SettingsScreen::openEmailLog()
{
    if (!emailLog_) {
        emailLog_ = new EmailLogScreen(container_, pages_);
        connect(emailLog_, &EmailLogScreen::backRequested, this, &SettingsScreen::closeEmailLog);
        pages_->addWidget(emailLog_);
    }
    pages_->setCurrentWidget(emailLog_);
    return emailLog_;
}

void SettingsScreen::closeEmailLog()
{
    if (!emailLog_)
        return;
    pages_->setCurrentWidget(main_);
    pages_->removeWidget(emailLog_);
    // This can run inside the log's own backRequested signal, so deletion waits for the event
    // loop; removeWidget alone does not delete it. Clearing the pointer makes the next opening
    // build a fresh log.
    emailLog_->deleteLater();
    emailLog_ = nullptr;
}

QWidget* SettingsScreen::tab(const QString& title) const
{
    // An unknown title gives index -1, for which the tab widget returns null, and the result is
    // null too. Otherwise the scroll area is unwrapped to reach the page itself.
    const auto index = tabTitles().indexOf(title);
    auto* scroll = qobject_cast<QScrollArea*>(tabs_->widget(int(index)));
    return scroll ? scroll->widget() : nullptr;
}

// Copies pulled values into the fields across three tabs. An empty value is skipped, so text
// already in a field survives when nothing was stored for it.
void SettingsScreen::showPulled(const PulledSettings& settings)
{
    const auto put = [](ui::FormField* field, const QString& value) {
        if (!value.isEmpty())
            field->setText(value);
    };
    auto* connection = qobject_cast<ConnectionTab*>(tab(QStringLiteral("Connection")));
    put(connection->shopifyConnection()->storeUrl(), settings.storeUrl);
    put(connection->shopifyConnection()->accessToken(), settings.accessToken);
    put(connection->anthropicKey(), settings.aiKey);
    auto* business = qobject_cast<BusinessTab*>(tab(QStringLiteral("Business")));
    put(business->branding()->shopName(), settings.shopName);
    put(business->branding()->primaryColour(), settings.primaryColour);
    put(business->branding()->accentColour(), settings.accentColour);
    put(business->vatNumber(), settings.vatNumber);
    // The address is a multi-line editor and not a FormField, so put cannot take it and the same
    // empty check is repeated here.
    if (!settings.businessAddress.isEmpty())
        business->businessAddress()->setPlainText(settings.businessAddress);
    put(qobject_cast<StockTab*>(tab(QStringLiteral("Stock")))->notificationEmails(), settings.notificationEmails);
}

} // namespace ravelin::settings
