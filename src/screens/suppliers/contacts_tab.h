#pragma once

#include <QWidget>

class QLineEdit;

namespace ravelin::suppliers {

class SectionCard;

// The supplier's people: the first contact ("Brand Ambassador (BA)", or "Company
// Contact" for a service supplier) and, for a stock supplier, the orders contact, each
// with a name, a phone and an e-mail. The fields belong to the detail screen's form; the
// tab holds nothing else.
class ContactsTab : public QWidget {
    Q_OBJECT
public:
    struct Fields {
        QLineEdit* firstName = nullptr;
        QLineEdit* firstPhone = nullptr;
        QLineEdit* firstEmail = nullptr;
        QLineEdit* ordersName = nullptr;
        QLineEdit* ordersPhone = nullptr;
        QLineEdit* ordersEmail = nullptr;
    };

    explicit ContactsTab(QWidget* parent = nullptr);

    const Fields& fields() const { return fields_; }
    void setService(bool service);
    // The titles of the cards shown, in order.
    QStringList cardTitles() const;

private:
    Fields fields_;
    SectionCard* first_ = nullptr;
    SectionCard* orders_ = nullptr;
};

} // namespace ravelin::suppliers
