#pragma once

#include <QColor>
#include <QString>

class QDate;
class QDialog;
class QDateTime;
class QFrame;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class QWidget;

// What the bank's sheets and dialogs share of their look: money, dates and colours.
namespace ravelin::payables {

inline const QColor kReconciledGreen{0x38, 0x8E, 0x3C}; // green, shade 700
inline const QColor kPayoutTeal{0x00, 0x79, 0x6B}; // teal, shade 700

// The dates of lists ("3 Mar 25") and of figures and tiles ("3 Mar 2025").
inline const QString kBankShortDate = QStringLiteral("d MMM yy");
inline const QString kBankLongDate = QStringLiteral("d MMM yyyy");

// Pounds as money in the en_GB form: "£1,234.56", "-£1,234.56".
QString bankMoney(double pounds);
// The day (of the local calendar) in the pattern with the English month names ("d MMM yy":
// "3 Mar 25").
QString bankDate(const QDate& day, const QString& pattern);
QString bankDate(const QDateTime& at, const QString& pattern);
// A statement's period: its first and last days in the pattern, joined by " – ".
QString bankPeriod(const QDateTime& start, const QDateTime& end, const QString& pattern);

// Plain text in the palette's muted colour.
QLabel* bankMutedLabel(const QString& text, QWidget* parent);
// The label's font made semi-bold, or bold.
void setSemiBold(QLabel* label);
void setBold(QLabel* label);
// A thin line across a card.
QFrame* bankDivider(QWidget* parent);
// Sizes a sheet over the parent's window: opening at 60 % of its height, and dragged (by
// the grip the sheet puts at its foot) between 40 % and 90 % of it.
void sizeAsSheet(QDialog* sheet, QWidget* parent);

// A frameless scrolling area over a body that grows with it: the body and its column.
QScrollArea* scrollingBody(QWidget* parent, QWidget*& body, QVBoxLayout*& column);

// The icon as a label, in the colour.
QLabel* bankIcon(const QString& name, const QColor& colour, QWidget* parent, int size = 20);

} // namespace ravelin::payables
