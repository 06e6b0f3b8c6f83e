/*
 * Lays out the home page as a column with a connection notice on top and the page title filling
 * the rest, the notice being handed a callback that opens the Connection settings.
 */
#include "screens/sales_monitor/dashboard_screen.h"

#include "providers/shell/settings_tab_request.h"
#include "screens/online_store/catalogue_notice.h"
#include "widgets/plain_pages.h"

#include <QVBoxLayout>

namespace ravelin::sales {

DashboardScreen::DashboardScreen(state::ProviderContainer& container, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("dashboardScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    notice_ = new online_store::CatalogueNotice(container, this);
    // The callback keeps a reference to the container, so the container must outlive the notice.
    notice_->offerConnectionSettings([&container] { openSettingsAt(container, kConnectionSettingsTab); });
    layout->addWidget(notice_);
    QWidget* title = ui::placeholderPage(QStringLiteral("Dashboard"));
    title->setParent(this);
    // The stretch of 1 gives spare height to the title page.
    layout->addWidget(title, 1);
}

} // namespace ravelin::sales
