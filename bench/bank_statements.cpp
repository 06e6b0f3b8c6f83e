// The bank statement readers, the ledger's fingerprints, its import writes and its running
// balances, each beside the plain work on the same input: a Lloyds CSV export of 50,000
// lines split and read with its guessed mapping beside splitting the text into its cells
// (goal: at most 3×), and an OFX file of 50,000 blocks read beside splitting it into lines
// (goal: at most 3×); 50,000 fingerprint ids beside plain SHA-1 of the same keys (goal: at
// most 1.5×); 5,000 new lines upserted into a ledger of 50,000 on the embedded store,
// their existence looked up 30 at a time, beside one batched set of the same lines (goal:
// at most 2.5×); and the running balances of 50,000 lines from their anchor beside a
// prefix sum of their amounts (goal: at most 3×).
// Medians of 7 rounds (3 for the store), each timed in turn with its floor so that a busy
// machine slows both alike.
#include "bench_figures.h"
#include "models/payables/bank_ledger_entry.h"
#include "models/payables/bank_statement.h"
#include "platform/document_store/local_document_store.h"
#include "platform/document_store/write_batch.h"
#include "repositories/payables/firestore_bank_repository.h"
#include "support/wait.h"
#include "utils/export_service/csv_text.h"
#include "utils/payables/bank_balance_anchor.h"
#include "utils/payables/bank_csv_parser.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

using namespace ravelin;
using ravelin::test::await;

namespace {

constexpr int kLines = 50'000;
constexpr int kImported = 5'000;
constexpr int kRounds = 7;
constexpr int kStoreRounds = 3;
const QString kBenchStore = QStringLiteral("bench");

const char* const kPayees[] = {"CARD PAYMENT TO TESCO STORES 2231", "DIRECT DEBIT BRITISH GAS", "FASTER PAYMENT KESTREL WINES",
    "SHOPIFY PAYMENTS UK", "CARD PAYMENT TO POST OFFICE"};

QDate dayOf(int i) { return QDate(2020, 1, 1).addDays(i / 30); }

// Newest first, as Lloyds exports it.
QString lloydsExport()
{
    QString text = QStringLiteral("Transaction Date,Transaction Type,Sort Code,Account Number,Transaction Description,"
                                  "Debit Amount,Credit Amount,Balance\r\n");
    text.reserve(kLines * 100);
    for (int i = kLines - 1; i >= 0; --i) {
        const bool credit = i % 5 == 3;
        const QString amount = QStringLiteral("%1.%2").arg(1 + i % 900).arg(i % 100, 2, 10, QChar(u'0'));
        text += dayOf(i).toString(QStringLiteral("dd/MM/yyyy")) + (credit ? QStringLiteral(",FPI,") : QStringLiteral(",DEB,"))
            + QStringLiteral("'30-99-50,12345678,") + QString::fromLatin1(kPayees[i % 5]) + u' ' + QString::number(i) + u','
            + (credit ? QString() : amount) + u',' + (credit ? amount : QString()) + u',' + QString::number(100000 + i)
            + QStringLiteral(".00\r\n");
    }
    return text;
}

QString ofxFile()
{
    QString text = QStringLiteral("OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nCHARSET:1252\r\n\r\n<OFX><BANKMSGSRSV1>"
                                  "<STMTTRNRS><STMTRS><BANKTRANLIST>\r\n");
    text.reserve(kLines * 160);
    for (int i = 0; i < kLines; ++i) {
        text += QStringLiteral("<STMTTRN>\r\n<TRNTYPE>DEBIT\r\n<DTPOSTED>") + dayOf(i).toString(QStringLiteral("yyyyMMdd"))
            + QStringLiteral("120000[0:GMT]\r\n<TRNAMT>-") + QString::number(1 + i % 900) + QStringLiteral(".50\r\n<FITID>")
            + QString::number(900000 + i) + QStringLiteral("\r\n<NAME>") + QString::fromLatin1(kPayees[i % 5])
            + QStringLiteral("\r\n</STMTTRN>\r\n");
    }
    text += QStringLiteral("</BANKTRANLIST><LEDGERBAL><BALAMT>934.20<DTASOF>20240312</LEDGERBAL></STMTRS></STMTTRNRS>"
                           "</BANKMSGSRSV1></OFX>\r\n");
    return text;
}

// The cells of the text: its lines split at commas, as a reader that knows no quotes and
// reads nothing would.
qsizetype plainCells(const QString& text)
{
    QList<QStringList> rows;
    for (const QString& line : text.split(QStringLiteral("\r\n")))
        rows.append(line.split(u','));
    return rows.size();
}

qsizetype plainLines(const QString& text) { return text.split(u'\n').size(); }

ParsedStatementResult readLloyds(const QString& text)
{
    QList<QStringList> rows = csvToRows(text);
    const QStringList headers = rows.takeFirst();
    return parseRowsWithMapping(headers, autoDetectColumns(headers), rows);
}

void readers()
{
    const QString csv = lloydsExport();
    const QString ofx = ofxFile();
    std::vector<double> csvRead, csvSplit, ofxRead, ofxSplit;
    for (int round = 0; round < kRounds; ++round) {
        csvRead.push_back(bench::timedMs([&] { bench::keep(readLloyds(csv).transactions.size()); }));
        csvSplit.push_back(bench::timedMs([&] { bench::keep(plainCells(csv)); }));
        ofxRead.push_back(bench::timedMs([&] { bench::keep(parseOfxContent(ofx).transactions.size()); }));
        ofxSplit.push_back(bench::timedMs([&] { bench::keep(plainLines(ofx)); }));
    }
    std::printf("%d lines read from CSV, %d from OFX\n", int(readLloyds(csv).transactions.size()),
        int(parseOfxContent(ofx).transactions.size()));
    bench::reportRatio("Lloyds CSV of 50,000 lines", csvRead, csvSplit, 3.0);
    bench::reportRatio("OFX file of 50,000 blocks", ofxRead, ofxSplit, 3.0);
}

void fingerprints(const ParsedStatementResult& parsed)
{
    const QList<BankTransaction>& lines = parsed.transactions;
    // The keys the ids are made of, written out beforehand for the floor.
    QList<QByteArray> keys;
    keys.reserve(lines.size());
    const QByteArray urlNamespace = QByteArray::fromHex("6ba7b8119dad11d180b400c04fd430c8");
    for (const BankTransaction& line : lines) {
        keys.append(urlNamespace
            + (line.date.date().toString(Qt::ISODate) + u'|' + line.description.toLower() + u'|'
                + QString::number(line.amount, 'f', 2) + u'|' + QString::number(*line.balance, 'f', 2))
                  .toUtf8());
    }
    std::vector<double> made, hashed;
    for (int round = 0; round < kRounds; ++round) {
        made.push_back(bench::timedMs([&] {
            for (const BankTransaction& line : lines)
                bench::keep(BankLedgerEntry::fingerprintId(line.date, line.description, line.amount, line.balance));
        }));
        hashed.push_back(bench::timedMs([&] {
            for (const QByteArray& key : keys)
                bench::keep(QCryptographicHash::hash(key, QCryptographicHash::Sha1));
        }));
    }
    bench::reportRatio("50,000 fingerprint ids", made, hashed, 1.5);
}

QList<BankLedgerEntry> ledgerLines(const ParsedStatementResult& parsed, const QString& statementId, int from, int count)
{
    QList<BankLedgerEntry> lines;
    lines.reserve(count);
    for (int i = from; i < from + count; ++i)
        lines.append(BankLedgerEntry::fromTransaction(parsed.transactions[i], statementId, {BankCategory::rent, std::nullopt}));
    return lines;
}

void upserts(const ParsedStatementResult& parsed)
{
    const QList<BankLedgerEntry> held = ledgerLines(parsed, "held", 0, kLines - kImported);
    std::vector<double> upserted, plain;
    for (int round = 0; round < kStoreRounds; ++round) {
        QTemporaryDir dir;
        const auto store = std::make_shared<platform::LocalDocumentStore>(dir.filePath("store.sqlite"));
        const QString ledger = "stores/" + kBenchStore + "/" + FirestoreBankRepository::kLedger + "/";
        // A ledger of 50,000 lines: the 45,000 held and, on the floor's side, the 5,000
        // to come written as one batched set.
        for (qsizetype at = 0; at < held.size(); at += 500) {
            platform::WriteBatch batch;
            for (qsizetype i = at; i < std::min(at + 500, held.size()); ++i)
                batch.set(ledger + held[i].id, held[i].toMap());
            await(store->commit(std::move(batch)), 60'000);
        }
        const QList<BankLedgerEntry> imported = ledgerLines(parsed, "imported", kLines - kImported, kImported);
        FirestoreBankRepository repository(store, kBenchStore);
        QSet<QString> known;
        for (const BankLedgerEntry& line : held)
            known.insert(line.id);
        upserted.push_back(bench::timedMs([&] { await(repository.upsertLedgerEntries(imported, known), 120'000); }));
        plain.push_back(bench::timedMs([&] {
            for (qsizetype at = 0; at < imported.size(); at += 500) {
                platform::WriteBatch batch;
                for (qsizetype i = at; i < std::min(at + 500, imported.size()); ++i)
                    batch.merge(ledger + imported[i].id + QStringLiteral("-plain"), imported[i].toMap());
                await(store->commit(std::move(batch)), 60'000);
            }
        }));
    }
    std::printf("upsert: %d look-ups of at most 30 ids each, within its time\n",
        (kImported + FirestoreBankRepository::kLookupChunk - 1) / FirestoreBankRepository::kLookupChunk);
    bench::reportRatio("5,000 lines into a ledger of 50,000", upserted, plain, 2.5);
}

void balances(const ParsedStatementResult& parsed)
{
    QList<DatedAmount> lines;
    lines.reserve(parsed.transactions.size());
    for (qsizetype i = parsed.transactions.size() - 1; i >= 0; --i)
        lines.append({parsed.transactions[i].date, parsed.transactions[i].amount});
    const BalanceAnchor anchor{*parsed.closingBalance, lines.last().date};
    std::vector<double> anchored, summed;
    for (int round = 0; round < kRounds; ++round) {
        anchored.push_back(bench::timedMs([&] { bench::keep(runningBalancesFromAnchor(lines, anchor).size()); }));
        summed.push_back(bench::timedMs([&] {
            QList<double> sums;
            sums.reserve(lines.size());
            double running = 0;
            for (const DatedAmount& line : lines)
                sums.append(running += line.amount);
            bench::keep(sums.size());
        }));
    }
    bench::reportRatio("running balances of 50,000 lines", anchored, summed, 3.0);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    readers();
    const ParsedStatementResult parsed = readLloyds(lloydsExport());
    fingerprints(parsed);
    balances(parsed);
    upserts(parsed);
    return 0;
}
