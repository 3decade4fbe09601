#pragma once
// The group dialog: the name of a new group or of the group being renamed. OK checks the name
// (empty, unchanged, taken by another group) and leaves the writing to the opener.
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace orv {

class AdministracionPuestos;

class TFrmNGrupo : public QDialog {
    Q_OBJECT
public:
    // idGrupo 0 and an empty name for a new group.
    TFrmNGrupo(AdministracionPuestos &admin, int language, int idGrupo, const QString &nombreOriginal,
               QWidget *parent = nullptr);
    QString nombre() const;
    void BtnOKClick();
    int IdGrupo = 0;
    QString NombreOriginal;

private:
    QString t(const char *key, const char *def) const;
    AdministracionPuestos &admin_;
    QLineEdit *edit_;
    int language_;
};

// Runs the dialog for a new group (id 0) or a rename; on OK writes it. Returns the group's ID,
// or 0 when nothing changed. Errors are shown.
int EditarGrupo(AdministracionPuestos &admin, int language, int idGrupo, const QString &nombre, QWidget *parent);

} // namespace orv
