#pragma once

#include "core/foundation/money.h"

#include <QList>
#include <QMetaObject>
#include <QString>

#include <functional>
#include <optional>

class QObject;

namespace velmora {

class KEAppIni;

// One key of the settings file: where it lives, what a missing or empty
// value means, and how its text is read.  Every key the program uses is
// declared once in settingkeys.h and read and written only through its
// declaration; the kinds below are the reading rules in use.
//
// Reads and writes go to the settings store, settings(); the overloads
// taking a store serve code that writes a store of its own.
struct SettingKey
{
    const char *section;
    const char *key;
    const char *fallback;

    QString sectionName() const { return QString::fromLatin1(section); }
    QString keyName() const { return QString::fromLatin1(key); }
    QString defaultText() const { return QString::fromUtf8(fallback); }

    // The stored text, or the default when the key is missing or empty.
    QString text() const;
    QString text(const KEAppIni &store) const;
    // The stored text with another default: for the few readers the Parts
    // give a default of their own (named at the use).
    QString textOr(const QString &otherDefault) const;
    // True when the key is missing or empty.
    bool isMissing() const;
    // False when the file could not be written.
    bool write(const QString &value) const;
    bool write(const KEAppIni &store, const QString &value) const;
    // Calls slot, in context's thread, each time the key's value in the
    // main settings file changes (see IniChanges), until context is gone.
    // For a reader that keeps what it read instead of reading per use.
    QMetaObject::Connection onChange(const QObject *context, std::function<void()> slot) const;
};

// "1" is on, anything else off.
struct FlagKey : SettingKey
{
    bool on() const;
    bool on(const KEAppIni &store) const;
    bool write(bool value) const;
    using SettingKey::write;
};

// On unless the text is exactly "0".
struct SwitchKey : SettingKey
{
    bool on() const;
};

// The number the text starts with; 0 when it starts with none ("3 s" -> 3).
struct NumberKey : SettingKey
{
    double number() const;
};

// The whole text as a decimal integer; 0 when it is anything else.
struct IntegerKey : SettingKey
{
    int integer() const;
};

// A money amount; nullopt when the text is no amount.
struct MoneyKey : SettingKey
{
    std::optional<Money> money() const;
};

// The exchange's metering-pulse mode: exact "True", "Mixed" or "False"; any
// other text is kept apart so each reader decides what it means.
enum class PulseSetting { False, True, Mixed, Other };
struct PulseModeKey : SettingKey
{
    PulseSetting mode() const;
    bool write(PulseSetting mode) const;
};

// The exchange model: the models the program knows by name, and Other for
// any other text (a reader gives it no model-specific handling).  The text
// is compared in upper case.
enum class ExchangeModel { Panasonic, Philips, Yeastar, Other };
// The known models in the order they are offered for choice.
QList<ExchangeModel> knownExchangeModels();
// The stored name of a known model ("PANASONIC"); empty for Other.
QString exchangeModelName(ExchangeModel model);
// The model a text names, in any letter case; Other when it names none.
ExchangeModel exchangeModelFromText(const QString &text);
struct ExchangeModelKey : SettingKey
{
    ExchangeModel model() const;
    // Writes the model's name; Other leaves the stored text as it is.
    bool write(ExchangeModel model) const;
};

// A file whose default is a name in the application folder.
struct AppFileKey : SettingKey
{
    QString path() const;
};

// A key whose name is made at run time: a member of a KeyFamily.
struct FamilyMember
{
    QString section;
    QString key;
    QString fallback;

    QString text() const;
    QString text(const KEAppIni &store) const;
    bool on() const; // the "1" flag rule
    bool on(const KEAppIni &store) const;
    double number() const;
    bool write(const QString &value) const;
    bool write(const KEAppIni &store, const QString &value) const;
    bool write(bool value) const;
    // Deletes the key from the file; false when the file could not be written.
    bool remove() const;
};

// Keys of one section named by a prefix, a variable part and a suffix: the
// per-line keys "1<line>" and "2<line>", the layout wizard's "<n>Datum".
struct KeyFamily
{
    const char *section;
    const char *prefix;
    const char *suffix;
    const char *fallback;

    FamilyMember member(const QString &part) const;
};

} // namespace velmora
