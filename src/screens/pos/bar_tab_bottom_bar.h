#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace ravelin::pos {

// The foot of the bar tab screen: the tab's total and item count, and "Save Tab",
// "Transfer to POS" and "Take Payment" (the last two only for a tab with lines). Its
// arrangement follows its own width: one row from 560, the total over a row of three
// equal buttons from 420, and below that the total beside the count over the three
// buttons stacked.
class BarTabBottomBar : public QWidget {
    Q_OBJECT
public:
    enum class Arrangement { Row, TotalOverButtons, Stacked };
    static constexpr int kRowFrom = 560;
    static constexpr int kTotalOverButtonsFrom = 420;

    explicit BarTabBottomBar(QWidget* parent = nullptr);

    void setFigures(qint64 totalPence, qint64 items);
    Arrangement arrangement() const { return arrangement_; }
    static Arrangement arrangementFor(int width);

    QLabel* total() const { return total_; }
    QLabel* count() const { return count_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* transferButton() const { return transfer_; }
    QPushButton* payButton() const { return pay_; }

    // "1 item", else the number and " items".
    static QString itemCount(qint64 items);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(Arrangement arrangement);

    Arrangement arrangement_ = Arrangement::Row;
    QLabel* total_ = nullptr;
    QLabel* count_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* transfer_ = nullptr;
    QPushButton* pay_ = nullptr;
};

} // namespace ravelin::pos
