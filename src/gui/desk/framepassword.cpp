/*
 * Builds the password-change dialog with three masked fields and an Ok button. openEmptied clears
 * the fields and shows the dialog. ok sends the session's name and the three texts to
 * Operators::changePassword, clears the fields and shows the result's message. It emits
 * supervisorPasswordChanged when the change for SupervisorName succeeded, and it hides the dialog
 * in every case, including a reported failure.
 */
#include "gui/desk/framepassword.h"

#include "core/db/database.h"
#include "core/desk/operators.h"
#include "core/foundation/errors.h"
#include "core/foundation/operatorsession.h"
#include "gui/desk/desktexts.h"
#include "gui/foundation/failure.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

FramePassword::FramePassword(db::Connection &conn, OperatorSession &session, QWidget *parent)
    : QDialog(parent), m_conn(conn), m_session(session)
{
    setObjectName(QStringLiteral("FramePassword"));
    setWindowTitle(
        interfaceText(QStringLiteral("Main"), QStringLiteral("FramePassword"), QStringLiteral("Promena password-a")));

    const struct
    {
        const char *label;
        const char *caption;
    } rows[] = {
        {"lblstaripassword", "&Stari pasword"},
        {"lblnovipassword", "&Novi password"},
        {"lblpotvrdapassword", "&Potvrdi novi password"},
    };
    auto *form = new QFormLayout;
    // The count 3 matches both rows and m_fields, and field(i) reaches the fields by the same
    // index.
    for (int i = 0; i < 3; ++i) {
        // One control array: the three fields share their name and differ
        // by index.
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("Text1"));
        edit->setProperty("index", i);
        edit->setEchoMode(QLineEdit::Password);
        auto *label = new QLabel(interfaceText(QStringLiteral("Main"), QString::fromLatin1(rows[i].label),
                                               QString::fromUtf8(rows[i].caption)),
                                 this);
        label->setObjectName(QString::fromLatin1(rows[i].label));
        label->setBuddy(edit);
        form->addRow(label, edit);
        m_fields[size_t(i)] = edit;
    }
    auto *cmdOk = new QPushButton(QStringLiteral("&Ok"), this);
    cmdOk->setObjectName(QStringLiteral("CmdOk"));
    // Ok is the default button, so Enter in any of the fields submits the change.
    cmdOk->setDefault(true);
    connect(cmdOk, &QPushButton::clicked, this, &FramePassword::ok);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(cmdOk, 0, Qt::AlignRight);
}

void FramePassword::openEmptied()
{
    for (QLineEdit *edit : m_fields)
        edit->clear();
    show();
    raise();
    activateWindow();
    m_fields[0]->setFocus();
}

void FramePassword::ok()
{
    const QString name = m_session.name();
    try {
        const Operators::PasswordChange result =
            Operators(m_conn).changePassword(name, m_fields[0]->text(), m_fields[1]->text(), m_fields[2]->text());
        // The fields are emptied before the message, so no typed password remains once the answer
        // appears.
        for (QLineEdit *edit : m_fields)
            edit->clear();
        ShowMessage(passwordChangeMessage(result), messageCaption());
        if (result == Operators::PasswordChange::Changed && name == SupervisorName)
            emit supervisorPasswordChanged();
    } catch (const std::exception &e) {
        reportFailure(FailurePlace::routine(objectName(), QStringLiteral("cmdOk_Click")), e);
    }
    hide();
}

} // namespace velmora
