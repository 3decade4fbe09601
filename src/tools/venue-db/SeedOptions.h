#pragma once
#include <QtGlobal>

namespace orv {
class Database;
}

namespace orv::venuedb {

// Inserts the one options row with the values a new database is delivered with; iva_gen points
// at the given tax rate.
void insertOptionsRow(Database &db, qlonglong generalTaxId);

} // namespace orv::venuedb
