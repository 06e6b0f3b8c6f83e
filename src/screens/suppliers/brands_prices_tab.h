#pragma once

#include "models/suppliers/supplier.h"
#include "utils/suppliers/price_list_freshness.h"

#include <QDateTime>
#include <QList>
#include <QScrollArea>
#include <QStringList>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace ravelin::ui {
class FlowLayout;
}

namespace ravelin::suppliers {

class PriceListStandingBanner;

// The material icon of a price-list file by the text after the last point of its path,
// in any case: a PDF document, a table for a workbook, a grid for CSV, else an
// attachment.
QString priceListFileIcon(const QString& path);

// The supplier detail screen's "Brands & Prices" tab: the brand entry with the brands
// as chips, and the price-list files with the standing banner above them. It holds
// nothing of its own: the screen gives what to show and carries out every action.
class BrandsPricesTab : public QScrollArea {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> addBrand;
        std::function<void(const QString& brand)> removeBrand;
        std::function<void()> attach;
        std::function<void()> import;
        std::function<void(const QString& priceListId)> reimport;
        std::function<void(const QString& path)> openFile;
        std::function<void(const QString& priceListId)> removePriceList;
    };

    BrandsPricesTab(Actions actions, std::function<QDateTime()> clock, QWidget* parent = nullptr);

    // The brands and the price lists being edited.
    void showLists(const QStringList& brands, const QList<PriceListRef>& priceLists);
    // Whether the imports are offered: only once the supplier is stored.
    void setImportable(bool importable);
    // The supplier's price-list standing; none shows no banner.
    void setStanding(const std::optional<PriceListStanding>& standing);

    QLineEdit* brandInput() const { return brandInput_; }
    QPushButton* importButton() const { return import_; }
    QPushButton* attachButton() const { return attach_; }
    PriceListStandingBanner* banner() const { return banner_; }
    // The brand chips' and the price-list rows' holders, in list order.
    QWidget* brandChips() const { return brandChips_; }
    QWidget* priceListRows() const { return priceListRows_; }
    QLabel* noPriceLists() const { return noPriceLists_; }

private:
    void refreshBanner();
    QWidget* priceListRow(const PriceListRef& ref);

    Actions actions_;
    std::function<QDateTime()> clock_;
    bool importable_ = false;
    std::optional<PriceListStanding> standing_;
    QList<PriceListRef> priceLists_;
    QLineEdit* brandInput_ = nullptr;
    QWidget* brandChips_ = nullptr;
    ui::FlowLayout* brandFlow_ = nullptr;
    QPushButton* import_ = nullptr;
    QPushButton* attach_ = nullptr;
    PriceListStandingBanner* banner_ = nullptr;
    QWidget* priceListRows_ = nullptr;
    QVBoxLayout* priceListColumn_ = nullptr;
    QLabel* noPriceLists_ = nullptr;
};

} // namespace ravelin::suppliers
