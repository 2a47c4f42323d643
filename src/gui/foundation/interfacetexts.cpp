/*
 * Applies translated interface texts from language.ini to windows and to the main window's frames
 * as they are shown. A table built once maps each window's objectName to its caption key, the ini
 * sections to search in order, optional fixed keys, controls whose text is data, and aliases from
 * control names to file keys. An application-wide event filter, installed once, passes table and
 * tree headers to keepHeadingWhole and applies texts the first time a listed window shows.
 * textTargets collects the keys, applyInterfaceTexts looks them up and returns the keys the file
 * lacks, and the language functions replace, remove or top up language.ini and switch the report
 * templates with it.
 */
#include "gui/foundation/interfacetexts.h"

#include "core/db/calldatabase.h"
#include "core/db/database.h"
#include "core/foundation/appfolder.h"
#include "core/foundation/keappini.h"
#include "core/foundation/menurights.h"
#include "core/foundation/runcontext.h"
#include "core/reports/defaulttemplates.h"
#include "gui/foundation/wholeheadings.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>

namespace velmora {

namespace {

// FormCaptions holds only window titles. Main is the last section every table entry searches, and
// Izvestaj sits between a report's own section and Main.
const QString FormCaptions = QStringLiteral("FormCaptions");
const QString Main = QStringLiteral("Main");
const QString Izvestaj = QStringLiteral("Izvestaj");
// Marks a window whose texts were applied: a window reads them once, when
// it loads.
const char *const AppliedProperty = "velmoraTextsApplied";
// The built-in text of a captioned control (the key of one without a name).
const char *const BuiltInTextProperty = "velmoraBuiltInText";
// Stands for "missing or empty" in a lookup: empty counts as missing.
const QString Missing = QStringLiteral("\x01");

QStringList list(std::initializer_list<const char *> names)
{
    QStringList out;
    for (const char *n : names)
        out << QString::fromLatin1(n);
    return out;
}

// The main window's captions besides its menus (the menus read the keys of
// the menu tree).
QStringList mainKeys()
{
    // FrmMain lists these keys as fixed keys, so textTargets offers only those found in the window
    // and never walks its children.
    return list({"lblKabina",         "lblSvega",           "lblTotal",
                 "lblTekucaSmena",    "lblNaplaceno",       "LblUtroseno",
                 "lblimeoperater",    "lbllozinkaoperater", "lblstaripassword",
                 "lblnovipassword",   "lblpotvrdapassword", "lblbrisipozive",
                 "lblcenaracun",      "lblsobaracun",       "lbltelracun",
                 "FrameOperater",     "FramePassword",      "Framebrisanjepodataka",
                 "Framestamparacuna", "CheckOdlazni",       "CheckDolazni",
                 "CheckInterni",      "cmdresetsmena",      "cmdaddoperater",
                 "cmdbrisioperater",  "cmdIzmenioperater",  "cmdSnimioperater",
                 "cmdkrajoperater",   "cmdokbrisanje",      "cmdcancelbrisanje",
                 "cmdracunok",        "cmdcancelracun",     "cmdpogledajracun"});
}

// Each entry gives the window name, caption key, sections in search order and fixed keys. `own`
// searches the window's section and then Main; `report` adds Izvestaj between them, so
// FrmIzvestajGrupni searches IzvestajGrupni, then Izvestaj, then Main.
std::vector<WindowTextSection> buildTable()
{
    auto own = [](const char *window, const char *caption, const char *section) {
        return WindowTextSection{QString::fromLatin1(window),
                                 QString::fromLatin1(caption),
                                 QStringList{QString::fromLatin1(section), Main},
                                 {}};
    };
    auto report = [](const char *window, const char *caption, const char *section) {
        return WindowTextSection{QString::fromLatin1(window),
                                 QString::fromLatin1(caption),
                                 QStringList{QString::fromLatin1(section), Izvestaj, Main},
                                 {}};
    };
    std::vector<WindowTextSection> t;
    // An empty caption key means no FormCaptions lookup, so the main window's title is left as it
    // is.
    t.push_back(WindowTextSection{QStringLiteral("FrmMain"), QString(), {Main}, mainKeys()});
    t.push_back(own("FrmSetup", "FrmSetup", "Setup"));
    // Labels named after their fields, read by the keys the file gives them.
    t.back().aliases = {{QStringLiteral("LblPozivni"), QStringLiteral("lblpozivniznak")},
                        {QStringLiteral("LblPathBase"), QStringLiteral("lblbazapodataka")},
                        {QStringLiteral("LblPozivMedjunarodni"), QStringLiteral("LblIzlazMedjunarodni")},
                        {QStringLiteral("LblZastareliDan"), QStringLiteral("LblZastareliPozivi")},
                        {QStringLiteral("LblIncomingCallMarker"), QStringLiteral("LblOznakaDolaznogPoziva")},
                        {QStringLiteral("CheckIntercomCalls"), QStringLiteral("CheckInternalCalls")}};
    // The caption key need not match the window name: this window is found as DataPort but its
    // title is read as FrmDataPort.
    t.push_back(own("DataPort", "FrmDataPort", "DataPort"));
    t.back().aliases = {{QStringLiteral("LblPeriodOcitavanja"), QStringLiteral("LblPeriod")}};
    t.push_back(own("frmLogin", "frmLogin", "Login"));
    t.push_back(own("FrmParametri", "FrmParametri", "Parametri"));
    t.push_back(own("FrmGovornice", "FrmGovornice", "Govornice"));
    t.push_back(own("FrmLinije", "FrmLinije", "Linije"));
    t.push_back(own("FrmAccountCode", "FrmAccountCode", "AccountCode"));
    // The labels of the name (Text1) and of the code (Text2).
    t.back().aliases = {{QStringLiteral("Lbl1"), QStringLiteral("label1")},
                        {QStringLiteral("Lbl2"), QStringLiteral("label2")}};
    t.push_back(own("FrmLokalSoba", "FrmLokalSoba", "LokalSoba"));
    t.push_back(own("FrmKalendar", "FrmKalendar", "Kalendar"));
    t.push_back(own("FrmSaobracaj", "FrmSaobracaj", "Saobracaj"));
    t.push_back(own("FrmTarifneZone", "FrmTarifneZone", "TarifneZone"));
    t.push_back(own("FrmUpdate", "FrmUpdate", "Update"));
    t.push_back(own("FrmCenovnikGateWay", "FrmCenovnikGateWay", "PriceGateway"));
    t.push_back(own("FrmRetroaktivno", "FrmRetroaktivno", "RetroAktivno"));
    t.push_back(own("FrmTest", "FrmTest", "FrmTest"));
    t.push_back(report("FrmIzvestaj", "FrmIzvestaj", "Izvestaj"));
    t.push_back(report("FrmIzvestajGrupni", "FrmIzvestajGrupni", "IzvestajGrupni"));
    // The chosen group and its amount: the window writes them with messages 167 and 168.
    t.back().data = list({"Label6", "LblUtrosak"});
    t.push_back(report("FrmIzvestajZbirni", "FrmIzvestajZbirni", "ZbirniIzvestaj"));
    t.push_back(report("FrmIzvestajDolazni", "FrmIzvestajDolazni", "Dolazni"));
    t.push_back(report("FrmInterni", "FrmInterni", "Interni Pozivi"));
    t.push_back(report("FrmIntervalBusy", "FrmIntervalBusy", "ExtensionBusy"));
    t.push_back(report("FrmIntervalCOLine", "FrmIntervalCOLine", "CoLineBusy"));
    t.push_back(report("FrmStanje", "FrmStanje", "Stanje"));
    t.push_back(report("FrmNenaplaceno", "FrmNenaplaceno", "Nenaplaceni"));
    t.push_back(report("FrmSmena", "FrmSmena", "Smena"));
    t.push_back(report("FrmNepoznati", "FrmNepoznati", "Nepoznati"));
    t.push_back(report("FrmIgnorisani", "FrmIgnorisani", "Ignorisani"));
    t.push_back(report("FrmMassages", "FrmMassages", "Massages"));
    t.push_back(report("FrmAlarmi", "FrmAlarmi", "Alarmi"));
    t.push_back(own("FrmAlarmPravila", "FrmAlarmPravila", "AlarmPravila"));
    t.push_back(report("FrmExport", "FrmExport", "Export"));
    t.back().data = list({"Label2"}); // the count of the rows to export
    t.push_back(own("FrmEXTOdabir", "FrmEXTOdabir", "EXTOdabir"));
    // The chooser searches its own two sections and Main, not Izvestaj.
    t.push_back(WindowTextSection{QStringLiteral("FrmCOOdabir"),
                                  QStringLiteral("FrmCOOdabir"),
                                  QStringList{QStringLiteral("COOdabir"), QStringLiteral("FrmCOOdabir"), Main},
                                  {}});
    // The choosers' buttons read Command1 to Command4 in the order they are
    // listed: mark all, clear all marks, apply, cancel.
    const QHash<QString, QString> chooserKeys = {{QStringLiteral("CmdSelectAll"), QStringLiteral("Command1")},
                                                 {QStringLiteral("CmdClearAll"), QStringLiteral("Command2")},
                                                 {QStringLiteral("CmdApply"), QStringLiteral("Command3")},
                                                 {QStringLiteral("CmdCancel"), QStringLiteral("Command4")}};
    // The aliases go to the last entry (FrmCOOdabir) and to the one before it (FrmEXTOdabir). This
    // depends on the order of the pushes: an entry added between them would take the aliases
    // instead.
    t.back().aliases = chooserKeys;
    t[t.size() - 2].aliases = chooserKeys;
    t.push_back(own("FrmAbout", "FrmAbout", "About"));
    // An empty caption key leaves the splash window's title unset; only its controls are read.
    t.push_back(own("FrmSplash", "", "Splash"));
    t.push_back(own("PriceListPreview", "PriceListPreview", "PriceListPreview"));
    // The report preview's caption is the report's title (data).
    t.push_back(own("ReportPreview", "", "ReportPreview"));
    // The main window's frames, shown in a window of their own as well.
    t.push_back(WindowTextSection{QStringLiteral("FrameStampaRacuna"),
                                  QString(),
                                  {Main},
                                  {},
                                  {},
                                  {{QStringLiteral("CmdOk"), QStringLiteral("cmdracunok")},
                                   {QStringLiteral("CmdOdustani"), QStringLiteral("cmdcancelracun")},
                                   {QStringLiteral("CmdPogledaj"), QStringLiteral("cmdpogledajracun")}}});
    // With no fixed keys, a frame's children are walked like any window's, so their captions are
    // read from Main by their own names.
    t.push_back(WindowTextSection{QStringLiteral("FrameOperater"), QString(), {Main}, {}});
    t.push_back(WindowTextSection{QStringLiteral("FramePassword"), QString(), {Main}, {}});
    t.push_back(WindowTextSection{QStringLiteral("FrameBrisanjePodataka"), QString(), {Main}, {}});
    t.back().data = list({"Label1", "Label3", "Label4"}); // the counts of the calls to delete
    t.push_back(own("FrmNovaBaza", "FrmNovaBaza", "NovaBaza"));
    t.push_back(own("FormGrafikon", "FormGrafikon", "Grafikon"));
    return t;
}

// Searches the sections in order and returns the first value that is not the Missing default,
// recording the section in foundIn. When no section has the key it returns empty and leaves
// foundIn untouched, so callers check an empty foundIn. Example: Label6 of FrmIzvestajGrupni,
// absent from IzvestajGrupni but present in Izvestaj, gives foundIn "Izvestaj".
QString lookup(const KEAppIni &texts, const QStringList &sections, const QString &key, QString *foundIn)
{
    for (const QString &section : sections) {
        const QString value = texts.GetIniValue(section, key, Missing);
        if (value != Missing) {
            if (foundIn)
                *foundIn = section;
            return value;
        }
    }
    return QString();
}

// Controls whose text is data the window fills (sums, counts, times, paths,
// the platform line), whatever their kind.
bool isDataControl(const QWidget *w)
{
    // Names are matched case-insensitively, and DataTextProperty marks any other widget as data as
    // well.
    static const QStringList names = {
        QStringLiteral("LblVremeIn"),     QStringLiteral("LblVremeOut"),    QStringLiteral("LblVremeInOut"),
        QStringLiteral("LblStatus"),      QStringLiteral("List1"),          QStringLiteral("LblPutanja"),
        QStringLiteral("TxtPathBase"),    QStringLiteral("LblPlatform"),    QStringLiteral("LblVersion"),
        QStringLiteral("LblProductName"), QStringLiteral("LblObavestenje"), QStringLiteral("LblLog"),
        QStringLiteral("LblPregled"),     QStringLiteral("qt_msgbox_label")};
    return w->property(DataTextProperty).toBool() || names.contains(w->objectName(), Qt::CaseInsensitive);
}

// A caption says something in words: "<", ">>", "...", "0.00" or "146"
// are no text to translate.
bool hasWords(const QString &text)
{
    // Any single letter is enough: "Total: 0.00" has words, "0.00" and ">>" do not.
    for (const QChar c : text)
        if (c.isLetter())
            return true;
    return false;
}

// A control's caption key: the captioned kinds by their objectName.
bool isCaptioned(QWidget *w)
{
    // Buttons, group boxes and labels are judged by their caption. Any other named widget is
    // judged by its tooltip, and setCaption then writes the text into that tooltip.
    if (w->objectName().isEmpty() || isDataControl(w))
        return false;
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        return hasWords(b->text());
    if (auto *g = qobject_cast<QGroupBox *>(w))
        return hasWords(g->title());
    // A label showing a pixmap is never a caption, whatever its text.
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->pixmap().isNull() && hasWords(l->text());
    return hasWords(w->toolTip());
}

// Other kinds give an empty string, which textTargets still stores as a valid built-in text.
QString captionOf(const QWidget *w)
{
    if (auto *b = qobject_cast<const QAbstractButton *>(w))
        return b->text();
    if (auto *g = qobject_cast<const QGroupBox *>(w))
        return g->title();
    if (auto *l = qobject_cast<const QLabel *>(w))
        return l->text();
    return QString();
}

// A caption with words that has no name: buttons, group boxes and plain
// caption labels (not a picture, not rich text such as a list).
bool isUnnamedCaption(QWidget *w)
{
    // Unlike isCaptioned, unnamed labels in rich text are excluded, because their whole text would
    // become the key.
    if (w->property(DataTextProperty).toBool())
        return false;
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->pixmap().isNull() && l->textFormat() != Qt::RichText && !Qt::mightBeRichText(l->text()) &&
               hasWords(l->text());
    if (qobject_cast<QAbstractButton *>(w) || qobject_cast<QGroupBox *>(w))
        return hasWords(captionOf(w));
    return false;
}

// The key of a caption without a name: its built-in text on one line
// ("\n" for a line break), trimmed as the file's keys are.  Empty when the
// text cannot be a key of the file.
QString unnamedKey(const QString &text)
{
    // Example: " Save\nchanges " becomes "Save\nchanges" with a literal backslash-n. Text with '='
    // or starting with '[' or ';' cannot be an ini key line, so an empty result makes textTargets
    // skip the control.
    QString key = text.trimmed();
    key.replace(u'\n', QStringLiteral("\\n"));
    if (key.contains(u'=') || key.startsWith(u'[') || key.startsWith(u';'))
        return QString();
    return key;
}

// The window itself gets the text as its title, unless it is a group box. Other controls get it by
// kind, with the tooltip as the fallback.
void setCaption(QWidget *window, QWidget *w, const QString &text)
{
    if (w == window && !qobject_cast<QGroupBox *>(w))
        w->setWindowTitle(text);
    else if (auto *b = qobject_cast<QAbstractButton *>(w))
        b->setText(text);
    else if (auto *g = qobject_cast<QGroupBox *>(w))
        g->setTitle(text);
    else if (auto *l = qobject_cast<QLabel *>(w))
        l->setText(text);
    else
        w->setToolTip(text);
}

// The main window: the menu captions from the menu tree's keys, applied
// as read.  Items without a key (MnuExport, MnuInternalCalls) keep their
// built-in captions.
void applyMenus(QWidget *window, const KEAppIni &texts, QStringList &missing)
{
    // A menu without a textKey is skipped. A key that is not found is recorded as missing but
    // still applied, so its caption becomes empty.
    auto apply = [&](const QString &key, auto setText) {
        if (key.isEmpty())
            return;
        QString found;
        const QString text = lookup(texts, {Main}, key, &found);
        if (found.isEmpty())
            missing << Main + u'/' + key;
        setText(text);
    };
    // A top-level menu may exist as a QMenu (its title is set) or as a QAction; items are found as
    // actions by name, and separators are skipped.
    for (const MenuDef &menu : mainMenuTree()) {
        if (auto *m = window->findChild<QMenu *>(menu.name))
            apply(menu.textKey, [m](const QString &t) { m->setTitle(t); });
        else if (auto *a = window->findChild<QAction *>(menu.name))
            apply(menu.textKey, [a](const QString &t) { a->setText(t); });
        for (const MenuItemDef &item : menu.items) {
            if (item.separator)
                continue;
            if (auto *a = window->findChild<QAction *>(item.name))
                apply(item.textKey, [a](const QString &t) { a->setText(t); });
        }
    }
}

// Matches names case-insensitively, the window itself first and then its descendants in
// findChildren order; the first match wins.
QWidget *findByKey(QWidget *window, const QString &key)
{
    if (window->objectName().compare(key, Qt::CaseInsensitive) == 0)
        return window;
    const QList<QWidget *> all = window->findChildren<QWidget *>();
    for (QWidget *w : all)
        if (w->objectName().compare(key, Qt::CaseInsensitive) == 0)
            return w;
    return nullptr;
}

// Installed on qApp, so it sees the events of every object in the application.
class TextsOnShow final : public QObject
{
public:
    using QObject::QObject;

protected:
    // Only Show events of widgets are handled.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            if (auto *table = qobject_cast<QTableView *>(w))
                keepHeadingWhole(table->horizontalHeader());
            else if (auto *tree = qobject_cast<QTreeView *>(w))
                keepHeadingWhole(tree->header());
            // Windows, and the frames that stand inside the main window.
            if (!w->property(AppliedProperty).toBool() && windowTextSection(w->objectName())) {
                // The mark is set before applying, so a later show skips the window; texts are
                // applied again only by calling applyInterfaceTexts directly.
                w->setProperty(AppliedProperty, true);
                applyInterfaceTexts(w);
            }
        }
        // Always returns the base result, so the Show event is never consumed.
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

const std::vector<WindowTextSection> &windowTextSections()
{
    // Built on the first call and shared afterwards; C++ initialises a function-local static only
    // once.
    static const std::vector<WindowTextSection> table = buildTable();
    return table;
}

const WindowTextSection *windowTextSection(const QString &window)
{
    // Linear search on an exact, case-sensitive window name; nullptr when the window is not
    // listed.
    for (const WindowTextSection &entry : windowTextSections())
        if (entry.window == window)
            return &entry;
    return nullptr;
}

namespace {

// The key of a caption label that has no name of its own but names the
// field it leads to: "Lbl" and the field's name without its kind prefix
// (the label of TxtPozivniZnak reads LblPozivniZnak).
QString buddyKey(const QLabel *label)
{
    // Example: a buddy named TxtPozivniZnak gives LblPozivniZnak. The lookahead strips a prefix
    // only before an uppercase letter, digit or underscore, so a buddy named Textura gives
    // LblTextura.
    const QWidget *buddy = label->buddy();
    if (!buddy || buddy->objectName().isEmpty())
        return QString();
    static const QRegularExpression prefix(
        QStringLiteral("^(Txt|Text|Cmb|Combo|Chk|Check|Opt|Option|Lst|List|Spin|Dtp|Dt|Msk|Mask|Grid)(?=[A-Z0-9_])"));
    QString rest = buddy->objectName();
    rest.remove(prefix);
    return QStringLiteral("Lbl") + rest;
}

// Names the caption labels that lead to a named field, once, so that the
// texts (and the pictures) find them by name like every other control.
void nameBuddyLabels(QWidget *window)
{
    const QList<QLabel *> labels = window->findChildren<QLabel *>();
    for (QLabel *label : labels) {
        // Labels that already have a name, labels inside a nested window and labels without words
        // are left alone.
        if (!label->objectName().isEmpty() || label->window() != window || !hasWords(label->text()))
            continue;
        const QString key = buddyKey(label);
        // The name is given only when no control already has it, so an existing control is never
        // shadowed. Because the name stays, later passes skip the label.
        if (!key.isEmpty() && !findByKey(window, key))
            label->setObjectName(key);
    }
}

} // namespace

bool isDataText(const QWidget *w)
{
    // Data either by kind or name everywhere, or by being listed in its own window's data entry.
    if (isDataControl(w))
        return true;
    const QWidget *window = w->window();
    const WindowTextSection *entry = window ? windowTextSection(window->objectName()) : nullptr;
    return entry && !w->objectName().isEmpty() && entry->data.contains(w->objectName(), Qt::CaseInsensitive);
}

QList<TextTarget> textTargets(QWidget *window)
{
    QList<TextTarget> out;
    const WindowTextSection *entry = windowTextSection(window->objectName());
    if (!entry)
        return out;
    // The caption target comes first; applyInterfaceTexts reads it from FormCaptions.
    if (!entry->captionKey.isEmpty())
        out << TextTarget{entry->captionKey, true};
    if (!entry->keys.isEmpty()) {
        // Fixed keys with no matching control are dropped without notice.
        for (const QString &key : entry->keys)
            if (findByKey(window, key))
                out << TextTarget{key, false};
        return out;
    }
    // Runs before the walk so that newly named labels count as named controls.
    nameBuddyLabels(window);
    const QList<QWidget *> all = window->findChildren<QWidget *>();
    for (QWidget *w : all) {
        // For a frame inside the main window, window->window() is the main window, so the frame's
        // children still pass.
        if (w->window() != window->window())
            continue; // a window of its own reads its own texts
        // Each tab gives a key of the tab widget's name and its index, e.g. "TabMain(2)", which
        // applyInterfaceTexts parses back.
        if (auto *tabs = qobject_cast<QTabWidget *>(w); tabs && !tabs->objectName().isEmpty()) {
            for (int i = 0; i < tabs->count(); ++i)
                out << TextTarget{tabs->objectName() + u'(' + QString::number(i) + u')', false};
            continue;
        }
        // A control found captioned once stays a target: a key the file
        // lacks leaves it empty, and a later pass must still name it.
        const QVariant builtIn = w->property(BuiltInTextProperty);
        const bool named = !w->objectName().isEmpty();
        // The caption test runs only once per control; the stored built-in text keeps it a target
        // after its caption has been set to empty text.
        if (!builtIn.isValid()) {
            // Named controls listed as data in the table entry are excluded, just as the global
            // data controls are.
            const bool captioned = named ? isCaptioned(w) && !entry->data.contains(w->objectName(), Qt::CaseInsensitive)
                                         : isUnnamedCaption(w);
            if (!captioned)
                continue;
            w->setProperty(BuiltInTextProperty, captionOf(w));
        }
        if (named) {
            // An alias sends the control to the file's key, e.g. LblPozivni reads lblpozivniznak;
            // without one, the objectName is the key.
            out << TextTarget{entry->aliases.value(w->objectName(), w->objectName()), false};
        } else {
            // The built-in text is the key, kept for the next pass.
            const QString key = unnamedKey(w->property(BuiltInTextProperty).toString());
            if (!key.isEmpty())
                out << TextTarget{key, false, w};
        }
    }
    return out;
}

QStringList applyInterfaceTexts(QWidget *window)
{
    QStringList missing;
    const WindowTextSection *entry = windowTextSection(window->objectName());
    // Unlisted windows and runs where TextsAvailable is false change nothing and report nothing
    // missing.
    if (!entry || !runContext().TextsAvailable)
        return missing;
    // The file is read anew on each call.
    const KEAppIni texts(AppFolder::file(QStringLiteral("language.ini")));
    // Missing keys are reported under the first section, even though all the entry's sections were
    // searched.
    const QString section = entry->sections.value(0);
    for (const TextTarget &target : textTargets(window)) {
        if (target.windowCaption) {
            // Window titles come only from FormCaptions, never from the section chain.
            const QString caption = texts.GetIniValue(FormCaptions, target.key, QString());
            if (caption.isEmpty())
                missing << FormCaptions + u'/' + target.key;
            // The caption suffix property is appended even when the caption is missing, leaving
            // only the suffix.
            window->setWindowTitle(caption + window->property(CaptionSuffixProperty).toString());
            continue;
        }
        if (target.unnamed) {
            // Unnamed captions are all read from the one UnnamedTextsSection.
            const QString text = texts.GetIniValue(UnnamedTextsSection, target.key, QString());
            if (text.isEmpty())
                missing << UnnamedTextsSection + u'/' + target.key;
            setCaption(window, target.unnamed, text);
            continue;
        }
        QString found;
        const QString text = lookup(texts, entry->sections, target.key, &found);
        if (found.isEmpty())
            missing << section + u'/' + target.key;
        // Example: "Tabs(3)" gives open 4 and mid(5, 7 - 4 - 2 = 1), which is "3". open > 0
        // requires a name before the parenthesis, and an index out of range is skipped.
        const int open = target.key.indexOf(u'(');
        if (open > 0 && target.key.endsWith(u')')) {
            auto *tabs = qobject_cast<QTabWidget *>(findByKey(window, target.key.left(open)));
            const int index = target.key.mid(open + 1, target.key.size() - open - 2).toInt();
            if (tabs && index >= 0 && index < tabs->count())
                tabs->setTabText(index, text);
            continue;
        }
        // A key that names no control may be an alias's file key: the alias is read backwards to
        // find the control by its own name.
        QWidget *w = findByKey(window, target.key);
        for (auto it = entry->aliases.cbegin(); !w && it != entry->aliases.cend(); ++it)
            if (it.value().compare(target.key, Qt::CaseInsensitive) == 0)
                w = findByKey(window, it.key());
        if (w)
            setCaption(window, w, text);
    }
    // Only the main window also gets its menu captions.
    if (window->objectName() == QLatin1String("FrmMain"))
        applyMenus(window, texts, missing);
    // A key can be missed by several controls, so each is reported once.
    missing.removeDuplicates();
    return missing;
}

void installInterfaceTexts()
{
    // The QPointer empties when the filter is destroyed with its qApp parent, so a new application
    // can install a fresh one. Nothing is installed before a QApplication exists.
    static QPointer<TextsOnShow> filter;
    if (filter || !qApp)
        return;
    filter = new TextsOnShow(qApp);
    qApp->installEventFilter(filter);
}

QString shippedLanguageFile(const QString &language)
{
    // Example: "English" gives ":/language/english.ini" in the resources.
    return QStringLiteral(":/language/") + language.toLower() + QStringLiteral(".ini");
}

namespace {

// The shipped report templates follow the interface's language.
void switchTemplates(const QString &language, QStringList *notes)
{
    // A database on a server has no local folder, so the application folder takes the templates
    // instead.
    const QString database = db::CallDatabase::configuredPath();
    const QString databaseFolder =
        db::isServerLocation(database) ? AppFolder::path() : QFileInfo(database).absolutePath();
    const reports::TemplateSwitch done = reports::switchTemplateLanguage(databaseFolder, AppFolder::path(), language);
    // Without notes, the kept and failed template lists are dropped.
    if (!notes)
        return;
    for (const QString &path : done.kept)
        *notes << QStringLiteral("Kept (edited here): ") + path;
    for (const QString &failure : done.failed)
        *notes << QStringLiteral("Not written: ") + failure;
}

} // namespace

int keepLanguageCurrent()
{
    const QString target = AppFolder::file(QStringLiteral("language.ini"));
    QFile installed(target);
    // No installed file means nothing to top up.
    if (!installed.open(QIODevice::ReadOnly))
        return 0;
    // Only the first line is compared, as the heading that identifies a shipped file.
    const QByteArray heading = installed.readLine().trimmed();
    installed.close();
    // Only a file that still carries the heading of a shipped one: a
    // language a site made itself is its own.
    for (const QString &language : {QStringLiteral("english")}) {
        QFile shipped(shippedLanguageFile(language));
        if (!shipped.open(QIODevice::ReadOnly) || shipped.readLine().trimmed() != heading)
            continue;
        const KEAppIni texts(target);
        QString section;
        int added = 0;
        // Section headers change the current section. Lines before any section, comment lines, and
        // lines with no '=' or starting with it are skipped.
        while (!shipped.atEnd()) {
            const QString line = QString::fromUtf8(shipped.readLine()).trimmed();
            if (line.startsWith(u'[') && line.endsWith(u']')) {
                section = line.mid(1, line.size() - 2);
                continue;
            }
            const qsizetype equals = line.indexOf(u'=');
            if (section.isEmpty() || line.startsWith(u';') || equals <= 0)
                continue;
            const QString key = line.left(equals);
            // Only keys the installed file lacks are written, so the site's own edits stay. Each
            // write that succeeds counts toward the result.
            if (texts.GetIniValue(section, key, Missing) == Missing &&
                texts.SetIniValue(section, key, line.mid(equals + 1)))
                ++added;
        }
        // Templates shipped in the other language by an earlier version
        // (never edited here) follow as well.
        switchTemplates(language, nullptr);
        return added;
    }
    // No shipped file with the same heading: the file is left untouched and 0 is returned.
    return 0;
}

bool chooseLanguage(const QString &language, QString *error, QStringList *notes)
{
    const QString target = AppFolder::file(QStringLiteral("language.ini"));
    const QString name = language.trimmed().toLower();
    // Serbian is chosen by removing language.ini rather than copying a file; a file that does not
    // exist counts as success.
    if (name == QLatin1String("serbian") || name == QLatin1String("srpski")) {
        if (QFile::exists(target) && !QFile::remove(target)) {
            if (error)
                *error = QStringLiteral("Cannot remove ") + target;
            return false;
        }
        switchTemplates(QStringLiteral("serbian"), notes);
        return true;
    }
    // Any other name must match a shipped resource file.
    QFile source(shippedLanguageFile(name));
    if (!source.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Unknown language: ") + language + QStringLiteral(" (english or serbian)");
        return false;
    }
    const QByteArray bytes = source.readAll();
    // Creates the application folder in case it does not exist yet.
    QDir().mkpath(AppFolder::path());
    QFile out(target);
    // A short write or a failed flush counts as failure, as does failing to open; Truncate
    // replaces any earlier file.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size() || !out.flush()) {
        if (error)
            *error = QStringLiteral("Cannot write ") + target;
        return false;
    }
    // The templates switch only after the language file has been written.
    switchTemplates(name, notes);
    return true;
}

} // namespace velmora
