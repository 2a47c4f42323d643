// Export of a call table over a real encrypted database: the delimited file
// byte for byte against a fixture, its option rules, the CSV as Python's csv
// module reads it, the workbook's typed cells as its sheet XML holds them,
// the period, the invalid choices, and exports that end early leave no file.
#include "core/reports/callexport.h"

#include "reportdb.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace velmora::test {
namespace {

using reports::CallExport;
using reports::ExportError;
using reports::ExportFormat;
using reports::ExportOptions;
using reports::ExportTable;

class CallExportTest : public ReportDbTest
{
protected:
    void SetUp() override
    {
        ReportDbTest::SetUp();
        // Every export writes into this folder, so it must exist.
        ASSERT_TRUE(m_out.isValid());
        // Stored out of date order: the file is in date order.
        addLog(QStringLiteral("2024-03-05 14:22:10"), QStringLiteral("102"), QStringLiteral("Greške, \"x\""), 125000,
               true, QStringLiteral("00:01'30"));
        // An empty but not null extension: it is stored as an empty string and comes out as an
        // empty field.
        addLog(QStringLiteral("2024-03-01 08:00:00"), QStringLiteral(""), QStringLiteral("0111234567"), 30000, false,
               QStringLiteral("00:00'45"));
        // Null number and duration, which addLog stores as NULL. The price of 125 units prints as
        // 0.0125, while 30000 units print as 3.
        addLog(QStringLiteral("2024-03-03 09:30:00"), QStringLiteral("101"), QString(), 125, false, QString());
    }

    void addLog(const QString &datum, const QString &lokal, const QString &broj, qint64 cena, bool govornica,
                const QString &trajanje)
    {
        db::Statement q = m_db.prepare(QStringLiteral(
            "INSERT INTO Log (Datum, Lokal, Broj, Cena, Govornica, Trajanje) VALUES (?, ?, ?, ?, ?, ?)"));
        q.bind(1, datum).bind(2, lokal);
        // A null QString binds SQL NULL and an empty one binds an empty string, so callers choose
        // by passing QString() or an empty literal.
        if (broj.isNull())
            q.bindNull(3);
        else
            q.bind(3, broj);
        // The raw stored amount; the tests below read 30000 as 3 and 125000 as 12.5.
        q.bind(4, Money::fromUnits(cena)).bindBool(5, govornica);
        if (trajanje.isNull())
            q.bindNull(6);
        else
            q.bind(6, trajanje);
        q.run();
    }

    static ExportOptions logOptions(ExportFormat format = ExportFormat::Delimited)
    {
        ExportOptions o;
        o.table = ExportTable::Log;
        // The output follows this column order, not the table's, so Lokal comes before Datum.
        o.columns = {QStringLiteral("Lokal"), QStringLiteral("Datum"),     QStringLiteral("Broj"),
                     QStringLiteral("Cena"),  QStringLiteral("Govornica"), QStringLiteral("Trajanje")};
        o.format = format;
        return o;
    }

    // Runs a whole export; returns the file's bytes.
    QByteArray exportBytes(const ExportOptions &o, const QString &name = QStringLiteral("out.txt"))
    {
        CallExport e(m_db, o);
        EXPECT_TRUE(e.open());
        e.begin(m_out.filePath(name));
        // finish follows begin with no step between, so it must write every row itself; the bytes
        // returned are the whole file.
        e.finish();
        return readFile(m_out.filePath(name));
    }

    // Hidden files are listed as well, so a leftover temporary file beside a target is counted.
    QStringList outFiles() const { return QDir(m_out.path()).entryList(QDir::Files | QDir::Hidden); }

    // Runs a Python 3 script on a file; returns what it prints as JSON.
    static QJsonDocument python(const QString &script, const QString &file)
    {
        QProcess p;
        // Needs python3 on the path, and the file is passed as the script's first argument.
        p.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, file});
        EXPECT_TRUE(p.waitForFinished(30000));
        // A non-zero exit fails the test and shows Python's error output; output that is not JSON
        // gives an empty document.
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QJsonDocument::fromJson(p.readAllStandardOutput());
    }

    QTemporaryDir m_out;
};

TEST_F(CallExportTest, DelimitedFileMatchesTheFixtureByteForByte)
{
    ExportOptions o = logOptions();
    o.separator = QStringLiteral(";");
    o.header = true;
    o.numbering = true;
    o.decimalSeparator = QStringLiteral(",");
    const QByteArray expected = readFile(QStringLiteral(VELMORA_TEST_DATA_DIR "/export/log_delimited.txt"));
    // An empty read means the fixture is missing, and an empty export would otherwise match it.
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(exportBytes(o), expected);
}

// The header and numbering choices and the separator, line by line.
TEST_F(CallExportTest, HeaderNumberingAndSeparatorRules)
{
    struct Case
    {
        bool header;
        bool numbering;
        QString separator;
        QList<QByteArray> lines; // the first two lines
    };
    // Numbering pads the number to two characters (' 1') and adds RedBr to the header. Prices
    // print as 3 and 0.0125, the flag as False and dates as dd.MM.yyyy. An empty Lokal or a null
    // Broj leaves nothing between the separators.
    const Case cases[] = {
        {true,
         false,
         QStringLiteral("\t"),
         {"Lokal\tDatum\tBroj\tCena\tGovornica\tTrajanje", "\t01.03.2024 08:00:00\t0111234567\t3\tFalse\t00:00'45"}},
        {false,
         true,
         QStringLiteral(","),
         {" 1,,01.03.2024 08:00:00,0111234567,3,False,00:00'45", " 2,101,03.03.2024 09:30:00,,0.0125,False,"}},
        // An empty separator runs the values together.
        {false,
         false,
         QString(),
         {"01.03.2024 08:00:000111234567"
          "3False00:00'45",
          "10103.03.2024 09:30:000.0125False"}},
        // Any length, unchanged.
        {true,
         true,
         QStringLiteral(" | "),
         {"RedBr | Lokal | Datum | Broj | Cena | Govornica | Trajanje",
          " 1 |  | 01.03.2024 08:00:00 | 0111234567 | 3 | False | 00:00'45"}},
    };
    // With no separator the second row is 101, the date, nothing for the null number, 0.0125,
    // False and nothing for the null duration, giving 10103.03.2024 09:30:000.0125False.
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(n);
        ExportOptions o = logOptions();
        o.header = c.header;
        o.numbering = c.numbering;
        o.separator = c.separator;
        // Each case writes its own file, so no export overwrites another.
        const QList<QByteArray> lines = exportBytes(o, QStringLiteral("f%1.txt").arg(n++)).split('\n');
        // Three data lines, an optional header, and the empty piece that split leaves after the
        // final LF.
        ASSERT_EQ(lines.size(), 3 + (c.header ? 1 : 0) + 1); // every line ends with CR LF
        // split cuts only at LF, so each line still carries its CR.
        EXPECT_EQ(lines[0], c.lines[0] + '\r');
        EXPECT_EQ(lines[1], c.lines[1] + '\r');
        EXPECT_TRUE(lines.last().isEmpty());
    }
}

TEST_F(CallExportTest, CsvReadsBackWithPythonsCsvModule)
{
    ExportOptions o = logOptions(ExportFormat::Csv);
    o.header = true;
    o.numbering = true;
    // A line break inside a value as well.
    m_db.prepare(QStringLiteral("UPDATE Log SET Trajanje = ? WHERE Lokal = '101'"))
        .bind(1, QStringLiteral("dva\r\nreda"))
        .run();
    exportBytes(o, QStringLiteral("out.csv"));
    // newline='' keeps the CR LF inside the quoted value as it is, so that field reads back as
    // dva\r\nreda.
    const QJsonDocument read = python(QStringLiteral("import csv, json, sys\n"
                                                     "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                                                     "    print(json.dumps(list(csv.reader(f))))\n"),
                                      m_out.filePath(QStringLiteral("out.csv")));
    const QJsonArray rows = read.array();
    // A header and three records: the line break inside a value must not start a new record.
    ASSERT_EQ(rows.size(), 4);
    const auto row = [&](int i) {
        QStringList fields;
        for (const QJsonValue &v : rows[i].toArray())
            fields << v.toString();
        return fields;
    };
    EXPECT_EQ(row(0), QStringList({"RedBr", "Lokal", "Datum", "Broj", "Cena", "Govornica", "Trajanje"}));
    // Unlike the delimited file, the CSV numbers without padding, writes dates as yyyy-MM-dd
    // HH:mm:ss and writes the flag as 0 or 1.
    EXPECT_EQ(row(1), QStringList({"1", "", "2024-03-01 08:00:00", "0111234567", "3", "0", "00:00'45"}));
    EXPECT_EQ(row(2), QStringList({"2", "101", "2024-03-03 09:30:00", "", "0.0125", "0", "dva\r\nreda"}));
    // The comma and the double quotes in the number survive the quoting round trip.
    EXPECT_EQ(row(3), QStringList({"3", "102", "2024-03-05 14:22:10", "Greške, \"x\"", "12.5", "1", "00:01'30"}));
}

TEST_F(CallExportTest, WorkbookHoldsTypedCells)
{
    ExportOptions o = logOptions(ExportFormat::Xlsx);
    o.header = true;
    exportBytes(o, QStringLiteral("out.xlsx"));
    // Each cell of the sheet: reference -> [type, style, value or inline text].
    const QJsonDocument read = python(
        QStringLiteral("import html, json, re, sys, zipfile\n"
                       "z = zipfile.ZipFile(sys.argv[1])\n"
                       "xml = z.read('xl/worksheets/sheet1.xml').decode('utf-8')\n"
                       "cells = {}\n"
                       "for m in re.finditer(r'<c r=\"([A-Z]+[0-9]+)\"([^>]*?)(/>|>(.*?)</c>)', xml):\n"
                       "    attrs = dict(re.findall(r'(\\w+)=\"([^\"]*)\"', m.group(2)))\n"
                       "    body = m.group(4) or ''\n"
                       "    v = re.search(r'<v>(.*?)</v>', body)\n"
                       "    t = re.search(r'<t[^>]*>(.*?)</t>', body)\n"
                       "    cells[m.group(1)] = [attrs.get('t', 'n'), attrs.get('s', ''),\n"
                       "                         html.unescape(v.group(1) if v else (t.group(1) if t else ''))]\n"
                       "print(json.dumps(cells))\n"),
        m_out.filePath(QStringLiteral("out.xlsx")));
    // A cell missing from the XML, such as an empty value, gives an empty list from cell().
    const QJsonObject cells = read.object();
    const auto cell = [&](const char *ref) {
        QStringList parts;
        for (const QJsonValue &v : cells.value(QLatin1String(ref)).toArray())
            parts << v.toString();
        return parts;
    };
    // Without this, the index checks below would run on empty lists.
    ASSERT_FALSE(cells.isEmpty());
    EXPECT_EQ(cell("A1")[0], QStringLiteral("inlineStr"));
    EXPECT_EQ(cell("A1")[2], QStringLiteral("Lokal"));
    // Row 2: the call of 01.03.2024 08:00:00 - an empty extension is no cell.
    EXPECT_TRUE(cell("A2").isEmpty());
    const QStringList date = cell("B2");
    EXPECT_EQ(date[0], QStringLiteral("n"));
    EXPECT_NE(date[1], QString()); // the date format
    // A spreadsheet serial date: the whole part is the day and 8/24 is the time of day, 08:00.
    EXPECT_NEAR(date[2].toDouble(), 45352.0 + 8.0 / 24, 1e-9);
    EXPECT_EQ(cell("C2")[0], QStringLiteral("inlineStr"));
    // The number stays text, so its leading zero is kept.
    EXPECT_EQ(cell("C2")[2], QStringLiteral("0111234567"));
    const QStringList money = cell("D2");
    EXPECT_EQ(money[0], QStringLiteral("n"));
    EXPECT_NE(money[1], QString()); // #,##0.00
    // Money and date each carry their own non-default style.
    EXPECT_NE(money[1], date[1]);
    EXPECT_EQ(money[2].toDouble(), 3.0);
    // Flags are boolean cells with no style, 0 in row 2 and 1 in row 4, which holds the 05.03.2024
    // call.
    EXPECT_EQ(cell("E2"), QStringList({"b", "", "0"}));
    EXPECT_EQ(cell("E4"), QStringList({"b", "", "1"}));
    // Row 4 holds the number with the comma and quotes, and its 125000 units come out as 12.5.
    EXPECT_EQ(cell("C4")[2], QStringLiteral("Greške, \"x\""));
    EXPECT_DOUBLE_EQ(cell("D4")[2].toDouble(), 12.5);
}

TEST_F(CallExportTest, PeriodNarrowsTheRowsToWholeDays)
{
    // Two calls on the period's edge: 23:59:59 on the last day falls inside, midnight of the next
    // day does not.
    addLog(QStringLiteral("2024-03-03 23:59:59"), QStringLiteral("103"), QStringLiteral("1"), 0, false,
           QStringLiteral("00:00'01"));
    addLog(QStringLiteral("2024-03-04 00:00:00"), QStringLiteral("104"), QStringLiteral("2"), 0, false,
           QStringLiteral("00:00'01"));
    ExportOptions o = logOptions();
    o.columns = {QStringLiteral("Lokal")};
    // Whole days 2 to 3 March: of the five calls only 101 at 09:30 and 103 at 23:59:59 on 3 March
    // fall inside.
    o.period = reports::ListPeriod::days(QDate(2024, 3, 2), QDate(2024, 3, 3));
    EXPECT_EQ(reports::exportRowCount(m_db, ExportTable::Log, o.period), 2);
    // By default there is no header or numbering; one column, each line ending in CR LF.
    EXPECT_EQ(exportBytes(o), QByteArray("101\r\n103\r\n"));
}

TEST_F(CallExportTest, InvalidChoicesFailBeforeAnyFile)
{
    struct Case
    {
        std::optional<ExportTable> table;
        QStringList columns;
        int code;
    };
    // Each case must make open throw ExportError with the given code.
    const Case cases[] = {
        {std::nullopt, {QStringLiteral("Datum")}, reports::NoTableChosen},
        {ExportTable::Log, {}, reports::NoColumnChosen},
        // A name that is no column of the table never reaches the statement.
        {ExportTable::Log, {QStringLiteral("Datum FROM Log; DELETE FROM Log --")}, reports::UnknownColumn},
        {ExportTable::InternalCall, {QStringLiteral("Cena")}, reports::UnknownColumn},
    };
    for (const Case &c : cases) {
        ExportOptions o;
        o.table = c.table;
        o.columns = c.columns;
        CallExport e(m_db, o);
        try {
            // Reaching the next line means open returned instead of throwing.
            e.open();
            ADD_FAILURE() << "no error for " << c.code;
        } catch (const ExportError &error) {
            EXPECT_EQ(error.code(), c.code);
        }
    }
    // Failing choices create no file, and after the injected column name all three Log rows are
    // still there.
    EXPECT_TRUE(outFiles().isEmpty());
    EXPECT_EQ(reports::exportRowCount(m_db, ExportTable::Log, std::nullopt), 3);
}

TEST_F(CallExportTest, EmptyTableHasNothingToWrite)
{
    ExportOptions o;
    o.table = ExportTable::Incoming;
    o.columns = {QStringLiteral("Datum")};
    CallExport e(m_db, o);
    // SetUp fills only Log, so the incoming table has no rows and open returns false without
    // throwing.
    EXPECT_FALSE(e.open());
}

// An export dropped after some rows, or one whose file cannot be written,
// leaves no file and an earlier file of that name untouched.
TEST_F(CallExportTest, UnfinishedExportLeavesNoFile)
{
    for (ExportFormat format : {ExportFormat::Delimited, ExportFormat::Csv, ExportFormat::Xlsx}) {
        const QString target = m_out.filePath(QStringLiteral("keep") + CallExport::extension(format));
        // A file of the target's name already exists with known content.
        writeFile(target, "earlier");
        {
            // The export leaves scope after one row without finish, which drops it.
            CallExport e(m_db, logOptions(format));
            ASSERT_TRUE(e.open());
            e.begin(target);
            // step(1) writes a single row, so rows remain unwritten.
            EXPECT_TRUE(e.step(1));
            EXPECT_EQ(e.written(), 1);
        }
        // The earlier content is intact and the folder holds only that file, so no partial or
        // temporary file is left behind.
        EXPECT_EQ(readFile(target), QByteArray("earlier"));
        EXPECT_EQ(outFiles().size(), 1) << outFiles().join(u' ').toStdString();
        // Removed so the next format and the final check start from an empty folder.
        QFile::remove(target);
    }
    CallExport e(m_db, logOptions());
    ASSERT_TRUE(e.open());
    // begin throws when the target's folder does not exist, and no file appears.
    EXPECT_THROW(e.begin(m_out.filePath(QStringLiteral("missing/folder/out.txt"))), ExportError);
    EXPECT_TRUE(outFiles().isEmpty());
}

} // namespace
} // namespace velmora::test
