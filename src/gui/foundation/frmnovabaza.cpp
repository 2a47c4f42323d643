/*
 * Runs the dialog shown when no database file exists at the configured path, and lets the user
 * create one there, pick another existing file, or quit. The constructor builds plain-text labels
 * and three buttons and connects each button to a slot. createDatabase and chooseFile set m_choice
 * and accept only when their work succeeds; on any failure or cancel they return and the dialog
 * stays open. Every reject, whether from the exit button or from closing the window, sets m_choice
 * to Quit. ask runs the dialog modally and reads the choice after exec returns.
 */
#include "frmnovabaza.h"

#include "core/app/newdatabase.h"
#include "core/foundation/errors.h"
#include "core/foundation/logs.h"
#include "gui/foundation/plaintext.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

const QString Caption = QStringLiteral("Nova baza podataka");

QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Plain text makes a path or message that contains markup characters show literally instead of
    // being parsed as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

FrmNovaBaza::FrmNovaBaza(const QString &path, QWidget *parent) : QDialog(parent), m_path(path)
{
    setObjectName(QStringLiteral("FrmNovaBaza"));
    setWindowTitle(Caption);
    setMinimumWidth(480);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(plainLabel(QStringLiteral("Baza podataka nije pronađena:"), this));
    QLabel *lblPath = plainLabel(path, this);
    lblPath->setObjectName(QStringLiteral("LblPutanja"));
    lblPath->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont bold = lblPath->font();
    bold.setBold(true);
    lblPath->setFont(bold);
    layout->addWidget(lblPath);
    layout->addWidget(plainLabel(QStringLiteral("Ako je baza na mrežnom disku koji trenutno nije dostupan, "
                                                "izađite i pokrenite program kada disk bude dostupan: nova baza "
                                                "bi odvojila nove pozive od dosadašnjih."),
                                 this));

    auto *buttons = new QHBoxLayout;
    auto *cmdNova = new QPushButton(QStringLiteral("&Napravi novu bazu"), this);
    cmdNova->setObjectName(QStringLiteral("CmdNovaBaza"));
    auto *cmdIzaberi = new QPushButton(QStringLiteral("&Izaberi drugu datoteku..."), this);
    cmdIzaberi->setObjectName(QStringLiteral("CmdIzaberi"));
    auto *cmdIzlaz = new QPushButton(QStringLiteral("Iz&laz"), this);
    cmdIzlaz->setObjectName(QStringLiteral("CmdIzlaz"));
    // Enter never makes a file.
    cmdNova->setAutoDefault(false);
    cmdIzaberi->setAutoDefault(false);
    // With the other two buttons not auto-default, Enter triggers Exit, which goes through reject
    // and leaves the choice at Quit.
    cmdIzlaz->setDefault(true);
    buttons->addWidget(cmdNova);
    buttons->addWidget(cmdIzaberi);
    buttons->addStretch();
    buttons->addWidget(cmdIzlaz);
    layout->addLayout(buttons);

    connect(cmdNova, &QPushButton::clicked, this, &FrmNovaBaza::createDatabase);
    connect(cmdIzaberi, &QPushButton::clicked, this, &FrmNovaBaza::chooseFile);
    connect(cmdIzlaz, &QPushButton::clicked, this, &QDialog::reject);
    // Exit, Escape and the window's close button all end in reject, so this one connection covers
    // each way of leaving without a result.
    connect(this, &QDialog::rejected, this, [this] { m_choice = Choice::Quit; });
}

FrmNovaBaza::Choice FrmNovaBaza::ask(const QString &path, QWidget *parent)
{
    FrmNovaBaza dialog(path, parent);
    dialog.exec();
    // Only the Choice comes back; the dialog, and any path set by chooseFile, is destroyed here,
    // so a caller that needs path() must build the dialog itself.
    return dialog.choice();
}

void FrmNovaBaza::createDatabase()
{
    NewDatabase made = NewDatabase::create(m_path);
    // The first attempt uses the default key rule. KeyInUse leads to a question, and only a yes
    // retries with KeyRule::Replace; a no leaves the dialog open and the choice unchanged.
    if (made.error == NewDatabase::Error::KeyInUse) {
        const QString question = made.message() + QStringLiteral("\n\n") +
                                 MessageOr(444, QStringLiteral("Da li ipak želite novu bazu? Stari ključ ostaje "
                                                               "sačuvan u podešavanjima."));
        const bool replace = m_ask ? m_ask(question) : askPlainQuestion(this, Caption, question, true);
        if (!replace)
            return;
        made = NewDatabase::create(m_path, NewDatabase::KeyRule::Replace);
    }
    // Checks either the first result or the retried one; on failure the message is shown and the
    // dialog stays open so another button can be tried.
    if (!made.ok()) {
        ShowMessage(made.message(), Caption);
        return;
    }
    m_choice = Choice::Created;
    accept();
}

void FrmNovaBaza::chooseFile()
{
    // An empty string counts as cancel and returns silently.
    const QString file = m_chooser ? m_chooser() : chooseWithDialog();
    if (file.isEmpty())
        return;
    // isFile rejects both missing paths and directories.
    if (!QFileInfo(file).isFile()) {
        ShowMessage(QStringLiteral("Datoteka ne postoji: ") + file, Caption);
        return;
    }
    if (!useDatabaseFile(file)) {
        ShowMessage(QStringLiteral("Ne mogu da upišem podešavanja."), Caption);
        return;
    }
    // m_path changes only after the settings were written, so path() names the file start-up will
    // open.
    m_path = file;
    m_choice = Choice::Chosen;
    accept();
}

QString FrmNovaBaza::chooseWithDialog()
{
    // Starts in the folder of the missing path, with the .mdb filter first and all files second.
    return QFileDialog::getOpenFileName(this, QStringLiteral("Izaberite bazu podataka"),
                                        QFileInfo(m_path).absolutePath(),
                                        QStringLiteral("Baza podataka (*.mdb);;Sve datoteke (*)"));
}

} // namespace velmora
