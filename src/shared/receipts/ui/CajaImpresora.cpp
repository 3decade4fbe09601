/*
 * Fills an editable combo box with printer choices and reads the chosen printer back. Each entry's
 * data holds the value to return: NoPrinter for the "none" entry, the queue name for the others.
 * impresoraDeCaja maps a shown text that matches an entry to that entry's data, and treats any
 * other typed text as a printer name.
 */
#include "shared/receipts/ui/CajaImpresora.h"
#include "platform/RawPrinter.h"
#include "shared/options/Options.h"
#include <QComboBox>
#include <QLineEdit>

namespace orv {

void llenarCajaImpresora(QComboBox *c, const QStringList &sistema, const QString &guardada, const QString &ninguna)
{
    c->clear();
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(24);
    if (!ninguna.isEmpty())
        c->addItem(ninguna, NoPrinter);
    for (const QString &p : sistema)
        c->addItem(p, p);
    const QString g = guardada.trimmed();
    // When "no printer" is stored and there is no "none" entry, the box is left blank;
    // impresoraDeCaja reads blank as NoPrinter.
    if (RawPrinter::isNoPrinter(g)) {
        if (ninguna.isEmpty()) {
            c->setCurrentIndex(-1);
            c->setEditText(QString());
        } else {
            c->setCurrentIndex(0);
        }
        return;
    }
    if (c->findData(g) < 0)
        c->addItem(g, g);   // a queue not installed here, a device or a file keeps its name
    c->setCurrentIndex(c->findData(g));
}

QString impresoraDeCaja(const QComboBox *c)
{
    const QString texto = c->currentText().trimmed();
    if (texto.isEmpty())
        return NoPrinter;
    const int i = c->findText(texto);
    if (i >= 0) {
        const QString v = c->itemData(i).toString();
        // An entry with empty data returns its shown text instead.
        return v.isEmpty() ? texto : v;
    }
    // Typed text that names "no printer" is normalised to NoPrinter.
    return RawPrinter::isNoPrinter(texto) ? NoPrinter : texto;
}

} // namespace orv
