#pragma once
// The print-job monitor's window: a header, the tool bar TM_1..TM_7, and the tree of watched
// printers with their waiting jobs and the branch of printed jobs, drawn from MonitorImpresion.
// The seven actions ask the operator's confirmation and call the monitor.
#include <QPixmap>
#include <QWidget>
#include <array>

class QAction;
class QLabel;
class QMenu;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace orv {

class MonitorImpresion;
class Translator;

class TFrmMonitor : public QWidget {
    Q_OBJECT
public:
    // lenguaje: the main window's language (the texts come from FrmMonitor.sil); imagenes: the
    // status-bar pictures the nodes and buttons use (may be empty).
    TFrmMonitor(MonitorImpresion &monitor, int lenguaje, QList<QPixmap> imagenes = {}, QWidget *parent = nullptr);
    ~TFrmMonitor() override;

    QTreeWidget *arbol() const { return arbol_; }
    // The language chosen at start: the captions again, then the tree.
    void setLenguaje(int lenguaje);
    // Rebuilds the tree from the monitor, keeping the selected entry when it is still there.
    void Reconstruir();
    // Selects the job's node (a job just added).
    void seleccionarTrabajo(int id);

    void ImprimirTrabajoClick();
    void ImprimirConResumenClick();
    void CancelarTrabajoClick();
    void CancelarTodosLosTrabajosClick();
    void IntentarReimprimirClick();
    void EliminarTrabajoClick();
    void EliminarTodosLosTrabajosClick();
    // Enables the seven items for the selected node; each button is shown exactly when enabled.
    void JvMonitorTreeViewChange();

private:
    // Job kinds last: EnCola and after carry a job id.
    enum Tipo { Nada, Impresora, Rama, EnCola, Impreso, Cancelado };
    Tipo tipoSeleccion(int *id = nullptr, QString *impresora = nullptr) const;
    QString t(const QString &key, const QString &fallback) const;
    void imprimir(bool conResumen);
    void aplicarTextos();

    MonitorImpresion &monitor_;
    Translator *lenguaje_;
    QList<QPixmap> imagenes_;
    QTreeWidget *arbol_ = nullptr;
    QMenu *menu_ = nullptr;
    std::array<QAction *, 7> acciones_{};
    std::array<QToolButton *, 7> botones_{};
};

} // namespace orv
