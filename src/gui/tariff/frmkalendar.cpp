/*
 * A dialog that shows and edits a yearly calendar of working days. A year box and a month box
 * redraw a six-by-seven grid of day labels from the data that m_calendar returns. Double-clicking
 * a day of the shown month opens a day frame for its working flag, hours and name. A creation
 * frame builds or rebuilds a whole year from one weekly pattern. Each change is written through
 * m_calendar and the month is then redrawn. Failed calendar calls are reported, and the dialog
 * goes on with its defaults, an empty month or a year that counts as missing.
 */
#include "gui/tariff/frmkalendar.h"

#include "core/db/database.h"
#include "core/foundation/errors.h"
#include "core/foundation/logs.h"
#include "core/foundation/runcontext.h"
#include "core/foundation/settingkeys.h"
#include "gui/desk/desktexts.h"
#include "gui/foundation/failure.h"
#include "gui/foundation/fieldkind.h"
#include "gui/foundation/plaintext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

const QString CRLF = QStringLiteral("\r\n");
// Name of the dynamic property on each day label. It holds the day of the month for cells inside
// the shown month and an invalid QVariant for the greyed neighbour days, and eventFilter only
// reacts to labels where it is valid.
const char *const DayProperty = "calendarDay";

// Turning auto-default off keeps the button from becoming the dialog's default when it gets focus,
// so Enter in a field does not press it.
QPushButton *button(const QString &name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// A time of day field: `caption` and the side ("Od", "Do") name it in a
// message, as the window shows them.
QLineEdit *clockField(const QString &name, QWidget *parent, QWidget *caption, bool from)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    // The mask only admits digits, so a value such as "29:77" still gets through and must be
    // refused by the clock rule.
    edit->setInputMask(QStringLiteral("99:99"));
    FieldRule rule = FieldRule::clock(name);
    // The caption's text is read each time a message is built, so it shows the caption as it reads
    // then. The raw pointer needs the caption to live as long as the field, and both share a
    // parent at every call here.
    rule.describe = [caption, from] {
        const QString text = caption->property("text").toString();
        return plainCaption(text) + u' ' +
               (from ? MessageOr(105, QStringLiteral("Od")) : MessageOr(106, QStringLiteral("Do")));
    };
    setFieldKind(edit, rule);
    // Wide enough for "00:00" in the field's own font, plus a 16 px margin for the frame.
    edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("00:00")) + 16);
    return edit;
}

QLabel *plainLabel(const QString &text, QWidget *parent)
{
    // Plain text format keeps calendar names and messages from being read as rich text.
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

FrmKalendar::FrmKalendar(db::Connection &conn, const QDate &today, QWidget *parent)
    : QDialog(parent), m_calendar(conn), m_today(today)
{
    setObjectName(QStringLiteral("FrmKalendar"));
    setWindowTitle(programName() + u':' +
                   interfaceText(QStringLiteral("FormCaptions"), objectName(), QStringLiteral("Kalendar")));
    // Kept as a function member so that createYear's overwrite question goes through one call.
    m_ask = [this](const QString &question) { return askPlainQuestion(this, messageCaption(), question); };

    // Year and month.
    m_years = new QComboBox(this);
    m_years->setObjectName(QStringLiteral("CmbGodina"));
    m_months = new QComboBox(this);
    m_months->setObjectName(QStringLiteral("CmbMesec"));
    // Items 0..11 hold months 1..12, and month() relies on that by adding one to the index.
    for (int m = 1; m <= 12; ++m)
        m_months->addItem(MonthText(m, runContext().TextsAvailable));
    auto *choice = new QHBoxLayout;
    auto *yearLabel = new QLabel(QStringLiteral("&Godina"), this);
    yearLabel->setBuddy(m_years);
    auto *monthLabel = new QLabel(QStringLiteral("&Mesec"), this);
    monthLabel->setBuddy(m_months);
    choice->addWidget(yearLabel);
    choice->addWidget(m_years);
    choice->addWidget(monthLabel);
    choice->addWidget(m_months);
    choice->addStretch();

    // The month grid: six weeks of seven days, Monday first.
    m_monthFrame = new QGroupBox(this);
    m_monthFrame->setObjectName(QStringLiteral("Frame1"));
    auto *grid = new QGridLayout(m_monthFrame);
    const QStringList heads = {QStringLiteral("Pon"), QStringLiteral("Uto"), QStringLiteral("Sre"),
                               QStringLiteral("Čet"), QStringLiteral("Pet"), QStringLiteral("Sub"),
                               QStringLiteral("Ned")};
    for (int c = 0; c < 7; ++c) {
        auto *head = plainLabel(heads[c], m_monthFrame);
        head->setAlignment(Qt::AlignCenter);
        grid->addWidget(head, 0, c);
    }
    // The cell width comes from four digits in the dialog font, and the height is two thirds of
    // it.
    const int cell = fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 12;
    // 42 cells make six weeks, enough for any month whatever weekday it starts on. Cell i goes to
    // row 1 + i/7, since row 0 holds the heads, and column i%7, so cell 15 sits in row 3, column
    // 1.
    for (int i = 0; i < 42; ++i) {
        auto *day = plainLabel(QString(), m_monthFrame);
        day->setObjectName(QStringLiteral("LblDan_%1").arg(i));
        day->setAlignment(Qt::AlignCenter);
        day->setMinimumSize(cell, cell * 2 / 3);
        day->setAutoFillBackground(true);
        // The dialog filters the label's events to catch double clicks, which QLabel has no signal
        // for.
        day->installEventFilter(this);
        m_days[std::size_t(i)] = day;
        grid->addWidget(day, 1 + i / 7, i % 7);
    }

    m_notice = plainLabel(QString(), this);
    m_notice->setObjectName(QStringLiteral("LblObavestenje"));
    QFont bold = m_notice->font();
    bold.setBold(true);
    m_notice->setFont(bold);
    auto *hint =
        plainLabel(QStringLiteral("U tabeli su crnim slovima označeni radni dani, a crvenim neradni. Dvoklik na "
                                  "datumsko polje omogućava uvid i promenu podataka"),
                   this);
    hint->setWordWrap(true);
    m_create = button(QStringLiteral("Command1"), QStringLiteral("&Kreiraj Inicijalni kalendar"), this);
    m_change = button(QStringLiteral("Command2"), QStringLiteral("&Izmeni Inicijalni kalendar"), this);

    // The day frame.
    m_dayFrame = new QGroupBox(this);
    m_dayFrame->setObjectName(QStringLiteral("Frame2"));
    m_working = new QCheckBox(QStringLiteral("&Radni Dan"), m_dayFrame);
    m_working->setObjectName(QStringLiteral("CheckRadniDan"));
    auto *hoursLabel = new QLabel(QStringLiteral("Radno &vreme"), m_dayFrame);
    m_from = clockField(QStringLiteral("RadOd"), m_dayFrame, hoursLabel, true);
    m_to = clockField(QStringLiteral("RadDo"), m_dayFrame, hoursLabel, false);
    m_name = new QLineEdit(m_dayFrame);
    m_name->setObjectName(QStringLiteral("Text1"));
    m_dayModify = plainLabel(QString(), m_dayFrame);
    m_dayModify->setObjectName(QStringLiteral("lblDatumModify"));
    m_dayModify->hide();
    auto *dayLayout = new QGridLayout(m_dayFrame);
    dayLayout->addWidget(m_working, 0, 0, 1, 3);
    hoursLabel->setBuddy(m_from);
    dayLayout->addWidget(hoursLabel, 1, 0);
    dayLayout->addWidget(m_from, 1, 1);
    dayLayout->addWidget(m_to, 1, 2);
    auto *nameLabel = new QLabel(QStringLiteral("&Naziv"), m_dayFrame);
    nameLabel->setBuddy(m_name);
    dayLayout->addWidget(nameLabel, 2, 0);
    dayLayout->addWidget(m_name, 2, 1, 1, 2);
    auto *saveDayButton = button(QStringLiteral("Command4"), QStringLiteral("U&piši"), m_dayFrame);
    auto *closeDayButton = button(QStringLiteral("Command5"), QStringLiteral("&Odustani"), m_dayFrame);
    auto *dayButtons = new QHBoxLayout;
    dayButtons->addStretch();
    dayButtons->addWidget(saveDayButton);
    dayButtons->addWidget(closeDayButton);
    dayLayout->addLayout(dayButtons, 3, 0, 1, 3);
    dayLayout->addWidget(m_dayModify, 4, 0);
    m_dayFrame->hide();

    // The creation frame.
    m_creationFrame = new QGroupBox(QStringLiteral("Kreiranje kalendara"), this);
    m_creationFrame->setObjectName(QStringLiteral("Frame3"));
    m_creationYear = plainLabel(QString(), m_creationFrame);
    m_creationYear->setObjectName(QStringLiteral("LblGodina"));
    m_creationYear->setFont(bold);
    auto *creation = new QGridLayout(m_creationFrame);
    creation->addWidget(m_creationYear, 0, 0, 1, 3);
    creation->addWidget(plainLabel(QStringLiteral("Označite radne dane i upišite radno vreme"), m_creationFrame), 1, 0,
                        1, 3);
    creation->addWidget(plainLabel(QStringLiteral("Radno vreme"), m_creationFrame), 2, 1, 1, 2, Qt::AlignCenter);
    const QStringList weekdays = {QStringLiteral("Ponedeljak"), QStringLiteral("Utorak"), QStringLiteral("Sreda"),
                                  QStringLiteral("Četvrtak"),   QStringLiteral("Petak"),  QStringLiteral("Subota"),
                                  QStringLiteral("Nedelja")};
    for (int w = 0; w < 7; ++w) {
        auto *check = new QCheckBox(weekdays[w], m_creationFrame);
        check->setObjectName(QStringLiteral("Check1_%1").arg(w));
        auto *from = clockField(QStringLiteral("TxtOd_%1").arg(w), m_creationFrame, check, true);
        auto *to = clockField(QStringLiteral("TxtDo_%1").arg(w), m_creationFrame, check, false);
        connect(check, &QCheckBox::toggled, this, [from, to](bool on) {
            from->setEnabled(on);
            to->setEnabled(on);
        });
        m_weekdays[std::size_t(w)] = check;
        m_weekdayFrom[std::size_t(w)] = from;
        m_weekdayTo[std::size_t(w)] = to;
        creation->addWidget(check, 3 + w, 0);
        creation->addWidget(from, 3 + w, 1);
        creation->addWidget(to, 3 + w, 2);
    }
    auto *explain =
        plainLabel(QStringLiteral("Kreiraće se inicijalni kalendar za celu odabranu godinu koji kasnije možete "
                                  "menjati po danima"),
                   m_creationFrame);
    explain->setWordWrap(true);
    creation->addWidget(explain, 10, 0, 1, 3);
    auto *createButton =
        button(QStringLiteral("Command3"), QStringLiteral("Kreiraj i&nicijalni Klendar"), m_creationFrame);
    auto *closeCreation = button(QStringLiteral("Command6"), QStringLiteral("O&dustani"), m_creationFrame);
    auto *creationButtons = new QHBoxLayout;
    creationButtons->addWidget(createButton);
    creationButtons->addWidget(closeCreation);
    creation->addLayout(creationButtons, 11, 0, 1, 3);
    m_creationFrame->hide();
    // The enabled state is set here as well because setChecked only emits toggled on a change. A
    // box that starts unchecked and stays unchecked would otherwise leave its time fields enabled.
    const WeekPattern start = defaultWeekPattern();
    for (int w = 0; w < 7; ++w) {
        m_weekdays[std::size_t(w)]->setChecked(start[std::size_t(w)].working);
        m_weekdayFrom[std::size_t(w)]->setEnabled(start[std::size_t(w)].working);
        m_weekdayTo[std::size_t(w)]->setEnabled(start[std::size_t(w)].working);
        m_weekdayFrom[std::size_t(w)]->setText(QStringLiteral("09:00"));
        m_weekdayTo[std::size_t(w)]->setText(QStringLiteral("17:00"));
    }

    auto *left = new QVBoxLayout;
    left->addLayout(choice);
    left->addWidget(m_monthFrame);
    left->addWidget(m_notice);
    left->addWidget(hint);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_create);
    buttons->addWidget(m_change);
    buttons->addStretch();
    left->addLayout(buttons);
    left->addWidget(m_dayFrame);
    left->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addWidget(m_creationFrame, 0, Qt::AlignTop);
    layout->setSizeConstraint(QLayout::SetFixedSize); // the window follows the frames shown

    connect(m_years, &QComboBox::currentIndexChanged, this, &FrmKalendar::chooseYear);
    connect(m_months, &QComboBox::currentIndexChanged, this, &FrmKalendar::drawMonth);
    connect(saveDayButton, &QPushButton::clicked, this, &FrmKalendar::saveDay);
    connect(closeDayButton, &QPushButton::clicked, this, &FrmKalendar::closeDay);
    connect(m_create, &QPushButton::clicked, this, [this] { openCreation(false); });
    connect(m_change, &QPushButton::clicked, this, [this] { openCreation(true); });
    connect(closeCreation, &QPushButton::clicked, m_creationFrame, &QWidget::hide);
    connect(createButton, &QPushButton::clicked, this, &FrmKalendar::createYear);

    // If loading fails, only today's year is offered, and the name field gets no width rule.
    QList<int> years;
    try {
        years = m_calendar.years(m_today.year(), keys::startup::IncomingCalls.on());
        setFieldKind(m_name, FieldRule::text(QStringLiteral("Naziv"), m_calendar.nameWidth()));
    } catch (const std::exception &e) {
        reportFailure(FailurePlace::routine(objectName(), QStringLiteral("Form_Load")), e);
        years = {m_today.year()};
    }
    {
        // Filling the boxes with their signals blocked keeps chooseYear and drawMonth from running
        // on a half-set year and month.
        const QSignalBlocker block(m_years);
        for (int y : years)
            m_years->addItem(QString::number(y));
    }
    {
        const QSignalBlocker block(m_months);
        m_months->setCurrentIndex(m_today.month() - 1);
    }
    // If today's year is not in the list, indexOf gives -1 and no year is selected. The next line
    // then falls back to the last year in the list.
    m_years->setCurrentIndex(int(years.indexOf(m_today.year())));
    if (m_years->currentIndex() < 0 && m_years->count() > 0)
        m_years->setCurrentIndex(m_years->count() - 1);
    // Called outright because setCurrentIndex emits nothing when the index is already the one
    // chosen, for example index 0 right after the first item was added.
    chooseYear();
}

int FrmKalendar::year() const
{
    // Gives 0 when no year is chosen or the text is not a number, and drawMonth then draws
    // nothing.
    return m_years->currentText().toInt();
}

int FrmKalendar::month() const
{
    return m_months->currentIndex() + 1;
}

// Redraws the month, then shows the notice and the create button only when the year has no
// calendar. A failed check counts as a missing year, so creation is offered.
void FrmKalendar::chooseYear()
{
    drawMonth();
    bool exists = false;
    try {
        exists = m_calendar.hasYear(year());
    } catch (const std::exception &e) {
        reportFailure(FailurePlace::routine(objectName(), QStringLiteral("CmbGodina_Click")), e);
    }
    const QString y = m_years->currentText();
    m_notice->setText(exists ? QString()
                             : MessageOr(157, QStringLiteral("Kalendar za godinu")) + u' ' + y + u' ' +
                                   MessageOr(74, QStringLiteral("ne postoji ")) + CRLF +
                                   MessageOr(158, QStringLiteral(" Morate ga kreirati")));
    m_notice->setVisible(!exists);
    m_create->setVisible(!exists);
    m_change->setVisible(exists);
}

void FrmKalendar::drawMonth()
{
    // Also guards the month index -1 that an empty month box would give.
    if (year() <= 0 || month() < 1)
        return;
    const QDate first(year(), month(), 1);
    // Column of the 1st with Monday first. For example, if the 1st is a Wednesday, dayOfWeek is 3
    // and the offset is 2, so cells 0 and 1 show the last two days of the previous month.
    const int offset = first.dayOfWeek() - 1;
    const int days = first.daysInMonth();
    QHash<QDate, CalendarDay> rows;
    bool exists = false;
    try {
        rows = m_calendar.month(year(), month());
        exists = m_calendar.hasYear(year());
    } catch (const std::exception &e) {
        reportFailure(FailurePlace::routine(objectName(), QStringLiteral("CrtajMesec")), e);
    }
    const QPalette base = palette();
    for (int i = 0; i < 42; ++i) {
        QLabel *label = m_days[std::size_t(i)];
        // Every cell shows a real date, first.addDays(i - offset), so cells before and after the
        // month show the neighbouring months' day numbers.
        const QDate date = first.addDays(i - offset);
        const bool inMonth = i >= offset && i < offset + days;
        QPalette p = base;
        label->setText(QString::number(date.day()));
        label->setToolTip(QString());
        if (inMonth) {
            const auto row = rows.constFind(date);
            // Only a day that has a row marked not working turns red. A day without a row is drawn
            // as a working day.
            const bool nonWorking = row != rows.cend() && !row->working;
            p.setColor(QPalette::Window, base.color(QPalette::Window));
            p.setColor(QPalette::WindowText, nonWorking ? QColor(Qt::red) : base.color(QPalette::ButtonText));
            label->setFrameShape(QFrame::Box);
            label->setProperty(DayProperty, date.day());
            if (nonWorking)
                label->setToolTip(plainToolTip(row->name.isEmpty() ? QStringLiteral("Vikend") : row->name));
        } else {
            // The neighbouring months' days fill the weeks, greyed and inert.
            p.setColor(QPalette::Window, base.color(QPalette::Button));
            p.setColor(QPalette::WindowText, QColor(0x80, 0x80, 0x80));
            label->setFrameShape(QFrame::NoFrame);
            label->setProperty(DayProperty, QVariant());
        }
        label->setPalette(p);
    }
    // The grid is disabled, which blocks double clicks, when the year has no calendar or the
    // lookup failed.
    m_monthFrame->setEnabled(exists);
}

bool FrmKalendar::eventFilter(QObject *watched, QEvent *event)
{
    // Only double clicks on in-month cells are consumed. Every other event, and a double click on
    // a greyed cell, goes on to QDialog.
    if (event->type() == QEvent::MouseButtonDblClick) {
        const QVariant day = watched->property(DayProperty);
        if (day.isValid()) {
            editDay(day.toInt());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FrmKalendar::editDay(int day)
{
    const QDate date(year(), month(), day);
    // Guards against a day number that does not exist in the chosen month.
    if (!date.isValid())
        return;
    // The redraw first removes the highlight of a day edited before.
    drawMonth();
    // Uses the same mapping as drawMonth: cell = offset of the 1st + day - 1. For example, with an
    // offset of 2, day 1 is cell 2 and day 10 is cell 11.
    QLabel *label = m_days[std::size_t(QDate(year(), month(), 1).dayOfWeek() - 1 + day - 1)];
    QPalette p = label->palette();
    p.setColor(QPalette::Window, Qt::red);
    p.setColor(QPalette::WindowText, QColor(0, 0, 0xC0));
    label->setPalette(p);

    m_editedDay = date;
    m_dayFrame->setTitle(QString::number(day) + u' ' + MonthText(month(), runContext().TextsAvailable) + u' ' +
                         QString::number(year()));
    std::optional<CalendarDay> row;
    try {
        row = m_calendar.day(date);
    } catch (const std::exception &e) {
        reportFailure(FailurePlace::routine(objectName(), QStringLiteral("LblDan_DblClick")), e);
    }
    // With no row for the date, only the times are reset to 09:00–17:00. The working box and the
    // name keep what they showed before.
    if (row) {
        m_working->setChecked(row->working);
        m_from->setText(clockText(row->from));
        m_to->setText(clockText(row->to));
        m_name->setText(row->name);
    } else {
        m_from->setText(QStringLiteral("09:00"));
        m_to->setText(QStringLiteral("17:00"));
    }
    // The hidden label keeps the edited date as month/day/year text.
    m_dayModify->setText(date.toString(u"MM/dd/yyyy"));
    m_dayFrame->show();
}

void FrmKalendar::saveDay()
{
    // "29:77" is no working hour: refused by name, the day frame stays open.
    if (refuseFieldProblem(m_dayFrame))
        return;
    // With no valid edited day there is nothing to write, and the frame just closes.
    if (m_editedDay.isValid()) {
        CalendarDay day;
        day.date = m_editedDay;
        day.working = m_working->isChecked();
        // A time the field rule does not give back is parsed from the raw text instead.
        day.from = fieldClock(m_from).value_or(clockMinutes(m_from->text()));
        day.to = fieldClock(m_to).value_or(clockMinutes(m_to->text()));
        day.name = m_name->text();
        try {
            // A day without a row stays without one.
            m_calendar.updateDay(day);
        } catch (const std::exception &e) {
            reportFailure(FailurePlace::routine(objectName(), QStringLiteral("Command4_Click")), e);
        }
    }
    // Closes whether or not the write succeeded, so a failed write is seen only in the failure
    // report.
    closeDay();
}

void FrmKalendar::closeDay()
{
    m_dayFrame->hide();
    // Clearing the date keeps a later save without a new double click from writing to the old day.
    m_editedDay = QDate();
    // The redraw shows the saved change and removes the highlight of the edited cell.
    drawMonth();
}

void FrmKalendar::openCreation(bool fromYear)
{
    // The year is taken from the year box only when the frame opens. createYear later reads this
    // label, so choosing another year while the frame is open does not change the target.
    m_creationYear->setText(m_years->currentText());
    // When changing, the year's stored pattern is loaded. When creating, or when no pattern was
    // found, the fields keep what they held last.
    if (fromYear) {
        std::optional<WeekPattern> pattern;
        try {
            pattern = m_calendar.pattern(year());
        } catch (const std::exception &e) {
            reportFailure(FailurePlace::routine(objectName(), QStringLiteral("Command2_Click")), e);
        }
        if (pattern) {
            for (int w = 0; w < 7; ++w) {
                const WeekdayHours &h = (*pattern)[std::size_t(w)];
                // Here setChecked enables or disables the row's time fields through the toggled
                // connection, but only when the state actually changes.
                m_weekdays[std::size_t(w)]->setChecked(h.working);
                m_weekdayFrom[std::size_t(w)]->setText(clockText(h.from));
                m_weekdayTo[std::size_t(w)]->setText(clockText(h.to));
            }
        }
    }
    m_creationFrame->show();
}

void FrmKalendar::createYear()
{
    const int y = m_creationYear->text().toInt();
    // No year was shown when the frame opened, so there is nothing to create.
    if (y <= 0)
        return;
    // Field problems are refused before the overwrite question, so the user is never asked about a
    // pattern that cannot be written.
    if (refuseFieldProblem(m_creationFrame))
        return;
    try {
        // An existing year is only rebuilt after the user agrees to lose the changes made to
        // single days.
        if (m_calendar.hasYear(y)) {
            const QString question =
                MessageOr(157, QStringLiteral("Kalendar za Godinu")) + u' ' + QString::number(y) +
                MessageOr(159, QStringLiteral(" postoji ")) + CRLF +
                MessageOr(
                    160, QStringLiteral(
                             "Ponovnim kreiranjem Inicijalnog kalendara biće prebrisana sva pojedinačna podešavanja")) +
                CRLF + MessageOr(25, QStringLiteral("Da li želite da nastavite"));
            if (!m_ask(question))
                return;
        }
        // The fields of the days worked were checked; a day not worked keeps
        // whatever its disabled fields hold.
        const auto minutes = [](const QLineEdit *edit) {
            return fieldClock(edit).value_or(clockMinutes(edit->text()));
        };
        WeekPattern pattern;
        for (int w = 0; w < 7; ++w) {
            WeekdayHours &h = pattern[std::size_t(w)];
            h.working = m_weekdays[std::size_t(w)]->isChecked();
            h.from = minutes(m_weekdayFrom[std::size_t(w)]);
            h.to = minutes(m_weekdayTo[std::size_t(w)]);
        }
        m_calendar.createYear(y, pattern);
    } catch (const std::exception &e) {
        reportFailure(FailurePlace::routine(objectName(), QStringLiteral("Command3_Click")), e);
        // On failure the success message is skipped and the frame stays open with what was
        // entered.
        return;
    }
    ShowMessage(MessageOr(161, QStringLiteral("Inicijalni kalendar za")) + u' ' + QString::number(y) + u' ' +
                    MessageOr(162, QStringLiteral("godinu je kreiran")),
                messageCaption());
    m_creationFrame->hide();
    // Refreshes the notice, the buttons and the grid, which turn from "create" to "change" once
    // the year exists.
    chooseYear();
}

} // namespace velmora
