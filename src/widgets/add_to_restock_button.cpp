#include "widgets/add_to_restock_button.h"

namespace ravelin::ui {

AddToRestockButton::AddToRestockButton(QString variantId, RestockSource source, RestockReason reason, qint64 quantity,
    bool quiet, QString displayTitle, QWidget* parent)
    : QWidget(parent), variantId_(std::move(variantId)), source_(source), reason_(reason), quantity_(quantity),
      quiet_(quiet), displayTitle_(std::move(displayTitle))
{
    setObjectName(QStringLiteral("addToRestock"));
    hide();
}

} // namespace ravelin::ui
