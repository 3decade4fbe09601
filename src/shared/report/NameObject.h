#pragma once
// The name picker's rules ("TFrmNameObject"): which of a designer's names to offer for a new item,
// and whether a typed name may be given. Names compare without regard to letter case.
#include "shared/report/Template.h"

#include <QStringList>

namespace orv::report {

// The candidates no item of the template bears yet, in their order.
QStringList namesOffered(const QStringList &candidates, const Template &t);
// A name may be given when it is an identifier that no other item bears (`self` is skipped).
bool nameAcceptable(const QString &name, const Template &t, const Item *self = nullptr);

} // namespace orv::report
