// The exchange's text arrives in reads that may mix UTF-8 lines with lines in
// its code page, and may cut a character in two.
#include "core/foundation/textcodec.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(LineDecoder, EachLineIsReadInItsOwnEncoding)
{
    const QByteArray utf8 = QStringLiteral("Ćao šef\r\n").toUtf8();
    const QByteArray cp1250 = encodeWindows1250(QStringLiteral("Čačak\r\n"));
    const QByteArray stray = QByteArray("0611\xff"
                                        "2\r\n");
    LineDecoder decoder;
    EXPECT_EQ(decoder.decode(utf8 + cp1250 + stray + utf8),
              QStringLiteral("Ćao šef\r\nČačak\r\n") + decodeWindows1250(stray) + QStringLiteral("Ćao šef\r\n"));
}

TEST(LineDecoder, ACharacterCutByTheReadWaitsForItsRest)
{
    const QByteArray bytes = QStringLiteral("ž€𝄞\r\n").toUtf8();
    for (qsizetype cut = 1; cut < bytes.size(); ++cut) {
        LineDecoder decoder;
        QString text = decoder.decode(bytes.left(cut));
        text += decoder.decode(bytes.mid(cut));
        EXPECT_EQ(text, QStringLiteral("ž€𝄞\r\n")) << cut;
        EXPECT_TRUE(decoder.flush().isEmpty());
    }
    // A line in the code page that ends a read on a high byte is not held
    // for ever: the next read (or the flush) decides.
    LineDecoder decoder;
    EXPECT_EQ(decoder.decode(QByteArray("ab\xC8")), QStringLiteral("ab"));
    EXPECT_EQ(decoder.decode(QByteArray("\r\n")), decodeWindows1250("\xC8\r\n"));
    EXPECT_EQ(decoder.decode(QByteArray("x\xE8")), QStringLiteral("x"));
    EXPECT_EQ(decoder.flush(), decodeWindows1250("\xE8"));
}

} // namespace
} // namespace velmora
