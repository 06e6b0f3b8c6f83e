#pragma once

#include <QList>
#include <QMap>
#include <QString>

namespace ravelin::test {

// One record of a BACS Standard 18 payment file, read by the record tables of the
// payroll's file: its label ("VOL1", "HDR1", "HDR2", "UHL1", "credit", "EOF1", "EOF2",
// "UTL1"), its whole text, and each field's text by name as it stands in its columns.
struct BacsRecord {
    QString label;
    QString text;
    QMap<QString, QString> fields;
};

// The records of a file, split at each CR LF (a file must not end with one). Throws
// std::runtime_error, naming the record, when a record is not as long as its table or
// its label is none of the file's; a record of 100 characters that starts with no label
// is a credit record.
QList<BacsRecord> readBacsFile(const QString& content);

} // namespace ravelin::test
