#include "shared/db/SqliteExtensions.h"
#include "shared/db/SincroniaWal.h"

#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <memory>
#include <sqlite3.h>

namespace orv::detail {

namespace {

// SQLite's NOCASE folds ASCII letters only ("Ñ" and "ñ" differ). Every connection of ours replaces
// it with a collation that ignores the case of every letter, so names and codes compare and stay
// unique as on PostgreSQL's citext.
int compareNoCase(void *, int lenA, const void *a, int lenB, const void *b)
{
    const auto *pa = static_cast<const unsigned char *>(a);
    const auto *pb = static_cast<const unsigned char *>(b);
    // Identical bytes are equal under any folding and ASCII letters are folded in place, so only
    // a difference at a letter beyond ASCII goes through QString, from the start of that letter:
    // a sort or grouping by names such as "Artículo 12" compares equal ones at every step.
    const int n = std::min(lenA, lenB);
    int i = 0;
    for (; i < n; ++i) {
        unsigned char ca = pa[i], cb = pb[i];
        if (ca == cb)
            continue;
        if ((ca | cb) & 0x80)
            break;
        if (ca >= 'A' && ca <= 'Z') ca += 32;
        if (cb >= 'A' && cb <= 'Z') cb += 32;
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (i == n && ((i == lenA || !(pa[i] & 0x80)) && (i == lenB || !(pb[i] & 0x80))))
        return lenA == lenB ? 0 : (lenA < lenB ? -1 : 1);
    while (i > 0 && (pa[i - 1] & 0x80) && ((i < lenA && (pa[i] & 0xC0) == 0x80) || (i < lenB && (pb[i] & 0xC0) == 0x80)))
        --i;   // back to the first byte of the letter that differs
    const QString sa = QString::fromUtf8(reinterpret_cast<const char *>(pa) + i, lenA - i);
    const QString sb = QString::fromUtf8(reinterpret_cast<const char *>(pb) + i, lenB - i);
    const int c = sa.compare(sb, Qt::CaseInsensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// LIKE folds ASCII only as well; it is replaced the same way (X LIKE P is like(P, X[, escape])).
QString argText(sqlite3_value *v)
{
    const unsigned char *t = sqlite3_value_text(v);
    return QString::fromUtf8(reinterpret_cast<const char *>(t), sqlite3_value_bytes(v)).toCaseFolded();
}

// "%" any run, "_" one character, the escape character takes the next one literally.
bool likeMatch(const QString &pattern, const QString &text, QChar escape)
{
    qsizetype p = 0, t = 0, starP = -1, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size()) {
            const QChar c = pattern.at(p);
            if (c == escape && p + 1 < pattern.size()) {
                if (pattern.at(p + 1) == text.at(t)) {
                    p += 2;
                    ++t;
                    continue;
                }
            } else if (c == QLatin1Char('%') && c != escape) {
                starP = ++p;
                starT = t;
                continue;
            } else if ((c == QLatin1Char('_') && c != escape) || c == text.at(t)) {
                ++p;
                ++t;
                continue;
            }
        }
        if (starP < 0)
            return false;
        p = starP;
        t = ++starT;
    }
    while (p < pattern.size() && pattern.at(p) == QLatin1Char('%'))
        ++p;
    return p == pattern.size();
}

// The same match on plain ASCII bytes, letters folded in place (nearly every name and code):
// no conversion per row.
bool likeMatchAscii(const unsigned char *pat, int pn, const unsigned char *text, int tn, int escape)
{
    const auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; };
    int p = 0, t = 0, starP = -1, starT = 0;
    while (t < tn) {
        if (p < pn) {
            const unsigned char c = pat[p];
            if (fold(c) == escape && p + 1 < pn) {
                if (fold(pat[p + 1]) == fold(text[t])) {
                    p += 2;
                    ++t;
                    continue;
                }
            } else if (c == '%' && c != escape) {
                starP = ++p;
                starT = t;
                continue;
            } else if ((c == '_' && c != escape) || fold(c) == fold(text[t])) {
                ++p;
                ++t;
                continue;
            }
        }
        if (starP < 0)
            return false;
        p = starP;
        t = ++starT;
    }
    while (p < pn && pat[p] == '%')
        ++p;
    return p == pn;
}

bool isAscii(const unsigned char *s, int n)
{
    for (int i = 0; i < n; ++i)
        if (s[i] & 0x80)
            return false;
    return true;
}

void likeFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return sqlite3_result_null(ctx);
    {
        const unsigned char *pat = sqlite3_value_text(argv[0]);
        const int pn = sqlite3_value_bytes(argv[0]);
        const unsigned char *text = sqlite3_value_text(argv[1]);
        const int tn = sqlite3_value_bytes(argv[1]);
        int escape = -1;
        bool ascii = pat && text && isAscii(pat, pn) && isAscii(text, tn);
        if (ascii && argc == 3) {
            const unsigned char *e = sqlite3_value_text(argv[2]);
            ascii = e && sqlite3_value_bytes(argv[2]) == 1 && !(e[0] & 0x80);
            escape = ascii ? (e[0] >= 'A' && e[0] <= 'Z' ? e[0] + 32 : e[0]) : -1;
        }
        if (ascii)
            return sqlite3_result_int(ctx, likeMatchAscii(pat, pn, text, tn, escape) ? 1 : 0);
    }
    QChar escape;
    if (argc == 3) {
        const QString e = argText(argv[2]);
        if (e.size() != 1)
            return sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
        escape = e.at(0);
    }
    sqlite3_result_int(ctx, likeMatch(argText(argv[0]), argText(argv[1]), escape) ? 1 : 0);
}

} // namespace

bool installCaseRules(const QVariant &handle)
{
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3 *h = *static_cast<sqlite3 *const *>(handle.constData());
    constexpr int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    return h && sqlite3_create_collation_v2(h, "NOCASE", SQLITE_UTF8, nullptr, compareNoCase, nullptr) == SQLITE_OK
        && sqlite3_create_function_v2(h, "like", 2, flags, nullptr, likeFunction, nullptr, nullptr, nullptr) == SQLITE_OK
        && sqlite3_create_function_v2(h, "like", 3, flags, nullptr, likeFunction, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool setCommitHook(const QVariant &handle, std::function<int(int)> *f)
{
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3 *h = *static_cast<sqlite3 *const *>(handle.constData());
    if (!h || !f)
        return false;
    sqlite3_wal_hook(
        h,
        [](void *p, sqlite3 *, const char *, int frames) { return (*static_cast<std::function<int(int)> *>(p))(frames); },
        f);
    return true;
}

std::function<int(int)> commitsSincronizados(const QVariant &handle, const QString &archivo)
{
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return {};
    sqlite3 *h = *static_cast<sqlite3 *const *>(handle.constData());
    auto wal = std::make_shared<SincroniaWal>(archivo);
    return [h, wal](int frames) {
        // The commit stands and every connection sees it: reported as failed, a sale would be
        // made again. The next commit's sync covers this one's frames too.
        if (!wal->sincronizar())
            qWarning("The database's log could not be synced after a commit: %s", qUtf8Printable(wal->error()));
        if (frames >= SincroniaWal::framesCopia)
            sqlite3_wal_checkpoint_v2(h, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        return SQLITE_OK;
    };
}

} // namespace orv::detail
