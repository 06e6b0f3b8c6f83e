#pragma once

#include "models/stock/transfer_item.h"
#include "screens/restock/picking_list_output.h"

#include <QDateTime>
#include <QDialog>
#include <QList>

#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace ravelin::state {
class ProviderContainer;
}
namespace ravelin::ui {
class BusyButton;
}

namespace ravelin {

class PickingSessionSync;
struct TransferOutcome;
struct TransferState;

namespace restock {

class IntStepper;

// The last step of a restock from storage to the shop, a full-height sheet over the
// restock screen: staff record for each line of the transfer state the stock found in
// storage and the quantity to take, shared live with other devices through the restock
// session, then submit the transfer. It closes accepted once a transfer completed.
class PickingListScreen : public QDialog {
    Q_OBJECT
public:
    explicit PickingListScreen(state::ProviderContainer& container, QWidget* parent = nullptr);
    ~PickingListScreen() override;

    const QDateTime& screenDate() const { return screenDate_; }
    PickingSessionSync* sync() const { return sync_; }
    ui::BusyButton* submitButton() const { return submit_; }
    QLabel* banner() const { return bannerText_; }
    QLabel* errorStrip() const { return error_; }
    IntStepper* foundStepper(int row) const { return rows_.value(row).found; }
    IntStepper* transferStepper(int row) const { return rows_.value(row).transfer; }

    // The button's road: confirmation, submission, report, close.
    QCoro::Task<> submit();
    QCoro::Task<> exportPdf();
    QCoro::Task<> exportCsv();
    QCoro::Task<> print();
    void showHelp();
    // Closing writes figures still waiting to be saved.
    void done(int result) override;

private:
    struct Row {
        QWidget* found_cell = nullptr;
        IntStepper* found = nullptr;
        IntStepper* transfer = nullptr;
    };

    void showState(const TransferState& state);
    void rebuildRows(const TransferState& state);
    void editFound(int index, qint64 found);
    void editTransfer(int index, qint64 quantity);
    void showRemoteChanges(int count);
    QCoro::Task<bool> runSubmission(bool withoutSession);
    // After a move refused for items the shop does not stock: offers to stock them there
    // and submits again; false when declined or when the store would not stock one.
    QCoro::Task<bool> offerToStock(TransferOutcome outcome, bool withoutSession);
    QCoro::Task<> showReport(const TransferOutcome& outcome);
    PickingListDocument document() const;

    state::ProviderContainer& container_;
    const QDateTime screenDate_;
    PickingSessionSync* sync_ = nullptr;
    QWidget* bannerRow_ = nullptr;
    QLabel* bannerText_ = nullptr;
    QLabel* from_ = nullptr;
    QLabel* to_ = nullptr;
    QLabel* error_ = nullptr;
    QVBoxLayout* lines_ = nullptr;
    QList<Row> rows_;
    QStringList rowVariants_;
    ui::BusyButton* submit_ = nullptr;
    // The items stocked at the shop by this screen so that they could be moved there.
    QList<TransferItem> stockedAtShop_;
};

} // namespace restock
} // namespace ravelin
