#pragma once
// The station editor: number, address (four IP numbers or the host name, as the stations are
// known), MAC address, kind, group and security level of a new or an existing station. OK checks
// and saves through AdministracionPuestos; every refusal keeps the dialog open on the box at fault.
#include "console/admin/Administracion.h"
#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QWidget;

namespace orv {

class TFrmnpuestos : public QDialog {
    Q_OBJECT
public:
    // porHost: the stations are known by host name (list tag 501).
    TFrmnpuestos(AdministracionPuestos &admin, int language, bool porHost, QWidget *parent = nullptr);

    // A new station: the next number, the group entry of idGrupoSeleccionado (0: none).
    void prepararNuevo(int idGrupoSeleccionado);
    // An existing station from its row.
    void prepararModificar(const FilaPuesto &fila);

    // The MAC-learning of the station being modified (BtnWol); gets the station number. When the
    // pass learns a MAC the opener calls setMac.
    void setAprenderMac(std::function<void(int npuesto)> f) { aprenderMac_ = std::move(f); }
    void setMac(const QString &mac);

    void btnAceptarClick();
    void BtnWolClick();
    EdicionPuesto edicion() const;

    bool Modificando = false;
    QString IPOriginal, HostOriginal, MacOriginal;

private:
    QWidget *campoDireccion();
    QWidget *campoMac();
    void saltosAlTeclear();
    QString t(const QString &key, const QString &def) const;
    void llenarGrupos(int idGrupo);
    void aviso(const RechazoPuesto &r);
    // What a check refuses, or the database's error, shown; true when it passed.
    bool admitido(const std::function<RechazoPuesto()> &comprobar);
    AdministracionPuestos &admin_;
    int language_;
    bool porHost_;
    QList<GrupoPuestos> grupos_;
    QSpinBox *numero_;
    QWidget *panelIp_;
    QList<QLineEdit *> ip_;
    QLineEdit *host_;
    QLabel *labelIpHost_;
    QList<QLineEdit *> mac_;
    QComboBox *tipo_;
    QComboBox *grupo_;
    QComboBox *nivel_;
    QPushButton *wol_;
    std::function<void(int)> aprenderMac_;
};

} // namespace orv
