#include "platform/LegacyCipher.h"

#include <QCryptographicHash>
#include <QStringDecoder>

#include <openssl/blowfish.h>

#include <cstring>

namespace orv {

namespace {

// Blowfish with the given key in 8-bit cipher feedback: each byte is XORed with the first byte of
// the enciphered shift register, and the cipher byte is shifted into the register.
class Cfb8 {
public:
    explicit Cfb8(const QByteArray &key)
    {
        BF_set_key(&key_, static_cast<int>(key.size()), reinterpret_cast<const unsigned char *>(key.constData()));
        unsigned char ones[BF_BLOCK];
        std::memset(ones, 0xFF, sizeof ones);
        BF_ecb_encrypt(ones, reg_, &key_, BF_ENCRYPT);
    }

    QByteArray run(const QByteArray &in, bool encrypt)
    {
        QByteArray out(in.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < in.size(); ++i) {
            unsigned char stream[BF_BLOCK];
            BF_ecb_encrypt(reg_, stream, &key_, BF_ENCRYPT);
            const auto inByte = static_cast<unsigned char>(in[i]);
            const auto outByte = static_cast<unsigned char>(inByte ^ stream[0]);
            out[i] = static_cast<char>(outByte);
            std::memmove(reg_, reg_ + 1, BF_BLOCK - 1);
            reg_[BF_BLOCK - 1] = encrypt ? outByte : inByte;
        }
        return out;
    }

private:
    BF_KEY key_;
    unsigned char reg_[BF_BLOCK];
};

} // namespace

LegacyCipher::LegacyCipher(const QByteArray &passPhrase)
    : key_(QCryptographicHash::hash(passPhrase, QCryptographicHash::Sha1))
{
}

LegacyCipher LegacyCipher::configCipher()
{
    return LegacyCipher(QByteArrayLiteral("7m23q86tW"));
}

QByteArray LegacyCipher::encryptBytes(const QByteArray &plain) const
{
    return Cfb8(key_).run(plain, true);
}

QByteArray LegacyCipher::decryptBytes(const QByteArray &cipher) const
{
    return Cfb8(key_).run(cipher, false);
}

QString LegacyCipher::encrypt(const QString &text) const
{
    if (text.isEmpty())
        return {};
    return QString::fromLatin1(encryptBytes(text.toUtf8()).toBase64());
}

std::optional<QString> LegacyCipher::decrypt(const QString &base64) const
{
    const QString trimmed = base64.trimmed();
    if (trimmed.isEmpty())
        return QString();
    for (QChar c : trimmed)
        if (c.unicode() > 127)
            return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(trimmed.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return std::nullopt;
    // A leading U+FEFF is part of the text here, not a byte-order mark.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8.decode(decryptBytes(decoded.decoded));
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

QString CifrarPassword(const QString &plain)
{
    return LegacyCipher::configCipher().encrypt(plain);
}

std::optional<QString> DescifrarPassword(const QString &enciphered)
{
    return LegacyCipher::configCipher().decrypt(enciphered);
}

} // namespace orv
