/*
 * Turns an exception or plain words into a Failure, where a database error also carries its code
 * and any other fault keeps number 0. The three FailurePlace factories record how a failed step is
 * to be reported, and reportFailure picks the reporting call from the place's kind.
 */
#include "gui/foundation/failure.h"

#include "core/db/database.h"
#include "core/foundation/errors.h"
#include "core/foundation/logs.h"
#include "gui/desk/desktexts.h"
#include "gui/foundation/plaintext.h"

#include <utility>

namespace velmora {

Failure::Failure(const std::exception &error) : description(QString::fromUtf8(error.what()))
{
    // Only a db::DbError carries a number; any other exception keeps the default 0.
    if (const auto *dbError = dynamic_cast<const db::DbError *>(&error))
        number = dbError->code();
}

Failure::Failure(const QString &description) : description(description) {}

FailurePlace::FailurePlace(Kind kind, QString label, QString text, QWidget *window)
    : m_kind(kind), m_label(std::move(label)), m_text(std::move(text)), m_window(window)
{
}

FailurePlace FailurePlace::routine(const QString &window, const QString &routine)
{
    return {Kind::Routine, window, routine};
}

FailurePlace FailurePlace::message(const QString &text, const QString &caption)
{
    return {Kind::Message, caption, text};
}

FailurePlace FailurePlace::report(QWidget *window)
{
    // A report place keeps a fixed log label and no text; a null window skips the warning box.
    return {Kind::Report, QStringLiteral("ReportEngine"), QString(), window};
}

void reportFailure(const FailurePlace &where, const Failure &error)
{
    switch (where.m_kind) {
    case FailurePlace::Kind::Routine:
        ReportError(where.m_label, where.m_text, error.number, error.description);
        break;
    case FailurePlace::Kind::Message:
        // Both at once, so a description holding "%1" stays as it is.
        ShowMessage(where.m_text.arg(QString::number(error.number), error.description),
                    where.m_label.isEmpty() ? messageCaption() : where.m_label);
        break;
    case FailurePlace::Kind::Report:
        // The log entry is written whether or not a window was given.
        UpisiGresku(where.m_label, error.description);
        if (where.m_window)
            showProgramMessage(where.m_window, error.description, QMessageBox::Warning);
        break;
    }
}

} // namespace velmora
