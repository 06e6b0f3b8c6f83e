#pragma once

#include <QDialog>

class QVBoxLayout;

namespace ravelin::purchasing {

// A modal sheet over the lower part of its parent's window, opened at a share of the
// window's height; the handle at its top edge drags it between the least and the most
// share given.
class PurchaseSheet : public QDialog {
    Q_OBJECT
public:
    PurchaseSheet(double openShare, double leastShare, double mostShare, QWidget* parent);

    double heightShare() const { return share_; }
    // The height as a share of the window's, held within the least and most shares.
    void setHeightShare(double share);

protected:
    // The sheet's column, below the handle.
    QVBoxLayout* column() const { return column_; }
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void place();

    double leastShare_;
    double mostShare_;
    double share_;
    int dragFrom_ = -1;
    QWidget* handle_ = nullptr;
    QVBoxLayout* column_ = nullptr;
};

} // namespace ravelin::purchasing
