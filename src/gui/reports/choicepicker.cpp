/*
 * Builds a non-modal checklist of outside lines or extensions that loads through its own database
 * connection. The ticks come from the choice stored under options.choiceKey. Primeni writes the
 * new choice and its refresh flag, then emits applied() and closes. The dialog deletes itself when
 * closed and owns its connection and PickerChoice. The factories differ only in kind and, for
 * extensions, an initial top-right placement.
 */
#include "gui/reports/choicepicker.h"

#include "core/db/database.h"
#include "core/foundation/errors.h"
#include "core/foundation/logs.h"
#include "core/foundation/settingkeys.h"
#include "gui/foundation/plaintext.h"
#include "gui/foundation/waitcursor.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace velmora {

using namespace reports;

ChoicePicker::ChoicePicker(PickerKind kind, const PickerOptions &options, QWidget *parent)
    : QDialog(parent), m_kind(kind), m_options(options), m_conn(std::make_unique<db::Connection>())
{
    const bool lines = kind == PickerKind::Lines;
    setObjectName(lines ? QStringLiteral("FrmCOOdabir") : QStringLiteral("FrmEXTOdabir"));
    setWindowTitle(lines ? QStringLiteral("Telefonske Linije za prikaz") : QStringLiteral("Tel. Lokali za knjiženje"));
    // Deleted when closed, so a caller keeping the pointer must track its lifetime, for example
    // with QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);

    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("Label1"));
    makePlain(m_label);
    m_label->setWordWrap(true);
    m_label->setText(options.label);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("ListVrstaRobe"));
    // Items change only through their check boxes.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);

    const auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // No button becomes the dialog's default, so Enter in the list presses none of them.
        b->setAutoDefault(false);
        return b;
    };
    QPushButton *all = button("CmdSelectAll", QStringLiteral("&Obeleži sve"));
    QPushButton *none = button("CmdClearAll", QStringLiteral("&Ukloni sva Obeležja"));
    QPushButton *applyButton = button("CmdApply", QStringLiteral("&Primeni"));
    QPushButton *cancel = button("CmdCancel", QStringLiteral("Odu&stani"));
    connect(all, &QPushButton::clicked, this, &ChoicePicker::selectAll);
    connect(none, &QPushButton::clicked, this, &ChoicePicker::clearAll);
    connect(applyButton, &QPushButton::clicked, this, &ChoicePicker::apply);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_list, 1);
    auto *marks = new QHBoxLayout;
    marks->addWidget(all);
    marks->addWidget(none);
    layout->addLayout(marks);
    auto *end = new QHBoxLayout;
    end->addWidget(applyButton);
    end->addWidget(cancel);
    layout->addLayout(end);

    load();
}

ChoicePicker::~ChoicePicker()
{
    // The PickerChoice was built over *m_conn and is released before the connection.
    m_choice.reset();
}

void ChoicePicker::load()
{
    WaitCursor wait;
    try {
        // A failed open becomes a DbError with code 0, so one catch reports both kinds of failure.
        // The list then stays empty and m_choice stays null.
        if (m_conn->open(m_options.databasePath, m_options.databaseKey) != db::OpenError::None)
            throw db::DbError(0, m_conn->lastErrorText());
        m_choice = std::make_unique<PickerChoice>(*m_conn, m_kind);
        // value(i) gives false past the stored ticks, so items beyond them start unticked.
        const QList<bool> ticked = m_choice->ticked(keys::picker::Choice.member(m_options.choiceKey).text());
        for (qsizetype i = 0; i < m_choice->items().size(); ++i) {
            // QListWidgetItem shows its text as it is, never as markup.
            auto *item = new QListWidgetItem(m_choice->items()[i], m_list);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            item->setCheckState(ticked.value(i) ? Qt::Checked : Qt::Unchecked);
        }
    } catch (const db::DbError &e) {
        // The error is written to the log and the dialog still opens, possibly empty.
        UpisiGresku(objectName() + QStringLiteral(" Sbroutine Form_Load "), QString::number(e.code()) + e.message());
    }
}

QList<bool> ChoicePicker::ticks() const
{
    QList<bool> list;
    for (int i = 0; i < m_list->count(); ++i)
        list << (m_list->item(i)->checkState() == Qt::Checked);
    return list;
}

void ChoicePicker::selectAll()
{
    for (int i = 0; i < m_list->count(); ++i)
        m_list->item(i)->setCheckState(Qt::Checked);
}

void ChoicePicker::clearAll()
{
    for (int i = 0; i < m_list->count(); ++i)
        m_list->item(i)->setCheckState(Qt::Unchecked);
}

void ChoicePicker::apply()
{
    // When loading failed, Primeni only closes: nothing is stored and applied() is not emitted.
    if (m_choice) {
        try {
            keys::picker::Choice.member(m_options.choiceKey).write(m_choice->stored(ticks()));
            keys::picker::Refresh.member(m_options.choiceKey).write(true);
        } catch (const db::DbError &e) {
            ReportError(objectName(), QStringLiteral("Primeni"), e.code(), e.message());
            // On a failed write the dialog stays open and applied() is not emitted.
            return;
        }
        emit applied();
    }
    accept();
}

void ChoicePicker::placeBeside(const QWidget &caller)
{
    // Sized first so frameGeometry holds the dialog's final size for the placement below.
    adjustSize();
    const QScreen *screen = caller.screen() ? caller.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect frame = caller.frameGeometry();
    // Just right of the caller, or flush with the screen's right edge when that overflows. For
    // example, with an area ending at 1919, a caller ending at 1500 and a dialog 500 wide: 1501 +
    // 500 > 1919, so x = 1419.
    int x = frame.right() + 1;
    if (x + frameGeometry().width() > area.right())
        x = area.right() - frameGeometry().width();
    int y = frame.top() > area.top() ? frame.top() : area.top() + 1;
    if (y + frameGeometry().height() > area.bottom())
        y = qMax(area.top(), area.bottom() - frameGeometry().height());
    move(x, y);
}

void ChoicePicker::placeTopRight()
{
    adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.right() - frameGeometry().width(), area.top());
    }
}

ChoicePicker *makeFrmCOOdabir(const PickerOptions &options, QWidget *parent)
{
    return new ChoicePicker(PickerKind::Lines, options, parent);
}

ChoicePicker *makeFrmEXTOdabir(const PickerOptions &options, QWidget *parent)
{
    auto *picker = new ChoicePicker(PickerKind::Extensions, options, parent);
    // Only the extensions picker is placed at creation; a lines picker is left for the caller to
    // place.
    picker->placeTopRight();
    return picker;
}

} // namespace velmora
