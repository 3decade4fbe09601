#pragma once
// The two chains that keep the tariff tables consistent, shared by every program that edits or
// reads them: a variable tariff's intervals run from 0 minutes, each starting where the previous
// one ends; a weekday's time bands tile the day, each starting where the previous one ends and
// the first starting where the last ends (across midnight). The containment rule the console
// bills by (TarifasCache::IndiceFranja) reads such bands as covering every moment of the day
// exactly once.
#include <QList>
#include <QTime>
#include <cstdint>

namespace orv {

// Interval ends in ascending order -> their starts (0 for the first).
QList<std::int32_t> encadenarIntervalos(const QList<std::int32_t> &finesOrdenados);

// Band ends in ascending order -> their starts: one band runs the whole day (start = end); two or
// more: the first starts at the last one's end, each other at the previous one's end.
QList<QTime> encadenarFranjas(const QList<QTime> &finesOrdenados);

} // namespace orv
