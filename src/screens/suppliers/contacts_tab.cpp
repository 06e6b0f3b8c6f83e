#include "screens/suppliers/contacts_tab.h"

#include "screens/suppliers/section_card.h"
#include "screens/suppliers/section_field.h"
#include "widgets/form_field.h"

#include <QVBoxLayout>

namespace ravelin::suppliers {

namespace {

const QString kFirstTitle = QStringLiteral("Brand Ambassador (BA)");
const QString kServiceTitle = QStringLiteral("Company Contact");

SectionCard* contactCard(const QString& title, const QString& icon, QLineEdit*& name, QLineEdit*& phone,
    QLineEdit*& email, QWidget* parent)
{
    auto* card = new SectionCard(title, icon, parent);
    const auto add = [card](const QString& label, FieldKeyboard keyboard) {
        ui::FormField* field = sectionField(label, card, keyboard);
        card->addChild(field);
        return field->edit();
    };
    name = add(QStringLiteral("Name"), FieldKeyboard::text);
    phone = add(QStringLiteral("Phone"), FieldKeyboard::phone);
    email = add(QStringLiteral("Email"), FieldKeyboard::email);
    return card;
}

} // namespace

ContactsTab::ContactsTab(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("contactsTab"));
    auto* column = new QVBoxLayout(this);
    first_ = contactCard(kFirstTitle, QStringLiteral("person"), fields_.firstName, fields_.firstPhone,
        fields_.firstEmail, this);
    column->addWidget(first_);
    orders_ = contactCard(QStringLiteral("Orders Contact"), QStringLiteral("shopping_bag"), fields_.ordersName,
        fields_.ordersPhone, fields_.ordersEmail, this);
    column->addWidget(orders_);
    column->addStretch(1);
}

void ContactsTab::setService(bool service)
{
    first_->setTitle(service ? kServiceTitle : kFirstTitle);
    orders_->setVisible(!service);
}

QStringList ContactsTab::cardTitles() const
{
    QStringList titles;
    for (const SectionCard* card : {first_, orders_}) {
        if (card->isVisibleTo(this))
            titles << card->title();
    }
    return titles;
}

} // namespace ravelin::suppliers
