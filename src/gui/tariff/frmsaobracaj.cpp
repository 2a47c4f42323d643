/*
 * Edits the low-traffic periods: three groups (workdays, Saturday, Sunday), each with two periods
 * of a start and end time, twelve fields in all. Field i is laid out at g*4 + n*2 + side, the same
 * index used by trafficPeriodFields and TrafficPeriodTexts. save stores the times first and then,
 * if the holiday tree is built, every checked day of it. "Praznici" builds or discards a tree of
 * the current year's days, with the calendar's holidays checked.
 */
#include "gui/tariff/frmsaobracaj.h"

#include "core/db/database.h"
#include "core/desk/trafficperiodfields.h"
#include "core/foundation/errors.h"
#include "core/foundation/runcontext.h"
#include "gui/desk/desktexts.h"
#include "gui/foundation/failure.h"
#include "gui/foundation/fieldkind.h"
#include "gui/foundation/reportlook.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace velmora {

namespace {

QPushButton *button(const QString &name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // With auto-default off, these buttons do not become the dialog's default button when they
    // take focus.
    b->setAutoDefault(false);
    return b;
}

} // namespace

FrmSaobracaj::FrmSaobracaj(db::Connection &conn, const QDate &today, QWidget *parent)
    : QDialog(parent), m_calendar(conn), m_today(today)
{
    setObjectName(QStringLiteral("FrmSaobracaj"));
    const QString caption = interfaceText(QStringLiteral("FormCaptions"), objectName(), QStringLiteral("Saobracaj"));
    setWindowTitle(caption);

    auto *title = new QLabel(QStringLiteral("Periodi slabog saobracaja"), this);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    title->setFont(bold);

    const TrafficPeriodTexts texts = readTrafficPeriodTexts();
    const auto &fields = trafficPeriodFields();
    const QStringList groups = {QStringLiteral("&Radnim danima"), QStringLiteral("&Subota"),
                                QStringLiteral("&Nedelja")};
    auto *periods = new QHBoxLayout;
    for (int g = 0; g < 3; ++g) {
        auto *box = new QGroupBox(groups[g], this);
        auto *grid = new QGridLayout(box);
        // The Od and Do captions of group g sit at 2g and 2g+1; describe below reads them.
        m_sides[std::size_t(g * 2)] = new QLabel(QStringLiteral("Od"), box);
        m_sides[std::size_t(g * 2 + 1)] = new QLabel(QStringLiteral("Do"), box);
        grid->addWidget(m_sides[std::size_t(g * 2)], 0, 1);
        grid->addWidget(m_sides[std::size_t(g * 2 + 1)], 0, 2);
        for (int n = 0; n < 2; ++n) {
            grid->addWidget(new QLabel(QStringLiteral("%1.").arg(n + 1), box), n + 1, 0);
            for (int side = 0; side < 2; ++side) {
                // Saturday (g=1), 2nd period (n=1), Do (side=1) gives 4+2+1 = 7.
                const std::size_t i = std::size_t(g * 4 + n * 2 + side);
                auto *edit = new QLineEdit(box);
                edit->setObjectName(QString::fromLatin1(fields[i].name));
                // Each 9 in the mask requires a digit, so only digits can be typed around the
                // colon.
                edit->setInputMask(QStringLiteral("99:99"));
                // "Radnim danima 1. Od": the group, the period and the side as shown.
                FieldRule rule = FieldRule::clock(QString::fromLatin1(fields[i].name));
                // Builds the field's name for messages from the group title and side caption as
                // they read when the message is made.
                rule.describe = [box, label = m_sides[std::size_t(g * 2 + side)], n] {
                    return plainCaption(box->title()) + QStringLiteral(" %1. ").arg(n + 1) + plainCaption(label->text());
                };
                setFieldKind(edit, rule);
                edit->setText(texts[i]);
                edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("00:00")) + 16);
                m_fields[i] = edit;
                grid->addWidget(edit, n + 1, 1 + side);
            }
        }
        periods->addWidget(box);
    }

    auto *ok = button(QStringLiteral("CmdOk"), QStringLiteral("&Upisi"), this);
    auto *cancel = button(QStringLiteral("CmdCancel"), QStringLiteral("&Odustani"), this);
    m_holidays = button(QStringLiteral("Command1"), QStringLiteral("&Praznici"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_holidays);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("TView"));
    m_tree->setHeaderHidden(true);
    // Room for about two month captions that carry a holiday count.
    m_tree->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("Septembar  (00)")) * 2);
    m_tree->hide();

    auto *left = new QVBoxLayout;
    left->addWidget(title);
    left->addLayout(periods);
    left->addStretch();
    left->addLayout(buttons);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addWidget(m_tree, 1);
    // With a fixed size constraint, showing or hiding the tree grows or shrinks the dialog.
    layout->setSizeConstraint(QLayout::SetFixedSize); // the window widens for the tree

    connect(ok, &QPushButton::clicked, this, &FrmSaobracaj::save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_holidays, &QPushButton::clicked, this, &FrmSaobracaj::toggleHolidays);

    applyReportLook(*this, caption, false);
}

void FrmSaobracaj::save()
{
    TrafficPeriodTexts texts;
    for (std::size_t i = 0; i < texts.size(); ++i)
        texts[i] = m_fields[i]->text();
    // An impossible time is refused by name: the window stays open and
    // nothing is written.
    if (const std::optional<int> bad = storeTrafficPeriodTexts(texts)) {
        // storeTrafficPeriodTexts returns the index of the refused text, which is also the index
        // of its field.
        QLineEdit *field = m_fields[std::size_t(*bad)];
        ShowMessage(fieldKindMessage(fieldName(field), *fieldRule(field), field->text()), messageCaption());
        field->setFocus();
        field->selectAll();
        return;
    }

    // With no tree built, the stored holidays are left untouched.
    if (m_tree->topLevelItemCount() > 0) {
        QList<QDate> days;
        const QTreeWidgetItem *root = m_tree->topLevelItem(0);
        // The tree has root, then months, then days. Each day keeps its QDate in UserRole, and
        // only checked days are collected.
        for (int m = 0; m < root->childCount(); ++m) {
            const QTreeWidgetItem *month = root->child(m);
            for (int d = 0; d < month->childCount(); ++d) {
                const QTreeWidgetItem *day = month->child(d);
                if (day->checkState(0) == Qt::Checked)
                    days.append(day->data(0, Qt::UserRole).toDate());
            }
        }
        try {
            m_calendar.storeHolidays(days);
        } catch (const std::exception &e) {
            // The dialog stays open, but the times were already stored above.
            reportFailure(FailurePlace::routine(objectName(), QStringLiteral("CmdOk_Click")), e);
            return;
        }
    }
    accept();
}

void FrmSaobracaj::toggleHolidays()
{
    // Hiding discards the tree and its unsaved checks; the next build reads the holidays from the
    // calendar again.
    if (m_tree->topLevelItemCount() > 0) {
        m_tree->clear();
        m_tree->hide();
        return;
    }
    buildHolidays();
    m_tree->show();
}

void FrmSaobracaj::buildHolidays()
{
    const int year = m_today.year();
    QList<QDate> holidays;
    try {
        // If reading fails the tree is still built, with no day checked.
        holidays = m_calendar.holidays(year);
    } catch (const std::exception &e) {
        reportFailure(FailurePlace::routine(objectName(), QStringLiteral("Command1_Click")), e);
    }
    const bool texts = runContext().TextsAvailable;
    auto *root = new QTreeWidgetItem(m_tree);
    root->setText(0, texts ? QString::number(year) + u' ' + m_holidays->text().remove(u'&')
                           : QString::number(year) + QStringLiteral(" Praznici"));
    root->setData(0, Qt::UserRole, QStringLiteral("ROOT"));
    QTreeWidgetItem *month = nullptr;
    int checked = 0;
    // Every month's node counts its holidays, December's too.
    const auto closeMonth = [&] {
        if (month && checked > 0)
            month->setText(0, month->text(0) + QStringLiteral("  (%1)").arg(checked));
        checked = 0;
    };
    // Walks every day of the year; the first day of a month opens that month's node, and its days
    // follow it.
    for (QDate d(year, 1, 1); d.year() == year; d = d.addDays(1)) {
        if (d.day() == 1) {
            closeMonth();
            month = new QTreeWidgetItem(root);
            month->setText(0, MonthText(d.month(), texts));
            month->setData(0, Qt::UserRole, d.month());
        }
        auto *day = new QTreeWidgetItem(month);
        day->setText(0, QString::number(d.day()) + u' ' + DayText(d.dayOfWeek()));
        day->setData(0, Qt::UserRole, d);
        const bool holiday = holidays.contains(d);
        day->setCheckState(0, holiday ? Qt::Checked : Qt::Unchecked);
        if (holiday)
            ++checked;
    }
    // Closes December, which no following first day would close. A month with two checked days
    // gets "  (2)" appended, and a month with none gets nothing.
    closeMonth();
    root->setExpanded(true);
}

} // namespace velmora
