#include "screens/suppliers/edit_supplier_product_dialog.h"

#include "design/widgets/theme.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "state/provider_container.h"
#include "utils/suppliers/catalogue_row_form.h"
#include "widgets/await_dialog.h"
#include "widgets/busy_button.h"
#include "widgets/dialog_title.h"
#include "widgets/form_field.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextDocument>
#include <QVBoxLayout>

namespace ravelin::suppliers {

namespace {

const QString kName = QStringLiteral("Product name");
const QString kCode = QStringLiteral("Supplier code");
const QString kUnit = QStringLiteral("Unit size (e.g. 70cl)");
const QString kPrice = QStringLiteral("Case price (£)");
const QString kPack = QStringLiteral("Pack size");
const QString kBottlePrice = QStringLiteral("Bottle price override (£)");
const QString kRrp = QStringLiteral("RRP (£)");
const QString kAbv = QStringLiteral("ABV (%)");
const QString kComments = QStringLiteral("Comments");

QHBoxLayout* sideBySide(QWidget* left, QWidget* right)
{
    auto* row = new QHBoxLayout;
    row->addWidget(left, 1);
    row->addWidget(right, 1);
    return row;
}

} // namespace

EditSupplierProductDialog::EditSupplierProductDialog(SupplierProduct row, Save onSave, QWidget* parent)
    : QDialog(parent), row_(std::move(row)), save_(std::move(onSave))
{
    setObjectName(QStringLiteral("editSupplierProductDialog"));
    setWindowTitle(QStringLiteral("Edit Product"));
    setMinimumWidth(420);
    resize(420, height());
    auto* column = new QVBoxLayout(this);
    column->addWidget(ui::dialogTitle(QStringLiteral("Edit Product"), this));

    const CatalogueRowForm form = CatalogueRowForm::of(row_);
    const auto add = [this](const QString& label, const QString& text, Qt::InputMethodHints hints = Qt::ImhNone) {
        auto* field = new ui::FormField(label, ui::FormField::Echo::Normal, this);
        field->setText(text);
        field->edit()->setInputMethodHints(hints);
        fields_.append(field);
        return field;
    };
    const Qt::InputMethodHints decimal = Qt::ImhFormattedNumbersOnly;
    column->addWidget(add(kName, form.name));
    column->addLayout(sideBySide(add(kCode, form.code), add(kUnit, form.unitSize)));
    column->addLayout(sideBySide(add(kPrice, form.price, decimal), add(kPack, form.packSize, Qt::ImhDigitsOnly)));
    column->addWidget(add(kBottlePrice, form.bottlePrice, decimal));
    column->addLayout(sideBySide(add(kRrp, form.rrp, decimal), add(kAbv, form.abv, decimal)));

    auto* commentsLabel = new QLabel(kComments, this);
    commentsLabel->setTextFormat(Qt::PlainText);
    comments_ = new QPlainTextEdit(this);
    comments_->setPlainText(form.comments);
    comments_->setAccessibleName(kComments);
    comments_->setTabChangesFocus(true);
    const QFontMetrics metrics(comments_->font());
    comments_->setFixedHeight(metrics.lineSpacing() * 2 + 2 * (comments_->frameWidth() + int(comments_->document()->documentMargin())));
    commentsLabel->setBuddy(comments_);
    column->addWidget(commentsLabel);
    column->addWidget(comments_);

    error_ = new QLabel(this);
    error_->setObjectName(QStringLiteral("saveError"));
    error_->setTextFormat(Qt::PlainText);
    error_->setWordWrap(true);
    error_->setStyleSheet(design::errorTextStyle(error_->palette()));
    error_->hide();
    column->addWidget(error_);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setAutoDefault(false);
    saveButton_ = new ui::BusyButton(QStringLiteral("Save"), this);
    saveButton_->setDefault(true);
    actions->addWidget(cancel_);
    actions->addWidget(saveButton_);
    column->addLayout(actions);

    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(saveButton_, &QPushButton::clicked, this,
        [this] { platform::startDetached(save(), QStringLiteral("supplier_catalogue edit")); });
    connect(field(kPrice)->edit(), &QLineEdit::textChanged, this, &EditSupplierProductDialog::redrawHint);
    connect(field(kPack)->edit(), &QLineEdit::textChanged, this, &EditSupplierProductDialog::redrawHint);
    redrawHint();
}

QCoro::Task<> EditSupplierProductDialog::edit(state::ProviderContainer& container, SupplierProduct row, QWidget* parent)
{
    auto* dialog = new EditSupplierProductDialog(
        std::move(row),
        [&container](SupplierProduct edited) {
            return container.notifier(supplierCatalogueProvider).updateProduct(std::move(edited));
        },
        parent);
    co_await ui::awaitDialog(dialog);
}

ui::FormField* EditSupplierProductDialog::field(const QString& label) const
{
    for (ui::FormField* field : fields_) {
        if (field->label() == label)
            return field;
    }
    return nullptr;
}

QPushButton* EditSupplierProductDialog::saveButton() const { return saveButton_; }

void EditSupplierProductDialog::redrawHint()
{
    field(kBottlePrice)->edit()->setPlaceholderText(bottlePriceHint(field(kPrice)->text(), field(kPack)->text()));
}

QCoro::Task<> EditSupplierProductDialog::save()
{
    if (saveButton_->isBusy())
        co_return;
    const CatalogueRowForm form{
        .name = field(kName)->text(),
        .code = field(kCode)->text(),
        .unitSize = field(kUnit)->text(),
        .price = field(kPrice)->text(),
        .packSize = field(kPack)->text(),
        .bottlePrice = field(kBottlePrice)->text(),
        .rrp = field(kRrp)->text(),
        .abv = field(kAbv)->text(),
        .comments = comments_->toPlainText(),
    };
    const CatalogueRowFormCheck check = checkCatalogueRowForm(row_, form);
    field(kName)->setError(check.errors.name);
    field(kPrice)->setError(check.errors.price);
    field(kPack)->setError(check.errors.packSize);
    field(kBottlePrice)->setError(check.errors.bottlePrice);
    field(kRrp)->setError(check.errors.rrp);
    field(kAbv)->setError(check.errors.abv);
    if (!check.row)
        co_return;

    QPointer self(this);
    error_->hide();
    saveButton_->setBusy(true);
    try {
        co_await save_(*check.row);
    } catch (...) {
        const QString message = errorMessage(std::current_exception());
        if (!self)
            co_return;
        saveButton_->setBusy(false);
        error_->setText(QStringLiteral("Could not save the product: ") + message);
        error_->show();
        co_return;
    }
    if (!self)
        co_return;
    saveButton_->setBusy(false);
    accept();
}

} // namespace ravelin::suppliers
