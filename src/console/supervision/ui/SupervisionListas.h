#pragma once
// The lists of the main window's content list view: the day's account movements and station
// tickets not yet accounted (supervision tree roots 1 and 2), and the stations of a group (tree
// 0), with their action bars and popup, and the station and group administration they offer:
// the station editor, deleting a station, the group dialog, the identification mode and the
// wake-on-LAN set-up. It fills the list view and adds its bars to the action panel's body through
// GridConsole's seams.
#include "console/grid/ui/GridConsole.h"
#include "console/supervision/Supervision.h"
#include "console/layout/ContenidoListaOrden.h"
#include "shared/icons/IconLibrary.h"
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QAction;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;
class QWidget;

namespace orv {

class AdministracionPuestos;
class DbError;
class ContenidoLista;
class GridConsole;
class PuestosSubsystems;
class Translator;

class SupervisionListas : public QObject {
    Q_OBJECT
public:
    struct Entorno {
        const Translator *lenguaje = nullptr;         // the main window's texts
        std::function<int()> idioma;                  // language number for the dialogs' files
        std::function<Database *()> database;
        // Rights (comprobar_permiso_puestos / _grupos); default: granted.
        std::function<bool()> permisoPuestos, permisoGrupos;
        // Printing a movement's statement and a ticket's receipt; nothing when unset.
        std::function<void(const FilaSupervision &)> imprimirMovimiento;
        std::function<void(qint64 idTick)> imprimirTicket;
        const Clock *clock = nullptr;
        // The pictures: the rows take theirs from the content list (movements and tickets) or
        // the small panel list (stations), the bar buttons from the action list and the popup
        // items from the action menu lists. No pictures without it.
        const IconLists *iconos = nullptr;
    };
    SupervisionListas(QWidget *window, GridConsole &grid, PuestosSubsystems &subs, Entorno env);
    ~SupervisionListas() override;

    QTreeWidget *lista() const { return lista_; }
    QPushButton *boton(const QString &nombre) const;
    int tag() const { return tag_; }
    QWidget *panelAcciones() const { return panel_; }
    QMenu *popup() const { return popup_; }

    // Fill the list (and its bars).
    void MostrarMovimientos();
    void MostrarTicketsPuestos();
    void MostrarListaPuestos(int idGrupo);

    // List actions.
    void ImprimirMovimiento();
    void ContabilizarMovimiento();
    void ContabilizarMovimientos();
    void OrdenAscMovimientos() { orden(true); }
    void OrdenDescMovimientos() { orden(false); }
    void ImprimirTicketLista();
    void ContabilizarTicket();
    void ContabilizarTickets();
    void OrdenAscTickets() { orden(true); }
    void OrdenDescTickets() { orden(false); }

    // Stations and groups.
    void AnadirPuesto();
    void EditarPuesto();
    void QuitarPuesto();
    void ConfigurarWolPuesto();
    void ConfigurarWolSala();
    void PuestosPorIP() { modo(false); }
    void PuestosPorHost() { modo(true); }
    void CrearGrupo();
    void RenombrarGrupo();
    void QuitarGrupo();

    void Habilitar();
    // The default desktop: the list shown takes the default widths its stored section was reset to.
    void RestablecerAnchos();

    // The list view's tag: which list it shows (the content list's sort rules go by it); and the
    // stations list's address columns.
    static constexpr int TagMovimientos = TagMovCuentas;
    static constexpr int TagTickets = TagTicketsPuestos;
    static constexpr int TagPorIp = TagListaPuestos;
    static constexpr int TagPorHost = TagListaGrupos;
    static constexpr int ColIp = 1;
    static constexpr int ColHost = 2;
    static constexpr int ColTipo = 3;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void tipoEntero();   // the stations list's Kind column widened to its longest text
    struct Item {
        QString clave;
        int imagen;
        std::function<void()> accion;
    };
    QString tr(const QString &key) const;
    Database *db() const;
    // A database refusal told to the operator, in the lists' language.
    void avisarError(const DbError &e) const;
    void columnas(const QStringList &claves, const QList<int> &anchos);
    void llenar(const QList<FilaSupervision> &filas);
    void barras(const QList<QPair<QString, QList<Item>>> &b);
    // Movements and tickets: columns, rows, the shared bars and popup, each action by position
    // (print, account selected, account all, ascending, descending).
    void mostrarSupervision(int tag, const QStringList &claves,
                            const std::function<QList<FilaSupervision>(Supervision &)> &filas,
                            const QList<std::function<void()>> &acciones);
    bool prepararWol();
    void guardarAnchos();
    void leerAnchos();
    // Adds the popup twin of a bar button: caption key clave, the button's picture (from the
    // action menu lists) and its operation.
    QAction *anadirMenu(const QString &clave, const QString &nombreBoton);
    // The picture of a row: n of the content list, or of the small panel list for the stations.
    QIcon iconoFila(int n, bool puestos) const;
    void orden(bool asc);
    void contabilizar(bool todos);
    void modo(bool host);
    void abrirWol(const QList<int> &puestos, bool unPuesto, std::function<void(int, const QString &)> alAprender = {});
    int grupoSeleccionado() const;   // tree 0's group node ID, 0 for the root or none
    // The selected group's id, or 0 after telling the operator to select one.
    int grupoElegido();
    void refrescarPuestos(int seleccionar);
    void refrescarGrupos(int idSeleccionar);
    int numeroSeleccionado() const;   // 0 when none
    // The selected station for editing or deleting; 0 (the operator told why, where there is a
    // why) when there are no stations, the right is refused or none is selected.
    int puestoElegido(AdministracionPuestos &admin);

    QWidget *window_;
    ContenidoLista *orden_ = nullptr;
    GridConsole &grid_;
    QPointer<GridConsole> gridVivo_;
    PuestosSubsystems &subs_;
    Entorno env_;
    QTreeWidget *lista_;
    QWidget *panel_ = nullptr;
    QVBoxLayout *panelLayout_ = nullptr;
    QMenu *popup_;
    int tag_ = 0;
    int grupoLista_ = -1;
};

} // namespace orv

namespace orv {
class ImpresionRecibos;
// The lists of the main window, with the operator's rights, its language and its slips.
SupervisionListas *InstalarListas(QWidget *window, GridConsole &grid, PuestosSubsystems &subs, const Translator &lenguaje,
                                  std::function<QString()> operador, std::function<Database *()> db,
                                  ImpresionRecibos *recibos);
} // namespace orv
