#pragma once

#include "models/operation_entry.h"

#include <QList>
#include <QString>
#include <QWidget>

class QLabel;

namespace ravelin::finance_stock {

// The line above a finance stock screen naming the oldest of its unfinished operations,
// with "Finish" and "Give up…" (asked first) for it; hidden while none is open.
class UnfinishedBanner : public QWidget {
    Q_OBJECT
public:
    UnfinishedBanner(const QString& giveUpTitle, const QString& giveUpText, QWidget* parent);

    void showOpen(const QList<OperationEntry>& open);
    QLabel* text() const { return text_; }

signals:
    void finishPressed();
    void giveUpConfirmed();

private:
    QLabel* text_ = nullptr;
};

} // namespace ravelin::finance_stock
