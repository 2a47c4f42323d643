#pragma once

#include "core/foundation/money.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>

namespace velmora {

namespace db {
class Connection;
}

// One row of table Govornice.
struct CabinSetting
{
    QString extension;
    Money correction; // percent, held in a currency column
    Money start;      // added to every call
};

// The cabin table as "Telefonske govornice" edits it: the rows, the
// extensions that have calls, and the editor's save and delete with their
// refusals.  The main window reads the cabins only at start-up.  Every
// value is bound; database errors are thrown (DbError).
class CabinSettings final
{
public:
    explicit CabinSettings(db::Connection &conn) : m_conn(conn) {}

    QList<CabinSetting> list() const;
    // Extensions that have calls in Log, in order.
    QStringList extensionsWithCalls() const;
    // Open calls of a cabin in Temp.
    bool hasOpenCalls(const QString &extension) const;

    struct Edit
    {
        QString editing;   // the row being edited; empty when adding
        QString extension; // the chosen extension
        QString correction;
        QString start;
    };
    // NotANumber: the correction or the start is neither empty (0) nor an
    // amount; nothing is stored.
    enum class SaveResult { Saved, TooMany, OpenCallsKeepExtension, NotFound, Exists, NotANumber };
    SaveResult save(const Edit &edit);
    enum class RemoveResult { Removed, OpenCalls };
    RemoveResult remove(const QString &extension);

    // The message of a refusal ("Upiši", "Briši").
    static QString message(SaveResult result);
    static QString message(RemoveResult result);

private:
    bool exists(const QString &extension) const;

    db::Connection &m_conn;
};

// The grid of "Telefonske govornice": extension, correction, start amount.
class CabinSettingsModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CabinSettingsModel)

public:
    enum Column { Extension, Correction, Start, ColumnCount };

    explicit CabinSettingsModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}

    void setRows(const QList<CabinSetting> &rows);
    const CabinSetting &entry(int row) const { return m_rows.at(row); }
    // The correction as the field shows it ("20", "2.5").
    static QString correctionText(Money correction);
    // The heading of the correction column ("Korekcija Cene %").
    void setCorrectionHeading(const QString &heading) { m_correctionHeading = heading; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<CabinSetting> m_rows;
    QString m_correctionHeading = QStringLiteral("Korekcija Cene %");
};

} // namespace velmora
