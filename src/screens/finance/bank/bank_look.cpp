/*
 * Gives the bank's sheets and dialogs their common formatting and small widgets. Amounts go
 * through pence before they become text, and the date functions that take a moment end in the one
 * that takes a day, so the language of month names is settled in one place. The widget helpers
 * either build a child for the given parent or restyle a label in place.
 */
#include "screens/finance/bank/bank_look.h"

#include "design/widgets/material_icon.h"
#include "utils/money_text.h"
#include "utils/pence.h"
#include "widgets/plain_label.h"

#include <QDateTime>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace ravelin::payables {

QString bankMoney(double pounds) { return money::grouped(pence::fromPounds(pounds)); }

QString bankDate(const QDate& day, const QString& pattern)
{
    // The locale is fixed, so month names stay English whatever language the system uses.
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(day, pattern);
}

// Converts to local time before dropping the clock: 23:30 UTC on 30 June is 1 July where the clock
// is an hour ahead.
QString bankDate(const QDateTime& at, const QString& pattern) { return bankDate(at.toLocalTime().date(), pattern); }

QString bankPeriod(const QDateTime& start, const QDateTime& end, const QString& pattern)
{
    return bankDate(start, pattern) + QStringLiteral(" \u2013 ") + bankDate(end, pattern);
}

QLabel* bankMutedLabel(const QString& text, QWidget* parent)
{
    QLabel* label = ui::plainLabel(text, parent);
    label->setWordWrap(false);
    // A palette role and not a fixed colour, so the text follows a change of theme.
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

void setSemiBold(QLabel* label)
{
    QFont font = label->font();
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
}

void setBold(QLabel* label)
{
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
}

QFrame* bankDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

void sizeAsSheet(QDialog* sheet, QWidget* parent)
{
    // Without a parent there is no window to measure, and the sheet keeps its default size.
    QWidget* window = parent ? parent->window() : nullptr;
    if (!window)
        return;
    const int height = window->height();
    sheet->setMinimumHeight(height * 40 / 100);
    sheet->setMaximumHeight(std::max(height * 90 / 100, height * 40 / 100));
    // For a window 900 wide and 800 high the sheet opens at 600 by 480 and may be 320 to 720 high.
    // A window 600 wide would give 400, so the floor of 420 applies.
    sheet->resize(std::max(420, window->width() * 2 / 3), height * 60 / 100);
}

QScrollArea* scrollingBody(QWidget* parent, QWidget*& body, QVBoxLayout*& column)
{
    auto* scroll = new QScrollArea(parent);
    // Lets the scroll area resize the body to its own width and to the height of its contents as
    // rows are added.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    body = new QWidget(scroll);
    column = new QVBoxLayout(body);
    scroll->setWidget(body);
    return scroll;
}

QLabel* bankIcon(const QString& name, const QColor& colour, QWidget* parent, int size)
{
    auto* icon = new QLabel(parent);
    // The label is named after its icon, so it can be found by that name.
    icon->setObjectName(name);
    icon->setPixmap(ui::materialPixmap(name, size, colour));
    return icon;
}

} // namespace ravelin::payables
