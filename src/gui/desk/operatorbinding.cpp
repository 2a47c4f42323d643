#include "desk/operatorbinding.h"

#include "desk/application.h"
#include "desk/frameoperater.h"
#include "desk/framepassword.h"
#include "desk/frmlogin.h"
#include "desk/operators.h"
#include "foundation/frmmain.h"
#include "foundation/windowcommands.h"

#include <QPointer>
#include <QTimer>

namespace velmora {

namespace {

const QString SupervisorNotice =
    QStringLiteral("Supervisor koristi fabrički password: promenite ga (Options -> Operateri -> Supervisor password)");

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
    // is in use, it asks for another.
    void noticeCleared()
    {
        if (supervisorPasswordIsDefault())
            m_window.setNotice(SupervisorNotice);
    }

private:
    OperatorWindows(Application &app, FrmMain &window) : QObject(&window), m_app(app), m_window(window) {}

    bool loginWanted() const
    {
        return !m_ending && !m_login && m_app.isRunning() && !m_app.operatorSession().loggedIn();
    }

    void openLogin()
    {
        if (!loginWanted())
            return;
        m_login = new FrmLogin(*m_app.mainConnection(), m_app.operatorSession(), &m_window);
        m_login->setAttribute(Qt::WA_DeleteOnClose);
        m_login->setWindowModality(Qt::ApplicationModal);
        connect(m_login, &QDialog::finished, this, [this](int result) {
            if (result == QDialog::Accepted)
                return;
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
    window.setLoginHandler([&windows] { windows.requestLogin(); });
    // After the window's own notice slot, so an emptied notice is refilled.
    QObject::connect(&app, &Application::notice, &windows, [&windows](const QString &text) {
        if (text.isEmpty())
            windows.noticeCleared();
    });
}

void registerOperatorCommands(WindowCommands &commands, const WindowContext &context)
{
    OperatorWindows &windows = OperatorWindows::of(context.app, context.mainWindow);
    commands.add(QStringLiteral("mnuoperater"), [&windows] { windows.openOperators(); });
    commands.add(QStringLiteral("mnupassword"), [&windows] { windows.openPassword(); });
}

} // namespace velmora

#include "operatorbinding.moc"
