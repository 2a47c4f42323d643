/*
 * Builds the incoming-calls report window: a filter row of dates and times of day, extension,
 * room, number prefixes, answered or missed and working hours, over a grid filled through a
 * database connection of its own. Each filter change passes through filters(), periodChosen() and
 * conditions() into the list model's refresh, run through runLong. Printing first marks the
 * matching calls in the database, then picks an .rpt template and hands it with a ReportData to
 * the report engine. The missed-call rule loaded at construction decides what counts as answered
 * or missed for the grid, the print and the call-back list. The constructor opens the connection
 * before building the filters, because the combos and the working-hours frame read from it.
 */
#include "gui/reports/frmizvestajdolazni.h"

#include "core/db/dialect.h"
#include "core/foundation/dates.h"
#include "core/foundation/errors.h"
#include "core/foundation/logs.h"
#include "core/foundation/settingkeys.h"
#include "core/foundation/site.h"
#include "core/reports/defaulttemplates.h"
#include "core/reports/incomingreport.h"
#include "core/reports/reportdata.h"
#include "core/reports/reportlists.h"
#include "core/reports/reportsql.h"
#include "gui/desk/desktexts.h"
#include "gui/foundation/plaintext.h"
#include "gui/foundation/windowdatabase.h"
#include "gui/reports/periodframe.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

using namespace reports;

namespace {

const QString kWindow = QStringLiteral("FrmIzvestajDolazni");
const QColor kTimesValid(255, 255, 192); // &HC0FFFF
const QString kDayStart = QStringLiteral("00:00");
const QString kDayEnd = QStringLiteral("23:59");

// Turns "hh:mm" into minutes from midnight, e.g. "08:30" gives 8 * 60 + 30 = 510; a non-numeric
// part counts as 0.
int minutesOf(const QString &time)
{
    return time.section(u':', 0, 0).toInt() * 60 + time.section(u':', 1).toInt();
}

// Alignment for every grid cell: column 5, the caller ID, is left-aligned and all others are
// centred, each vertically centred.
QVariant centred(int column)
{
    return int((column == 5 ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter);
}

} // namespace

FrmIzvestajDolazni::FrmIzvestajDolazni(const Site &site, const QString &databasePath, const QString &key,
                                       QWidget *parent)
    : ReportWindow(kWindow, QStringLiteral("Incoming Calls"), parent), m_site(site), m_databasePath(databasePath),
      m_key(key), m_engine(this)
{
    // Hotel mode decides whether the room label and combo are shown and filled in buildFilters, so
    // it must be read before that call.
    m_hotel = keys::startup::Hotel.on();
    m_earlierData = m_site.context().EarlierData;
    applyLook(m_earlierData);
    hideTotal();
    if (auto *kraj = findChild<QPushButton *>(QStringLiteral("Kraj")))
        kraj->setObjectName(QStringLiteral("CmdKraj"));
    period()->todayButton()->setObjectName(QStringLiteral("Command2"));

    // When the configured condition is refused, the window still works with load.rule, and the
    // message describes that rule so the user sees which calls count as missed.
    const MissedRuleLoad load = loadMissedCallRule();
    m_rule = load.rule;
    if (!load.refused.isEmpty()) {
        ReportFault(kWindow + QStringLiteral(" PropusteniPoziviString"), load.refused,
                    QStringLiteral("Uslov za propuštene pozive (IncomingCalls/PropusteniPoziviString) nije "
                                   "prihvaćen i ne izvršava se:\n%1\n\nPropušten je poziv kod kojeg je %2.")
                        .arg(load.refused, m_rule.describe()));
    }

    // Opened before buildFilters, which fills the extension and room combos and tests for a
    // calendar over this connection.
    openWindowDatabase(m_conn, kWindow, databasePath, key);
    buildFilters();

    // A missing or non-numeric setting gives 0 from toInt, and zero or negative falls back to 1000
    // rows.
    int limit = keys::startup::ReportRowLimit.textOr(QStringLiteral("1000")).toInt();
    if (limit <= 0)
        limit = 1000;
    const ListReportDef def = incomingReportDef();
    // Column 0 has no heading because it shows the row number; the nine headers match the nine
    // widths given to setModel.
    const QStringList headers{QString(),
                              MessageOr(35, QStringLiteral("Datum")),
                              MessageOr(42, QStringLiteral("Linija")),
                              MessageOr(43, QStringLiteral("Lokal")),
                              MessageOr(44, QStringLiteral("Soba")),
                              MessageOr(146, QStringLiteral("ID Caller")),
                              MessageOr(34, QStringLiteral("Trajanje")),
                              MessageOr(147, QStringLiteral("Ring")),
                              QStringLiteral("CD")};
    // Grid columns are one to the right of the query's columns because column 0 is the running
    // number: grid column 1 reads row[0] as the call date, grid column 5 reads row[4], and so on.
    auto cell = [](const QVariantList &row, int number, int column, int role) -> QVariant {
        if (role == Qt::TextAlignmentRole)
            return centred(column);
        if (role != Qt::DisplayRole)
            return QVariant();
        if (column == 0)
            return number;
        if (column == 1) {
            const QDateTime dt = fromIsoText(row.at(0).toString());
            // A date that does not parse is shown as its raw text instead of being blanked.
            return dt.isValid() ? dt.toString(QStringLiteral("dd.MM.yyyy HH:mm")) : row.at(0).toString();
        }
        return row.at(column - 1).toString();
    };
    m_model = std::make_unique<ListReportModel>(m_conn, def, headers, cell, limit);
    setModel(m_model.get(), {65, 200, 100, 90, 90, 150, 120, 80, 50});

    // Connected before the first setPeriod below, so a periodChanged it emits already reaches
    // refresh.
    connect(period(), &PeriodFrame::periodChanged, this, &FrmIzvestajDolazni::refresh);
    // "Danas" also resets the times of day.
    connect(period()->todayButton(), &QPushButton::clicked, this, [this] {
        // Setting the texts fires textChanged, so onTimeChanged recolours the fields and refreshes
        // when both times and the period are valid.
        m_vremeOd->setText(kDayStart);
        m_vremeDo->setText(kDayEnd);
    });
    const QDate today = QDate::currentDate();
    // The first period runs from StaleCallDays before today through today; with 7 it covers the
    // last seven days and today.
    period()->setPeriod(today.addDays(-keys::startup::StaleCallDays.integer()).toString(QStringLiteral("dd.MM.yyyy")),
                        today.toString(QStringLiteral("dd.MM.yyyy")));
}

FrmIzvestajDolazni::~FrmIzvestajDolazni()
{
    // Drops the model first, while the connection it was built with is still open.
    m_model.reset();
}

void FrmIzvestajDolazni::buildFilters()
{
    QGridLayout *g = filterLayout();

    // Times of day of the first and the last day, with hour steps.
    auto *times = new QWidget(this);
    auto *timesBox = new QHBoxLayout(times);
    timesBox->setContentsMargins(0, 0, 0, 0);
    // Builds one caption, back button, time field and forward button; the field starts at 00:00
    // for the "&Vreme Od" caption and at 23:59 for any other.
    const auto timeField = [&](const char *name, const char *prev, const char *next, const QString &label) {
        auto *field = new QLineEdit(times);
        field->setObjectName(QString::fromLatin1(name));
        // Each 9 in the mask needs a digit, so the field always holds the hh:mm shape that
        // stepHour and isValidTime read.
        field->setInputMask(QStringLiteral("99:99;_"));
        field->setText(label == QStringLiteral("&Vreme Od") ? kDayStart : kDayEnd);
        auto *back = new QToolButton(times);
        back->setObjectName(QString::fromLatin1(prev));
        back->setText(QStringLiteral("<"));
        back->setToolTip(QStringLiteral("1 sat unazad"));
        auto *on = new QToolButton(times);
        on->setObjectName(QString::fromLatin1(next));
        on->setText(QStringLiteral(">"));
        on->setToolTip(QStringLiteral("1 sat unapred"));
        connect(back, &QToolButton::clicked, this, [field] { field->setText(stepHour(field->text(), -1)); });
        connect(on, &QToolButton::clicked, this, [field] { field->setText(stepHour(field->text(), 1)); });
        auto *caption = new QLabel(label, times);
        caption->setBuddy(field);
        timesBox->addWidget(caption);
        timesBox->addWidget(back);
        timesBox->addWidget(field);
        timesBox->addWidget(on);
        return field;
    };
    m_vremeOd = timeField("VremeOd", "CmdPrevHourOd", "CmdNextHourOd", QStringLiteral("&Vreme Od"));
    m_vremeDo = timeField("VremeDo", "CmdPrevHourDo", "CmdNextHourDo", QStringLiteral("D&o"));
    g->addWidget(times, 0, 0, 1, 4);

    m_combo2 = new QComboBox(this);
    m_combo2->setObjectName(QStringLiteral("Combo2"));
    m_cmbSoba = new QComboBox(this);
    m_cmbSoba->setObjectName(QStringLiteral("CmbSoba"));
    auto *lblLokal = new QLabel(QStringLiteral("&Lokal"), this);
    lblLokal->setBuddy(m_combo2);
    auto *lblSoba = new QLabel(QStringLiteral("&Soba"), this);
    lblSoba->setBuddy(m_cmbSoba);
    lblSoba->setVisible(m_hotel);
    m_cmbSoba->setVisible(m_hotel);
    g->addWidget(lblLokal, 1, 0);
    g->addWidget(m_combo2, 1, 1);
    g->addWidget(lblSoba, 1, 2);
    g->addWidget(m_cmbSoba, 1, 3);
    // With no open connection, or on a database error, the combos stay empty; the error is logged
    // and construction goes on.
    if (m_conn.isOpen()) {
        try {
            m_combo2->addItems(distinctValues(m_conn, QStringLiteral("Incoming"), QStringLiteral("Lokal")));
            if (m_hotel)
                m_cmbSoba->addItems(distinctValues(m_conn, QStringLiteral("Incoming"), QStringLiteral("Soba")));
        } catch (const db::DbError &e) {
            UpisiGresku(kWindow + QStringLiteral(" Form_Load"), QString::number(e.code()) + e.message());
        }
    }

    const CallFilters numbers = addCallFilters(2, 4, [this] { refresh(); });
    m_txtBiraniBroj = numbers.dialled;
    m_txtOsimBroja = numbers.except;
    m_checkOdziv = numbers.autoRefresh;
    m_framePozivi = numbers.hoursFrame;
    m_check1 = numbers.inHours;
    m_check2 = numbers.outHours;
    // The working-hours choice only makes sense with a calendar, so it is hidden when the database
    // is closed or has none; conditions() and print() read this visibility.
    m_framePozivi->setVisible(m_conn.isOpen() && hasCalendar(m_conn));

    auto *filtar = new QGroupBox(QStringLiteral("Filtar"), this);
    filtar->setObjectName(QStringLiteral("FrameFiltar"));
    m_checkAnswered = new QCheckBox(QStringLiteral("Primljeni &Pozivi"), filtar);
    m_checkAnswered->setObjectName(QStringLiteral("CheckAnswered"));
    m_checkReceived = new QCheckBox(QStringLiteral("Propušteni Po&zivi"), filtar);
    m_checkReceived->setObjectName(QStringLiteral("CheckReceived"));
    // The checked states are set here, before the toggled connections at the end, so setting them
    // does not start a refresh.
    m_checkAnswered->setChecked(keys::incoming::ShowAnswered.on());
    m_checkReceived->setChecked(keys::incoming::ShowMissed.on());
    // The tooltip shows the missed-call rule in effect, the same text used when a configured rule
    // is refused.
    m_checkReceived->setToolTip(plainToolTip(QStringLiteral("Propušten je poziv kod kojeg je ") + m_rule.describe()));
    auto *filtarBox = new QVBoxLayout(filtar);
    filtarBox->addWidget(m_checkAnswered);
    filtarBox->addWidget(m_checkReceived);
    g->addWidget(filtar, 0, 5, 5, 1);

    auto *heading = new QLabel(QStringLiteral("Dolazni Pozivi"), this);
    heading->setObjectName(QStringLiteral("LblNaslov"));
    QFont big = heading->font();
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    heading->setFont(big);
    g->addWidget(heading, 0, 7, 2, 1, Qt::AlignRight | Qt::AlignTop);
    g->setColumnStretch(6, 1);

    // Buttons, right to left from "Kraj".
    auto *see =
        addPrintButton("CmdSee", QStringLiteral("Pre&gled izvestaja"), QStringLiteral("Pogledaj pre stampanja"));
    auto *printButton = addPrintButton("CmdPrint", QStringLiteral("S&tampanje izvestaja"));
    connect(see, &QPushButton::clicked, this, [this] { print(ReportDestination::Preview); });
    connect(printButton, &QPushButton::clicked, this, [this] { print(ReportDestination::Printer); });
    const QString customFile = keys::startup::CustomPrintIncomingFile.text();
    // The custom buttons appear only when the setting names a file that exists in the site folder;
    // they print with that file as the template.
    if (!customFile.isEmpty() && QFile::exists(m_site.file(customFile))) {
        auto *customSee = addPrintButton("CmdCustomSee", QStringLiteral("Pregled: ") +
                                                             keys::startup::CustomPrintIncomingCaption.text());
        auto *custom = addPrintButton("CmdCustomPrint", keys::startup::CustomPrintIncomingCaption.text());
        connect(customSee, &QPushButton::clicked, this, [this] { print(ReportDestination::Preview, true); });
        connect(custom, &QPushButton::clicked, this, [this] { print(ReportDestination::Printer, true); });
    }
    if (keys::startup::CustomPrintIncoming.text() == QLatin1String("1")) {
        auto *callBack = addPrintButton("Command3", QStringLiteral("Kvadra računari spisak za callBack"));
        connect(callBack, &QPushButton::clicked, this, [this] { printCallBack(ReportDestination::Preview); });
    }

    // All refresh connections are made last, after every widget and initial value exists.
    for (QComboBox *box : {m_combo2, m_cmbSoba})
        connect(box, &QComboBox::activated, this, &FrmIzvestajDolazni::refresh);
    for (QCheckBox *box : {m_checkAnswered, m_checkReceived})
        connect(box, &QCheckBox::toggled, this, &FrmIzvestajDolazni::refresh);
    for (QLineEdit *field : {m_vremeOd, m_vremeDo})
        connect(field, &QLineEdit::textChanged, this, [this, field] { onTimeChanged(field); });
}

QString FrmIzvestajDolazni::stepHour(const QString &time, int hours)
{
    // Adding 24 before the second modulo keeps the hour in 0..23 when stepping back: "00:15" minus
    // one gives (-1 + 24) % 24 = 23, so "23:15"; "23:40" plus one gives "00:40". The minutes stay
    // as they are.
    const int hour = ((time.section(u':', 0, 0).toInt() + hours) % 24 + 24) % 24;
    const int minute = time.section(u':', 1).toInt();
    return QStringLiteral("%1:%2").arg(hour, 2, 10, QChar(u'0')).arg(minute, 2, 10, QChar(u'0'));
}

bool FrmIzvestajDolazni::isValidTime(const QString &time)
{
    bool hourOk = false;
    bool minuteOk = false;
    const int hour = time.section(u':', 0, 0).trimmed().toInt(&hourOk);
    const int minute = time.section(u':', 1).trimmed().toInt(&minuteOk);
    // Both parts must parse as integers after trimming and a colon must be present, so ":30" or
    // "8" are refused; the hour may be 0 to 24 and the minute 0 to 60.
    return time.contains(u':') && hourOk && minuteOk && hour >= 0 && hour <= 24 && minute >= 0 && minute <= 60;
}

void FrmIzvestajDolazni::onTimeChanged(QLineEdit *field)
{
    // When both times and the period are valid, both fields get the valid colour and the list
    // refreshes; otherwise only the field just edited is marked invalid and the grid keeps its
    // rows.
    const bool valid = isValidTime(m_vremeOd->text()) && isValidTime(m_vremeDo->text());
    if (valid && period()->isValid()) {
        for (QLineEdit *f : {m_vremeOd, m_vremeDo}) {
            QPalette p = f->palette();
            p.setColor(QPalette::Base, kTimesValid);
            f->setPalette(p);
        }
        refresh();
        return;
    }
    QPalette p = field->palette();
    p.setColor(QPalette::Base, PeriodFrame::invalidColour());
    field->setPalette(p);
}

bool FrmIzvestajDolazni::periodValid() const
{
    return period()->isValid() && isValidTime(m_vremeOd->text()) && isValidTime(m_vremeDo->text());
}

bool FrmIzvestajDolazni::confirmPeriod()
{
    // The date check comes first; only with valid dates are the two times checked, and only the
    // first bad one is reported.
    if (!period()->confirmValid())
        return false;
    for (QLineEdit *field : {m_vremeOd, m_vremeDo}) {
        if (isValidTime(field->text()))
            continue;
        // The field's caption as the window shows it, in its language.
        QString caption = field == m_vremeOd ? QStringLiteral("Vreme Od") : QStringLiteral("Vreme Do");
        // The caption is taken from the label whose buddy is the field, with the mnemonic '&'
        // removed, so "D&o" is shown as "Do"; the fixed text is used only when no such label
        // exists.
        for (const QLabel *label : findChildren<QLabel *>()) {
            if (label->buddy() == field)
                caption = label->text().remove(u'&');
        }
        PeriodFrame::showRefusal(this, interfaceText(QStringLiteral("Period"), QStringLiteral("NeispravnoVreme"),
                                                     QStringLiteral("Vreme „%1“ nije ispravno: %2"))
                                           .arg(caption, field->text()));
        field->setFocus();
        return false;
    }
    return true;
}

ListPeriod FrmIzvestajDolazni::periodChosen() const
{
    // Both dates start at midnight and the times are added as minutes. The end gets one extra
    // minute so the chosen minute counts whole: 23:59 adds 1440 minutes and ends at midnight after
    // the last date, and 17:45 ends at 17:46.
    const QDateTime first = QDateTime(DateFromText(period()->datumOd()).date(), QTime(0, 0));
    const QDateTime last = QDateTime(DateFromText(period()->datumDo()).date(), QTime(0, 0));
    // The last minute counts to its end.
    return {first.addSecs(qint64(minutesOf(m_vremeOd->text())) * 60),
            last.addSecs(qint64(minutesOf(m_vremeDo->text()) + 1) * 60)};
}

QList<ListFilter> FrmIzvestajDolazni::filters() const
{
    // An empty extension or room becomes "%", the wildcard that title() also reads as all
    // extensions; only the extension is trimmed.
    const QString extension = m_combo2->currentText().trimmed();
    const QString room = m_cmbSoba->currentText();
    return {{QStringLiteral("Incoming.Lokal"), extension.isEmpty() ? QStringLiteral("%") : extension},
            {QStringLiteral("Incoming.Soba"), room.isEmpty() ? QStringLiteral("%") : room}};
}

QList<ListCondition> FrmIzvestajDolazni::conditions(bool forPrint) const
{
    QList<ListCondition> c;
    // The grid shows only registered lines; the print passes true here and marks the calls on any
    // line.
    if (!forPrint)
        c << registeredLineCondition();
    const QString column = QStringLiteral("Incoming.Broj");
    if (const auto p = prefixFilter(column, m_txtBiraniBroj->text()))
        c << *p;
    if (const auto e = exceptFilter(column, m_txtOsimBroja->text()))
        c << *e;
    const bool answered = m_checkAnswered->isChecked();
    const bool missed = m_checkReceived->isChecked();
    // With both boxes ticked no condition is added and all calls are listed; with neither ticked
    // "1 = 0" matches no row, so the list is empty.
    if (answered && !missed)
        c << m_rule.answered();
    else if (!answered && missed)
        c << m_rule.missed();
    else if (!answered && !missed)
        c << ListCondition{QStringLiteral("1 = 0"), {}};
    // isVisibleTo gives the frame's own visibility even before the window is shown. When it is
    // hidden, both flags are passed as set, as if in and out of hours were both ticked, so the
    // unticked hidden boxes have no say.
    const bool hoursShown = m_framePozivi->isVisibleTo(this);
    if (const auto h = workingHoursFilter(QStringLiteral("Incoming.Datum"), !hoursShown || m_check1->isChecked(),
                                          !hoursShown || m_check2->isChecked()))
        c << *h;
    return c;
}

void FrmIzvestajDolazni::refresh()
{
    // Signals that arrive before the model exists, with the database closed or with an invalid
    // date or time do nothing, and the grid keeps its last rows.
    if (!m_model || !m_conn.isOpen() || !periodValid())
        return;
    // The filter values are read before runLong so the work it runs uses the choices of the moment
    // it was started.
    const QList<ListFilter> chosen = filters();
    const ListPeriod when = periodChosen();
    const QList<ListCondition> c = conditions(false);
    runLong(m_conn, [&] { m_model->refresh(chosen, when, c); });
    setCountText(m_model->countLabelText());
}

QString FrmIzvestajDolazni::title() const
{
    // The times are added to the dates only when they differ from the whole day, e.g. 08:00 to
    // 16:00 gives each date a " 08:00" or " 16:00" suffix.
    const bool times = m_vremeOd->text() != kDayStart || m_vremeDo->text() != kDayEnd;
    const QString extension = m_combo2->currentText().trimmed();
    // No extension chosen: all of them, said in words.
    const QString shown = extension.isEmpty() || extension == QLatin1String("%") ? MessageOr(534, QStringLiteral("svi"))
                                                                                  : extension;
    const bool texts = m_site.context().TextsAvailable;
    const QString from = period()->datumOd() + (times ? u' ' + m_vremeOd->text() : QString());
    const QString to = period()->datumDo() + (times ? u' ' + m_vremeDo->text() : QString());
    // Uses the message texts when the site has them, otherwise fixed words with the same layout.
    QString t = texts ? MessageText(43) + QStringLiteral(" :") + shown + QStringLiteral("    ") + MessageText(105) +
                            QStringLiteral("  ") + from + QStringLiteral("  ") + MessageText(106) + u' ' + to
                      : QStringLiteral("Lokal: ") + shown + QStringLiteral("    Od ") + from + QStringLiteral("  Do ") + to;
    // A trailing "  ..." shows that the number filters narrowed the list further than the title
    // says.
    if (!m_txtBiraniBroj->text().isEmpty() || !m_txtOsimBroja->text().isEmpty())
        t += QStringLiteral("  ...");
    return t;
}

QString FrmIzvestajDolazni::startEngine(const QString &templatePath, const QString &title,
                                        ReportDestination destination, const QString &pdfFile)
{
    // The default templates are installed into the database's folder and the site folder before
    // every start, then a ReportData for incoming calls is made from the database path and key.
    installDefaultTemplates(QFileInfo(m_databasePath).absolutePath(), m_site.folder());
    ReportData data(m_databasePath, m_key, ReportSource::Incoming);
    return m_engine.start(templatePath, title, data, destination, pdfFile);
}

QString FrmIzvestajDolazni::print(ReportDestination destination, bool custom, const QString &pdfFile)
{
    if (!m_conn.isOpen())
        return QStringLiteral("Baza podataka nije otvorena");
    if (!confirmPeriod())
        return QStringLiteral("Period nije ispravan");
    QString note;
    const bool hoursShown = m_framePozivi->isVisibleTo(this);
    // A note is written only when the working-hours frame is shown and exactly one of its two
    // boxes is ticked; it reads "Pozivi " followed by that box's caption without '&'.
    if (hoursShown && m_check1->isChecked() != m_check2->isChecked())
        note = QStringLiteral("Pozivi ") + (m_check1->isChecked() ? m_check1->text() : m_check2->text()).remove(u'&');
    bool prepared = true;
    // A false result from runLong stops the print with "Prekinuto" before any template is chosen;
    // a database error while marking is logged and reported with ReportFault.
    if (!runLong(m_conn, [&] {
            try {
                // The calls of the filter on any line, registered or not.
                markIncomingForPrint(m_conn, filters(), periodChosen(), conditions(true), note);
            } catch (const db::DbError &e) {
                const QString detail = QString::number(e.code()) + u' ' + e.message();
                ReportFault(kWindow + QStringLiteral(" Subroutine PreparePrint"), detail, e.message());
                prepared = false;
            }
        }))
        return QStringLiteral("Prekinuto");
    Q_UNUSED(prepared);
    QString name;
    if (custom) {
        name = keys::startup::CustomPrintIncomingFile.text();
    } else {
        // LogPropusteni is used only when missed is ticked and answered is not; every other
        // combination uses LogDolazni. With earlier data the name gets "Backup", e.g.
        // "LogPropusteniBackup.rpt".
        name = m_checkAnswered->isChecked() || !m_checkReceived->isChecked() ? QStringLiteral("LogDolazni")
                                                                             : QStringLiteral("LogPropusteni");
        name += (m_earlierData ? QStringLiteral("Backup") : QString()) + QStringLiteral(".rpt");
    }
    return startEngine(templatePath(m_site.folder(), name), title(), destination, pdfFile);
}

QString FrmIzvestajDolazni::printCallBack(ReportDestination destination, const QString &pdfFile)
{
    if (!m_conn.isOpen())
        return QStringLiteral("Baza podataka nije otvorena");
    if (!confirmPeriod())
        return QStringLiteral("Period nije ispravan");
    const ListPeriod when = periodChosen();
    if (!runLong(m_conn, [&] {
            try {
                // The missed-call rule decides which calls of the period are marked for the
                // call-back list, ignoring the other filters.
                markCallBackList(m_conn, when, m_rule);
            } catch (const db::DbError &e) {
                const QString detail = QString::number(e.code()) + u' ' + e.message();
                ReportFault(kWindow + QStringLiteral(" Command3_Click"), detail, e.message());
            }
        }))
        return QStringLiteral("Prekinuto");
    // The call-back title always shows both times, even when they cover the whole day.
    const QString t = QStringLiteral("PERIOD: ") + period()->datumOd() + u' ' + m_vremeOd->text() +
                      QStringLiteral(" - ") + period()->datumDo() + u' ' + m_vremeDo->text();
    return startEngine(templatePath(m_site.folder(), keys::startup::CallBackTemplate.text()), t, destination, pdfFile);
}

} // namespace velmora
