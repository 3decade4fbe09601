#pragma once
// The keypad window of the station actions: a numeric keypad, a prompt, an echo line and a
// three-column list. It draws what TecladoLogica says and forwards its keys; all the steps live
// there.
#include "console/keypad/TecladoLogica.h"
#include "platform/Translator.h"
#include <QDialog>
#include <QPoint>
#include <memory>

class QLabel;
class QTableWidget;
class QToolButton;

namespace orv {

class TFrmOpen : public QDialog {
    Q_OBJECT
public:
    // language: the main window's active language (1-based); trMain: the main window's texts.
    TFrmOpen(AccionTeclado accion, QList<SeleccionPuesto> lista, TecladoServicios servicios, OpcionesTeclado opciones,
             int language, std::function<QString(const QString &)> trMain = {}, QWidget *parent = nullptr);
    ~TFrmOpen() override;

    TecladoLogica &logica() { return *logica_; }
    QTableWidget *grid() const { return grid_; }

    // The key handlers (on-screen keys, list double click).
    void Teclado_Num(int digito);
    void Teclado_Simb(QToolButton *tecla);

protected:
    void showEvent(QShowEvent *e) override;
    void changeEvent(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    QToolButton *tecla(const QString &nombre, const QString &texto);
    void refrescar();
    void actuar(const std::function<void()> &f);

    Translator lenguaje_;
    std::unique_ptr<TecladoLogica> logica_;
    QLabel *labelTop_;
    QLabel *lblAux_;
    QTableWidget *grid_;
    QToolButton *tPunto_, *tCero_, *tSupr_, *tAtras_, *tEsc_, *tIntro_;
    QPoint arrastre_;
    bool mostrado_ = false;
    bool refrescando_ = false;
};

} // namespace orv
