// The statement import sheet on a Lloyds export of 50,000 rows (about 5 MB), on the
// embedded store: from opening the sheet to its mapping phase, beside reading the file
// alone (its bytes, their text and its CSV rows); and from "Continue →" to the preview,
// beside reading the rows with the mapping alone. Goals: each at most 1.5× its floor, and
// the UI thread never held more than 50 ms at a time meanwhile. Medians of the rounds,
// each measured in turn with its floors. Figures are reported, never enforced.
#include "bench_device.h"
#include "bench_figures.h"
#include "platform/box_store.h"
#include "providers/operation_journal.h"
#include "screens/finance/bank/statement_import_sheet.h"
#include "screens/finance/bank/statement_mapping_body.h"
#include "state/provider_container.h"
#include "support/bank_statement_files.h"
#include "support/event_loop_gaps.h"
#include "support/wait.h"
#include "utils/payables/statement_columns.h"
#include "utils/payables/statement_file.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace ravelin;

namespace {

constexpr int kRows = 50'000;
constexpr int kRounds = 5;
constexpr int kWaitMs = 120'000;
const QString kBenchStore = QStringLiteral("bench_store");

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir home;
    platform::BoxStore boxes;
    boxes.init(home.path());
    test::await(boxes.open(OperationJournal::kBox));
    state::ProviderContainer container(bench::signedInDevice(home, boxes, kBenchStore));
    const QByteArray bytes = test::lloydsStatementFile(kRows);
    const QString path = home.filePath(QStringLiteral("lloyds.csv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return 1;
    file.close();
    std::printf("statement: %d rows, %.1f MB\n", kRows, double(bytes.size()) / 1e6);

    QWidget window;
    window.resize(1000, 800);
    window.show();
    std::vector<double> opened, openFloor, previewed, previewFloor, openGaps, previewGaps;
    qint64 sink = 0;
    for (int r = 0; r < kRounds; ++r) {
        auto sheet = std::make_unique<payables::StatementImportSheet>(container, path, &window);
        sheet->show();
        test::EventLoopGaps gap;
        gap.start();
        opened.push_back(bench::timedMs([&] { test::await(sheet->load(), kWaitMs); }));
        gap.stop();
        openGaps.push_back(gap.longestMs());
        if (sheet->phase() != payables::ImportPhase::mapping) {
            std::printf("the sheet did not reach the mapping: %s\n", qPrintable(sheet->error().value_or(QString())));
            return 1;
        }
        openFloor.push_back(bench::timedMs([&] { sink += readStatementFile(path).rows.size(); }));

        test::EventLoopGaps previewGap;
        previewGap.start();
        previewed.push_back(bench::timedMs([&] { test::await(sheet->finishMapping(), kWaitMs); }));
        previewGap.stop();
        previewGaps.push_back(previewGap.longestMs());
        if (sheet->phase() != payables::ImportPhase::preview || sheet->preview()->lines.size() != kRows) {
            std::printf("the sheet did not preview %d lines\n", kRows);
            return 1;
        }
        const StatementFile read = readStatementFile(path);
        const CsvColumnMapping mapping = sheet->mappingBody()->columns().forReading();
        previewFloor.push_back(bench::timedMs([&] { sink += parseRowsWithMapping(read.headers, mapping, read.rows).transactions.size(); }));
    }
    bench::reportRatio("open to the mapping phase", opened, openFloor, 1.5);
    std::printf("%-44s %9.2f ms (goal ≤ 50 ms)\n", "  longest UI gap", *std::max_element(openGaps.begin(), openGaps.end()));
    bench::reportRatio("\"Continue →\" to the preview", previewed, previewFloor, 1.5);
    std::printf("%-44s %9.2f ms (goal ≤ 50 ms)\n", "  longest UI gap", *std::max_element(previewGaps.begin(), previewGaps.end()));
    bench::keep(sink);
    return 0;
}
