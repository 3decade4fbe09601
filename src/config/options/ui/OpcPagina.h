#pragma once
// A page of the options window: it builds its controls, fills them from the stored options and
// reads them back into the columns it saves. The window around it chooses the page, compares
// what was shown with what is read and saves.
#include <QWidget>
#include "shared/options/Options.h"
#include "platform/Translator.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QStackedWidget;

namespace orv {

class Database;
class TFrmConsola;

class OpcPagina : public QWidget {
    Q_OBJECT
public:
    OpcPagina(TFrmConsola &consola, const Translator &lenguaje, const QString &name, QWidget *parent);

    // Fills the controls from the stored options and whatever else the page shows (lists, files).
    virtual void cargar(const Opciones &o) = 0;
    // What the controls say, into the columns the page saves.
    virtual void leer(Opciones &) const {}
    // The texts built in code, again in the language now active.
    virtual void traducir() {}
    // The inner page a row of the navigation tree stands for (the row's number).
    virtual void mostrarSubpagina(int n);
    // Back to the first inner page, as the window opens.
    virtual void primeraSubpagina();

signals:
    // Something the stored options refer to changed under the page: the window shows it again.
    void recargar();

protected:
    Database &db() const;
    QString tr2(const char *key, const char *fallback) const;
    // The operator's error box for a failed database operation.
    void errorBase(const QString &text);
    // The installed printers, the stored one selected ("(none)" first).
    void llenarImpresoras(QComboBox *c, const QString &actual) const;
    // How a list shows a stored value none of its items means: a position, a deleted code.
    QString textoGuardado() const { return tr2("ValorGuardado", "Valor guardado: %1"); }
    QString textoNoExiste() const { return tr2("NoExiste", "%1 (no existe)"); }

    TFrmConsola &consola_;
    const Translator &lenguaje_;
    QStackedWidget *sub_ = nullptr;   // the inner pages, where the page has them
};

// The small control helpers the pages share.
namespace opc {

template <typename W>
W *make(QWidget *parent, const QString &name)
{
    auto *w = new W(parent);
    w->setObjectName(name);
    return w;
}
QCheckBox *check(QWidget *parent, const char *name, const char *text);
QComboBox *combo(QWidget *parent, const char *name, const QStringList &items);
QLabel *label(QWidget *parent, const char *name, const char *text);

// The item at pos, or the first one when no item is there.
void setCombo(QComboBox *c, int pos);
// Selects the item at the stored position; a position no item stands for is shown as itself
// (`otro` with %1) and reads back as that value.
void setPosicion(QComboBox *c, int pos, const QString &otro);
int posicion(const QComboBox *c);
// Whether the item shown stands for a stored value no item of the list means.
bool esValorGuardado(const QComboBox *c);
// Selects the item whose data is the code; "none" (position 0) for a blank code. A code that is
// not in the list (its row was deleted) is shown as itself, so it is kept unless changed.
void setComboData(QComboBox *c, const QString &code, const QString &noExiste);
// The code of the item shown; blank for "none".
QString codigo(const QComboBox *c);
// An amount with two decimals, or four where it has them.
QString textoImporte(Money m);

} // namespace opc

} // namespace orv
