#pragma once

#include "models/stock/suggested_item.h"
#include "utils/stock/suggestion_view.h"

#include <QAbstractListModel>
#include <QRect>
#include <QStyledItemDelegate>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace ravelin::restock {

class ReorderButtons;

// A quantity control: minus, the value, plus. A button is enabled only while its step
// stays within the bounds, so the control never reports a value outside them.
struct QtyControl {
    qint64 value = 0;
    qint64 minimum = 0;
    qint64 maximum = 0;

    bool minusEnabled() const { return value > minimum; }
    bool plusEnabled() const { return value < maximum; }
    std::optional<qint64> minus() const { return minusEnabled() ? std::optional<qint64>(value - 1) : std::nullopt; }
    std::optional<qint64> plus() const { return plusEnabled() ? std::optional<qint64>(value + 1) : std::nullopt; }
};

// The columns every tile and the grid header share.
struct TileColumns {
    enum Cell { tick, label, storage, shop, sold, minStock, maxNormal, maxChristmas, transfer, reorder, cellCount };
    std::array<int, cellCount> left{};
    std::array<int, cellCount> width{};
    bool showMinMax = true;

    static TileColumns lay(int totalWidth, bool showMinMax);
    bool shown(Cell cell) const { return width[size_t(cell)] > 0; }
    QRect cell(Cell cell, const QRect& row) const;
};

// The parts of a tile that take a tap.
enum class TilePart {
    none,
    tick,
    minStockMinus,
    minStockPlus,
    maxNormalMinus,
    maxNormalPlus,
    maxChristmasMinus,
    maxChristmasPlus,
    transferMinus,
    transferPlus,
    reorder,
    maxDefaultInfo,
};

// The quantity controls of a line, by the cell they stand in (none: not shown).
std::optional<QtyControl> tileControl(const SuggestedItem& line, TileColumns::Cell cell);
// Where a part lies in a tile of the row rectangle; empty when the part is not shown.
QRect tilePartRect(const TileColumns& columns, const QRect& row, const SuggestedItem& line, TilePart part);
// The line with the control's new value written into it; false when the part is not
// a control, or its button is disabled.
bool applyTilePart(SuggestedItem& line, TilePart part);

// The rows of the suggestion list: section headers, type sub-headers and tiles, over
// the lines the restock screen owns.
class SuggestionListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { KindRole = Qt::UserRole + 1, LineRole, SubtitleRole };

    explicit SuggestionListModel(QObject* parent = nullptr);

    void show(const QList<SuggestedItem>* lines, const SuggestionIndex* index, QList<SuggestionRow> rows,
        std::array<QString, 4> titles, std::array<QString, 4> subtitles, bool showMinMax);
    // The tile of the line was changed in place: it is drawn again.
    void lineChanged(int line);
    void allLinesChanged();

    const SuggestionRow& rowAt(int row) const { return rows_[row]; }
    const QList<SuggestionRow>& rows() const { return rows_; }
    const SuggestedItem* lineAt(int row) const;
    const SuggestionIndex* suggestionIndex() const { return index_; }
    // The row of the line's tile; -1 when it is not shown.
    int rowOfLine(int line) const;
    QString sectionTitle(SuggestionSection section) const { return titles_[size_t(section)]; }
    QString sectionSubtitle(SuggestionSection section) const { return subtitles_[size_t(section)]; }
    bool showMinMax() const { return showMinMax_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    const QList<SuggestedItem>* lines_ = nullptr;
    const SuggestionIndex* index_ = nullptr;
    QList<SuggestionRow> rows_;
    // The row of each line by its index; -1 while not shown.
    std::vector<int> rowOfLine_;
    std::array<QString, 4> titles_;
    std::array<QString, 4> subtitles_;
    bool showMinMax_ = true;
};

// Draws the rows, and turns taps on a tile into the part tapped.
class SuggestionTileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 46;

    SuggestionTileDelegate(const SuggestionListModel* model, const ReorderButtons* reorder, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

    // The part of the tile at the point; none off a tile's parts.
    TilePart partAt(const QRect& row, const QPoint& point, const SuggestedItem& line) const;

signals:
    void partTapped(int line, TilePart part);

private:
    void paintHeader(QPainter* painter, const QRect& rect, const SuggestionRow& row) const;
    void paintTile(QPainter* painter, const QStyleOptionViewItem& option, const SuggestedItem& line, int lineIndex) const;
    void paintControl(QPainter* painter, const QRect& cell, const QtyControl& control, const QPalette& palette) const;

    const SuggestionListModel* model_;
    const ReorderButtons* reorder_;
};

} // namespace ravelin::restock
