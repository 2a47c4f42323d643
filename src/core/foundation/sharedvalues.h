#pragma once

#include "foundation/recordbuffer.h"

#include <QChar>
#include <QString>

namespace velmora {

// Values loaded once at start-up and read everywhere during the run.
struct SharedValues
{
    QString DecimalSeparator = QStringLiteral(".");
    QString CurrencySymbol;
    double VatPercent = 20.0;
    bool ServiceMode = false;
    int ServiceSeconds = 1800;
    bool TextsAvailable = false;
    bool ShowErrorBoxes = true;
    bool ReadingInstance = true;
    bool ClientInstance = false;
    QString DatabasePath;
    QString DatabaseFolder;
    QString OrganisationName;
    QString OperatorName;
    int OperatorRights = 1;
    QString IntlPrefix = QStringLiteral("00");
    double PulsePrice = 1.0;
    QChar TimeSep1 = u':';
    QChar TimeSep2 = u'\'';
    QString RecordTerminator = QStringLiteral("\r\n");
    // Text received from the exchange and not yet processed: the readers
    // append, the record pipeline consumes from the front.
    RecordBuffer ReceiveBuffer;
};

SharedValues &shared();

} // namespace velmora
