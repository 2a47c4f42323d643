/*
 * Checks line-edit text against a FieldRule's kind. setFieldKind caps the field's length for
 * text-like kinds, turns '.' and ',' into the decimal separator for Money and Decimal, and
 * attaches a FieldValidator. The validator refuses characters the kind never takes while typing
 * and leaves text Intermediate until it reads. Before a save, the same readable test finds the
 * first reachable field in a scope that fails; the message names it from its rule, its buddy label
 * or its objectName, is shown, and the field takes the focus.
 */
#include "gui/foundation/fieldkind.h"

#include "core/foundation/dates.h"
#include "core/foundation/errors.h"
#include "core/foundation/logs.h"
#include "core/foundation/runcontext.h"
#include "core/tariff/calendar.h"
#include "gui/desk/desktexts.h"

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStackedWidget>

#include <algorithm>

namespace velmora {

namespace {

bool isDigit(QChar c)
{
    // Only the ASCII digits 0 to 9 count, not every Unicode digit that QChar::isDigit accepts.
    return c >= u'0' && c <= u'9';
}

// A whole number with an optional sign, blanks around it.
std::optional<qint64> wholeOf(const QString &text)
{
    const QString t = text.trimmed();
    const qsizetype start = t.startsWith(u'-') || t.startsWith(u'+') ? 1 : 0;
    // A lone sign, an empty text or more than 15 digits gives no value; 15 digits stay well inside
    // qint64. Example: " -42 " trims to "-42", start is 1, there are two digits, and the value is
    // -42.
    if (t.size() == start || t.size() - start > 15)
        return std::nullopt;
    for (qsizetype i = start; i < t.size(); ++i) {
        if (!isDigit(t.at(i)))
            return std::nullopt;
    }
    return t.toLongLong();
}

// A character an e-mail address never holds (blanks, the list separators
// and what would end the address in a header).
bool outsideAddress(QChar c)
{
    return c.isSpace() || c == u',' || c == u';' || c == u'<' || c == u'>' || c == u'"' || c == u'(' || c == u')' ||
           c == u'\\' || c.unicode() < 32;
}

// "name@domain": one "@" with text on both sides, and a dot-free end is
// allowed (a site's own mail host).
bool mailAddress(const QString &text)
{
    const qsizetype at = text.indexOf(u'@');
    // at > 0 needs text before the '@', at < size - 1 needs text after it, and a search from at +
    // 1 must find no second '@'. Example: "a@b" has at 1 and size 3 and passes; "a@", "@b" and
    // "a@b@c" fail.
    return at > 0 && at < text.size() - 1 && text.indexOf(u'@', at + 1) < 0 &&
           std::none_of(text.begin(), text.end(), outsideAddress);
}

bool hostCharacter(QChar c)
{
    return (c.isLetterOrNumber() && !c.isSpace()) || c == u'.' || c == u'-' || c == u':' || c == u'[' || c == u']';
}

bool inRange(const FieldRule &rule, qint64 v)
{
    // A maximum of 0 means no upper bound. Example: minimum 1 with maximum 0 takes 1 and 99999 but
    // not 0.
    return v >= rule.minimum && (rule.maximum == 0 || v <= rule.maximum);
}

// True when the kind reads the text as it stands.
bool readable(const FieldRule &rule, const QString &text)
{
    // Blank text of any kind but Text reads only when the rule is optional; Text reads even when
    // blank.
    if (text.trimmed().isEmpty() && rule.kind != FieldKind::Text)
        return rule.optional;
    switch (rule.kind) {
    case FieldKind::Money:
    case FieldKind::Decimal: {
        const std::optional<Money> m = Money::parseField(text);
        return m && (rule.negative || *m >= Money());
    }
    case FieldKind::WholeNumber:
    case FieldKind::ColumnPosition: {
        const std::optional<qint64> v = wholeOf(text);
        return v && inRange(rule, *v);
    }
    case FieldKind::ClockTime:
        return clockTimeOfDay(text).has_value();
    case FieldKind::Date:
        return IsValidTextDate(text.trimmed());
    case FieldKind::PhonePrefix: {
        const QString t = text.trimmed();
        return std::all_of(t.begin(), t.end(), isDigit) && (rule.width == 0 || t.size() <= rule.width);
    }
    case FieldKind::PrefixList: {
        const auto listChar = [](QChar c) { return c.isDigit() || c == u',' || c == u';' || c == u' '; };
        // Unlike the other kinds, the text is not trimmed and QChar::isDigit is used, so the width
        // also counts blanks.
        return std::all_of(text.begin(), text.end(), listChar) && (rule.width == 0 || text.size() <= rule.width);
    }
    case FieldKind::HostName: {
        const QString t = text.trimmed();
        return std::all_of(t.begin(), t.end(), hostCharacter) && (rule.width == 0 || t.size() <= rule.width);
    }
    case FieldKind::MailAddress:
        return mailAddress(text.trimmed()) && (rule.width == 0 || text.trimmed().size() <= rule.width);
    case FieldKind::MailAddresses: {
        static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
        // Commas, semicolons and whitespace split the list, and empty pieces are dropped. Example:
        // ", ;" is not blank yet gives no items, so it reads only when the rule is optional.
        const QStringList items = text.split(separators, Qt::SkipEmptyParts);
        return (rule.optional || !items.isEmpty()) && std::all_of(items.begin(), items.end(), mailAddress) &&
               (rule.width == 0 || text.size() <= rule.width);
    }
    case FieldKind::Text:
        // The width limits typing (maxLength); a longer text can only be one
        // stored before, which is kept whole rather than cut.
        return true;
    }
    return false;
}

// Characters a kind may hold while it is typed.
bool allowedWhileTyping(const FieldRule &rule, QChar c)
{
    // A plain space is allowed for every kind so blanks can be typed; readable decides whether
    // they may stand.
    switch (rule.kind) {
    case FieldKind::Money:
    case FieldKind::Decimal:
        return isDigit(c) || c == u'.' || c == u',' || c == u'+' || c == u' ' || (rule.negative && c == u'-');
    case FieldKind::WholeNumber:
    case FieldKind::ColumnPosition:
        // A minus can be typed only when the range reaches below zero; a '+' cannot be typed,
        // although wholeOf reads one.
        return isDigit(c) || c == u' ' || (rule.minimum < 0 && c == u'-');
    case FieldKind::ClockTime:
        return isDigit(c) || c == u':' || c == u' ';
    case FieldKind::Date:
        return isDigit(c) || c == u'.' || c == u' ';
    case FieldKind::PhonePrefix:
        return isDigit(c) || c == u' ';
    case FieldKind::PrefixList:
        return isDigit(c) || c == u' ' || c == u',' || c == u';';
    case FieldKind::HostName:
        return hostCharacter(c) || c == u' ';
    case FieldKind::MailAddress:
        // outsideAddress counts a space as outside, so the space is let back in here;
        // MailAddresses also lets in its two separators.
        return !outsideAddress(c) || c == u' ';
    case FieldKind::MailAddresses:
        return !outsideAddress(c) || c == u' ' || c == u',' || c == u';';
    case FieldKind::Text:
        return true;
    }
    return false;
}

// A field the user can reach in `scope`: neither it nor a frame around it is
// hidden; a page of a tab widget counts as shown (its tab can be chosen).
bool reachable(const QWidget *edit, const QWidget *scope)
{
    for (const QWidget *w = edit; w && w != scope; w = w->parentWidget()) {
        // A hidden widget on the way up makes the field unreachable unless its parent is a
        // QStackedWidget, whose pages other than the current one are hidden but can be brought
        // forward. Example: a field on a QTabWidget's second tab passes, while one in a hidden
        // group box does not.
        if (w->isHidden() && !qobject_cast<const QStackedWidget *>(w->parentWidget()))
            return false;
    }
    return edit->isEnabledTo(scope);
}

// "%1", "%2" of a range message: the least and the most value.
QString withRange(const QString &text, const FieldRule &rule)
{
    // The two arg calls run one after the other. Example: minimum 1 with maximum 0 turns "%1-%2"
    // into "1-...".
    return text.arg(rule.minimum).arg(rule.maximum == 0 ? QStringLiteral("...") : QString::number(rule.maximum));
}

} // namespace

FieldValidator::FieldValidator(FieldRule rule, QObject *parent) : QValidator(parent), m_rule(std::move(rule)) {}

// Characters the kind never takes make the input Invalid, so they are refused. Otherwise the input
// is Acceptable only when readable; Intermediate keeps an unfinished value in the field.
QValidator::State FieldValidator::validate(QString &input, int &) const
{
    // The width is the field's maxLength; here only the characters count.
    for (const QChar c : input) {
        if (!allowedWhileTyping(m_rule, c))
            return Invalid;
    }
    return readable(m_rule, input) ? Acceptable : Intermediate;
}

void typeDecimalSeparator(QLineEdit *edit)
{
    // Only textEdited, the user's own typing, is rewritten. The setText below emits no textEdited,
    // so the handler does not run again, and the cursor is put back because setText moves it.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
        const QString separator = runContext().DecimalSeparator;
        QString changed = text;
        changed.replace(u'.', separator).replace(u',', separator);
        if (changed != text) {
            const int cursor = edit->cursorPosition();
            edit->setText(changed);
            edit->setCursorPosition(cursor);
        }
    });
}

void setFieldKind(QLineEdit *edit, FieldRule rule)
{
    // Number, time and date kinds get no maxLength, and their width is not used anywhere here.
    if (rule.width > 0 && rule.kind != FieldKind::Money && rule.kind != FieldKind::Decimal &&
        rule.kind != FieldKind::WholeNumber && rule.kind != FieldKind::ColumnPosition &&
        rule.kind != FieldKind::ClockTime && rule.kind != FieldKind::Date) {
        // The editors' showText reads the limit back to show a longer
        // stored text whole.
        edit->setProperty("inputLimit", rule.width);
        edit->setMaxLength(rule.width);
    }
    if (rule.kind == FieldKind::Money || rule.kind == FieldKind::Decimal) {
        typeDecimalSeparator(edit);
    }
    edit->setValidator(new FieldValidator(std::move(rule), edit));
}

const FieldRule *fieldRule(const QLineEdit *edit)
{
    // A field without a FieldValidator has no rule, and both fieldProblem and windowFieldProblem
    // pass it by.
    const auto *validator = qobject_cast<const FieldValidator *>(edit->validator());
    return validator ? &validator->rule() : nullptr;
}

QString plainCaption(QString caption)
{
    caption.remove(u'&');
    // Example: "&Price :" loses the '&', trims to "Price :", drops the ':' and trims again to
    // "Price".
    caption = caption.trimmed();
    if (caption.endsWith(u':'))
        caption.chop(1);
    return caption.trimmed();
}

QString fieldName(const QLineEdit *edit)
{
    const FieldRule *rule = fieldRule(edit);
    if (rule && rule->describe)
        return rule->describe();
    if (QWidget *window = edit->window()) {
        // The labels are searched in the whole window the field belongs to, not only in a scope
        // passed to windowFieldProblem.
        for (const QLabel *label : window->findChildren<QLabel *>()) {
            if (label->buddy() == edit && !plainCaption(label->text()).isEmpty())
                return plainCaption(label->text());
        }
    }
    return rule && !rule->name.isEmpty() ? rule->name : edit->objectName();
}

QString fieldKindMessage(const QString &name, const FieldRule &rule, const QString &text)
{
    const QString head =
        MessageOr(420, QStringLiteral("Polje")) + QStringLiteral(" \"") + name + QStringLiteral("\": ");
    // This mirrors readable's blank test; from fieldProblem it is reached only when the rule is
    // not optional.
    if (text.trimmed().isEmpty() && rule.kind != FieldKind::Text)
        return head + MessageOr(429, QStringLiteral("polje nije popunjeno"));
    switch (rule.kind) {
    case FieldKind::Money:
        // A Money text that parses but is below zero is told so; any other unreadable text gets
        // the example message.
        if (const std::optional<Money> m = Money::parseField(text); m && *m < Money())
            return head + MessageOr(422, QStringLiteral("iznos ne može biti negativan"));
        return head + MessageOr(421, QStringLiteral("upišite iznos, na primer 12") + runContext().DecimalSeparator +
                                         QStringLiteral("50"));
    case FieldKind::Decimal:
        return head + MessageOr(438, QStringLiteral("upišite broj, na primer 2") + runContext().DecimalSeparator +
                                         QStringLiteral("5"));
    case FieldKind::WholeNumber:
        return head + withRange(MessageOr(423, QStringLiteral("upišite ceo broj od %1 do %2")), rule);
    case FieldKind::ColumnPosition:
        return head + withRange(MessageOr(424, QStringLiteral("upišite poziciju kolone od %1 do %2")), rule);
    case FieldKind::ClockTime:
        return head + MessageOr(425, QStringLiteral("upišite vreme od 00:00 do 24:00 (SS:MM)"));
    case FieldKind::Date:
        return head + MessageOr(426, QStringLiteral("upišite datum kao dd.MM.gggg"));
    case FieldKind::PhonePrefix:
        // The width is checked first, so an over-long text of digits is told its limit rather than
        // the digits-only rule.
        if (rule.width > 0 && text.trimmed().size() > rule.width)
            return head + MessageOr(428, QStringLiteral("najviše %1 znakova")).arg(rule.width);
        return head + MessageOr(427, QStringLiteral("pozivni broj sme da sadrži samo cifre"));
    case FieldKind::PrefixList:
        if (rule.width > 0 && text.size() > rule.width)
            return head + MessageOr(428, QStringLiteral("najviše %1 znakova")).arg(rule.width);
        return head + MessageOr(630, QStringLiteral("pozivni brojevi od cifara, odvojeni zarezom"));
    case FieldKind::HostName:
        return head + MessageOr(683, QStringLiteral("upišite ime ili adresu servera bez razmaka, na primer "
                                                    "smtp.firma.rs"));
    case FieldKind::MailAddress:
        return head + MessageOr(684, QStringLiteral("upišite adresu e-pošte, na primer ime@firma.rs"));
    case FieldKind::MailAddresses:
        return head + MessageOr(685, QStringLiteral("upišite adrese e-pošte odvojene zarezom, na primer "
                                                    "ime@firma.rs, recepcija@firma.rs"));
    case FieldKind::Text:
        return head + MessageOr(428, QStringLiteral("najviše %1 znakova")).arg(rule.width);
    }
    return head;
}

std::optional<QString> fieldProblem(const QLineEdit *edit)
{
    const FieldRule *rule = fieldRule(edit);
    if (!rule || readable(*rule, edit->text()))
        return std::nullopt;
    return fieldKindMessage(fieldName(edit), *rule, edit->text());
}

std::optional<QString> windowFieldProblem(QWidget *scope, QLineEdit **field)
{
    for (QLineEdit *edit : scope->findChildren<QLineEdit *>()) {
        // Fields without a rule or out of reach are skipped; the first failing field ends the
        // search and is the one reported.
        if (!fieldRule(edit) || !reachable(edit, scope))
            continue;
        if (std::optional<QString> problem = fieldProblem(edit)) {
            if (field)
                *field = edit;
            return problem;
        }
    }
    return std::nullopt;
}

bool refuseFieldProblem(QWidget *scope, const std::function<void(const QString &)> &tell)
{
    QLineEdit *field = nullptr;
    const std::optional<QString> problem = windowFieldProblem(scope, &field);
    if (!problem)
        return false;
    if (tell)
        tell(*problem);
    else
        ShowMessage(*problem, messageCaption());
    // Bring the field's tab to the front before it takes the focus.
    for (QWidget *w = field; w && w != scope; w = w->parentWidget()) {
        // Each QStackedWidget between the field and scope switches to the page holding it, inner
        // ones first, so nested tabs all come forward.
        if (auto *pages = qobject_cast<QStackedWidget *>(w->parentWidget()))
            pages->setCurrentWidget(w);
    }
    field->setFocus();
    field->selectAll();
    return true;
}

QString moneyFieldText(Money amount)
{
    // Every ',' is dropped from Money::toString's text before it is shown in a field.
    return amount.toString().remove(u',');
}

std::optional<int> fieldClock(const QLineEdit *edit)
{
    return clockTimeOfDay(edit->text());
}

} // namespace velmora
