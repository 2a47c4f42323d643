#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace velmora::alarms {

// Where and how the alarm mail goes.  Always over TLS: STARTTLS (required,
// never given up for plain text) or SMTPS.
struct MailSettings
{
    enum class Security { StartTls, Smtps };

    QString server;
    int port = 587;
    Security security = Security::StartTls;
    QString user;
    QString password; // never logged, never part of an error text
    QString sender;
    QStringList recipients;
    QString caFile;   // a certificate authority of the site's own; empty: the system's
    int connectTimeoutSeconds = 15;
    int timeoutSeconds = 60;

    // From the settings file ("Alarmi").
    static MailSettings fromSettings();
    // Empty when the settings can send; else why not, for the person.
    QString problem() const;
};

struct SendResult
{
    bool sent = false;
    QString error; // the server's or the library's words; no secret in it
};

// A file sent with a message (the monthly report's PDF).
struct MailAttachment
{
    QString fileName;
    QByteArray contentType = "application/octet-stream";
    QByteArray data;
};

// The message as it goes over the wire (headers, a blank line, the text;
// with an attachment a multipart/mixed body), with CRLF line ends and a
// date of `now`.
QByteArray composeMessage(const MailSettings &settings, const QStringList &recipients, const QString &subject,
                          const QString &body, const QDateTime &now, const QList<MailAttachment> &attachments = {});

// Sends one message through libcurl's SMTP client.  Blocks up to the
// timeouts: run it off the window's thread.
SendResult sendMail(const MailSettings &settings, const QStringList &recipients, const QString &subject,
                    const QString &body, const QList<MailAttachment> &attachments = {});

} // namespace velmora::alarms
