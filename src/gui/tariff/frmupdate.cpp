/*
 * Edits the price list of prefixes as an EditorWindow and imports it from a CSV file. The grid
 * comes from PriceListTable, and its entries are kept for the duplicate checks. The zone combo
 * lists m_zones in table order after a first item "-" that stands for no zone; the zone chosen
 * there decides the figures shown beside the form and whether Upisi is enabled. The guide prices
 * of one minute follow the zone, the start amount and the chosen impulse price. An import is
 * parsed, confirmed and applied in one transaction; written, called after a save or delete and by
 * importFile, drops the tariff cache and rereads the zones.
 */
#include "gui/tariff/frmupdate.h"

#include "core/db/database.h"
#include "core/foundation/errors.h"
#include "core/foundation/logs.h"
#include "core/foundation/settingkeys.h"
#include "core/tariff/tariffcache.h"
#include "gui/desk/desktexts.h"
#include "gui/foundation/failure.h"
#include "gui/foundation/fieldkind.h"
#include "gui/foundation/waitcursor.h"
#include "gui/tariff/pricelistpreview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStringDecoder>
#include <QVBoxLayout>

namespace velmora {

namespace {

// Grid columns in the order of setGrid's headings. Prefix is the key column. Id holds the stored
// row's id, which write and remove pass to PriceListTable.
enum Column { Number, Prefix, Name, Interval, Periods, Start, Zone, Id };

// A label that shows its text literally, never as rich text.
QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A spreadsheet saves its CSV in UTF-8 or, on Serbian Windows, in
// Windows-1250; text that is no UTF-8 is read as the latter.
QString fileText(const QByteArray &bytes)
{
    // A decode with no error is taken as UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder windows("windows-1250");
    // Without a windows-1250 codec, the UTF-8 result is kept, with its replacement characters.
    if (!windows.isValid())
        return text;
    text = windows(bytes);
    // Bytes that fail both decodes are read as UTF-8 once more.
    return windows.hasError() ? QString::fromUtf8(bytes) : text;
}

QString numberText(double value)
{
    // Formats a number the way the zone grid's interval column does: it builds a zone that has
    // only that interval and takes the row's fourth text.
    return zoneGridRow(TariffZone{QString(), QString(), value, std::nullopt, false, 0}).at(3);
}

} // namespace

FrmUpdate::FrmUpdate(db::Connection &conn, QWidget *parent)
    : EditorWindow(conn, QStringLiteral("FrmUpdate"), QStringLiteral("Update"), parent)
{
    // Master-list settings that remove passes to PriceListTable with each prefix. Zones are per
    // origin unless OriginZones is "0", and the exit prefix is "99" when unset.
    m_masterList.perOrigin = keys::startup::OriginZones.text() != u"0";
    m_masterList.areaCode = keys::startup::AreaCode.text();
    m_masterList.exitPrefix = keys::startup::IntlPrefix.textOr(QStringLiteral("99"));
    // Imports are confirmed through the preview dialog; importFile calls this before anything is
    // applied.
    m_confirmImport = [this](const PriceListImport &import) { return PriceListPreview::confirm(import, this); };

    setGridTitle(QStringLiteral("TABELA TRAJANJA IMPULSNOG INTERVALA"));
    setGrid(QStringLiteral("GridTarifa"),
            {QString(), MessageOr(63, QStringLiteral("Pozivni")), MessageOr(64, QStringLiteral("Naziv")),
             MessageOr(65, QStringLiteral("Imp. Interval")), MessageOr(111, QStringLiteral("Slab/Jak Saobracaj")),
             QStringLiteral("Start"), MessageOr(58, QStringLiteral("Tarifna Zona")), QString()},
            {Id});
    // Rows are keyed by prefix, which write reselects after the reload.
    setKeyColumn(Prefix);
    setWriteErrorLabel(QStringLiteral("CmdAdd \r\n"));
    for (int c : {Number, Interval, Start})
        rows().setAlignment(c, Qt::AlignRight);

    QGroupBox *frame = fields();
    frame->setObjectName(QStringLiteral("FrameRucniUpdate"));
    frame->setTitle(QStringLiteral("Update pozivnih brojeva"));
    m_name = new QLineEdit(frame);
    m_name->setObjectName(QStringLiteral("TxtNaziv"));
    m_prefix = new QLineEdit(frame);
    m_prefix->setObjectName(QStringLiteral("TxtPozivni"));
    m_zone = new QComboBox(frame);
    m_zone->setObjectName(QStringLiteral("CmbTarifa"));
    m_periods = new QCheckBox(QStringLiteral("Važe periodi &Jakog/Slabog Saobraćaja"), frame);
    m_periods->setObjectName(QStringLiteral("CheckJakSaobracaj"));
    m_start = new QLineEdit(QStringLiteral("0"), frame);
    m_start->setObjectName(QStringLiteral("TxtStart"));
    // An empty start is no start (0); anything else must be an amount.
    setFieldKind(m_start, FieldRule::money(QStringLiteral("Start"), false, true));
    // The system locale's currency symbol labels the start and each price.
    const QString currency = QLocale::system().currencySymbol();

    m_interval = valueLabel(QStringLiteral("LblImpulsniInterval"), frame);
    m_offPeak = valueLabel(QStringLiteral("LblImpIntSS"), frame);
    m_minTime = valueLabel(QStringLiteral("LblMinVreme"), frame);
    m_code = valueLabel(QStringLiteral("LblOznaka"), frame);
    m_fixedCount = valueLabel(QStringLiteral("LblFiksniBrojImpulsa"), frame);
    m_intervalCaption = plainLabel(QStringLiteral("Sek. po impulsu"), frame);
    m_offPeakCaption = plainLabel(QStringLiteral("slab saobraćaj"), frame);
    m_minTimeCaption = plainLabel(QStringLiteral("Min. vreme (sec)"), frame);
    m_fixedCaption = plainLabel(QStringLiteral("Fiksni broj impulsa"), frame);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("&Naziv"), m_name);
    form->addRow(QStringLiteral("&Pozivni"), m_prefix);
    form->addRow(QStringLiteral("&Tarifna zona"), m_zone);
    form->addRow(m_periods);
    auto *startRow = new QHBoxLayout;
    startRow->addWidget(m_start);
    startRow->addWidget(plainLabel(currency, frame));
    auto *startCaption = new QLabel(QStringLiteral("&Start (uspostavljanje veze)"), frame);
    startCaption->setBuddy(m_start);
    form->addRow(startCaption, startRow);
    auto *zone = new QGridLayout;
    zone->addWidget(plainLabel(QStringLiteral("Oznaka"), frame), 0, 0);
    zone->addWidget(m_code, 0, 1);
    zone->addWidget(m_intervalCaption, 1, 0);
    zone->addWidget(m_interval, 1, 1);
    zone->addWidget(m_offPeakCaption, 2, 0);
    zone->addWidget(m_offPeak, 2, 1);
    zone->addWidget(m_minTimeCaption, 3, 0);
    zone->addWidget(m_minTime, 3, 1);
    zone->addWidget(m_fixedCaption, 4, 0);
    zone->addWidget(m_fixedCount, 4, 1);
    zone->setRowStretch(5, 1);
    auto *frameLayout = new QHBoxLayout(frame);
    frameLayout->addLayout(form, 2);
    frameLayout->addLayout(zone, 1);

    m_price = new QComboBox(this);
    m_price->setObjectName(QStringLiteral("CmbCena"));
    m_normalPrice = valueLabel(QStringLiteral("Label6"), this);
    m_offPeakPrice = valueLabel(QStringLiteral("Label10"), this);
    auto *prices = new QGridLayout;
    auto *priceCaption = new QLabel(QStringLiteral("&Cena impulsa"), this);
    priceCaption->setBuddy(m_price);
    prices->addWidget(priceCaption, 0, 0);
    prices->addWidget(m_price, 0, 1);
    prices->addWidget(plainLabel(currency, this), 0, 2);
    prices->addWidget(plainLabel(QStringLiteral("Cena jednog minuta razgovora"), this), 1, 0);
    prices->addWidget(m_normalPrice, 1, 1);
    prices->addWidget(plainLabel(currency, this), 1, 2);
    prices->addWidget(plainLabel(QStringLiteral("slab saobraćaj"), this), 2, 0);
    prices->addWidget(m_offPeakPrice, 2, 1);
    prices->addWidget(plainLabel(currency, this), 2, 2);
    prices->setColumnStretch(3, 1);
    body()->addLayout(prices);

    addButton(Role::Add, QStringLiteral("CmdNoviZapis"), QStringLiteral("&Novi Zapis"));
    addButton(Role::Edit, QStringLiteral("CmdIzmeni"), QStringLiteral("&Izmeni"));
    addButton(Role::Delete, QStringLiteral("CmdObrisi"), QStringLiteral("&Obrisi"));
    QPushButton *import = addButton(Role::Normal, QStringLiteral("CmdUvoz"), QStringLiteral("&Uvoz iz CSV..."));
    m_save = addButton(Role::Save, QStringLiteral("CmdAdd"), QStringLiteral("&Upisi"));
    addButton(Role::Cancel, QStringLiteral("CmdOdustani"), QStringLiteral("O&dustani"));
    addButton(Role::Close, QStringLiteral("CmdKraj"), QStringLiteral("&Kraj"));

    connect(import, &QPushButton::clicked, this, &FrmUpdate::chooseImportFile);
    // Choosing a zone shows its figures and guide prices. Changes to the start or the impulse
    // price recompute only the prices.
    connect(m_zone, &QComboBox::currentTextChanged, this, &FrmUpdate::zoneChosen);
    connect(m_start, &QLineEdit::textChanged, this, &FrmUpdate::updatePrices);
    connect(m_price, &QComboBox::currentTextChanged, this, &FrmUpdate::updatePrices);

    try {
        PriceListTable table(conn);
        m_nameWidth = table.nameWidth();
        m_prefixWidth = table.prefixWidth();
        // The name rule allows one character less than the stored name width, so 40 gives 39; a
        // width of 1 or less gives 0.
        setFieldKind(m_name, FieldRule::text(QStringLiteral("Naziv"), m_nameWidth > 1 ? m_nameWidth - 1 : 0));
        setFieldKind(m_prefix, FieldRule::prefix(QStringLiteral("Pozivni"), m_prefixWidth));
        const QString fallback =
            amountText(Money::parse(keys::startup::PulsePrice.textOr(QStringLiteral("0"))).value_or(Money()));
        m_price->addItems(TariffZones(conn).impulsePrices(fallback));
    } catch (const std::exception &e) {
        reportFailure(FailurePlace::message(QStringLiteral("Form Load %1 %2")), e);
    }
    // Zones are read before start(), so the combo is filled before rows are shown.
    readZones();
    start();
    m_price->setCurrentIndex(0);
    // With no price in the list, index 0 selects nothing and the impulse price counts as 0.
    updatePrices();
}

void FrmUpdate::readZones()
{
    // Blocked so that clearing and refilling the combo does not run zoneChosen on each change.
    const QSignalBlocker block(m_zone);
    m_zone->clear();
    // "-" at index 0 means no zone. Zone i of m_zones sits at combo index i + 1, which chosenZone
    // relies on.
    m_zone->addItem(QStringLiteral("-"));
    try {
        m_zones = TariffZones(connection()).inTableOrder();
    } catch (const std::exception &e) {
        // After a failed read only "-" remains, so no zone can be chosen.
        m_zones.clear();
        reportFailure(FailurePlace::message(QStringLiteral("Form Load %1 %2")), e);
    }
    for (const TariffZone &z : m_zones)
        m_zone->addItem(z.naztar);
}

std::vector<QStringList> FrmUpdate::readRows()
{
    // The entries are kept for check. Grid rows are numbered from 1, in the order rows() returns.
    m_entries = PriceListTable(connection()).rows();
    std::vector<QStringList> out;
    out.reserve(m_entries.size());
    for (size_t i = 0; i < m_entries.size(); ++i)
        out.push_back(priceListGridRow(int(i) + 1, m_entries[i]));
    return out;
}

void FrmUpdate::showRow(int row)
{
    showText(m_name, rows().text(row, Name));
    showText(m_prefix, rows().text(row, Prefix));
    // With no row selected (row below 0), the start shows 0.
    m_start->setText(row >= 0 ? rows().text(row, Start) : QStringLiteral("0"));
    m_periods->setChecked(rows().text(row, Periods) == yesText());
    showZone(rows().text(row, Zone));
}

// Shows the zone that has the given code, or "-" when no zone has it.
void FrmUpdate::showZone(const QString &code)
{
    QString name = QStringLiteral("-");
    for (const TariffZone &z : m_zones) {
        if (z.idTar == code) {
            name = z.naztar;
            break;
        }
    }
    // setCurrentText with the text already shown emits no change. zoneChosen is therefore run
    // directly, to refresh the figures and the periods box.
    if (m_zone->currentText() == name)
        zoneChosen();
    else
        m_zone->setCurrentText(name);
}

std::optional<TariffZone> FrmUpdate::chosenZone() const
{
    // Combo index 0 ("-") and an empty selection both give no zone. For example combo index 3
    // gives m_zones[2].
    const int index = m_zone->currentIndex() - 1;
    if (index < 0 || index >= int(m_zones.size()))
        return std::nullopt;
    return m_zones[size_t(index)];
}

void FrmUpdate::zoneChosen()
{
    const std::optional<TariffZone> zone = chosenZone();
    if (!zone) {
        // No zone chosen: no zone's figures, and nothing to save.
        for (QLabel *figure : {m_code, m_interval, m_offPeak, m_minTime, m_fixedCount, m_normalPrice, m_offPeakPrice})
            figure->clear();
        m_save->setEnabled(false);
        return;
    }
    m_code->setText(zone->idTar);
    m_interval->setText(numberText(zone->secPoImp));
    m_offPeak->setText(zone->secPoImpSlab ? numberText(*zone->secPoImpSlab) : QStringLiteral("-"));
    m_minTime->setText(QString::number(zone->minVreme));
    // The periods box can be used only for a zone that has periods. In input mode it follows the
    // zone; otherwise it follows the selected row.
    m_periods->setEnabled(zone->slabSaobracaj);
    if (inputMode())
        m_periods->setChecked(zone->slabSaobracaj);
    else
        m_periods->setChecked(rows().text(selectedRow(), Periods) == yesText());
    // A fixed-count zone hides the interval and the minimum time. Off-peak is shown only when the
    // zone has an off-peak interval.
    const bool fixed = zone->fixedCount();
    for (QWidget *w : {static_cast<QWidget *>(m_interval), static_cast<QWidget *>(m_intervalCaption),
                       static_cast<QWidget *>(m_minTime), static_cast<QWidget *>(m_minTimeCaption)})
        w->setVisible(!fixed);
    m_offPeak->setVisible(!fixed && zone->secPoImpSlab.has_value());
    // isVisibleTo asks whether the figure would show within this window, so the caption follows it
    // even before the window itself is shown.
    m_offPeakCaption->setVisible(m_offPeak->isVisibleTo(this));
    m_fixedCount->setVisible(fixed);
    m_fixedCaption->setVisible(fixed);
    // The fixed count is shown as the negated interval, so an interval of -3 shows a count of 3.
    m_fixedCount->setText(fixed ? numberText(-zone->secPoImp) : QString());
    // Any chosen zone enables Upisi.
    m_save->setEnabled(true);
    updatePrices();
}

void FrmUpdate::updatePrices()
{
    const std::optional<TariffZone> zone = chosenZone();
    if (!zone)
        return;
    // The impulse price and the start each count as 0 when they are not a number.
    const double p = fieldNumber(m_price->currentText()).value_or(0);
    const double s = fieldNumber(m_start->text()).value_or(0);
    // A positive interval prices a minute as the start plus the impulses in 60 seconds: start
    // 0.50, price 1.20 and 30 s per impulse give 0.50 + 1.20 times 2 = 2.90. Otherwise the negated
    // interval is the impulse count: -3 gives 0.50 + 1.20 times 3 = 4.10, and 0 gives the start
    // alone.
    m_normalPrice->setText(
        guidePriceText(zone->secPoImp > 0 ? s + p * 60.0 / zone->secPoImp : s + p * -zone->secPoImp));
    // Off-peak follows the same rule, but only for a positive off-peak interval; otherwise it
    // shows "-".
    m_offPeakPrice->setText(zone->secPoImpSlab && *zone->secPoImpSlab > 0
                                ? guidePriceText(s + p * 60.0 / *zone->secPoImpSlab)
                                : QStringLiteral("-"));
}

void FrmUpdate::clearForNew()
{
    showText(m_name, QString());
    showText(m_prefix, QString());
    // A new row starts without a zone, and modeChanged keeps Upisi disabled until one is picked.
    m_zone->setCurrentIndex(0);
    m_name->setFocus();
}

void FrmUpdate::modeChanged()
{
    // The zone decides whether "Upisi" may be used.
    if (inputMode())
        m_save->setEnabled(chosenZone().has_value());
}

std::optional<Refusal> FrmUpdate::check()
{
    // With no zone chosen, an empty code goes to checkPriceListRow.
    const std::optional<TariffZone> zone = chosenZone();
    // The edited row's stored id, or 0 for a new row, goes to the check together with m_entries.
    const qint64 edited = editing() ? rows().text(selectedRow(), Id).toLongLong() : 0;
    QStringList codes;
    for (const TariffZone &z : m_zones)
        codes << z.idTar;
    return checkPriceListRow({m_name->text(), m_prefix->text(), m_start->text(), zone ? zone->idTar : QString(),
                              // The name field limits typing; a longer name stored
                              // before is kept whole.
                              m_periods->isChecked(), codes, m_prefixWidth, 0},
                             m_entries, edited);
}

std::optional<Refusal> FrmUpdate::write(db::Connection &conn, int row, bool editing)
{
    const WaitCursor wait;
    // Dereferences the chosen zone; Upisi is enabled only while a zone is chosen.
    const TariffZone zone = *chosenZone();
    // The trimmed prefix is stored and also used to reselect the row after the reload.
    const QString prefix = m_prefix->text().trimmed();
    // Id 0 stores a new row, and an edit passes the row's id. The stored name is built from the
    // name and the periods box.
    PriceListTable(conn).store(editing ? rows().text(row, Id).toLongLong() : 0, prefix,
                               storedName(m_name->text(), m_periods->isChecked()), zone.idTar,
                               Money::parseField(m_start->text()).value_or(Money())); // checked: empty is 0
    selectKeyAfterReload(prefix);
    // The confirmation is built here and shown by written after the save, with the zone's interval
    // formatted as in the grid.
    m_savedMessage = MessageOr(85, QStringLiteral("Upisan zapis ")) + QStringLiteral("\r\n") + m_name->text() +
                     MessageOr(86, QStringLiteral(" Pozivni znak ")) + m_prefix->text() +
                     MessageOr(87, QStringLiteral(" Impulsni interval je ")) + numberText(zone.secPoImp);
    return std::nullopt;
}

QString FrmUpdate::deleteQuestion(int row)
{
    return MessageOr(155, QStringLiteral("Brisete Zapis")) + QStringLiteral("\r\n") + rows().text(row, Prefix) +
           QStringLiteral("  ") + rows().text(row, Name);
}

void FrmUpdate::remove(db::Connection &conn, int row)
{
    // Removes the row by id and prefix, using the master-list settings read in the constructor.
    PriceListTable(conn).remove(rows().text(row, Id).toLongLong(), rows().text(row, Prefix), m_masterList);
}

void FrmUpdate::written(bool deleted)
{
    // Drops the cached tariff data after each save, delete or import.
    TariffCache::invalidate();
    // The saved message is shown only after a save, and then cleared so that a later delete or
    // import does not show it again.
    if (!deleted && !m_savedMessage.isEmpty()) {
        ShowMessage(m_savedMessage, messageCaption());
        m_savedMessage.clear();
    }
    // The zones are reread, and the fields are filled again from the selected row.
    readZones();
    showRow(selectedRow());
}

void FrmUpdate::chooseImportFile()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Cenovnik iz CSV datoteke"), QString(),
                                                      QStringLiteral("CSV datoteke (*.csv *.txt);;Sve datoteke (*)"));
    // A cancelled dialog returns an empty path, and nothing is imported.
    if (!path.isEmpty())
        importFile(path);
}

// Returns the number of rows the import applied, or 0 when the file cannot be read, the import is
// refused or not confirmed, or the transaction fails.
int FrmUpdate::importFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowMessage(QStringLiteral("Datoteka se ne može otvoriti: ") + path + QStringLiteral("\r\n") +
                        file.errorString(),
                    messageCaption());
        return 0;
    }
    // A file is a price list of some thousand lines at most; more is no price list.
    constexpr qint64 MaxBytes = 16 * 1024 * 1024;
    // Reading one byte past the limit tells a file over 16 MiB from one exactly at the limit,
    // without reading the rest.
    const QByteArray bytes = file.read(MaxBytes + 1);
    if (bytes.size() > MaxBytes) {
        ShowMessage(QStringLiteral("Datoteka je prevelika za cenovnik: ") + path, messageCaption());
        return 0;
    }
    PriceListImport import;
    try {
        // The known zone codes, the existing rows and the column widths let read judge each line
        // before anything is written.
        QStringList codes;
        for (const TariffZone &z : TariffZones(connection()).all())
            codes << z.idTar;
        PriceListTable table(connection());
        import = PriceListImport::read(fileText(bytes), table.allRows(), codes, table.prefixWidth(), table.nameWidth());
    } catch (const std::exception &e) {
        reportFailure(FailurePlace::message(QStringLiteral("Uvoz \r\n%1 %2")), e);
        return 0;
    }
    // A preview that is not confirmed changes nothing.
    if (!m_confirmImport(import))
        return 0;
    int count = 0;
    // All rows are applied in one transaction; when it fails, 0 is returned.
    if (!inTransaction(QStringLiteral("Uvoz \r\n"), [&](db::Connection &conn) {
            PriceListTable table(conn);
            count = import.apply(table);
            return std::optional<Refusal>();
        }))
        return 0;
    // The grid is reloaded. written(true) then drops the cache and rereads the zones without
    // showing a saved message.
    reload();
    written(true);
    return count;
}

} // namespace velmora
