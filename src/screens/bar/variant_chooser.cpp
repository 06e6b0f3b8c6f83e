/*
 * Turns a product's variants into a pick list and shows it as a dialog at the foot of the window.
 * variantChoices() makes one choice per variant that has an id, taking its second line from
 * variantDetail(). The VariantChooser constructor makes each choice a button that stores its id
 * and accepts, and showEvent() sizes and places the dialog when it is shown.
 */
#include "screens/bar/variant_chooser.h"

#include "widgets/dialog_title.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

namespace ravelin::bar {

QString variantDetail(const ProductVariant& variant, const std::optional<QString>& locationId)
{
    QStringList parts;
    // A price of "12.50" with 3 available gives "£12.50  ·  3 in stock"; when neither part applies
    // the result is empty and the row shows the title alone.
    if (variant.price != ProductVariant::kZeroPrice)
        parts.append(QStringLiteral("\u00A3") + variant.price);
    if (locationId && !locationId->isEmpty() && variant.tracked)
        parts.append(QString::number(variant.availableAt(*locationId)) + QStringLiteral(" in stock"));
    return parts.join(QStringLiteral("  \u00B7  "));
}

QList<VariantChoice> variantChoices(const ShopifyProduct& product, const std::optional<QString>& locationId)
{
    QList<VariantChoice> choices;
    for (const ProductVariant& variant : product.variants) {
        // The id is all that a tapped row hands back, so a variant without one could not be
        // chosen.
        if (!variant.id.isEmpty())
            choices.append({variant.id, variant.title, variantDetail(variant, locationId)});
    }
    return choices;
}

VariantChooser::VariantChooser(const QString& heading, const QList<VariantChoice>& choices, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("variantChooser"));
    setWindowTitle(heading);
    auto* column = new QVBoxLayout(this);
    column->addWidget(ui::dialogTitle(heading, this));
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget(scroll);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    for (const VariantChoice& choice : choices) {
        // A button takes "&" for a shortcut mark; a title shows it as it is.
        QString text = QString(choice.title).replace(u'&', QStringLiteral("&&"));
        if (!choice.detail.isEmpty())
            text += u'\n' + QString(choice.detail).replace(u'&', QStringLiteral("&&"));
        auto* row = new QPushButton(text, list);
        row->setFlat(true);
        row->setStyleSheet(QStringLiteral("text-align:left;padding:8px;"));
        connect(row, &QPushButton::clicked, this, [this, id = choice.id] {
            // Set before accept(), so that code reacting to the accepted dialog can already read
            // chosen().
            chosen_ = id;
            accept();
        });
        rows->addWidget(row);
        rows_.append(row);
    }
    rows->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll);
}

void VariantChooser::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Rises from the foot of the window it was opened over.
    if (QWidget* over = parentWidget() ? parentWidget()->window() : nullptr) {
        const int width = std::min(over->width(), 560);
        resize(width, std::min(sizeHint().height(), over->height() * 2 / 3));
        // Reads height() after resize(), since a minimum size can leave the dialog taller than
        // asked. Over a window 1000 wide, the dialog is 560 wide and starts 220 in.
        move(over->mapToGlobal(QPoint((over->width() - width) / 2, over->height() - height())));
    }
}

} // namespace ravelin::bar
