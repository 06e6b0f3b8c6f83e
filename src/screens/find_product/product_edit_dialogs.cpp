/*
 * Builds the forms for a stock quantity, a price pair and the reorder levels, and hands back what
 * was typed as an optional. Each ask function creates its dialog with the context as parent and
 * gives it to awaitAnswer along with the accessor for its result. Save fills that result before it
 * calls accept, so it is ready when finished fires; Cancel makes the caller get none. The field
 * validators only limit the characters, while typedLevel, priceEditFrom and reorderLevelsFrom turn
 * the text into values.
 */
#include "screens/find_product/product_edit_dialogs.h"

#include "widgets/await_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <memory>

namespace ravelin::lookup {

namespace {

// The field's validator keeps everything but digits out (a level, a quantity).
QLineEdit* digitsField(const QString& text, QWidget* parent)
{
    auto* field = new QLineEdit(text, parent);
    // The star lets an empty field pass, so a blank can still reach the Save handler.
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^\\d*$")), field));
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    return field;
}

// The field's validator lets digits and one point through (a price).
QLineEdit* poundsField(const QString& text, QWidget* parent)
{
    auto* field = new QLineEdit(text, parent);
    // Both runs of digits may be empty, so "12.", ".5" and even "." pass, while the second point
    // of "1.2.3" is refused.
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^\\d*\\.?\\d*$")), field));
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    field->addAction(new QAction(QStringLiteral("\u00a3"), field), QLineEdit::LeadingPosition);
    return field;
}

// Cancel is wired here, but Save is returned unconnected because each dialog has its own condition
// for closing.
QPushButton* addEditButtons(QDialog* dialog, QVBoxLayout* column)
{
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    QPushButton* save = buttons->addButton(QStringLiteral("Save"), QDialogButtonBox::AcceptRole);
    // Buttons in a dialog are auto-default unless told otherwise, so a focused Cancel would take
    // over Enter; this leaves Enter with Save.
    cancel->setAutoDefault(false);
    save->setDefault(true);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    column->addWidget(buttons);
    return save;
}

// The answer is copied inside the finished handler into storage shared with the coroutine, so
// nothing here reads the dialog after the wait. The handler is connected before the wait starts,
// so that no close is missed. Any result but Accepted leaves the storage empty.
template <typename Dialog, typename Answer>
QCoro::Task<std::optional<Answer>> awaitAnswer(Dialog* dialog, const std::optional<Answer>& (Dialog::*answer)() const)
{
    auto kept = std::make_shared<std::optional<Answer>>();
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, answer, kept](int result) {
        if (result == QDialog::Accepted)
            *kept = (dialog->*answer)();
    });
    co_await ui::awaitDialog(dialog);
    co_return *kept;
}

} // namespace

SetStockDialog::SetStockDialog(const QString& locationName, qint64 current, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("setStockDialog"));
    setWindowTitle(QStringLiteral("Set stock \u2014 ") + locationName);
    auto* column = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    field_ = digitsField(QString::number(current), this);
    form->addRow(QStringLiteral("Available quantity"), field_);
    column->addLayout(form);
    save_ = addEditButtons(this, column);
    connect(save_, &QPushButton::clicked, this, [this] {
        // When typedLevel gives no number the dialog stays open, and the text can be corrected or
        // cancelled.
        quantity_ = typedLevel(field_->text());
        if (quantity_)
            accept();
    });
    field_->setFocus();
}

EditPriceDialog::EditPriceDialog(const ProductVariant& variant, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("editPriceDialog"));
    setWindowTitle(QStringLiteral("Edit price"));
    auto* column = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    price_ = poundsField(priceFieldText(variant), this);
    compareAt_ = poundsField(compareAtFieldText(variant), this);
    form->addRow(QStringLiteral("Selling price"), price_);
    form->addRow(QStringLiteral("Compare-at (leave blank to clear)"), compareAt_);
    column->addLayout(form);
    save_ = addEditButtons(this, column);
    connect(save_, &QPushButton::clicked, this, [this] {
        // The two texts become one edit, so both prices are handed on together or not at all.
        edit_ = priceEditFrom(price_->text(), compareAt_->text());
        if (edit_)
            accept();
    });
    price_->setFocus();
}

ReorderLevelsDialog::ReorderLevelsDialog(const ShopifyProduct& product, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("reorderLevelsDialog"));
    setWindowTitle(QStringLiteral("Edit reorder levels"));
    // Fills in for missing values: with a start of 12 and neither minStock nor the December level
    // set, all three fields open at 12; a minStock of 5 would change only the first.
    const qint64 start = startingMaxStockShop(product);
    auto* column = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    min_ = digitsField(QString::number(product.minStock.value_or(start)), this);
    max_ = digitsField(QString::number(start), this);
    december_ = digitsField(QString::number(product.maxStockShopDecember.value_or(start)), this);
    form->addRow(QStringLiteral("MinStock (reorder trigger, all locations)"), min_);
    auto* note = new QLabel(QStringLiteral("Blank = defaults to MaxStockShop"), this);
    note->setStyleSheet(QStringLiteral("color: grey;"));
    form->addRow(QString(), note);
    form->addRow(QStringLiteral("MaxStockShop (shop fill level)"), max_);
    form->addRow(QStringLiteral("MaxStockShop (December)"), december_);
    column->addLayout(form);
    save_ = addEditButtons(this, column);
    // The click comes after the constructor has returned, when the referenced product may be gone,
    // so the handler carries its own copy.
    const ShopifyProduct kept = product;
    connect(save_, &QPushButton::clicked, this, [this, kept] {
        levels_ = reorderLevelsFrom(kept, min_->text(), max_->text(), december_->text());
        accept();
    });
    min_->setFocus();
}

QCoro::Task<std::optional<qint64>> askStockLevel(QWidget* context, QString locationName, qint64 current)
{
    return awaitAnswer(new SetStockDialog(locationName, current, context), &SetStockDialog::quantity);
}

QCoro::Task<std::optional<PriceEdit>> askPrice(QWidget* context, ProductVariant variant)
{
    return awaitAnswer(new EditPriceDialog(variant, context), &EditPriceDialog::edit);
}

QCoro::Task<std::optional<StockLevelUpdate>> askReorderLevels(QWidget* context, ShopifyProduct product)
{
    return awaitAnswer(new ReorderLevelsDialog(product, context), &ReorderLevelsDialog::levels);
}

} // namespace ravelin::lookup
