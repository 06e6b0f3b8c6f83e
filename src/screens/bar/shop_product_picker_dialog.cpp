/*
 * Picks one product from a list handed in at construction, narrowed by a title search. The
 * constructor wires the search field to refresh(), which filters that list into the model and
 * shows either the results or the "No products found" label. A tap stores the row's record and
 * accepts the dialog; the cross rejects it and leaves chosen() empty. The model holds what is on
 * screen, so shown() reads it back from there.
 */
#include "screens/bar/shop_product_picker_dialog.h"

#include "design/widgets/material_icon.h"
#include "screens/bar/bar_product_list_model.h"
#include "services/bar/bar_tab_lines.h"
#include "widgets/dialog_title.h"
#include "widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::bar {

ShopProductPickerDialog::ShopProductPickerDialog(Catalogue products, std::optional<QString> shopLocationId, QWidget* parent)
    : QDialog(parent), products_(std::move(products)), shopLocationId_(std::move(shopLocationId))
{
    setObjectName(QStringLiteral("shopProductPickerDialog"));
    setWindowTitle(QStringLiteral("Add Shop Item"));
    setMaximumSize(480, 560);
    resize(480, 560);
    auto* column = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    header->addWidget(ui::dialogTitle(QStringLiteral("Add Shop Item"), this), 1);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setIcon(ui::materialIcon(QStringLiteral("close"), palette().color(QPalette::ButtonText), 20));
    close->setAccessibleName(QStringLiteral("Close"));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    header->addWidget(close);
    column->addLayout(header);

    search_ = new QLineEdit(this);
    search_->setPlaceholderText(QStringLiteral("Search shop products\u2026"));
    search_->addAction(ui::materialIcon(QStringLiteral("search"), palette().color(QPalette::PlaceholderText), 20),
        QLineEdit::LeadingPosition);
    column->addWidget(search_);

    body_ = new QStackedWidget(this);
    list_ = new QListView(body_);
    list_->setUniformItemSizes(true);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    model_ = new BarProductListModel(BarProductListModel::Titles::AsTheyAre, list_);
    list_->setModel(model_);
    showStockBeside(list_);
    body_->addWidget(list_);
    none_ = ui::plainLabel(QStringLiteral("No products found"), body_);
    none_->setAlignment(Qt::AlignCenter);
    body_->addWidget(none_);
    column->addWidget(body_, 1);

    connect(search_, &QLineEdit::textChanged, this, &ShopProductPickerDialog::refresh);
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
        // The record travels in the row's role data. If a row yields none, chosen_ is empty and
        // the dialog stays open.
        chosen_ = index.data(BarProductListModel::kProductRole).value<ProductRecord>();
        if (chosen_)
            accept();
    });
    // The first fill. It has to come after model_, list_ and none_ are created, since refresh()
    // uses them.
    refresh();
    search_->setFocus();
}

Catalogue ShopProductPickerDialog::shown() const { return model_->products(); }

void ShopProductPickerDialog::refresh()
{
    // Filters from the whole list and not from the rows now shown, so deleting a letter brings
    // products back.
    model_->setProducts(matchingTitles(products_, search_->text()), shopLocationId_);
    // The two branches are unrelated pointer types; the cast gives the conditional a common one.
    body_->setCurrentWidget(model_->rowCount() > 0 ? static_cast<QWidget*>(list_) : none_);
}

} // namespace ravelin::bar
