#pragma once
// The arithmetic of a template's variable: numbers, the row's fields by name (letter case
// ignored), + - * / and parentheses, e.g. "CANT * PRECIO" or "(SALDO_FIN - SALDO_ANT) / 2".
// A field that is empty counts as 0; a division by 0 gives no value.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

namespace orv::report {

class Expression {
public:
    // An expression that cannot be read keeps `error` (a short English text naming what is
    // wrong) and evaluates to no value.
    static Expression parse(const QString &text);

    bool isValid() const { return error_.isEmpty(); }
    QString error() const { return error_; }
    // The fields it reads, as written, each once.
    QStringList fields() const { return fields_; }

    struct Value {
        double number = 0;
        bool whole = true;      // every field and number it used was a whole number, and no division
    };
    // `field(i)` gives the value of fields()[i] on the row being evaluated.
    std::optional<Value> eval(const std::function<QVariant(int)> &field) const;

private:
    struct Step {
        enum Kind { Number, Field, Add, Sub, Mul, Div, Neg } kind = Number;
        double number = 0;
        int field = -1;
    };
    std::vector<Step> program_;   // postfix
    QStringList fields_;
    QString error_;
};

} // namespace orv::report
