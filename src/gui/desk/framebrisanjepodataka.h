#pragma once

#include <QDate>
#include <QFrame>
#include <QPalette>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace velmora {

namespace db {
class Connection;
}

// "Brisanje podataka": deleting calls up to a date, on the main window.
// The date field (`MaskEdBox1`, "dd.MM.yyyy") starts at today minus the
// stale age; every valid date shows how many outgoing, incoming and
// internal calls are older (`Label1`, `Label3`, `Label4`); while the field
// holds no date the counts are empty and "Ok" says so.  "Ok" refuses a
// date younger than the stale age, asks in hotel mode when calls that were
// never charged would go, and deletes the ticked kinds in one transaction.
class FrameBrisanjePodataka final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrameBrisanjePodataka)

public:
    using Asker = std::function<bool(const QString &question)>;
    using Teller = std::function<void(const QString &message)>;

    explicit FrameBrisanjePodataka(db::Connection &conn, QWidget *parent = nullptr);

    // Shows the frame with the default date selected.
    void open(const QDate &today = QDate::currentDate());
    // A Yes/No question (default: a message box) and a message (default:
    // ShowMessage); tests replace them.
    void setQuestionAsker(Asker ask) { m_ask = std::move(ask); }
    void setMessenger(Teller tell) { m_tell = std::move(tell); }
    // "Ok".
    void deleteCalls();

signals:
    // After a deletion: the totals and the reports may read again.
    void deleted();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refreshCounts();
    void step(int days);

    db::Connection &m_conn;
    QDate m_today;
    Asker m_ask;
    Teller m_tell;
    QLabel *m_caption = nullptr;
    QLineEdit *m_date = nullptr;
    QPalette m_normalDate;
    QCheckBox *m_outgoing = nullptr;
    QCheckBox *m_incoming = nullptr;
    QCheckBox *m_internal = nullptr;
    QLabel *m_countOutgoing = nullptr;
    QLabel *m_countIncoming = nullptr;
    QLabel *m_countInternal = nullptr;
};

} // namespace velmora
