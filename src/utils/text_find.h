#pragma once

#include <QStringView>

#include <vector>

namespace ravelin {

// Where `query` next stands in `text` at or after `from`, or -1: the same answer as
// QStringView::indexOf, found faster along long texts by comparing the query's first and
// last units at eight or sixteen places at a time.
qsizetype findText(QStringView text, QStringView query, qsizetype from = 0);

// Sets marks[r] for each row r of a joined text one of whose fields holds `query`,
// leaving the others as they are. Row r is text[starts[r], starts[r + 1]): its fields,
// each followed by a line break; `starts` ends with the text's size and `marks` holds one
// place a row. A query without a line break is found in the whole text at once (no match
// can run from one field into the next); one holding a line break is looked for in each
// field alone. The query is not empty.
void markRowsHolding(QStringView text, const std::vector<qsizetype>& starts, QStringView query, std::vector<char>& marks);

} // namespace ravelin
