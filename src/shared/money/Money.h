#pragma once
// Currency as a 64-bit count of 1/10000 units, in memory and in the database. Arithmetic is
// exact; every rounding is half to even, to 1/10000 unless a step is named.
#include <QString>
#include <QLocale>
#include <cstdint>
#include <optional>
#include <compare>

namespace orv {

class Money {
public:
    static constexpr std::int64_t Scale = 10000;

    constexpr Money() = default;
    static constexpr Money fromRaw(std::int64_t units) { Money m; m.v_ = units; return m; }
    static constexpr Money fromUnits(std::int64_t whole) { return fromRaw(whole * Scale); }
    // Nearest 1/10000, half to even (for values that arrive as floating point: percentages, floats).
    static Money fromDouble(double value);

    constexpr std::int64_t raw() const { return v_; }
    double toDouble() const { return double(v_) / Scale; }

    // "12.5", "-3,25", "1.234,56", "1,234.56", "€ 3,50", "3.50 €": digits with at most one
    // decimal separator; the last "." or "," followed by 1-4 digits (or more, rounded half even)
    // is the decimal separator when the locale says so or it is unambiguous. nullopt on junk.
    static std::optional<Money> parse(const QString &text, const QLocale &locale = QLocale());

    // The locale's currency format ("12,50 €" in Spanish), with the locale's decimals.
    QString toCurrencyString(const QLocale &locale = QLocale()) const;
    // Plain number with "." and up to four decimals, trailing zeros dropped ("12.5", "3", "-0.0001").
    QString toPlainString() const;
    // Fixed decimals with the locale's separator, no symbol ("12,50").
    QString toString(int decimals = 2, const QLocale &locale = QLocale()) const;

    // Rounds to a whole multiple of step (half to even on the number of steps). step <= 0: unchanged.
    Money roundToStep(Money step) const;
    Money roundToCents() const { return roundToStep(fromRaw(100)); }

    // this * numerator / denominator, exact product, rounded half to even to 1/10000.
    // Results beyond the range saturate; a denominator of 0 gives 0.
    Money mulDiv(std::int64_t numerator, std::int64_t denominator) const;
    Money mulPercent(double percent) const;   // this * percent / 100, half even

    constexpr Money operator+(Money o) const { return fromRaw(v_ + o.v_); }
    constexpr Money operator-(Money o) const { return fromRaw(v_ - o.v_); }
    constexpr Money operator-() const { return fromRaw(-v_); }
    Money &operator+=(Money o) { v_ += o.v_; return *this; }
    Money &operator-=(Money o) { v_ -= o.v_; return *this; }
    constexpr Money operator*(std::int64_t k) const { return fromRaw(v_ * k); }
    constexpr auto operator<=>(const Money &) const = default;
    constexpr bool isZero() const { return v_ == 0; }

private:
    std::int64_t v_ = 0;
};

// Integer division of a by b rounded half to even. Used wherever seconds, pages or amounts are
// rounded. b == 0 gives 0 rather than a crash; a result beyond the range saturates.
std::int64_t divRoundHalfEven(std::int64_t a, std::int64_t b);

} // namespace orv
