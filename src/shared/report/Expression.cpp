/*
 * Compiles a formula's text into a postfix list of steps and runs that list on a stack against one
 * row's values. Reader walks the text by recursive descent and emits (operation code, number)
 * pairs, where the code is the Step::Kind ordinal. It also collects each distinct field name.
 * parse turns the pairs into Steps. eval pushes numbers and field values, folds operators over
 * them, and tracks whether the result stays whole.
 */
#include "shared/report/Expression.h"

#include <cmath>

namespace orv::report {

namespace {

// Recursive descent over the text: expr = term {(+|-) term}; term = unary {(*|/) unary};
// unary = [-|+] unary | primary; primary = number | field | "(" expr ")".
class Reader {
public:
    // Steps go into out and names into fields, both owned by the caller; the Reader keeps only a
    // reference to text, so all three must outlive it.
    Reader(const QString &text, std::vector<std::pair<int, double>> &out, QStringList &fields)
        : s_(text), out_(out), fields_(fields) {}

    QString run()
    {
        expr();
        skip();
        // After one full expression, leftover non-space text is an error: "2 3" stops after the 2
        // and reports up to ten characters from there.
        if (error_.isEmpty() && pos_ < s_.size())
            fail(QStringLiteral("unexpected \"%1\"").arg(s_.mid(pos_, 10)));
        return error_;
    }

private:
    void skip()
    {
        while (pos_ < s_.size() && s_[pos_].isSpace())
            ++pos_;
    }
    bool eat(QChar c)
    {
        skip();
        if (pos_ < s_.size() && s_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    // Only the first error is kept, so the message names where reading first went wrong and later
    // calls while unwinding do not overwrite it.
    void fail(const QString &why)
    {
        if (error_.isEmpty())
            error_ = why;
    }
    // Codes match Step::Kind in declaration order (0 number, 1 field, 2 add, 3 sub, 4 mul, 5 div,
    // 6 neg), so parse casts them straight back.
    void push(int op, double v = 0) { out_.emplace_back(op, v); }

    void expr()
    {
        term();
        while (error_.isEmpty()) {
            // The operator is pushed after its right operand, which gives postfix; looping left to
            // right, "8 - 3 - 1" becomes 8 3 sub 1 sub, i.e. 4.
            if (eat(u'+')) { term(); push(2); }
            else if (eat(u'-')) { term(); push(3); }
            else break;
        }
    }
    void term()
    {
        unary();
        while (error_.isEmpty()) {
            if (eat(u'*')) { unary(); push(4); }
            else if (eat(u'/')) { unary(); push(5); }
            else break;
        }
    }
    void unary()
    {
        // Every parenthesis and sign passes through here, so this bounds the recursion on input
        // such as 300 opening parentheses.
        if (++depth_ > 200) {
            fail(QStringLiteral("too deeply nested"));
            return;
        }
        if (eat(u'-')) {
            // A sign binds tighter than * and /: "-2*3" gives 2 neg 3 mul.
            unary();
            push(6);
        } else if (eat(u'+')) {
            unary();
        } else {
            primary();
        }
        --depth_;
    }
    void primary()
    {
        skip();
        if (pos_ >= s_.size()) {
            fail(QStringLiteral("incomplete"));
            return;
        }
        if (eat(u'(')) {
            expr();
            if (!eat(u')'))
                fail(QStringLiteral("\")\" missing"));
            return;
        }
        const qsizetype start = pos_;
        if (s_[pos_].isDigit() || s_[pos_] == u'.') {
            while (pos_ < s_.size() && (s_[pos_].isDigit() || s_[pos_] == u'.'))
                ++pos_;
            bool ok = false;
            const double v = s_.mid(start, pos_ - start).toDouble(&ok);
            if (!ok)
                fail(QStringLiteral("bad number \"%1\"").arg(s_.mid(start, pos_ - start)));
            push(0, v);
            return;
        }
        if (s_[pos_].isLetter() || s_[pos_] == u'_') {
            while (pos_ < s_.size() && (s_[pos_].isLetterOrNumber() || s_[pos_] == u'_'))
                ++pos_;
            const QString name = s_.mid(start, pos_ - start);
            qsizetype i = 0;
            // Names match ignoring case, so "cant" and "CANT" share one index and the first
            // spelling seen is kept; the index then travels in the double slot.
            while (i < fields_.size() && fields_[i].compare(name, Qt::CaseInsensitive) != 0)
                ++i;
            if (i == fields_.size())
                fields_ << name;
            push(1, double(i));
            return;
        }
        fail(QStringLiteral("unexpected \"%1\"").arg(s_[pos_]));
    }

    const QString &s_;
    std::vector<std::pair<int, double>> &out_;
    QStringList &fields_;
    QString error_;
    qsizetype pos_ = 0;
    int depth_ = 0;
};

// Decides Value::whole for a field. Integer and boolean types count as whole, and so does text
// with no '.' or exponent 'e'. Any other type, doubles included, does not count, even when its
// value is integral.
bool wholeValue(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong: case QMetaType::Bool:
        return true;
    case QMetaType::QString: case QMetaType::QByteArray: {
        const QString s = v.toString();
        return !s.contains(u'.') && !s.contains(u'e', Qt::CaseInsensitive);
    }
    default:
        return false;
    }
}

} // namespace

Expression Expression::parse(const QString &text)
{
    Expression e;
    // Blank text is rejected here; the Reader would otherwise report it as incomplete.
    if (text.trimmed().isEmpty()) {
        e.error_ = QStringLiteral("empty");
        return e;
    }
    std::vector<std::pair<int, double>> steps;
    e.error_ = Reader(text, steps, e.fields_).run();
    if (!e.error_.isEmpty()) {
        // On failure the names gathered so far are dropped, so an invalid expression reports no
        // fields.
        e.fields_.clear();
        return e;
    }
    for (const auto &[op, v] : steps) {
        Step s;
        s.kind = Step::Kind(op);
        if (s.kind == Step::Field)
            s.field = int(v);
        else
            s.number = v;
        e.program_.push_back(s);
    }
    return e;
}

std::optional<Expression::Value> Expression::eval(const std::function<QVariant(int)> &field) const
{
    if (!isValid())
        return std::nullopt;
    std::vector<Value> stack;
    stack.reserve(program_.size());
    for (const Step &s : program_) {
        switch (s.kind) {
        case Step::Number:
            // A literal is whole when it has no fractional part: "2.0" counts, "2.5" does not.
            stack.push_back({s.number, s.number == std::floor(s.number)});
            break;
        case Step::Field: {
            const QVariant v = field(s.field);
            bool ok = false;
            // A null field counts as 0 and as whole; a non-null value that does not convert to a
            // number makes the whole evaluation give no value.
            const double d = v.isNull() ? 0 : v.toDouble(&ok);
            if (!v.isNull() && !ok)
                return std::nullopt;   // a text that is not a number
            stack.push_back({d, v.isNull() || wholeValue(v)});
            break;
        }
        case Step::Neg:
            stack.back().number = -stack.back().number;
            break;
        default: {
            const Value b = stack.back();
            stack.pop_back();
            Value &a = stack.back();
            // The right operand is popped and folded into the left one still on the stack; the
            // result is whole only if both were.
            a.whole = a.whole && b.whole;
            if (s.kind == Step::Add) a.number += b.number;
            else if (s.kind == Step::Sub) a.number -= b.number;
            else if (s.kind == Step::Mul) a.number *= b.number;
            else {
                if (b.number == 0)
                    return std::nullopt;
                a.number /= b.number;
                // Any division marks the result as not whole, even 6 / 3.
                a.whole = false;
            }
        }
        }
    }
    // A well-formed program leaves exactly one value; an infinite or NaN result gives no value.
    if (stack.size() != 1 || !std::isfinite(stack.back().number))
        return std::nullopt;
    return stack.back();
}

} // namespace orv::report
