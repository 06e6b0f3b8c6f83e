/*
 * Lists suppliers twice, as chips for recent ones and in a searchable box, and opens the import
 * tab of the one picked. Both lists are filled by rebuild(), run by following the supplier and
 * template providers. A chip calls open() at once; the box goes through select(), which keeps
 * selected_, the box and the start button in step, and the button then opens selected_. The
 * container is held by reference and must outlive the screen.
 */
#include "screens/purchasing/invoice_import_picker_screen.h"

#include "design/widgets/material_icon.h"
#include "providers/shell/tab_manager_provider.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "providers/suppliers/suppliers_provider.h"
#include "state/provider_container.h"
#include "utils/purchasing/recent_invoice_suppliers.h"
#include "widgets/flow_layout.h"
#include "widgets/help_dialog.h"
#include "widgets/page_header.h"
#include "widgets/plain_label.h"
#include "widgets/provider_follow.h"

#include <QComboBox>
#include <QCompleter>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ravelin::purchasing {

namespace {

constexpr int kPickerBoxWidth = 400;

QFrame* pickerDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

void showInvoiceImportPickerHelp(QWidget* context)
{
    showHelpDialog(context, QStringLiteral("Invoice Import"),
        {{QStringLiteral("Overview"),
             QStringLiteral("Select a supplier to import an invoice for.\n\nThe invoice import updates cost prices, Shopify "
                            "retail prices, and stock levels, and can be linked to a purchase order.")},
            {QStringLiteral("Quick Select"),
                QStringLiteral("Suppliers you have previously imported invoices for appear as tiles, ordered by most imports. "
                               "Tap a tile to go straight to the import screen for that supplier.")},
            {QStringLiteral("Supported formats"),
                QStringLiteral("CSV, Excel (xlsx/xls), PDF, or pasted text.\n\nColumn assignments are saved per supplier and "
                               "pre-filled on the next import.")}});
}

InvoiceImportPickerScreen::InvoiceImportPickerScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container)
{
    setObjectName(QStringLiteral("invoiceImportPickerScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* header = new ui::PageHeader(QStringLiteral("Invoice Import"), ui::PageHeader::Back::None, this);
    connect(header, &ui::PageHeader::helpClicked, this, [this] { showInvoiceImportPickerHelp(this); });
    column->addWidget(header);

    auto* body = new QWidget(this);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(16, 12, 16, 12);
    quick_ = new QWidget(body);
    auto* quick = new QVBoxLayout(quick_);
    quick->setContentsMargins(0, 0, 0, 0);
    quick->addWidget(ui::plainLabel(QStringLiteral("Quick Select Supplier"), quick_));
    chipBox_ = new QWidget(quick_);
    new ui::FlowLayout(chipBox_, 8);
    quick->addWidget(chipBox_);
    quick->addWidget(pickerDivider(quick_));
    bodyLayout->addWidget(quick_);

    bodyLayout->addWidget(ui::plainLabel(QStringLiteral("Select supplier"), body));
    supplierBox_ = new QComboBox(body);
    supplierBox_->setObjectName(QStringLiteral("pickerSupplier"));
    // Must come first: without it the box has no line edit and no completer to set up below.
    supplierBox_->setEditable(true);
    // Typed text is only a search; without this, Enter could add it to the list as a supplier
    // without an id.
    supplierBox_->setInsertPolicy(QComboBox::NoInsert);
    supplierBox_->setFixedWidth(kPickerBoxWidth);
    supplierBox_->lineEdit()->setPlaceholderText(QStringLiteral("Search suppliers\u2026"));
    // The box's own completer completes inline, which can only extend what was typed; a popup can
    // also offer a match inside a name, so that "ale" finds "Real Ales".
    supplierBox_->completer()->setCompletionMode(QCompleter::PopupCompletion);
    supplierBox_->completer()->setFilterMode(Qt::MatchContains);
    supplierBox_->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    // This signal comes from the user's choice, not from an index set in code.
    connect(supplierBox_, &QComboBox::activated, this, [this](int index) {
        const QString id = supplierBox_->itemData(index).toString();
        select(id.isEmpty() ? std::nullopt : std::optional(id));
    });
    bodyLayout->addWidget(supplierBox_);
    start_ = new QPushButton(ui::materialIcon(QStringLiteral("upload"), palette().color(QPalette::ButtonText), 18),
        QStringLiteral("Start Import"), body);
    start_->setObjectName(QStringLiteral("startImport"));
    connect(start_, &QPushButton::clicked, this, [this] {
        if (selected_)
            open(*selected_);
    });
    auto* startRow = new QHBoxLayout;
    startRow->addWidget(start_);
    startRow->addStretch();
    bodyLayout->addLayout(startRow);
    bodyLayout->addStretch();
    column->addWidget(body, 1);

    // Followed last, as rebuild() uses the widgets made above. It reads both providers itself, so
    // the values passed in are not needed.
    ui::follow(this, container_, suppliersProvider, [this](const QList<Supplier>&) { rebuild(); });
    ui::follow(this, container_, parsingTemplatesProvider, [this](const QList<SupplierParsingTemplate>&) { rebuild(); });
}

// Remakes chips and box from the current data while keeping the choice by id, not by index. If "b"
// was chosen and the new list is "a" and "c", the choice is dropped; if it is only "a", then "a"
// is chosen.
void InvoiceImportPickerScreen::rebuild()
{
    const QList<Supplier> suppliers = suppliersByName(container_.read(suppliersProvider));
    const QList<Supplier> recent = recentInvoiceSuppliers(suppliers, container_.read(parsingTemplatesProvider));
    qDeleteAll(chips_);
    chips_.clear();
    for (const Supplier& supplier : recent) {
        auto* chip = new QPushButton(ui::materialIcon(QStringLiteral("upload"), palette().color(QPalette::ButtonText), 14),
            supplier.name, chipBox_);
        chip->setObjectName(QStringLiteral("recentSupplier"));
        // Copied for the click handler: supplier refers into a list that ends with this call.
        const QString id = supplier.id;
        connect(chip, &QPushButton::clicked, this, [this, id] { open(id); });
        chipBox_->layout()->addWidget(chip);
        chips_.append(chip);
    }
    quick_->setVisible(!recent.isEmpty());

    const QSignalBlocker quiet(supplierBox_);
    supplierBox_->clear();
    bool stillThere = false;
    for (const Supplier& supplier : suppliers) {
        supplierBox_->addItem(supplier.name, supplier.id);
        stillThere = stillThere || (selected_ && *selected_ == supplier.id);
    }
    if (!stillThere)
        selected_.reset();
    // With nothing chosen, the only supplier there is is chosen.
    if (!selected_ && suppliers.size() == 1)
        selected_ = suppliers.first().id;
    // Clearing the box lost its index, so the choice is set again even when it has not changed.
    select(selected_);
}

// The id should be one the box holds, otherwise findData() gives -1 and the box shows no choice.
// The blocker may be nested inside the one in rebuild(), as it restores the state it found.
void InvoiceImportPickerScreen::select(const std::optional<QString>& supplierId)
{
    selected_ = supplierId;
    const QSignalBlocker quiet(supplierBox_);
    supplierBox_->setCurrentIndex(supplierId ? supplierBox_->findData(*supplierId) : -1);
    // The text of an editable box is apart from its index; emptied, it lets the placeholder show.
    if (!supplierId)
        supplierBox_->setEditText(QString());
    start_->setEnabled(selected_.has_value());
}

// For the id "s7" the tab is "/suppliers/s7/invoice-import".
void InvoiceImportPickerScreen::open(const QString& supplierId)
{
    container_.notifier(tabManagerProvider).openOrFocus(QStringLiteral("/suppliers/") + supplierId + QStringLiteral("/invoice-import"));
}

} // namespace ravelin::purchasing
