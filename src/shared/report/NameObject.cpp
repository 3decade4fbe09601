/*
 * Applies the name picker's rules. It offers candidates no template item bears, dropping
 * case-insensitive repeats, and accepts a trimmed name the template reports free.
 */
#include "shared/report/NameObject.h"

namespace orv::report {

QStringList namesOffered(const QStringList &candidates, const Template &t)
{
    QStringList out;
    for (const QString &c : candidates)
        if (!t.find(c) && !out.contains(c, Qt::CaseInsensitive))
            out << c;
    return out;
}

bool nameAcceptable(const QString &name, const Template &t, const Item *self)
{
    return t.nameIsFree(name.trimmed(), self);
}

} // namespace orv::report
