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

    // Starts a new content and gives its column; the current one stays until finish().
    QVBoxLayout* restart();
    // Puts the new content in place of the old, ended with a gap and the rest of the
    // height when asked. Set whole, its widgets show with it.
    void finish(bool gap = true);
    // The content being built, or the one shown once finished.
    QWidget* content() const { return host_; }

private:
    QWidget* host_ = nullptr;
    QVBoxLayout* column_ = nullptr;
};

} // namespace ravelin::sales
