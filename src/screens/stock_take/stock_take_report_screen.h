#pragma once

#include "providers/stock/stock_take_active_state.h"
#include "services/stock/stock_take_reconciliation.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QLabel;
class QListView;
class QPushButton;
class QVBoxLayout;

namespace ravelin::state {
class ProviderContainer;
}
namespace ravelin::ui {
class BusyButton;
}

namespace ravelin::stock_take {

class SessionPages;
class ReportItemModel;

// One session against the online store's stock: the counts by class, its inventory
// summary, every counted item with its difference, and the two steps that make counts
// into corrections: reconcile (the sales since counting taken off, reviewed) and apply.
// Also closes the session (offering to zero uncounted items) and exports its PDF. The
// selection and the reconciliation live in memory only.
class StockTakeReportScreen : public QWidget {
    Q_OBJECT
public:
    StockTakeReportScreen(state::ProviderContainer& container, QString sessionId, QWidget* parent = nullptr);

    // The short items over the ready ones, in whole per cent (halves away from zero); 0
    // without ready items.
    static qint64 shortPercent(const StockTakeItems& items);
    // One line of the mail body per applied quantity, in character-code order.
    static QStringList applyLines(const QMap<QString, qint64>& finalQtys, const StockTakeItems& items);

    static inline const QString kApplyNotOpenHere =
        QStringLiteral("Nothing was applied: this session is not open here \u2014 Reopen it and Reconcile again.");
    static inline const QString kZeroNotOpenHere =
        QStringLiteral("Nothing was zeroed: this session is not open here \u2014 Reopen it and close again.");
    static inline const QString kCloseNotOpenHere =
        QStringLiteral("Nothing was closed: this session is not open here \u2014 Reopen it and close again.");
    static inline const QString kReconcileAgain = QStringLiteral(" \u2014 Reconcile again.");

private:
    QWidget* buildReport();
    void redraw();
    void resetSelection();
    void toggle(const QString& variantId);
    void dropReconciliation();
    QCoro::Task<> reconcile();
    // Why applying the reconciliation would be wrong now; none when it may go ahead.
    std::optional<QString> applyRefusal() const;
    QCoro::Task<> apply();
    QCoro::Task<> confirmClose();
    QCoro::Task<> closeAndShowList();
    QCoro::Task<> exportPdf();

    state::ProviderContainer& container_;
    QString sessionId_;
    bool resetWhenHeld_ = false;
    QSet<QString> selection_;
    bool reconciling_ = false;
    bool reconciled_ = false;
    StockTakeReconciliation reconciliation_;
    QMap<QString, qint64> finalQtys_;
    // The reconciled items' counts as they were reconciled.
    QHash<QString, std::optional<qint64>> reconciledCounts_;
    bool bannerDismissed_ = false;

    SessionPages* pages_ = nullptr;
    QWidget* report_ = nullptr;
    QLabel* title_ = nullptr;
    QPushButton* close_ = nullptr;
    QList<QLabel*> cardValues_;
    QVBoxLayout* summarySlot_ = nullptr;
    QWidget* banner_ = nullptr;
    QLabel* bannerText_ = nullptr;
    QWidget* readyLine_ = nullptr;
    QLabel* readyText_ = nullptr;
    QListView* list_ = nullptr;
    ReportItemModel* model_ = nullptr;
    QLabel* applyError_ = nullptr;
    QLabel* selectedText_ = nullptr;
    ui::BusyButton* action_ = nullptr;
};

} // namespace ravelin::stock_take
