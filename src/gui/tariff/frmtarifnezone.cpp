/*
 * Edits the tariff zones as an EditorWindow. readRows fills the grid from TariffZones, and showRow
 * copies a grid row's texts back into the fields. check, write, checkDelete and remove carry out
 * the base window's save and delete steps on the connection it passes. A zone is priced either in
 * seconds per impulse or by a fixed count of impulses; showRow reads an interval text in
 * parentheses as such a count, and showRow and fixedCountToggled switch the fields between the two
 * forms. When the interval, the count or the chosen impulse price changes, updatePrice shows a
 * guide price for one minute, with and without VAT, and written drops the tariff cache after a
 * save or delete.
 */
#include "gui/tariff/frmtarifnezone.h"

#include "core/foundation/logs.h"
#include "core/foundation/settingkeys.h"
#include "core/tariff/tariffcache.h"
#include "core/tariff/tariffzones.h"
#include "gui/foundation/failure.h"
#include "gui/foundation/fieldkind.h"
#include "gui/foundation/waitcursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

namespace velmora {

namespace {

// Grid columns in the order of the headings setGrid is given. Empty and Periods have blank
// headings. Code is the key column, and write, checkDelete and remove look up rows by it.
enum Column { Empty, Name, Periods, Interval, OffPeak, MinTime, Code };

// Creates an edit in the given parent, named so it can be found by its object name.
QLineEdit *lineEdit(const QString &name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

} // namespace

FrmTarifneZone::FrmTarifneZone(db::Connection &conn, QWidget *parent)
    : EditorWindow(conn, QStringLiteral("FrmTarifneZone"), QStringLiteral("Tarifne zone"), parent)
{
    // The heading order must match Column, including the three empty headings.
    setGrid(QStringLiteral("GridTarifa"),
            {QString(), MessageOr(58, QStringLiteral("Tarifna Zona")), QString(),
             MessageOr(59, QStringLiteral("Sek. po impulsu")), MessageOr(111, QStringLiteral("Slab saobraćaj")),
             MessageOr(117, QStringLiteral("Min. Vreme")), MessageOr(60, QStringLiteral("Oznaka"))});
    // Rows are keyed by zone code, so after a reload write can reselect a saved zone by its new
    // code.
    setKeyColumn(Code);
    for (int c : {Interval, OffPeak, MinTime})
        rows().setAlignment(c, Qt::AlignRight);

    QGroupBox *frame = fields();
    m_name = lineEdit(QStringLiteral("TxtTarifnaZona"), frame);
    m_code = lineEdit(QStringLiteral("TxtOznaka"), frame);
    m_interval = lineEdit(QStringLiteral("TxtTrajanjeImpulsa"), frame);
    m_offPeak = lineEdit(QStringLiteral("TxtTrajanjeImpulsaSS"), frame);
    m_minTime = lineEdit(QStringLiteral("TxtMinVreme"), frame);
    m_count = lineEdit(QStringLiteral("TxtBrojImpulsa"), frame);
    setFieldKind(m_code, FieldRule::text(QStringLiteral("Oznaka Tarife"), 5));
    // Empty intervals are left to the save rules and their own messages.
    setFieldKind(m_interval, FieldRule::decimal(QStringLiteral("Sek. po impulsu"), true));
    // Needed only with periods (the save rules say so); letters never.
    setFieldKind(m_offPeak, FieldRule::decimal(QStringLiteral("Sek. po impulsu (Slab saobraćaj)"), true));
    // Minimum time takes whole numbers from 0 to 255. check turns a field that holds no number
    // into 0 before the zone is checked.
    setFieldKind(m_minTime, FieldRule::whole(QStringLiteral("Minimalno vreme za obračun (sec)"), 0, 255, true));
    // The count rule names itself by the caption of the fixed-count box. The lambda reads m_fixed
    // only when it is called, which is after the box below has been created.
    FieldRule count = FieldRule::whole(QStringLiteral("Fiksni broj impulsa"), 0, 32767);
    count.describe = [this] { return plainCaption(m_fixed->text()); };
    setFieldKind(m_count, count);
    m_periods = new QCheckBox(QStringLiteral("Vaze periodi &Jakog/Slabog Saobracaja"), frame);
    m_periods->setObjectName(QStringLiteral("CheckJakSaobracaj"));
    m_fixed = new QCheckBox(QStringLiteral("&Fiksni broj impulsa"), frame);
    m_fixed->setObjectName(QStringLiteral("CheckFiksniBrojImpulsa"));

    auto *form = new QFormLayout(frame);
    form->addRow(QStringLiteral("&Naziv Tarifne Zone"), m_name);
    form->addRow(QStringLiteral("&Oznaka Tarife"), m_code);
    form->addRow(QStringLiteral("&Sek. po impulsu"), m_interval);
    form->addRow(QStringLiteral("Sek. po impulsu (S&lab saobraćaj)"), m_offPeak);
    form->addRow(QStringLiteral("&Minimalno vreme za obračun (sec)"), m_minTime);
    form->addRow(m_periods);
    // The count edit sits beside the fixed-count box and is shown only while that box is checked.
    auto *fixedRow = new QHBoxLayout;
    fixedRow->addWidget(m_fixed);
    fixedRow->addWidget(m_count);
    fixedRow->addStretch();
    form->addRow(fixedRow);

    // The price combo and the minute labels sit in the window body under the field frame. They are
    // only a guide: input() reads none of them, so nothing here is stored.
    m_price = new QComboBox(this);
    m_price->setObjectName(QStringLiteral("CmbCena"));
    m_minute = valueLabel(QStringLiteral("Label1"), this);
    m_minuteVat = valueLabel(QStringLiteral("LblCenaMinutPDV"), this);
    auto *prices = new QFormLayout;
    auto *priceCaption = new QLabel(QStringLiteral("&Cena impulsa"), this);
    priceCaption->setBuddy(m_price);
    prices->addRow(priceCaption, m_price);
    prices->addRow(QStringLiteral("Cena jednog minuta razgovora"), m_minute);
    prices->addRow(QStringLiteral("Cena jednog minuta razgovora sa PDV"), m_minuteVat);
    body()->addLayout(prices);

    addButton(Role::Add, QStringLiteral("CmdDodaj"), QStringLiteral("&Dodaj"));
    addButton(Role::Edit, QStringLiteral("CmdIzmeni"), QStringLiteral("&Izmeni"));
    addButton(Role::Delete, QStringLiteral("CmdBrisi"), QStringLiteral("&Brisi"));
    addButton(Role::Save, QStringLiteral("CmdUpisi"), QStringLiteral("&Upisi"));
    addButton(Role::Cancel, QStringLiteral("CmdOdustani"), QStringLiteral("&Odustani"));
    addButton(Role::Close, QStringLiteral("CmdKraj"), QStringLiteral("&Kraj"));

    // Toggling fixed count switches which fields apply. Edits to the interval, the count or the
    // price recompute the guide price.
    connect(m_fixed, &QCheckBox::toggled, this, &FrmTarifneZone::fixedCountToggled);
    for (QLineEdit *edit : {m_interval, m_count})
        connect(edit, &QLineEdit::textChanged, this, &FrmTarifneZone::updatePrice);
    connect(m_price, &QComboBox::currentTextChanged, this, &FrmTarifneZone::updatePrice);

    try {
        TariffZones zones(conn);
        // The fallback impulse price is the startup PulsePrice setting, "0" when unset and an
        // empty Money when it does not parse. impulsePrices builds the combo's list from it.
        const QString fallback =
            amountText(Money::parse(keys::startup::PulsePrice.textOr(QStringLiteral("0"))).value_or(Money()));
        m_price->addItems(zones.impulsePrices(fallback));
        // The name rule takes its width from the zones table, so it is set only when that read
        // succeeds. On failure the combo stays empty and the window still starts.
        setFieldKind(m_name, FieldRule::text(QStringLiteral("Naziv Tarifne Zone"), zones.nameWidth()));
    } catch (const std::exception &e) {
        reportFailure(FailurePlace::message(QStringLiteral("Form Load %1 %2")), e);
    }
    start();
    // With an empty combo, index 0 selects nothing, and updatePrice then counts the impulse price
    // as 0.
    m_price->setCurrentIndex(0);
    updatePrice();
}

// Makes one grid row per zone, in the order all() returns, formatted by zoneGridRow.
std::vector<QStringList> FrmTarifneZone::readRows()
{
    std::vector<QStringList> out;
    for (const TariffZone &zone : TariffZones(connection()).all())
        out.push_back(zoneGridRow(zone));
    return out;
}

// Fills the fields from the grid texts rather than from a stored zone, so the fields show exactly
// what the row shows.
void FrmTarifneZone::showRow(int row)
{
    const QString interval = rows().text(row, Interval);
    // An interval in parentheses marks a fixed impulse count. For example "(3)" gives a count of
    // 3, an interval field of 0, and disabled interval and minimum-time fields.
    const bool fixed = interval.startsWith(u'(');
    showText(m_name, rows().text(row, Name));
    m_code->setText(rows().text(row, Code));
    m_minTime->setText(rows().text(row, MinTime));
    const QString offPeak = rows().text(row, OffPeak);
    // An off-peak text in parentheses is shown as 0.
    m_offPeak->setText(offPeak.startsWith(u'(') ? QStringLiteral("0") : offPeak);
    m_periods->setChecked(rows().text(row, Periods) == yesText());
    m_count->setText(fixed ? interval.mid(1, interval.size() - 2) : QString());
    {
        // Blocked so that fixedCountToggled does not run in the middle of the fill and overwrite
        // the interval with the selected row's text. The enabled and visible states it would set
        // are set below instead.
        const QSignalBlocker block(m_fixed);
        m_fixed->setChecked(fixed);
    }
    m_interval->setText(fixed ? QStringLiteral("0") : interval);
    m_interval->setEnabled(!fixed);
    m_minTime->setEnabled(!fixed);
    m_count->setVisible(fixed);
    // Recomputes the guide price once every field holds the new row.
    updatePrice();
}

// Unchecking the box runs fixedCountToggled when the box was checked, which re-enables the
// interval and minimum time and hides the count. The clears below then empty interval, count, name
// and code. Off-peak, minimum time and the periods box keep the values of the row that was shown.
void FrmTarifneZone::clearForNew()
{
    // A new zone starts as one priced per impulse, whatever the row shown.
    m_fixed->setChecked(false);
    m_count->clear();
    showText(m_name, QString());
    m_interval->clear();
    m_code->clear();
    m_name->setFocus();
}

// Switches between the two pricing forms. Turning on a fixed count disables interval and minimum
// time and sets the interval to 0. Turning it off restores the selected row's interval, or 0 when
// that row is itself a fixed count.
void FrmTarifneZone::fixedCountToggled(bool on)
{
    m_interval->setEnabled(!on);
    m_minTime->setEnabled(!on);
    m_count->setVisible(on);
    if (on) {
        m_interval->setText(QStringLiteral("0"));
    } else {
        const QString interval = rows().text(selectedRow(), Interval);
        m_interval->setText(interval.startsWith(u'(') ? QStringLiteral("0") : interval);
    }
    updatePrice();
}

void FrmTarifneZone::updatePrice()
{
    // The minute labels stay unchanged while the interval field holds no number.
    const std::optional<double> interval = fieldNumber(m_interval->text());
    if (!interval)
        return;
    // An impulse price that does not parse counts as 0. zoneMinutePrice gets the interval, the
    // fixed flag and the parsed count together.
    const double value = zoneMinutePrice(fieldNumber(m_price->currentText()).value_or(0), interval,
                                         m_fixed->isChecked(), fieldNumber(m_count->text()));
    const double vat = fieldNumber(keys::run::VatPercent.text()).value_or(0);
    m_minute->setText(guidePriceText(value));
    // VAT is the run-time VatPercent setting, or 0 when it is not a number. For example a minute
    // of 2.00 at 20 percent shows 2.40.
    m_minuteVat->setText(guidePriceText(value * (1 + vat / 100)));
}

ZoneInput FrmTarifneZone::input() const
{
    // The order of the fields must match ZoneInput's members. check and write both build the zone
    // from this.
    return {m_name->text(),    m_code->text(),  m_interval->text(),     m_offPeak->text(),
            m_minTime->text(), m_count->text(), m_periods->isChecked(), m_fixed->isChecked()};
}

std::optional<Refusal> FrmTarifneZone::check()
{
    // An empty or non-numeric minimum time becomes 0 in the field itself, so the field and the
    // checked zone agree.
    if (!fieldNumber(m_minTime->text()))
        m_minTime->setText(QStringLiteral("0"));
    return checkZone(input());
}

std::optional<Refusal> FrmTarifneZone::write(db::Connection &conn, int row, bool editing)
{
    const WaitCursor wait;
    TariffZones zones(conn);
    const TariffZone zone = zoneFromInput(input());
    // The code the row had before the edit; it is empty for a new zone, and store receives it as
    // the old code.
    const QString oldCode = editing ? rows().text(row, Code) : QString();
    // A code in use by the master list or by price-list rows keeps them
    // pointing at this zone; renaming it would leave them without one.
    if (editing && zone.idTar != oldCode && (zones.usedByMasterList(oldCode) || zones.usedByPriceList(oldCode)))
        return Refusal{MessageOr(98, QStringLiteral("Ne mozete menjati oznaku Tarifne zone")) + QStringLiteral("\r\n") +
                           MessageOr(89, QStringLiteral("Postoje pozivni telefonski brojevi koji je koriste")),
                       false};
    // Prices refer to a zone by its code: a second zone with the code would
    // price its destinations twice.
    if ((!editing || zone.idTar != oldCode) && zones.find(zone.idTar))
        return Refusal{QStringLiteral("Tarifna zona sa oznakom ") + zone.idTar + QStringLiteral(" već postoji")};
    zones.store(zone, oldCode);
    // The grid reloads after the save and reselects the zone by its new code.
    selectKeyAfterReload(zone.idTar);
    return std::nullopt;
}

std::optional<Refusal> FrmTarifneZone::checkDelete(int row)
{
    // Deleting is refused only when price-list rows use the code. Use by the master list is
    // checked only when write changes a code.
    if (TariffZones(connection()).usedByPriceList(rows().text(row, Code)))
        return Refusal{MessageOr(88, QStringLiteral("Ne mozete brisati Tarifnu zonu ")) + rows().text(row, Name) +
                       QStringLiteral("\r\n") +
                       MessageOr(89, QStringLiteral("Postoje pozivni telefonski brojevi koji je koriste"))};
    return std::nullopt;
}

QString FrmTarifneZone::deleteQuestion(int row)
{
    return MessageOr(90, QStringLiteral("Brisete tarifnu zonu ")) + rows().text(row, Name) + QStringLiteral("\r\n") +
           MessageOr(82, QStringLiteral("Da li ste sigurni "));
}

void FrmTarifneZone::remove(db::Connection &conn, int row)
{
    TariffZones(conn).remove(rows().text(row, Code));
}

void FrmTarifneZone::written(bool)
{
    // Drops the cached tariff data after both saves and deletes, so the cache does not keep the
    // zones as they were.
    TariffCache::invalidate();
}

} // namespace velmora
