/*
 * Main window of the desk program: it builds the labels, pictures and menus, shows what the core
 * reports, and passes tray, close, activation and mouse events on to its DeskHost. Status text
 * lives in the StatusLine model `m_status`, and each record setter updates the model and then
 * calls paintStatus. The notice and totals are kept in fields so that setCallsHidden(false) can
 * show them again. The operator's rights and caption are applied on the first refreshStatus and
 * then on each OperatorSession change. Closing goes through exitCommand while exit confirmation is
 * on, and closeEvent calls the host's shutDown once.
 */
#include "gui/foundation/frmmain.h"

#include "core/foundation/errors.h"
#include "core/foundation/keappini.h"
#include "core/foundation/menurights.h"
#include "core/foundation/operatorsession.h"
#include "core/foundation/runcontext.h"
#include "core/foundation/settingkeys.h"
#include "core/records/recordpipeline.h"
#include "gui/foundation/deskhost.h"
#include "gui/foundation/interfacetexts.h"
#include "gui/foundation/menutree.h"
#include "gui/foundation/plaintext.h"
#include "gui/records/frmparametri.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QRandomGenerator>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

namespace {

// Twips of the original form heights at 15 twips per pixel.
static_assert(FrmMain::HeightWithCabins == 6300 / 15 && FrmMain::HeightWithoutCabins == 3900 / 15);
// How many start-up pictures there are to choose from: bounded(15) gives 0 to 14 for
// pictureFileFor, and an empty path leaves Image2 without a picture.
constexpr int PictureCount = 15;

// Sends messages reported through the error sink to a plain message box over the main window; the
// constructor installs it and the destructor removes it.
class MessageBoxSink final : public ErrorSink
{
public:
    explicit MessageBoxSink(QWidget *parent) : m_parent(parent) {}
    void showMessage(const QString &caption, const QString &text) override
    {
        showPlainMessage(m_parent, caption, text);
    }

private:
    QWidget *m_parent;
};

// Status colours as painted; WindowText and Unchanged both fall through to the WindowText colour
// of the palette passed in.
QColor statusColour(StatusColour colour, const QPalette &palette)
{
    switch (colour) {
    case StatusColour::Blue:
        return QColor(0, 0, 255);
    case StatusColour::DarkRed:
        return QColor(192, 0, 0);
    case StatusColour::DarkGreen:
        return QColor(0, 64, 0);
    case StatusColour::WindowText:
    case StatusColour::Unchanged:
        break;
    }
    return palette.color(QPalette::WindowText);
}

// The pipeline's log colour as a status colour; WindowText, and anything the switch does not name,
// gives StatusColour::WindowText.
StatusColour statusColourOf(LogColour colour)
{
    switch (colour) {
    case LogColour::Blue:
        return StatusColour::Blue;
    case LogColour::DarkRed:
        return StatusColour::DarkRed;
    case LogColour::DarkGreen:
        return StatusColour::DarkGreen;
    case LogColour::WindowText:
        break;
    }
    return StatusColour::WindowText;
}

// A single click (Trigger) counts as a left button release and the context request as a right
// button release; a middle click and any other reason give Other.
TrayMessage trayMessageFor(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        return TrayMessage::LeftButtonUp;
    case QSystemTrayIcon::DoubleClick:
        return TrayMessage::LeftDoubleClick;
    case QSystemTrayIcon::Context:
        return TrayMessage::RightButtonUp;
    default:
        return TrayMessage::Other;
    }
}

} // namespace

// The sink is installed first so that errors raised while the widgets and menus are built already
// reach a message box; updateLogFileMenus needs the actions of buildMenus, and setCabinsShown
// needs the cabin area of buildWidgets.
FrmMain::FrmMain(DeskHost &host, QWidget *parent)
    : QMainWindow(parent), m_sink(std::make_unique<MessageBoxSink>(this)), m_host(host)
{
    setObjectName(QStringLiteral("FrmMain"));
    setErrorSink(m_sink.get());
    m_status.setBanner(statusBanner());

    buildWidgets();
    buildMenus();
    resize(760, 480);
    updateLogFileMenus();
    // Starts without cabins, so the 480 just set is replaced by at most 260 while the width stays
    // 760.
    setCabinsShown(false);
    addTrayIcon();
    // Without a session the operator is applied only by the first refreshStatus.
    if (OperatorSession *session = m_host.operatorSession()) {
        connect(session, &OperatorSession::changed, this, [this] {
            // Start-up sets the operator before its menu steps; the first
            // refresh applies what start-up left.
            if (m_operatorApplied)
                applyOperator();
        });
    }
}

FrmMain::~FrmMain()
{
    // Another sink may have been installed since; only this window's own is cleared, so the global
    // never points at the destroyed sink.
    if (errorSink() == m_sink.get())
        setErrorSink(nullptr);
}

void FrmMain::buildWidgets()
{
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("FrmMainBackground"));
    auto *layout = new QVBoxLayout(central);

    auto *top = new QHBoxLayout;
    m_imageParametri = new QLabel(central);
    m_imageParametri->setObjectName(QStringLiteral("ImageParametri"));
    // Shown by a Shift+right click on Image2 and hidden by a left click on the window (see
    // eventFilter and mousePressEvent).
    m_imageParametri->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    m_imageParametri->setToolTip(QStringLiteral("Parametri centrale nisu podešeni"));
    m_imageParametri->hide();
    top->addWidget(m_imageParametri);
    top->addStretch();

    m_image2 = new QLabel(central);
    m_image2->setObjectName(QStringLiteral("Image2"));
    m_image2->setMinimumSize(48, 48);
    m_image2->setAlignment(Qt::AlignRight | Qt::AlignTop);
    const QString picture = pictureFileFor(int(QRandomGenerator::global()->bounded(PictureCount)));
    if (!picture.isEmpty())
        m_image2->setPixmap(QPixmap(picture));
    // The right clicks on this picture are handled in eventFilter.
    m_image2->installEventFilter(this);
    top->addWidget(m_image2);
    layout->addLayout(top);

    // The cabin rows are placed here by their own widgets.  Without cabins
    // the area is hidden and the filler keeps the status line at the bottom.
    m_cabinArea = new QWidget(central);
    m_cabinArea->setObjectName(QStringLiteral("FrameKabine"));
    layout->addWidget(m_cabinArea, 1);
    // The filler sits right after the cabin area: setCabinsShown finds it at indexOf(area) + 1,
    // and addFrame inserts before the area so the two stay neighbours.
    layout->addStretch(1);

    auto *totals = new QHBoxLayout;
    m_imageConnected = new QLabel(central);
    m_imageConnected->setObjectName(QStringLiteral("ImageTCPConnected"));
    m_imageConnected->setPixmap(style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(16, 16));
    m_imageConnected->setToolTip(QStringLiteral("Konektovan"));
    m_imageConnected->hide();
    m_imageNotConnected = new QLabel(central);
    m_imageNotConnected->setObjectName(QStringLiteral("ImageTCPNotConnected"));
    m_imageNotConnected->setPixmap(style()->standardIcon(QStyle::SP_DialogCancelButton).pixmap(16, 16));
    m_imageNotConnected->setToolTip(QStringLiteral("Nije konektovan"));
    m_imageNotConnected->hide();
    m_image1 = new QLabel(central);
    m_image1->setObjectName(QStringLiteral("Image1"));
    m_image1->setPixmap(style()->standardIcon(QStyle::SP_ArrowUp).pixmap(16, 16));
    m_image1->hide();
    totals->addWidget(m_imageConnected);
    totals->addWidget(m_imageNotConnected);
    totals->addWidget(m_image1);
    totals->addStretch();
    m_captionNaplaceno = new QLabel(QStringLiteral("Naplaćeno"), central);
    m_captionNaplaceno->setObjectName(QStringLiteral("LblNaplaceno"));
    m_lblNaplaceno = new QLabel(central);
    m_lblNaplaceno->setObjectName(QStringLiteral("LblNaplacenoSuma"));
    auto *captionUtroseno = new QLabel(QStringLiteral("Utrošeno"), central);
    captionUtroseno->setObjectName(QStringLiteral("LblUtroseno"));
    m_lblUtroseno = new QLabel(central);
    m_lblUtroseno->setObjectName(QStringLiteral("LblUtrosenoSuma"));
    // Both totals show plain text, right-aligned in at least 90 pixels, and a press on either is
    // caught by eventFilter.
    for (QLabel *total : {m_lblNaplaceno, m_lblUtroseno}) {
        total->setTextFormat(Qt::PlainText);
        total->setMinimumWidth(90);
        total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        total->installEventFilter(this);
    }
    totals->addWidget(m_captionNaplaceno);
    totals->addWidget(m_lblNaplaceno);
    totals->addSpacing(16);
    totals->addWidget(captionUtroseno);
    totals->addWidget(m_lblUtroseno);
    layout->addLayout(totals);

    m_lblObavestenje = new QLabel(central);
    m_lblObavestenje->setObjectName(QStringLiteral("LblObavestenje"));
    makePlain(m_lblObavestenje);
    m_lblObavestenje->setWordWrap(true);
    // Blinking must not make the rows below jump.
    QSizePolicy keep = m_lblObavestenje->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_lblObavestenje->setSizePolicy(keep);
    layout->addWidget(m_lblObavestenje);

    m_lblLog = new QLabel(central);
    m_lblLog->setObjectName(QStringLiteral("LblLog"));
    // A record's columns line up only in a fixed-pitch font.
    makePlain(m_lblLog, true);
    // Auto-fill makes the sunken panel paint its palette's background, so the stored start-up
    // colour below shows behind the text.
    m_lblLog->setAutoFillBackground(true);
    m_lblLog->setFrameShape(QFrame::Panel);
    m_lblLog->setFrameShadow(QFrame::Sunken);
    layout->addWidget(m_lblLog);

    RgbColour background;
    // When no stored colour can be parsed, the default palette stays.
    if (parseStoredColour(keys::startup::BackColour.text(), background)) {
        QPalette p = palette();
        p.setColor(QPalette::Window, QColor(background.red, background.green, background.blue));
        setPalette(p);
        m_lblLog->setPalette(p);
        // The colour is the window's, not the menu's: a disabled menu
        // command stays readable on the system background.
        QPalette menu = QApplication::palette(menuBar());
        menu.setColor(QPalette::Window, menu.color(QPalette::Window));
        menuBar()->setPalette(menu);
    }
    setCentralWidget(central);
}

void FrmMain::buildMenus()
{
    m_actions = new DeskActions(this);
    // value() gives nullptr when the menu tree has no "MnuIzvestajMeni"; handleTrayMessage checks
    // for that before showing the popup.
    m_izvestaj =
        buildMainMenu(menuBar(), *m_actions, m_host.context().TextsAvailable).value(QStringLiteral("MnuIzvestajMeni"));
    m_actions->setHandler(QStringLiteral("mnuExit"), [this] { exitCommand(ExitCommand::MenuExit); });
    m_actions->setHandler(TrayMenuExit, [this] { exitCommand(ExitCommand::TrayMenuExit); });
    m_actions->setHandler(QStringLiteral("mnuabout"), [this] { showAbout(); });
    m_actions->setHandler(QStringLiteral("mnuoptions"), [this] { openParametri(); });
    // The tray's separator and exit items stay hidden until the window is minimized or first
    // activated with the tray icon configured.
    setTrayMenuVisible(false);
}

QAction *FrmMain::menuAction(const QString &name) const
{
    return m_actions->action(name);
}

void FrmMain::applyInterfaceTexts()
{
    // The banner is read again so that it follows the interface texts just loaded.
    m_status.setBanner(statusBanner());
    velmora::applyInterfaceTexts(this);
}

void FrmMain::applyHotelMode(bool hotel)
{
    // Charged calls are a hotel's matter: the total shows in hotel mode only.
    m_captionNaplaceno->setVisible(hotel);
    m_lblNaplaceno->setVisible(hotel);
    // applyHotelMode(true) returns before the loops, so it never re-enables or shows again items
    // that an earlier call blocked.
    if (hotel)
        return;
    for (const QString &name : nonHotelDisabledMenus())
        m_actions->setAllowed(name, false);
    for (const QString &name : nonHotelHiddenMenus()) {
        if (QAction *action = menuAction(name))
            action->setVisible(false);
    }
}

void FrmMain::setCallReportsVisible(bool incoming, bool internal)
{
    if (QAction *action = menuAction(QStringLiteral("mnuDolazni")))
        action->setVisible(incoming);
    if (QAction *action = menuAction(QStringLiteral("MnuInternalCalls")))
        action->setVisible(internal);
}

void FrmMain::updateLogFileMenus()
{
    // Each log menu is visible only while its file exists at the time of the call.
    if (QAction *action = menuAction(QStringLiteral("MnuNepoznati")))
        action->setVisible(unknownNumbersFileExists());
    if (QAction *action = menuAction(QStringLiteral("MnuIgnorisani")))
        action->setVisible(ignoredRecordsFileExists());
}

void FrmMain::setCabinsShown(bool shown)
{
    m_cabinsShown = shown;
    m_cabinArea->setVisible(shown);
    if (auto *box = qobject_cast<QBoxLayout *>(centralWidget()->layout())) {
        const int filler = box->indexOf(m_cabinArea) + 1;
        // Shown cabins take the spare height themselves (filler stretch 0); hidden, the filler
        // takes it and keeps the status line at the bottom.
        box->setStretch(filler, shown ? 0 : 1);
    }
    // Without cabins the window is no taller than its rows need.
    resize(width(), shown ? HeightWithCabins : std::min(int(HeightWithoutCabins), sizeHint().height()));
}

void FrmMain::setCabinRows(QWidget *rows)
{
    auto *box = new QVBoxLayout(m_cabinArea);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(rows);
    // Blank while nobody is logged in, without the window changing its size.
    QSizePolicy keep = rows->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    rows->setSizePolicy(keep);
    // The rows follow the current hidden state, so rows set while calls are hidden start blank.
    rows->setVisible(!m_callsHidden);
    m_cabinRows = rows;
}

void FrmMain::setCallsHidden(bool hidden)
{
    // Nothing changes when the state is the same, so the repaint and the notice reset run only on
    // a real switch.
    if (hidden == m_callsHidden)
        return;
    m_callsHidden = hidden;
    paintStatus();
    paintTotals();
    // Showing again restores the notice kept in `m_notice` while it was blank.
    m_lblObavestenje->setText(hidden ? QString() : m_notice);
    if (m_cabinRows)
        m_cabinRows->setVisible(!hidden);
}

QString FrmMain::menuPath(const QString &itemName) const
{
    // Keeps a doubled ampersand as a literal one: "&&Save &As" becomes "\x01Save &As", then
    // "\x01Save As", then "&Save As".
    const auto plain = [](QString caption) {
        caption.replace(QLatin1String("&&"), QStringLiteral("\x01"));
        caption.remove(u'&');
        caption.replace(QStringLiteral("\x01"), QStringLiteral("&"));
        return caption;
    };
    QAction *item = menuAction(itemName);
    if (!item)
        return QString();
    // Only menus directly on the menu bar are searched; an item in a submenu, or in none, gets its
    // own caption alone.
    for (QAction *top : menuBar()->actions()) {
        if (top->menu() && top->menu()->actions().contains(item))
            return plain(top->menu()->title()) + QStringLiteral(" -> ") + plain(item->text());
    }
    return plain(item->text());
}

void FrmMain::addFrame(QWidget *frame)
{
    auto *box = qobject_cast<QBoxLayout *>(centralWidget()->layout());
    // The frame is moved into the central widget and inserted at the cabin area's index, which
    // puts it directly above the area.
    frame->setParent(centralWidget());
    box->insertWidget(box->indexOf(m_cabinArea), frame);
}

void FrmMain::addTrayIcon()
{
    // No second icon is made, and none at all where the system has no notification area; canHide
    // then stays false, so the window is never hidden.
    if (m_tray || !QSystemTrayIcon::isSystemTrayAvailable())
        return;
    // The window's icon when it has one, else a standard computer icon.
    const QIcon icon = windowIcon().isNull() ? style()->standardIcon(QStyle::SP_ComputerIcon) : windowIcon();
    m_tray = new QSystemTrayIcon(icon, this);
    m_tray->setToolTip(QStringLiteral("Velmora "));
    connect(m_tray, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) { handleTrayMessage(trayMessageFor(reason)); });
    m_tray->show();
}

void FrmMain::removeTrayIcon()
{
    if (!m_tray)
        return;
    m_tray->hide();
    // Deleted at once instead of with the window; the null pointer lets addTrayIcon create a new
    // one and makes canHide false.
    delete m_tray;
    m_tray = nullptr;
}

bool FrmMain::canHide() const
{
    // Hidden without an icon to bring it back, the window would be lost.
    return m_tray && m_tray->isVisible();
}

void FrmMain::setTrayMenuVisible(bool visible)
{
    for (const QString &name : {TrayMenuSeparator, TrayMenuExit}) {
        if (QAction *action = menuAction(name))
            action->setVisible(visible);
    }
}

void FrmMain::restoreFromTray()
{
    showNormal();
    raise();
    activateWindow();
    m_host.keepHousekeeping();
    setTrayMenuVisible(false);
}

void FrmMain::handleTrayMessage(TrayMessage message)
{
    // trayAction decides from the message and whether the window is minimized or hidden now.
    switch (trayAction(message, isMinimized() || isHidden())) {
    case TrayAction::Restore:
        restoreFromTray();
        break;
    case TrayAction::PopupMenu:
        // The report menu pops up at the mouse position.
        if (m_izvestaj)
            m_izvestaj->popup(QCursor::pos());
        break;
    case TrayAction::None:
        break;
    }
}

void FrmMain::refreshStatus()
{
    // Each refresh gives the model the host's current input description before painting.
    m_status.refresh(m_host.describeInput());
    paintStatus();

    // Toggling the notice on every refresh makes it blink at the refresh rate; its size is kept
    // while hidden.
    m_lblObavestenje->setHidden(!m_lblObavestenje->isHidden());

    const OperatorSession *session = m_host.operatorSession();
    // A login is requested on every refresh while there is no session or nobody is logged in.
    if (!session || !session->loggedIn())
        m_host.requestLogin(*this);
    if (!m_operatorApplied)
        applyOperator();
}

void FrmMain::applyOperator()
{
    m_operatorApplied = true;
    const RunContext &run = m_host.context();
    const OperatorSession *session = m_host.operatorSession();
    const QString name = session ? session->name() : QString();
    // Without a session the name is empty and the level is 1.
    const int level = session ? session->rights() : 1;
    // The rights table reads the name as well as the level.
    const QHash<QString, bool> rights = menuRights(level, run.ReadingInstance, name);
    // Each entry of the rights table allows or blocks its item; items not in the table keep their
    // state.
    for (auto it = rights.cbegin(); it != rights.cend(); ++it)
        m_actions->setAllowed(it.key(), it.value());

    // The caption is rebuilt only when captionNeedsUpdate finds the title out of date for this
    // name.
    if (captionNeedsUpdate(windowTitle(), name)) {
        CaptionInput caption;
        caption.operatorName = name;
        caption.clientInstance = run.ClientInstance;
        caption.serviceMode = run.ServiceMode;
        caption.serviceStart = m_host.serviceStart();
        caption.serviceSeconds = run.ServiceSeconds;
        setWindowTitle(mainCaption(caption));
    }
}

void FrmMain::paintStatus()
{
    // While calls are hidden the text and tooltip are blank, but the model keeps them, and
    // strike-out and colour are still applied.
    m_lblLog->setText(m_callsHidden ? QString() : m_status.text());
    QFont font = m_lblLog->font();
    font.setStrikeOut(m_status.struckThrough());
    m_lblLog->setFont(font);
    QPalette p = m_lblLog->palette();
    // The fallback colour comes from the window's palette, not the label's, which still holds the
    // colour of the previous paint.
    p.setColor(QPalette::WindowText, statusColour(m_status.colour(), palette()));
    m_lblLog->setPalette(p);
    m_lblLog->setToolTip(m_callsHidden ? QString() : m_status.toolTip());
}

void FrmMain::showRecord(const QString &text)
{
    m_status.showText(text);
    paintStatus();
}

void FrmMain::setRecordColour(StatusColour colour)
{
    m_status.setColour(colour);
    paintStatus();
}

void FrmMain::setRecordStruckThrough(bool struck)
{
    m_status.setStruckThrough(struck);
    paintStatus();
}

void FrmMain::setRecordCount(int count)
{
    m_status.setRecordCount(count);
    paintStatus();
}

// All four parts are set in the model before a single paint.
void FrmMain::showLblLog(const LblLogState &state)
{
    m_status.showText(state.text);
    m_status.setStruckThrough(state.struck);
    m_status.setColour(statusColourOf(state.colour));
    m_status.setToolTip(state.toolTip);
    paintStatus();
}

void FrmMain::holdStatus(int ticks)
{
    // Only the model changes: the hold affects later refreshes and nothing is repainted now.
    m_status.hold(ticks);
}

void FrmMain::setNotice(const QString &text)
{
    m_notice = text;
    m_lblObavestenje->setText(m_callsHidden ? QString() : text);
    // The signal fires for every notice set, even while calls are hidden and the label stays
    // blank.
    emit noticeShown(text);
}

void FrmMain::clearNotice()
{
    m_notice.clear();
    // Clearing emits no noticeShown.
    m_lblObavestenje->clear();
}

void FrmMain::setImageParametriVisible(bool visible)
{
    m_imageParametri->setVisible(visible);
}

void FrmMain::setUnknownNumbersMenuVisible(bool visible)
{
    if (QAction *action = menuAction(QStringLiteral("MnuNepoznati")))
        action->setVisible(visible);
}

void FrmMain::setLogo(const QString &path)
{
    // A path that loads no picture leaves the current one.
    const QPixmap logo(path);
    if (!logo.isNull())
        m_image2->setPixmap(logo);
}

void FrmMain::openParametri()
{
    RecordLayoutState *layout = m_host.layoutState();
    // Without a record layout state the dialog is not opened.
    if (!layout)
        return;
    // The QPointer becomes null when the dialog deletes itself on close, so the next call creates
    // a new one; while it exists, the same dialog is brought to the front.
    if (!m_parametri) {
        auto *dialog = new FrmParametri(m_host.connection(), *layout, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(dialog, &QDialog::finished, this, &FrmMain::parametriClosed);
        m_parametri = dialog;
    }
    m_parametri->show();
    m_parametri->raise();
    m_parametri->activateWindow();
}

void FrmMain::exitCommand(ExitCommand command)
{
    const QString question = exitQuestion(command);
    // An empty question exits without asking; a refusal from the host leaves the window open.
    if (!question.isEmpty() && !m_host.ask(this, question))
        return;
    closeWithoutQuestion();
}

void FrmMain::closeWithoutQuestion()
{
    // The flag is set before close() so closeEvent does not ask again, and cleared if the close is
    // refused.
    m_exitConfirmed = true;
    if (!close())
        m_exitConfirmed = false;
}

void FrmMain::closeEvent(QCloseEvent *e)
{
    // The question is deferred by a zero timer so that it runs after this close event is finished;
    // a yes comes back here through closeWithoutQuestion with the flag set.
    if (!m_exitConfirmed && keys::startup::ExitConfirm.on()) {
        // The close button cannot be removed everywhere: it asks like the
        // Exit menu instead.
        e->ignore();
        QTimer::singleShot(0, this, [this] { exitCommand(ExitCommand::MenuExit); });
        return;
    }
    removeTrayIcon();
    // The host is shut down only once, even if further close events arrive.
    if (!m_shutDown) {
        m_shutDown = true;
        m_host.shutDown();
    }
    e->accept();
}

QMessageBox *FrmMain::createAboutBox(const QString &organisation, QWidget *parent)
{
    // The text is "Velmora <version>" and the organisation name on a second line.
    auto *box =
        new QMessageBox(QMessageBox::Information, QStringLiteral("About"),
                        QStringLiteral("Velmora %1\n%2").arg(QCoreApplication::applicationVersion(), organisation),
                        QMessageBox::Ok, parent);
    box->setObjectName(QStringLiteral("FrmAbout"));
    // The organisation name comes from the settings file.
    box->setTextFormat(Qt::PlainText);
    return box;
}

void FrmMain::showAbout()
{
    QMessageBox *box = createAboutBox(m_host.context().OrganisationName, this);
    // open() shows the box without blocking, and it deletes itself when closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

bool FrmMain::event(QEvent *e)
{
    // The base class handles the event first; activation work runs after it.
    const bool handled = QMainWindow::event(e);
    if (e->type() == QEvent::WindowActivate)
        activate();
    return handled;
}

void FrmMain::activate()
{
    // The first activation alone reads the tray settings: with the icon on, the window hides
    // itself after the activation (if the icon can bring it back) and the tray menu items appear.
    if (m_firstActivation) {
        m_firstActivation = false;
        const TraySettings tray = traySettings();
        if (tray.icon) {
            if (tray.formHide && canHide())
                QTimer::singleShot(0, this, &QWidget::hide);
            m_host.keepHousekeeping();
            setTrayMenuVisible(true);
        }
    }
    m_host.activated();
    refreshStatus();
    // Every override cursor still pushed is removed, so a busy cursor left by earlier work does
    // not stay.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void FrmMain::changeEvent(QEvent *e)
{
    QMainWindow::changeEvent(e);
    // Only a state change that leaves the window minimized is handled.
    if (e->type() != QEvent::WindowStateChange || !isMinimized())
        return;
    // The hide is deferred until the state change has been handled, and only when the tray icon
    // can bring the window back.
    if (traySettings().formHide && canHide())
        QTimer::singleShot(0, this, &QWidget::hide);
    setTrayMenuVisible(true);
}

void FrmMain::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) {
        // A left click on the window clears the "layout not set" mark that Shift+right click on
        // Image2 sets.
        setImageParametriVisible(false);
        m_host.setLayoutUnset(false);
    }
    QMainWindow::mousePressEvent(e);
}

void FrmMain::setTotals(const QString &utroseno, const QString &naplaceno)
{
    m_utroseno = utroseno;
    m_naplaceno = naplaceno;
    paintTotals();
}

void FrmMain::paintTotals()
{
    m_lblUtroseno->setText(m_callsHidden ? QString() : m_utroseno);
    m_lblNaplaceno->setText(m_callsHidden ? QString() : m_naplaceno);
}

void FrmMain::setNetworkConnected(bool connected)
{
    m_imageConnected->setVisible(connected);
    m_imageNotConnected->setVisible(!connected);
}

void FrmMain::setBillingSending(bool sending)
{
    m_image1->setVisible(sending);
    // The send holds the thread: show the picture before it starts.
    if (sending)
        m_image1->repaint();
}

bool FrmMain::eventFilter(QObject *watched, QEvent *e)
{
    // A press on either total is consumed and asks for a new count through totalClicked.
    if ((watched == m_lblUtroseno || watched == m_lblNaplaceno) && e->type() == QEvent::MouseButtonPress) {
        emit totalClicked();
        return true;
    }
    if (watched == m_image2 && e->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(e);
        if (mouse->button() == Qt::RightButton) {
            const Qt::KeyboardModifiers mods = mouse->modifiers();
            // Ctrl+Alt is checked before Shift, so Ctrl+Alt+Shift with a right click runs the test
            // command.
            if (mods.testFlag(Qt::ControlModifier) && mods.testFlag(Qt::AltModifier)) {
                m_actions->run(QStringLiteral("MnuTest"));
                return true;
            }
            // Shift+right click marks the record layout as unset: the warning picture shows, the
            // stored layout date is forgotten and the host is told.
            if (mods.testFlag(Qt::ShiftModifier)) {
                setImageParametriVisible(true);
                forgetRecordLayoutDate();
                m_host.setLayoutUnset(true);
                return true;
            }
        }
    }
    // All other events and watched objects go to the base class.
    return QMainWindow::eventFilter(watched, e);
}

} // namespace velmora
