/*
 * Edits the price rows of gateway tariff packages. A package combo selects whose rows the
 * inherited EditorWindow grid shows, the "Unos Podataka" frame edits one row, and a hidden
 * take-over frame copies prefixes from the call-number table into the chosen package. readRows
 * fills m_shown beside the grid rows, and showRow reads the stored amounts from it. check sets
 * m_rename, which write reads; write sets m_showAfterWrite, which written uses to pick the package
 * to show again. All reading and storing goes through GatewayPackages on the connection.
 */
#include "gui/tariff/frmcenovnikgateway.h"

#include "core/db/database.h"
#include "core/foundation/errors.h"
#include "core/foundation/logs.h"
#include "core/foundation/runcontext.h"
#include "core/foundation/settingkeys.h"
#include "core/tariff/tariffcache.h"
#include "core/tariff/tariffzones.h"
#include "gui/foundation/failure.h"
#include "gui/foundation/fieldkind.h"
#include "gui/foundation/readonlygrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace velmora {

namespace {

// Grid column indices; their order must match the header list given to setGrid.
enum Column { Number, Prefix, Group, From, To, Price, Unit, Start, MinTime, Weekend, Mark, Id };

QLineEdit *lineEdit(const QString &name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

// Plain text shows captions exactly as given, and word wrap lets the long take-over notice break
// across lines.
QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

FrmCenovnikGateWay::FrmCenovnikGateWay(db::Connection &conn, QWidget *parent)
    : EditorWindow(conn, QStringLiteral("FrmCenovnikGateWay"), QStringLiteral("Cenovnik Mobilna telefonija"), parent)
{
    m_package = new QComboBox(this);
    m_package->setObjectName(QStringLiteral("CmbTarifniPaket"));
    m_package->setEditable(true);
    m_package->setInsertPolicy(QComboBox::NoInsert);
    auto *packageRow = new QHBoxLayout;
    auto *packageCaption = new QLabel(QStringLiteral("&Tarifni Paket"), this);
    packageCaption->setBuddy(m_package);
    packageRow->addWidget(packageCaption);
    packageRow->addWidget(m_package, 1);
    // The package comes first: the grid and the fields show its rows.
    if (auto *main = qobject_cast<QVBoxLayout *>(layout()))
        main->insertLayout(0, packageRow);

    setGrid(QStringLiteral("GridGateway"),
            {QString(), MessageOr(63, QStringLiteral("Pozivni")), MessageOr(116, QStringLiteral("Pozivna Grupa")),
             MessageOr(105, QStringLiteral("Od")), MessageOr(106, QStringLiteral("Do")),
             MessageOr(47, QStringLiteral("Cena")), MessageOr(41, QStringLiteral("Vreme")),
             MessageOr(169, QStringLiteral("Start")), MessageOr(170, QStringLiteral("Min. Vreme")), QString(),
             QStringLiteral("Sel."), QString()},
            {Weekend, Id});
    rows().setMarkColumn(Mark);
    setKeyColumn(Id);
    for (int c : {Number, Price, Unit, Start, MinTime})
        rows().setAlignment(c, Qt::AlignRight);

    const QString currency = QLocale::system().currencySymbol();
    QGroupBox *frame = fields();
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setTitle(QStringLiteral("Unos Podataka"));
    m_group = lineEdit(QStringLiteral("TxtPozivnagrupa"), frame);
    m_prefix = lineEdit(QStringLiteral("TxtPozivni"), frame);
    m_from = lineEdit(QStringLiteral("VremeOd"), frame);
    m_to = lineEdit(QStringLiteral("VremeDo"), frame);
    auto *periodCaption = new QLabel(QStringLiteral("Vremenski period"), frame);
    auto *fromCaption = new QLabel(QStringLiteral("Od"), frame);
    auto *toCaption = new QLabel(QStringLiteral("Do"), frame);
    // Both time fields get a 99:99 mask and a clock rule.
    for (QLineEdit *time : {m_from, m_to}) {
        time->setInputMask(QStringLiteral("99:99"));
        QLabel *side = time == m_from ? fromCaption : toCaption;
        FieldRule rule = FieldRule::clock(time->objectName());
        // The rule's description is built from the labels' current text each time it is asked for,
        // joining the period caption with "Od" or "Do".
        rule.describe = [periodCaption, side] {
            return plainCaption(periodCaption->text()) + u' ' + plainCaption(side->text());
        };
        setFieldKind(time, rule);
    }
    m_price = lineEdit(QStringLiteral("TxtCena"), frame);
    m_unit = lineEdit(QStringLiteral("TxtVreme"), frame);
    m_minTime = lineEdit(QStringLiteral("TxtMinVreme"), frame);
    m_start = lineEdit(QStringLiteral("TxtStart"), frame);
    setFieldKind(m_price, FieldRule::money(QStringLiteral("Cena")));
    // Unit and minimum time are whole seconds from 0 to 86400, one day.
    setFieldKind(m_unit, FieldRule::whole(QStringLiteral("Vreme (sec)"), 0, 86400));
    setFieldKind(m_minTime, FieldRule::whole(QStringLiteral("Minimalno vreme za obračun (sec)"), 0, 86400));
    setFieldKind(m_start, FieldRule::money(QStringLiteral("Start")));
    m_start->setToolTip(QStringLiteral("Fiksna nadoknada pri uspostavljanju veze"));
    m_weekend = new QCheckBox(QStringLiteral("Važi za dane &vikenda i praznika"), frame);
    m_weekend->setObjectName(QStringLiteral("CheckVikend"));

    auto *form = new QGridLayout(frame);
    // Each row has its caption as buddy in column 0, the field in column 1 and an optional unit
    // label in column 2; the two money rows show the system currency symbol.
    const auto row = [&](int r, const QString &caption, QWidget *field, const QString &unit = QString()) {
        auto *label = new QLabel(caption, frame);
        label->setBuddy(field);
        form->addWidget(label, r, 0);
        form->addWidget(field, r, 1);
        if (!unit.isEmpty())
            form->addWidget(plainLabel(unit, frame), r, 2);
    };
    row(0, QStringLiteral("Naziv Pozivne &grupe"), m_group);
    row(1, QStringLiteral("&Pozivni Znak"), m_prefix);
    auto *period = new QHBoxLayout;
    period->addWidget(fromCaption);
    period->addWidget(m_from);
    period->addWidget(toCaption);
    period->addWidget(m_to);
    period->addStretch();
    form->addWidget(periodCaption, 2, 0);
    form->addLayout(period, 2, 1);
    row(3, QStringLiteral("C&ena"), m_price, currency);
    row(4, QStringLiteral("Vreme (&sec)"), m_unit);
    row(5, QStringLiteral("&Minimalno vreme za obračun (sec)"), m_minTime);
    row(6, QStringLiteral("S&tart (uspostavljanje veze)"), m_start, currency);
    form->addWidget(m_weekend, 7, 0, 1, 3);

    // The take-over frame, shown by "...".
    m_takeOverFrame = new QGroupBox(QStringLiteral("Preuzimanje zapisa iz tabele pozivnih brojeva"), this);
    m_takeOverFrame->setObjectName(QStringLiteral("Frame2"));
    m_cut = lineEdit(QStringLiteral("TxtUkloni"), m_takeOverFrame);
    // Starting at 0 means no characters are cut from the prefixes.
    m_cut->setText(QStringLiteral("0"));
    m_add = lineEdit(QStringLiteral("TxtDodaj"), m_takeOverFrame);
    m_filter = lineEdit(QStringLiteral("TxtFiltar"), m_takeOverFrame);
    // At most 20 leading characters can be cut; the added text and the filter are prefix rules of
    // width 10.
    setFieldKind(m_cut, FieldRule::whole(QStringLiteral("Ukloniti prvih"), 0, 20));
    setFieldKind(m_add, FieldRule::prefix(QStringLiteral("Dodajte"), 10, true));
    setFieldKind(m_filter, FieldRule::prefix(QStringLiteral("Filtar"), 10, true));
    m_takeOverRows = new EditorRows({QString(), QStringLiteral("Naziv Pozivne Grupe"), QStringLiteral("Pozivni"),
                                     QStringLiteral("Cena"), QStringLiteral("Start")},
                                    this);
    m_takeOverRows->setAlignment(3, Qt::AlignRight);
    m_takeOverRows->setAlignment(4, Qt::AlignRight);
    auto *takeOverGrid = new QTableView(m_takeOverFrame);
    takeOverGrid->setObjectName(QStringLiteral("GridPozivni"));
    takeOverGrid->setModel(m_takeOverRows);
    setupReadOnlyGrid(takeOverGrid, {.pick = GridPick::Cells, .stretchLast = true});
    m_overwrite = new QCheckBox(QStringLiteral("Upiši novi zapis preko &postojećeg"), m_takeOverFrame);
    m_overwrite->setObjectName(QStringLiteral("CheckOverwrite"));
    auto *write = new QPushButton(QStringLiteral("&Upiši"), m_takeOverFrame);
    write->setObjectName(QStringLiteral("Command2"));
    write->setAutoDefault(false);
    auto *cancel = new QPushButton(QStringLiteral("O&dustani"), m_takeOverFrame);
    cancel->setObjectName(QStringLiteral("Command3"));
    cancel->setAutoDefault(false);

    auto *takeOverLayout = new QVBoxLayout(m_takeOverFrame);
    takeOverLayout->addWidget(
        plainLabel(QStringLiteral("Pozivni brojevi iz donje tabele će biti dodati u tabelu tarifiranja "
                                  "odabranog tarifnog paketa. Cene se odnose na minut razgovora"),
                   m_takeOverFrame));
    auto *cutRow = new QHBoxLayout;
    cutRow->addWidget(new QLabel(QStringLiteral("Ukloniti prvih "), m_takeOverFrame));
    cutRow->addWidget(m_cut);
    cutRow->addWidget(new QLabel(QStringLiteral("karaktera iz pozivnog broja"), m_takeOverFrame));
    cutRow->addStretch();
    auto *addRow = new QHBoxLayout;
    addRow->addWidget(new QLabel(QStringLiteral("Dodajte"), m_takeOverFrame));
    addRow->addWidget(m_add);
    addRow->addWidget(new QLabel(QStringLiteral("pozivnom broju"), m_takeOverFrame));
    addRow->addStretch();
    auto *filterRow = new QHBoxLayout;
    auto *filterCaption = new QLabel(QStringLiteral("&Filtar"), m_takeOverFrame);
    filterCaption->setBuddy(m_filter);
    filterRow->addWidget(filterCaption);
    filterRow->addWidget(m_filter);
    filterRow->addWidget(
        new QLabel(QStringLiteral("Izdvojiti zapise čiji pozivni brojevi počinju sa"), m_takeOverFrame));
    filterRow->addStretch();
    auto *takeOverButtons = new QHBoxLayout;
    takeOverButtons->addWidget(m_overwrite);
    takeOverButtons->addStretch();
    takeOverButtons->addWidget(write);
    takeOverButtons->addWidget(cancel);
    takeOverLayout->addLayout(cutRow);
    takeOverLayout->addLayout(addRow);
    takeOverLayout->addLayout(filterRow);
    takeOverLayout->addWidget(takeOverGrid, 1);
    takeOverLayout->addLayout(takeOverButtons);
    // The frame stays hidden until "..." opens it.
    m_takeOverFrame->hide();
    body()->addWidget(m_takeOverFrame, 1);

    addButton(Role::Add, QStringLiteral("CmdNoviZapis"), QStringLiteral("&Novi Zapis"));
    addButton(Role::Edit, QStringLiteral("CmdIzmeni"), QStringLiteral("&Izmeni"));
    addButton(Role::Delete, QStringLiteral("CmdObrisi"), QStringLiteral("&Obrisi"));
    QPushButton *deleteMarked =
        addButton(Role::Always, QStringLiteral("CmdObrisiOznacene"), QStringLiteral("Obrisi Označene"));
    QPushButton *openTakeOver = addButton(Role::Always, QStringLiteral("CmdPreuzmi"), QStringLiteral("..."));
    openTakeOver->setToolTip(QStringLiteral("Preuzmite pozivne brojeve"));
    addButton(Role::Save, QStringLiteral("CmdUpisi"), QStringLiteral("&Upisi"));
    addButton(Role::Cancel, QStringLiteral("CmdOdustani"), QStringLiteral("O&dustani"));
    addButton(Role::Close, QStringLiteral("CmdKraj"), QStringLiteral("&Kraj"));

    connect(deleteMarked, &QPushButton::clicked, this, &FrmCenovnikGateWay::deleteMarked);
    connect(openTakeOver, &QPushButton::clicked, this, &FrmCenovnikGateWay::openTakeOver);
    connect(write, &QPushButton::clicked, this, &FrmCenovnikGateWay::takeOver);
    // Cancel only hides the frame; its fields keep their values for the next opening.
    connect(cancel, &QPushButton::clicked, m_takeOverFrame, &QWidget::hide);
    // Any change of cut, add or filter refills the take-over grid, but fillTakeOver does nothing
    // while the frame is hidden.
    for (QLineEdit *edit : {m_cut, m_add, m_filter})
        connect(edit, &QLineEdit::textChanged, this, &FrmCenovnikGateWay::fillTakeOver);
    // Only a click in the Mark column toggles a row's mark.
    connect(grid(), &QTableView::clicked, this, [this](const QModelIndex &index) {
        if (index.column() == Mark)
            rows().toggleMark(index.row());
    });
    // Picking a package reloads the grid only outside input mode, so the fields being edited are
    // not replaced.
    connect(m_package, &QComboBox::activated, this, [this] {
        if (!inputMode())
            showPackage();
    });
    // The combo is editable with NoInsert, so a typed name is shown when the field loses focus or
    // Enter is pressed, without being added to the list.
    connect(m_package->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        if (!inputMode())
            showPackage();
    });

    // The field widths come from the database; if reading them fails, the failure is reported,
    // these two fields get no rule here and loading goes on.
    try {
        GatewayPackages packages(conn);
        setFieldKind(m_prefix, FieldRule::prefix(QStringLiteral("Pozivni Znak"), packages.prefixWidth()));
        setFieldKind(m_group, FieldRule::text(QStringLiteral("Naziv Pozivne grupe"), packages.groupWidth()));
    } catch (const std::exception &e) {
        reportFailure(FailurePlace::message(QStringLiteral("Form Load %1 %2")), e);
    }
    // The names are read first, then the first package is made current, and start runs last with
    // the combo already set.
    readNames();
    if (m_package->count() > 0)
        m_package->setCurrentIndex(0);
    start();
}

QString FrmCenovnikGateWay::packageName() const
{
    return m_package->currentText().trimmed();
}

void FrmCenovnikGateWay::readNames()
{
    const QString current = m_package->currentText();
    // The combo emits no signals while it is cleared and refilled.
    const QSignalBlocker block(m_package);
    m_package->clear();
    try {
        m_package->addItems(GatewayPackages(connection()).names());
    } catch (const std::exception &e) {
        reportFailure(FailurePlace::message(QStringLiteral("Form Load %1 %2")), e);
    }
    // The earlier text is put back, so the shown package survives a refresh of the list.
    m_package->setCurrentText(current);
}

void FrmCenovnikGateWay::showPackage()
{
    reload();
    // The first row is selected when the package has rows and none is selected.
    if (rows().rowCount() > 0 && selectedRow() < 0)
        selectRow(0);
}

std::vector<QStringList> FrmCenovnikGateWay::readRows()
{
    m_shown.clear();
    // m_shown is kept in the grid's row order, which showRow relies on to find a row's stored
    // amounts.
    m_shown = GatewayPackages(connection()).rows(packageName());
    // m_number takes the first row's oznakaGrupe; an empty package leaves the earlier value in
    // place.
    if (!m_shown.empty())
        m_number = m_shown.front().oznakaGrupe;
    std::vector<QStringList> out;
    out.reserve(m_shown.size());
    for (size_t i = 0; i < m_shown.size(); ++i)
        out.push_back(gatewayGridRow(int(i) + 1, m_shown[i]));
    return out;
}

void FrmCenovnikGateWay::showRow(int row)
{
    showText(m_prefix, rows().text(row, Prefix));
    showText(m_group, rows().text(row, Group));
    // The amounts as stored, not rounded to the grid's two decimals: a row
    // saved again keeps its price.
    const bool stored = row >= 0 && size_t(row) < m_shown.size();
    m_price->setText(stored ? amountText(m_shown[size_t(row)].cena) : rows().text(row, Price));
    m_from->setText(rows().text(row, From));
    m_to->setText(rows().text(row, To));
    m_start->setText(stored ? amountText(m_shown[size_t(row)].start) : rows().text(row, Start));
    m_minTime->setText(rows().text(row, MinTime));
    m_unit->setText(rows().text(row, Unit));
    // The weekend box is checked only when the grid cell holds exactly "True".
    m_weekend->setChecked(rows().text(row, Weekend) == u"True");
}

void FrmCenovnikGateWay::clearForNew()
{
    showText(m_prefix, QString());
    showText(m_group, QString());
    m_from->setText(QStringLiteral("00:00"));
    // A new row defaults to the whole day, 00:00 to 24:00, with zero prices and times.
    m_to->setText(QStringLiteral("24:00"));
    m_price->setText(QStringLiteral("0.00"));
    m_unit->setText(QStringLiteral("0"));
    m_start->setText(QStringLiteral("0.00"));
    m_minTime->setText(QStringLiteral("0"));
    m_weekend->setChecked(false);
    m_prefix->setFocus();
}

GatewayInput FrmCenovnikGateWay::input() const
{
    return {m_prefix->text(), m_group->text(),   m_from->text(),  m_to->text(),          m_price->text(),
            m_unit->text(),   m_minTime->text(), m_start->text(), m_weekend->isChecked()};
}

std::optional<Refusal> FrmCenovnikGateWay::check()
{
    // Incomplete input, or no package to put the row in, does nothing.
    if (!gatewayRowFromInput(input()) || packageName().isEmpty())
        return Refusal();
    // m_rename is reset on every check so an earlier answer does not carry over.
    m_rename = false;
    if (editing()) {
        const std::optional<GatewayRow> old =
            GatewayPackages(connection()).find(rows().text(selectedRow(), Id).toLongLong());
        // When the edited row's stored package differs from the name now in the combo, the user is
        // asked whether to rename the package; the question's language follows TextsAvailable.
        if (old && old->origin != packageName())
            m_rename =
                ask(runContext().TextsAvailable ? QStringLiteral("Do you want to change the name of the tariff package")
                                                : QStringLiteral("Da li želite izmenu naziva tarifnog paketa"));
    }
    return std::nullopt;
}

std::optional<Refusal> FrmCenovnikGateWay::write(db::Connection &conn, int row, bool editing)
{
    m_showAfterWrite.clear();
    GatewayPackages packages(conn);
    // The fields are parsed again here.
    GatewayRow stored = *gatewayRowFromInput(input());
    if (editing) {
        const std::optional<GatewayRow> old = packages.find(rows().text(row, Id).toLongLong());
        // A row no longer in the database refuses the save.
        if (!old)
            return Refusal();
        stored.id = old->id;
        // With rename, the whole group number is given the combo's name; otherwise the row stays
        // in its own package, which written then selects.
        if (m_rename)
            packages.rename(old->oznakaGrupe, packageName());
        else
            m_showAfterWrite = old->origin; // the row stays in its package: show that one
    } else {
        stored.origin = packageName();
        // A new row joins the package named in the combo and takes that package's number from
        // numberFor.
        stored.oznakaGrupe = packages.numberFor(stored.origin);
    }
    packages.store(stored);
    return std::nullopt;
}

void FrmCenovnikGateWay::remove(db::Connection &conn, int row)
{
    GatewayPackages(conn).remove(rows().text(row, Id).toLongLong());
}

void FrmCenovnikGateWay::written(bool)
{
    // Prices changed, so the tariff cache is invalidated before the names and rows are read again.
    TariffCache::invalidate();
    readNames();
    // After an edit without rename the combo goes back to the row's own package before the rows
    // are shown.
    if (!m_showAfterWrite.isEmpty()) {
        m_package->setCurrentText(m_showAfterWrite);
        m_showAfterWrite.clear();
    }
    showPackage();
}

void FrmCenovnikGateWay::deleteMarked()
{
    const QList<int> marked = rows().markedRows();
    // Nothing happens in input mode or when no row is marked.
    if (inputMode() || marked.isEmpty())
        return;
    // All marked rows go in one transaction; when inTransaction returns false nothing is
    // refreshed.
    if (!inTransaction(QStringLiteral("Delete \r\n"), [&](db::Connection &conn) {
            GatewayPackages packages(conn);
            for (int row : marked)
                packages.remove(rows().text(row, Id).toLongLong());
            return std::optional<Refusal>();
        }))
        return;
    written(true);
}

void FrmCenovnikGateWay::openTakeOver()
{
    m_takeOverFrame->show();
    fillTakeOver();
}

void FrmCenovnikGateWay::fillTakeOver()
{
    // While the frame is hidden no query runs.
    if (m_takeOverFrame->isHidden())
        return;
    // The list is emptied first, so a failed query leaves an empty grid.
    m_takeOver.clear();
    try {
        // The pulse price comes from the startup setting, with one whole unit when it is unset.
        const Money pulse = keys::startup::PulsePrice.money().value_or(Money::fromWhole(1));
        m_takeOver =
            GatewayPackages(connection())
                .takeOverRows(m_filter->text(), int(fieldNumber(m_cut->text()).value_or(0)), m_add->text(), pulse);
    } catch (const std::exception &e) {
        reportFailure(FailurePlace::message(QStringLiteral("%1%2"), QStringLiteral("Velmora")), e);
    }
    std::vector<QStringList> cells;
    cells.reserve(m_takeOver.size());
    for (size_t i = 0; i < m_takeOver.size(); ++i) {
        const TakeOverRow &r = m_takeOver[i];
        // The take-over grid numbers its rows from 1.
        cells.push_back({QString::number(i + 1), r.name, r.prefix, r.price, r.start.toString()});
    }
    m_takeOverRows->setRows(std::move(cells));
}

void FrmCenovnikGateWay::takeOver()
{
    // Without a package name there is nowhere to write, so nothing happens.
    if (packageName().isEmpty())
        return;
    // The prefixes written are those of the grid, made with these fields.
    if (refuseFieldProblem(m_takeOverFrame))
        return;
    if (!inTransaction(QStringLiteral("Command2 \r\n"), [&](db::Connection &conn) {
            // The rows written are m_takeOver as last shown; the overwrite box decides whether
            // existing rows are replaced.
            GatewayPackages(conn).takeOver(packageName(), m_takeOver, m_overwrite->isChecked());
            return std::optional<Refusal>();
        }))
        return;
    // The frame is hidden and the package reloaded only after the transaction succeeds.
    m_takeOverFrame->hide();
    written(false);
}

} // namespace velmora
