#include "shared/money/Money.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace orv {

namespace {

using i128 = __int128;
constexpr std::int64_t I64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t I64Min = std::numeric_limits<std::int64_t>::min();

// a / b rounded half to even, on 128 bits (b != 0).
i128 divHalfEven128(i128 a, i128 b)
{
    if (b < 0) {
        a = -a;
        b = -b;
    }
    i128 q = a / b;
    i128 r = a % b;           // same sign as a
    if (r == 0)
        return q;
    const i128 twice = (r < 0 ? -r : r) * 2;
    const int dir = a < 0 ? -1 : 1;
    if (twice > b || (twice == b && (q % 2 != 0)))
        q += dir;
    return q;
}

std::int64_t saturate(i128 v)
{
    if (v > I64Max)
        return I64Max;
    if (v < I64Min)
        return I64Min;
    return std::int64_t(v);
}

// Decimal digits of a scaled value: the caller guarantees "digits" hold only 0-9.
// Rounds digits beyond `keep` half to even onto the last kept one; returns false on overflow.
// intDigits and fracDigits are plain ASCII digit strings.
bool decimalToScaled(const std::string &intDigits, const std::string &fracDigits, int keep,
                     i128 limit, i128 &out)
{
    i128 v = 0;
    for (char c : intDigits) {
        v = v * 10 + (c - '0');
        if (v > limit)
            return false;
    }
    for (int i = 0; i < keep; ++i) {
        const int d = i < int(fracDigits.size()) ? fracDigits[size_t(i)] - '0' : 0;
        v = v * 10 + d;
        if (v > limit)
            return false;
    }
    if (int(fracDigits.size()) > keep) {
        const int first = fracDigits[size_t(keep)] - '0';
        bool restNonZero = false;
        for (size_t i = size_t(keep) + 1; i < fracDigits.size(); ++i)
            restNonZero |= fracDigits[i] != '0';
        if (first > 5 || (first == 5 && (restNonZero || v % 2 != 0)))
            ++v;
        if (v > limit)
            return false;
    }
    out = v;
    return true;
}

// A finite double as the exact decimal it prints as (shortest round trip), scaled by 10^keep and
// rounded half to even. So 0.00015 becomes 2 at scale 4, as a person reading it expects, not the
// binary neighbour's 1.
bool doubleToScaled(double value, int keep, i128 limit, i128 &out)
{
    if (!std::isfinite(value))
        return false;
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    if (res.ec != std::errc())
        return false;
    const std::string s(buf, res.ptr);
    size_t pos = 0;
    bool negative = false;
    if (s[pos] == '-') {
        negative = true;
        ++pos;
    }
    const size_t ePos = s.find('e');
    std::string mantissa;
    for (size_t i = pos; i < ePos; ++i)
        if (s[i] != '.')
            mantissa += s[i];
    const int exponent = std::stoi(s.substr(ePos + 1));
    // value = 0.mantissa * 10^(exponent + 1)
    const int intLen = exponent + 1;
    std::string intDigits, fracDigits;
    if (intLen <= 0) {
        fracDigits = std::string(size_t(-intLen), '0') + mantissa;
    } else if (intLen >= int(mantissa.size())) {
        intDigits = mantissa + std::string(size_t(intLen) - mantissa.size(), '0');
    } else {
        intDigits = mantissa.substr(0, size_t(intLen));
        fracDigits = mantissa.substr(size_t(intLen));
    }
    if (intDigits.size() > 40)
        return false;
    i128 v = 0;
    if (!decimalToScaled(intDigits, fracDigits, keep, limit, v))
        return false;
    out = negative ? -v : v;
    return true;
}

// The absolute value of raw split at `decimals` places after rounding half to even.
struct Split {
    bool negative = false;
    unsigned long long whole = 0;
    unsigned long long frac = 0;   // 0 .. 10^decimals - 1
};

Split splitRounded(std::int64_t raw, int decimals)
{
    i128 v = raw;
    i128 scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    if (decimals < 4) {
        i128 div = 1;
        for (int i = decimals; i < 4; ++i)
            div *= 10;
        v = divHalfEven128(v, div);
    } else {
        for (int i = 4; i < decimals; ++i)
            v *= 10;
    }
    Split s;
    s.negative = v < 0;
    const i128 a = v < 0 ? -v : v;
    s.whole = (unsigned long long)(a / scale);
    s.frac = (unsigned long long)(a % scale);
    return s;
}

QString fracText(unsigned long long frac, int decimals)
{
    return QString::number(frac).rightJustified(decimals, QLatin1Char('0'));
}

// The fraction in the locale's own digits (the whole part comes from QLocale already).
QString fracText(unsigned long long frac, int decimals, const QLocale &locale)
{
    const QString ascii = fracText(frac, decimals);
    const QString zero = locale.zeroDigit();
    if (zero == QLatin1String("0"))
        return ascii;
    QString out;
    for (QChar c : ascii) {
        QString d = zero;
        // zeroDigit may be a surrogate pair; digits follow it contiguously in Unicode.
        if (d.size() == 1)
            d[0] = QChar(d[0].unicode() + (c.unicode() - '0'));
        else {
            const char32_t cp = QChar::surrogateToUcs4(d[0], d[1]) + char32_t(c.unicode() - '0');
            d = QString::fromUcs4(&cp, 1);
        }
        out += d;
    }
    return out;
}

bool isSpaceLike(QChar c)
{
    // Blanks, and the direction marks some locales put around numbers and symbols.
    return c.isSpace() || c == QChar(0x00A0) || c == QChar(0x202F) || c == QChar(0x200E) || c == QChar(0x200F)
           || c == QChar(0x061C);
}

bool isGroupingOnly(QChar c)
{
    return isSpaceLike(c) || c == QLatin1Char('\'') || c == QChar(0x2019);
}

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

} // namespace

std::int64_t divRoundHalfEven(std::int64_t a, std::int64_t b)
{
    if (b == 0)
        return 0;   // a count per nothing; never a trap
    return saturate(divHalfEven128(a, b));
}

Money Money::fromDouble(double value)
{
    i128 v = 0;
    if (std::isnan(value))
        return Money();
    if (!doubleToScaled(value, 4, i128(I64Max), v))
        return fromRaw(value < 0 ? -I64Max : I64Max);
    return fromRaw(std::int64_t(v));
}

Money Money::roundToStep(Money step) const
{
    if (step.v_ <= 0)
        return *this;
    const i128 n = divHalfEven128(v_, step.v_);
    return fromRaw(saturate(n * step.v_));
}

Money Money::mulDiv(std::int64_t numerator, std::int64_t denominator) const
{
    if (denominator == 0)
        return Money();   // as divRoundHalfEven: a share of nothing, never a trap
    return fromRaw(saturate(divHalfEven128(i128(v_) * numerator, denominator)));
}

namespace {

// Digits of other scripts and the locale's own separators become their ASCII forms.
QString asciiForm(const QString &text, const QLocale &locale)
{
    QString s;
    s.reserve(text.size());
    const QString localeDecimal = locale.decimalPoint();
    const QString localeGroup = locale.groupSeparator();
    for (QChar c : text) {
        if (c.category() == QChar::Number_DecimalDigit && c.digitValue() >= 0)
            s += QChar(u'0' + c.digitValue());
        else if (localeDecimal.size() == 1 && c == localeDecimal[0] && c != QLatin1Char('.') && c != QLatin1Char(','))
            s += QLatin1Char(localeGroup == QLatin1String(".") ? ',' : '.');
        else if (localeGroup.size() == 1 && c == localeGroup[0] && c != QLatin1Char('.') && c != QLatin1Char(',')
                 && !isGroupingOnly(c))
            s += QLatin1Char(localeDecimal == QLatin1String(",") ? '.' : ',');
        else
            s += c;
    }
    return s;
}

QString trimmedMark(QString m)
{
    while (!m.isEmpty() && isSpaceLike(m.front()))
        m.remove(0, 1);
    while (!m.isEmpty() && isSpaceLike(m.back()))
        m.chop(1);
    return m;
}

// Peels blanks, currency marks and one sign off both ends of s, and the parentheses accounting
// style puts around a negative amount; negative tells the sign found.
void peelMarks(QString &s, const QLocale &locale, bool &negative)
{
    bool signSeen = false;
    const QString sym = trimmedMark(locale.currencySymbol(QLocale::CurrencySymbol));
    const QString iso = trimmedMark(locale.currencySymbol(QLocale::CurrencyIsoCode));
    const QString negSign = locale.negativeSign();
    const QString posSign = locale.positiveSign();

    auto peel = [&](bool front) -> bool {
        if (s.isEmpty())
            return false;
        const QChar c = front ? s.front() : s.back();
        auto cut = [&](qsizetype n) {
            if (front)
                s.remove(0, n);
            else
                s.chop(n);
        };
        if (isSpaceLike(c) || c.category() == QChar::Symbol_Currency) {
            cut(1);
            return true;
        }
        for (const QString &mark : {sym, iso}) {
            if (!mark.isEmpty() && (front ? s.startsWith(mark, Qt::CaseInsensitive)
                                          : s.endsWith(mark, Qt::CaseInsensitive))) {
                cut(mark.size());
                return true;
            }
        }
        const bool isNeg = c == QLatin1Char('-') || c == QChar(0x2212)
                           || (!negSign.isEmpty() && (front ? s.startsWith(negSign) : s.endsWith(negSign)));
        const bool isPos = c == QLatin1Char('+')
                           || (!posSign.isEmpty() && (front ? s.startsWith(posSign) : s.endsWith(posSign)));
        if (isNeg || isPos) {
            if (signSeen)
                return false;
            signSeen = true;
            negative = isNeg;
            const QString &signText = isNeg ? negSign : posSign;
            const bool multi = !signText.isEmpty() && signText.size() > 1
                               && (front ? s.startsWith(signText) : s.endsWith(signText));
            cut(multi ? signText.size() : 1);
            return true;
        }
        return false;
    };
    while (peel(true)) {}
    while (peel(false)) {}
    // Accounting style "($3.50)" is how some locales write a negative amount.
    if (s.startsWith(QLatin1Char('(')) && s.endsWith(QLatin1Char(')')) && !signSeen) {
        s = s.mid(1, s.size() - 2);
        negative = true;
        signSeen = true;
        while (peel(true)) {}
        while (peel(false)) {}
    }
}

// Which "." or "," of s is the decimal separator: its position, -1 for none, nothing when the
// marks cannot be read as an amount.
std::optional<qsizetype> decimalPosition(const QString &s, const QLocale &locale)
{
    const qsizetype lastDot = s.lastIndexOf(QLatin1Char('.'));
    const qsizetype lastComma = s.lastIndexOf(QLatin1Char(','));
    qsizetype decPos = -1;
    if (lastDot >= 0 && lastComma >= 0) {
        decPos = std::max(lastDot, lastComma);
        if (s.count(s.at(decPos)) != 1)
            return std::nullopt;
    } else if (lastDot >= 0 || lastComma >= 0) {
        const qsizetype p = lastDot >= 0 ? lastDot : lastComma;
        const QChar c = s.at(p);
        if (s.count(c) == 1) {
            const QString dp = locale.decimalPoint();
            const QString gs = locale.groupSeparator();
            if (dp == QString(c)) {
                decPos = p;
            } else if (gs == QString(c)) {
                // The locale's grouping mark is a decimal separator only where it cannot group.
                qsizetype before = 0;
                for (qsizetype i = p - 1; i >= 0 && isDigit(s.at(i)); --i)
                    ++before;
                const bool groupsFine = (s.size() - p - 1) == 3 && before >= 1 && before <= 3
                                        && before == p;
                if (!groupsFine)
                    decPos = p;
            } else {
                decPos = p;
            }
        }
    }
    return decPos;
}

// The integer part's digits into `digits`, optionally grouped with one consistent mark: by
// threes, or the Indian way (the last group of three, the ones before it of two).
bool groupedDigits(const QString &intPart, std::string &digits)
{
    QChar groupMark;
    QList<int> groups{0};
    for (qsizetype i = 0; i < intPart.size(); ++i) {
        const QChar c = intPart.at(i);
        if (isDigit(c)) {
            digits += char(c.unicode());
            ++groups.back();
            continue;
        }
        if (groupMark.isNull())
            groupMark = isSpaceLike(c) ? QLatin1Char(' ') : c;
        else if ((isSpaceLike(c) ? QLatin1Char(' ') : c) != groupMark)
            return false;
        groups.append(0);
    }
    if (groups.size() > 1) {
        const int first = groups.front();
        bool byThrees = first >= 1 && first <= 3;
        bool indian = first >= 1 && first <= 2 && groups.back() == 3;
        for (qsizetype g = 1; g < groups.size(); ++g) {
            byThrees = byThrees && groups.at(g) == 3;
            if (g < groups.size() - 1)
                indian = indian && groups.at(g) == 2;
        }
        if (!byThrees && !indian)
            return false;
    }
    return true;
}

// Money::parse; overflow tells an amount refused only for its size.
std::optional<Money> parseMoney(const QString &text, const QLocale &locale, bool &overflow)
{
    overflow = false;
    QString s = asciiForm(text, locale);
    bool negative = false;
    peelMarks(s, locale, negative);

    if (s.isEmpty())
        return std::nullopt;
    for (QChar c : s)
        if (!isDigit(c) && c != QLatin1Char('.') && c != QLatin1Char(',') && !isGroupingOnly(c))
            return std::nullopt;
    if (!isDigit(s.front()) && s.front() != QLatin1Char('.') && s.front() != QLatin1Char(','))
        return std::nullopt;

    const std::optional<qsizetype> decPos = decimalPosition(s, locale);
    if (!decPos)
        return std::nullopt;
    const QString intPart = *decPos >= 0 ? s.left(*decPos) : s;
    const QString fracPart = *decPos >= 0 ? s.mid(*decPos + 1) : QString();

    std::string intDigits, fracDigits;
    if (!groupedDigits(intPart, intDigits))
        return std::nullopt;
    for (QChar c : fracPart) {
        if (!isDigit(c))
            return std::nullopt;
        fracDigits += char(c.unicode());
    }
    if (intDigits.empty() && fracDigits.empty())
        return std::nullopt;

    i128 v = 0;
    if (!decimalToScaled(intDigits, fracDigits, 4, i128(I64Max), v)) {
        overflow = true;
        return std::nullopt;   // beyond the range: junk, never a wrapped value
    }
    return Money::fromRaw(std::int64_t(negative ? -v : v));
}
} // namespace

std::optional<Money> Money::parse(const QString &text, const QLocale &locale)
{
    bool overflow = false;
    return parseMoney(text, locale, overflow);
}

Money::Input Money::parseBounded(const QString &text, Money limit, const QLocale &locale)
{
    Input in;
    if (text.trimmed().isEmpty()) {
        in.error = InputError::Empty;
        return in;
    }
    bool overflow = false;
    const std::optional<Money> m = parseMoney(text, locale, overflow);
    if (!m) {
        in.error = overflow ? InputError::OutOfRange : InputError::NotANumber;
        return in;
    }
    const Money lim = limit < Money() ? -limit : limit;
    if (*m > lim || *m < -lim) {
        in.error = InputError::OutOfRange;
        return in;
    }
    in.value = m;
    return in;
}

namespace {
constexpr int QuantityDecimals = 6;
// The quantity as the decimal it reads as, scaled by 10^6; false beyond 10^12 units or not finite.
bool scaledQuantity(double quantity, i128 &out)
{
    return doubleToScaled(quantity, QuantityDecimals, i128(1000000000000000000LL), out);
}
i128 quantityScale()
{
    i128 s = 1;
    for (int i = 0; i < QuantityDecimals; ++i)
        s *= 10;
    return s;
}
} // namespace

std::optional<Money> Money::multiplyBounded(Money price, double quantity, Money limit)
{
    i128 q = 0;
    if (!scaledQuantity(quantity, q))
        return std::nullopt;
    const i128 v = divHalfEven128(i128(price.raw()) * q, quantityScale());
    const i128 lim = limit.raw() < 0 ? -i128(limit.raw()) : i128(limit.raw());
    if (v > lim || v < -lim)
        return std::nullopt;
    return fromRaw(std::int64_t(v));
}

Money Money::multiply(Money price, double quantity)
{
    if (std::isnan(quantity))
        return Money();
    i128 q = 0;
    if (!scaledQuantity(quantity, q))
        return fromRaw((quantity < 0) != (price.raw() < 0) ? -I64Max : I64Max);
    return fromRaw(saturate(divHalfEven128(i128(price.raw()) * q, quantityScale())));
}

QString Money::inputErrorText(InputError e, Money limit, const Translate &tr, const QLocale &locale)
{
    auto t = [&tr](const char *key, const char *text) {
        const QString k = QString::fromLatin1(key), d = QString::fromUtf8(text);
        return tr ? tr(k, d) : d;
    };
    if (e == InputError::OutOfRange) {
        QString s = t("ImporteMaximo", "El importe supera el máximo permitido (%1).");
        const QString shown = limit.toString(2, locale);
        return s.contains(QLatin1String("%1")) ? s.arg(shown) : s + QLatin1Char(' ') + shown;
    }
    return t("ImporteNoValido", "El importe no es válido.");
}

QString Money::toString(int decimals, const QLocale &locale) const
{
    decimals = std::clamp(decimals, 0, 18);
    const Split sp = splitRounded(v_, decimals);
    QString out;
    if (sp.negative)
        out += locale.negativeSign();
    out += locale.toString(qulonglong(sp.whole));
    if (decimals > 0)
        out += locale.decimalPoint() + fracText(sp.frac, decimals, locale);
    return out;
}

QString Money::toEditString(const QLocale &locale) const
{
    int decimals = 4;
    // Trailing zero decimals dropped down to two.
    const std::int64_t r = v_ % 100;   // the third and fourth decimals (sign irrelevant)
    if (r == 0)
        decimals = 2;
    else if (r % 10 == 0)
        decimals = 3;
    return toString(decimals, locale);
}

QString Money::toCurrencyString(const QLocale &locale) const
{
    return currencyString(locale, false);
}

QString Money::toCurrencyStringExact(const QLocale &locale) const
{
    return currencyString(locale, true);
}

QString Money::currencyString(const QLocale &locale, bool exact) const
{
    // Qt knows where the symbol goes and how many decimals the currency has, but only formats
    // doubles; take its layout from a template and put the exact digits in it.
    const QString zeroTemplate = locale.toCurrencyString(0.0);
    int templateDecimals = 0;
    for (int d = 4; d >= 1; --d) {
        if (zeroTemplate.contains(locale.toString(0.0, 'f', d))) {
            templateDecimals = d;
            break;
        }
    }
    int decimals = templateDecimals;
    if (exact) {
        // The places the amount has beyond the currency's: 1/10000 is the last one kept.
        std::int64_t resto = 1;
        for (int d = decimals; d < 4; ++d)
            resto *= 10;
        while (decimals < 4 && v_ % resto != 0) {
            ++decimals;
            resto /= 10;
        }
    }
    const Split sp = splitRounded(v_, decimals);
    QString number = locale.toString(qulonglong(sp.whole));
    if (decimals > 0)
        number += locale.decimalPoint() + fracText(sp.frac, decimals, locale);

    const bool negative = sp.negative && (sp.whole != 0 || sp.frac != 0);
    const QString layout = negative ? locale.toCurrencyString(-1.0) : zeroTemplate;
    const QString placeholder = locale.toString(negative ? 1.0 : 0.0, 'f', templateDecimals);
    const qsizetype at = layout.indexOf(placeholder);
    if (at < 0)
        return locale.toCurrencyString(toDouble());
    QString out = layout;
    out.replace(at, placeholder.size(), number);
    return out;
}

} // namespace orv
