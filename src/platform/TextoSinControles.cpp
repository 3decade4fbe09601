/*
 * Keeps control characters out of texts: esControl judges one character, sinControles copies a
 * text without those characters, and the validator turns down any input holding one.
 */
#include "platform/TextoSinControles.h"

namespace orv {

bool esControl(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x20 || (u >= 0x7F && u <= 0x9F);
}

QString sinControles(const QString &texto, bool conSaltos)
{
    QString s;
    s.reserve(texto.size());
    for (const QChar c : texto)
        if (!esControl(c) || (conSaltos && (c == u'\n' || c == u'\t')))
            s += c;
    return s;
}

QValidator::State ValidadorSinControles::validate(QString &input, int &) const
{
    for (const QChar c : input)
        if (esControl(c))
            return Invalid;
    return Acceptable;
}

} // namespace orv
