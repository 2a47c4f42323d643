#pragma once

#include <QColor>
#include <QGroupBox>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace velmora {

// The "Period" frame of the report windows: the date fields DatumOd and
// DatumDo ("dd.MM.yyyy"), a month and a day step each way for each field,
// and "Danas".  A step only rewrites a field; every change of a field runs
// one rule: both dates valid -> both fields normal and periodChanged();
// otherwise the changed field turns red and nothing is emitted.
class PeriodFrame final : public QGroupBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PeriodFrame)

public:
    explicit PeriodFrame(QWidget *parent = nullptr);

    // &HC0C0FF: the background of a field whose change left the period invalid.
    static QColor invalidColour() { return QColor(255, 192, 192); }

    QString datumOd() const;
    QString datumDo() const;
    // Both texts are valid dates.
    bool isValid() const;
    // What the frame says of a period that cannot be used: the first field
    // whose text is not a date, named by its caption, with its text.  Empty
    // while both dates are valid.
    QString invalidMessage() const;
    // Before anything acts on the period (preview, print, export, write):
    // true when both dates are valid.  Otherwise the frame's message is
    // shown, the wrong field takes the focus and the caller does nothing:
    // the last valid period is never used in place of the one shown.
    bool confirmValid();

    // The message for one date field that holds no date (also for date
    // fields outside a frame).
    static QString invalidDateMessage(const QString &fieldCaption, const QString &text);
    // Shows a refusal of a date (a warning box over the window).
    static void showRefusal(QWidget *parent, const QString &message);

    // Writing a field runs the change rule, as typing does.
    void setDatumOd(const QString &text);
    void setDatumDo(const QString &text);
    // Both fields, one after the other, with at most one periodChanged()
    // at the end: the window's first refresh follows from this.
    void setPeriod(const QString &from, const QString &to);

    QLineEdit *datumOdField() const { return m_od; }
    QLineEdit *datumDoField() const { return m_do; }
    // "Danas": named per window (default "Command1"), hidden where a window
    // has none.
    QPushButton *todayButton() const { return m_today; }

public slots:
    // Both fields := today.
    void setToday();

signals:
    // Both dates are valid after a change: the window refreshes.
    void periodChanged();

private:
    QLineEdit *makeField(const char *name);
    QToolButton *makeStep(const char *name, const QString &text, const QString &tip, QLineEdit *field, qint16 months,
                          qint16 days);
    // The change rule of a field.
    void fieldChanged(QLineEdit *field);

    QLineEdit *m_od = nullptr;
    QLineEdit *m_do = nullptr;
    QLabel *m_odCaption = nullptr;
    QLabel *m_doCaption = nullptr;
    QPushButton *m_today = nullptr;
    QPalette m_normal;
    bool m_batch = false;   // inside setPeriod: the signal waits for the end
    bool m_pending = false; // the last change in the batch left the period valid
};

} // namespace velmora
