/*
 * Renders Mustache templates kept in the program's resources, and reads form-encoded text into a
 * QUrlQuery.
 */
#include "web/webtemplate.h"

#include "web/webreply.h"

#include <QFile>
#include <QHash>
#include <QMutex>

#include <mustache.hpp>

namespace velmora::web {

namespace mu = kainjow::mustache;

namespace {

mu::data toData(const QVariant &value)
{
    // Maps and lists convert recursively; numbers, dates and other values become their toString
    // text.
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        mu::data object{mu::data::type::object};
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            object.set(it.key().toStdString(), toData(it.value()));
        return object;
    }
    case QMetaType::QVariantList: {
        mu::data list{mu::data::type::list};
        for (const QVariant &item : value.toList())
            list.push_back(toData(item));
        return list;
    }
    case QMetaType::Bool:
        return value.toBool() ? mu::data{mu::data::type::bool_true} : mu::data{mu::data::type::bool_false};
    default:
        return mu::data{value.toString().toStdString()};
    }
}

} // namespace

QString renderPage(const QString &name, const QVariantMap &values)
{
    static QMutex mutex;
    // Template text is cached by name under the mutex. The copy is taken inside the lock, then
    // parsed outside it on every call.
    static QHash<QString, std::string> cache;
    std::string text;
    {
        QMutexLocker lock(&mutex);
        auto it = cache.find(name);
        if (it == cache.end()) {
            QFile file(QStringLiteral(":/web/") + name);
            if (!file.open(QIODevice::ReadOnly))
                throw std::runtime_error("missing web template " + name.toStdString());
            it = cache.insert(name, file.readAll().toStdString());
        }
        text = *it;
    }
    mu::mustache page(text);
    // A broken template throws with the parser's message.
    if (!page.is_valid())
        throw std::runtime_error(page.error_message());
    const std::string html = page.render(toData(values));
    return QString::fromStdString(html);
}

QUrlQuery formQuery(const QByteArray &encoded)
{
    // In form encoding '+' stands for a space, but QUrlQuery keeps it literal, so it becomes %20
    // first: "a+b%2B" decodes to "a b+".
    QByteArray text = encoded;
    text.replace('+', "%20");
    return QUrlQuery(QString::fromLatin1(text));
}

} // namespace velmora::web
