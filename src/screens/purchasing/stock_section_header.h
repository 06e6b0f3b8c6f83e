#pragma once

#include <QWidget>

class QLabel;

namespace ravelin::purchasing {

// A section's title in small bold letters of the primary colour, slightly spaced, with
// one control at the right end of the same row.
class StockSectionHeader : public QWidget {
    Q_OBJECT
public:
    StockSectionHeader(const QString& title, QWidget* trailing, QWidget* parent = nullptr);

    QLabel* titleText() const { return title_; }

private:
    QLabel* title_ = nullptr;
};

} // namespace ravelin::purchasing
