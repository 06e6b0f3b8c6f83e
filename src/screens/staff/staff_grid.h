#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QStackedWidget>
#include <QString>

class QLabel;
class QTableView;

// What the hours grid and the rota grid share: their view's settings and the body that
// shows one of them or says why it cannot.
namespace ravelin::staff {

// A grid of one week: no selection, no editing, no focus, no lines but the cells' own,
// no row header, rows scrolled by the pixel and the day headers not clickable.
void setUpStaffGrid(QTableView* view);

// The fonts a grid's cells draw in, from the view's font: plain, bold and the smaller one
// of the lines beneath, with their metrics. A delegate keeps them for the font it was last
// given, since measuring a font anew for each cell is a good part of painting one.
class CellFonts {
public:
    explicit CellFonts(const QFont& base);

    const QFont& base() const { return base_; }
    const QFont& plain() const { return plain_; }
    const QFont& bold() const { return bold_; }
    const QFont& small() const { return small_; }
    const QFontMetrics& plainMetrics() const { return plainMetrics_; }
    const QFontMetrics& boldMetrics() const { return boldMetrics_; }
    const QFontMetrics& smallMetrics() const { return smallMetrics_; }

private:
    QFont base_;
    QFont plain_;
    QFont bold_;
    QFont small_;
    QFontMetrics plainMetrics_;
    QFontMetrics boldMetrics_;
    QFontMetrics smallMetrics_;
};

// The smaller font of a cell's lines beneath its first.
QFont smallerCellFont(QFont font);

// A screen's body: a centred progress ring while the week loads, a centred text when
// there is no grid to show (a failure, nobody to list), else the grid itself.
class StaffGridBody : public QStackedWidget {
    Q_OBJECT
public:
    StaffGridBody(QWidget* grid, const QString& textName, QWidget* parent);

    QLabel* text() const { return text_; }
    bool isLoading() const { return currentWidget() == loading_; }
    void showLoading();
    void showText(const QString& text);
    void showGrid();

private:
    QWidget* loading_ = nullptr;
    QWidget* textPage_ = nullptr;
    QLabel* text_ = nullptr;
    QWidget* grid_ = nullptr;
};

} // namespace ravelin::staff
