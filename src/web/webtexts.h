#pragma once

#include <QHash>
#include <QString>
#include <QVariantMap>

namespace velmora::web {

// The words of the web pages: numbered interface messages 700 and on, read
// once when the server is made (in the installation's language; the
// built-in Serbian without interface texts).  Pages name them by key.
class WebTexts final
{
public:
    // Reads every text now.
    static WebTexts load();

    // The text of a key; the key itself for an unknown one.
    QString text(const QString &key) const { return m_texts.value(key, key); }
    const QHash<QString, QString> &all() const { return m_texts; }
    // Every text by key, for a template's "t" object.
    QVariantMap map() const
    {
        QVariantMap texts;
        for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it)
            texts.insert(it.key(), it.value());
        return texts;
    }

    // The keys with their numbers and built-in wording (for the tests).
    struct Entry
    {
        const char *key;
        qint16 number;
        const char *serbian;
    };
    static const QList<Entry> &entries();

private:
    QHash<QString, QString> m_texts;
};

} // namespace velmora::web
