// The AI invoice reader's salvage and the invoice import draft, each beside the plain
// work on the same input: an answer of 300 line objects cut off near the 16,000-token
// limit through recoverInvoiceJson beside QJsonDocument reading the same text made whole
// (goal: at most 3×); and a draft of 300 lines with their reviews and a 2 MiB PDF saved
// through the draft store until it is on disk beside writing the same map as JSON (the
// PDF in base64) to a file and committing it (goal: at most 1.5×). The UI thread's part
// of a save (building the map and handing it over) is shown beside the whole, and a
// save of the same PDF again beside the first.
// Medians of 11 rounds, each timed in turn with its floor so that a busy machine slows
// both alike.
#include "bench_figures.h"
#include "models/purchasing/invoice_import_draft.h"
#include "platform/box_store.h"
#include "providers/purchasing/invoice_import_draft_store.h"
#include "services/suppliers/invoice_reader.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

using namespace ravelin;

namespace {

constexpr int kLines = 300;
constexpr int kRounds = 11;
constexpr int kSalvagesPerRound = 20;
constexpr qsizetype kPdfBytes = 2 * 1024 * 1024;

double median(std::vector<double> samples) { return bench::percentile(std::move(samples), 0.5); }

void report(const char* what, const std::vector<double>& measured, const std::vector<double>& floor, double goal)
{
    const double ratio = median(measured) / std::max(median(floor), 1e-6);
    std::printf("%-40s %8.2f ms, floor %8.2f ms (%.2f×, goal ≤ %.1f×)\n", what, median(measured), median(floor), ratio, goal);
}

QString lineObject(int i)
{
    return QStringLiteral(R"({"code":"GT%1","name":"Glen Test %1 Year Old Single Malt Scotch Whisky 6x70cl","qty":%2,)"
                          R"("unitOfIssue":"Cases","casePrice":%3.50,"packSize":6,"unitSize":"70cl","abv":46})")
        .arg(i, 5, 10, QChar(u'0'))
        .arg(1 + i % 4)
        .arg(100 + i % 900);
}

// The answer as the service gives it when the token limit cuts it part-way through its
// last line object, and the same text made whole.
std::pair<QString, QString> answers()
{
    QString text = QStringLiteral("```json\n{\"header\":{\"invoiceNumber\":\"INV-2041\",\"invoiceDate\":\"2026-11-03\","
                                  "\"dueDate\":\"2026-12-03\",\"totalGross\":36120.5,\"totalVat\":6020.08,"
                                  "\"totalNet\":30100.42,\"supplierName\":\"Speyside Traders\"},\n\"lines\":[\n");
    for (int i = 0; i < kLines; ++i)
        text += lineObject(i) + QStringLiteral(",\n");
    const QString last = lineObject(kLines);
    const QString cut = text + last.left(last.size() / 2);
    return {cut, text + last + QStringLiteral("]}")};
}

InvoiceImportDraft draftOf300()
{
    InvoiceImportDraft draft;
    draft.supplierId = QStringLiteral("s1");
    draft.savedAt = QStringLiteral("2026-11-03T10:15:00.000");
    draft.fileName = QStringLiteral("INV-2041.pdf");
    draft.hint = QStringLiteral("Prices are per case");
    draft.currentStep = 2;
    draft.extraction.invoiceNumber = QStringLiteral("INV-2041");
    draft.extraction.totalGross = 36120.5;
    for (int i = 0; i < kLines; ++i) {
        const QString name = QStringLiteral("Glen Test %1 Year Old Single Malt Scotch Whisky").arg(i);
        const QString code = QStringLiteral("GT%1").arg(i, 5, 10, QChar(u'0'));
        draft.extraction.lines.append(
            {name, code, 100.5 + i % 900, 1 + i % 4, double(1 + i % 4), QStringLiteral("Cases"), 6, QStringLiteral("70cl"), 46.0});
        draft.lineReviews.insert(QString::number(i) + u'|' + code + u'|' + name.toLower(),
            {true, i % 2 == 0, true, i % 5 == 0 ? std::optional(17.25) : std::nullopt, 32.5, std::nullopt});
        draft.addToCatalogue.insert(name, i % 3 != 0);
        if (i % 10 == 0)
            draft.packOverrides.insert(i, 12);
    }
    draft.savedBy = QStringLiteral("Ada");
    return draft;
}

QByteArray randomPdf()
{
    QByteArray pdf(kPdfBytes, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(pdf.data()), pdf.size() / 4);
    return pdf;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const auto [cut, whole] = answers();
    std::printf("answer: %lld characters, %d whole line objects, cut in the next\n", static_cast<long long>(cut.size()), kLines);

    QTemporaryDir dir;
    platform::BoxStore boxes;
    boxes.init(dir.path());
    test::await(boxes.open(InvoiceImportDraft::kBox));
    InvoiceImportDraftStore store(&boxes);
    const InvoiceImportDraft draft = draftOf300();

    std::vector<double> salvage, salvageFloor, save, saveFloor, uiPart, again;
    qint64 sink = 0;
    for (int r = 0; r < kRounds; ++r) {
        salvage.push_back(bench::timedMs([&] {
            for (int i = 0; i < kSalvagesPerRound; ++i)
                sink += recoverInvoiceJson(cut).lines.size();
        }));
        salvageFloor.push_back(bench::timedMs([&] {
            for (int i = 0; i < kSalvagesPerRound; ++i)
                sink += QJsonDocument::fromJson(whole.mid(whole.indexOf(u'{')).toUtf8()).object().size();
        }));

        const QByteArray pdf = randomPdf();
        double handedOver = 0;
        save.push_back(bench::timedMs([&] {
            handedOver = bench::timedMs([&] { store.save(draft, QStringLiteral("abc"), pdf); });
            test::await(store.written());
        }));
        uiPart.push_back(handedOver);
        again.push_back(bench::timedMs([&] {
            store.save(draft, QStringLiteral("abc"), pdf);
            test::await(store.written());
        }));
        saveFloor.push_back(bench::timedMs([&] {
            QVariantMap map = draft.toMap();
            map.insert(QStringLiteral("pdfBase64"), QString::fromLatin1(pdf.toBase64()));
            QSaveFile file(dir.filePath(QStringLiteral("draft.json")));
            file.open(QIODevice::WriteOnly);
            file.write(QJsonDocument::fromVariant(map).toJson(QJsonDocument::Compact));
            sink += file.commit();
        }));
    }
    report("salvage of the cut-off answer", salvage, salvageFloor, 3);
    report("draft save with a 2 MiB PDF", save, saveFloor, 1.5);
    std::printf("%-40s %8.2f ms on the UI thread of %.2f ms\n", "  of which handing it over", median(uiPart), median(save));
    std::printf("%-40s %8.2f ms (the PDF already on disk)\n", "  the same PDF saved again", median(again));
    std::printf("[%lld]\n", static_cast<long long>(sink % 10));
    return 0;
}
