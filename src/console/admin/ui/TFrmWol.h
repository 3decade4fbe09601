#pragma once
// The wake-on-LAN dialog of the wake actions: a notice, the progress lines, Start and Cancel.
// Start sends one packet to each station of the list (those without a stored MAC are listed as
// failed and get nothing).
#include "console/admin/WolPaquete.h"
#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace orv {

// The body both wake-on-LAN windows share (this one and the MAC learning dialog): the notice on
// top, the progress tree, Start and Cancel.
struct CuerpoWol {
    QTreeWidget *arbol;
    QPushButton *ok;
    QPushButton *cancel;
};
CuerpoWol MontarCuerpoWol(QDialog *d, const QString &nombreAviso, const QString &aviso);

class TFrmWol : public QDialog {
    Q_OBJECT
public:
    // unPuesto: the one-station notice (lbl_wol_one), else the all-stations one (lbl_wol).
    TFrmWol(int language, bool unPuesto, QWidget *parent = nullptr);
    // The stations, read when Start is pressed (DestinosWol); a throw is shown as a line.
    void setDestinos(std::function<QList<DestinoWol>()> f) { destinos_ = std::move(f); }
    // What sends a packet (default EnviarWOL); tests route it to loopback.
    void setEnviar(std::function<bool(const QString &mac, const QString &dir)> f) { enviar_ = std::move(f); }
    void BtnOKClick();
    QTreeWidget *arbol() const { return tree_; }

private:
    QString t(const char *key, const char *def) const;
    QTreeWidget *tree_;
    QPushButton *ok_;
    QPushButton *cancel_;
    std::function<QList<DestinoWol>()> destinos_;
    std::function<bool(const QString &, const QString &)> enviar_;
};

} // namespace orv
