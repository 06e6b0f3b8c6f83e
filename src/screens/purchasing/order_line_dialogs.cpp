#include "screens/purchasing/order_line_dialogs.h"

#include "utils/money_text.h"
#include "utils/pence.h"
#include "utils/purchasing/new_order_lines.h"
#include "widgets/await_dialog.h"
#include "widgets/form_field.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ravelin::purchasing {

namespace {

// "Cancel" (rejects) and the confirm button of the text given, at the foot of the column.
QPushButton* addOrderDialogButtons(QDialog* dialog, QVBoxLayout* column, const QString& confirmText)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setAutoDefault(false);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    row->addWidget(cancel);
    auto* confirm = new QPushButton(confirmText, dialog);
    confirm->setDefault(true);
    row->addWidget(confirm);
    column->addLayout(row);
    return confirm;
}

} // namespace

QuantityDialog::QuantityDialog(const QString& productName, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("quantityDialog"));
    setWindowTitle(QStringLiteral("Quantity — ") + productName);
    auto* column = new QVBoxLayout(this);
    field_ = new ui::FormField(QStringLiteral("Quantity"), ui::FormField::Echo::Normal, this);
    field_->setObjectName(QStringLiteral("quantityField"));
    field_->setText(QStringLiteral("1"));
    field_->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
    column->addWidget(field_);
    add_ = addOrderDialogButtons(this, column, QStringLiteral("Add"));
    connect(add_, &QPushButton::clicked, this, [this] {
        quantity_ = typedQuantity(field_->text());
        accept();
    });
    field_->edit()->selectAll();
    field_->edit()->setFocus();
}

QLineEdit* QuantityDialog::field() const { return field_->edit(); }

QCoro::Task<std::optional<int>> askQuantity(QWidget* parent, const QString& productName)
{
    auto* dialog = new QuantityDialog(productName, parent);
    std::optional<int> quantity;
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, &quantity] { quantity = dialog->quantity(); });
    co_await ui::awaitDialog(dialog);
    co_return quantity;
}

FreeTextLineDialog::FreeTextLineDialog(std::optional<SupplierOrderLine> editing, bool byBottle, QWidget* parent)
    : QDialog(parent), editing_(std::move(editing))
{
    setObjectName(QStringLiteral("freeTextLineDialog"));
    setWindowTitle(editing_ ? QStringLiteral("Edit line") : QStringLiteral("Add a line"));
    auto* column = new QVBoxLayout(this);
    name_ = new ui::FormField(QStringLiteral("Product name"), ui::FormField::Echo::Normal, this);
    name_->setObjectName(QStringLiteral("lineName"));
    name_->setText(editing_ ? editing_->productName : QString());
    name_->edit()->setReadOnly(editing_ && !editing_->isOffCatalogue());
    column->addWidget(name_);
    auto* figures = new QHBoxLayout;
    quantity_ = new ui::FormField(byBottle ? QStringLiteral("Qty (bottles)") : QStringLiteral("Qty (cases)"),
        ui::FormField::Echo::Normal, this);
    quantity_->setObjectName(QStringLiteral("lineQuantity"));
    quantity_->setText(editing_ ? QString::number(editing_->casesOrdered) : QStringLiteral("1"));
    figures->addWidget(quantity_);
    price_ = new ui::FormField(byBottle ? QStringLiteral("Price/bottle £") : QStringLiteral("Price/case £"),
        ui::FormField::Echo::Normal, this);
    price_->setObjectName(QStringLiteral("linePrice"));
    price_->setText(money::decimals(editing_ ? pence::fromPounds(editing_->unitPrice) : 0));
    figures->addWidget(price_);
    column->addLayout(figures);
    confirm_ = addOrderDialogButtons(this, column, editing_ ? QStringLiteral("Save") : QStringLiteral("Add"));
    connect(confirm_, &QPushButton::clicked, this, &FreeTextLineDialog::confirm);
    (name_->edit()->isReadOnly() ? quantity_ : name_)->edit()->setFocus();
}

QLineEdit* FreeTextLineDialog::nameField() const { return name_->edit(); }
QLineEdit* FreeTextLineDialog::quantityField() const { return quantity_->edit(); }
QLineEdit* FreeTextLineDialog::priceField() const { return price_->edit(); }

void FreeTextLineDialog::confirm()
{
    const QString name = name_->text().trimmed();
    const int quantity = typedQuantity(quantity_->text()).value_or(0);
    if (name.isEmpty() || quantity <= 0)
        return;
    SupplierOrderLine line;
    if (editing_) {
        line.supplierProductId = editing_->supplierProductId;
        line.shopifyVariantId = editing_->shopifyVariantId;
        line.variantTitle = editing_->variantTitle;
        line.supplierCode = editing_->supplierCode;
        line.packSize = editing_->packSize;
    }
    line.productName = name;
    line.casesOrdered = quantity;
    line.unitPrice = typedPrice(price_->text());
    line_ = std::move(line);
    accept();
}

QCoro::Task<std::optional<SupplierOrderLine>> askOrderLine(
    QWidget* parent, const std::optional<SupplierOrderLine>& editing, bool byBottle)
{
    auto* dialog = new FreeTextLineDialog(editing, byBottle, parent);
    std::optional<SupplierOrderLine> line;
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, &line] { line = dialog->line(); });
    co_await ui::awaitDialog(dialog);
    co_return line;
}

} // namespace ravelin::purchasing
