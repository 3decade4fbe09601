#pragma once
// The wake-on-LAN set-up dialog: learns the MAC addresses of the stations listed (or of one
// station) on a worker with its own connection, showing a line per station as it goes.
#include "console/admin/MacAprendizaje.h"
#include <QDialog>
#include <memory>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace orv {

class TFrmWolMac : public QDialog {
    Q_OBJECT
public:
    // puestos: the station numbers in list order; unPuesto: the one-station notice and lines.
    TFrmWolMac(ConnectionParams params, std::shared_ptr<ResolutorMac> resolutor, QList<int> puestos, bool porHost,
               bool unPuesto, int language, QWidget *parent = nullptr);
    ~TFrmWolMac() override;
    void BtnOKClick();
    void BtnCancelClick();
    QTreeWidget *arbol() const { return tree_; }
    TrabajoMac &trabajo() { return *trabajo_; }

signals:
    void macAprendida(int npuesto, const QString &mac);

protected:
    void reject() override;

private:
    QString t(const char *key, const char *def) const;
    void linea(const LineaMac &l);
    std::unique_ptr<TrabajoMac> trabajo_;
    QList<int> puestos_;
    bool porHost_;
    bool unPuesto_;
    int language_;
    QTreeWidget *tree_;
    QPushButton *ok_;
    QPushButton *cancel_;
    QTreeWidgetItem *raiz_ = nullptr;
};

} // namespace orv
