#pragma once

#include <QIcon>
#include <QPushButton>
#include <QTimer>

namespace ravelin::ui {

// A button that, while busy, shows a small turning ring in place of its text and icon
// and cannot be pressed.
class BusyButton : public QPushButton {
    Q_OBJECT
public:
    explicit BusyButton(const QString& text, QWidget* parent = nullptr);

    void setBusy(bool busy);
    // The text shown while not busy.
    void setLabel(const QString& text);
    bool isBusy() const { return busy_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString label_;
    QIcon icon_;
    bool busy_ = false;
    int angle_ = 0;
    QTimer spin_;
};

} // namespace ravelin::ui
