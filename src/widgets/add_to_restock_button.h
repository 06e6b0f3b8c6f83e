#pragma once

#include "models/restock_origin.h"

#include <QString>
#include <QWidget>

namespace ravelin::ui {

// The toggle that puts one variant on the restock list or takes it off. It shows
// nothing unless the variant is on the list or can be restocked; this build keeps no
// restock list yet, so it stays empty and hidden.
class AddToRestockButton : public QWidget {
    Q_OBJECT
public:
    AddToRestockButton(QString variantId, RestockSource source, RestockReason reason, qint64 quantity, bool quiet,
        QString displayTitle, QWidget* parent = nullptr);

    const QString& variantId() const { return variantId_; }
    RestockSource source() const { return source_; }
    RestockReason reason() const { return reason_; }
    bool quiet() const { return quiet_; }
    qint64 quantity() const { return quantity_; }
    const QString& displayTitle() const { return displayTitle_; }

private:
    QString variantId_;
    RestockSource source_;
    RestockReason reason_;
    qint64 quantity_;
    bool quiet_;
    QString displayTitle_;
};

} // namespace ravelin::ui
