#pragma once

#include "core/foundation/money.h"

#include <QString>
#include <QValidator>

#include <functional>
#include <optional>

class QLineEdit;
class QWidget;

namespace velmora {

// What a field holds.  A field given a kind refuses at entry what the kind
// can never hold (its validator) and is checked again when its window
// saves: a text the kind cannot read is refused with a message that names
// the field, and nothing is stored.  No field is ever stored as 0 because
// it could not be read.
enum class FieldKind {
    Money,          // an amount: digits, one "." or "," as the decimal point, up to four decimals
    Decimal,        // a quantity read as Money is (seconds per impulse), 0 or more
    WholeNumber,    // digits, within [minimum, maximum]
    ColumnPosition, // a column of the exchange's record, within [minimum, maximum]
    ClockTime,      // "HH:MM", 00:00 to 24:00
    Date,           // "dd.MM.yyyy"
    PhonePrefix,    // digits only, at most `width`
    PrefixList,     // dialling codes (digits) separated by "," ";" or blanks, at most `width`
    HostName,       // a server's name or address: letters, digits, ".", "-", ":", "[", "]"; no blank
    MailAddress,    // one e-mail address "name@domain", no blank or "<>,;"
    MailAddresses,  // e-mail addresses separated by "," ";" or blanks
    Text,           // any text; typing stops at `width` characters
};

struct FieldRule
{
    FieldKind kind = FieldKind::Text;
    // The field's name in messages when no label is its buddy (a label's
    // caption follows the interface texts, so it is preferred).
    QString name;
    int width = 0;         // Text, PhonePrefix: the most characters; 0: no limit
    qint64 minimum = 0;    // WholeNumber, ColumnPosition
    qint64 maximum = 0;    // WholeNumber, ColumnPosition; 0: no upper limit
    bool negative = false; // Money: a negative amount is allowed
    bool optional = false; // an empty field is accepted (the window stores its "none")
    // The name as the window shows it now, for a field that no single label
    // names ("Ponedeljak Od" from a check box and a column); preferred.
    std::function<QString()> describe = {};

    // The rules by kind.
    static FieldRule money(QString name, bool negativeAllowed = false, bool emptyAllowed = false)
    {
        return {FieldKind::Money, std::move(name), 0, 0, 0, negativeAllowed, emptyAllowed};
    }
    static FieldRule decimal(QString name, bool emptyAllowed = false)
    {
        return {FieldKind::Decimal, std::move(name), 0, 0, 0, false, emptyAllowed};
    }
    static FieldRule whole(QString name, qint64 min, qint64 max, bool emptyAllowed = false)
    {
        return {FieldKind::WholeNumber, std::move(name), 0, min, max, false, emptyAllowed};
    }
    static FieldRule column(QString name, qint64 min, qint64 max)
    {
        return {FieldKind::ColumnPosition, std::move(name), 0, min, max};
    }
    static FieldRule clock(QString name) { return {FieldKind::ClockTime, std::move(name)}; }
    static FieldRule date(QString name) { return {FieldKind::Date, std::move(name)}; }
    static FieldRule prefix(QString name, int width, bool emptyAllowed = false)
    {
        return {FieldKind::PhonePrefix, std::move(name), width, 0, 0, false, emptyAllowed};
    }
    static FieldRule prefixList(QString name, int width, bool emptyAllowed = false)
    {
        return {FieldKind::PrefixList, std::move(name), width, 0, 0, false, emptyAllowed};
    }
    static FieldRule text(QString name, int width) { return {FieldKind::Text, std::move(name), width}; }
    static FieldRule host(QString name, int width, bool emptyAllowed = false)
    {
        return {FieldKind::HostName, std::move(name), width, 0, 0, false, emptyAllowed};
    }
    static FieldRule mailAddress(QString name, int width, bool emptyAllowed = false)
    {
        return {FieldKind::MailAddress, std::move(name), width, 0, 0, false, emptyAllowed};
    }
    static FieldRule mailAddresses(QString name, int width, bool emptyAllowed = false)
    {
        return {FieldKind::MailAddresses, std::move(name), width, 0, 0, false, emptyAllowed};
    }
};

// A caption as a name: without mnemonics and a trailing colon.
QString plainCaption(QString caption);

// The entry side of a kind: Acceptable for a text the kind reads,
// Intermediate while it may still become one, Invalid for a character or
// a length the kind never holds.
class FieldValidator final : public QValidator
{
    Q_OBJECT

public:
    FieldValidator(FieldRule rule, QObject *parent);
    State validate(QString &input, int &pos) const override;
    const FieldRule &rule() const { return m_rule; }

private:
    FieldRule m_rule;
};

// Gives a field its kind: the validator, the width as the most characters
// and, for amounts, "." and "," typed as the run's decimal separator.
void setFieldKind(QLineEdit *edit, FieldRule rule);
// A point or a comma typed into an amount becomes the decimal separator.
void typeDecimalSeparator(QLineEdit *edit);
// The kind a field was given, or nullptr.
const FieldRule *fieldRule(const QLineEdit *edit);
// The field's name as the window shows it: its buddy label's caption,
// else the name of its rule.
QString fieldName(const QLineEdit *edit);

// Why the field's text cannot be stored: a message naming the field; nullopt
// when its kind reads it (or it has none).
std::optional<QString> fieldProblem(const QLineEdit *edit);
// The first field inside `scope` (a window or one of its frames; enabled
// and not hidden in it, tab pages included, in the order of creation) whose text its kind cannot
// read; its message.
std::optional<QString> windowFieldProblem(QWidget *scope, QLineEdit **field = nullptr);
// Checks the fields inside `scope`; on a problem shows its message (through
// `tell` when given, else ShowMessage), puts the focus on the field and
// returns true (the caller stores nothing).
bool refuseFieldProblem(QWidget *scope, const std::function<void(const QString &)> &tell = {});

// The minutes of a clock field (nullopt when its text is no time of day).
std::optional<int> fieldClock(const QLineEdit *edit);

// An amount as an amount field shows it: "#0.00" without grouping, so the
// field reads it back.
QString moneyFieldText(Money amount);

// The message for a field of a kind whose text cannot be stored.
QString fieldKindMessage(const QString &name, const FieldRule &rule, const QString &text);

} // namespace velmora
