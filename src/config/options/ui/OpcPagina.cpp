/*
 * Implements the base options page and the opc control helpers the pages share. The page holds
 * references to the console and translator, and db() dereferences the console's database pointer,
 * so it needs one that is open. The combo helpers keep a stored value that no item stands for as
 * an extra item tagged with a private data role. posicion and esValorGuardado read that value
 * back, and setPosicion removes old tagged items before choosing again.
 */
#include "config/options/ui/OpcPagina.h"
#include "config/app/ui/TFrmConsola.h"
#include "platform/RawPrinter.h"
#include "platform/MessageBox.h"
#include "shared/receipts/ui/CajaImpresora.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QStackedWidget>

namespace orv {

OpcPagina::OpcPagina(TFrmConsola &consola, const Translator &lenguaje, const QString &name, QWidget *parent)
    : QWidget(parent), consola_(consola), lenguaje_(lenguaje)
{
    setObjectName(name);
}

Database &OpcPagina::db() const { return *consola_.database(); }

QString OpcPagina::tr2(const char *key, const char *fallback) const
{
    return lenguaje_.str(QString::fromLatin1(key), QString::fromUtf8(fallback));
}

void OpcPagina::errorBase(const QString &text) { MessageBox::error(this, text, tr2("Atencion", "Atención")); }

void OpcPagina::llenarImpresoras(QComboBox *c, const QString &actual) const
{
    llenarCajaImpresora(c, RawPrinter::installedPrinters(), actual, tr2("ninguna", "(ninguna)"));
}

void OpcPagina::mostrarSubpagina(int n)
{
    // A number past the last inner page leaves the page shown as it is. Pages without inner pages
    // ignore the call.
    if (sub_ && n < sub_->count())
        sub_->setCurrentIndex(n);
}

void OpcPagina::primeraSubpagina()
{
    if (sub_)
        sub_->setCurrentIndex(0);
}

namespace opc {

namespace {
// An item standing for a stored value that no item of the list means: it reads back as that value.
constexpr int RolValor = Qt::UserRole + 1;

void quitarValorGuardado(QComboBox *c)
{
    // Walks backwards so removing an item does not shift the indexes still to be checked.
    for (int i = c->count() - 1; i >= 0; --i)
        if (c->itemData(i, RolValor).isValid())
            c->removeItem(i);
}
} // namespace

QCheckBox *check(QWidget *parent, const char *name, const char *text)
{
    auto *c = make<QCheckBox>(parent, QString::fromLatin1(name));
    c->setText(QString::fromUtf8(text));
    return c;
}

QComboBox *combo(QWidget *parent, const char *name, const QStringList &items)
{
    auto *c = make<QComboBox>(parent, QString::fromLatin1(name));
    c->addItems(items);
    return c;
}

QLabel *label(QWidget *parent, const char *name, const char *text)
{
    auto *l = make<QLabel>(parent, QString::fromLatin1(name));
    l->setText(QString::fromUtf8(text));
    return l;
}

// For example, pos 5 in a three-item combo selects item 0; an empty combo ends with no selection.
void setCombo(QComboBox *c, int pos) { c->setCurrentIndex(pos >= 0 && pos < c->count() ? pos : (c->count() ? 0 : -1)); }

void setPosicion(QComboBox *c, int pos, const QString &otro)
{
    quitarValorGuardado(c);
    if (pos >= 0 && pos < c->count()) {
        c->setCurrentIndex(pos);
        return;
    }
    // For example, pos 7 in a two-item combo adds "Valor guardado: 7" carrying 7 in RolValor, and
    // selects it.
    c->addItem(otro.arg(pos));
    c->setItemData(c->count() - 1, pos, RolValor);
    c->setCurrentIndex(c->count() - 1);
}

int posicion(const QComboBox *c)
{
    const QVariant v = c->currentData(RolValor);
    return v.isValid() ? v.toInt() : c->currentIndex();
}

bool esValorGuardado(const QComboBox *c) { return c->currentData(RolValor).isValid(); }

void setComboData(QComboBox *c, const QString &code, const QString &noExiste)
{
    const QString k = code.trimmed();
    // A blank code selects item 0. Otherwise the item data is matched as a whole string, ignoring
    // case.
    int i = k.isEmpty() ? 0 : c->findData(k, Qt::UserRole, Qt::MatchFixedString);
    if (i < 0) {
        // A missing code is added with the code itself as data, so codigo returns it unchanged
        // unless the operator picks another item.
        c->addItem(noExiste.arg(k), k);
        i = c->count() - 1;
    }
    c->setCurrentIndex(i);
}

// Both item 0 and no selection read as a blank code.
QString codigo(const QComboBox *c) { return c->currentIndex() <= 0 ? QString() : c->currentData().toString(); }

// Four decimals are used unless the raw value's last two digits are zero; for example, raw 12500
// shows two decimals and raw 12345 shows four.
QString textoImporte(Money m) { return m.toString(m.raw() % 100 == 0 ? 2 : 4); }

} // namespace opc

} // namespace orv
