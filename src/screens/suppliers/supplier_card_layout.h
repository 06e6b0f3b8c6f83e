#pragma once

#include "screens/suppliers/supplier_card_view.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QList>
#include <QRect>
#include <QString>

#include <array>
#include <utility>

namespace ravelin::suppliers {

// One thing drawn on a supplier card, in card coordinates.
struct CardItem {
    enum class Kind { text, icon, pill, chip, panel, deleteButton, chevron };
    enum class Style { name, body, strong, small, muted, primary, number };

    Kind kind = Kind::text;
    QRect rect;
    QString text;
    QString icon;
    StatusTone tone{};
    Style style = Style::body;
    // How a text is drawn in its rectangle: Qt's alignment and text flags.
    int flags = Qt::AlignLeft | Qt::AlignVCenter;
};

// Where a card's parts lie at one width: its height, what is drawn, the delete button
// and each invoice row with its invoice's id.
struct SupplierCardLayout {
    // The width from which the details and the unpaid invoices stand side by side.
    static constexpr int kSideBySideWidth = 900;

    int width = 0;
    int height = 0;
    QList<CardItem> items;
    QRect deleteButton;
    QList<std::pair<QRect, QString>> invoiceRows;
    bool sideBySide = false;

    // The invoice row under the point; empty when none is.
    QString invoiceAt(const QPoint& at) const;
};

// A font of the card with its metrics, made once.
struct CardFace {
    explicit CardFace(const QFont& face) : font(face), metrics(face) {}

    QFont font;
    QFontMetrics metrics;
};

// The fonts a card is drawn in, from the list's font.
struct CardFonts {
    explicit CardFonts(const QFont& base);

    const CardFace& of(CardItem::Style style) const;
    // The text's width in the style's font, or in the pills' font; measured once per
    // text, as most of a card's texts ("Never checked", "Outstanding", days and amounts)
    // recur on many cards and shaping a text is the costly part of a layout.
    int advance(CardItem::Style style, const QString& text) const;
    int pillAdvance(const QString& text) const;

    CardFace pill;
    CardFace name;
    CardFace body;
    CardFace strong;
    CardFace small;
    CardFace number;

private:
    int measured(std::size_t slot, const CardFace& face, const QString& text) const;

    // By style, the pills' font last.
    mutable std::array<QHash<QString, int>, 8> advances_;
};

// Lays the card out, top to bottom: the header (the name, the delete button and a
// chevron), the registration line, the standing line, then the details and the panel of
// unpaid invoices, side by side when the space inside the card is at least 900 wide,
// else the panel below. Lines that have nothing to show take no space.
SupplierCardLayout layoutSupplierCard(const SupplierCardView& view, int width, const CardFonts& fonts);

} // namespace ravelin::suppliers
