/*
 * Runs the "Direktne linije" editor: readRows turns each outside line into a grid row and records
 * in m_unbooked the rows whose calls are not booked, which the delegate then paints in their own
 * colour. showRow copies a selected row into the fields, and write packs the fields into one
 * OutsideLineInput for OutsideLines::save. deleteQuestion and remove work on the row's line code.
 * open runs once at the end of the constructor and prepares the tables before start() first fills
 * the grid.
 */
#include "gui/tariff/frmlinije.h"

#include "core/db/database.h"
#include "core/foundation/errors.h"
#include "core/foundation/logs.h"
#include "core/foundation/runcontext.h"
#include "core/tariff/outsidelines.h"
#include "gui/desk/desktexts.h"
#include "gui/foundation/failure.h"
#include "gui/foundation/fieldkind.h"
#include "gui/foundation/reportlook.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>

namespace velmora {

namespace {

// The order matches the captions given to setGrid, and ColumnCount sizes each row list built in
// readRows.
enum Column { RowNumber, Line, Phone, Price, Start, Pricing, Package, IgnoreSeconds, ColumnCount };

const QString CRLF = QStringLiteral("\r\n");

// An item's index is the stored pricing mode. readRows maps a mode to its text with value(), which
// gives an empty string for an unknown mode. showRow maps the text back with findText and falls
// back to index 0.
QStringList pricingItems()
{
    return {QStringLiteral("Fiksna telefonija (TELEKOM)"), QStringLiteral("Mobilna telefonija / VoIP")};
}

// Rows of lines whose calls are not booked are written in their own colour.
class UnbookedRowsDelegate final : public QStyledItemDelegate
{
public:
    // Keeps a reference to the window's set rather than a copy, so each time readRows refills
    // m_unbooked the change shows at the next paint without a new delegate. The set is a member of
    // the window that owns this delegate.
    UnbookedRowsDelegate(const QSet<int> &rows, QObject *parent) : QStyledItemDelegate(parent), m_rows(rows) {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // index.row() is a grid row, and the set holds row positions in the same order readRows
        // emits them.
        if (m_rows.contains(index.row()))
            option->palette.setColor(QPalette::Text, QColor(0xFF, 0xC0, 0xC0));
    }

private:
    const QSet<int> &m_rows;
};

QLineEdit *lineEdit(const QString &name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

} // namespace

FrmLinije::FrmLinije(db::Connection &conn, QWidget *parent)
    : EditorWindow(conn, QStringLiteral("FrmLinije"), QStringLiteral("Direktne linije"), parent)
{
    setGrid(QStringLiteral("GridDirektne"),
            {QString(), QStringLiteral("CO Line"), MessageOr(33, QStringLiteral("Tel. Number")),
             MessageOr(47, QStringLiteral("Cena")), MessageOr(132, QStringLiteral("Start")),
             MessageOr(130, QStringLiteral("Tarifiranje")), MessageOr(131, QStringLiteral("Tarifni Paket")),
             MessageOr(542, QStringLiteral("Ign.Sec"))});
    setKeyColumn(Line);
    for (int c : {RowNumber, Price, Start, IgnoreSeconds})
        rows().setAlignment(c, Qt::AlignRight);
    // Installed before any row is read, so the first fill is already coloured.
    grid()->setItemDelegate(new UnbookedRowsDelegate(m_unbooked, this));
    setDirectEditing(true);

    QGroupBox *frame = fields();
    m_line = lineEdit(QStringLiteral("Text2"), frame);
    // The line code is the row key: write saves under it and selects it again after the reload.
    m_line->setReadOnly(true);
    QFont large = m_line->font();
    large.setPointSizeF(large.pointSizeF() * 1.6);
    large.setBold(true);
    m_line->setFont(large);
    m_number = lineEdit(QStringLiteral("Text1"), frame);
    // Lets eventFilter select the whole number when the field gets focus.
    m_number->installEventFilter(this);
    m_price = lineEdit(QStringLiteral("Text3"), frame);
    m_start = lineEdit(QStringLiteral("TxtStart"), frame);
    // Empty price and start keep their documented defaults (1 and 0);
    // letters are refused, never stored as a default.
    setFieldKind(m_price, FieldRule::money(QStringLiteral("Cena Impulsa"), false, true));
    setFieldKind(m_start, FieldRule::money(QStringLiteral("Dodatak na prvi impuls (start)"), false, true));
    m_applyToAll = new QCheckBox(QStringLiteral("Primeni na &sve Linije"), frame);
    m_applyToAll->setObjectName(QStringLiteral("CheckDefaultCena"));
    m_pricing = new QComboBox(frame);
    m_pricing->setObjectName(QStringLiteral("CmbTarifa"));
    m_pricing->addItems(pricingItems());
    m_package = new QComboBox(frame);
    m_package->setObjectName(QStringLiteral("Combo1"));
    m_packageLabel = new QLabel(QStringLiteral("Tarifni &Paket"), frame);
    m_packageLabel->setObjectName(QStringLiteral("Label5"));
    m_packageLabel->setBuddy(m_package);
    m_secondsIgnore = lineEdit(QStringLiteral("TxtSecIgnore"), frame);
    setFieldKind(m_secondsIgnore,
                 FieldRule::whole(QStringLiteral("Ne obradjuj pozive čije je trajanje kraće od"), 0, 86400, true));
    // Wide enough for six digits, which covers the 86400 upper bound.
    m_secondsIgnore->setMaximumWidth(m_secondsIgnore->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12);

    auto *form = new QFormLayout(frame);
    form->addRow(QStringLiteral("Linija na centrali"), m_line);
    form->addRow(QStringLiteral("&Telefonski broj"), m_number);
    form->addRow(QStringLiteral("&Cena Impulsa"), m_price);
    form->addRow(QStringLiteral("&Dodatak na prvi impuls (start)"), m_start);
    form->addRow(QString(), m_applyToAll);
    form->addRow(QStringLiteral("T&arifiranje"), m_pricing);
    form->addRow(m_packageLabel, m_package);
    auto *ignore = new QHBoxLayout;
    auto *ignoreLabel = new QLabel(QStringLiteral("&Ne obradjuj pozive čije je trajanje kraće od "), frame);
    ignoreLabel->setBuddy(m_secondsIgnore);
    ignore->addWidget(ignoreLabel);
    ignore->addWidget(m_secondsIgnore);
    ignore->addWidget(new QLabel(QStringLiteral("sek."), frame));
    ignore->addStretch();
    form->addRow(ignore);

    addButton(Role::Save, QStringLiteral("Command1"), QStringLiteral("&Upisi"));
    addButton(Role::Delete, QStringLiteral("Command3"), QStringLiteral("&Obrisi"));
    addButton(Role::Close, QStringLiteral("Command2"), QStringLiteral("&Kraj"));

    for (QLineEdit *edit : {m_number, m_price, m_start, m_secondsIgnore})
        connect(edit, &QLineEdit::textEdited, this, [this] { markChanged(); });
    // activated fires only on a user choice, so showRow's setCurrentIndex neither marks a change
    // nor shows or hides the package by itself.
    connect(m_pricing, &QComboBox::activated, this, [this](int index) {
        showPackage(index == int(LinePricing::Package));
        markChanged();
    });
    connect(m_package, &QComboBox::activated, this, [this] { markChanged(); });

    applyReportLook(*this, windowTitle(), false);
    // Called last because start() reaches showRow, which needs every field and combo created
    // above.
    open();
}

void FrmLinije::open()
{
    try {
        OutsideLines lines(connection());
        // The steps run in this order so the package names exist before showRow's findText looks
        // for them, and so lines registered from calls appear in the first fill. Any failure is
        // reported, and start() is then skipped, leaving the grid unfilled.
        lines.dropIncomplete();
        m_package->addItems(lines.packageNames());
        if (m_package->count() > 0)
            m_package->setCurrentIndex(0);
        lines.registerLinesFromCalls();
    } catch (const std::exception &e) {
        reportFailure(FailurePlace::message(QStringLiteral("%2 %1"), programName()), e);
        return;
    }
    start();
    // Checked after start(): an empty grid means no line has been registered from calls yet.
    if (rows().rowCount() == 0)
        ShowMessage(MessageOr(83, QStringLiteral("Telefonske brojeve mozete unositi ")) + CRLF +
                        MessageOr(84, QStringLiteral("nakon prijema podataka iz telefonske centrale")),
                    programName());
}

std::vector<QStringList> FrmLinije::readRows()
{
    const QList<OutsideLine> lines = OutsideLines(connection()).lines();
    const QStringList modes = pricingItems();
    std::vector<QStringList> rows;
    rows.reserve(std::size_t(lines.size()));
    m_unbooked.clear();
    for (const OutsideLine &l : lines) {
        QStringList r(ColumnCount);
        // The row number is 1-based: the first line gets "1".
        r[RowNumber] = QString::number(rows.size() + 1);
        r[Line] = l.linija;
        r[Phone] = l.broj;
        // A package line is priced by its package, so its price and start cells stay empty.
        if (!l.isPackageLine()) {
            r[Price] = lineAmountText(l.cenaImp);
            r[Start] = lineAmountText(l.start);
        }
        r[Pricing] = modes.value(l.tarifiranje);
        r[Package] = l.packageName;
        r[IgnoreSeconds] = QString::number(l.secondsIgnore);
        if (!l.booked)
            m_unbooked.insert(int(rows.size()));
        rows.push_back(r);
    }
    return rows;
}

void FrmLinije::showRow(int row)
{
    m_line->setText(rows().text(row, Line));
    m_number->setText(rows().text(row, Phone));
    m_price->setText(rows().text(row, Price));
    m_start->setText(rows().text(row, Start));
    m_secondsIgnore->setText(rows().text(row, IgnoreSeconds));
    // With no selected row (row < 0), or a pricing text not in the list (findText gives -1), the
    // first mode is shown.
    const int mode = row < 0 ? 0 : qMax(0, m_pricing->findText(rows().text(row, Pricing)));
    m_pricing->setCurrentIndex(mode);
    showPackage(mode == int(LinePricing::Package));
    if (mode == int(LinePricing::Package)) {
        // If the package name is not in the list, the package shown before is kept.
        const int package = m_package->findText(rows().text(row, Package));
        if (package >= 0)
            m_package->setCurrentIndex(package);
    }
}

void FrmLinije::showPackage(bool shown)
{
    m_package->setHidden(!shown);
    m_packageLabel->setHidden(!shown);
}

std::optional<Refusal> FrmLinije::write(db::Connection &conn, int, bool)
{
    OutsideLineInput in;
    in.linija = m_line->text();
    in.broj = m_number->text();
    in.price = m_price->text();
    in.start = m_start->text();
    in.secondsIgnore = m_secondsIgnore->text();
    // An empty combo gives -1, which is stored as mode 0.
    in.tarifiranje = qMax(0, m_pricing->currentIndex());
    // Whether a package is sent depends on the combo being visible, and that visibility follows
    // the chosen mode through showPackage.
    in.packageShown = !m_package->isHidden();
    in.packageName = m_package->currentText();
    in.applyToAll = m_applyToAll->isChecked();

    const OutsideLineSaved saved = OutsideLines(conn).save(in);
    // The input could not be read as a price: the refusal carries only the message.
    if (saved.unreadable)
        return Refusal{MessageOr(80, QStringLiteral("Unesite cenu impulsa"))};
    if (!saved.found) {
        Refusal refusal;
        refusal.message = MessageOr(133, QStringLiteral("Nije pronađen podatak"));
        // The line code was not found; keepInput is false, unlike the refusal above.
        refusal.keepInput = false;
        return refusal;
    }
    // The values the save settled on are shown in place of the typed text.
    m_price->setText(saved.price);
    m_start->setText(saved.start);
    // Unchecked after each save that used it, so the next save changes only its own line.
    if (in.applyToAll)
        m_applyToAll->setChecked(false);
    // The grid is refilled after the save; this selects the same line again.
    selectKeyAfterReload(in.linija);
    return std::nullopt;
}

QString FrmLinije::deleteQuestion(int row)
{
    const QString code = rows().text(row, Line);
    QString question = MessageOr(173, QStringLiteral("Brišete liniju")) + u' ' + code + CRLF +
                       MessageOr(174, QStringLiteral("i sve pripadajuće zapise"));
    try {
        // Only a database error while counting is absorbed; any other exception leaves
        // deleteQuestion.
        question +=
            CRLF + QStringLiteral("Broj zapisa: ") + QString::number(OutsideLines(connection()).callCount(code));
    } catch (const db::DbError &) {
        // The question is still asked; only the count is missing.
    }
    return question;
}

void FrmLinije::remove(db::Connection &conn, int row)
{
    OutsideLines(conn).remove(rows().text(row, Line));
}

bool FrmLinije::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_number && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, m_number, &QLineEdit::selectAll);
    return EditorWindow::eventFilter(watched, event);
}

} // namespace velmora
