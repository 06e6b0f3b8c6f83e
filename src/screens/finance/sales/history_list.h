#pragma once

#include <QScrollArea>

class QVBoxLayout;

namespace ravelin::sales {

// The scrolling list of the sales screens (a tab of the history, the fees page), its
// content made again whole.
class HistoryList : public QScrollArea {
    Q_OBJECT
public:
    explicit HistoryList(QWidget* parent = nullptr);

    // Drops the current content and gives the column of a new one.
    QVBoxLayout* restart();
    // Ends the content with a gap.
    void finish();
    // The list's content, for the tests.
    QWidget* content() const { return widget(); }

private:
    QVBoxLayout* column_ = nullptr;
};

} // namespace ravelin::sales
