#include "screens/pos/till_stand_ins.h"

#include "providers/pos/pos_settings.h"
#include "state/provider_container.h"
#include "widgets/notice_dialog.h"

namespace ravelin::pos {

QWidget* clockInButtonStandIn(QWidget* parent)
{
    auto* button = new QWidget(parent);
    button->setObjectName(QStringLiteral("clockInButton"));
    button->hide();
    return button;
}

void showPairCustomerDisplayDialog(state::ProviderContainer& container, QWidget* parent)
{
    container.notifier(customerDisplayEnabledProvider).set(true);
    ui::showNotice(parent, QStringLiteral("Pair customer display"),
        QStringLiteral("Pairing a customer display is not available on this till yet."));
}

} // namespace ravelin::pos
