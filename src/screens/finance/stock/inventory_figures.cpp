/*
 * Builds the small labelled figures shown in stock views. figureTile stacks a bold value over a
 * caption row and uses mutedLabel for the caption and the optional note. Fonts are scaled from
 * each label's own point size, so the labels must start with fonts sized in points.
 */
#include "screens/finance/stock/inventory_figures.h"

#include "widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ravelin::finance_stock {

QWidget* figureTile(const QString& value, const QString& label, const QColor& colour, QWidget* parent, const QString& note)
{
    auto* tile = new QWidget(parent);
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(2);
    QLabel* figure = ui::boldPlainLabel(value, tile);
    figure->setObjectName(QStringLiteral("figureValue"));
    QFont large = figure->font();
    large.setPointSizeF(large.pointSizeF() * 1.25);
    figure->setFont(large);
    // An invalid colour, such as a default QColor, leaves the figure in the palette's text colour.
    if (colour.isValid())
        figure->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    column->addWidget(figure);
    auto* captionRow = new QHBoxLayout;
    captionRow->setSpacing(4);
    QLabel* caption = mutedLabel(label, tile);
    caption->setObjectName(QStringLiteral("figureLabel"));
    captionRow->addWidget(caption);
    if (!note.isEmpty()) {
        QLabel* mark = mutedLabel(note, tile);
        mark->setObjectName(QStringLiteral("figureNote"));
        QFont smaller = mark->font();
        // mutedLabel has already scaled the font by 0.85, so the note ends at about 0.72 of the
        // normal size.
        smaller.setPointSizeF(smaller.pointSizeF() * 0.85);
        mark->setFont(smaller);
        captionRow->addWidget(mark);
    }
    captionRow->addStretch(1);
    column->addLayout(captionRow);
    return tile;
}

QLabel* mutedLabel(const QString& text, QWidget* parent)
{
    QLabel* label = ui::plainLabel(text, parent);
    QFont small = label->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    label->setFont(small);
    QPalette palette = label->palette();
    // The colour is taken from the label's own palette, so no fixed grey has to suit both light
    // and dark themes.
    palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
    label->setPalette(palette);
    return label;
}

} // namespace ravelin::finance_stock
