#pragma once

#include <QByteArray>

#include <qcoro/qcorotask.h>

class QPrinter;
class QWidget;

namespace ravelin::ui {

// Opens the system print dialog for the PDF, named as the file it is saved under (its
// job, and the file a print to file proposes: "receipt_1001.pdf"), with A4 and 2 cm
// margins proposed, and prints its pages unchanged on whatever paper is chosen.
// Completes when the dialog has closed (also when its parent went first); whether the
// user printed or cancelled is not reported. A document that cannot be read or printed
// is a ravelin::Error.
QCoro::Task<> printPdf(QByteArray bytes, QWidget* parent, QString fileName);

// The print job's name for a document's file name: the name without ".pdf".
QString printJobName(const QString& fileName);

// Draws each page of the PDF onto the printer's paper, scaled to fit and centred, as
// the PDF's own pictures: nothing is laid out again.
void printPdfPages(const QByteArray& bytes, QPrinter& printer);

} // namespace ravelin::ui
