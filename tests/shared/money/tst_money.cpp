// Money: exact 1/10000 arithmetic, half-to-even rounding, locale-aware parsing and formatting.
#include <QtTest>
#include <cmath>
#include <limits>
#include "shared/money/Money.h"

using namespace orv;

class TstMoney : public QObject {
    Q_OBJECT
private slots:
    void divRoundHalfEven_data();
    void divRoundHalfEven();
    void roundToStep_data();
    void roundToStep();
    void mulDiv_data();
    void mulDiv();
    void fromDouble_data();
    void fromDouble();
    void parse_data();
    void parse();
    void format_data();
    void format();
    void roundTrip();
    void parseBounded_data();
    void parseBounded();
    void multiplyBounded_data();
    void multiplyBounded();
};

void TstMoney::divRoundHalfEven_data()
{
    // a is divided by b and the quotient rounded half to even.
    QTest::addColumn<qint64>("a");
    QTest::addColumn<qint64>("b");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("exact") << qint64(10) << qint64(5) << qint64(2);
    QTest::newRow("0.5 to 0") << qint64(1) << qint64(2) << qint64(0);
    QTest::newRow("1.5 to 2") << qint64(3) << qint64(2) << qint64(2);
    // 5/2 is 2.5, which goes to the even neighbour 2; 3/2 is 1.5 and goes to 2 as well.
    QTest::newRow("2.5 to 2") << qint64(5) << qint64(2) << qint64(2);
    // Ties are judged on the magnitude, so negative halves go to the even neighbour too: -2.5 to
    // -2, -1.5 to -2.
    QTest::newRow("-0.5 to 0") << qint64(-1) << qint64(2) << qint64(0);
    QTest::newRow("-1.5 to -2") << qint64(-3) << qint64(2) << qint64(-2);
    QTest::newRow("-2.5 to -2") << qint64(-5) << qint64(2) << qint64(-2);
    QTest::newRow("negative divisor 2.5") << qint64(5) << qint64(-2) << qint64(-2);
    QTest::newRow("both negative 1.5") << qint64(-3) << qint64(-2) << qint64(2);
    QTest::newRow("below half") << qint64(14) << qint64(10) << qint64(1);
    QTest::newRow("above half") << qint64(16) << qint64(10) << qint64(2);
    QTest::newRow("-above half") << qint64(-16) << qint64(10) << qint64(-2);
    // The exact quotient, 2^63, does not fit in qint64, so the result saturates to the maximum.
    QTest::newRow("min / -1 saturates") << std::numeric_limits<qint64>::min() << qint64(-1)
                                        << std::numeric_limits<qint64>::max();
    // Division by zero gives zero.
    QTest::newRow("by zero is zero") << qint64(5) << qint64(0) << qint64(0);
    // max is odd, so max/2 is 4611686018427387903.5; the even neighbour is the one above.
    QTest::newRow("max / 2 half even") << std::numeric_limits<qint64>::max() << qint64(2)
                                       << qint64(4611686018427387904LL);
}

void TstMoney::divRoundHalfEven()
{
    QFETCH(qint64, a);
    QFETCH(qint64, b);
    QFETCH(qint64, expected);
    QCOMPARE(orv::divRoundHalfEven(a, b), expected);
}

void TstMoney::roundToStep_data()
{
    // Money raw values are ten-thousandths, so step 100 is one cent and 10000 is one whole unit.
    QTest::addColumn<qint64>("raw");
    QTest::addColumn<qint64>("step");
    QTest::addColumn<qint64>("expected");
    // 12250/100 is 122.5, a tie, which goes to the even 122, giving 12200.
    QTest::newRow("cents 1.225 to 1.22") << qint64(12250) << qint64(100) << qint64(12200);
    QTest::newRow("cents 1.245 to 1.24") << qint64(12450) << qint64(100) << qint64(12400);
    QTest::newRow("cents 1.235 to 1.24") << qint64(12350) << qint64(100) << qint64(12400);
    QTest::newRow("cents -1.245 to -1.24") << qint64(-12450) << qint64(100) << qint64(-12400);
    QTest::newRow("cents -1.235 to -1.24") << qint64(-12350) << qint64(100) << qint64(-12400);
    // 1250/500 is 2.5, which goes to 2, giving 1000; 1750/500 is 3.5, which goes to 4, giving
    // 2000.
    QTest::newRow("5 cents step 0.125 to 0.10") << qint64(1250) << qint64(500) << qint64(1000);
    QTest::newRow("5 cents step 0.175 to 0.20") << qint64(1750) << qint64(500) << qint64(2000);
    // 1260/500 is 2.52, above the half, so it rounds up to 3 steps, giving 1500.
    QTest::newRow("0.05 step 0.126 up") << qint64(1260) << qint64(500) << qint64(1500);
    // A zero or negative step returns the amount unchanged.
    QTest::newRow("step 0 unchanged") << qint64(12345) << qint64(0) << qint64(12345);
    QTest::newRow("negative step unchanged") << qint64(12345) << qint64(-100) << qint64(12345);
    // 25000/10000 is 2.5 units, which goes to 2 units.
    QTest::newRow("whole units") << qint64(25000) << qint64(10000) << qint64(20000);
}

void TstMoney::roundToStep()
{
    QFETCH(qint64, raw);
    QFETCH(qint64, step);
    QFETCH(qint64, expected);
    QCOMPARE(Money::fromRaw(raw).roundToStep(Money::fromRaw(step)).raw(), expected);
}

void TstMoney::mulDiv_data()
{
    // The raw value is multiplied by num and divided by den, with one half-to-even rounding at the
    // end.
    QTest::addColumn<qint64>("raw");
    QTest::addColumn<qint64>("num");
    QTest::addColumn<qint64>("den");
    QTest::addColumn<qint64>("expected");
    // 10000/3 is 3333.33, giving 3333; 20000/3 is 6666.67, giving 6667.
    QTest::newRow("third") << qint64(10000) << qint64(1) << qint64(3) << qint64(3333);
    QTest::newRow("two thirds") << qint64(10000) << qint64(2) << qint64(3) << qint64(6667);
    QTest::newRow("half even down") << qint64(1) << qint64(1) << qint64(2) << qint64(0);
    QTest::newRow("half even up") << qint64(3) << qint64(1) << qint64(2) << qint64(2);
    QTest::newRow("negative half even") << qint64(-3) << qint64(1) << qint64(2) << qint64(-2);
    // 3600 s of a 1.50 €/h tariff for 1234 s: product beyond 64 bits is still exact.
    QTest::newRow("wide product") << qint64(900000000000000000LL) << qint64(1000) << qint64(3000)
                                  << qint64(300000000000000000LL);
    // A zero denominator gives zero.
    QTest::newRow("by zero is zero") << qint64(15000) << qint64(3) << qint64(0) << qint64(0);
    // A result beyond the range is clamped to the maximum.
    QTest::newRow("saturates") << std::numeric_limits<qint64>::max() << qint64(3) << qint64(1)
                               << std::numeric_limits<qint64>::max();
    // 15000 times 1234 is 18510000; divided by 3600 that is 5141.67, which rounds to 5142.
    QTest::newRow("per second") << qint64(15000) << qint64(1234) << qint64(3600) << qint64(5142);
}

void TstMoney::mulDiv()
{
    QFETCH(qint64, raw);
    QFETCH(qint64, num);
    QFETCH(qint64, den);
    QFETCH(qint64, expected);
    QCOMPARE(Money::fromRaw(raw).mulDiv(num, den).raw(), expected);
}

void TstMoney::fromDouble_data()
{
    // The expected values follow the decimal as written times 10000, rounded half to even.
    QTest::addColumn<double>("value");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("12.5") << 12.5 << qint64(125000);
    QTest::newRow("0.1 exact decimal") << 0.1 << qint64(1000);
    QTest::newRow("1.15") << 1.15 << qint64(11500);
    // 0.00005 is 0.5 raw and goes to 0; 0.00015 is 1.5 raw and goes to 2; the negatives -2.5 and
    // -3.5 go to -2 and -4.
    QTest::newRow("half even down") << 0.00005 << qint64(0);
    QTest::newRow("half even up") << 0.00015 << qint64(2);
    QTest::newRow("-half even down") << -0.00025 << qint64(-2);
    QTest::newRow("-half even up") << -0.00035 << qint64(-4);
    QTest::newRow("big") << 123456789.1234 << qint64(1234567891234LL);
    // NaN gives zero; infinity saturates to the maximum.
    QTest::newRow("nan") << std::nan("") << qint64(0);
    QTest::newRow("inf saturates") << std::numeric_limits<double>::infinity()
                                   << std::numeric_limits<qint64>::max();
}

void TstMoney::fromDouble()
{
    QFETCH(double, value);
    QFETCH(qint64, expected);
    QCOMPARE(Money::fromDouble(value).raw(), expected);
}

void TstMoney::parse_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("expected");
    auto row = [](const char *name, const char *loc, const QString &text, bool ok, qint64 v) {
        QTest::newRow(name) << QString::fromLatin1(loc) << text << ok << v;
    };
    // Each row gives the locale, the text, whether parsing succeeds and the raw value if it does.
    row("es plain comma", "es_ES", "12,5", true, 125000);
    // In es_ES a dot followed by one digit cannot be a group separator, so it is taken as the
    // decimal mark.
    row("es dot unambiguous", "es_ES", "12.5", true, 125000);
    row("es negative", "es_ES", "-3,25", true, -32500);
    row("es grouped", "es_ES", "1.234,56", true, 12345600);
    // A dot followed by exactly three digits is grouping in es_ES, so 1.234 is 1234; in en_US the
    // same text is 1.234.
    row("es dot groups", "es_ES", "1.234", true, 12340000);
    row("es many groups", "es_ES", "1.234.567", true, 12345670000LL);
    // Currency symbols and codes before or after the number, with a normal or no-break space, are
    // ignored.
    row("es euro after", "es_ES", QString::fromUtf8("3,50 €"), true, 35000);
    row("es euro before", "es_ES", QString::fromUtf8("€ 3,50"), true, 35000);
    row("es nbsp euro", "es_ES", QString::fromUtf8("1.234,50\u00a0€"), true, 12345000);
    row("es EUR code", "es_ES", "EUR 2", true, 20000);
    row("es minus before euro", "es_ES", QString::fromUtf8("-12,50 €"), true, -125000);
    // A full group followed by the other mark is read as the other convention, so 1,234.56 is
    // 1234.56 even in es_ES.
    row("es other grouping", "es_ES", "1,234.56", true, 12345600);
    row("es four decimals", "es_ES", "0,0001", true, 1);
    // A fifth decimal is rounded half to even: 0.5 raw goes to 0, 1.5 raw to 2.
    row("es five decimals half even", "es_ES", "0,00005", true, 0);
    row("es five decimals up", "es_ES", "0,00015", true, 2);
    // Digits past the fifth place break the tie, so 0.50001 raw rounds up to 1.
    row("es tail beyond half", "es_ES", "0,000050001", true, 1);
    row("es leading decimal", "es_ES", ",5", true, 5000);
    row("es blanks", "es_ES", "  7  ", true, 70000);
    row("en comma groups", "en_US", "1,234", true, 12340000);
    row("en decimal", "en_US", "1,234.56", true, 12345600);
    row("en comma unambiguous", "en_US", "3,25", true, 32500);
    row("en dollar", "en_US", "$3.50", true, 35000);
    row("en minus dollar", "en_US", "-$3.50", true, -35000);
    // Brackets around an amount make it negative, as accounting formats show it.
    row("en accounting negative", "en_US", "($3.50)", true, -35000);
    row("en dot three decimals", "en_US", "1.234", true, 12340);
    row("arabic digits and marks", "ar_EG", QString::fromUtf8("\u061c-\u0661\u066c\u0662\u0663\u0664\u066b\u0665\u0660 \u062c.\u0645.\u200f"),
        true, -12345000);
    // Groups of two after the first group of three are accepted for hi_IN; groups that break that
    // pattern are rejected.
    row("indian groups", "hi_IN", QString::fromUtf8("₹1,23,45,678.50"), true, 123456785000LL);
    row("indian groups wrong", "hi_IN", "1,234,56,789", false, 0);
    row("fr space groups", "fr_FR", QString::fromUtf8("1\u202f234,5"), true, 12345000);
    // The largest and the negated largest values parse exactly; the magnitude -max is used, not
    // the minimum.
    row("max", "en_US", "922337203685477.5807", true, std::numeric_limits<qint64>::max());
    row("-max", "en_US", "-922337203685477.5807", true, -std::numeric_limits<qint64>::max());

    // Rows from here are rejected and expect no value.
    row("empty", "es_ES", "", false, 0);
    row("blank", "es_ES", "   ", false, 0);
    row("sign only", "es_ES", "-", false, 0);
    row("euro only", "es_ES", QString::fromUtf8("€"), false, 0);
    row("letters", "es_ES", "abc", false, 0);
    row("digits and letters", "es_ES", "12a", false, 0);
    row("two decimal marks", "es_ES", "1,2,3", false, 0);
    row("bad grouping", "es_ES", "12.34.56", false, 0);
    row("bad grouping mixed", "en_US", "12,34.5", false, 0);
    row("two signs", "es_ES", "--5", false, 0);
    // A sign together with brackets counts as two signs and is rejected.
    row("sign and brackets", "en_US", "(-5)", false, 0);
    row("unbalanced bracket", "en_US", "(5", false, 0);
    row("sign inside", "es_ES", "5-5", false, 0);
    row("exponent", "en_US", "1e5", false, 0);
    // One raw unit above the maximum is rejected rather than clamped.
    row("overflow just beyond", "en_US", "922337203685477.5808", false, 0);
    row("overflow huge", "en_US", "99999999999999999999999", false, 0);
    // 0.58075 of the last unit makes 9223372036854775807.5 raw; the tie goes to the even ...808,
    // which is out of range, so parsing fails.
    row("overflow by rounding", "en_US", "922337203685477.58075", false, 0);
    row("decimal after group mix", "es_ES", "1.234,5.6", false, 0);
}

void TstMoney::parse()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(qint64, expected);
    const auto m = Money::parse(text, QLocale(locale));
    QCOMPARE(m.has_value(), ok);
    if (ok)
        QCOMPARE(m->raw(), expected);
}

void TstMoney::format_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<qint64>("raw");
    QTest::addColumn<QString>("currency");
    QTest::addColumn<QString>("two");
    QTest::addColumn<QString>("four");
    // Rows that leave this column out expect the same text as the currency column.
    QTest::addColumn<QString>("exact");   // the currency format with the decimals the amount has
    auto row = [](const char *name, const char *loc, qint64 raw, const char *cur, const char *two,
                  const char *four, const char *exact = nullptr) {
        QTest::newRow(name) << QString::fromLatin1(loc) << raw << QString::fromUtf8(cur)
                            << QString::fromUtf8(two) << QString::fromUtf8(four)
                            << QString::fromUtf8(exact ? exact : cur);
    };
    row("es 12.5", "es_ES", 125000, "12,50\u00a0€", "12,50", "12,5000");
    // The expected es_ES strings leave a four-digit integer part ungrouped but group larger ones.
    row("es grouped", "es_ES", 12345600, "1234,56\u00a0€", "1234,56", "1234,5600");
    row("es large grouped", "es_ES", 123456780000LL, "12.345.678,00\u00a0€", "12.345.678,00",
        "12.345.678,0000");
    row("es negative", "es_ES", -32500, "-3,25\u00a0€", "-3,25", "-3,2500");
    // The currency and two-decimal forms round half to even: 1.245 gives 1.24 and 1.235 gives
    // 1.24, while the exact form keeps all three decimals.
    row("es half even down", "es_ES", 12450, "1,24\u00a0€", "1,24", "1,2450", "1,245\u00a0€");
    row("es half even up", "es_ES", 12350, "1,24\u00a0€", "1,24", "1,2350", "1,235\u00a0€");
    row("es four decimals", "es_ES", 12345, "1,23\u00a0€", "1,23", "1,2345", "1,2345\u00a0€");
    // -0.0049 rounds to zero at two decimals and is shown without a minus sign; the four-decimal
    // and exact forms keep the sign.
    row("es tiny negative is zero", "es_ES", -49, "0,00\u00a0€", "0,00", "-0,0049", "-0,0049\u00a0€");
    row("en 12.5", "en_US", 125000, "$12.50", "12.50", "12.5000");
    row("en grouped", "en_US", 12345600, "$1,234.56", "1,234.56", "1,234.5600");
    // The en_US currency form shows negatives in brackets, while the plain forms use a minus sign.
    row("en negative", "en_US", -32500, "($3.25)", "-3.25", "-3.2500");
    // -3.255 is a tie at two decimals, and rounding half to even gives 3.26.
    row("en negative three decimals", "en_US", -32550, "($3.26)", "-3.26", "-3.2550", "($3.255)");
    row("ar native digits", "ar_EG", 12345600, "\u0661\u066c\u0662\u0663\u0664\u066b\u0665\u0666\u00a0\u062c.\u0645.\u200f",
        "\u0661\u066c\u0662\u0663\u0664\u066b\u0665\u0666", "\u0661\u066c\u0662\u0663\u0664\u066b\u0665\u0666\u0660\u0660");
    // At the maximum the two-decimal form rounds .5807 down to .58.
    row("en max", "en_US", std::numeric_limits<qint64>::max(), "$922,337,203,685,477.58",
        "922,337,203,685,477.58", "922,337,203,685,477.5807", "$922,337,203,685,477.5807");
}

void TstMoney::format()
{
    QFETCH(QString, locale);
    QFETCH(qint64, raw);
    QFETCH(QString, currency);
    QFETCH(QString, two);
    QFETCH(QString, four);
    QFETCH(QString, exact);
    const QLocale loc(locale);
    const Money m = Money::fromRaw(raw);
    QCOMPARE(m.toCurrencyString(loc), currency);
    QCOMPARE(m.toString(2, loc), two);
    QCOMPARE(m.toString(4, loc), four);
    QCOMPARE(m.toCurrencyStringExact(loc), exact);
}

void TstMoney::roundTrip()
{
    // What the programs print, they read back unchanged, in both locales.
    const QList<qint64> values{0, 1, -1, 12340, 125000, -32500, 12345678, 1234567890123LL};
    // Each value is printed with four decimals and parsed back in the same locale, expecting the
    // same raw value.
    for (const char *name : {"es_ES", "en_US", "fr_FR", "de_CH", "ja_JP", "ar_EG", "hi_IN"}) {
        const QLocale loc(QString::fromLatin1(name));
        for (qint64 v : values) {
            const Money m = Money::fromRaw(v);
            const auto back = Money::parse(m.toString(4, loc), loc);
            QVERIFY2(back.has_value(), qPrintable(m.toString(4, loc)));
            QCOMPARE(back->raw(), v);
            // The currency form is rounded to two decimals, so only whole-cent values (raw
            // divisible by 100) are expected to read back; ja_JP is left out of this check.
            if (v % 100 == 0 && !QLatin1String(name).startsWith(QLatin1String("ja"))) {
                const auto cur = Money::parse(m.toCurrencyString(loc), loc);
                QVERIFY2(cur.has_value(), qPrintable(m.toCurrencyString(loc)));
                QCOMPARE(cur->raw(), v);
            }
        }
    }
}

void TstMoney::parseBounded_data()
{
    QTest::addColumn<QString>("text");
    // A limit of 0 selects Money::typedLimit() instead of a limit in whole units.
    QTest::addColumn<qint64>("limitUnits");
    QTest::addColumn<int>("error");
    QTest::addColumn<qint64>("raw");
    const int none = int(Money::InputError::None), empty = int(Money::InputError::Empty),
              junk = int(Money::InputError::NotANumber), range = int(Money::InputError::OutOfRange);
    QTest::newRow("plain") << "12,3456" << qint64(100) << none << qint64(123456);
    // The limit holds in both directions and is inclusive: ±100 passes, 100.0001 and -101 do not.
    QTest::newRow("at the limit") << "100" << qint64(100) << none << qint64(1000000);
    QTest::newRow("negative at the limit") << "-100" << qint64(100) << none << qint64(-1000000);
    QTest::newRow("above the limit") << "100,0001" << qint64(100) << range << qint64(0);
    QTest::newRow("below minus the limit") << "-101" << qint64(100) << range << qint64(0);
    // Numbers beyond the qint64 range report OutOfRange, not NotANumber.
    QTest::newRow("beyond 64 bits") << "900000000000000000000" << qint64(100) << range << qint64(0);
    QTest::newRow("beyond 64 bits, negative") << "-9223372036854775808" << qint64(100) << range << qint64(0);
    QTest::newRow("the default limit") << "10000001" << qint64(0) << range << qint64(0);
    QTest::newRow("letters") << "12a" << qint64(100) << junk << qint64(0);
    QTest::newRow("blank") << "  " << qint64(100) << empty << qint64(0);
}

void TstMoney::parseBounded()
{
    QFETCH(QString, text);
    QFETCH(qint64, limitUnits);
    QFETCH(int, error);
    QFETCH(qint64, raw);
    const QLocale es(QStringLiteral("es_ES"));
    // Texts are read as es_ES, so the comma is the decimal mark.
    const Money::Input in = limitUnits ? Money::parseBounded(text, Money::fromUnits(limitUnits), es)
                                       : Money::parseBounded(text, Money::typedLimit(), es);
    QCOMPARE(int(in.error), error);
    QCOMPARE(in.ok(), error == int(Money::InputError::None));
    if (in.ok())
        QCOMPARE(in.value->raw(), raw);
    // What an edit box shows reads back exactly.
    for (qint64 v : {qint64(350), qint64(25000), qint64(-12345), qint64(1200), qint64(1)}) {
        const QString shown = Money::fromRaw(v).toEditString(es);
        QCOMPARE(Money::parseBounded(shown, Money::typedLimit(), es).value->raw(), v);
    }
    // The edit form keeps at least two decimals and drops trailing zeros beyond them: 350 raw
    // shows 0,035 and 25000 raw shows 2,50.
    QCOMPARE(Money::fromRaw(350).toEditString(es), QStringLiteral("0,035"));
    QCOMPARE(Money::fromRaw(25000).toEditString(es), QStringLiteral("2,50"));
    // The operator is told the limit in the locale's format.
    const QString msg = Money::inputErrorText(Money::InputError::OutOfRange, Money::fromUnits(10000000),
                                              [](const QString &, const QString &d) { return d; }, es);
    QVERIFY2(msg.contains(QStringLiteral("10.000.000,00")), qPrintable(msg));
}

void TstMoney::multiplyBounded_data()
{
    QTest::addColumn<qint64>("price");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("raw");
    // The price is a raw value and the quantity a double; the product keeps all four decimals, as
    // 0.035 times 100 gives 3.5.
    QTest::newRow("0.035 x 100 keeps its decimals") << qint64(350) << 100.0 << true << qint64(35000);
    QTest::newRow("0.0035 x 3, exact") << qint64(35) << 3.0 << true << qint64(105);
    // 0.3 is taken as the decimal it reads as, so 1.1 times 0.3 is exactly 0.33.
    QTest::newRow("1.1 x 0.3, the decimal it reads as") << qint64(11000) << 0.3 << true << qint64(3300);
    // 5 times 0.5 is 2.5 raw and goes to 2; 15 times 0.5 is 7.5 raw and goes to 8.
    QTest::newRow("half to even down") << qint64(5) << 0.5 << true << qint64(2);
    QTest::newRow("half to even up") << qint64(15) << 0.5 << true << qint64(8);
    QTest::newRow("negative quantity") << qint64(25000) << -2.0 << true << qint64(-50000);
    // 100000 units times 100 is 10000000 units, which is accepted; one raw unit more in the price
    // pushes the product just past that and it is refused.
    QTest::newRow("the limit exactly") << qint64(1000000000) << 100.0 << true << qint64(100000000000LL);
    QTest::newRow("100000 x 900000000000000 overflows") << qint64(9000000000000000000LL) << 100000.0 << false << qint64(0);
    QTest::newRow("just above the limit") << qint64(1000000001) << 100.0 << false << qint64(0);
    // Infinite and NaN quantities give no value.
    QTest::newRow("not finite") << qint64(10000) << std::numeric_limits<double>::infinity() << false << qint64(0);
    QTest::newRow("not a number") << qint64(10000) << std::numeric_limits<double>::quiet_NaN() << false << qint64(0);
}

void TstMoney::multiplyBounded()
{
    QFETCH(qint64, price);
    QFETCH(double, quantity);
    QFETCH(bool, ok);
    QFETCH(qint64, raw);
    const auto m = Money::multiplyBounded(Money::fromRaw(price), quantity);
    QCOMPARE(m.has_value(), ok);
    if (ok) {
        QCOMPARE(m->raw(), raw);
        // Where the bounded form succeeds, the unbounded one must give the same value.
        QCOMPARE(Money::multiply(Money::fromRaw(price), quantity).raw(), raw);
    } else if (std::isfinite(quantity)) {
        // The saturating form never wraps to the other sign.
        QVERIFY(Money::multiply(Money::fromRaw(price), quantity) > Money());
    }
}

QTEST_GUILESS_MAIN(TstMoney)
#include "tst_money.moc"
