// The password cipher against Crypto++'s Blowfish CFB with 1-byte feedback, SHA-1 and Base64:
// an implementation written by other people, so a shared misunderstanding cannot pass unseen.
#include "platform/LegacyCipher.h"

#include <QtTest>

#include <cryptopp/base64.h>
#include <cryptopp/blowfish.h>
#include <cryptopp/filters.h>
#include <cryptopp/modes.h>
#include <cryptopp/sha.h>

using namespace orv;

namespace {

// Builds the expected text independently. The key is the 20-byte SHA-1 digest of the phrase. The
// IV is one 8-byte block of 0xFF bytes, enciphered once with Blowfish in ECB mode. The text then
// goes through CFB with one-byte feedback, and the result is Base64-encoded.
std::string referenceEncrypt(const std::string &passPhrase, const std::string &plain)
{
    using namespace CryptoPP;
    byte key[SHA1::DIGESTSIZE];
    SHA1().CalculateDigest(key, reinterpret_cast<const byte *>(passPhrase.data()), passPhrase.size());

    byte iv[Blowfish::BLOCKSIZE];
    std::fill(std::begin(iv), std::end(iv), byte(0xFF));
    ECB_Mode<Blowfish>::Encryption ecb(key, sizeof key);
    // Input and output are the same buffer, so iv now holds the enciphered block that CFB starts
    // from.
    ecb.ProcessData(iv, iv, sizeof iv);

    // With one-byte feedback, each output byte depends only on the bytes before it, so the
    // ciphertext is as long as the text and needs no padding.
    CFB_Mode<Blowfish>::Encryption cfb(key, sizeof key, iv, 1);   // feedback size 1 byte
    std::string cipher(plain.size(), '\0');
    cfb.ProcessData(reinterpret_cast<byte *>(cipher.data()), reinterpret_cast<const byte *>(plain.data()), plain.size());

    std::string out;
    // false turns off line breaks, so even the 1000-character row gives one unbroken string;
    // StringSource takes ownership of the encoder, which owns the sink.
    StringSource(cipher, true, new Base64Encoder(new StringSink(out), false));
    return out;
}

} // namespace

class TstLegacyCipher : public QObject {
    Q_OBJECT
private slots:
    // Lengths of 7, 8 and 9 check that partial blocks need no padding. The accent and outside-BMP
    // rows check multi-byte characters. The empty phrase still hashes to a full 20-byte key.
    void knownAnswers_data()
    {
        QTest::addColumn<QByteArray>("passPhrase");
        QTest::addColumn<QString>("text");
        const QByteArray config("7m23q86tW");
        QTest::newRow("one char") << config << "a";
        QTest::newRow("seven") << config << "1234567";
        QTest::newRow("eight") << config << "12345678";
        QTest::newRow("nine") << config << "123456789";
        QTest::newRow("accents") << config << QString::fromUtf8("contraseña ÁÉÍ €");
        QTest::newRow("outside BMP") << config << QString::fromUtf8("clave \xF0\x9F\x94\x91");
        QTest::newRow("blanks") << config << "  a b  ";
        QTest::newRow("long") << config << QString(1000, u'x');
        QTest::newRow("other phrase") << QByteArray("another pass phrase") << "qv_2008";
        QTest::newRow("empty phrase") << QByteArray() << "secret";
    }
    void knownAnswers()
    {
        QFETCH(QByteArray, passPhrase);
        QFETCH(QString, text);
        // The reference enciphers the UTF-8 bytes of the text, so a match also shows that
        // LegacyCipher encodes text as UTF-8 before enciphering.
        const std::string expected = referenceEncrypt(passPhrase.toStdString(), text.toUtf8().toStdString());
        const LegacyCipher cipher(passPhrase);
        const QString actual = cipher.encrypt(text);
        QCOMPARE(actual, QString::fromStdString(expected));
        QCOMPARE(cipher.decrypt(actual), std::optional<QString>(text));
        // CifrarPassword and DescifrarPassword are compared only on rows that use the phrase those
        // two functions are built on.
        if (passPhrase == "7m23q86tW") {
            QCOMPARE(CifrarPassword(text), actual);
            QCOMPARE(DescifrarPassword(actual), std::optional<QString>(text));
        }
    }

    // All 256 byte values round-trip, and the output is exactly as long as the input.
    void bytesRoundTripAndStayTheSameLength()
    {
        const LegacyCipher cipher(QByteArray("k"));
        QByteArray all;
        for (int i = 0; i < 256; ++i)
            all.append(char(i));
        const QByteArray enc = cipher.encryptBytes(all);
        QCOMPARE(enc.size(), all.size());
        QVERIFY(enc != all);
        QCOMPARE(cipher.decryptBytes(enc), all);
        QVERIFY(cipher.encryptBytes({}).isEmpty());
    }

    void equalTextsGiveEqualCiphertexts()
    {
        QCOMPARE(CifrarPassword("secreto"), CifrarPassword("secreto"));
        QVERIFY(CifrarPassword("secreto") != CifrarPassword("secretO"));
        // A fresh cipher per value: the second value is not enciphered as a continuation.
        const QString a = CifrarPassword("abc");
        // The result is thrown away; the call is there only to advance any cipher state that could
        // carry over between calls.
        CifrarPassword("something in between");
        QCOMPARE(CifrarPassword("abc"), a);
    }

    void emptyTextIsEmpty()
    {
        QCOMPARE(CifrarPassword(QString()), QString());
        // An empty stored value deciphers to an empty string, not to nullopt, so it counts as a
        // valid empty password.
        QCOMPARE(DescifrarPassword(QString()), std::optional<QString>(QString()));
    }

    // Each row must make DescifrarPassword return nullopt; one stray character refuses the whole
    // value.
    void undecipherableValuesAreRefused_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("not base64") << "not base64!";
        QTest::newRow("stray character") << "YWJj*ZGVm";
        QTest::newRow("non-ASCII") << QString::fromUtf8("ñandú");
        // Valid Base64 whose bytes do not decipher to UTF-8.
        QTest::newRow("not UTF-8") << QString::fromLatin1(
            LegacyCipher::configCipher().encryptBytes(QByteArray("\xFF\xFE\xC3", 3)).toBase64());
    }
    void undecipherableValuesAreRefused()
    {
        QFETCH(QString, stored);
        // Refusal is reported as nullopt, never as partly deciphered text.
        QCOMPARE(DescifrarPassword(stored), std::nullopt);
    }
};

QTEST_APPLESS_MAIN(TstLegacyCipher)
#include "tst_legacy_cipher.moc"
