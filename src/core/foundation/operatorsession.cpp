/*
 * Holds the operator's name and rights; set() emits changed() only when either value changes.
 */
#include "operatorsession.h"

namespace velmora {

void OperatorSession::set(const QString &name, int rights)
{
    if (name == m_name && rights == m_rights)
        return;
    m_name = name;
    m_rights = rights;
    emit changed();
}

} // namespace velmora
