#pragma once

#include "utils/purchasing/customer_request_list.h"

#include <QAbstractListModel>
#include <QFont>
#include <QHash>
#include <QPixmap>
#include <QSet>
#include <QStyledItemDelegate>

namespace ravelin::purchasing {

// The shown requests, one row a card, with which cards are expanded.
class RequestCardModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    QVariant data(const QModelIndex& index, int role) const override;

    // The requests of the list shown, by their positions in it (the list is shared, not
    // copied). The same ids in the same order change only the rows whose request
    // changed, so the rest keep their place and paint.
    void setShown(const QList<CustomerRequest>& all, QList<int> rows);
    const CustomerRequest& requestAt(int row) const { return all_.at(rows_.at(row)); }
    bool isExpanded(int row) const { return expanded_.contains(requestAt(row).id); }
    void toggleExpanded(int row);
    // A card is busy while an action of its runs: its buttons are greyed and take no
    // press, so the same work is never started twice from one card.
    void setBusy(const QString& requestId, bool busy);
    bool isBusy(int row) const { return busy_.contains(requestAt(row).id); }
    bool isBusyWith(const QString& requestId) const { return busy_.contains(requestId); }
    // The requests shown, in order.
    QList<CustomerRequest> shown() const;

private:
    QList<CustomerRequest> all_;
    QList<int> rows_;
    QSet<QString> expanded_;
    QSet<QString> busy_;
};

// Where the parts of a card lie within its rectangle.
struct RequestCardLayout {
    struct Line {
        QRect rect;
        QString text;
        enum class Kind { title, plain, small, italic, warning, heading, divider } kind = Kind::plain;
    };
    QRect card;
    QRect heading; // a tap here expands or collapses the card
    QRect statusChip;
    QRect preferenceChip; // empty unless the customer prefers a text
    QList<Line> lines;
    QList<QPair<QRect, RequestCardButton>> buttons;
    int height = 0;
};

// Draws a request card: tinted while the customer is owed a call, its heading with the
// status chip, the customer's line, the detail line, the notes, the contact line, the
// buttons and, expanded, the customer's words, the other buttons and the history. A busy
// card shows a progress mark at its heading's end and greyed buttons that take no press.
class RequestCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit RequestCardDelegate(const RequestCardModel& model, QObject* parent = nullptr);

    RequestCardLayout layout(const CustomerRequest& request, bool expanded, const QRect& rect, const QFont& font) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

signals:
    void actionPressed(const QString& requestId, RequestCardAction action);
    void headingPressed(int row);

private:
    const QPixmap& icon(const QString& name, const QColor& colour, int side) const;

    const RequestCardModel& model_;
    mutable QHash<QString, QPixmap> icons_;
};

// The status chip's colour and icon.
QColor requestStatusColour(RequestStatus status);
QString requestStatusIcon(RequestStatus status);

} // namespace ravelin::purchasing
