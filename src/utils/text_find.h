#pragma once

#include <QStringView>

#include <vector>

namespace ravelin {

// Where `query` next stands in `text` at or after `from`, or -1: the same answer as
// QStringView::indexOf, found faster along long texts by comparing the query's first and
// last units at eight or sixteen places at a time.
qsizetype findText(QStringView text, QStringView query, qsizetype from = 0);

// Sets marks[r] for each row r of a joined text that holds `query`, leaving the others
// as they are. Row r is text[starts[r], starts[r + 1]), `starts` ending with the text's
// size and `marks` holding one place a row. Each row ends in a separator the query does
// not hold, so that no match spans two rows; the query is not empty.
void markRowsHolding(QStringView text, const std::vector<qsizetype>& starts, QStringView query, std::vector<char>& marks);

} // namespace ravelin
