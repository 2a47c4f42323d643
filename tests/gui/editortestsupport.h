#pragma once

// What the editor window tests share: a scratch application folder with an
// encrypted call database, messages caught instead of shown, and short
// ways to press a window's buttons and read its grid and its table.
#include "../core/support/testsite.h"
#include "core/db/calldatabase.h"
#include "core/db/database.h"
#include "core/db/schema.h"
#include "core/foundation/appfolder.h"
#include "core/foundation/errors.h"
#include "core/foundation/keappini.h"
#include "core/foundation/runcontext.h"
#include "core/foundation/site.h"
#include "gui/foundation/editorwindow.h"

#include <QAbstractItemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include <memory>

namespace velmora::testing {

class RecordingSink final : public ErrorSink
{
public:
    void showMessage(const QString &, const QString &text) override { messages << text; }
    QStringList take()
    {
        QStringList out = messages;
        messages.clear();
        return out;
    }
    QStringList messages;
};

// The folder, the run context, the sink and the database of one test case.
class EditorScratch
{
public:
    EditorScratch()
    {
        m_home.run().ShowErrorBoxes = false;
        setErrorSink(&sink);
        path = AppFolder::file(QStringLiteral("telefon.mdb"));
        if (!db::createDatabase(path, db::CallDatabase::DefaultPassword) ||
            conn.open(path, db::CallDatabase::DefaultPassword) != db::OpenError::None)
            qFatal("no scratch database");
    }
    ~EditorScratch()
    {
        setErrorSink(nullptr);
        conn.close();
    }
    EditorScratch(const EditorScratch &) = delete;
    EditorScratch &operator=(const EditorScratch &) = delete;

    void exec(const char *sql) { conn.exec(QString::fromUtf8(sql)); }
    // The rows of a query, "|" between the values.
    QStringList query(const char *sql)
    {
        QStringList out;
        db::Statement st = conn.prepare(QString::fromUtf8(sql));
        while (st.next()) {
            QStringList values;
            for (int i = 0; i < st.columnCount(); ++i)
                values << (st.isNull(i) ? QStringLiteral("<null>") : st.text(i));
            out << values.join(u'|');
        }
        return out;
    }

    RecordingSink sink;
    db::Connection conn;
    QString path;

    Site &site() { return m_home.site(); }

private:
    test::TestSite m_home;
};

inline QPushButton *button(QWidget &w, const char *name)
{
    auto *b = w.findChild<QPushButton *>(QString::fromLatin1(name));
    if (!b)
        qFatal("no button %s", name);
    return b;
}

// Presses a button the user can see; false when it is hidden or disabled.
inline bool press(QWidget &w, const char *name)
{
    QPushButton *b = button(w, name);
    if (!b->isVisibleTo(&w) || !b->isEnabled())
        return false;
    b->click();
    return true;
}

// The visible columns of every grid row, "|" between the cells.
inline QStringList gridRows(const QTableView &grid, bool hiddenToo = false)
{
    QStringList out;
    const QAbstractItemModel *m = grid.model();
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c) {
            if (hiddenToo || !grid.isColumnHidden(c))
                cells << m->index(r, c).data().toString();
        }
        out << cells.join(u'|');
    }
    return out;
}

template <typename T> T *child(QWidget &w, const char *name)
{
    auto *c = w.findChild<T *>(QString::fromLatin1(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}

// An editor window over the connection whose questions are written to
// `asked` and answered with `answer` (read when asked).
template <typename Window>
std::unique_ptr<Window> openEditor(db::Connection &conn, QStringList &asked, const bool &answer)
{
    auto w = std::make_unique<Window>(conn);
    w->setQuestionAsker([&asked, &answer](const QString &q) {
        asked << q;
        return answer;
    });
    return w;
}

inline void type(QWidget &w, const char *name, const QString &text)
{
    child<QLineEdit>(w, name)->setText(text);
}

} // namespace velmora::testing
