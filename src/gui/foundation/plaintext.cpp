#include "foundation/plaintext.h"

#include <QFontDatabase>
#include <QLabel>

namespace velmora {

void makePlain(QLabel *label, bool columns)
{
    label->setTextFormat(Qt::PlainText);
    if (columns)
        label->setFont(columnFont(label->font()));
}

QFont columnFont(const QFont &base)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (base.pointSizeF() > 0)
        font.setPointSizeF(base.pointSizeF());
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

QString plainToolTip(const QString &text)
{
    if (text.isEmpty())
        return text;
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

void showPlainMessage(QWidget *parent, const QString &caption, const QString &text, QMessageBox::Icon icon)
{
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool askPlainQuestion(QWidget *parent, const QString &caption, const QString &question, bool defaultNo)
{
    QMessageBox box(QMessageBox::Question, caption, question, QMessageBox::Yes | QMessageBox::No, parent);
    box.setTextFormat(Qt::PlainText);
    if (defaultNo) {
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
    }
    return box.exec() == QMessageBox::Yes;
}

} // namespace velmora
