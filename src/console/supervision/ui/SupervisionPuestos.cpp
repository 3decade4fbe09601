// The stations list of a group and the station and group administration it offers (editor,
// delete, identification mode, wake-on-LAN set-up, group dialog): the part of the lists that
// administers the room.
#include "console/supervision/ui/SupervisionListas.h"
#include "console/admin/Administracion.h"
#include "console/layout/ui/ContenidoLista.h"
#include "console/grid/ui/GridConsole.h"
#include "console/admin/ui/MacDialogo.h"
#include "console/app/PuestosSubsystems.h"
#include "console/grid/RejillaPuestos.h"
#include "console/stations/StationModel.h"
#include "console/admin/ui/TFrmNGrupo.h"
#include "console/admin/ui/TFrmNPuestos.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/ProgramPaths.h"
#include "platform/Translator.h"
#include "shared/db/Database.h"
#include <algorithm>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace orv {

// A station's kind is never cut: the default desktop's one width for every column is too narrow
// for "Usuario debe identificarse".
void SupervisionListas::tipoEntero()
{
    // The width before fitting is kept so that fitting to the contents can only widen the column.
    // For example, a width of 170 with contents needing 150 stays 170, and with contents needing
    // 210 it becomes 210.
    const int anchoTipo = lista_->columnWidth(ColTipo);
    lista_->resizeColumnToContents(ColTipo);
    lista_->setColumnWidth(ColTipo, std::max(anchoTipo, lista_->columnWidth(ColTipo)));
}

// Rebuilds the list from scratch with one row per station of group idGrupo, where -1 shows every
// group. It then lays out the columns, the action bars and the context menu. With no database open
// it returns before touching anything. refrescarPuestos and refrescarGrupos call it again after
// each change.
void SupervisionListas::MostrarListaPuestos(int idGrupo)
{
    Database *d = db();
    if (!d)
        return;
    // The widths of the list being replaced are saved before columns() resets them, and
    // leerAnchos() reads them back once the rows exist.
    guardarAnchos();
    // Kept so that refrescarPuestos redraws the same group.
    grupoLista_ = idGrupo;
    columnas({QStringLiteral("Equipo"), QStringLiteral("IP"), QStringLiteral("Host"), QStringLiteral("Tipo"),
              QStringLiteral("Grupo")},
             {50, 100, 100, 170, 100});
    try {
        AdministracionPuestos admin(*d, &subs_.puestos());
        // tag_ decides which of the IP and Host columns is shown, what MostrarDetalle is told, and
        // the host flag passed to the station editor.
        tag_ = admin.modoHost() ? TagPorHost : TagPorIp;
        // Group ids mapped to names, so each row shows its group's name without one query per row.
        QHash<int, QString> grupos;
        for (const GrupoPuestos &g : admin.Grupos())
            grupos.insert(g.id, g.nombre);
        Query q = d->query(QStringLiteral("SELECT npuesto, ip, host, libre, grupo FROM puestos ORDER BY npuesto ASC"));
        q.exec();
        while (q.next()) {
            // Every station is read and the group filter is applied here: rows of other groups are
            // skipped unless idGrupo is -1.
            const int grupo = q.value(4).toInt();
            if (idGrupo != -1 && grupo != idGrupo)
                continue;
            const int n = q.value(0).toInt();
            // A null column shows a single blank rather than an empty cell.
            auto texto = [](const QVariant &v) { return v.isNull() ? QStringLiteral(" ") : v.toString(); };
            // The number is padded with two spaces, which ConfigurarWolSala trims off again. The
            // kind's translation key is Tipo_puesto1 when "libre" trims to "1" and Tipo_puesto2
            // otherwise. Group 0, or an id missing from the map, shows a blank.
            auto *it = new QTreeWidgetItem(
                lista_, {QStringLiteral("  ") + QString::number(n), texto(q.value(1)), texto(q.value(2)),
                         tr(q.value(3).toString().trimmed() == QLatin1String("1") ? QStringLiteral("Tipo_puesto1")
                                                                                   : QStringLiteral("Tipo_puesto2")),
                         grupo != 0 && grupos.contains(grupo) ? grupos.value(grupo) : QStringLiteral(" ")});
            // The station number is kept in UserRole, so selection lookups read it without parsing
            // the padded text.
            it->setData(0, Qt::UserRole, n);
            it->setIcon(0, iconoFila(0, true));
        }
    } catch (const DbError &e) {
        avisarError(e);
    }
    // The column that does not apply can be neither seen nor widened.
    lista_->setColumnHidden(ColHost, tag_ == TagPorIp);
    lista_->setColumnHidden(ColIp, tag_ == TagPorHost);
    leerAnchos();
    tipoEntero();
    lista_->setDragEnabled(true);
    // Three bars are built: station actions, group actions and the choice between IP and host
    // ordering. Each entry binds a key and an index to its handler.
    barras({{QStringLiteral("accionespuestos"),
             {{QStringLiteral("add"), 0, [this] { AnadirPuesto(); }},
              {QStringLiteral("mod"), 1, [this] { EditarPuesto(); }},
              {QStringLiteral("erase"), 2, [this] { QuitarPuesto(); }},
              {QStringLiteral("HabWOL"), 3, [this] { ConfigurarWolPuesto(); }}}},
            {QStringLiteral("accionesgrupos"),
             {{QStringLiteral("add"), 0, [this] { CrearGrupo(); }},
              {QStringLiteral("mod"), 1, [this] { RenombrarGrupo(); }},
              {QStringLiteral("erase"), 2, [this] { QuitarGrupo(); }},
              {QStringLiteral("HabWOL"), 3, [this] { ConfigurarWolSala(); }}}},
            {QStringLiteral("puestosconf"),
             {{QStringLiteral("ordIP"), 7, [this] { PuestosPorIP(); }},
              {QStringLiteral("ordHost"), 8, [this] { PuestosPorHost(); }}}}});
    // Each context-menu item is paired with a bar button by name. The call order is the menu
    // order, with separators between station items, group items, and ordering and WOL items.
    auto menu = [this](const QString &clave, const QString &boton) { anadirMenu(clave, boton); };
    menu(QStringLiteral("addpuesto"), QStringLiteral("add0"));
    menu(QStringLiteral("modpuesto"), QStringLiteral("mod0"));
    menu(QStringLiteral("erasepuesto"), QStringLiteral("erase0"));
    popup_->addSeparator();
    menu(QStringLiteral("addgrupo"), QStringLiteral("add1"));
    menu(QStringLiteral("modgrupo"), QStringLiteral("mod1"));
    menu(QStringLiteral("erasegrupo"), QStringLiteral("erase1"));
    popup_->addSeparator();
    menu(QStringLiteral("ordIP"), QStringLiteral("ordIP2"));
    menu(QStringLiteral("ordHost"), QStringLiteral("ordHost2"));
    menu(QStringLiteral("HabWOL"), QStringLiteral("HabWOL1"));
    grid_.MostrarDetalle(2, tag_ == TagPorIp);
    panel_->show();
    Habilitar();
}

// The tree's current item counts as a group only when it has a parent. The root and an empty
// selection both give 0, which callers take as no group.
int SupervisionListas::grupoSeleccionado() const
{
    QTreeWidget *t0 = grid_.arbol(0);
    QTreeWidgetItem *it = t0 ? t0->currentItem() : nullptr;
    return it && it->parent() ? it->data(0, Qt::UserRole).toInt() : 0;
}

// Only the first selected row counts; 0 means nothing is selected.
int SupervisionListas::numeroSeleccionado() const
{
    const QList<QTreeWidgetItem *> sel = lista_->selectedItems();
    return sel.isEmpty() ? 0 : sel.first()->data(0, Qt::UserRole).toInt();
}

// After the rebuild, the row whose stored number equals seleccionar becomes current and is
// scrolled into view. Passing 0, or a number no longer listed, selects nothing here.
void SupervisionListas::refrescarPuestos(int seleccionar)
{
    MostrarListaPuestos(grupoLista_);
    for (int i = 0; i < lista_->topLevelItemCount(); ++i)
        if (lista_->topLevelItem(i)->data(0, Qt::UserRole).toInt() == seleccionar) {
            lista_->setCurrentItem(lista_->topLevelItem(i));
            lista_->scrollToItem(lista_->topLevelItem(i));
        }
    lista_->setFocus();
}

// With no database, or when a permission check is set and refuses, focus goes back to the list and
// nothing opens. The editor starts in the group selected in the tree, or group 0. On acceptance
// the list selects the number typed in the dialog; text that does not parse gives 0 and selects
// nothing.
void SupervisionListas::AnadirPuesto()
{
    Database *d = db();
    if (!d || (env_.permisoPuestos && !env_.permisoPuestos())) {
        lista_->setFocus();
        return;
    }
    AdministracionPuestos admin(*d, &subs_.puestos());
    // The language falls back to 1 when no idioma function is set; the third argument is true when
    // listing by host.
    TFrmnpuestos ed(admin, env_.idioma ? env_.idioma() : 1, tag_ == TagPorHost, window_);
    ed.prepararNuevo(grupoSeleccionado());
    if (ed.exec() == QDialog::Accepted)
        refrescarPuestos(ed.edicion().numero.trimmed().toInt());
    lista_->setFocus();
}

// Shared guard for editing and removing. It returns 0 when there are no stations, when permission
// is refused, or when no row is selected; only the last case warns.
int SupervisionListas::puestoElegido(AdministracionPuestos &admin)
{
    if (!admin.hayPuestos())
        return 0;
    if (env_.permisoPuestos && !env_.permisoPuestos()) {
        lista_->setFocus();
        return 0;
    }
    const int n = numeroSeleccionado();
    if (n == 0)
        MessageBox::warning(window_, tr(QStringLiteral("selectPuesto")), tr(QStringLiteral("atencion")));
    return n;
}

// A station that LeerPuesto no longer finds ends silently. One for which PuestoSinSesion is false
// gets a warning and is not opened.
void SupervisionListas::EditarPuesto()
{
    Database *d = db();
    if (!d)
        return;
    try {
        AdministracionPuestos admin(*d, &subs_.puestos());
        const int n = puestoElegido(admin);
        if (n == 0)
            return;
        const std::optional<FilaPuesto> fila = admin.LeerPuesto(n);
        if (!fila)
            return;
        if (!subs_.puestos().PuestoSinSesion(n)) {
            MessageBox::warning(window_, tr(QStringLiteral("Modificar")), tr(QStringLiteral("Atencion")));
            return;
        }
        TFrmnpuestos ed(admin, env_.idioma ? env_.idioma() : 1, tag_ == TagPorHost, window_);
        ed.prepararModificar(*fila);
        // Learning a MAC opens the WOL dialog for this one station, and each learned MAC goes into
        // the editor. Capturing ed by reference holds because the dialog runs modally while
        // ed.exec() is still on the stack.
        ed.setAprenderMac([this, &ed](int npuesto) {
            abrirWol({npuesto}, true, [&ed](int, const QString &mac) { ed.setMac(mac); });
        });
        if (ed.exec() == QDialog::Accepted)
            refrescarPuestos(n);
    } catch (const DbError &e) {
        avisarError(e);
    }
    lista_->setFocus();
}

// Removal needs PuedeQuitarse to pass and a Yes to the question naming the station's number.
// Afterwards the grid's selections are cleared and the list is rebuilt with no row picked.
void SupervisionListas::QuitarPuesto()
{
    Database *d = db();
    if (!d)
        return;
    try {
        AdministracionPuestos admin(*d, &subs_.puestos());
        const int n = puestoElegido(admin);
        if (n == 0)
            return;
        if (!admin.PuedeQuitarse(n)) {
            MessageBox::warning(window_, tr(QStringLiteral("Eliminar")), tr(QStringLiteral("Atencion")));
            return;
        }
        if (MessageBox::show(window_, tr(QStringLiteral("EliminarPuesto")) + QLatin1Char(' ') + QString::number(n),
                             tr(QStringLiteral("Atencion")), MessageBox::Icon::Question, MessageBox::Buttons::YesNo)
            != MessageBox::Answer::Yes)
            return;
        admin.QuitarPuesto(n);
        grid_.rejilla().LimpiarSelecciones();
        refrescarPuestos(0);
    } catch (const DbError &e) {
        avisarError(e);
    }
    lista_->setFocus();
}

// Opens the modal MAC dialog for the given stations. The host mode is read from the database, and
// any database error leaves it false. alAprender is connected only when given, and the connection
// ends with w when the method returns.
void SupervisionListas::abrirWol(const QList<int> &puestos, bool unPuesto, std::function<void(int, const QString &)> alAprender)
{
    Database *d = db();
    if (!d)
        return;
    bool host = false;
    try {
        host = AdministracionPuestos(*d, &subs_.puestos()).modoHost();
    } catch (const DbError &) {
    }
    TFrmWolMac w(d->params(), std::make_shared<ResolutorMacSistema>(), puestos, host, unPuesto, env_.idioma ? env_.idioma() : 1, window_);
    if (alAprender)
        connect(&w, &TFrmWolMac::macAprendida, this, alAprender);
    w.exec();
}

// Shared check before both WOL actions. It returns false with no database, no stations, refused
// permission or a database error. Otherwise it stores the list's mode when the stored one differs,
// so abrirWol reads the same mode the columns show.
bool SupervisionListas::prepararWol()
{
    Database *d = db();
    if (!d)
        return false;
    try {
        AdministracionPuestos admin(*d, &subs_.puestos());
        if (!admin.hayPuestos())
            return false;
        if (env_.permisoPuestos && !env_.permisoPuestos()) {
            lista_->setFocus();
            return false;
        }
        // The stored mode follows the list's.
        if (admin.modoHost() != (tag_ == TagPorHost))
            admin.setModoHost(tag_ == TagPorHost);
    } catch (const DbError &e) {
        avisarError(e);
        return false;
    }
    return true;
}

void SupervisionListas::ConfigurarWolPuesto()
{
    if (!prepararWol())
        return;
    // The WOL set-up applies to one station, so an empty selection gets a warning instead of a
    // dialog.
    const int n = numeroSeleccionado();
    if (n == 0) {
        MessageBox::warning(window_, tr(QStringLiteral("selectPuesto")), tr(QStringLiteral("atencion")));
        return;
    }
    abrirWol({n}, true);
    lista_->setFocus();
}

void SupervisionListas::ConfigurarWolSala()
{
    if (!prepararWol())
        return;
    // Collects the numbers of every row currently listed, that is the shown group or all stations,
    // by trimming the padding off the first column's text.
    QList<int> puestos;
    for (int i = 0; i < lista_->topLevelItemCount(); ++i)
        puestos << lista_->topLevelItem(i)->text(0).trimmed().toInt();
    abrirWol(puestos, false);
    lista_->setFocus();
}

// The mode is stored first. Only when that succeeds do tag_, the ordering helper, the visible
// column and its width (reset to 100) change, so the screen does not switch when the database
// write fails. Refused permission returns silently.
void SupervisionListas::modo(bool host)
{
    Database *d = db();
    if (!d || (env_.permisoPuestos && !env_.permisoPuestos()))
        return;
    try {
        AdministracionPuestos(*d, &subs_.puestos()).setModoHost(host);
    } catch (const DbError &e) {
        avisarError(e);
        return;
    }
    tag_ = host ? TagPorHost : TagPorIp;
    orden_->setTag(tag_);
    lista_->setColumnHidden(ColHost, !host);
    lista_->setColumnHidden(ColIp, host);
    if (!host)
        lista_->setColumnWidth(ColIp, 100);
    else
        lista_->setColumnWidth(ColHost, 100);
    Habilitar();
    grid_.MostrarDetalle(3);
}

// Reloads the group tree and selects the root's child whose id is idSeleccionar, or the root
// itself when none matches, for example 0 after a delete. A load error is reported, but the tree
// as it stands is still used. An empty or missing tree shows every station.
void SupervisionListas::refrescarGrupos(int idSeleccionar)
{
    try {
        grid_.CargarGrupos();
    } catch (const DbError &e) {
        avisarError(e);
    }
    QTreeWidget *t0 = grid_.arbol(0);
    if (!t0 || t0->topLevelItemCount() == 0) {
        MostrarListaPuestos(-1);
        return;
    }
    QTreeWidgetItem *raiz = t0->topLevelItem(0);
    QTreeWidgetItem *sel = raiz;
    for (int i = 0; i < raiz->childCount(); ++i)
        if (raiz->child(i)->data(0, Qt::UserRole).toInt() == idSeleccionar)
            sel = raiz->child(i);
    {
        // The tree's signals are blocked while the selection changes, so handlers connected to it
        // do not run; the list is instead rebuilt once, explicitly, below.
        const QSignalBlocker b(t0);
        t0->setCurrentItem(sel);
    }
    MostrarListaPuestos(sel == raiz ? -1 : idSeleccionar);
    t0->setFocus();
}

// Permission for groups is checked silently. The id returned by CrearGrupo is selected once the
// tree is reloaded.
void SupervisionListas::CrearGrupo()
{
    Database *d = db();
    if (!d || (env_.permisoGrupos && !env_.permisoGrupos()))
        return;
    AdministracionPuestos admin(*d, &subs_.puestos());
    TFrmNGrupo g(admin, env_.idioma ? env_.idioma() : 1, 0, QString(), window_);
    if (g.exec() != QDialog::Accepted)
        return;
    try {
        refrescarGrupos(admin.CrearGrupo(g.nombre()));
    } catch (const DbError &e) {
        avisarError(e);
    }
}

// grupoSeleccionado plus a warning when no group is chosen, for the rename and delete actions.
int SupervisionListas::grupoElegido()
{
    const int id = grupoSeleccionado();
    if (id == 0)
        MessageBox::warning(window_, tr(QStringLiteral("selectgrupo")), tr(QStringLiteral("atencion")));
    return id;
}

// The current name is looked up among the groups by id to prefill the dialog; an id not found
// leaves it empty.
void SupervisionListas::RenombrarGrupo()
{
    Database *d = db();
    if (!d || (env_.permisoGrupos && !env_.permisoGrupos()))
        return;
    const int id = grupoElegido();
    if (id == 0)
        return;
    AdministracionPuestos admin(*d, &subs_.puestos());
    QString nombre;
    try {
        for (const GrupoPuestos &g : admin.Grupos())
            if (g.id == id)
                nombre = g.nombre;
    } catch (const DbError &e) {
        avisarError(e);
        return;
    }
    TFrmNGrupo g(admin, env_.idioma ? env_.idioma() : 1, id, nombre, window_);
    if (g.exec() != QDialog::Accepted)
        return;
    try {
        admin.RenombrarGrupo(id, g.nombre());
        refrescarGrupos(id);
    } catch (const DbError &e) {
        avisarError(e);
    }
}

// The question names the group by its tree label. After deletion the tree is reloaded with 0, so
// the root and all stations are shown.
void SupervisionListas::QuitarGrupo()
{
    Database *d = db();
    if (!d || (env_.permisoGrupos && !env_.permisoGrupos()))
        return;
    const int id = grupoElegido();
    if (id == 0)
        return;
    QTreeWidgetItem *nodo = grid_.arbol(0)->currentItem();
    if (MessageBox::show(window_, tr(QStringLiteral("BorrarGrupo")) + QLatin1Char(' ') + nodo->text(0),
                         tr(QStringLiteral("Atencion")), MessageBox::Icon::Question, MessageBox::Buttons::YesNo)
        != MessageBox::Answer::Yes)
        return;
    try {
        AdministracionPuestos(*d, &subs_.puestos()).QuitarGrupo(id);
        refrescarGrupos(0);
    } catch (const DbError &e) {
        avisarError(e);
    }
}

} // namespace orv
