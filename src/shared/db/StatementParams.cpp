#include "shared/db/EngineStatements.h"
#include "shared/db/Database.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>
#include <string>

namespace orv::detail {

namespace {

// Text as UTF-8 into a buffer kept between runs (QString::toUtf8() would allocate every time).
void utf8Into(QStringView text, std::string &out)
{
    const qsizetype n = text.size();
    const char16_t *in = text.utf16();
    // Nearly every text is ASCII: one byte each, copied in one pass that also tells whether it was.
    out.resize(size_t(n));
    char16_t high = 0;
    for (qsizetype i = 0; i < n; ++i) {
        high |= in[i];
        out[size_t(i)] = char(in[i]);
    }
    if (high < 0x80)
        return;
    out.resize(size_t(n) * 3);
    char *o = out.data();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = in[i];
        if (c < 0x80) {
            *o++ = char(c);
            continue;
        }
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && in[i + 1] >= 0xDC00 && in[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (in[++i] - 0xDC00);
        else if (c >= 0xD800 && c < 0xE000)
            c = 0xFFFD;   // a lone surrogate, as Qt's own conversion writes it
        if (c < 0x800) {
            *o++ = char(0xC0 | (c >> 6));
        } else if (c < 0x10000) {
            *o++ = char(0xE0 | (c >> 12));
            *o++ = char(0x80 | ((c >> 6) & 0x3F));
        } else {
            *o++ = char(0xF0 | (c >> 18));
            *o++ = char(0x80 | ((c >> 12) & 0x3F));
            *o++ = char(0x80 | ((c >> 6) & 0x3F));
        }
        *o++ = char(0x80 | (c & 0x3F));
    }
    out.resize(size_t(o - out.data()));
}

char *putDigits(char *o, int v, int width)
{
    for (int i = width - 1; i >= 0; --i, v /= 10)
        o[i] = char('0' + v % 10);
    return o + width;
}

} // namespace

// The stored layout of Dialect::dateTimeValue(), written by hand for the years 1-9999 (every real
// one): QLocale's formatter costs more than the statement it feeds.
void dateTimeText(const QDateTime &dt, DbEngine engine, std::string &out)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    if (d.year() < 1 || d.year() > 9999) {
        utf8Into(Dialect(engine).dateTimeValue(dt).toString(), out);
        return;
    }
    out.resize(23);
    char *o = putDigits(out.data(), d.year(), 4);
    *o++ = '-';
    o = putDigits(o, d.month(), 2);
    *o++ = '-';
    o = putDigits(o, d.day(), 2);
    *o++ = ' ';
    o = putDigits(o, t.hour(), 2);
    *o++ = ':';
    o = putDigits(o, t.minute(), 2);
    *o++ = ':';
    o = putDigits(o, t.second(), 2);
    *o++ = '.';
    putDigits(o, t.msec(), 3);
}

void Param::setText(QStringView v)
{
    if (v.isNull()) {
        kind = Kind::Null;
        return;
    }
    kind = Kind::Text;
    utf8Into(v, text);
}

void Param::setBytes(const QByteArray &v)
{
    if (v.isNull()) {
        kind = Kind::Null;
        return;
    }
    kind = Kind::Bytes;
    text.assign(v.constData(), size_t(v.size()));
}

// As Qt's drivers bind them: bools and integers as integers, doubles as doubles, text as text,
// bytes as bytes; money as its units, date-times in the stored layout, dates and times in ISO
// form; a null text or bytes and an invalid date or time as NULL; anything else as its text.
void Param::setVariant(const QVariant &v, DbEngine engine)
{
    static const int moneyType = QMetaType::fromType<Money>().id();
    if (v.isNull()) {   // also an invalid one
        kind = Kind::Null;
        return;
    }
    const int id = v.metaType().id();
    switch (id) {
    case QMetaType::QString:
        setText(*static_cast<const QString *>(v.constData()));
        return;
    case QMetaType::QByteArray:
        setBytes(*static_cast<const QByteArray *>(v.constData()));
        return;
    case QMetaType::LongLong:
        setInteger(*static_cast<const qlonglong *>(v.constData()));
        return;
    case QMetaType::Int:
        setInteger(*static_cast<const int *>(v.constData()));
        return;
    case QMetaType::Bool:
        setInteger(*static_cast<const bool *>(v.constData()) ? 1 : 0);
        return;
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::UInt:
    case QMetaType::Long:
        setInteger(v.toLongLong());
        return;
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong u = v.toULongLong();
        if (u <= qulonglong(std::numeric_limits<qlonglong>::max()))
            setInteger(qlonglong(u));
        else
            setUtf8(QByteArray::number(u).constData(), size_t(QByteArray::number(u).size()));
        return;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        setReal(v.toDouble());
        return;
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        if (!d.isValid())
            kind = Kind::Null;
        else
            utf8Into(d.toString(Qt::ISODate), text), kind = Kind::Text;
        return;
    }
    case QMetaType::QTime: {
        const QTime t = v.toTime();
        if (!t.isValid())
            kind = Kind::Null;
        else
            utf8Into(t.toString(QStringLiteral("HH:mm:ss.zzz")), text), kind = Kind::Text;
        return;
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (!dt.isValid())
            kind = Kind::Null;
        else
            dateTimeText(dt, engine, text), kind = Kind::Text;
        return;
    }
    default:
        if (id == moneyType) {
            setInteger(v.value<Money>().raw());
            return;
        }
        setText(v.toString());
        if (kind == Kind::Null)   // a type without a text is bound as an empty one, as before
            kind = Kind::Text, text.clear();
        return;
    }
}

QVariant Param::toVariant() const
{
    switch (kind) {
    case Kind::Null: return QVariant(QMetaType::fromType<QString>());
    case Kind::Integer: return QVariant(integer);
    case Kind::Real: return QVariant(real);
    case Kind::Text: return QVariant(QString::fromUtf8(text.data(), qsizetype(text.size())));
    case Kind::Bytes: return QVariant(QByteArray(text.data(), qsizetype(text.size())));
    }
    return {};
}

} // namespace orv::detail
