#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

class QWidget;

namespace velmora {

// The interface texts of language.ini, applied by objectName.  One table
// names, for every window of the program, its key in "FormCaptions" and the
// sections its controls read, in the order they are tried: the window's own
// section first, then the sections it borrows from (the report windows
// share "Izvestaj", several windows borrow a few keys of "Main").
struct WindowTextSection
{
    QString window;       // the window's objectName
    QString captionKey;   // key in "FormCaptions"; empty: the caption is not translated
    QStringList sections; // own section first
    // Controls named here are captioned with these keys; with no list the
    // window's own captioned controls are (buttons, check boxes, group
    // boxes, tab pages, caption labels and tips).
    QStringList keys;
    // Controls of the window whose text is data, not a caption.
    QStringList data = {};
    // Controls whose key differs from their objectName (objectName -> key).
    QHash<QString, QString> aliases = {};
};

const std::vector<WindowTextSection> &windowTextSections();
// The entry of a window, or nullptr when it has none.
const WindowTextSection *windowTextSection(const QString &window);

// Set to true on a named control whose text is data (a sum, a record, a
// name): the texts never replace it.
inline constexpr const char *DataTextProperty = "velmoraDataText";

// True for a control whose text is data: marked so, named as data in the
// window's entry, or one of the data names every window shares.
bool isDataText(const QWidget *w);

// A window's text that follows its caption whatever language it reads
// (the earlier-data mark of the report windows).
inline constexpr const char *CaptionSuffixProperty = "velmoraCaptionSuffix";

// One caption of a window: where it goes and what it reads.
struct TextTarget
{
    QString key; // control key in the window's section, or the window's FormCaptions key
    bool windowCaption = false;
    // A caption without a name (a heading, a hint, a field's unit): keyed
    // by its built-in text in the shared section "Texts".
    QWidget *unnamed = nullptr;
};

// The section of the captions that have no name of their own.
inline const QString UnnamedTextsSection = QStringLiteral("Texts");

// The captioned controls of a window that the texts replace, by their keys.
QList<TextTarget> textTargets(QWidget *window);

// Applies language.ini to the window and its controls when interface texts
// are available: caption = FormCaptions/<window key>, each control's caption
// or tip = its key, read with an empty default from the first of the
// window's sections that has it and applied as read.  Returns the keys the
// file lacks ("Section/Key"), empty when nothing is missing.
QStringList applyInterfaceTexts(QWidget *window);

// Applies the texts to every window of the table as it is first shown, so
// that each window reads them when it loads.  Call once after the
// QApplication exists.
void installInterfaceTexts();

// The shipped English interface (a resource); --language english writes it
// as the application folder's language.ini.
QString shippedLanguageFile(const QString &language);
// An installation keeps the language file it was given when it chose its
// language.  A later version's texts that the file lacks are added to it
// (what it has, edited or not, stays), and report templates an earlier
// version shipped in the other language (never edited here) are replaced,
// so that an English desk never shows the built-in Serbian of a newer
// window, message or template.  Only a file that still begins as a shipped
// one is followed.  Returns the texts added.
int keepLanguageCurrent();
// Installs the named interface: "english" writes language.ini into the
// application folder, "serbian" removes it (the built-in texts), and the
// report templates of that language take the place of the shipped ones; a
// template edited at this installation stays, and `notes` names it.  False
// with a reason when the language is unknown or the file cannot be written.
bool chooseLanguage(const QString &language, QString *error, QStringList *notes = nullptr);

} // namespace velmora
