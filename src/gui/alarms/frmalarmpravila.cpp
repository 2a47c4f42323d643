/*
 * Edits the stored alarm rules through the EditorWindow hooks. readRows loads the rules into
 * m_rules and builds one grid row per rule; showRow copies a rule into the fields; ruleFromFields
 * builds a rule back from the fields for check and write. The chosen kind decides which fields are
 * enabled (openFieldsOfKind), and ruleFromFields reads only enabled fields, so values left in
 * disabled fields never reach a stored rule. After a save or delete, written reloads the
 * application's alarm service. The test mail is sent on its own thread, and its result is shown on
 * the application's thread.
 */
#include "gui/alarms/frmalarmpravila.h"

#include "core/alarms/alarmservice.h"
#include "core/alarms/smtpsender.h"
#include "core/app/application.h"
#include "core/db/database.h"
#include "core/db/threadstate.h"
#include "core/foundation/errors.h"
#include "core/foundation/logs.h"
#include "gui/foundation/fieldkind.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QThread>

namespace velmora {

using alarms::AlarmKind;
using alarms::AlarmRule;

namespace {

// Grid column indexes, in the same order as the headers passed to setGrid; ColumnCount sizes each
// row list in readRows.
enum Column { Name, Kind, Parameter, Extensions, Lines, Mail, Active, ColumnCount };

QLineEdit *lineEdit(const QString &name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

QString yesNo(bool on)
{
    return on ? MessageOr(660, QStringLiteral("da")) : MessageOr(661, QStringLiteral("ne"));
}

// The "Granica" column shows only the parameter the kind uses: an amount, minutes, a count or the
// prefix list. A kind outside the switch gives an empty text.
QString parameterText(const AlarmRule &r)
{
    switch (r.kind) {
    case AlarmKind::CallPrice:
    case AlarmKind::DailyTotal:
        return r.amount.toString();
    case AlarmKind::CallDuration:
    case AlarmKind::ExchangeSilent:
        return MessageOr(662, QStringLiteral("%1 min")).arg(r.minutes);
    case AlarmKind::UnknownNumbers:
        return QString::number(r.count);
    case AlarmKind::DialledPrefix:
    case AlarmKind::PrefixOutsideHours:
        return alarms::joinList(r.prefixes);
    }
    return QString();
}

} // namespace

FrmAlarmPravila::FrmAlarmPravila(Application &app, QWidget *parent)
    : EditorWindow(*app.mainConnection(), QStringLiteral("FrmAlarmPravila"), QStringLiteral("Pravila alarma"), parent),
      m_app(app)
{
    setGrid(QStringLiteral("GridPravila"),
            {MessageOr(663, QStringLiteral("Naziv")), MessageOr(664, QStringLiteral("Vrsta")),
             MessageOr(665, QStringLiteral("Granica")), MessageOr(666, QStringLiteral("Lokali")),
             MessageOr(667, QStringLiteral("Linije")), MessageOr(668, QStringLiteral("Pošta")),
             MessageOr(669, QStringLiteral("Aktivno"))});
    // Rows are keyed by the Name column, which is why write reselects a saved rule by its name
    // after the reload.
    setKeyColumn(Name);

    QGroupBox *frame = fields();
    m_name = lineEdit(QStringLiteral("TxtNaziv"), frame);
    setFieldKind(m_name, FieldRule::text(QStringLiteral("Naziv"), 50));
    m_kind = new QComboBox(frame);
    m_kind->setObjectName(QStringLiteral("CmbVrsta"));
    // Each kind from FirstKind to LastKind is added with its number as item data. showRow,
    // openFieldsOfKind and ruleFromFields read and look up that data, not the combo index.
    for (int k = alarms::FirstKind; k <= alarms::LastKind; ++k)
        m_kind->addItem(alarms::kindText(AlarmKind(k)), k);
    m_amount = lineEdit(QStringLiteral("TxtIznos"), frame);
    setFieldKind(m_amount, FieldRule::money(QStringLiteral("Iznos")));
    m_minutes = lineEdit(QStringLiteral("TxtMinuti"), frame);
    // Allowed minutes run from 1 to 7*24*60 = 10080, which is one week.
    setFieldKind(m_minutes, FieldRule::whole(QStringLiteral("Minuta"), 1, 7 * 24 * 60));
    m_count = lineEdit(QStringLiteral("TxtBroj"), frame);
    setFieldKind(m_count, FieldRule::whole(QStringLiteral("Broj u danu"), 1, 1000000));
    m_prefixes = lineEdit(QStringLiteral("TxtPrefiksi"), frame);
    setFieldKind(m_prefixes, FieldRule::prefixList(QStringLiteral("Pozivni brojevi"), 255));
    m_extensions = lineEdit(QStringLiteral("TxtLokali"), frame);
    setFieldKind(m_extensions, FieldRule::text(QStringLiteral("Lokali"), 255));
    m_extensions->setPlaceholderText(MessageOr(670, QStringLiteral("svi")));
    m_lines = lineEdit(QStringLiteral("TxtLinije"), frame);
    setFieldKind(m_lines, FieldRule::text(QStringLiteral("Linije"), 255));
    m_lines->setPlaceholderText(MessageOr(670, QStringLiteral("svi")));
    m_scope = new QComboBox(frame);
    m_scope->setObjectName(QStringLiteral("CmbOpseg"));
    m_scope->addItems({MessageOr(671, QStringLiteral("Lokal")), MessageOr(672, QStringLiteral("Soba")),
                       MessageOr(673, QStringLiteral("Govornica"))});
    m_allDay = new QCheckBox(QStringLiteral("Centrala radi &24 sata"), frame);
    m_allDay->setObjectName(QStringLiteral("CheckStalno"));
    m_notify = new QCheckBox(QStringLiteral("&Obaveštenje na ekranu"), frame);
    m_notify->setObjectName(QStringLiteral("CheckObavestenje"));
    m_mail = new QCheckBox(QStringLiteral("&Pošalji e-poštom"), frame);
    m_mail->setObjectName(QStringLiteral("CheckPosta"));
    m_digest = lineEdit(QStringLiteral("TxtZbirno"), frame);
    // The digest field accepts 0 to 24*60 = 1440 minutes.
    setFieldKind(m_digest, FieldRule::whole(QStringLiteral("Zbirna poruka na (minuta)"), 0, 24 * 60, true));
    m_active = new QCheckBox(QStringLiteral("&Aktivno"), frame);
    m_active->setObjectName(QStringLiteral("CheckAktivno"));

    auto *form = new QFormLayout(frame);
    form->addRow(QStringLiteral("&Naziv"), m_name);
    form->addRow(QStringLiteral("&Vrsta"), m_kind);
    form->addRow(QStringLiteral("&Iznos"), m_amount);
    form->addRow(QStringLiteral("&Minuta"), m_minutes);
    form->addRow(QStringLiteral("&Broj u danu"), m_count);
    form->addRow(QStringLiteral("Po&zivni brojevi"), m_prefixes);
    form->addRow(QStringLiteral("&Lokali"), m_extensions);
    form->addRow(QStringLiteral("Lini&je"), m_lines);
    form->addRow(QStringLiteral("Zbir &po"), m_scope);
    form->addRow(QString(), m_allDay);
    form->addRow(QString(), m_notify);
    form->addRow(QString(), m_mail);
    form->addRow(QStringLiteral("Zbirna poruka na (minuta)"), m_digest);
    form->addRow(QString(), m_active);

    addButton(Role::Add, QStringLiteral("CmdDodaj"), QStringLiteral("&Dodaj"));
    addButton(Role::Edit, QStringLiteral("CmdIzmeni"), QStringLiteral("&Izmeni"));
    addButton(Role::Delete, QStringLiteral("CmdBrisi"), QStringLiteral("&Briši"));
    addButton(Role::Save, QStringLiteral("CmdUpisi"), QStringLiteral("&Upiši"));
    addButton(Role::Cancel, QStringLiteral("CmdOdustani"), QStringLiteral("O&dustani"));
    m_testMail = addButton(Role::Normal, QStringLiteral("CmdProbnaPoruka"), QStringLiteral("P&robna poruka"));
    addButton(Role::Close, QStringLiteral("CmdKraj"), QStringLiteral("&Kraj"));

    // These keep the enabled fields in step while the user edits: a new kind or a change to the
    // mail box re-runs openFieldsOfKind.
    connect(m_kind, &QComboBox::currentIndexChanged, this, [this] { openFieldsOfKind(); });
    connect(m_mail, &QCheckBox::toggled, this, [this] { openFieldsOfKind(); });
    connect(m_testMail, &QPushButton::clicked, this, &FrmAlarmPravila::sendTestMail);
    start();
}

FrmAlarmPravila::~FrmAlarmPravila() = default;

std::vector<QStringList> FrmAlarmPravila::readRows()
{
    QStringList refused;
    // Rules that cannot be read come back in refused and are named together in one message. Only
    // the rules that were read enter m_rules, and the grid rows are built in m_rules order, one
    // per rule, so showRow, ruleFromFields and remove index m_rules by grid row.
    m_rules = alarms::RuleStore(connection()).load(&refused);
    if (!refused.isEmpty())
        ShowMessage(MessageOr(674, QStringLiteral("Ova pravila ne mogu da se pročitaju i ne rade:")) +
                        QStringLiteral("\r\n") + refused.join(QStringLiteral("\r\n")));
    std::vector<QStringList> rows;
    for (const AlarmRule &r : std::as_const(m_rules)) {
        QStringList row(ColumnCount);
        row[Name] = r.name;
        row[Kind] = alarms::kindText(r.kind);
        row[Parameter] = parameterText(r);
        row[Extensions] = alarms::joinList(r.extensions);
        row[Lines] = alarms::joinList(r.lines);
        row[Mail] = yesNo(r.mail);
        row[Active] = yesNo(r.active);
        rows.push_back(row);
    }
    return rows;
}

void FrmAlarmPravila::showRow(int row)
{
    // A row outside m_rules, such as the -1 from clearForNew, shows a default-constructed rule;
    // this is how a new entry starts blank.
    const AlarmRule r = row >= 0 && row < m_rules.size() ? m_rules.at(row) : AlarmRule();
    m_name->setText(r.name);
    // findData returns -1 for a kind that is not in the combo, and qMax then falls back to the
    // first item.
    m_kind->setCurrentIndex(qMax(0, m_kind->findData(int(r.kind))));
    // Zero amounts, minutes and counts show as empty fields rather than "0"; for example, a rule
    // with minutes 0 leaves TxtMinuti blank.
    m_amount->setText(r.amount > Money() ? moneyFieldText(r.amount) : QString());
    m_minutes->setText(r.minutes > 0 ? QString::number(r.minutes) : QString());
    m_count->setText(r.count > 0 ? QString::number(r.count) : QString());
    m_prefixes->setText(alarms::joinList(r.prefixes));
    m_extensions->setText(alarms::joinList(r.extensions));
    m_lines->setText(alarms::joinList(r.lines));
    // The scope is kept as the combo index in both directions; ruleFromFields turns it back with
    // TotalScope(index).
    m_scope->setCurrentIndex(int(r.scope));
    m_allDay->setChecked(r.allDay);
    m_notify->setChecked(r.notify);
    m_mail->setChecked(r.mail);
    m_digest->setText(QString::number(r.digestMinutes));
    m_active->setChecked(r.active);
    // The combo and checkbox signals fire only when the kind or the mail box actually changes.
    // This explicit call covers a rule whose kind and mail flag match the previous row's.
    openFieldsOfKind();
}

void FrmAlarmPravila::clearForNew()
{
    showRow(-1);
}

// Kind to field mapping: CallPrice and DailyTotal use amount; CallDuration and ExchangeSilent use
// minutes; UnknownNumbers uses count; the two prefix kinds use prefixes. Extensions and lines are
// open for all kinds except UnknownNumbers and ExchangeSilent. Scope is open only for DailyTotal
// and all-day only for ExchangeSilent. The digest is open while mail is ticked.
void FrmAlarmPravila::openFieldsOfKind()
{
    const auto kind = AlarmKind(m_kind->currentData().toInt());
    const bool amount = kind == AlarmKind::CallPrice || kind == AlarmKind::DailyTotal;
    const bool minutes = kind == AlarmKind::CallDuration || kind == AlarmKind::ExchangeSilent;
    const bool prefixes = kind == AlarmKind::DialledPrefix || kind == AlarmKind::PrefixOutsideHours;
    const bool perCall = kind != AlarmKind::UnknownNumbers && kind != AlarmKind::ExchangeSilent;
    m_amount->setEnabled(amount);
    m_minutes->setEnabled(minutes);
    m_count->setEnabled(kind == AlarmKind::UnknownNumbers);
    m_prefixes->setEnabled(prefixes);
    m_extensions->setEnabled(perCall);
    m_lines->setEnabled(perCall);
    m_scope->setEnabled(kind == AlarmKind::DailyTotal);
    m_allDay->setEnabled(kind == AlarmKind::ExchangeSilent);
    m_digest->setEnabled(m_mail->isChecked());
}

void FrmAlarmPravila::modeChanged()
{
    // The test mail button stays disabled while the editor is in input mode; the mail thread's
    // completion applies the same rule again.
    m_testMail->setEnabled(!inputMode());
}

AlarmRule FrmAlarmPravila::ruleFromFields() const
{
    AlarmRule r;
    const int row = selectedRow();
    // Only an edit carries over the selected rule's id; a new rule keeps the id of a default
    // AlarmRule.
    if (editing() && row >= 0 && row < m_rules.size())
        r.id = m_rules.at(row).id;
    r.name = m_name->text().trimmed();
    r.kind = AlarmKind(m_kind->currentData().toInt());
    // A disabled field leaves the rule's default, so switching kind drops the old kind's value. An
    // amount that does not parse becomes zero Money, and non-numeric minutes or counts become 0
    // through toInt.
    if (m_amount->isEnabled())
        r.amount = Money::parseField(m_amount->text()).value_or(Money());
    if (m_minutes->isEnabled())
        r.minutes = m_minutes->text().trimmed().toInt();
    if (m_count->isEnabled())
        r.count = m_count->text().trimmed().toInt();
    if (m_prefixes->isEnabled())
        r.prefixes = alarms::splitList(m_prefixes->text());
    // Lines follow the same perCall rule as extensions in openFieldsOfKind, so one enabled check
    // covers both.
    if (m_extensions->isEnabled()) {
        r.extensions = alarms::splitList(m_extensions->text());
        r.lines = alarms::splitList(m_lines->text());
    }
    r.scope = alarms::TotalScope(m_scope->currentIndex());
    // All-day counts only where it is enabled (ExchangeSilent); a ticked but disabled box is
    // stored as false. The digest is stored as 0 whenever mail is off, whatever the field holds.
    r.allDay = m_allDay->isEnabled() && m_allDay->isChecked();
    r.notify = m_notify->isChecked();
    r.mail = m_mail->isChecked();
    r.digestMinutes = r.mail ? m_digest->text().trimmed().toInt() : 0;
    r.active = m_active->isChecked();
    return r;
}

std::optional<Refusal> FrmAlarmPravila::check()
{
    // check validates exactly the rule that write will save, so a rule that passes here reaches
    // save unchanged.
    const QString problem = alarms::ruleProblem(ruleFromFields());
    if (!problem.isEmpty())
        return Refusal(problem);
    return std::nullopt;
}

std::optional<Refusal> FrmAlarmPravila::write(db::Connection &conn, int, bool)
{
    AlarmRule r = ruleFromFields();
    QString problem;
    // A zero result from save counts as a failure, and the problem text it filled in becomes the
    // refusal.
    if (alarms::RuleStore(conn).save(r, &problem) == 0)
        return Refusal(problem);
    selectKeyAfterReload(r.name);
    return std::nullopt;
}

QString FrmAlarmPravila::deleteQuestion(int row)
{
    // The name in the question comes from the grid row's Name column, not from m_rules.
    return MessageOr(675, QStringLiteral("Obrisati pravilo %1?")).arg(rows().text(row, Name));
}

void FrmAlarmPravila::remove(db::Connection &conn, int row)
{
    // A row outside m_rules deletes nothing.
    if (row >= 0 && row < m_rules.size())
        alarms::RuleStore(conn).remove(m_rules.at(row).id);
}

void FrmAlarmPravila::written(bool)
{
    // Runs after both saves and deletes, so the alarm service reloads its rules and a change
    // applies at once.
    m_app.alarmService().reload();
}

void FrmAlarmPravila::sendTestMail()
{
    // The settings are read and checked on the window's thread before any thread starts. A problem
    // is shown and signalled as a failure, and nothing is sent.
    const alarms::MailSettings settings = alarms::MailSettings::fromSettings();
    const QString problem = settings.problem();
    if (!problem.isEmpty()) {
        ShowMessage(problem);
        emit testMailDone(false, problem);
        return;
    }
    // Disabling the button keeps a second send from starting while one runs; the completion below
    // enables it again.
    m_testMail->setEnabled(false);
    // The QPointer lets the completion see that the window was closed while the mail was being
    // sent.
    QPointer<FrmAlarmPravila> self(this);
    const QString subject = MessageOr(676, QStringLiteral("Velmora: probna poruka"));
    const QString body = MessageOr(677, QStringLiteral("Ovo je probna poruka alarma programa Velmora."));
    // Settings, subject and body are captured by value, so the sending thread never touches the
    // window's widgets, and the blocking send runs off the GUI thread.
    QThread *thread = QThread::create([self, settings, subject, body] {
        const alarms::SendResult result = alarms::sendMail(settings, settings.recipients, subject, body);
        // With qApp as the context object, the functor is queued to the application's thread, so
        // the widget updates, the message and the signal all run there.
        QMetaObject::invokeMethod(qApp, [self, result] {
            if (!self)
                return;
            self->m_testMail->setEnabled(!self->inputMode());
            ShowMessage(result.sent ? MessageOr(678, QStringLiteral("Probna poruka je poslata."))
                                    : MessageOr(679, QStringLiteral("Probna poruka nije poslata: %1")).arg(result.error));
            emit self->testMailDone(result.sent, result.error);
        });
    });
    db::releaseThreadStateAtEnd(*thread);
    // The thread object deletes itself once it finishes, since nothing else keeps it.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

} // namespace velmora
