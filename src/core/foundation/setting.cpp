/*
 * Reads and writes the settings keys declared in setting.h through a KEAppIni store, by default
 * settings(), and turns each key's stored text into the value its kind expects. Every typed reader
 * gets the text from SettingKey::text, so a missing or empty key is first replaced by the declared
 * default and only then interpreted. Exchange model names and their enum values come from one
 * table, used for listing, naming and parsing. FamilyMember does the same reads and writes for a
 * key name built at run time by KeyFamily::member. onChange listens to IniChanges and passes on
 * only the changes that name this key.
 */
#include "core/foundation/setting.h"

#include "core/foundation/appfolder.h"
#include "core/foundation/inichanges.h"
#include "core/foundation/keappini.h"

namespace velmora {

QString SettingKey::text() const
{
    return text(settings());
}

QString SettingKey::text(const KEAppIni &store) const
{
    return store.GetIniValue(sectionName(), keyName(), defaultText());
}

QString SettingKey::textOr(const QString &otherDefault) const
{
    return settings().GetIniValue(sectionName(), keyName(), otherDefault);
}

bool SettingKey::isMissing() const
{
    // The empty default makes a missing key and an empty value both read as empty, so both count
    // as missing.
    return settings().GetIniValue(sectionName(), keyName(), QString()).isEmpty();
}

bool SettingKey::write(const QString &value) const
{
    return write(settings(), value);
}

bool SettingKey::write(const KEAppIni &store, const QString &value) const
{
    return store.SetIniValue(sectionName(), keyName(), value);
}

QMetaObject::Connection SettingKey::onChange(const QObject *context, std::function<void()> slot) const
{
    // The names are copied into QStrings, so the lambda holds its own values and does not refer to
    // this key object.
    const QString mySection = sectionName();
    const QString myKey = keyName();
    return QObject::connect(&settingsChanges(), &IniChanges::changed, context,
                            [mySection, myKey, slot = std::move(slot)](const QString &section, const QString &key) {
                                // The comparison ignores case: a change reported for section
                                // "setup", key "PORT" fires the slot of a key declared as "Setup",
                                // "Port".
                                if (section.compare(mySection, Qt::CaseInsensitive) == 0 &&
                                    key.compare(myKey, Qt::CaseInsensitive) == 0)
                                    slot();
                            });
}

bool FlagKey::on() const
{
    return on(settings());
}

bool FlagKey::on(const KEAppIni &store) const
{
    // Only the exact text "1" is on: "true", " 1" and "01" are off.
    return text(store) == QLatin1String("1");
}

bool FlagKey::write(bool value) const
{
    return SettingKey::write(value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool SwitchKey::on() const
{
    // A missing or empty key reads as its default, so the default decides it; any other text, such
    // as "no", is on.
    return text() != QLatin1String("0");
}

double NumberKey::number() const
{
    return leadingNumber(text());
}

int IntegerKey::integer() const
{
    // toInt gives 0 when the text is no integer, so "0" and unreadable text such as "12abc" both
    // give 0.
    return text().toInt();
}

std::optional<Money> MoneyKey::money() const
{
    return Money::parse(text());
}

PulseSetting PulseModeKey::mode() const
{
    // Exact comparison: "true" in other letter case is not "True".
    const QString t = text();
    if (t == QLatin1String("True"))
        return PulseSetting::True;
    if (t == QLatin1String("Mixed"))
        return PulseSetting::Mixed;
    if (t == QLatin1String("False"))
        return PulseSetting::False;
    return PulseSetting::Other;
}

bool PulseModeKey::write(PulseSetting mode) const
{
    // Other has no stored name, so it is written as "False", the same as False.
    switch (mode) {
    case PulseSetting::True:
        return SettingKey::write(QStringLiteral("True"));
    case PulseSetting::Mixed:
        return SettingKey::write(QStringLiteral("Mixed"));
    case PulseSetting::False:
    case PulseSetting::Other:
        break;
    }
    return SettingKey::write(QStringLiteral("False"));
}

namespace {

// The one table of the known models and their stored names.
struct ExchangeModelName
{
    ExchangeModel model;
    const char *name;
};
// The stored names are upper case, because exchangeModelFromText upper-cases the text before
// comparing; the table order is the order knownExchangeModels returns.
constexpr ExchangeModelName kExchangeModels[] = {
    {ExchangeModel::Panasonic, "PANASONIC"},
    {ExchangeModel::Philips, "PHILIPS"},
    {ExchangeModel::Yeastar, "YEASTAR"},
};

} // namespace

QList<ExchangeModel> knownExchangeModels()
{
    QList<ExchangeModel> models;
    for (const ExchangeModelName &m : kExchangeModels)
        models.append(m.model);
    return models;
}

QString exchangeModelName(ExchangeModel model)
{
    for (const ExchangeModelName &m : kExchangeModels) {
        if (m.model == model)
            return QString::fromLatin1(m.name);
    }
    return QString();
}

ExchangeModel exchangeModelFromText(const QString &text)
{
    // For example "yeastar" becomes "YEASTAR" and matches Yeastar; Other has no entry and is only
    // the fallback.
    const QString upper = text.toUpper();
    for (const ExchangeModelName &m : kExchangeModels) {
        if (upper == QLatin1String(m.name))
            return m.model;
    }
    return ExchangeModel::Other;
}

ExchangeModel ExchangeModelKey::model() const
{
    return exchangeModelFromText(text());
}

bool ExchangeModelKey::write(ExchangeModel model) const
{
    // Reports success without writing anything, so an unknown model name already stored stays as
    // it is.
    if (model == ExchangeModel::Other)
        return true;
    return SettingKey::write(exchangeModelName(model));
}

QString AppFileKey::path() const
{
    // The stored text is used as it stands; only the default is turned into a path, by
    // AppFolder::file.
    return textOr(AppFolder::file(defaultText()));
}

QString FamilyMember::text() const
{
    return text(settings());
}

QString FamilyMember::text(const KEAppIni &store) const
{
    return store.GetIniValue(section, key, fallback);
}

bool FamilyMember::on() const
{
    return on(settings());
}

bool FamilyMember::on(const KEAppIni &store) const
{
    return text(store) == QLatin1String("1");
}

double FamilyMember::number() const
{
    return leadingNumber(text());
}

bool FamilyMember::write(const QString &value) const
{
    return write(settings(), value);
}

bool FamilyMember::write(const KEAppIni &store, const QString &value) const
{
    return store.SetIniValue(section, key, value);
}

bool FamilyMember::write(bool value) const
{
    return write(value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool FamilyMember::remove() const
{
    const KEAppIni &store = settings();
    // The key is deleted from the store's own file, named by AppIniFileName.
    return store.DeleteIniValue(section, key, store.AppIniFileName());
}

FamilyMember KeyFamily::member(const QString &part) const
{
    // Section and prefix are Latin-1 and the fallback UTF-8, as in SettingKey; prefix "1" with
    // part "5" and an empty suffix gives the key "15".
    return {QString::fromLatin1(section), QString::fromLatin1(prefix) + part + QString::fromLatin1(suffix),
            QString::fromUtf8(fallback)};
}

} // namespace velmora
