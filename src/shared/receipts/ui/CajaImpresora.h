#pragma once
// A printer box: the system's print queues to choose from, and room to type a queue that is not
// installed here, a device ("/dev/usb/lp0") or a file ("/tmp/tickets.txt"). The first entry,
// when given, means no printer. What the box reads back is what the printing code takes: a queue
// name, a path, or "NoPrinter".
#include <QString>
#include <QStringList>

class QComboBox;

namespace orv {

// Fills c (made editable) with the "no printer" entry (when ninguna is not empty), the system's
// queues and, when it is none of them, the stored name, and shows the stored one.
void llenarCajaImpresora(QComboBox *c, const QStringList &sistema, const QString &guardada, const QString &ninguna);
// The printer the box names: an entry's stored value when its text is shown, else the typed text;
// "NoPrinter" when empty or the "no printer" entry.
QString impresoraDeCaja(const QComboBox *c);

} // namespace orv
