#pragma once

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
