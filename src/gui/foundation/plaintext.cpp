/*
 * Helpers that show outside text verbatim: labels switched to plain text, an optional fixed-pitch
 * font, tool tips escaped into a pre-formatted paragraph, and message boxes in plain-text format.
 * The program variants only supply the program's name as caption.
 */
#include "gui/foundation/plaintext.h"

#include "core/foundation/errors.h"
#include "core/foundation/logs.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>

namespace velmora {

void makePlain(QLabel *label, bool columns)
{
    label->setTextFormat(Qt::PlainText);
    if (columns)
        label->setFont(columnFont(label->font()));
}

QFont columnFont(const QFont &base)
{
    // A pixel-sized base font reports a point size of -1, so the size is copied only when it is
    // positive.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (base.pointSizeF() > 0)
        font.setPointSizeF(base.pointSizeF());
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

QString plainToolTip(const QString &text)
{
    // An empty tip stays empty, so Qt shows no tool tip rather than an empty paragraph.
    if (text.isEmpty())
        return text;
    // Escaping turns "<I>" into "&lt;I&gt;", and white-space:pre keeps runs of blanks and line
    // breaks as typed.
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

void showPlainMessage(QWidget *parent, const QString &caption, const QString &text, QMessageBox::Icon icon)
{
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool askPlainQuestion(QWidget *parent, const QString &caption, const QString &question, bool defaultNo,
                      QMessageBox::Icon icon)
{
    QMessageBox box(icon, caption, question, QMessageBox::Yes | QMessageBox::No, parent);
    box.setTextFormat(Qt::PlainText);
    // Button texts are interface messages 500 and 501, with "&Da" and "&Ne" as built-in fallbacks.
    box.button(QMessageBox::Yes)->setText(MessageOr(500, QStringLiteral("&Da")));
    box.button(QMessageBox::No)->setText(MessageOr(501, QStringLiteral("&Ne")));
    // defaultNo makes both Enter and Escape answer No; otherwise QMessageBox picks the defaults.
    if (defaultNo) {
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
    }
    // Any answer other than Yes, closing the box included, returns false.
    return box.exec() == QMessageBox::Yes;
}

void showProgramMessage(QWidget *parent, const QString &text, QMessageBox::Icon icon)
{
    showPlainMessage(parent, programName(), text, icon);
}

bool askProgramQuestion(QWidget *parent, const QString &question, bool defaultNo, QMessageBox::Icon icon)
{
    return askPlainQuestion(parent, programName(), question, defaultNo, icon);
}

} // namespace velmora
