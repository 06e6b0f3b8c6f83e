/*
 * Lets the user pick one of a set of products held in memory. The constructor builds a search
 * field over a list and calls refresh, which each edit of the field calls again: it filters the
 * products, keeps the result in shown_ and draws one row for each. A click turns the list row into
 * an index of shown_, so the two must be filled together and in the same order. The picked product
 * stays in chosen_ for the caller to read once the dialog is accepted.
 */
#include "screens/pos/bar_item_picker_dialog.h"

#include "design/widgets/material_icon.h"
#include "design/widgets/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace ravelin::pos {

namespace {

// One row: the title and, at the end, the stock in the good or bad tone.
QWidget* productRow(const ShopifyProduct& product, const std::optional<QString>& stock, bool low, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 6, 12, 6);
    auto* title = new QLabel(product.title, row);
    title->setTextFormat(Qt::PlainText);
    title->setObjectName(QStringLiteral("barProductTitle"));
    layout->addWidget(title, 1);
    if (stock) {
        auto* count = new QLabel(*stock, row);
        count->setObjectName(QStringLiteral("barProductStock"));
        count->setTextFormat(Qt::PlainText);
        QFont font = count->font();
        font.setPointSizeF(font.pointSizeF() * 0.85);
        count->setFont(font);
        const QColor colour =
            statusForeground(design::statusThemeOf(row->palette()), low ? StatusTone::bad : StatusTone::good);
        count->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
        layout->addWidget(count);
    }
    // The row lies over its list entry, so it has to let the mouse through; otherwise the click
    // would land on this widget and the list's itemClicked would not fire.
    row->setAttribute(Qt::WA_TransparentForMouseEvents);
    return row;
}

} // namespace

BarItemPickerDialog::BarItemPickerDialog(Catalogue barProducts, std::optional<QString> barLocationId, QWidget* parent)
    : QDialog(parent), products_(std::move(barProducts)), barLocationId_(std::move(barLocationId))
{
    setObjectName(QStringLiteral("barItemPickerDialog"));
    setWindowTitle(QStringLiteral("Add bar item"));
    setMaximumSize(480, 560);
    resize(480, 560);
    const QColor ink = palette().color(QPalette::WindowText);
    auto* column = new QVBoxLayout(this);
    column->addLayout(closableTitle(this, QStringLiteral("Add bar item")));

    search_ = new QLineEdit(this);
    search_->setPlaceholderText(QStringLiteral("Search Brindle's Bar products…"));
    search_->addAction(ui::materialIcon(QStringLiteral("search"), ink, 20), QLineEdit::LeadingPosition);
    column->addWidget(search_);

    entries_ = new PickList(QStringLiteral("barProductList"), QStringLiteral("No products found"), this);
    column->addWidget(entries_, 1);

    connect(search_, &QLineEdit::textChanged, this, &BarItemPickerDialog::refresh);
    connect(entries_->list(), &QListWidget::itemClicked, this,
        [this](QListWidgetItem* item) { choose(entries_->list()->row(item)); });
    // Nothing has been typed yet, so textChanged has not fired and the first fill has to be asked
    // for here.
    refresh();
    search_->setFocus();
}

Catalogue BarItemPickerDialog::matching(const Catalogue& products, const QString& query)
{
    if (query.isEmpty())
        return products;
    const QString needle = query.toLower();
    Catalogue out;
    for (const ProductRecord& product : products) {
        if (product->title.toLower().contains(needle))
            out.append(product);
    }
    return out;
}

std::optional<QString> BarItemPickerDialog::stockText(
    const ShopifyProduct& product, const std::optional<QString>& barLocationId)
{
    if (!barLocationId || barLocationId->isEmpty())
        return std::nullopt;
    // A product without variants counts as untracked, since any_of is false for an empty range.
    const bool tracked =
        std::any_of(product.variants.cbegin(), product.variants.cend(), [](const ProductVariant& v) { return v.tracked; });
    if (!tracked)
        return std::nullopt;
    return QString::number(product.totalAvailableAt(*barLocationId)) + QStringLiteral(" in stock");
}

void BarItemPickerDialog::refresh()
{
    shown_ = matching(products_, search_->text());
    QListWidget* list = entries_->list();
    list->clear();
    for (const ProductRecord& product : shown_) {
        const std::optional<QString> stock = stockText(*product, barLocationId_);
        // Reading *barLocationId_ is allowed only because stockText gives a text solely when the
        // location is set. A stock of 0 is drawn in the bad tone, 1 in the good one.
        const bool low = stock && product->totalAvailableAt(*barLocationId_) < 1;
        addRowWidget(list, productRow(*product, stock, low, list));
    }
    entries_->showEntries();
}

void BarItemPickerDialog::choose(int row)
{
    // QListWidget::row gives -1 for an item it does not hold, and choose is public, so both ends
    // are checked.
    if (row < 0 || row >= shown_.size())
        return;
    // Set before accept, whose signals may lead a listener to read chosen() at once.
    chosen_ = shown_[row];
    accept();
}

} // namespace ravelin::pos
