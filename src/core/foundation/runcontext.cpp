#include "runcontext.h"

namespace velmora {

namespace {

const RunContext kDefaults;
const RunContext *g_current = &kDefaults;

} // namespace

const RunContext &runContext()
{
    return *g_current;
}

RunContextOwner::RunContextOwner() : m_context(*g_current), m_previous(g_current)
{
    g_current = &m_context;
}

RunContextOwner::~RunContextOwner()
{
    g_current = m_previous;
}

} // namespace velmora
