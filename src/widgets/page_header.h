#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

namespace ravelin::ui {

// The title bar of a page: an optional back arrow, the title and a help button.
class PageHeader : public QWidget {
    Q_OBJECT
public:
    enum class Back { None, Shown };

    PageHeader(const QString& title, Back back, QWidget* parent = nullptr);

    QString title() const;
    void setTitle(const QString& title);
    QToolButton* backButton() const { return back_; }
    QToolButton* helpButton() const { return help_; }
    // Places a widget of the page (an action) in the bar, before the help button.
    void addBarWidget(QWidget* widget);

signals:
    void backClicked();
    void helpClicked();

private:
    QLabel* title_ = nullptr;
    QToolButton* back_ = nullptr;
    QToolButton* help_ = nullptr;
};

} // namespace ravelin::ui
