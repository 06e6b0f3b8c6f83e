#pragma once

#include "utils/suppliers/price_list_freshness.h"

#include <QDateTime>
#include <QFrame>

#include <optional>

class QLabel;

namespace ravelin::suppliers {

// The small line under the standing's message: "Last imported 1 Jan 2025 · due 1 May
// 2025" ("was due" once stale) while a list has been imported; the note that invoices
// cover only what was bought when only invoice imports exist; else nothing.
QString priceListStandingDetail(const PriceListStanding& standing);

// The material icon of a freshness that shows a banner; none for a current list.
std::optional<QString> priceListStandingIcon(PriceListFreshness freshness);

// How current a supplier's price list is, as a warning-toned banner: an icon by
// freshness beside the standing's message and its detail line. A current list, or no
// standing, shows nothing and takes no space.
class PriceListStandingBanner : public QFrame {
    Q_OBJECT
public:
    explicit PriceListStandingBanner(QWidget* parent = nullptr);

    // Shows the standing as of now.
    void setStanding(const std::optional<PriceListStanding>& standing, const QDateTime& now);

    const QString& iconName() const { return iconName_; }
    QLabel* message() const { return message_; }
    QLabel* detail() const { return detail_; }

private:
    QString iconName_;
    QLabel* icon_ = nullptr;
    QLabel* message_ = nullptr;
    QLabel* detail_ = nullptr;
};

} // namespace ravelin::suppliers
