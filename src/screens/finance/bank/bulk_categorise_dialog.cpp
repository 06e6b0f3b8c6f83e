/*
 * Writes one chosen category to a whole set of bank lines. The picker reports each choice into
 * selection_, and "Apply" sends that selection with the line ids to the ledger in a single call.
 * While the write runs both buttons are blocked, and a failure brings "Cancel" back.
 */
#include "screens/finance/bank/bulk_categorise_dialog.h"

#include "providers/payables/bank_providers.h"
#include "screens/finance/bank/grouped_category_picker.h"
#include "state/provider_container.h"
#include "widgets/busy_button.h"
#include "widgets/dialog_title.h"
#include "widgets/sheet_write.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ravelin::payables {

BulkCategoriseDialog::BulkCategoriseDialog(state::ProviderContainer& container, QStringList lineIds, QWidget* parent)
    : QDialog(parent), container_(container), lineIds_(std::move(lineIds))
{
    setObjectName(QStringLiteral("bulkCategoriseDialog"));
    const qsizetype count = lineIds_.size();
    // One id gives "Categorise 1 transaction"; three give "Categorise 3 transactions", and none
    // gives "0 transactions".
    const QString title = QStringLiteral("Categorise %1 transaction%2").arg(count).arg(count == 1 ? QString() : QStringLiteral("s"));
    setWindowTitle(title);
    setMinimumSize(420, 520);
    auto* column = new QVBoxLayout(this);
    column->addWidget(ui::dialogTitle(title, this));
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Only ids are known here, not amounts, so no money direction is passed to the picker. The
    // callback uses picker_, which is set once the constructor returns, so it must not be called
    // before then.
    picker_ = new GroupedCategoryPicker(container_, selection_, std::nullopt, [this](const CategorySelection& selection) {
        selection_ = selection;
        // The choice is handed back to the picker, which keeps what it marks equal to what "Apply"
        // will write.
        picker_->setSelection(selection);
    }, scroll);
    scroll->setWidget(picker_);
    column->addWidget(scroll, 1);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setAutoDefault(false);
    apply_ = new ui::BusyButton(QStringLiteral("Apply"), this);
    apply_->setAutoDefault(false);
    actions->addWidget(cancel);
    actions->addWidget(apply_);
    column->addLayout(actions);
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (!apply_->isBusy())
            reject();
    });
    connect(apply_, &QPushButton::clicked, this, [this, cancel] {
        if (apply_->isBusy())
            return;
        apply_->setBusy(true);
        // Set before the write starts, so the dialog cannot be cancelled from this button while
        // the lines are being changed.
        cancel->setEnabled(false);
        ui::startSheetWrite(this, apply_, container_.notifier(bankLedgerProvider).bulkUpdateCategory(lineIds_, selection_),
            QStringLiteral("Apply failed"), QStringLiteral("bulk-categorise"), [cancel](const std::exception_ptr&) {
                // Undoes the disabling above, so the dialog can be left after a failed write.
                cancel->setEnabled(true);
                return false;
            });
    });
}

} // namespace ravelin::payables
