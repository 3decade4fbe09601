#pragma once
// Administration of the stations (PUESTOS) and their groups (Grupos): what the station editor and
// the group dialog check and write, deleting a station, and the identification mode
// (opciones.Host). Widget-free: the windows hand in what the operator typed and show the refusal
// they get back. Every value reaches SQL bound.
#include "console/grid/RejillaPuestos.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace orv {

class Database;
class StationModel;

// The box a refusal points at (the window focuses it).
enum class CampoPuesto { Ninguno, Numero, Ip, Host, Mac };

// A refusal of the editor or the group dialog: the key of the dialog's language file, the box at
// fault and whether it is shown with the error icon (else a warning). Empty key: accepted.
struct RechazoPuesto {
    QString clave;
    CampoPuesto campo = CampoPuesto::Ninguno;
    bool error = false;
    bool ok() const { return clave.isEmpty(); }
};

// One PUESTOS row as the editor shows it.
struct FilaPuesto {
    int npuesto = 0;
    QString ip;
    QList<int> octetos;       // ip1 .. ip4 (0 when NULL)
    QString host;
    QString mac;              // "AA-BB-CC-DD-EE-FF" or empty
    bool libre = true;
    int nivel = 0;            // NivelSeguridad 0 .. 4
    int grupo = 0;            // Grupos.ID, 0 none
};

// What the editor holds when OK is pressed.
struct EdicionPuesto {
    bool modificando = false;
    QString numero;           // the number box
    QStringList ip;           // the four address boxes
    QString host;
    QStringList mac;          // the six MAC boxes
    bool libre = true;        // "Uso libre..." chosen
    int nivel = 0;
    int grupoId = 0;          // the Grupos.ID of the chosen entry, 0 for none
    QString ipOriginal, hostOriginal, macOriginal;
};

// The MAC text of the six boxes ("AA-BB-..."); nullopt when a box is not a hexadecimal byte.
std::optional<QString> TextoMac(const QStringList &cajas);
// The six boxes of a stored MAC (characters 1-2, 4-5, ... 16-17); empty texts for a short one.
QStringList CajasMac(const QString &mac);

class AdministracionPuestos {
public:
    // puestos: the console's station records (may be null in tools): a save re-creates the
    // station's record, a delete removes it; the session checks ask it.
    AdministracionPuestos(Database &db, StationModel *puestos);

    // One more than the highest station number; 1 without stations.
    int SiguienteNumero();
    std::optional<FilaPuesto> LeerPuesto(int npuesto);
    bool hayPuestos();
    QList<GrupoPuestos> Grupos();

    // opciones.Host: stations known by host name (true) or by IP address.
    bool modoHost();
    void setModoHost(bool host);

    // The checks of the save in their order (session, number, duplicates, address or host, MAC).
    RechazoPuesto ValidarPuesto(const EdicionPuesto &e, bool porHost);
    // The address or host checks of the editor's MAC-learning button (lower-case keys).
    RechazoPuesto ValidarDireccionWol(const EdicionPuesto &e, bool porHost);
    // Validates, then writes the row (one transaction) and re-creates the station's record: the
    // old record's session is first written to the row, and its line carried over when the
    // station keeps its key. Returns the refusal, or an empty one when saved. Throws DbError.
    RechazoPuesto GuardarPuesto(const EdicionPuesto &e, bool porHost);

    // Whether a station may be deleted: not in session, and holding no session hidden behind a
    // deactivation, administrator mode or pause (its cost, ticket or login would be lost).
    bool PuedeQuitarse(int npuesto) const;
    // Removes the station's record and its row; false (nothing changed) when it may not.
    bool QuitarPuesto(int npuesto);

    // Group dialog OK: Aceptar, Cancelar (the name is unchanged) or a refusal key.
    enum class Grupo { Aceptar, Cancelar, Rechazar };
    Grupo ValidarGrupo(int idGrupo, const QString &nombreOriginal, const QString &nombre, QString *clave);
    int CrearGrupo(const QString &nombre);   // the new ID
    // Renames the row and every station record of the old name.
    void RenombrarGrupo(int idGrupo, const QString &nombre);
    // Its stations lose their group (rows and records), then the row goes; all in one transaction.
    void QuitarGrupo(int idGrupo);

private:
    bool existe(const QString &sqlWhere, const QVariant &valor, int excluir);
    RechazoPuesto validarDireccion(const EdicionPuesto &e, bool porHost, bool claves);
    Database &db_;
    StationModel *puestos_;
};

} // namespace orv
