#include "gui/desk/operatorbinding.h"

#include "core/app/application.h"
#include "core/desk/operators.h"
#include "core/foundation/mainwindowrules.h"
#include "core/foundation/operatorsession.h"
#include "gui/desk/desktexts.h"
#include "gui/desk/frameoperater.h"
#include "gui/desk/framepassword.h"
#include "gui/desk/frmlogin.h"
#include "gui/foundation/frmmain.h"
#include "gui/foundation/windowcommands.h"

#include <QPointer>
#include <QTimer>

namespace velmora {

namespace {

// The command that changes the built-in Supervisor's password, named as the
// window shows it: the "Operateri" menu item and the frame's button.
QString supervisorNotice(const FrmMain &window)
{
    QString button = interfaceText(QStringLiteral("Main"), QStringLiteral("CmdSupervisorPassword"),
                                   QStringLiteral("Pass&word Supervisora..."));
    button.remove(u'&');
    while (button.endsWith(u'.'))
        button.chop(1);
    const QString sentence = QStringLiteral("Supervisor koristi fabrički password: promenite ga");
    return interfaceText(QStringLiteral("Texts"), sentence, sentence) + QStringLiteral(" (") +
           window.menuPath(QStringLiteral("mnuoperater")) + QStringLiteral(" -> ") + button.trimmed() + u')';
}

// The login and the two frames of one main window; a child of the window,
// found again by the command registration.
class OperatorWindows final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OperatorWindows)

public:
    static OperatorWindows &of(Application &app, FrmMain &window)
    {
        auto *windows = window.findChild<OperatorWindows *>(QString(), Qt::FindDirectChildrenOnly);
        return windows ? *windows : *new OperatorWindows(app, window);
    }

    // Called by every status refresh without an operator: one dialogue at a
    // time, opened after the refresh returns.
    void requestLogin()
    {
        if (!loginWanted() || m_loginQueued)
            return;
        m_loginQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_loginQueued = false;
            openLogin();
        });
    }

    void openOperators()
    {
        if (!m_operators) {
            m_operators = new FrameOperater(*m_app.mainConnection(), m_app.operatorSession(), &m_window);
            connect(m_operators, &FrameOperater::supervisorPasswordRequested, this, &OperatorWindows::openPassword);
        }
        m_operators->openFresh();
        m_operators->show();
        m_operators->raise();
        m_operators->activateWindow();
    }

    void openPassword()
    {
        if (!m_password) {
            m_password = new FramePassword(*m_app.mainConnection(), m_app.operatorSession(), &m_window);
            connect(m_password, &FramePassword::supervisorPasswordChanged, &m_window, &FrmMain::clearNotice);
        }
        m_password->openEmptied();
    }

    // The notice line was cleared: while the shipped Supervisor password
    // is in use, it asks Supervisor, the one operator who can change it, for
    // another.
    void noticeCleared()
    {
        if (supervisorNoticeWanted())
            m_window.setNotice(supervisorNotice(m_window));
    }

    // Another operator at the desk (or nobody): the window blanks or shows
    // the calls, and the Supervisor notice comes or goes.
    void operatorChanged()
    {
        updateCallsHidden();
        const QString notice = supervisorNotice(m_window);
        if (supervisorNoticeWanted()) {
            if (m_window.notice().isEmpty())
                m_window.setNotice(notice);
        } else if (m_window.notice() == notice) {
            m_window.clearNotice();
        }
    }

    void updateCallsHidden() { m_window.setCallsHidden(m_app.isRunning() && !m_app.operatorSession().loggedIn()); }

private:
    OperatorWindows(Application &app, FrmMain &window) : QObject(&window), m_app(app), m_window(window) {}

    bool supervisorNoticeWanted() const
    {
        return m_app.operatorSession().name() == SupervisorName && supervisorPasswordIsDefault();
    }

    bool loginWanted() const
    {
        return !m_ending && !m_login && m_app.isRunning() && !m_app.operatorSession().loggedIn();
    }

    void openLogin()
    {
        updateCallsHidden();
        if (!loginWanted())
            return;
        // The instance that reads the exchange goes on reading and booking
        // behind the dialogue whatever is typed into it: ending the program
        // would close the port and lose what the exchange prints meanwhile.
        // A desk ends on a failed login.
        const auto onFailure =
            m_app.context().ReadingInstance ? FrmLogin::OnFailure::StartOver : FrmLogin::OnFailure::EndProgram;
        m_login = new FrmLogin(*m_app.mainConnection(), m_app.operatorSession(), &m_window, onFailure);
        m_login->setAttribute(Qt::WA_DeleteOnClose);
        m_login->setWindowModality(Qt::ApplicationModal);
        connect(m_login, &QDialog::finished, this, [this](int result) {
            m_login = nullptr;
            if (result == QDialog::Accepted)
                return;
            if (result == FrmLogin::ExitRequested) {
                // The Exit menu's way out, with its question when one is
                // configured; "No" keeps the desk locked.
                m_window.exitCommand(ExitCommand::MenuExit);
                requestLogin();
                return;
            }
            // A failed or cancelled login ends the program: the closing
            // sequence closes the database.
            m_ending = true;
            m_window.closeWithoutQuestion();
        });
        m_login->show();
    }

    Application &m_app;
    FrmMain &m_window;
    QPointer<FrmLogin> m_login;
    QPointer<FrameOperater> m_operators;
    QPointer<FramePassword> m_password;
    bool m_loginQueued = false;
    bool m_ending = false;
};

} // namespace

void bindOperators(Application &app, FrmMain &window)
{
    OperatorWindows &windows = OperatorWindows::of(app, window);
    QObject::connect(&app.operatorSession(), &OperatorSession::changed, &windows, [&windows] {
        windows.operatorChanged();
    });
    // Start-up has ended: from now on nobody at the desk blanks the window.
    QObject::connect(&app, &Application::captionChanged, &windows, [&windows] { windows.updateCallsHidden(); });
    // After the window's own notice slot, so an emptied notice is refilled.
    QObject::connect(&app, &Application::notice, &windows, [&windows](const QString &text) {
        if (text.isEmpty())
            windows.noticeCleared();
    });
}

void requestOperatorLogin(Application &app, FrmMain &window)
{
    OperatorWindows::of(app, window).requestLogin();
}

void registerOperatorCommands(DeskActions &actions, const WindowContext &context)
{
    OperatorWindows &windows = OperatorWindows::of(context.app, context.mainWindow);
    actions.setHandler(QStringLiteral("mnuoperater"), [&windows] { windows.openOperators(); });
    actions.setHandler(QStringLiteral("mnupassword"), [&windows] { windows.openPassword(); });
}

} // namespace velmora

#include "operatorbinding.moc"
