/*
 * Offers the ways to tie the invoice to a purchase order and passes the choice to the session.
 * Clicks go to the session, and its changed signal brings refresh(), which sets the options and
 * fills the order picker from the state.
 */
#include "screens/purchasing/invoice_import/po_choice_section.h"

#include "providers/purchasing/invoice_import_session.h"
#include "widgets/plain_label.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace ravelin::purchasing {

PoChoiceSection::PoChoiceSection(InvoiceImportSession& session, QWidget* parent) : QWidget(parent), session_(session)
{
    setObjectName(QStringLiteral("poChoiceSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* group = new QButtonGroup(this);
    // The index serves as button id, as place in options_ and, by cast, as PoMode, so the texts
    // must stand in the order of that enum's values.
    for (int i = 0; i < int(kPoModeTexts.size()); ++i) {
        auto* option = new QRadioButton(QString::fromUtf8(kPoModeTexts[size_t(i)]), this);
        group->addButton(option, i);
        column->addWidget(option);
        options_.append(option);
    }
    // Sent for user clicks only, so the setChecked() in refresh() does not come back as a new
    // choice.
    connect(group, &QButtonGroup::idClicked, this, [this](int id) { session_.setPoMode(PoMode(id)); });
    pickerLabel_ = ui::plainLabel(QStringLiteral("Select PO"), this);
    column->addWidget(pickerLabel_);
    picker_ = new QComboBox(this);
    picker_->setObjectName(QStringLiteral("poPicker"));
    picker_->setPlaceholderText(QStringLiteral("Select PO\u2026"));
    connect(picker_, &QComboBox::activated, this, [this](int index) {
        const QString id = picker_->itemData(index).toString();
        if (!filling_ && !id.isEmpty())
            session_.selectPurchaseOrder(id);
    });
    column->addWidget(picker_);
    connect(&session_, &InvoiceImportSession::changed, this, &PoChoiceSection::refresh);
    refresh();
}

void PoChoiceSection::refresh()
{
    const InvoiceImportState& s = session_.state();
    const QList<SupplierOrder> offered = session_.offeredOrders();
    options_.at(int(s.poMode))->setChecked(true);
    options_.at(int(PoMode::linkExisting))->setEnabled(!offered.isEmpty());
    // The mode may be linkExisting while no order is offered; the picker then stays hidden and is
    // not filled.
    const bool picking = s.poMode == PoMode::linkExisting && !offered.isEmpty();
    pickerLabel_->setVisible(picking);
    picker_->setVisible(picking);
    if (!picking)
        return;
    // Marks the refill, so that the handler above takes nothing during it for the user's choice.
    filling_ = true;
    picker_->clear();
    for (const SupplierOrder& order : offered)
        picker_->addItem(purchaseOrderLabel(order), order.id);
    const int at = s.selectedPoId ? picker_->findData(*s.selectedPoId) : -1;
    // An order no longer offered (received elsewhere meanwhile) shows its bare id.
    picker_->setPlaceholderText(s.selectedPoId && at < 0 ? *s.selectedPoId : QStringLiteral("Select PO\u2026"));
    // When the order is not found the index is -1, and the box then shows the placeholder set just
    // before.
    picker_->setCurrentIndex(at);
    filling_ = false;
}

} // namespace ravelin::purchasing
