#include "screens/suppliers/section_field.h"

#include "widgets/form_field.h"

#include <QLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace ravelin::suppliers {

namespace {

Qt::InputMethodHints hintsOf(FieldKeyboard keyboard)
{
    switch (keyboard) {
    case FieldKeyboard::text:
        return Qt::ImhNone;
    case FieldKeyboard::phone:
        return Qt::ImhDialableCharactersOnly;
    case FieldKeyboard::email:
        return Qt::ImhEmailCharactersOnly;
    case FieldKeyboard::number:
        return Qt::ImhDigitsOnly;
    case FieldKeyboard::decimal:
        return Qt::ImhFormattedNumbersOnly;
    case FieldKeyboard::url:
        return Qt::ImhUrlCharactersOnly;
    }
    return Qt::ImhNone;
}

} // namespace

ui::FormField* sectionField(const QString& label, QWidget* parent, FieldKeyboard keyboard, bool digitsOnly)
{
    auto* field = new ui::FormField(label, ui::FormField::Echo::Normal, parent);
    field->layout()->setContentsMargins(0, 0, 0, 6);
    QLineEdit* edit = field->edit();
    edit->setInputMethodHints(hintsOf(keyboard));
    if (digitsOnly)
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), edit));
    return field;
}

} // namespace ravelin::suppliers
