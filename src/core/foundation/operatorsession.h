#pragma once

#include <QObject>
#include <QString>

namespace velmora {

// The operator at the desk and the rights level that enables menus.  The
// application owns the one of a run; the main window follows changed()
// instead of asking.
class OperatorSession final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OperatorSession)

public:
    explicit OperatorSession(QObject *parent = nullptr) : QObject(parent) {}

    QString name() const { return m_name; }
    int rights() const { return m_rights; }
    bool loggedIn() const { return !m_name.isEmpty(); }

    // Emits changed() when either value differs.
    void set(const QString &name, int rights);
    void setName(const QString &name) { set(name, m_rights); }
    void setRights(int rights) { set(m_name, rights); }

signals:
    void changed();

private:
    QString m_name;
    int m_rights = 1;
};

} // namespace velmora
