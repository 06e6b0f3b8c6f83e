#pragma once

#include "models/online_store/catalogue.h"
#include "models/stock/stock_take_item.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <qcoro/qcorotask.h>

class QDialog;
class QWidget;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::stock_take {


// What a code read while counting does: the item of the page's session it stands for is
// counted on through the acknowledgement sheet, typed in for each of its product's
// variants (manual quantities), or, when another device counted it, set again after a
// question; in a cycle count a code of a catalogue variant not in the session adds it,
// counted once.
//
// Codes are handled one after another in the order read: one that arrives while a
// dialog of the page is open (the acknowledgement sheet among them) never answers it,
// and waits until the person has closed it. A count goes only into the page's own
// session: when the engine holds another by the time a dialog is answered, nothing is
// counted and the page says so.
class ScanHandling : public QObject {
    Q_OBJECT
public:
    // The page shows the dialogs and messages; refocus gives its capture field the
    // focus back.
    ScanHandling(state::ProviderContainer& container, QString sessionId, QWidget* page, std::function<void()> refocus);

    static inline const QString kNotOpenHere = QStringLiteral("Not counted: this session is not open here \u2014 Reopen it to count.");

    void handleScan(const QString& code);
    // Runs a dialog of the page; codes read meanwhile wait for it.
    QCoro::Task<int> runDialog(QDialog* dialog);

private:
    // One code being handled or one dialog open: later codes wait until it ends.
    class Turn {
    public:
        explicit Turn(ScanHandling* handling);
        ~Turn();

    private:
        QPointer<ScanHandling> handling_;
    };

    void next();
    QCoro::Task<> handle(QString code);
    QCoro::Task<> acknowledge(StockTakeItem item);
    QCoro::Task<> selectVariants(QList<StockTakeItem> items);
    QCoro::Task<> resolveConflict(StockTakeItem item);
    QCoro::Task<> cycleCountScan(QString code);
    void reject(const QString& message);
    // True when the engine holds the page's session; otherwise the page says nothing
    // was counted.
    bool stillHeld();

    state::ProviderContainer& container_;
    QString sessionId_;
    QPointer<QWidget> page_;
    std::function<void()> refocus_;
    int busy_ = 0; // codes being handled and dialogs open
    QStringList waiting_;
    bool manualQuantities_ = false;
    bool beepOff_ = false;
    Catalogue catalogue_;
};

} // namespace ravelin::stock_take
