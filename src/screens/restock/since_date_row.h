#pragma once

#include <QDateTime>
#include <QFrame>

#include <optional>

class QLabel;
class QToolButton;

namespace ravelin::restock {

// From which date sales count for the restock list: the date chosen by hand
// ("overridden"), else the last restock ("last restock"), else "Last 30 days"
// ("default"). A tap on the row asks for another date; while one is chosen by hand, a
// close icon at its end clears it. The online store gives only its last 60 days of
// orders, so an earlier date says so under the row.
class SinceDateRow : public QFrame {
    Q_OBJECT
public:
    static constexpr int kOrderHistoryDays = 60;

    explicit SinceDateRow(QWidget* parent = nullptr);

    void setDates(const std::optional<QDateTime>& lastRestock, const std::optional<QDateTime>& chosen, const QDateTime& now);

    QString dateText() const;
    QString originText() const;
    QToolButton* clearButton() const { return clear_; }
    // Empty while the date lies within the store's order history.
    QString historyNote() const;

signals:
    void tapped();
    void cleared();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* date_ = nullptr;
    QLabel* origin_ = nullptr;
    QLabel* editSign_ = nullptr;
    QToolButton* clear_ = nullptr;
    QLabel* note_ = nullptr;
};

} // namespace ravelin::restock
