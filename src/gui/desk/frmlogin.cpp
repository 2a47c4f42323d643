/*
 * The login dialogue hands name and password to Login::attempt and acts on its result: acceptance,
 * a coloured "Pokusajte ponovo" label or the end of the dialogue. The OnFailure mode chosen at
 * construction decides what ending means. With EndProgram the dialogue is rejected; with StartOver
 * it is never rejected: "Cancel" and an ending result reset Login and clear the fields instead,
 * and only "Izlaz" closes it, with ExitRequested.
 */
#include "gui/desk/frmlogin.h"

#include "gui/desk/desktexts.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

FrmLogin::FrmLogin(db::Connection &conn, OperatorSession &session, QWidget *parent, OnFailure onFailure)
    : QDialog(parent), m_login(conn, session), m_onFailure(onFailure)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Login"));

    m_user = new QLineEdit(this);
    m_user->setObjectName(QStringLiteral("txtUserName"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("txtPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    auto *lblUser = new QLabel(QStringLiteral("&User Name"), this);
    lblUser->setObjectName(QStringLiteral("lblUserName"));
    lblUser->setBuddy(m_user);
    auto *lblPassword = new QLabel(QStringLiteral("&Password"), this);
    lblPassword->setObjectName(QStringLiteral("lblPassword"));
    lblPassword->setBuddy(m_password);

    m_label1 = new QLabel(
        interfaceText(QStringLiteral("Login"), QStringLiteral("label1"), QStringLiteral("Pokusajte ponovo")), this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    // Plain text keeps the configured interface text from being read as rich text.
    m_label1->setTextFormat(Qt::PlainText);
    m_label1->setAlignment(Qt::AlignCenter);
    // Hidden until a wrong try, without the dialogue changing its size.
    QSizePolicy keep = m_label1->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_label1->setSizePolicy(keep);
    m_label1->hide();

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *cmdOk = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    cmdOk->setObjectName(QStringLiteral("cmdOK"));
    cmdOk->setDefault(true);
    QPushButton *cmdCancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(cmdOk, &QPushButton::clicked, this, &FrmLogin::ok);
    connect(cmdCancel, &QPushButton::clicked, this, &FrmLogin::reject);
    // The "Izlaz" button exists only where a failure starts over.
    if (m_onFailure == OnFailure::StartOver) {
        QPushButton *cmdExit = buttons->addButton(QStringLiteral("&Izlaz"), QDialogButtonBox::DestructiveRole);
        cmdExit->setObjectName(QStringLiteral("cmdExit"));
        cmdExit->setAutoDefault(false);
        // done(ExitRequested) gives 2, apart from Accepted (1) and Rejected (0), so the caller can
        // tell "Izlaz" from the other outcomes.
        connect(cmdExit, &QPushButton::clicked, this, [this] { done(ExitRequested); });
    }

    auto *form = new QFormLayout;
    form->addRow(lblUser, m_user);
    form->addRow(lblPassword, m_password);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_label1);
    layout->addWidget(buttons);
    setMinimumWidth(320);
}

void FrmLogin::ok()
{
    switch (m_login.attempt(m_user->text(), m_password->text())) {
    case Login::Result::LoggedIn:
        accept();
        return;
    case Login::Result::EndProgram:
        if (m_onFailure == OnFailure::StartOver) {
            startOver(true);
            return;
        }
        // QDialog::reject is called directly, bypassing this class's override.
        QDialog::reject();
        return;
    case Login::Result::TryAgain:
        // After the first wrong try the label is blue, after any later one red.
        showLabel1(m_login.wrongTries() == 1 ? firstTryColour() : secondTryColour());
        break;
    case Login::Result::Failed:
        // Failed leaves the label as it is; only the password is selected again.
        break;
    }
    m_password->setFocus();
    // Selecting the password lets the next typing replace it.
    m_password->selectAll();
}

void FrmLogin::reject()
{
    if (m_onFailure == OnFailure::StartOver) {
        startOver(false);
        return;
    }
    QDialog::reject();
}

void FrmLogin::startOver(bool failed)
{
    // Login is reset along with both fields.
    m_login.startOver();
    m_user->clear();
    m_password->clear();
    // A failed login shows the red label as the reason; "Cancel" hides it.
    if (failed)
        showLabel1(secondTryColour());
    else
        m_label1->hide();
    m_user->setFocus();
}

void FrmLogin::showLabel1(const QColor &colour)
{
    // The palette is a copy changed only in WindowText, so only this label's text colour changes.
    QPalette p = m_label1->palette();
    p.setColor(QPalette::WindowText, colour);
    m_label1->setPalette(p);
    m_label1->show();
}

} // namespace velmora
