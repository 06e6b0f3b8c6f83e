#pragma once

#include <QTimer>
#include <QWidget>

namespace ravelin::ui {

// A small turning ring that says work is under way; it turns only while shown.
class ProgressRing : public QWidget {
    Q_OBJECT
public:
    ProgressRing(int side, const QColor& colour, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor colour_;
    int angle_ = 0;
    QTimer spin_;
};

} // namespace ravelin::ui
