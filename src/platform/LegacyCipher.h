#pragma once
// The cipher of the remembered passwords in config.ini and of the daily station log lines:
// Blowfish in 8-bit cipher feedback, key = SHA-1 of a pass phrase, IV = eight 0xFF bytes
// enciphered once with that key, a fresh cipher for every value, Base64 text.
// Equal texts give equal ciphertexts; "" gives "".
#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

namespace orv {

class LegacyCipher {
public:
    explicit LegacyCipher(const QByteArray &passPhrase);
    ~LegacyCipher();
    LegacyCipher(const LegacyCipher &other);
    LegacyCipher &operator=(const LegacyCipher &other);

    // The pass phrase shared by every program for config.ini passwords (one shared instance).
    static const LegacyCipher &configCipher();

    QByteArray encryptBytes(const QByteArray &plain) const;   // raw CFB-8, no Base64
    QByteArray decryptBytes(const QByteArray &cipher) const;

    QString encrypt(const QString &text) const;               // UTF-8 bytes, then Base64
    // nullopt when the text is not valid Base64 or does not decipher to valid UTF-8
    // (callers treat such a value as not remembered).
    std::optional<QString> decrypt(const QString &base64) const;
    // The same from Latin-1 bytes, without the round trip through a QString.
    std::optional<QString> decryptLatin1(QByteArrayView base64) const;

private:
    // The key schedule and the IV, made once here: setting up the key costs far more than
    // enciphering a short value. Every call still starts from this IV.
    struct Schedule;
    std::unique_ptr<const Schedule> schedule_;   // never null (no moved-from state)
};

// config.ini's CifrarPassword / DescifrarPassword.
QString CifrarPassword(const QString &plain);
std::optional<QString> DescifrarPassword(const QString &enciphered);

} // namespace orv
