/*
 * Cuts capture text into the items pbxsim plays and builds numbered synthetic items. Line captures
 * are split after each '\n'. Manager-interface captures are split on blank lines and rebuilt with
 * CR LF endings.
 */
#include "pbxitems.h"

#include <QDate>
#include <QString>

namespace pbxsim {

namespace {

// Writes text into the line from 1-based column `from` on.
void put(QByteArray &line, int from, const QByteArray &text)
{
    // Overwrites text.size() bytes in place, so the line keeps its width when the text fits.
    line.replace(from - 1, text.size(), text);
}

QByteArray twoDigits(qint64 value)
{
    // For example, 7 becomes "07"; values of 100 or more keep all their digits.
    return QByteArray::number(value).rightJustified(2, '0');
}

} // namespace

QList<QByteArray> lineItems(const QByteArray &text)
{
    QList<QByteArray> items;
    qsizetype pos = 0;
    while (pos < text.size()) {
        qsizetype end = text.indexOf('\n', pos);
        // A last line without '\n' becomes an item too; every other item keeps its own '\n'.
        end = end < 0 ? text.size() : end + 1;
        items.append(text.mid(pos, end - pos));
        pos = end;
    }
    return items;
}

QList<QByteArray> eventItems(const QByteArray &text)
{
    QList<QByteArray> items;
    // With CR LF turned into LF first, "\n\n" finds the block breaks in both kinds of capture.
    const QByteArray lf = QByteArray(text).replace("\r\n", "\n");
    qsizetype pos = 0;
    while (pos < lf.size()) {
        qsizetype end = lf.indexOf("\n\n", pos);
        if (end < 0)
            end = lf.size();
        const QByteArray block = lf.mid(pos, end - pos);
        // Runs of extra blank lines give empty blocks, and the Event check below drops them.
        pos = end + 2;
        const QByteArray trimmed = block.trimmed();
        // The greeting and Response blocks do not start with "Event:", so they are dropped as
        // well.
        if (trimmed.startsWith("Event:") && !trimmed.startsWith("Event: FullyBooted"))
            items.append(QByteArray(trimmed).replace("\n", "\r\n") + "\r\n\r\n");
    }
    return items;
}

QByteArray generatedLine(qint64 n)
{
    // The date moves on one day every 100000 records, and the time of day repeats every 1440
    // records. For n = 750, minute is 750, hour 750/60 = 12, 12 % 12 = 0 gives 12, and 750 >= 720
    // gives "12:30PM".
    const QDate day = QDate(2026, 1, 5).addDays(n / 100000);
    const int minute = int(n % 1440);
    const int hour12 = (minute / 60) % 12 == 0 ? 12 : (minute / 60) % 12;
    QByteArray line(LineWidth, ' ');
    put(line, 1, day.toString(QStringLiteral("MM/dd/yy")).toLatin1());
    put(line, 10, twoDigits(hour12) + ':' + twoDigits(minute % 60) + (minute < 720 ? "AM" : "PM"));
    put(line, 19, QByteArray::number(100 + n % 50));
    put(line, 24, twoDigits(1 + n % 8));
    // "0" plus n padded to 11 digits, so n = 42 gives "000000000042". The numbers stay unique
    // while n has at most 11 digits.
    put(line, 27, '0' + QByteArray::number(n).rightJustified(11, '0'));
    // For n = 7 the duration is "00:07'12".
    put(line, 58, "00:" + twoDigits(n % 60) + '\'' + twoDigits(5 + n % 50));
    return line + "\r\n";
}

QByteArray generatedEvent(qint64 n)
{
    const QString block =
        QStringLiteral("Event: Cdr\r\nPrivilege: cdr,all\r\nAccountCode: \r\nSource: %1\r\n"
                       "Destination: 0%2\r\nDestinationContext: from-internal\r\nCallerID: \"%1\" <%1>\r\n"
                       "Channel: SIP/trunk-%3\r\nDestinationChannel: SIP/%1-%3\r\nLastApplication: Dial\r\n"
                       "LastData: SIP/trunk/0%2\r\nStartTime: 2026-01-05 10:00:00\r\n"
                       "AnswerTime: 2026-01-05 10:00:05\r\nEndTime: 2026-01-05 10:01:05\r\nDuration: 65\r\n"
                       "BillableSeconds: 60\r\nDisposition: ANSWERED\r\nAMAFlags: DOCUMENTATION\r\n"
                       "UniqueID: 1571727655.%4\r\nUserField: \r\n\r\n")
            .arg(200 + n % 50)
            .arg(n, 11, 10, QChar(u'0'))
            .arg(n % 4)
            .arg(n);
    return block.toLatin1();
}

} // namespace pbxsim
