/*
 * Shows a text file in a top-level window that deletes itself when closed. The file is read in
 * steps through TextFileLines, with each step queued behind pending events so the window keeps
 * responding. With no column headings the lines appear in a plain list; with headings they appear
 * in a read-only grid through TabColumns, which splits each line on TAB and hides a leading
 * heading line. The delete button clears the shown lines, removes the file and emits fileDeleted.
 * The two factories open the site's unknown-numbers file as a three-column grid and its
 * ignored-calls file as a plain list.
 */
#include "gui/reports/logfilewindow.h"

#include "core/foundation/logs.h"
#include "core/foundation/mainwindowrules.h"
#include "core/foundation/settingkeys.h"
#include "core/foundation/site.h"
#include "core/reports/textfilelines.h"
#include "gui/foundation/plaintext.h"
#include "gui/foundation/readonlygrid.h"

#include <QFile>
#include <algorithm>
#include <QHBoxLayout>
#include <QLabel>
#include <QHeaderView>
#include <QListView>
#include <QTableView>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace velmora {

using reports::TextFileLines;

namespace {

// The lines of a file as TAB-separated fields under fixed headings; a
// line with more fields keeps the rest in the last column.
class TabColumns final : public QAbstractTableModel
{
public:
    TabColumns(TextFileLines *lines, const QStringList &headings, QObject *parent)
        : QAbstractTableModel(parent), m_lines(lines), m_headings(headings)
    {
        // The source's insert and reset notifications are forwarded in matching begin/end pairs,
        // so the grid grows in step while the file loads.
        connect(lines, &QAbstractItemModel::rowsAboutToBeInserted, this,
                [this](const QModelIndex &, int first, int last) { beginInsertRows(QModelIndex(), first, last); });
        connect(lines, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); });
        connect(lines, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
        connect(lines, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); });
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_lines->rowCount();
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_headings.size());
    }
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override
    {
        if (!index.isValid() || role != Qt::DisplayRole)
            return QVariant();
        // Each cell reads its line from column 0 of the source and splits it again on every call.
        const QString line = m_lines->index(index.row(), 0).data().toString();
        const QStringList fields = line.split(u'\t');
        const int last = int(m_headings.size()) - 1;
        // With three headings, last is 2. The line "a\tb\tc\td" shows a, b and "c d", while the
        // line "a" shows a followed by two empty cells.
        if (index.column() < last)
            return fields.value(index.column());
        return fields.mid(last).join(u' ');
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return m_headings.value(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    TextFileLines *m_lines;
    QStringList m_headings;
};

} // namespace

LogFileWindow::LogFileWindow(const QString &objectName, const QString &caption, const QString &heading,
                             const QString &path, QWidget *parent, const QStringList &columns)
    : QWidget(parent, Qt::Window), m_path(path)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    setAttribute(Qt::WA_DeleteOnClose);
    RgbColour colour;
    // The stored background colour is applied only when it parses; otherwise the default palette
    // stays.
    if (parseStoredColour(keys::startup::BackColour.text(), colour)) {
        QPalette p = palette();
        p.setColor(QPalette::Window, QColor(colour.red, colour.green, colour.blue));
        setPalette(p);
        setAutoFillBackground(true);
    }

    auto *title = new QLabel(heading, this);
    title->setObjectName(QStringLiteral("LblNaslov"));
    title->setWordWrap(true);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("LblStatus"));
    makePlain(m_status);
    m_lines = new TextFileLines(this);
    // An empty column list selects the plain list view.
    if (columns.isEmpty()) {
        auto *list = new QListView(this);
        list->setModel(m_lines);
        list->setUniformItemSizes(true);
        m_list = list;
    } else {
        auto *grid = new QTableView(this);
        grid->setModel(new TabColumns(m_lines, columns, grid));
        setupReadOnlyGrid(grid, {.pick = GridPick::Rows, .oneLine = true, .rowPadding = 6, .stretchLast = true});
        // The file's own heading line (words, not a number) is not a row.
        connect(m_lines, &QAbstractItemModel::rowsInserted, grid, [grid, lines = m_lines](const QModelIndex &, int first) {
            if (first == 0) {
                const QString head = lines->index(0, 0).data().toString().section(u'\t', 0, 0);
                grid->setRowHidden(0, std::any_of(head.begin(), head.end(), [](QChar ch) { return ch.isLetter(); }));
            }
        });
        // Every column except the last is fixed at 200 pixels, and the last column stretches to
        // fill the remaining width.
        for (int c = 0; c + 1 < columns.size(); ++c)
            grid->setColumnWidth(c, 200);
        m_list = grid;
    }
    m_list->setObjectName(QStringLiteral("List1"));
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setFont(columnFont(m_list->font()));
    m_list->setToolTip(plainToolTip(QStringLiteral("File Name: ") + path));

    auto *obrisi = new QPushButton(QStringLiteral("&Obrisi "), this);
    obrisi->setObjectName(QStringLiteral("CmdObrisi"));
    connect(obrisi, &QPushButton::clicked, this, &LogFileWindow::deleteFile);
    auto *kraj = new QPushButton(QStringLiteral("&Kraj"), this);
    kraj->setObjectName(QStringLiteral("Kraj"));
    connect(kraj, &QPushButton::clicked, this, &QWidget::close);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_status, 1);
    buttons->addWidget(obrisi);
    buttons->addWidget(kraj);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    resize(900, 600);

    // If the file is missing or cannot be opened, the window shows only a status message and
    // loading never starts.
    if (!QFile::exists(path)) {
        m_status->setText(MessageOr(529, QStringLiteral("Datoteka ne postoji:")) + u' ' + path);
        return;
    }
    if (!m_lines->open(path)) {
        m_status->setText(MessageOr(530, QStringLiteral("Ne mogu da pročitam datoteku:")) + u' ' + path);
        return;
    }
    loadStep();
}

LogFileWindow::~LogFileWindow() = default;

bool LogFileWindow::loading() const
{
    return !m_lines->done();
}

void LogFileWindow::loadStep()
{
    // A step, then the events: the window answers while a big file loads.
    if (m_lines->step()) {
        // Progress is divided by ten to show a percentage, so 457 shows as 45 %.
        m_status->setText(MessageOr(531, QStringLiteral("Učitavam... %1 %")).arg(m_lines->progress() / 10));
        // A zero-delay timer with this window as its context lets pending events run before the
        // next step, and no further step runs once the window is destroyed.
        QTimer::singleShot(0, this, &LogFileWindow::loadStep);
        return;
    }
    m_status->setText(MessageOr(532, QStringLiteral("Redova: %1")).arg(m_lines->rowCount()));
}

void LogFileWindow::deleteFile()
{
    // The lines are cleared first, so if removal fails the grid is already empty while the file
    // remains and the error is shown.
    m_lines->clear();
    // A file that is already gone counts as deleted.
    if (QFile::exists(m_path) && !QFile::remove(m_path)) {
        m_status->setText(MessageOr(533, QStringLiteral("Ne mogu da obrišem datoteku:")) + u' ' + m_path);
        return;
    }
    m_status->clear();
    emit fileDeleted();
}

LogFileWindow *makeFrmNepoznati(const Site &site, QWidget *parent)
{
    // The headings are the dialled number, the duration and the date; three headings give the grid
    // three columns.
    return new LogFileWindow(QStringLiteral("FrmNepoznati"), QStringLiteral("Nepoznati Brojevi"),
                             QStringLiteral("Pozvani brojevi sa centrale kojima je nepoznato trajanje impulsnog "
                                            "intervala"),
                             site.file(QStringLiteral("Nepoznati.txt")), parent,
                             {MessageOr(45, QStringLiteral("Birani Broj")), MessageOr(34, QStringLiteral("Trajanje")),
                              MessageOr(35, QStringLiteral("Datum"))});
}

LogFileWindow *makeFrmIgnorisani(const Site &site, QWidget *parent)
{
    // No columns are given here, so the ignored-calls file is shown as a plain list.
    return new LogFileWindow(QStringLiteral("FrmIgnorisani"), QStringLiteral("Ignorisani Pozivi"),
                             QStringLiteral("Pozivi sa Telefonske centrale koji nisu mogli biti obradjeni"),
                             site.file(QStringLiteral("Ignorisani.txt")), parent);
}

} // namespace velmora
