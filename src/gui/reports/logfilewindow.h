#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;
class QAbstractItemView;
class QPushButton;

namespace velmora {

class Site;

namespace reports {
class TextFileLines;
}

// A file the record processing writes beside the program, shown read-only
// line by line in a fixed-width font: the numbers without price data
// (FrmNepoznati) or the records set aside (FrmIgnorisani).  A large file
// is indexed a step at a time, so the window answers while it loads.
// "Obrisi" deletes the file.  With column headings the file's lines are
// TAB-separated fields shown as a grid (the unknown numbers); its own
// heading line is hidden.
class LogFileWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LogFileWindow)

public:
    LogFileWindow(const QString &objectName, const QString &caption, const QString &heading, const QString &path,
                  QWidget *parent = nullptr, const QStringList &columns = {});
    ~LogFileWindow() override;

    QAbstractItemView *list() const { return m_list; }
    bool loading() const;
    // Deletes the file and empties the list; nothing happens to a file
    // that is already gone.
    void deleteFile();

signals:
    void fileDeleted();

private:
    void loadStep();

    QString m_path;
    QLabel *m_status = nullptr;
    QAbstractItemView *m_list = nullptr;
    reports::TextFileLines *m_lines = nullptr;
};

// The two windows of the menu, over the files in the site's folder.
LogFileWindow *makeFrmNepoznati(const Site &site, QWidget *parent = nullptr);
LogFileWindow *makeFrmIgnorisani(const Site &site, QWidget *parent = nullptr);

} // namespace velmora
