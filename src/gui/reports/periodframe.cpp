/*
 * Builds the Period group box: two masked date fields, each flanked by month and day step buttons,
 * with "Danas" underneath. Every change of a field's text, whether typed, stepped or written by
 * setDatumOd, setDatumDo, setPeriod or setToday, runs fieldChanged, which recolours the fields and
 * emits periodChanged only when both dates are valid. setPeriod batches its two writes through
 * m_batch and m_pending so that at most one signal comes at the end. invalidMessage and
 * confirmValid check the fields in the same order, From before To, so the message and the focused
 * field name the same date.
 */
#include "gui/reports/periodframe.h"

#include "core/foundation/dates.h"
#include "gui/desk/desktexts.h"
#include "gui/foundation/plaintext.h"

#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace velmora {

PeriodFrame::PeriodFrame(QWidget *parent) : QGroupBox(QStringLiteral("Period"), parent)
{
    setObjectName(QStringLiteral("FramePeriod"));
    m_od = makeField("DatumOd");
    m_do = makeField("DatumDo");
    // The palette of a fresh field is kept as the normal look, restored to both fields once the
    // period is valid again.
    m_normal = m_od->palette();

    const QString monthBack = QStringLiteral("mesec dana unazad");
    const QString monthOn = QStringLiteral("mesec dana unapred");
    const QString dayBack = QStringLiteral("1 dan unazad");
    const QString dayOn = QStringLiteral("1 dan unapred");

    auto *grid = new QGridLayout(this);
    const struct
    {
        const char *label;
        QLineEdit *field;
        const char *names[4]; // month back, day back, day on, month on
    } rows[] = {
        {"Od", m_od, {"cmdPreviousMonth1", "CmdPreviousDate1", "CmdNextDate1", "CmdNextMonth1"}},
        {"Do", m_do, {"cmdPreviousMonth2", "CmdPreviousDate2", "CmdNextDate2", "CmdNextMonth2"}},
    };
    for (int r = 0; r < 2; ++r) {
        const auto &row = rows[r];
        auto *label = new QLabel(QString::fromLatin1(row.label), this);
        label->setBuddy(row.field);
        (r == 0 ? m_odCaption : m_doCaption) = label;
        grid->addWidget(label, r, 0);
        // "<<" shifts by minus one month, "<" by minus one day, ">" by one day and ">>" by one
        // month.
        grid->addWidget(makeStep(row.names[0], QStringLiteral("<<"), monthBack, row.field, -1, 0), r, 1);
        grid->addWidget(makeStep(row.names[1], QStringLiteral("<"), dayBack, row.field, 0, -1), r, 2);
        grid->addWidget(row.field, r, 3);
        grid->addWidget(makeStep(row.names[2], QStringLiteral(">"), dayOn, row.field, 0, 1), r, 4);
        grid->addWidget(makeStep(row.names[3], QStringLiteral(">>"), monthOn, row.field, 1, 0), r, 5);
    }
    m_today = new QPushButton(QStringLiteral("Danas"), this);
    m_today->setObjectName(QStringLiteral("Command1"));
    grid->addWidget(m_today, 2, 0, 1, 6);
    // Only the column of the date fields stretches; the labels and step buttons keep their natural
    // width.
    grid->setColumnStretch(3, 1);
    connect(m_today, &QPushButton::clicked, this, &PeriodFrame::setToday);
}

QLineEdit *PeriodFrame::makeField(const char *name)
{
    auto *field = new QLineEdit(this);
    field->setObjectName(QString::fromLatin1(name));
    // Two digits, a dot, two digits, a dot, four digits, with blanks shown as underscores.
    field->setInputMask(QStringLiteral("99.99.9999;_"));
    // Room for the ten characters and no more.
    field->setMinimumWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) + 8);
    // Each field passes itself, so the rule can turn just the changed field red.
    connect(field, &QLineEdit::textChanged, this, [this, field] { fieldChanged(field); });
    return field;
}

QToolButton *PeriodFrame::makeStep(const char *name, const QString &text, const QString &tip, QLineEdit *field,
                                   qint16 months, qint16 days)
{
    auto *button = new QToolButton(this);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setToolTip(tip);
    // The step only rewrites the text; setText fires textChanged, so a step runs the same rule as
    // typing.
    connect(button, &QToolButton::clicked, this,
            [field, months, days] { field->setText(ShiftDate(DateFromText(field->text()), months, days)); });
    return button;
}

QString PeriodFrame::datumOd() const
{
    return m_od->text();
}

QString PeriodFrame::datumDo() const
{
    return m_do->text();
}

bool PeriodFrame::isValid() const
{
    return IsValidTextDate(m_od->text()) && IsValidTextDate(m_do->text());
}

QString PeriodFrame::invalidMessage() const
{
    // From is checked before To, so when both are wrong only the From field is named.
    for (const auto &[field, caption] : {std::pair{m_od, m_odCaption}, std::pair{m_do, m_doCaption}}) {
        if (!IsValidTextDate(field->text()))
            return invalidDateMessage(caption->text().remove(u'&'), field->text());
    }
    return QString();
}

bool PeriodFrame::confirmValid()
{
    const QString message = invalidMessage();
    if (message.isEmpty())
        return true;
    // The same order as invalidMessage: the From field unless its text is a valid date.
    QLineEdit *wrong = IsValidTextDate(m_od->text()) ? m_do : m_od;
    showRefusal(window(), message);
    wrong->setFocus();
    wrong->selectAll();
    return false;
}

QString PeriodFrame::invalidDateMessage(const QString &fieldCaption, const QString &text)
{
    // Two interface texts, each with its fallback, joined by a newline; %1 takes the field's
    // caption and %2 the text it holds.
    return interfaceText(QStringLiteral("Period"), QStringLiteral("NeispravanDatum"),
                         QStringLiteral("Datum „%1“ nije ispravan: %2"))
               .arg(fieldCaption, text) +
           u'\n' +
           interfaceText(QStringLiteral("Period"), QStringLiteral("UpisiteDatum"),
                         QStringLiteral("Upišite postojeći datum u obliku dd.MM.yyyy (na primer 28.02.2026)."));
}

void PeriodFrame::showRefusal(QWidget *parent, const QString &message)
{
    showPlainMessage(parent, interfaceText(QStringLiteral("Period"), QStringLiteral("Naslov"), QStringLiteral("Period")),
                     message, QMessageBox::Warning);
}

void PeriodFrame::setDatumOd(const QString &text)
{
    m_od->setText(text);
}

void PeriodFrame::setDatumDo(const QString &text)
{
    m_do->setText(text);
}

void PeriodFrame::setPeriod(const QString &from, const QString &to)
{
    // Each write runs the rule for its field; the verdict of the last change
    // decides the one signal.  A text that does not change runs nothing.
    m_batch = true;
    // Reset first, so a batch in which neither text changes emits nothing; a valid From followed
    // by an invalid To leaves false and no signal, while a valid To, or an unchanged To after a
    // valid From, leaves true and one signal.
    m_pending = false;
    m_od->setText(from);
    m_do->setText(to);
    m_batch = false;
    if (m_pending)
        emit periodChanged();
}

void PeriodFrame::setToday()
{
    // The same dd.MM.yyyy form the fields hold and the masks allow.
    const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    setPeriod(today, today);
}

void PeriodFrame::fieldChanged(QLineEdit *field)
{
    // The verdict covers both fields, not only the one that changed.
    const bool valid = isValid();
    if (valid) {
        m_od->setPalette(m_normal);
        m_do->setPalette(m_normal);
    } else {
        // Only the changed field turns red, even when its own text is a date while the other is
        // not; a field that is already red stays red until both dates are valid.
        QPalette invalid = m_normal;
        invalid.setColor(QPalette::Base, invalidColour());
        field->setPalette(invalid);
    }
    // Inside a batch the verdict is only recorded; the last one decides the signal at the end of
    // setPeriod.
    if (m_batch)
        m_pending = valid;
    else if (valid)
        emit periodChanged();
}

} // namespace velmora
