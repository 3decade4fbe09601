/*
 * Builds the options pages that edit lists: tariffs, the three voucher lists, the taxes and the
 * watched printers. Each page wraps a PaginaLista or PaginaTarifas whose load lambda reads rows
 * from BonosEditor or ImpresorasEditor. The add and modify buttons open a FormDialog built for
 * that kind of row; its check callback gathers the fields and calls the editor's save, and the
 * list reloads once the dialog is accepted. Delete asks for confirmation, calls the editor, shows
 * any DbError in the error box and reloads the list whether or not the delete failed.
 */
#include "config/options/ui/OpcListas.h"
#include "config/app/ui/FormDialog.h"
#include "config/languages/Plantillas.h"
#include "config/languages/ui/DisenoPlantillas.h"
#include "config/options/Impresoras.h"
#include "config/options/ui/Paginas.h"
#include "platform/MessageBox.h"
#include "platform/RawPrinter.h"
#include "shared/money/Formatos.h"
#include "shared/db/Database.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace orv {

using namespace opc;

namespace {

// Returns true only when the operator answers Yes in a Yes/No question box; any other answer
// counts as no.
bool confirmar(QWidget *parent, const QString &text, const QString &title)
{
    return MessageBox::show(parent, text, title, MessageBox::Icon::Question, MessageBox::Buttons::YesNo) == MessageBox::Answer::Yes;
}

} // namespace

// --- Tariffs --------------------------------------------------------------------------------

OpcTarifas::OpcTarifas(TFrmConsola &consola, const Translator &lenguaje, QWidget *parent)
    : OpcPagina(consola, lenguaje, QStringLiteral("TTarifas"), parent)
{
    auto *lay = new QVBoxLayout(this);
    tarifas_ = new PaginaTarifas(db(), lenguaje_, this);
    lay->addWidget(tarifas_, 1);
    auto *row = new QHBoxLayout;
    row->addWidget(label(this, "LblCambioTarifa", "Los puestos ocupados cambian de tarifa al cambiar la franja :"));
    // Item 0 means yes and item 1 means no; the option is stored as this position.
    cambioTarifa_ = combo(this, "cmbopciones", {QStringLiteral("Si "), QStringLiteral("No")});
    row->addWidget(cambioTarifa_);
    row->addStretch();
    lay->addLayout(row);
}

void OpcTarifas::cargar(const Opciones &o)
{
    tarifas_->setDatabase(db());
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so the tariff editor opens on today's day,
    // numbered 0 to 6 from Monday.
    tarifas_->setDia(QDate::currentDate().dayOfWeek() - 1);
    tarifas_->reload();
    // A stored value outside 0..1 is shown as an extra "Valor guardado: N" item, and posicion
    // reads it back unchanged.
    setPosicion(cambioTarifa_, o.cambiotarifa, textoGuardado());
}

// Writes back the selected position, or the stored out-of-range value while its extra item is
// still selected.
void OpcTarifas::leer(Opciones &o) const { o.cambiotarifa = posicion(cambioTarifa_); }
void OpcTarifas::traducir() { tarifas_->traducir(); }
void OpcTarifas::mostrarSubpagina(int n) { tarifas_->setSubPage(n); }
void OpcTarifas::primeraSubpagina() { tarifas_->setSubPage(0); }

// --- Vouchers -------------------------------------------------------------------------------

OpcBonos::OpcBonos(TFrmConsola &consola, const Translator &lenguaje, ListaBonos lista, QWidget *parent)
    : OpcPagina(consola, lenguaje,
                lista == ListaBonos::Tiempo ? QStringLiteral("TBonosTiempo") : lista == ListaBonos::Copias ? QStringLiteral("TBonosCopias") : QStringLiteral("TRecargas"),
                parent),
      lista_(lista)
{
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    // The grid's object name depends on which voucher list this page edits.
    const char *grid = lista == ListaBonos::Tiempo ? "DBGridbonos" : lista == ListaBonos::Copias ? "DBGridCopias" : "DBGridRecargas";
    // A lambda rather than a fixed list, so the header texts come from the translator each time
    // the list asks for them.
    auto headers = [this, lista] {
        QStringList h{tr2("ColCodigo", "Código"), tr2("ColDescripcion", "Descripción")};
        if (lista == ListaBonos::Tiempo)
            h << tr2("ColPrecioBono", "Precio bono") << tr2("ColTiempoBono", "Tiempo bono");
        else if (lista == ListaBonos::Copias)
            h << tr2("ColNumCopias", "Número de copias") << tr2("ColPrecio", "Precio");
        else
            h << tr2("ColImporteRecarga", "Importe recarga");
        return h;
    };
    // Each row is keyed by its code. Time vouchers show their minutes as hours:minutes:seconds,
    // widened to qint64 before the multiplication; for example, 90 minutes gives 5400 seconds.
    auto load = [this, lista] {
        QList<PaginaLista::Row> rows;
        for (const BonoRow &b : BonosEditor(db()).lista(lista)) {
            QStringList cells{b.codigo, b.descripcion};
            if (lista == ListaBonos::Tiempo)
                cells << b.precio.toString(2) << FormatoHMS(qint64(b.minutos) * 60);
            else if (lista == ListaBonos::Copias)
                cells << QString::number(b.copias) << b.precio.toString(2);
            else
                cells << b.precio.toString(2);
            rows.append({b.codigo, cells});
        }
        return rows;
    };
    // The modify callback ignores the key it receives, because dialogo reads the current key from
    // the list itself. Delete passes the key on to borrar.
    filas_ = new PaginaLista({QString::fromLatin1(grid), headers, QStringLiteral("BtnAdd"), QStringLiteral("BtnMod"), QStringLiteral("BtnDel"),
                              load, [this] { dialogo(true); }, [this](const QVariant &) { dialogo(false); },
                              [this](const QVariant &key) { borrar(key); }},
                             lenguaje_, this);
    lay->addWidget(filas_);
}

void OpcBonos::cargar(const Opciones &) { filas_->reload(); }
void OpcBonos::traducir() { filas_->traducir(); }

void OpcBonos::dialogo(bool nuevo)
{
    const ListaBonos l = lista_;
    BonoRow row;
    // On modify with no row selected, nothing opens. Otherwise the whole list is scanned by code.
    // If the code is no longer there, row keeps its default values and the dialog opens blank.
    if (!nuevo) {
        const QVariant key = filas_->currentKey();
        if (!key.isValid())
            return;
        for (const BonoRow &b : BonosEditor(db()).lista(l))
            if (b.codigo == key.toString())
                row = b;
    }
    const QString form = l == ListaBonos::Tiempo ? QStringLiteral("FrmNBonos") : l == ListaBonos::Copias ? QStringLiteral("FrmNCopias") : QStringLiteral("FrmNRecargas");
    const QString title = l == ListaBonos::Tiempo ? tr2("TitBono", "Bono de tiempo") : l == ListaBonos::Copias ? tr2("TitCopias", "Bono de copias") : tr2("TitRecarga", " Recargas en metálico ");
    FormDialog dlg(form, title, lenguaje_.language(), this);
    auto *codigo = dlg.addText(QStringLiteral("EditCodigo"), tr2("LblCodigo", "Código :"), 20);
    auto *desc = dlg.addText(QStringLiteral("EditDescripcion"), tr2("LblDescripcion", "Descripción :"), 50);
    codigo->setText(row.codigo);
    desc->setText(row.descripcion);
    // Code and description can be edited only for a new voucher; an existing one changes only its
    // price, time or copies.
    codigo->setEnabled(nuevo);
    desc->setEnabled(nuevo);
    QSpinBox *horas = nullptr, *mins = nullptr, *copias = nullptr;
    // The price field's object name depends on the list. It is kept here because the check reads
    // the amount back by this name.
    QString precioName = QStringLiteral("DBPrecio");
    if (l == ListaBonos::Tiempo) {
        // Stored minutes are split into hours and minutes; for example, 135 minutes shows as 2 h
        // and 15 min. Hours are limited to 0..500 and minutes to 0..59.
        horas = dlg.addSpin(QStringLiteral("Spinhoras"), tr2("LblHoras", "Horas :"), 0, 500, row.minutos / 60);
        mins = dlg.addSpin(QStringLiteral("spinminutos"), tr2("LblMinutos", "Minutos :"), 0, 59, row.minutos % 60);
    } else if (l == ListaBonos::Copias) {
        copias = dlg.addSpin(QStringLiteral("DBEditCopias"), tr2("LblCopias", "Número de copias :"), 0, 100000, row.copias);
        precioName = QStringLiteral("DBEdit1");
    } else {
        precioName = QStringLiteral("DBEdit3");
    }
    auto *precio = dlg.addMoney(precioName, l == ListaBonos::Recargas ? tr2("LblImporteRecarga", "Importe recarga :") : tr2("LblPrecio", "Precio :"), row.precio);
    if (l == ListaBonos::Recargas) {
        // The price of a top-up is always its amount.
        auto *mirror = dlg.addMoney(QStringLiteral("DBEdit1"), tr2("LblPrecioRecarga", "Precio recarga :"), row.precio);
        mirror->setEnabled(false);
        // Every edit of the amount is copied into the disabled price field.
        connect(precio, &QLineEdit::textChanged, mirror, &QLineEdit::setText);
    }
    dlg.finish();
    (nuevo ? static_cast<QWidget *>(codigo) : static_cast<QWidget *>(precio))->setFocus();
    // The lambda captures the dialog's widgets by reference, which holds because exec runs while
    // they still exist. A money parse failure is returned at once. horas and copias are non-null
    // only for their own list, and the editor's save result becomes the check's result.
    dlg.setCheck([&, l, nuevo]() -> Comprobacion {
        BonoRow r;
        r.codigo = codigo->text();
        r.descripcion = desc->text();
        if (auto bad = dlg.money(precioName, r.precio))
            return bad;
        if (horas)
            r.minutos = MinutosDe(horas->value(), mins->value());
        if (copias)
            r.copias = copias->value();
        return BonosEditor(db()).guardar(l, nuevo, r);
    });
    if (dlg.exec() == QDialog::Accepted) {
        filas_->reload();
        // After a save the list reloads and selects the saved row by its trimmed code.
        filas_->selectKey(codigo->text().trimmed());
    }
}

void OpcBonos::borrar(const QVariant &key)
{
    // Top-ups use a different translation key for the same fallback question.
    const char *msg = lista_ == ListaBonos::Recargas ? "elim_reg" : "MensajeEliminar";
    if (!confirmar(this, tr2(msg, "¿Desea eliminar el registro?"), tr2("Atencion", "Atención")))
        return;
    try {
        BonosEditor(db()).borrar(lista_, key.toString());
    } catch (const DbError &e) {
        errorBase(e.text());
    }
    // Reloads after a failed delete too, so the list matches the database.
    filas_->reload();
}

// --- Taxes ----------------------------------------------------------------------------------

OpcImpuestos::OpcImpuestos(TFrmConsola &consola, const Translator &lenguaje, QWidget *parent)
    : OpcPagina(consola, lenguaje, QStringLiteral("TIVA"), parent)
{
    auto *il = new QVBoxLayout(this);
    // Rows are keyed by the tax id; the rate is formatted in the current locale with two decimals.
    tasas_ = new PaginaLista({QStringLiteral("DBGridTasas"), [this] { return QStringList{tr2("ColDescripcion", "Descripción"), tr2("ColValor", "Valor (%)")}; },
                              QStringLiteral("BtnAddTasa"), QStringLiteral("BtnModTasa"), QStringLiteral("BtnDelTasa"),
                              [this] {
                                  QList<PaginaLista::Row> rows;
                                  for (const TasaRow &t : BonosEditor(db()).tasas())
                                      rows.append({t.id, {t.nombre, QLocale().toString(t.valor, 'f', 2)}});
                                  return rows;
                              },
                              [this] { dialogo(true); }, [this](const QVariant &) { dialogo(false); },
                              [this](const QVariant &key) { borrar(key); }},
                             lenguaje_, this);
    il->addWidget(tasas_, 1);
    auto *gen = new QHBoxLayout;
    gen->addWidget(label(this, "LblIvaGen", "Impuesto general :"));
    // Lists the taxes by name, each carrying its id as item data.
    ivaGen_ = make<QComboBox>(this, QStringLiteral("DBCombo"));
    gen->addWidget(ivaGen_, 1);
    auto *delGen = make<QPushButton>(this, QStringLiteral("BtnDel_IVA_gen"));
    delGen->setText(QStringLiteral("Quitar"));
    gen->addWidget(delGen);
    il->addLayout(gen);
    // Clears the general tax in the database at once, not through leer. The combo is then left
    // with no selection, so leer keeps o.iva_gen as it was.
    connect(delGen, &QPushButton::clicked, this, [this] {
        try {
            BonosEditor(db()).setIvaGeneral(-1);
            ivaGen_->setCurrentIndex(-1);
        } catch (const DbError &e) {
            errorBase(e.text());
        }
    });
}

void OpcImpuestos::cargar(const Opciones &o)
{
    tasas_->reload();
    ivaGen_->clear();
    for (const TasaRow &t : BonosEditor(db()).tasas())
        ivaGen_->addItem(t.nombre, t.id);
    // findData returns -1 when the stored id is not among the taxes, which leaves the combo with
    // nothing selected.
    ivaGen_->setCurrentIndex(ivaGen_->findData(o.iva_gen));
}

// With no tax chosen the stored general tax stays.
void OpcImpuestos::leer(Opciones &o) const
{
    if (ivaGen_->currentIndex() >= 0)
        o.iva_gen = ivaGen_->currentData().toInt();
}

void OpcImpuestos::traducir() { tasas_->traducir(); }

void OpcImpuestos::dialogo(bool nuevo)
{
    TasaRow row;
    if (!nuevo) {
        const QVariant key = tasas_->currentKey();
        if (!key.isValid())
            return;
        // The row is found by id. An id that has disappeared leaves row at its defaults.
        for (const TasaRow &t : BonosEditor(db()).tasas())
            if (t.id == key.toInt())
                row = t;
    }
    FormDialog dlg(QStringLiteral("Frmnimpuestos"), tr2("TitImpuesto", "Impuesto"), lenguaje_.language(), this);
    auto *nombre = dlg.addText(QStringLiteral("EditNombre"), tr2("LblNombreImp", "Nombre :"), 20);
    nombre->setText(row.nombre);
    nombre->setEnabled(nuevo);
    // The object name DBEdit3 must match the one the check passes to dlg.number.
    auto *valor = dlg.addNumber(QStringLiteral("DBEdit3"), tr2("LblValor", "Valor (%) :"), row.valor);
    dlg.finish();
    (nuevo ? static_cast<QWidget *>(nombre) : static_cast<QWidget *>(valor))->setFocus();
    dlg.setCheck([&]() -> Comprobacion {
        // The id comes from the row being edited. The rate starts at 0 and is filled only if the
        // number parses.
        TasaRow r{row.id, nombre->text(), 0};
        if (auto bad = dlg.number(QStringLiteral("DBEdit3"), r.valor))
            return bad;
        return BonosEditor(db()).guardarTasa(nuevo, r);
    });
    if (dlg.exec() == QDialog::Accepted) {
        tasas_->reload();
        // The general tax list shows the new name too.
        emit recargar();
    }
}

void OpcImpuestos::borrar(const QVariant &key)
{
    if (!confirmar(this, tr2("elim_reg", "¿Desea eliminar el registro?"), tr2("Atencion", "Atención")))
        return;
    try {
        BonosEditor(db()).borrarTasa(key.toInt());
    } catch (const DbError &e) {
        errorBase(e.text());
    }
    tasas_->reload();
}

// --- Print monitor --------------------------------------------------------------------------

OpcMonitor::OpcMonitor(TFrmConsola &consola, const Translator &lenguaje, QWidget *parent)
    : OpcPagina(consola, lenguaje, QStringLiteral("TMonitorImp"), parent)
{
    auto *lay = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    monitor_ = check(this, "chk_act_imp", "Activar el monitor de impresiones");
    top->addWidget(monitor_);
    top->addStretch();
    auto *resumen = make<QPushButton>(this, QStringLiteral("BtnResumen"));
    resumen->setText(QStringLiteral("&Diseñar hoja resumen"));
    // Opens the template designer on the summary-sheet template in the current language.
    connect(resumen, &QPushButton::clicked, this, [this] { disenarPlantilla(disenoHojaResumen(), lenguaje_.language(), this); });
    top->addWidget(resumen);
    lay->addLayout(top);
    // Rows are keyed by printer id; genTick is shown as a translated yes or no.
    impresoras_ = new PaginaLista({QStringLiteral("DBGrid_Imp"), [this] { return QStringList{tr2("Titimp", "Impresora"), tr2("ColArticulo", "Artículo"), tr2("ColGenTick", "Genera ticket")}; },
                                   QStringLiteral("AddPrinter"), QStringLiteral("ModPrinter"), QStringLiteral("DelPrinter"),
                                   [this] {
                                       QList<PaginaLista::Row> rows;
                                       for (const ImpresoraRow &r : ImpresorasEditor(db()).lista())
                                           rows.append({r.id, {r.nom, r.codArt, r.genTick ? tr2("Si", "Sí") : tr2("No", "No")}});
                                       return rows;
                                   },
                                   [this] { dialogo(true); }, [this](const QVariant &) { dialogo(false); },
                                   [this](const QVariant &key) { borrar(key); }},
                                  lenguaje_, this);
    impresoras_->setObjectName(QStringLiteral("ListaImpresoras"));
    lay->addWidget(impresoras_, 1);
}

void OpcMonitor::cargar(const Opciones &o)
{
    monitor_->setChecked(o.Activar_Monitor);
    impresoras_->reload();
}

void OpcMonitor::leer(Opciones &o) const { o.Activar_Monitor = monitor_->isChecked(); }
void OpcMonitor::traducir() { impresoras_->traducir(); }

void OpcMonitor::dialogo(bool nuevo)
{
    ImpresoraRow row;
    if (!nuevo) {
        const QVariant key = impresoras_->currentKey();
        if (!key.isValid())
            return;
        for (const ImpresoraRow &r : ImpresorasEditor(db()).lista())
            if (r.id == key.toInt())
                row = r;
    }
    FormDialog dlg(QStringLiteral("FrmNImp"), tr2("FrmNImp", "Monitorizar impresora"), lenguaje_.language(), this);
    // A new entry offers the printers installed on this machine. An existing one offers only its
    // stored name and stays disabled, so its printer cannot change.
    auto *printers = dlg.addCombo(QStringLiteral("cbPrinters"), tr2("LblImpresora", "Impresora :"),
                                  nuevo ? RawPrinter::installedPrinters() : QStringList{row.nom});
    if (nuevo) {
        // A queue not installed on this machine yet can be typed.
        printers->setEditable(true);
        printers->setInsertPolicy(QComboBox::NoInsert);
        // If the default printer is not in the list, findText gives -1 and nothing is preselected.
        printers->setCurrentIndex(printers->findText(RawPrinter::defaultPrinter()));
    }
    printers->setEnabled(nuevo);
    dlg.beginGroup(QStringLiteral("GrupoAnonimos"), QStringLiteral(" Usuarios anónimos "),
                   QStringLiteral("Para poder contabilizar las impresiones que realizan usuarios anónimos, debe seleccionar un "
                                  "artículo de TPV"));
    auto *art = dlg.addCombo(QStringLiteral("DBArticulos"), tr2("LblArticulo", "Artículo :"), {});
    // Articles are listed by name with their code as data. The stored code is selected, which
    // gives no selection for a new row or an unknown code.
    for (const auto &[codigo, nombre] : ImpresorasEditor(db()).articulos())
        art->addItem(nombre, codigo);
    art->setCurrentIndex(art->findData(row.codArt));
    auto *gen = dlg.addCombo(QStringLiteral("Cmb_Gen_Tick"), tr2("LblGenTick", "Genera ticket :"), {tr2("No", "No"), tr2("Si", "Sí")});
    // Item 1 means the printer generates a ticket.
    gen->setCurrentIndex(row.genTick ? 1 : 0);
    dlg.endGroup();
    // Kept with the printer's row but not offered.
    gen->hide();
    // The combo's label is looked up by this object name; if no such label is found, only the
    // combo is hidden.
    if (auto *l = dlg.findChild<QLabel *>(QStringLiteral("LblCmb_Gen_Tick")))
        l->hide();
    dlg.finish();
    dlg.setCheck([&]() -> Comprobacion {
        // The printer name is trimmed. With no article chosen, currentData is invalid and the code
        // is saved as an empty string.
        ImpresoraRow r{row.id, printers->currentText().trimmed(), art->currentData().toString(), gen->currentIndex() == 1};
        return ImpresorasEditor(db()).guardar(nuevo, r);
    });
    if (dlg.exec() == QDialog::Accepted)
        impresoras_->reload();
}

void OpcMonitor::borrar(const QVariant &key)
{
    if (!confirmar(this, tr2("BorrarImpresora", "¿Desea dejar de vigilar la impresora?"), tr2("Atencion", "Atención")))
        return;
    try {
        ImpresorasEditor(db()).borrar(key.toInt());
    } catch (const DbError &e) {
        errorBase(e.text());
    }
    impresoras_->reload();
}

} // namespace orv
