/*
 * Converts between exchange bytes and text with a table-driven Windows-1250 decoder and encoder
 * and a UTF-8 validity test. LineDecoder splits each read at CR or LF and decodes every segment as
 * UTF-8 when that is valid, otherwise in the code page. An incomplete UTF-8 character at the end
 * of a read is carried into the next decode call, and flush gives it up in the code page.
 */
#include "textcodec.h"

#include <QStringDecoder>

#include <array>

namespace velmora {

namespace {

// 0x80..0xFF of Windows-1250.
constexpr std::array<char16_t, 128> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

} // namespace

QString decodeWindows1250(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // ASCII bytes map to the same code point, and every byte from 0x80 up indexes the table at
        // b - 0x80.
        out.append(b < 0x80 ? QChar(b) : QChar(kHigh[b - 0x80]));
    }
    return out;
}

QByteArray encodeWindows1250(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80) {
            out.append(char(u));
            continue;
        }
        char byte = '?';
        // The reverse lookup is a linear scan of the 128 entries, and the first match wins.
        for (size_t i = 0; i < kHigh.size(); ++i) {
            if (kHigh[i] == u) {
                byte = char(0x80 + i);
                break;
            }
        }
        out.append(byte);
    }
    return out;
}

bool isValidUtf8(const QByteArray &bytes)
{
    // Stateless, so each call judges the whole array on its own with nothing carried between
    // calls.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString ignored = decoder.decode(bytes);
    return !decoder.hasError();
}

namespace {

// Bytes at the end that start a UTF-8 character the read cut off.
qsizetype cutCharacter(const QByteArray &bytes)
{
    for (qsizetype back = 1; back <= 3 && back <= bytes.size(); ++back) {
        const auto c = static_cast<unsigned char>(bytes.at(bytes.size() - back));
        if ((c & 0xC0) == 0x80)
            continue; // a continuation byte: look further back
        const qsizetype length = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
        // Example: a read ending in 0xE2 0x82 skips the continuation byte and finds a 3-byte lead
        // at back 2, so those 2 bytes wait. A complete ending gives 0.
        return length > back ? back : 0;
    }
    return 0;
}

QString decodeLine(const QByteArray &line)
{
    return isValidUtf8(line) ? QString::fromUtf8(line) : decodeWindows1250(line);
}

} // namespace

QString LineDecoder::decode(const QByteArray &bytes)
{
    QByteArray data = m_waiting + bytes;
    m_waiting.clear();
    QString text;
    qsizetype start = 0;
    while (start < data.size()) {
        qsizetype end = start;
        while (end < data.size() && data.at(end) != '\n' && data.at(end) != '\r')
            ++end;
        if (end == data.size()) {
            // Only the unterminated tail can be cut, and it is decoded without its waiting bytes.
            const qsizetype cut = cutCharacter(data);
            m_waiting = data.right(cut);
            text += decodeLine(data.mid(start, end - start - cut));
            break;
        }
        // The terminator stays in the text, and CR LF yields two segments, with the LF decoded on
        // its own.
        text += decodeLine(data.mid(start, end + 1 - start));
        start = end + 1;
    }
    return text;
}

QString LineDecoder::flush()
{
    const QString rest = decodeWindows1250(m_waiting);
    m_waiting.clear();
    return rest;
}

} // namespace velmora
