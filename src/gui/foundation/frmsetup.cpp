/*
 * Builds a settings dialog with seven tabs that are filled from SetupValues on construction and
 * written back through saveSetup when the user confirms. The constructor installs default message,
 * question and file-pick handlers, builds the tabs, and then calls load, which fills the widgets
 * and runs applyRules and applyModel to enable or disable dependent controls. Clicks on check
 * boxes and the model combo run those rules again. Backup, table update and key renewal act at
 * once through m_links, without saving. done stores the current tab so the next opening returns to
 * it, and callbacks in m_links are checked for being set before they are called.
 */
#include "gui/foundation/frmsetup.h"

#include "core/db/database.h"
#include "core/db/schema.h"
#include "core/desk/datamaintenance.h"
#include "core/foundation/appfolder.h"
#include "core/foundation/logs.h"
#include "core/foundation/runcontext.h"
#include "core/foundation/settingkeys.h"
#include "gui/foundation/fieldkind.h"
#include "gui/foundation/plaintext.h"
#include "gui/foundation/reportlook.h"
#include "gui/foundation/selectonfocus.h"
#include "gui/foundation/waitcursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace velmora {

namespace {

// Sets the object name from a Latin-1 literal and returns the same pointer, so a widget can be
// created, named and assigned in one expression.
template <typename W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QLineEdit *edit(const char *name, QWidget *parent)
{
    return named(new QLineEdit(parent), name);
}

QCheckBox *check(const char *name, const QString &caption, QWidget *parent)
{
    return named(new QCheckBox(caption, parent), name);
}

QPushButton *button(const char *name, const QString &caption, QWidget *parent)
{
    return named(new QPushButton(caption, parent), name);
}

} // namespace

FrmSetup::FrmSetup(SetupLinks links, QWidget *parent) : QDialog(parent), m_links(std::move(links))
{
    setObjectName(QStringLiteral("FrmSetup"));
    setWindowTitle(QStringLiteral("Setup"));
    // Later messages, questions and file picks in this class go through these three members rather
    // than through dialogs called directly.
    m_tell = [this](const QString &message) { showProgramMessage(this, message); };
    m_ask = [this](const QString &question) { return askProgramQuestion(this, question, true); };
    m_choose = [this](bool save, const QString &title, const QString &suggested) {
        // A save dialog is used for a backup target, which may be a new file, and an open dialog
        // for picking an existing database; both filter on *.mdb.
        return save ? QFileDialog::getSaveFileName(this, title, suggested, QStringLiteral("*.mdb"))
                    : QFileDialog::getOpenFileName(this, title, suggested, QStringLiteral("*.mdb"));
    };

    auto *heading = new QLabel(QStringLiteral("Razna Podešavanja"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    // Scales the heading font by 1.3; for example, 9 pt becomes 11.7 pt.
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    heading->setFont(bold);
    m_tabs = named(new QTabWidget(this), "SSTab1");
    // All seven captions stay in sight: the dialog is as wide as its tabs.
    m_tabs->tabBar()->setUsesScrollButtons(false);
    // Must run before load, which fills the widgets created here, and before m_tabs is added to
    // the layout.
    buildTabs();

    auto *backupButton = button("Command2", QStringLiteral("&Backup Database"), this);
    auto *ok = button("CmdOk", QStringLiteral("Sni&m promene"), this);
    auto *end = button("CmdEnd", QStringLiteral("&Kraj"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(backupButton);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(end);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(m_tabs);
    layout->addLayout(buttons);

    connect(backupButton, &QPushButton::clicked, this, &FrmSetup::backup);
    connect(ok, &QPushButton::clicked, this, [this] {
        // The dialog closes only when save succeeds; after a field problem or a failed step it
        // stays open with the typed values.
        if (save())
            accept();
    });
    connect(end, &QPushButton::clicked, this, &QDialog::reject);

    applyReportLook(*this, windowTitle(), false);
    // Runs after the connections exist. setChecked does not emit clicked, so the click handlers do
    // not fire while values are loaded.
    load();
}

FrmSetup::~FrmSetup() = default;

void FrmSetup::buildTabs()
{
    // One filter object, owned by the dialog, is shared by the six line edits it is installed on
    // at the end of this method.
    auto *focus = new SelectOnFocus(this);

    auto *user = new QWidget(m_tabs);
    m_organisation = edit("TxtNazivOrganizacije", user);
    m_areaCode = edit("TxtPozivni", user);
    m_intlPrefix = edit("TxtPozivMedjunarodni", user);
    setFieldKind(m_areaCode, FieldRule::prefix(QStringLiteral("Pozivni znak"), 10, true));
    setFieldKind(m_intlPrefix, FieldRule::prefix(QStringLiteral("Izlaz za medjunarodne razgovore"), 10, true));
    auto *userForm = new QFormLayout(user);
    auto *owner = named(new QLabel(QStringLiteral("&Naziv Korisnika"), user), "LblKorisnik");
    owner->setBuddy(m_organisation);
    userForm->addRow(owner, m_organisation);
    userForm->addRow(QStringLiteral("&Pozivni znak"), m_areaCode);
    userForm->addRow(QStringLiteral("&Izlaz za medjunarodne razgovore"), m_intlPrefix);
    m_tabs->addTab(user, QStringLiteral("Podaci o Korisniku"));

    // This is tab index 1. applyModel enables it only for the Panasonic model, so reordering the
    // tabs would change which tab is switched.
    auto *internal = new QWidget(m_tabs);
    m_internal = check("CheckIntercomCalls", QStringLiteral("Knjiži &Interne Pozive"), internal);
    m_internalAll = check("CheckAllIntercomCalls", QStringLiteral("Knjiži Interne Pozive ka &svim lokalima"), internal);
    m_chooseExtensions = button("CmdOdaberiLokale", QStringLiteral("&Odaberi lokale"), internal);
    m_internalMarker = edit("TxtInternalCallsMarker", internal);
    auto *internalForm = new QFormLayout(internal);
    internalForm->addRow(m_internal);
    internalForm->addRow(m_internalAll);
    internalForm->addRow(m_chooseExtensions);
    internalForm->addRow(QStringLiteral("Oznaka Internog &Poziva"), m_internalMarker);
    m_tabs->addTab(internal, QStringLiteral("Interni Pozivi"));

    auto *strings = new QWidget(m_tabs);
    m_ignore = edit("TxtStringIgnore", strings);
    m_ignore->setToolTip(
        plainToolTip(QStringLiteral("Ode upisati karakteristične stringove (odvojene zarezima) koje će program "
                                    "ignorisati")));
    m_diagnosis = check("CheckDiagnosis", QStringLiteral("&Proveravati dobijeni string"), strings);
    m_messages =
        check("CheckWriteMassageFromPBX",
              QStringLiteral("&Upisivati poruke dobijene od centrale, koje ne sadrže string gore naveden"), strings);
    auto *stringForm = new QFormLayout(strings);
    stringForm->addRow(QStringLiteral("String(ovi)  Za &Ignorisanje"), m_ignore);
    stringForm->addRow(m_diagnosis);
    stringForm->addRow(m_messages);
    m_tabs->addTab(strings, QStringLiteral("String"));

    auto *general = new QWidget(m_tabs);
    m_model = named(new QComboBox(general), "CmbCentrala");
    // Each model's enum value is stored as item data. chosenModel and load's findData use that
    // data, not the row, so the list order does not matter.
    for (const ExchangeModel model : knownExchangeModels())
        m_model->addItem(exchangeModelName(model), int(model));
    m_icon = check("CheckIcon", QStringLiteral("&Rad u pozadini"), general);
    m_hideForm = check("CheckHideForm", QStringLiteral("&Ukloni formu iz TaskBara"), general);
    m_exitConfirm = check("CheckPotvrdaIzlaz", QStringLiteral("&Potvrditi nameru gašenja aplikacije"), general);
    m_login = check("CheckLogin", QStringLiteral("&Login dijalog"), general);
    m_autostart =
        check("CheckLoadOnStartup", QStringLiteral("&Automatsko pokretanje programa pri pokretanju sistema"), general);
    m_showErrors = check("CheckViewMassage", QStringLiteral("Uključi poruke o &greškama"), general);
    auto *generalForm = new QFormLayout(general);
    generalForm->addRow(QStringLiteral("&Telefonska Centrala"), m_model);
    for (QCheckBox *box : {m_icon, m_hideForm, m_exitConfirm, m_login, m_autostart, m_showErrors})
        generalForm->addRow(box);
    m_tabs->addTab(general, QStringLiteral("Opšte postavke"));

    auto *incoming = new QWidget(m_tabs);
    m_incoming = check("CheckDolazni", QStringLiteral("Knjiži &Dolazne Pozive"), incoming);
    m_incomingMarker = edit("TxtIncomingCallMarker", incoming);
    m_incomingWithoutId =
        check("CheckDolazniBezID", QStringLiteral("Knjiži Dolazne Pozive &bez identifikacije"), incoming);
    m_incomingWithoutIdMarker = edit("TxtIncomingCallMarkerWithoutId", incoming);
    // These labels are members so applyModel can disable them together with their fields.
    m_incomingMarkerLabel = new QLabel(QStringLiteral("Oznaka Dolaznog &Poziva"), incoming);
    m_incomingMarkerLabel->setBuddy(m_incomingMarker);
    m_incomingWithoutIdLabel = new QLabel(QStringLiteral("Oznaka Dolaznog Poziva bez &identifikacije"), incoming);
    m_incomingWithoutIdLabel->setBuddy(m_incomingWithoutIdMarker);
    auto *incomingForm = new QFormLayout(incoming);
    incomingForm->addRow(m_incoming);
    incomingForm->addRow(m_incomingMarkerLabel, m_incomingMarker);
    incomingForm->addRow(m_incomingWithoutId);
    incomingForm->addRow(m_incomingWithoutIdLabel, m_incomingWithoutIdMarker);
    m_tabs->addTab(incoming, QStringLiteral("Dolazni Pozivi"));

    auto *data = new QWidget(m_tabs);
    m_serial = check("CheckServer", QStringLiteral("Podaci se čitaju sa &serijskog porta"), data);
    m_serialSetup = button("CmdSerialPort", QStringLiteral("Podesi serijski &Port"), data);
    m_network = check("CheckLANPort", QStringLiteral("Podaci se čitaju sa &LAN (TCP/IP)"), data);
    m_networkSetup = button("CmdLanPortConfigure", QStringLiteral("Podesi p&arametre"), data);
    m_deleteStale = check("CheckBrisZastarelih", QStringLiteral("Automatsko &brisanje zastarelih poziva"), data);
    m_staleDays = edit("TxtZastareliDan", data);
    // Accepts 0 to 36500 days, where 36500 is 100 times 365.
    setFieldKind(m_staleDays,
                 FieldRule::whole(QStringLiteral("Automatsko brisanje zastarelih poziva"), 0, 36500, true));
    // The width fits six digit glyphs plus 12 px, room for the five-digit maximum.
    m_staleDays->setMaximumWidth(m_staleDays->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12);
    m_databasePath = edit("TxtPathBase", data);
    auto *browse = button("Command1", QStringLiteral("..."), data);
    browse->setToolTip(QStringLiteral("Browse for files"));
    m_updateTables = button("CmdUpdateTables", QStringLiteral("&UpdateTables"), data);
    // The caption comes from newKeyCaption so the text is defined in one place.
    m_newKey = button("CmdNoviKljuc", newKeyCaption(), data);
    auto *dataForm = new QFormLayout(data);
    auto *serialRow = new QHBoxLayout;
    serialRow->addWidget(m_serial, 1);
    serialRow->addWidget(m_serialSetup);
    auto *networkRow = new QHBoxLayout;
    networkRow->addWidget(m_network, 1);
    networkRow->addWidget(m_networkSetup);
    auto *staleRow = new QHBoxLayout;
    auto *staleLabel = new QLabel(QStringLiteral("&Zastareli pozivi su stariji od "), data);
    staleLabel->setBuddy(m_staleDays);
    staleRow->addWidget(staleLabel);
    staleRow->addWidget(m_staleDays);
    staleRow->addWidget(new QLabel(QStringLiteral("dana"), data));
    staleRow->addStretch();
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(m_databasePath, 1);
    pathRow->addWidget(browse);
    dataForm->addRow(serialRow);
    dataForm->addRow(networkRow);
    dataForm->addRow(m_deleteStale);
    dataForm->addRow(staleRow);
    auto *pathLabel = new QLabel(QStringLiteral("Baza &Podataka"), data);
    pathLabel->setBuddy(m_databasePath);
    dataForm->addRow(pathLabel, pathRow);
    auto *databaseButtons = new QHBoxLayout;
    databaseButtons->addWidget(m_updateTables);
    databaseButtons->addWidget(m_newKey);
    databaseButtons->addStretch();
    dataForm->addRow(databaseButtons);
    m_tabs->addTab(data, QStringLiteral("Podaci"));
    buildMailTab();

    // m_mailServer and m_mailPort exist only after buildMailTab, so this loop has to stay after
    // that call.
    for (QLineEdit *line : {m_organisation, m_areaCode, m_intlPrefix, m_staleDays, m_mailServer, m_mailPort})
        line->installEventFilter(focus);

    // Serial and LAN input exclude each other: checking one unchecks the other, while unchecking
    // one leaves both off. setChecked does not emit clicked, so the two handlers do not trigger
    // each other.
    connect(m_serial, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            m_network->setChecked(false);
        applyRules();
    });
    connect(m_network, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            m_serial->setChecked(false);
        applyRules();
    });
    for (QCheckBox *box : {m_internal, m_internalAll, m_incoming})
        connect(box, &QCheckBox::clicked, this, &FrmSetup::applyRules);
    // Turning login on is checked against the open database. With no operators it is refused, with
    // a message, and unchecked. Turning it off, or having no open connection, skips the check, and
    // a database error is reported while the box stays checked.
    connect(m_login, &QCheckBox::clicked, this, [this](bool on) {
        if (!on || !m_links.conn || !m_links.conn->isOpen())
            return;
        try {
            if (!hasOperators(*m_links.conn)) {
                m_tell(noOperatorsMessage());
                m_login->setChecked(false);
            }
        } catch (const db::DbError &e) {
            m_tell(QString::number(e.code()) + u' ' + e.message());
        }
    });
    // activated fires only on a user's choice, not on the setCurrentIndex in load. The defaults
    // are filled in before the enabling rules run again.
    connect(m_model, &QComboBox::activated, this, [this] {
        fillEventLoginDefaults();
        applyModel();
    });
    connect(m_serialSetup, &QPushButton::clicked, this, [this] {
        // The dialog is rejected first, so unsaved edits are discarded. The port window is then
        // opened with argument 1 here and 2 for LAN.
        reject();
        if (m_links.openDataPort)
            m_links.openDataPort(1);
    });
    connect(m_networkSetup, &QPushButton::clicked, this, [this] {
        reject();
        if (m_links.openDataPort)
            m_links.openDataPort(2);
    });
    connect(m_chooseExtensions, &QPushButton::clicked, this, [this] {
        if (m_links.chooseExtensions)
            m_links.chooseExtensions();
    });
    // The tooltip shows the whole path, even when the field cuts it off.
    connect(m_databasePath, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_databasePath->setToolTip(plainToolTip(text)); });
    connect(browse, &QPushButton::clicked, this, &FrmSetup::browseDatabase);
    connect(m_updateTables, &QPushButton::clicked, this, &FrmSetup::updateTables);
    connect(m_newKey, &QPushButton::clicked, this, &FrmSetup::renewDatabaseKey);
}

void FrmSetup::buildMailTab()
{
    auto *mail = new QWidget(m_tabs);
    m_mailServer = edit("TxtMailServer", mail);
    setFieldKind(m_mailServer, FieldRule::host(QStringLiteral("Server za poštu"), 255, true));
    m_mailPort = edit("TxtMailPort", mail);
    setFieldKind(m_mailPort, FieldRule::whole(QStringLiteral("Port"), 1, 65535));
    // Seven digit glyphs plus 12 px, enough for the five-digit maximum 65535.
    m_mailPort->setMaximumWidth(m_mailPort->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 12);
    m_mailSecurity = named(new QComboBox(mail), "CmbMailSecurity");
    // The protocols' own names, the same in every language.
    m_mailSecurity->addItems({QStringLiteral("STARTTLS"), QStringLiteral("SMTPS")});
    m_mailSender = edit("TxtMailSender", mail);
    setFieldKind(m_mailSender, FieldRule::mailAddress(QStringLiteral("Pošiljalac"), 255, true));
    m_mailUser = edit("TxtMailUser", mail);
    setFieldKind(m_mailUser, FieldRule::text(QStringLiteral("Korisničko ime"), 255));
    m_mailPassword = edit("TxtMailPassword", mail);
    setFieldKind(m_mailPassword, FieldRule::text(QStringLiteral("Lozinka"), 255));
    m_mailPassword->setEchoMode(QLineEdit::Password);
    m_mailRecipients = edit("TxtMailRecipients", mail);
    setFieldKind(m_mailRecipients, FieldRule::mailAddresses(QStringLiteral("Primaoci"), 1000, true));
    m_mailCaFile = edit("TxtMailCaFile", mail);
    setFieldKind(m_mailCaFile, FieldRule::text(QStringLiteral("Sertifikat servera"), 1000));
    auto *form = new QFormLayout(mail);
    form->addRow(QStringLiteral("&Server za poštu"), m_mailServer);
    auto *portRow = new QHBoxLayout;
    portRow->addWidget(m_mailPort);
    auto *securityLabel = new QLabel(QStringLiteral("&Zaštita veze"), mail);
    securityLabel->setBuddy(m_mailSecurity);
    portRow->addWidget(securityLabel);
    portRow->addWidget(m_mailSecurity);
    portRow->addStretch();
    auto *portLabel = new QLabel(QStringLiteral("P&ort"), mail);
    portLabel->setBuddy(m_mailPort);
    form->addRow(portLabel, portRow);
    form->addRow(QStringLiteral("&Pošiljalac"), m_mailSender);
    form->addRow(QStringLiteral("Korisničko &ime"), m_mailUser);
    form->addRow(QStringLiteral("&Lozinka"), m_mailPassword);
    form->addRow(QStringLiteral("P&rimaoci"), m_mailRecipients);
    form->addRow(QStringLiteral("Sertifikat ser&vera"), m_mailCaFile);
    m_mailCaFile->setPlaceholderText(MessageOr(687, QStringLiteral("prazno: sertifikati sistema")));
    m_mailRecipients->setPlaceholderText(MessageOr(688, QStringLiteral("ime@firma.rs, recepcija@firma.rs")));
    m_tabs->addTab(mail, QStringLiteral("Pošta"));
}

void FrmSetup::load()
{
    const SetupValues v = SetupValues::load();
    m_organisation->setText(v.organisation);
    m_areaCode->setText(v.areaCode);
    m_intlPrefix->setText(v.intlPrefix);
    m_internal->setChecked(v.internalCalls);
    m_internalAll->setChecked(v.internalAllExtensions);
    m_internalMarker->setText(v.internalMarker);
    m_ignore->setText(v.ignoreText);
    m_diagnosis->setChecked(v.diagnosis);
    m_messages->setChecked(v.exchangeMessages);
    // A model the program does not know is shown, and saved, as the first.
    const int model = m_model->findData(int(v.exchangeModel));
    m_model->setCurrentIndex(model >= 0 ? model : 0);
    m_icon->setChecked(v.icon);
    m_hideForm->setChecked(v.hideForm);
    m_exitConfirm->setChecked(v.exitConfirm);
    m_login->setChecked(v.login);
    m_autostart->setChecked(v.startWithSystem);
    m_showErrors->setChecked(v.showErrors);
    m_incoming->setChecked(v.incomingCalls);
    m_incomingMarker->setText(v.incomingMarker);
    m_incomingWithoutId->setChecked(v.incomingWithoutId);
    m_incomingWithoutIdMarker->setText(v.incomingWithoutIdMarker);
    m_serial->setChecked(v.serialInput);
    // If both inputs are stored as on, serial wins, which keeps the rule that only one is checked.
    m_network->setChecked(v.networkInput && !v.serialInput);
    m_deleteStale->setChecked(v.deleteStale);
    m_staleDays->setText(v.staleDays);
    // Stored with forward slashes and shown with native separators; values converts it back.
    m_databasePath->setText(QDir::toNativeSeparators(v.databasePath));
    m_mailServer->setText(v.mailServer);
    m_mailPort->setText(v.mailPort);
    m_mailSecurity->setCurrentIndex(v.mailSmtps ? 1 : 0);
    m_mailSender->setText(v.mailSender);
    m_mailUser->setText(v.mailUser);
    // The stored password never comes back into the window.
    m_mailPassword->clear();
    // The placeholder appears only when a password is already stored; otherwise it is empty.
    m_mailPassword->setPlaceholderText(
        v.mailPasswordStored ? MessageOr(686, QStringLiteral("sačuvana; prazno polje je zadržava")) : QString());
    m_mailRecipients->setText(v.mailRecipients);
    m_mailCaFile->setText(v.mailCaFile);
    // The button is usable only when the startup setting UpdateTablesButton is on.
    m_updateTables->setEnabled(keys::startup::UpdateTablesButton.on());
    // Only an encrypted file has a key of the program's.
    m_newKey->setEnabled(m_links.renewDatabaseKey && m_links.conn && m_links.conn->isOpen() &&
                         m_links.conn->engine() == db::Engine::SqlCipher);
    applyRules();

    // On a client instance these ten controls are disabled after applyRules has run. values()
    // still reads them, so their loaded values are saved back unchanged.
    if (runContext().ClientInstance) {
        for (QWidget *w :
             std::initializer_list<QWidget *>{m_deleteStale, m_staleDays, m_ignore, m_serial, m_diagnosis, m_incoming,
                                              m_incomingMarker, m_incomingWithoutId, m_icon, m_autostart})
            w->setEnabled(false);
    }
    // Without an Incoming table the check box cannot be changed, and its loaded state is still
    // saved.
    if (m_links.conn && m_links.conn->isOpen() && !m_links.conn->PostojiTabela(QStringLiteral("Incoming")))
        m_incoming->setEnabled(false);
    // Clamps the stored index to the existing tabs; for example, a stored 9 with seven tabs gives
    // 6, and a negative value gives 0.
    m_tabs->setCurrentIndex(qBound(0, keys::run::SetupTab.integer(), m_tabs->count() - 1));
    applyModel();
}

void FrmSetup::applyRules()
{
    m_serialSetup->setEnabled(m_serial->isChecked());
    m_networkSetup->setEnabled(m_network->isChecked());
    const bool clientInstance = runContext().ClientInstance;
    // On a client instance both stay disabled whatever the check box says.
    m_incomingMarker->setEnabled(m_incoming->isChecked() && !clientInstance);
    m_incomingWithoutId->setEnabled(m_incoming->isChecked() && !clientInstance);
    m_internalAll->setEnabled(m_internal->isChecked());
    // Choosing single extensions applies only when internal calls are on and are not being booked
    // to all extensions.
    m_chooseExtensions->setEnabled(m_internal->isChecked() && !m_internalAll->isChecked());
    // The caption is read from the database only while the button is usable.
    if (m_chooseExtensions->isEnabled())
        refreshExtensionsCaption();
}

void FrmSetup::applyModel()
{
    const ExchangeModel model = chosenModel();
    // For Yeastar the enabled state of these controls is left as it is.
    if (model == ExchangeModel::Yeastar)
        return;
    const bool panasonic = model == ExchangeModel::Panasonic;
    for (QWidget *w : std::initializer_list<QWidget *>{m_incomingMarker, m_incomingMarkerLabel,
                                                       m_incomingWithoutIdMarker, m_incomingWithoutIdLabel})
        w->setEnabled(panasonic && (w != m_incomingMarker || m_incoming->isChecked()));
    // Index 1 is the internal calls tab built second in buildTabs.
    m_tabs->setTabEnabled(1, panasonic);
}

ExchangeModel FrmSetup::chosenModel() const
{
    return ExchangeModel(m_model->currentData().toInt());
}

void FrmSetup::refreshExtensionsCaption()
{
    // With no open connection the caption is left unchanged.
    if (!m_links.conn || !m_links.conn->isOpen())
        return;
    try {
        m_chooseExtensions->setText(chooseExtensionsCaption(*m_links.conn));
    } catch (const db::DbError &) {
        // A database error falls back to the plain caption built in buildTabs.
        m_chooseExtensions->setText(QStringLiteral("&Odaberi lokale"));
    }
}

void FrmSetup::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_organisation->setFocus();
    // Called on every show, so a refresh requested while the dialog was hidden is picked up.
    extensionsChosen();
}

void FrmSetup::extensionsChosen()
{
    // The run flag is cleared before the caption is reread, so each request leads to one refresh.
    if (keys::run::InternalCallsRefresh.on()) {
        keys::run::InternalCallsRefresh.write(false);
        refreshExtensionsCaption();
    }
}

void FrmSetup::done(int result)
{
    // done is reached by both accept and reject, so the tab is remembered either way. It is
    // written as text and read back with integer() in load.
    keys::run::SetupTab.write(QString::number(m_tabs->currentIndex()));
    QDialog::done(result);
}

SetupValues FrmSetup::values() const
{
    SetupValues v;
    v.organisation = m_organisation->text();
    v.areaCode = m_areaCode->text();
    v.intlPrefix = m_intlPrefix->text();
    v.internalCalls = m_internal->isChecked();
    v.internalAllExtensions = m_internalAll->isChecked();
    v.internalMarker = m_internalMarker->text();
    v.ignoreText = m_ignore->text();
    v.diagnosis = m_diagnosis->isChecked();
    v.exchangeMessages = m_messages->isChecked();
    v.exchangeModel = chosenModel();
    v.icon = m_icon->isChecked();
    v.hideForm = m_hideForm->isChecked();
    v.exitConfirm = m_exitConfirm->isChecked();
    v.login = m_login->isChecked();
    v.startWithSystem = m_autostart->isChecked();
    v.showErrors = m_showErrors->isChecked();
    v.incomingCalls = m_incoming->isChecked();
    v.incomingMarker = m_incomingMarker->text();
    v.incomingWithoutId = m_incomingWithoutId->isChecked();
    v.incomingWithoutIdMarker = m_incomingWithoutIdMarker->text();
    v.serialInput = m_serial->isChecked();
    v.networkInput = m_network->isChecked();
    v.deleteStale = m_deleteStale->isChecked();
    v.staleDays = m_staleDays->text();
    // Converted back to forward slashes, matching what load turned into native separators.
    v.databasePath = QDir::fromNativeSeparators(m_databasePath->text());
    v.mailServer = m_mailServer->text();
    v.mailPort = m_mailPort->text();
    v.mailSmtps = m_mailSecurity->currentIndex() == 1;
    v.mailSender = m_mailSender->text();
    v.mailUser = m_mailUser->text();
    v.mailPassword = m_mailPassword->text();
    v.mailRecipients = m_mailRecipients->text();
    v.mailCaFile = m_mailCaFile->text();
    return v;
}

bool FrmSetup::save()
{
    // A field problem stops the save before anything is written, and the problem is reported
    // through m_tell.
    if (refuseFieldProblem(this, m_tell))
        return false;
    SetupSaveResult result;
    {
        // The scope ends the wait cursor before any message box appears.
        WaitCursor wait;
        result = saveSetup(values(), m_links.conn, m_links.context);
    }
    if (!result.ok) {
        m_tell(result.failedStep);
        return false;
    }
    // A changed database path is still a successful save; the message only tells the user to
    // restart.
    if (result.databasePathChanged)
        m_tell(restartMessage());
    // A typed password does not stay in the window once it is stored.
    m_mailPassword->clear();
    // The callback receives the result after the typed password has already been cleared from the
    // field.
    if (m_links.saved)
        m_links.saved(result);
    return true;
}

void FrmSetup::backup()
{
    // Creates the backup folder if it is missing, so the save dialog can open inside it.
    QDir().mkpath(backup::folder());
    // The suggested file name is built from the current date and time.
    const QString suggested = QDir(backup::folder()).filePath(backup::defaultName(QDateTime::currentDateTime()));
    const QString target = m_choose(true, QStringLiteral("Backup Database"), suggested);
    if (!target.isEmpty())
        backupTo(target);
}

bool FrmSetup::backupTo(const QString &target)
{
    // A range of 0 to 0 shows a busy indicator until the first callback sets the maximum, and the
    // dialog appears only after 500 ms.
    QProgressDialog steps(QStringLiteral("Backup Database"), QStringLiteral("Odu&stani"), 0, 0, this);
    steps.setWindowModality(Qt::WindowModal);
    steps.setMinimumDuration(500);
    const db::BackupResult result =
        backup::take(m_links.databasePath, m_links.databaseKey, target, [&steps](int done, int total) {
            steps.setMaximum(total);
            steps.setValue(done);
            // The callback returns false once Cancel is pressed, which is how cancelling reaches
            // backup::take.
            return !steps.wasCanceled();
        });
    // Hides the progress dialog before any message is shown.
    steps.reset();
    // A cancelled backup shows no message and returns false.
    if (result.cancelled)
        return false;
    if (result.ok)
        m_tell(MessageOr(767, QStringLiteral("Rezervna kopija baze podataka je sačuvana:")) + QStringLiteral("\r\n") +
               QDir::toNativeSeparators(target));
    else
        m_tell(MessageOr(768, QStringLiteral("Rezervna kopija baze podataka nije napravljena:")) +
               QStringLiteral("\r\n") + result.message);
    return result.ok;
}

void FrmSetup::updateTables()
{
    // Without an open connection the button does nothing, silently.
    if (!m_links.conn || !m_links.conn->isOpen())
        return;
    bool ok = false;
    {
        WaitCursor wait;
        try {
            // Going by the messages below, true means tables were changed and false means they
            // were already current.
            ok = db::UpdateTables(*m_links.conn);
        } catch (const db::DbError &e) {
            m_tell(QString::number(e.code()) + u' ' + e.message());
            // Returning inside the scope still ends the wait cursor through its destructor.
            return;
        }
    }
    m_tell(ok ? QStringLiteral("UpdateTables: tabele su ažurirane")
              : QStringLiteral("UpdateTables: tabele su već ažurne"));
}

QString FrmSetup::newKeyCaption()
{
    return QStringLiteral("&Novi ključ baze podataka");
}

bool FrmSetup::renewDatabaseKey()
{
    if (!m_links.renewDatabaseKey)
        return false;
    const QString question =
        MessageOr(441, QStringLiteral("Baza podataka dobija novi ključ, koji se čuva u podešavanjima (stari ostaje "
                                      "sačuvan pored njega). Kopije baze napravljene do sada otvaraju se starim "
                                      "ključem. Da li želite da nastavite?"));
    // A no leaves the key and the settings untouched.
    if (!m_ask(question))
        return false;
    bool renewed = false;
    {
        WaitCursor wait;
        renewed = m_links.renewDatabaseKey();
    }
    if (!renewed) {
        m_tell(MessageOr(446, QStringLiteral("Ključ baze podataka nije promenjen (vidi ErrorLog.txt). Ako je baza "
                                             "otvorena u drugom prozoru ili programu, zatvorite ga i pokušajte "
                                             "ponovo.")));
        return false;
    }
    // A backup from now on needs the new key.
    m_links.databaseKey = keys::startup::DatabasePassword.text();
    m_tell(MessageOr(445, QStringLiteral("Baza podataka ima novi ključ.")));
    return true;
}

void FrmSetup::browseDatabase()
{
    // Starts in the stored database location, or in the program's folder when none is set.
    const QString location = keys::startup::DatabaseLocation.textOr(AppFolder::path());
    const QString chosen = m_choose(false, QStringLiteral("Baza Podataka"), location);
    // Only the text field changes; the path is written when the dialog is saved.
    if (!chosen.isEmpty())
        m_databasePath->setText(QDir::toNativeSeparators(chosen));
}

} // namespace velmora
