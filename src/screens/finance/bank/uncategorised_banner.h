#pragma once

#include <QFrame>

#include <qcoro/qcorotask.h>

#include <functional>

class QLabel;

namespace ravelin::ui {
class BusyButton;
}

namespace ravelin::payables {

// "N transactions uncategorised — tap a row to categorise", with "Re-apply Rules", which
// runs the owner's action ("Applying…" meanwhile) and tells how many lines it
// categorised. A failure of the action is reported over the window.
class UncategorisedBanner : public QFrame {
    Q_OBJECT
public:
    using Reapply = std::function<QCoro::Task<int>()>;

    UncategorisedBanner(int count, Reapply reapply, QWidget* parent = nullptr);

    void setCount(int count);
    QLabel* text() const { return text_; }
    ui::BusyButton* reapplyButton() const { return reapply_; }
    // What a re-apply that categorised that many lines says.
    static QString outcomeText(int categorised);

private:
    QCoro::Task<> run();

    Reapply action_;
    QLabel* text_ = nullptr;
    ui::BusyButton* reapply_ = nullptr;
};

} // namespace ravelin::payables
