/*
 * Sends one alarm mail over SMTP with libcurl. MailSettings::fromSettings() reads the stored mail
 * keys, and problem() checks them. sendMail() checks them again against the actual recipients. It
 * then builds the message with composeMessage() and uploads it through readUpload(), returning
 * whether the server accepted it or else the error text. Header text is flattened to one line and,
 * when not plain ASCII, sent as an RFC 2047 encoded word. Addresses must be bare "a@b" forms and
 * are wrapped in angle brackets.
 */
#include "core/alarms/smtpsender.h"

#include "core/alarms/alarmrule.h"
#include "core/foundation/logs.h"
#include "core/foundation/settingkeys.h"

#include <QUuid>

#include <curl/curl.h>

#include <cstring>
#include <mutex>

namespace velmora::alarms {

namespace {

void initCurl()
{
    static std::once_flag once;
    // curl_global_init must run once before any handle; call_once lets whichever thread calls
    // sendMail first do it.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A header value as RFC 2047 encoded-word when it is not plain ASCII.
QByteArray headerText(const QString &text)
{
    QString flat = text;
    // Line breaks become spaces, so a value can never add a header line of its own.
    flat.replace(u'\r', u' ').replace(u'\n', u' ');
    bool ascii = true;
    for (QChar c : flat)
        if (c.unicode() > 126 || c.unicode() < 32)
            ascii = false;
    if (ascii)
        return flat.toLatin1();
    // The whole value becomes one base64 word: "Cena ž" gives "=?UTF-8?B?", then the base64 of its
    // UTF-8 bytes, then "?=".
    return "=?UTF-8?B?" + flat.toUtf8().toBase64() + "?=";
}

// An address as the envelope wants it: "<a@b>".
QByteArray envelope(const QString &address)
{
    // Blanks are trimmed, so " a@b " becomes "<a@b>".
    return '<' + address.trimmed().toUtf8() + '>';
}

// The message being uploaded and how far libcurl has read into it.
struct Upload
{
    QByteArray data;
    qsizetype offset = 0;
};

// libcurl's read callback copies at most size * count bytes from the offset on; returning 0 at the
// end tells libcurl the message is complete.
size_t readUpload(char *buffer, size_t size, size_t count, void *user)
{
    auto *up = static_cast<Upload *>(user);
    const size_t room = size * count;
    const size_t left = size_t(up->data.size() - up->offset);
    const size_t n = qMin(room, left);
    std::memcpy(buffer, up->data.constData() + up->offset, n);
    up->offset += qsizetype(n);
    return n;
}

bool plainAddress(const QString &address)
{
    const QString a = address.trimmed();
    // Only a bare address passes: "a@b" does, but "Name <a@b>", "a@b, c@d" and "ab" do not. Each
    // address thus stays a single envelope recipient and header entry.
    if (a.isEmpty() || !a.contains(u'@'))
        return false;
    for (QChar c : a)
        if (c.isSpace() || c == u'<' || c == u'>' || c == u'\r' || c == u'\n' || c == u',')
            return false;
    return true;
}

} // namespace

MailSettings MailSettings::fromSettings()
{
    MailSettings s;
    s.server = keys::mail::Server.text().trimmed();
    s.port = keys::mail::Port.integer();
    // Anything but "smtps", in any letter case and including an empty key, means StartTls.
    s.security = keys::mail::Security.text().trimmed().compare(QStringLiteral("smtps"), Qt::CaseInsensitive) == 0
                     ? Security::Smtps
                     : Security::StartTls;
    s.user = keys::mail::User.text();
    s.password = keys::mail::Password.text();
    s.sender = keys::mail::Sender.text().trimmed();
    // Recipients typed with commas or semicolons become a list through splitList().
    s.recipients = splitList(keys::mail::Recipients.text());
    s.caFile = keys::mail::CaFile.text().trimmed();
    return s;
}

QString MailSettings::problem() const
{
    // Checked in order, and only the first problem is returned; an empty string means the settings
    // can send.
    if (server.isEmpty())
        return MessageOr(640, QStringLiteral("Server za poštu nije podešen."));
    if (port < 1 || port > 65535)
        return MessageOr(641, QStringLiteral("Port servera za poštu nije ispravan."));
    if (!plainAddress(sender))
        return MessageOr(642, QStringLiteral("Adresa pošiljaoca nije ispravna."));
    if (recipients.isEmpty())
        return MessageOr(643, QStringLiteral("Nije upisan nijedan primalac pošte."));
    for (const QString &r : recipients)
        if (!plainAddress(r))
            return MessageOr(644, QStringLiteral("Adresa primaoca nije ispravna: %1")).arg(r);
    return QString();
}

QByteArray composeMessage(const MailSettings &settings, const QStringList &recipients, const QString &subject,
                          const QString &body, const QDateTime &now, const QList<MailAttachment> &attachments)
{
    QByteArray m;
    m += "Date: " + now.toString(Qt::RFC2822Date).toLatin1() + "\r\n";
    m += "From: " + envelope(settings.sender) + "\r\n";
    QList<QByteArray> to;
    for (const QString &r : recipients)
        to << envelope(r);
    m += "To: " + to.join(", ") + "\r\n";
    m += "Subject: " + headerText(subject) + "\r\n";
    // The Message-ID takes its domain from the sender address, after its '@'.
    const QString domain = settings.sender.section(u'@', 1);
    m += "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + '@' +
         domain.toUtf8() + ">\r\n";
    m += "MIME-Version: 1.0\r\n";
    QString text = body;
    // Normalized to LF first, then every line ends in CRLF, so "a\r\nb\nc" and "a\nb\nc" give the
    // same three lines.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QByteArray textPart = "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n";
    for (const QString &line : text.split(u'\n'))
        textPart += line.toUtf8() + "\r\n"; // the library stuffs leading dots
    // Without attachments, the text part's headers continue the top header block, so the message
    // is plain text with no multipart wrapper.
    if (attachments.isEmpty())
        return m + textPart;
    // The boundary is built from a new UUID for each message.
    const QByteArray boundary = "velmora-" + QUuid::createUuid().toString(QUuid::Id128).toLatin1();
    m += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    m += "--" + boundary + "\r\n" + textPart;
    for (const MailAttachment &a : attachments) {
        // A double quote would close the quoted name, so it becomes '_'.
        const QByteArray name = headerText(a.fileName).replace('"', '_');
        m += "--" + boundary + "\r\n";
        m += "Content-Type: " + a.contentType + "; name=\"" + name + "\"\r\n";
        m += "Content-Transfer-Encoding: base64\r\n";
        m += "Content-Disposition: attachment; filename=\"" + name + "\"\r\n\r\n";
        const QByteArray encoded = a.data.toBase64();
        // The base64 data is cut into lines of 76 characters each.
        for (qsizetype i = 0; i < encoded.size(); i += 76)
            m += encoded.mid(i, 76) + "\r\n";
    }
    // The closing boundary carries two trailing dashes.
    m += "--" + boundary + "--\r\n";
    return m;
}

SendResult sendMail(const MailSettings &settings, const QStringList &recipients, const QString &subject,
                    const QString &body, const QList<MailAttachment> &attachments)
{
    SendResult result;
    // The recipients passed in replace the configured list for the check, so an outbox row's own
    // addresses are validated too.
    MailSettings checked = settings;
    checked.recipients = recipients;
    const QString problem = checked.problem();
    if (!problem.isEmpty()) {
        result.error = problem;
        return result;
    }
    initCurl();
    CURL *curl = curl_easy_init();
    if (!curl) {
        result.error = QStringLiteral("curl_easy_init");
        return result;
    }
    // smtps starts with TLS at once; with smtp, CURLUSESSL_ALL makes libcurl require STARTTLS and
    // fail rather than send unencrypted.
    const QByteArray scheme = settings.security == MailSettings::Security::Smtps ? "smtps://" : "smtp://";
    const QByteArray url = scheme + settings.server.toUtf8() + ':' + QByteArray::number(settings.port);
    const QByteArray user = settings.user.toUtf8();
    const QByteArray password = settings.password.toUtf8();
    const QByteArray from = envelope(settings.sender);
    const QByteArray caFile = settings.caFile.toUtf8();
    QList<QByteArray> to;
    // curl_slist_append copies each string; the list is freed after the transfer.
    curl_slist *rcpt = nullptr;
    for (const QString &r : recipients) {
        to << envelope(r);
        rcpt = curl_slist_append(rcpt, to.last().constData());
    }
    // The upload lives in this frame until curl_easy_perform returns, which covers every read
    // libcurl makes.
    Upload upload{composeMessage(settings, recipients, subject, body, QDateTime::currentDateTime(), attachments),
                  0};
    char errorBuffer[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    // Both the peer certificate and the host name are verified; caFile only replaces the CA bundle
    // used for that.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
    // Without a user no login is attempted.
    if (!user.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(settings.connectTimeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(settings.timeoutSeconds));
    // Timeouts are handled without signals, since this runs on the mail worker's thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    // Only smtp and smtps are allowed as protocols.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");

    const CURLcode rc = curl_easy_perform(curl);
    if (rc == CURLE_OK) {
        result.sent = true;
    } else {
        // The error buffer's detailed text is preferred; libcurl's generic text for the code is
        // the fallback.
        QString text = QString::fromUtf8(errorBuffer);
        if (text.isEmpty())
            text = QString::fromUtf8(curl_easy_strerror(rc));
        // The library never repeats the password, but make sure of it.
        if (!settings.password.isEmpty())
            text.replace(settings.password, QStringLiteral("***"));
        result.error = text;
    }
    // Freed on success and failure alike, after the transfer is over.
    curl_slist_free_all(rcpt);
    curl_easy_cleanup(curl);
    return result;
}

} // namespace velmora::alarms
