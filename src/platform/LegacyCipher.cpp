#include "platform/LegacyCipher.h"

#include <QCryptographicHash>
#include <QStringDecoder>

#include <openssl/blowfish.h>

#include <cstring>

namespace orv {

struct LegacyCipher::Schedule {
    BF_KEY key;
    unsigned char iv[BF_BLOCK];
};

namespace {

// Blowfish with the given key in 8-bit cipher feedback: each byte is XORed with the first byte of
// the enciphered shift register, and the cipher byte is shifted into the register. The register
// starts from the IV for every value.
QByteArray cfb8(const BF_KEY &key, const unsigned char (&iv)[BF_BLOCK], const QByteArray &in, bool encrypt)
{
    unsigned char reg[BF_BLOCK];
    std::memcpy(reg, iv, sizeof reg);
    QByteArray out(in.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < in.size(); ++i) {
        unsigned char stream[BF_BLOCK];
        BF_ecb_encrypt(reg, stream, &key, BF_ENCRYPT);
        const auto inByte = static_cast<unsigned char>(in[i]);
        const auto outByte = static_cast<unsigned char>(inByte ^ stream[0]);
        out[i] = static_cast<char>(outByte);
        std::memmove(reg, reg + 1, BF_BLOCK - 1);
        reg[BF_BLOCK - 1] = encrypt ? outByte : inByte;
    }
    return out;
}

} // namespace

LegacyCipher::LegacyCipher(const QByteArray &passPhrase)
{
    auto s = std::make_unique<Schedule>();
    const QByteArray key = QCryptographicHash::hash(passPhrase, QCryptographicHash::Sha1);
    BF_set_key(&s->key, static_cast<int>(key.size()), reinterpret_cast<const unsigned char *>(key.constData()));
    unsigned char ones[BF_BLOCK];
    std::memset(ones, 0xFF, sizeof ones);
    BF_ecb_encrypt(ones, s->iv, &s->key, BF_ENCRYPT);
    schedule_ = std::move(s);
}

LegacyCipher::~LegacyCipher() = default;

LegacyCipher::LegacyCipher(const LegacyCipher &other)
    : schedule_(std::make_unique<const Schedule>(*other.schedule_))
{
}

LegacyCipher &LegacyCipher::operator=(const LegacyCipher &other)
{
    if (this != &other)
        schedule_ = std::make_unique<const Schedule>(*other.schedule_);
    return *this;
}

const LegacyCipher &LegacyCipher::configCipher()
{
    // Read-only once made, so one instance serves every thread.
    static const LegacyCipher cipher(QByteArrayLiteral("7m23q86tW"));
    return cipher;
}

QByteArray LegacyCipher::encryptBytes(const QByteArray &plain) const
{
    return cfb8(schedule_->key, schedule_->iv, plain, true);
}

QByteArray LegacyCipher::decryptBytes(const QByteArray &cipher) const
{
    return cfb8(schedule_->key, schedule_->iv, cipher, false);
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
    for (QChar c : trimmed)
        if (c.unicode() > 127)
            return std::nullopt;
    return decryptLatin1(trimmed.toLatin1());
}

std::optional<QString> LegacyCipher::decryptLatin1(QByteArrayView base64) const
{
    // Blank as QString::trimmed() takes it for Latin-1: ASCII white space, NEL and no-break space.
    const auto blank = [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u >= 9 && u <= 13) || u == ' ' || u == 0x85 || u == 0xA0;
    };
    while (!base64.isEmpty() && blank(base64.front()))
        base64 = base64.sliced(1);
    while (!base64.isEmpty() && blank(base64.back()))
        base64.chop(1);
    if (base64.isEmpty())
        return QString();
    for (char c : base64)
        if (static_cast<unsigned char>(c) > 127)
            return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromRawData(base64.data(), base64.size()),
                                                        QByteArray::AbortOnBase64DecodingErrors);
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
