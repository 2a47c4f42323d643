#pragma once

#include <QFont>
#include <QMessageBox>
#include <QString>

class QLabel;
class QWidget;

namespace velmora {

// Text from outside the program (the exchange, the database, the settings
// and interface-text files) is shown as it stands.  Qt would take a record
// marker such as "<I>" for an italic tag, drop it and collapse the blanks
// that line the columns up; these helpers keep such text plain.

// The label shows its text verbatim; with columns, in a fixed-pitch font.
void makePlain(QLabel *label, bool columns = false);
// A fixed-pitch font of the same size as `base`, for text whose columns are
// counted.
QFont columnFont(const QFont &base);
// A tool tip that shows `text` verbatim, blanks included.
QString plainToolTip(const QString &text);
// Message boxes whose text is shown verbatim.
void showPlainMessage(QWidget *parent, const QString &caption, const QString &text,
                      QMessageBox::Icon icon = QMessageBox::Information);
// defaultNo: Enter answers No (a question before money moves).  The
// buttons read "Da" and "Ne" from the interface texts.
bool askPlainQuestion(QWidget *parent, const QString &caption, const QString &question, bool defaultNo = false,
                      QMessageBox::Icon icon = QMessageBox::Question);
// The same under the program's name.
void showProgramMessage(QWidget *parent, const QString &text, QMessageBox::Icon icon = QMessageBox::Information);
bool askProgramQuestion(QWidget *parent, const QString &question, bool defaultNo = false,
                        QMessageBox::Icon icon = QMessageBox::Question);

} // namespace velmora
