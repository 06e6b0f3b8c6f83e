#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

// Bank statement files as the shop's banks export them, for the tests that read them.
namespace ravelin::test {

// A Lloyds business export of `lines` lines from 1 April 2025, newest first, in separate
// debit and credit columns with its balances, the sort code written "'30-94-57"; one
// description holds a comma.
inline QByteArray lloydsStatementFile(int lines = 45)
{
    QStringList rows;
    double balance = 5000;
    for (int i = 0; i < lines; ++i) {
        const QDate day = QDate(2025, 4, 1).addDays(i * 2 / 3);
        const double amount = i % 4 == 0 ? 300.0 + i : -(10.0 + i);
        balance += amount;
        const QString description = i == 1 ? QStringLiteral("\"BRITISH GAS, ENERGY\"")
            : amount < 0                   ? QStringLiteral("CARD PAYMENT CAFE %1").arg(i)
                                           : QStringLiteral("SHOPIFY PAYMENTS %1").arg(i);
        rows.prepend(QStringLiteral("%1,%2,'30-94-57,12345678,%3,%4,%5,%6\r\n")
                         .arg(day.toString(QStringLiteral("dd/MM/yyyy")), amount < 0 ? "DEB" : "FPI", description,
                             amount < 0 ? QString::number(-amount, 'f', 2) : QString(),
                             amount < 0 ? QString() : QString::number(amount, 'f', 2), QString::number(balance, 'f', 2)));
    }
    return (QStringLiteral("Transaction Date,Transaction Type,Sort Code,Account Number,Transaction Description,"
                           "Debit Amount,Credit Amount,Balance\r\n")
        + rows.join(QString()))
        .toUtf8();
}

inline const QByteArray kNatWestStatementFile
    = "Date,Type,Description,Value,Balance,Account Name,Account Number\n"
      "01 Mar 2024,BAC,\"'KESTREL SPIRITS , FP 01/03/24 1234\",1500.00,2500.00,'KESTREL SPIRITS LTD,'123456-12345678\n"
      "04 Mar 2024,D/D,\"'BT GROUP PLC\",-45.99,2454.01,'KESTREL SPIRITS LTD,'123456-12345678\n";

inline const QByteArray kMonzoStatementFile
    = "Transaction ID,Date,Time,Type,Name,Emoji,Category,Amount,Currency,Local amount,Local currency,"
      "Notes and #tags,Address,Receipt,Description,Category split,Money Out,Money In\n"
      "tx_0001,05/03/2024,08:14:02,Card payment,Pret A Manger,,Eating out,-3.50,GBP,-3.50,GBP,,,,PRET A MANGER "
      "LONDON,,-3.50,\n"
      "tx_0002,06/03/2024,12:00:00,Faster payment,Kestrel,,Income,40.00,GBP,40.00,GBP,,,,KESTREL,,,40.00\n";

// Its amount column has a name no guess finds.
inline const QByteArray kStarlingStatementFile
    = "Date,Counter Party,Reference,Type,Amount (GBP),Balance (GBP),Spending Category,Notes\n"
      "05/03/2024,Tesco,TESCO STORES 2231,CARD,-12.34,487.66,GROCERIES,\n"
      "06/03/2024,Kestrel Spirits,INV 1001,FASTER PAYMENT,100.00,587.66,INCOME,\n";

// OFX 1 (SGML) with three usable blocks and two that are not, and a ledger balance.
inline const QByteArray kOfxStatementFile
    = "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\n"
      "CHARSET:1252\r\nCOMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n"
      "<OFX>\r\n<SIGNONMSGSRSV1><SONRS><STATUS><CODE>0<SEVERITY>INFO</STATUS>"
      "<DTSERVER>20240312120000<LANGUAGE>ENG</SONRS></SIGNONMSGSRSV1>\r\n"
      "<BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STMTRS><CURDEF>GBP\r\n"
      "<BANKACCTFROM><BANKID>309950<ACCTID>12345678<ACCTTYPE>CHECKING</BANKACCTFROM>\r\n"
      "<BANKTRANLIST><DTSTART>20240301<DTEND>20240312\r\n"
      "<STMTTRN>\r\n<TRNTYPE>DEBIT\r\n<DTPOSTED>20240305120000[0:GMT]\r\n<TRNAMT>-12.50\r\n"
      "<FITID>202403050001\r\n<NAME>TESCO\r\n<MEMO>TESCO STORES 2231\r\n</STMTTRN>\r\n"
      "<STMTTRN><TRNTYPE>CREDIT<DTAVAIL>20240306<TRNAMT>+1200.00<FITID>202403060001"
      "<NAME>M&amp;S BANK &lt;REFUND&gt;</STMTTRN>\r\n"
      "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240307<FITID>202403070001<NAME>NO AMOUNT</STMTTRN>\r\n"
      "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240308<TRNAMT>-9.99<MEMO>SPOTIFY</STMTTRN>\r\n"
      "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240231<TRNAMT>-1.00<NAME>NO SUCH DAY</STMTTRN>\r\n"
      "</BANKTRANLIST>\r\n"
      "<AVAILBAL><BALAMT>1500.00<DTASOF>20240312</AVAILBAL>\r\n"
      "<LEDGERBAL><BALAMT>934.20<DTASOF>20240312</LEDGERBAL>\r\n"
      "</STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\r\n";

// The same statement as a Quicken file: OFX with Intuit's sign-on fields.
inline QByteArray qfxStatementFile()
{
    QByteArray qfx = kOfxStatementFile;
    qfx.replace("<SONRS>", "<SONRS><INTU.BID>01234<INTU.USERID>kestrel");
    return qfx;
}

} // namespace ravelin::test
