#pragma once

#include "core/alarms/alarmrule.h"
#include "gui/foundation/editorwindow.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace velmora {

class Application;

// The alarm rules, edited by the editor pattern: a grid of the rules, the
// fields of the chosen one (each of its kind: money, minutes, counts,
// prefix lists), only the fields the rule's kind reads open, and a test
// message to the mail settings' recipients.  A stored change reaches the
// running rules at once.
class FrmAlarmPravila final : public EditorWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmAlarmPravila)

public:
    FrmAlarmPravila(Application &app, QWidget *parent = nullptr);
    ~FrmAlarmPravila() override;

    // Sends the test message off the window's thread; the result follows
    // in a message (and testMailDone()).
    void sendTestMail();

signals:
    void testMailDone(bool sent, const QString &error);

protected:
    std::vector<QStringList> readRows() override;
    void showRow(int row) override;
    void clearForNew() override;
    std::optional<Refusal> check() override;
    std::optional<Refusal> write(db::Connection &conn, int row, bool editing) override;
    QString deleteQuestion(int row) override;
    void remove(db::Connection &conn, int row) override;
    void written(bool deleted) override;
    void modeChanged() override;

private:
    alarms::AlarmRule ruleFromFields() const;
    void openFieldsOfKind();

    Application &m_app;
    QList<alarms::AlarmRule> m_rules;
    QLineEdit *m_name = nullptr;
    QComboBox *m_kind = nullptr;
    QLineEdit *m_amount = nullptr;
    QLineEdit *m_minutes = nullptr;
    QLineEdit *m_count = nullptr;
    QLineEdit *m_prefixes = nullptr;
    QLineEdit *m_extensions = nullptr;
    QLineEdit *m_lines = nullptr;
    QComboBox *m_scope = nullptr;
    QCheckBox *m_allDay = nullptr;
    QCheckBox *m_notify = nullptr;
    QCheckBox *m_mail = nullptr;
    QLineEdit *m_digest = nullptr;
    QCheckBox *m_active = nullptr;
    QPushButton *m_testMail = nullptr;
};

} // namespace velmora
