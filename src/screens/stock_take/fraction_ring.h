#pragma once

#include <QWidget>

namespace ravelin::stock_take {

// A ring 48 across showing how much of a session is counted, with the share in whole
// per cent (halves away from zero) in its centre; empty and 0% without items.
class FractionRing : public QWidget {
    Q_OBJECT
public:
    FractionRing(qint64 counted, qint64 total, QColor colour, QWidget* parent = nullptr);

    static QString percentText(qint64 counted, qint64 total);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double fraction_ = 0;
    QString text_;
    QColor colour_;
};

} // namespace ravelin::stock_take
