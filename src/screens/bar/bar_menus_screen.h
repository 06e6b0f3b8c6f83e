#pragma once

#include <QWidget>

#include <qcoro/qcorotask.h>

class QButtonGroup;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::bar {

// "Bar Menus": a preview of the printed menus as bar stock makes them, one menu at a
// time, printed or saved as a PDF of the chosen paper size; the types no section takes
// are counted in a banner, and "Categorise types" places them.
class BarMenusScreen : public QWidget {
    Q_OBJECT
public:
    explicit BarMenusScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    // The menu shown: the chosen index held to the menus there are.
    int selectedMenu() const;
    void selectMenu(int index);
    bool isBusy() const { return busy_; }

    QWidget* menuSelector() const { return selector_; }
    QPushButton* printButton() const { return print_; }
    QPushButton* pdfButton() const { return pdf_; }
    QToolButton* categoriseButton() const { return categorise_; }
    QLabel* banner() const { return banner_; }
    QWidget* preview() const { return preview_; }

    // "3 product types (7 items) not on a menu yet — tap "Categorise types" to place them."
    static QString unassignedText(int types, int items);

    // Builds the selected menu's PDF and prints it or saves and opens it.
    QCoro::Task<> makePdf(bool print);
    void openCategorise();

private:
    void redraw();
    void redrawPreview();

    state::ProviderContainer& container_;
    int selected_ = 0;
    bool busy_ = false;
    QToolButton* categorise_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QWidget* selector_ = nullptr;
    QButtonGroup* segments_ = nullptr;
    QPushButton* print_ = nullptr;
    QPushButton* pdf_ = nullptr;
    QLabel* banner_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QLabel* noMenus_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* preview_ = nullptr;
};

} // namespace ravelin::bar
