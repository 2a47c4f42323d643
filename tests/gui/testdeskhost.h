#pragma once

// A main-window host for the window tests: what the window asks of the
// program is a field or a lambda the test sets.  An unset lambda does
// nothing (and answers "No"); the input is described from the settings.

#include "core/foundation/runcontext.h"
#include "core/foundation/settingkeys.h"
#include "gui/foundation/deskhost.h"

#include <functional>

namespace velmora::test {

struct TestDeskHost final : DeskHost
{
    std::function<InputDescription()> input;
    std::function<void()> shutdown;
    std::function<bool(const QString &)> answer;
    std::function<void(bool)> layoutUnset;
    std::function<void()> login;
    std::function<void()> onActivate;
    std::function<void()> keeper;
    db::Connection *conn = nullptr;
    RecordLayoutState *layout = nullptr;
    OperatorSession *session = nullptr;
    int start = 0;
    const RunContext *run = nullptr; // the test's site's

    InputDescription describeInput() const override
    {
        if (input)
            return input();
        InputDescription in;
        in.comPort = keys::startup::Port.text();
        in.portSettings = keys::startup::PortSettings.text();
        return in;
    }
    void shutDown() override { call(shutdown); }
    bool ask(QWidget *, const QString &question) override { return answer && answer(question); }
    void setLayoutUnset(bool unset) override
    {
        if (layoutUnset)
            layoutUnset(unset);
    }
    void requestLogin(FrmMain &) override { call(login); }
    void activated() override { call(onActivate); }
    void keepHousekeeping() override { call(keeper); }
    db::Connection *connection() override { return conn; }
    RecordLayoutState *layoutState() override { return layout; }
    OperatorSession *operatorSession() override { return session; }
    int serviceStart() const override { return start; }
    const RunContext &context() const override { return *run; }

private:
    static void call(const std::function<void()> &f)
    {
        if (f)
            f();
    }
};

} // namespace velmora::test
