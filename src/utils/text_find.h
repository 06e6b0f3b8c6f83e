#pragma once

#include <QStringView>

namespace ravelin {

// Where `query` next stands in `text` at or after `from`, or -1: the same answer as
// QStringView::indexOf, found faster along long texts by comparing the query's first and
// last units at eight or sixteen places at a time.
qsizetype findText(QStringView text, QStringView query, qsizetype from = 0);

} // namespace ravelin
