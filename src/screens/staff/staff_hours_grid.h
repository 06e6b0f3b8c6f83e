#pragma once

#include "screens/staff/staff_grid.h"

#include <QFont>
#include <QHash>
#include <QPalette>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QTableView>

#include <optional>

namespace ravelin::staff {

class StaffHoursModel;
struct HoursCell;

// Paints a cell of the hours grid: its first line and, smaller beneath it, its second,
// each in its ink; the name column left-aligned and cut with an ellipsis. Each look of a
// cell is drawn once into a picture that is then copied, so that a grid drawn again
// whole (moved by the box above it, scrolled) costs copies, and text is laid out only
// for a look not yet seen.
class StaffHoursDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    // What the pictures were drawn for: another palette, font or pixel ratio draws anew.
    struct DrawnFor {
        qint64 palette = 0;
        QPalette::ColorGroup group = QPalette::Active;
        QFont font;
        qreal ratio = 0;

        bool operator==(const DrawnFor&) const = default;
    };

    const CellFonts& fontsFor(const QFont& font) const;
    void drawCell(QPainter* painter, const QRect& rect, const QStyleOptionViewItem& option, const HoursCell& cell,
        bool isName) const;
    static QString lookKey(const HoursCell& cell, bool isName, const QSize& size);

    mutable std::optional<CellFonts> fonts_;
    mutable DrawnFor drawnFor_;
    mutable QHash<QString, QPixmap> drawn_;
};

// The grid of the week's hours: the days under their weekday and date, the rows
// divided by lines, scrolling vertically.
class StaffHoursGrid : public QTableView {
    Q_OBJECT
public:
    StaffHoursGrid(StaffHoursModel* model, QWidget* parent = nullptr);

    StaffHoursModel* hoursModel() const { return model_; }
    // Where a cell is drawn, in the viewport.
    QRect cellRect(int row, int column) const;

private:
    StaffHoursModel* model_;
};

} // namespace ravelin::staff
