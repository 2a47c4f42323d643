/*
 * Reads and edits the Govornice cabin table for the settings editor and shows its rows in a grid
 * model. save checks its refusals in a fixed order: the five-row limit, a renamed extension that
 * still has Temp calls, whether the row exists, then the two amount fields. It writes only once
 * all of them pass, so every refusal leaves the table as it was. remove refuses while Temp still
 * holds calls for the extension, and the two message overloads turn each refusal into the
 * operator's text.
 */
#include "core/desk/cabinsettings.h"

#include "core/db/database.h"
#include "core/foundation/logs.h"
#include "core/records/calllog.h"

namespace velmora {

namespace {

// An empty field is no amount (0); any other text must be one.
std::optional<Money> amountOrNone(const QString &text)
{
    // A blank or whitespace-only field counts as a zero amount rather than a failed read; any
    // other text goes to Money::parseField, and its result is returned as it is.
    if (text.trimmed().isEmpty())
        return Money();
    return Money::parseField(text);
}

} // namespace

QList<CabinSetting> CabinSettings::list() const
{
    QList<CabinSetting> rows;
    // ORDER BY rowid lists the rows in the order they were inserted.
    auto q = m_conn.prepare(QStringLiteral("SELECT Lokal, CenaImp, CenaPrvogimpulsa FROM Govornice ORDER BY rowid"));
    while (q.next())
        rows.append(CabinSetting{q.text(0), q.isNull(1) ? Money() : q.money(1), q.isNull(2) ? Money() : q.money(2)});
    return rows;
}

QStringList CabinSettings::extensionsWithCalls() const
{
    return CallLog(m_conn).extensions();
}

bool CabinSettings::hasOpenCalls(const QString &extension) const
{
    auto q = m_conn.prepare(QStringLiteral("SELECT COUNT(*) FROM Temp WHERE Lokal = ?"));
    // The extension is trimmed here, so the editor's text may arrive with spaces around it.
    q.bind(1, extension.trimmed());
    return q.next() && q.integer(0) > 0;
}

bool CabinSettings::exists(const QString &extension) const
{
    auto q = m_conn.prepare(QStringLiteral("SELECT COUNT(*) FROM Govornice WHERE Lokal = ?"));
    q.bind(1, extension);
    return q.next() && q.integer(0) > 0;
}

CabinSettings::SaveResult CabinSettings::save(const Edit &edit)
{
    // An empty editing key means a new row; otherwise editing names the row to update and is
    // matched as given in the WHERE clause.
    const bool adding = edit.editing.isEmpty();
    const QString extension = edit.extension.trimmed();
    // The limit counts every stored row and applies only when adding, so a sixth row is refused
    // before anything else is checked, while edits are never limited.
    if (adding && list().size() >= 5)
        return SaveResult::TooMany;
    // A rename is refused only when the extension text really changes and the old one still has
    // Temp rows; changing just the prices of such a cabin still goes through.
    if (!adding && extension != edit.editing.trimmed() && hasOpenCalls(edit.editing))
        return SaveResult::OpenCallsKeepExtension;
    // When adding, the new extension must not exist yet; when editing, the old one must still
    // exist. For example, adding "12" while a row "12" is stored gives Exists.
    const QString key = adding ? extension : edit.editing;
    const bool found = exists(key);
    if (!adding && !found)
        return SaveResult::NotFound;
    if (adding && found)
        return SaveResult::Exists;
    // Both fields are read before either is checked, so one unreadable field refuses the whole
    // save.
    const std::optional<Money> correctionRead = amountOrNone(edit.correction);
    const std::optional<Money> startRead = amountOrNone(edit.start);
    // Nothing is stored as 0 because it could not be read.
    if (!correctionRead || !startRead)
        return SaveResult::NotANumber;
    const Money correction = *correctionRead;
    const Money start = *startRead;
    if (adding) {
        m_conn.prepare(QStringLiteral("INSERT INTO Govornice (Lokal, CenaImp, CenaPrvogimpulsa) VALUES (?, ?, ?)"))
            .bind(1, extension)
            .bind(2, correction)
            .bind(3, start)
            .run();
    } else {
        // One UPDATE rewrites the extension and both prices, matching the row by its old
        // extension.
        m_conn
            .prepare(QStringLiteral("UPDATE Govornice SET Lokal = ?, CenaImp = ?, CenaPrvogimpulsa = ? "
                                    "WHERE Lokal = ?"))
            .bind(1, extension)
            .bind(2, correction)
            .bind(3, start)
            .bind(4, key)
            .run();
    }
    return SaveResult::Saved;
}

CabinSettings::RemoveResult CabinSettings::remove(const QString &extension)
{
    // A cabin with open calls is kept; otherwise the DELETE runs, and Removed is returned even
    // when no row matched.
    if (hasOpenCalls(extension))
        return RemoveResult::OpenCalls;
    m_conn.prepare(QStringLiteral("DELETE FROM Govornice WHERE Lokal = ?")).bind(1, extension).run();
    return RemoveResult::Removed;
}

QString CabinSettings::message(SaveResult result)
{
    // Saved breaks out of the switch and yields an empty text, which stands for no refusal.
    switch (result) {
    case SaveResult::TooMany:
        return MessageOr(112, QStringLiteral("Maksimalan broj Telefonskih govornica je 5"));
    case SaveResult::OpenCallsKeepExtension:
        return MessageOr(113, QStringLiteral("Ne moze se menjati Lokal na Govornici \r\n"
                                             "dok postoje nenaplaceni razgovori"));
    case SaveResult::NotFound:
        return QStringLiteral("Record not Found");
    case SaveResult::NotANumber:
        return MessageOr(80, QStringLiteral("Unesite cenu impulsa"));
    case SaveResult::Exists:
        return QStringLiteral("Extension exist, choose another");
    case SaveResult::Saved:
        break;
    }
    return QString();
}

QString CabinSettings::message(RemoveResult result)
{
    if (result == RemoveResult::Removed)
        return QString();
    // Both texts are joined by a line break into one message.
    return MessageOr(78, QStringLiteral("Postoje neneplaceni razgovori na govornici koju želite brisati ")) +
           QStringLiteral("\r\n") + MessageOr(79, QStringLiteral("Najpre resetujte brojac na govornici"));
}

void CabinSettingsModel::setRows(const QList<CabinSetting> &rows)
{
    // A full reset, because the whole row list is replaced at once.
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

QString CabinSettingsModel::correctionText(Money correction)
{
    // 'g' with 15 significant digits drops trailing zeros, so 20 shows as "20" and 2.5 as "2.5".
    return QString::number(correction.toDouble(), 'g', 15);
}

int CabinSettingsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int CabinSettingsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CabinSettingsModel::data(const QModelIndex &index, int role) const
{
    // Indexes past the stored rows yield an empty value instead of reading out of range.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const CabinSetting &row = m_rows.at(index.row());
    if (role == Qt::TextAlignmentRole) {
        // The extension column is centred and the amount columns are right-aligned, all of them
        // vertically centred.
        const Qt::Alignment h = index.column() == Extension ? Qt::AlignHCenter : Qt::AlignRight;
        return QVariant::fromValue(h | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Extension:
        return row.extension;
    case Correction:
        return correctionText(row.correction);
    case Start:
        return row.start.toString();
    default:
        return {};
    }
}

QVariant CabinSettingsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and other roles keep the base class behaviour.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Extension:
        return MessageOr(43, QStringLiteral("Lokal"));
    case Correction:
        return m_correctionHeading;
    case Start:
        return MessageOr(169, QStringLiteral("Start"));
    default:
        return {};
    }
}

} // namespace velmora
