#pragma once
// Currency as a 64-bit count of 1/10000 units, in memory and in the database. Arithmetic is
// exact; every rounding is half to even, to 1/10000 unless a step is named.
#include <QString>
#include <QLocale>
#include <cstdint>
#include <optional>
#include <compare>
#include <functional>

namespace orv {

struct MoneyInput;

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
    // The same, with up to four decimals when the amount has them ("1,2345 €", "0,035 €",
    // "2,50 €"): what is shown of a stored amount is the amount itself.
    QString toCurrencyStringExact(const QLocale &locale = QLocale()) const;
    // Fixed decimals with the locale's separator, no symbol ("12,50").
    QString toString(int decimals = 2, const QLocale &locale = QLocale()) const;
    // For an edit box that reads it back: two decimals, or up to four when the amount has them
    // ("2,50", "0,035", "1,2345"), so editing never rounds what is stored.
    QString toEditString(const QLocale &locale = QLocale()) const;

    // Rounds to a whole multiple of step (half to even on the number of steps). step <= 0: unchanged.
    Money roundToStep(Money step) const;

    // this * numerator / denominator, exact product, rounded half to even to 1/10000.
    // Results beyond the range saturate; a denominator of 0 gives 0.
    Money mulDiv(std::int64_t numerator, std::int64_t denominator) const;

    // --- Money an operator types ----------------------------------------------------------------
    // The most any typed amount may be (a price, a line, a top-up, a total): far above any sale
    // and far below the range, so adding such amounts can never wrap.
    static constexpr std::int64_t TypedLimitUnits = 10000000;
    static constexpr Money typedLimit() { return fromUnits(TypedLimitUnits); }

    enum class InputError { None, Empty, NotANumber, OutOfRange };
    using Input = MoneyInput;   // the value, or why there is none
    // parse(), then refused (OutOfRange) when beyond -limit .. limit: never wrapped or saturated.
    static Input parseBounded(const QString &text, Money limit = typedLimit(), const QLocale &locale = QLocale());
    // price × quantity, exact (the quantity as the decimal it reads as, to 1e-6) and rounded half
    // to even to 1/10000; nullopt when the quantity is not finite or the result is beyond ±limit.
    static std::optional<Money> multiplyBounded(Money price, double quantity, Money limit = typedLimit());
    // price × quantity as above, saturating instead of refusing (for amounts already checked).
    static Money multiply(Money price, double quantity);
    // What to tell the operator about a refused amount, through the window's translator
    // (key, default text): "ImporteNoValido" or "ImporteMaximo" with the limit in it.
    using Translate = std::function<QString(const QString &key, const QString &defaultText)>;
    static QString inputErrorText(InputError e, Money limit, const Translate &tr, const QLocale &locale = QLocale());

    constexpr Money operator+(Money o) const { return fromRaw(v_ + o.v_); }
    constexpr Money operator-(Money o) const { return fromRaw(v_ - o.v_); }
    constexpr Money operator-() const { return fromRaw(-v_); }
    Money &operator+=(Money o) { v_ += o.v_; return *this; }
    Money &operator-=(Money o) { v_ -= o.v_; return *this; }
    constexpr Money operator*(std::int64_t k) const { return fromRaw(v_ * k); }
    constexpr auto operator<=>(const Money &) const = default;
    constexpr bool isZero() const { return v_ == 0; }

private:
    QString currencyString(const QLocale &locale, bool exact) const;
    std::int64_t v_ = 0;
};

struct MoneyInput {
    std::optional<Money> value;
    Money::InputError error = Money::InputError::None;
    bool ok() const { return value.has_value(); }
};

// Integer division of a by b rounded half to even. Used wherever seconds, pages or amounts are
// rounded. b == 0 gives 0 rather than a crash; a result beyond the range saturates.
std::int64_t divRoundHalfEven(std::int64_t a, std::int64_t b);

} // namespace orv
