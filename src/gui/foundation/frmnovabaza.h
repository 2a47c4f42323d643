#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;

namespace velmora {

// Start-up found no database file at the configured path.  The user
// creates a new empty database there (`CmdNovaBaza`), chooses another,
// existing file that becomes `lokacija` (`CmdIzaberi`), or quits
// (`CmdIzlaz`, also the dialog's close button).  Nothing is made without
// being asked: the file may only be on a share that is not mounted.  When
// the settings hold the key of a database, a new one replaces that key only
// after a second question (No is the default); the old key stays in a
// dated line of the settings.
class FrmNovaBaza final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmNovaBaza)

public:
    enum class Choice { Quit, Created, Chosen };

    explicit FrmNovaBaza(const QString &path, QWidget *parent = nullptr);

    // How "choose" asks for the file: a file dialog unless set.  An empty
    // answer leaves the dialog open.
    void setFileChooser(std::function<QString()> chooser) { m_chooser = std::move(chooser); }
    // How the question before a key is replaced is asked: a message box
    // unless set.  True = go on.
    void setQuestionAsker(std::function<bool(const QString &)> ask) { m_ask = std::move(ask); }

    Choice choice() const { return m_choice; }
    // The database start-up opens now.
    QString path() const { return m_path; }

    // Shows the dialog modally and returns what the user did.
    static Choice ask(const QString &path, QWidget *parent = nullptr);

private:
    void createDatabase();
    void chooseFile();
    QString chooseWithDialog();

    QString m_path;
    Choice m_choice = Choice::Quit;
    std::function<QString()> m_chooser;
    std::function<bool(const QString &)> m_ask;
};

} // namespace velmora
