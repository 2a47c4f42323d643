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
// being asked: the file may only be on a share that is not mounted.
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
};

} // namespace velmora
