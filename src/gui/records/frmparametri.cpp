/*
 * Builds the exchange-parameter dialog, fills it from stored settings and the run's record layout
 * state, and writes everything back on Ok. The twenty-two position edits are Od/Do pairs for
 * eleven record fields; they map by index onto kPositionFields and are rechecked against Log
 * column widths on every change. When the layout state holds a sample line, PretpostaviParametre
 * runs after construction, shows the detected items and fills positions, asking through m_askDate
 * when several date readings fit. The per-line pulse and booking switches are written straight
 * away by Primeni, whether or not Ok follows.
 */
#include "frmparametri.h"

#include "core/db/database.h"
#include "core/foundation/errors.h"
#include "core/foundation/keappini.h"
#include "core/foundation/runcontext.h"
#include "core/foundation/settingkeys.h"
#include "core/records/calllog.h"
#include "core/records/datereaders.h"
#include "core/records/layoutproposal.h"
#include "core/records/parametri.h"
#include "core/records/recordlayout.h"
#include "core/tariff/outsidelines.h"
#include "gui/foundation/fieldkind.h"
#include "gui/foundation/plaintext.h"
#include "gui/foundation/selectonfocus.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace velmora {

namespace {

// Used as the dialog's object name and as the window name in error reports.
const QString kWindow = QStringLiteral("FrmParametri");
// Rows in the detected-items frame. A proposal shows at most this many items and blanks the rest.
constexpr int kItemLabels = 11;

// Row r owns edits 2r (Od) and 2r+1 (Do), so Datum is 0/1, Birani broj is 10/11 and Oznaka Poziva
// is 20/21.
const char *const kRowCaptions[] = {"Datum",
                                    "Vreme",
                                    "CO (PTT linija)",
                                    "Extension (Lokal)",
                                    "Transfer (Conditin Code)",
                                    "Birani broj",
                                    "Impuls",
                                    "Vreme trajanja razgovora",
                                    "Ring",
                                    "Account Code",
                                    "Oznaka Poziva"};

// Pairs checked against the Log column of the same name: first field index
// of Text1 and the column.
const std::pair<int, const char *> kCheckedPairs[] = {{4, "CO"},    {6, "Lokal"},     {8, "Transfer"},
                                                      {10, "Broj"}, {14, "Trajanje"}, {18, "AccCode"}};

// "         1         2" over "12345678901234567890": the tens above the
// units, for a line of `width` columns.
QString columnRuler(int width)
{
    QString tens;
    QString units;
    for (int column = 1; column <= width; ++column) {
        // Only multiples of ten get a tens digit, taken mod 10, so column 100 shows 0 again. For
        // example, width 12 gives nine blanks, "1" and two blanks, over "123456789012".
        tens += column % 10 == 0 ? QChar(u'0' + (column / 10) % 10) : QChar(u' ');
        units += QChar(u'0' + column % 10);
    }
    return tens + u'\n' + units;
}

// Invalid paints the edit's base red. Valid sets a default-constructed palette. Either way the
// "invalid" property follows the flag.
void markInvalid(QLineEdit *edit, bool invalid)
{
    if (invalid) {
        QPalette p = edit->palette();
        p.setColor(QPalette::Base, Qt::red);
        edit->setPalette(p);
    } else {
        edit->setPalette(QPalette());
    }
    edit->setProperty("invalid", invalid);
}

} // namespace

// m_askDate defaults to a modal input dialog, and setDateQuestion can replace it. The proposal
// goes through a zero-delay timer, so it runs from the event loop after the constructor returns,
// by which time the caller may have swapped the question.
FrmParametri::FrmParametri(db::Connection *conn, RecordLayoutState &layout, QWidget *parent)
    : QDialog(parent), m_conn(conn), m_layout(layout)
{
    setObjectName(kWindow);
    setWindowTitle(QStringLiteral("Parametri centrale"));
    setModal(false);
    m_askDate = [this](const QString &title, const QString &prompt, const QString &proposed) -> std::optional<QString> {
        // The prompt quotes the record's date texts.
        QInputDialog ask(this);
        ask.setWindowTitle(title);
        ask.setLabelText(prompt);
        ask.setTextValue(proposed);
        // Every label of the input dialog is made plain, so the record texts quoted in the prompt
        // show as written.
        for (QLabel *label : ask.findChildren<QLabel *>())
            makePlain(label);
        // Cancel gives nullopt, which the proposal treats as choosing no date.
        return ask.exec() == QDialog::Accepted ? std::optional<QString>(ask.textValue()) : std::nullopt;
    };
    buildUi();
    loadLines();
    loadFields();
    if (!m_layout.flags().SampleLine.isEmpty())
        QTimer::singleShot(0, this, &FrmParametri::PretpostaviParametre);
}

// Places the position grid and date frame on the left. Pulse options, line switches and
// Ok/Odustani go on the right, with the detected-items frame (hidden until a proposal) beside
// them. The ruler and the sample go below.
void FrmParametri::buildUi()
{
    auto *framePozicije = new QGroupBox(QStringLiteral("Pozicije"), this);
    framePozicije->setObjectName(QStringLiteral("FramePozicije"));
    auto *grid = new QGridLayout(framePozicije);
    QLabel *sides[] = {new QLabel(QStringLiteral("Od"), framePozicije),
                       new QLabel(QStringLiteral("Do"), framePozicije)};
    grid->addWidget(sides[0], 0, 1);
    grid->addWidget(sides[1], 0, 2);
    // One event filter is shared by all twenty-two edits.
    auto *selector = new SelectOnFocus(this);
    for (int row = 0; row < 11; ++row) {
        auto *caption = new QLabel(QString::fromUtf8(kRowCaptions[row]), framePozicije);
        caption->setObjectName(QStringLiteral("LblPolje_%1").arg(row));
        makePlain(caption);
        m_rowLabels << caption;
        grid->addWidget(caption, row + 1, 0);
        for (int col = 0; col < 2; ++col) {
            const int index = row * 2 + col;
            auto *edit = new QLineEdit(framePozicije);
            edit->setObjectName(QStringLiteral("Text1_%1").arg(index));
            // The Datum and Vreme pairs (indexes 0 to 3) accept two characters; every other edit
            // accepts three.
            edit->setMaxLength(index < 4 ? 2 : 3);
            // A column of the record (a byte; 0 or empty: the value is absent).
            FieldRule rule = FieldRule::column(QString::fromUtf8(kRowCaptions[row]), 0, 255);
            rule.optional = true;
            // The lambda reads both label texts when it is called, so a description reads like
            // "Datum Od".
            rule.describe = [caption, side = sides[col]] {
                return plainCaption(caption->text()) + u' ' + plainCaption(side->text());
            };
            setFieldKind(edit, rule);
            edit->setMaximumWidth(48);
            edit->installEventFilter(selector);
            // Any edit's change reruns checkPairs over every checked pair, not only the edited
            // one.
            connect(edit, &QLineEdit::textChanged, this, &FrmParametri::checkPairs);
            m_text1 << edit;
            grid->addWidget(edit, row + 1, col + 1);
        }
    }

    auto *frameDate = new QGroupBox(QStringLiteral("Datum i vreme"), this);
    frameDate->setObjectName(QStringLiteral("FrameDatum"));
    auto *dateGrid = new QGridLayout(frameDate);
    m_txtDateSeparator = new QLineEdit(frameDate);
    m_txtDateSeparator->setObjectName(QStringLiteral("TxtDateSeparator"));
    m_txtDateSeparator->setMaxLength(1);
    m_cmbDateFormat = new QComboBox(frameDate);
    m_cmbDateFormat->setObjectName(QStringLiteral("CmbDateFormat"));
    // Starts with the "/" list; onDateSeparatorChanged rebuilds it for any other separator.
    m_cmbDateFormat->addItems(dateFormatList(QStringLiteral("/")));
    m_txtTimeSep1 = new QLineEdit(frameDate);
    m_txtTimeSep1->setObjectName(QStringLiteral("TxtTimeSeparatorFirst"));
    m_txtTimeSep1->setMaxLength(1);
    m_txtTimeSep2 = new QLineEdit(frameDate);
    m_txtTimeSep2->setObjectName(QStringLiteral("TxtTimeSeparatorSecond"));
    m_txtTimeSep2->setMaxLength(1);
    dateGrid->addWidget(new QLabel(QStringLiteral("Separator datuma"), frameDate), 0, 0);
    dateGrid->addWidget(m_txtDateSeparator, 0, 1);
    dateGrid->addWidget(new QLabel(QStringLiteral("Format datuma"), frameDate), 1, 0);
    dateGrid->addWidget(m_cmbDateFormat, 1, 1);
    dateGrid->addWidget(new QLabel(QStringLiteral("Separator sati i minuta"), frameDate), 2, 0);
    dateGrid->addWidget(m_txtTimeSep1, 2, 1);
    dateGrid->addWidget(new QLabel(QStringLiteral("Separator minuta i sekundi"), frameDate), 3, 0);
    dateGrid->addWidget(m_txtTimeSep2, 3, 1);
    connect(m_txtDateSeparator, &QLineEdit::textChanged, this, &FrmParametri::onDateSeparatorChanged);

    auto *frame16 = new QGroupBox(QStringLiteral("16 KHz"), this);
    frame16->setObjectName(QStringLiteral("Frame16KHz"));
    auto *box16 = new QHBoxLayout(frame16);
    m_optionDa = new QRadioButton(QStringLiteral("Da"), frame16);
    m_optionDa->setObjectName(QStringLiteral("OptionDa"));
    m_optionNe = new QRadioButton(QStringLiteral("Ne"), frame16);
    m_optionNe->setObjectName(QStringLiteral("OptionNe"));
    m_optionMixed = new QRadioButton(QStringLiteral("Mixed"), frame16);
    m_optionMixed->setObjectName(QStringLiteral("OptionMixed"));
    for (QRadioButton *b : {m_optionDa, m_optionNe, m_optionMixed}) {
        box16->addWidget(b);
        // Each toggle re-evaluates whether Ok may be enabled; Ok stays off until some option is
        // checked.
        connect(b, &QRadioButton::toggled, this, &FrmParametri::onPulseOption);
    }

    m_framePtt = new QGroupBox(QStringLiteral("PTT Linije"), this);
    m_framePtt->setObjectName(QStringLiteral("FramePTTLinije"));
    auto *pttBox = new QVBoxLayout(m_framePtt);
    m_cmbCO = new QComboBox(m_framePtt);
    m_cmbCO->setObjectName(QStringLiteral("CmbCO"));
    m_check16KHz = new QCheckBox(QStringLiteral("16 KHz"), m_framePtt);
    m_check16KHz->setObjectName(QStringLiteral("Check16KHz"));
    m_checkKnjizenje = new QCheckBox(QStringLiteral("Knjizi se"), m_framePtt);
    m_checkKnjizenje->setObjectName(QStringLiteral("CheckKnjizenje"));
    m_cmdPrimeni = new QPushButton(QStringLiteral("Primeni"), m_framePtt);
    m_cmdPrimeni->setObjectName(QStringLiteral("CmdPrimeni"));
    pttBox->addWidget(m_cmbCO);
    pttBox->addWidget(m_check16KHz);
    pttBox->addWidget(m_checkKnjizenje);
    pttBox->addWidget(m_cmdPrimeni);
    // Choosing a line reloads its two switches from the settings.
    connect(m_cmbCO, &QComboBox::currentIndexChanged, this, &FrmParametri::onLineSelected);
    connect(m_cmdPrimeni, &QPushButton::clicked, this, &FrmParametri::applyLine);

    m_frameItems = new QGroupBox(this);
    m_frameItems->setObjectName(QStringLiteral("FrameLog"));
    auto *itemGrid = new QGridLayout(m_frameItems);
    for (int i = 0; i < kItemLabels; ++i) {
        auto *log = new QLabel(m_frameItems);
        log->setObjectName(QStringLiteral("LblLog_%1").arg(i));
        makePlain(log, true);
        auto *pos = new QLabel(m_frameItems);
        pos->setObjectName(QStringLiteral("LblPozicije_%1").arg(i));
        makePlain(pos);
        m_lblLog << log;
        m_lblPozicije << pos;
        itemGrid->addWidget(log, i, 0);
        itemGrid->addWidget(pos, i, 1);
    }
    itemGrid->setRowStretch(kItemLabels, 1);
    m_frameItems->hide();

    m_cmdOk = new QPushButton(QStringLiteral("Ok"), this);
    m_cmdOk->setObjectName(QStringLiteral("CmdOk"));
    // Disabled until a pulse option is checked, so saving always writes an explicit pulse choice.
    m_cmdOk->setEnabled(false);
    m_cmdOdustani = new QPushButton(QStringLiteral("Odustani"), this);
    m_cmdOdustani->setObjectName(QStringLiteral("CmdOdustani"));
    connect(m_cmdOk, &QPushButton::clicked, this, &FrmParametri::saveAndClose);
    connect(m_cmdOdustani, &QPushButton::clicked, this, &QDialog::reject);

    m_label1 = new QLabel(this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The sample is where the operator counts columns: every blank and
    // every marker such as "<I>" must stand where the exchange put it.
    makePlain(m_label1, true);
    // Column numbers above the sample, in the same font.
    m_lblRuler = new QLabel(this);
    m_lblRuler->setObjectName(QStringLiteral("LblRuler"));
    makePlain(m_lblRuler, true);
    m_lblRuler->setEnabled(false);

    auto *left = new QVBoxLayout;
    left->addWidget(framePozicije);
    left->addWidget(frameDate);
    auto *right = new QVBoxLayout;
    right->addWidget(frame16);
    right->addWidget(m_framePtt);
    right->addStretch();
    right->addWidget(m_cmdOk);
    right->addWidget(m_cmdOdustani);
    auto *columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    columns->addWidget(m_frameItems);
    auto *main = new QVBoxLayout(this);
    main->addLayout(columns);
    main->addWidget(m_lblRuler);
    main->addWidget(m_label1);
}

// Without an open connection, the list stays empty and onLineSelected is not run. A read error is
// reported and adds no lines.
void FrmParametri::loadLines()
{
    if (!m_conn || !m_conn->isOpen())
        return;
    try {
        m_cmbCO->addItems(OutsideLines(*m_conn).lineCodes());
    } catch (const db::DbError &e) {
        ReportError(kWindow, QStringLiteral("Form_Load"), e.code(), e.message());
    }
    if (m_cmbCO->count() > 0)
        m_cmbCO->setCurrentIndex(0);
    // Called directly because an empty list signals no index change; this disables Primeni when no
    // line was loaded.
    onLineSelected();
}

void FrmParametri::loadFields()
{
    // Edit i takes entry i's stored text, or its editor default when unset, so kPositionFields
    // needs at least twenty-two entries in row order.
    for (int i = 0; i < m_text1.size(); ++i) {
        const PositionField &f = kPositionFields[size_t(i)];
        m_text1[i]->setText(f.key->textOr(QLatin1String(f.editorDefault)));
    }
    m_txtDateSeparator->setText(keys::centrala::DateSeparator.text());
    // Called directly because setText emits nothing when the text is unchanged; this still selects
    // the first format for the current separator.
    onDateSeparatorChanged(m_txtDateSeparator->text());
    // A missing format leaves the list's own choice.
    const QString format = keys::centrala::DateFormat.textOr(QString());
    // Must follow the separator step, which resets the selection to the first entry and would
    // otherwise override the stored format.
    if (!format.isEmpty())
        selectDateFormat(format);
    // The time separators come from the layout state, not the settings. saveAndClose writes
    // changed ones to both.
    m_txtTimeSep1->setText(QString(m_layout.layout().TimeSep1));
    m_txtTimeSep2->setText(QString(m_layout.layout().TimeSep2));

    // Other checks no option, which leaves Ok disabled until the operator picks one.
    switch (keys::centrala::Pulses.mode()) {
    case PulseSetting::True:
        m_optionDa->setChecked(true);
        break;
    case PulseSetting::False:
        m_optionNe->setChecked(true);
        break;
    case PulseSetting::Mixed:
        m_optionMixed->setChecked(true);
        break;
    case PulseSetting::Other:
        break;
    }

    const QString sample = m_layout.flags().SampleLine;
    m_label1->setText(sample);
    m_label1->setToolTip(plainToolTip(sample));
    // The ruler is exactly as wide as the sample, so every sample column has a number. It is
    // hidden when there is no sample.
    m_lblRuler->setText(columnRuler(int(sample.size())));
    m_lblRuler->setVisible(!sample.isEmpty());

    // Philips enables the Oznaka Poziva row (edits 20/21) and hides the Datum row (edits 0/1);
    // other models do the reverse. Hidden or disabled edits are still saved by index.
    const bool philips = keys::startup::ExchangeModel.model() == ExchangeModel::Philips;
    m_rowLabels[10]->setEnabled(philips);
    m_text1[20]->setEnabled(philips);
    m_text1[21]->setEnabled(philips);
    m_rowLabels[0]->setVisible(!philips);
    m_text1[0]->setVisible(!philips);
    m_text1[1]->setVisible(!philips);
    // Run once at the end, so the marks are right even when no loaded text changed and no signal
    // fired.
    checkPairs();
}

// Only the six pairs in kCheckedPairs are checked; Datum, Vreme, Impuls, Ring and Oznaka Poziva
// never are. Both edits of a pair turn red unless both are digits, Od is not above Do, and the
// span fits the Log column. For example, CO 5 to 12 spans 8 columns and fails against a column 6
// wide.
void FrmParametri::checkPairs()
{
    // Guards the indexes up to 19 against a call made before all edits exist.
    if (m_text1.size() < 22)
        return;
    for (const auto &[index, column] : kCheckedPairs) {
        QLineEdit *first = m_text1[index];
        QLineEdit *last = m_text1[index + 1];
        bool ok = isDigitsOnly(first->text()) && isDigitsOnly(last->text());
        if (ok) {
            const int a = first->text().trimmed().toInt();
            const int b = last->text().trimmed().toInt();
            int width = 0;
            if (m_conn && m_conn->isOpen()) {
                try {
                    // Each pair's width is read again on every change. A read failure is reported
                    // and leaves width 0.
                    width = CallLog(*m_conn).columnWidth(QLatin1String(column));
                } catch (const db::DbError &e) {
                    ReportError(kWindow, QStringLiteral("Text1_Change"), e.code(), e.message());
                }
            }
            // A width of 0 or less (no connection or a failed read) skips the width test and
            // checks only the order.
            ok = a <= b && (width <= 0 || b - a + 1 <= width);
        }
        markInvalid(first, !ok);
        markInvalid(last, !ok);
    }
}

// When the separator differs from the one in the first entry's picture, the list is rebuilt for
// it; for example, "." after "/" gives dateFormatList("."). An empty separator keeps the list.
// Either way the first entry becomes selected.
void FrmParametri::onDateSeparatorChanged(const QString &text)
{
    if (!text.isEmpty() && m_cmbDateFormat->count() > 0 && text != pictureSeparator(m_cmbDateFormat->itemText(0))) {
        m_cmbDateFormat->clear();
        m_cmbDateFormat->addItems(dateFormatList(text));
    }
    if (m_cmbDateFormat->count() > 0)
        m_cmbDateFormat->setCurrentIndex(0);
}

// Selects the given picture in the list, appending it first when absent.
void FrmParametri::selectDateFormat(const QString &format)
{
    int index = m_cmbDateFormat->findText(format);
    // A stored picture outside the list stays selectable so "Ok" keeps it.
    if (index < 0) {
        m_cmbDateFormat->addItem(format);
        index = m_cmbDateFormat->count() - 1;
    }
    m_cmbDateFormat->setCurrentIndex(index);
}

// Mixed enables the PTT frame and its 16 KHz box. Da or Ne only disables the box and leaves the
// frame as it was.
void FrmParametri::onPulseOption()
{
    const bool any = m_optionDa->isChecked() || m_optionNe->isChecked() || m_optionMixed->isChecked();
    m_cmdOk->setEnabled(any);
    if (m_optionMixed->isChecked()) {
        m_framePtt->setEnabled(true);
        m_check16KHz->setEnabled(true);
    } else if (any) {
        m_check16KHz->setEnabled(false);
    }
}

// An empty current text disables Primeni and leaves the switches untouched.
void FrmParametri::onLineSelected()
{
    const QString line = m_cmbCO->currentText();
    const bool have = !line.isEmpty();
    m_cmdPrimeni->setEnabled(have);
    if (!have)
        return;
    m_check16KHz->setChecked(keys::centrala::LinePulses.member(line).on());
    m_checkKnjizenje->setChecked(keys::centrala::LineBooked.member(line).on());
}

// Writes the two switches for the shown line at once, outside Ok/Odustani, then sets LinesInOrder
// to "0" unless it already is.
void FrmParametri::applyLine()
{
    const QString line = m_cmbCO->currentText();
    if (line.isEmpty())
        return;
    keys::centrala::LinePulses.member(line).write(m_check16KHz->isChecked());
    keys::centrala::LineBooked.member(line).write(m_checkKnjizenje->isChecked());
    if (keys::run::LinesInOrder.text() != QLatin1String("0"))
        keys::run::LinesInOrder.write(QStringLiteral("0"));
}

// The field check comes before any write, so a refused save leaves every key as it was.
void FrmParametri::saveAndClose()
{
    // "x9" is no column: refused by name, nothing is written.
    if (refuseFieldProblem(this))
        return;
    // Edit i is written to kPositionFields[i], whatever its enabled or visible state.
    for (int i = 0; i < m_text1.size(); ++i)
        kPositionFields[size_t(i)].key->write(m_text1[i]->text());
    // Neither Da nor Mixed means False; Ok is only enabled once some option is checked, so that
    // case is Ne.
    keys::centrala::Pulses.write(m_optionDa->isChecked()      ? PulseSetting::True
                                 : m_optionMixed->isChecked() ? PulseSetting::Mixed
                                                              : PulseSetting::False);
    keys::centrala::DateSeparator.write(m_txtDateSeparator->text());
    keys::centrala::DateFormat.write(m_cmbDateFormat->currentText());
    // An emptied separator field is no separator: the old one stays.
    const QString sep1 = m_txtTimeSep1->text();
    RecordLayout &layout = m_layout.layout();
    // A separator is written and stored in the layout only when its character differs from the
    // current one.
    if (!sep1.isEmpty() && sep1.front() != layout.TimeSep1) {
        keys::centrala::TimeSeparatorFirst.write(sep1);
        layout.TimeSep1 = sep1.front();
    }
    const QString sep2 = m_txtTimeSep2->text();
    if (!sep2.isEmpty() && sep2.front() != layout.TimeSep2) {
        keys::centrala::TimeSeparatorSecond.write(sep2);
        layout.TimeSep2 = sep2.front();
    }
    // Clearing the sample line keeps the constructor from proposing again on the next open, and
    // the pending flag asks for the layout to be reloaded.
    LayoutFlags &flags = m_layout.flags();
    flags.LayoutUnset = false;
    emit m_layout.parametersMissingChanged(false);
    flags.LayoutReloadPending = true;
    flags.SampleLine.clear();
    accept();
}

// Returns at once without a sample. Otherwise it proposes from the sample line using the dialog's
// current format list.
void FrmParametri::PretpostaviParametre()
{
    const QString sample = m_layout.flags().SampleLine;
    if (sample.isEmpty())
        return;
    // The proposal gets every listed format and the separator read from the first entry's picture.
    const LayoutProposal p = velmora::PretpostaviParametre(
        sample,
        [this] {
            QStringList formats;
            for (int i = 0; i < m_cmbDateFormat->count(); ++i)
                formats << m_cmbDateFormat->itemText(i);
            return formats;
        }(),
        pictureSeparator(m_cmbDateFormat->itemText(0)));

    m_frameItems->show();
    // All eleven rows are rewritten, so rows past the proposal's items are blanked and items past
    // eleven are not shown.
    for (int i = 0; i < kItemLabels; ++i) {
        const bool have = i < p.items.size();
        m_lblLog[i]->setText(have ? p.items[i].text : QString());
        m_lblPozicije[i]->setText(have ? QStringLiteral("%1 -- %2").arg(p.items[i].start).arg(p.items[i].end)
                                       : QString());
    }
    // A stopped proposal shows its items but changes no edit.
    if (p.stopped)
        return;

    auto put = [this](int index, int first, int last) {
        m_text1[index]->setText(QString::number(first));
        m_text1[index + 1]->setText(QString::number(last));
    };
    if (!p.dateCandidates.isEmpty()) {
        // chosen is 1-based, and a single candidate is taken without asking. A cancelled question
        // gives 0, which clears the Datum pair.
        int chosen = 1;
        if (p.dateCandidates.size() > 1) {
            const std::optional<QString> answer =
                m_askDate(dateChoiceTitle(), dateChoicePrompt(p), QString::number(p.proposedCandidate));
            chosen = answer ? parseDateChoice(*answer, int(p.dateCandidates.size())) : 0;
        }
        if (chosen == 0) {
            m_text1[0]->clear();
            m_text1[1]->clear();
        } else {
            const DateCandidate &c = p.dateCandidates[chosen - 1];
            put(0, c.start, c.end);
            m_txtDateSeparator->setText(c.separator);
            // The separator goes in first because its change resets the format selection.
            selectDateFormat(c.format);
        }
    }
    // Only these five fields are filled; Transfer, Impuls, Ring, Account Code and Oznaka Poziva
    // keep what was loaded, and an absent span leaves its pair as it was.
    const std::pair<int, const std::optional<ColumnSpan> *> spans[] = {
        {2, &p.Vreme}, {4, &p.CO}, {6, &p.Lokal}, {10, &p.Broj}, {14, &p.Trajanje}};
    for (const auto &[index, span] : spans) {
        if (*span)
            put(index, (*span)->first, (*span)->last);
    }
}

} // namespace velmora
