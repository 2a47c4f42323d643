#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmora {

class KEAppIni;

// One item of the sample line: a run of characters between item separators.
struct ProposalItem
{
    int start = 0;  // 1-based, inclusive
    int end = 0;
    QString text;
};

// A place and picture at which the sample holds a believable date.
struct DateCandidate
{
    int start = 0;
    int end = 0;
    QString format;     // picture with the candidate's separator
    QString separator;
    QString text;       // the date text as printed
    QDate date;
    qint64 ageDays = 0; // today - date; negative for a future date
};

// Columns proposed for one field of the layout.
struct ColumnSpan
{
    int first = 0;
    int last = 0;
};

// What PretpostaviParametre found in a sample line; the layout dialog shows
// it and, when several dates qualify, asks which one is right.
struct LayoutProposal
{
    QList<ProposalItem> items;  // at most 11
    bool stopped = false;       // past column 250 or the layout is already set
    QList<DateCandidate> dateCandidates;  // at most 10
    int proposedCandidate = 0;  // 1-based choice to offer; 0 without candidates
    std::optional<ColumnSpan> Vreme, CO, Lokal, Broj, Trajanje;
};

// Proposes layout positions from a sample record: splits it into items at
// "Centrala"/"SeparatorPodataka", and, for a layout never saved, searches the
// "Wizard" patterns of the settings (dates tried against `dateFormats`, whose
// separator is `currentSeparator`).  Reads settings(); writes nothing.
LayoutProposal PretpostaviParametre(const QString &sample, const QStringList &dateFormats,
                                    const QString &currentSeparator, const QDate &today = QDate::currentDate());

// The question asked when several dates qualify: title and prompt.
QString dateChoiceTitle(const QDate &today = QDate::currentDate());
QString dateChoicePrompt(const LayoutProposal &proposal);
// The 1-based candidate an answer names, or 0 (cancel, 0, text, out of range).
int parseDateChoice(const QString &answer, int candidateCount);

// Number of characters a wildcard pattern stands for ("[list]" is one).
int patternWidth(const QString &pattern);

// Writes the "Wizard" patterns that suit the PANASONIC default layout into a
// new installation's settings; keys that already hold a value are kept.
void writeDefaultLayoutSettings(KEAppIni &ini);

} // namespace velmora
