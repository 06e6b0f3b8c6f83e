#pragma once

#include <QString>

#include <QStringView>

#include <initializer_list>
#include <vector>

namespace ravelin {

struct ProductVariant;
struct ShopifyProduct;

// The product title, with " — " and the variant title unless that is "Default Title".
QString stockVariantTitle(const ShopifyProduct& product, const ProductVariant& variant);

// Why a write for a variant the online store no longer has did not happen.
QString stockVariantGoneText();

// The same double QString::toDouble gives (and `ok` the same), worked out at once for the
// usual price text ("24.99": digits and at most one point, 15 digits or fewer).
double reportDecimal(const QString& text, bool* ok);

// Titles to sort by, in the order of QString::compare(…, Qt::CaseInsensitive): each
// title's case-folded code units are written once into one buffer shared by all, its
// first four also held in one number, so that most comparisons in a sort are of two
// numbers and the rest of two runs of folded units, with no key made for each title.
class FoldedTitles {
public:
    void reserve(qsizetype titles, qsizetype units);
    // Folds the title in; gives its index, the count of titles added before it.
    int add(QStringView title) { return add({title}); }
    // Folds in the title the parts make one after another, with none of them joined.
    int add(std::initializer_list<QStringView> parts);
    int compare(int a, int b) const
    {
        const Span& x = spans_[size_t(a)];
        const Span& y = spans_[size_t(b)];
        if (x.prefix != y.prefix)
            return x.prefix < y.prefix ? -1 : 1;
        return QStringView(units_.data() + x.from, x.size).compare(QStringView(units_.data() + y.from, y.size));
    }

private:
    void foldIn(QStringView text);

    struct Span {
        quint64 prefix = 0;
        qsizetype from = 0;
        qsizetype size = 0;
    };
    std::vector<char16_t> units_;
    std::vector<Span> spans_;
};

// Folds in the title stockVariantTitle gives, without joining it.
int addStockVariantTitle(FoldedTitles& titles, const ShopifyProduct& product, const ProductVariant& variant);

} // namespace ravelin
