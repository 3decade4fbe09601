#include "shared/money/Formatos.h"

namespace orv {

QString FormatoHMS(std::int64_t segundos)
{
    const bool negativo = segundos < 0;
    // The magnitude as unsigned, so that the most negative value has one too.
    const std::uint64_t s = negativo ? std::uint64_t(0) - std::uint64_t(segundos) : std::uint64_t(segundos);
    return QStringLiteral("%1%2:%3:%4")
        .arg(negativo ? QStringLiteral("-") : QString())
        .arg(s / 3600)
        .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

} // namespace orv
