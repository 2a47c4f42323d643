#include "reports/logfilewindow.h"

#include "foundation/appfolder.h"
#include "foundation/mainwindowrules.h"
#include "foundation/plaintext.h"
#include "foundation/settingkeys.h"
#include "reports/textfilelines.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace velmora {

using reports::TextFileLines;

LogFileWindow::LogFileWindow(const QString &objectName, const QString &caption, const QString &heading,
                             const QString &path, QWidget *parent)
    : QWidget(parent, Qt::Window), m_path(path)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    setAttribute(Qt::WA_DeleteOnClose);
    RgbColour colour;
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
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("List1"));
    m_list->setModel(m_lines);
    m_list->setUniformItemSizes(true);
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

    if (!QFile::exists(path)) {
        m_status->setText(QStringLiteral("Datoteka ne postoji: ") + path);
        return;
    }
    if (!m_lines->open(path)) {
        m_status->setText(QStringLiteral("Ne mogu da pročitam datoteku: ") + path);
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
        m_status->setText(QStringLiteral("Učitavam... %1 %").arg(m_lines->progress() / 10));
        QTimer::singleShot(0, this, &LogFileWindow::loadStep);
        return;
    }
    m_status->setText(QStringLiteral("Redova: %1").arg(m_lines->rowCount()));
}

void LogFileWindow::deleteFile()
{
    m_lines->clear();
    if (QFile::exists(m_path) && !QFile::remove(m_path)) {
        m_status->setText(QStringLiteral("Ne mogu da obrišem datoteku: ") + m_path);
        return;
    }
    m_status->clear();
    emit fileDeleted();
}

LogFileWindow *makeFrmNepoznati(QWidget *parent)
{
    return new LogFileWindow(QStringLiteral("FrmNepoznati"), QStringLiteral("Nepoznati Brojevi"),
                             QStringLiteral("Pozvani brojevi sa centrale kojima je nepoznato trajanje impulsnog "
                                            "intervala"),
                             AppFolder::file(QStringLiteral("Nepoznati.txt")), parent);
}

LogFileWindow *makeFrmIgnorisani(QWidget *parent)
{
    return new LogFileWindow(QStringLiteral("FrmIgnorisani"), QStringLiteral("Ignorisani Pozivi"),
                             QStringLiteral("Pozivi sa Telefonske centrale koji nisu mogli biti obradjeni"),
                             AppFolder::file(QStringLiteral("Ignorisani.txt")), parent);
}

} // namespace velmora
