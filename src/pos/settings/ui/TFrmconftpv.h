#pragma once
// The point of sale's settings window "Configuración de TPV": general (tax breakdown, next ticket
// number), printer (ticket printer, paper-cut and drawer codes, where the drawer hangs), receipt
// texts, tax types, the customer display with its preview, and the cash shifts. Accept saves
// through conftpv; the tax and shift buttons write at once.
#include <QDialog>
#include "platform/Translator.h"
#include "pos/settings/ConfTPV.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTableWidget;

namespace orv {

class Database;
class LcdScreen;
class ArticulosStore;

class TFrmconftpv : public QDialog {
    Q_OBJECT
public:
    TFrmconftpv(Database &db, QString printerIni, const Translator &trVenta, QWidget *parent = nullptr);
    ~TFrmconftpv() override;
    bool GuardarConfiguracion();
    void accept() override;

    void btnVistaClick();
    void btnLimpiarClick();

private:
    // The pages, in the order of the list beside them.
    QWidget *paginaGenerales();
    QWidget *paginaImpresora();
    QWidget *paginaTextos();
    QWidget *paginaTasas();
    QWidget *paginaVisor();
    QWidget *paginaTurnos();
    void cargar();
    void llenarTasas();
    void llenarTurnos();
    void aplicarVisor();
    void turno(bool nuevo);
    void tasa(bool nueva);
    bool ejecutar(const std::function<void()> &f);
    Database &db_;
    QString printerIni_;
    const Translator &tr_;
    Translator lenguaje_;
    AjustesTPV a_;
    std::unique_ptr<ArticulosStore> store_;
    QListWidget *TreeView1;
    QStackedWidget *pages_;
    QComboBox *cmbIVA, *cbPrinters, *cmbpuerto1, *cmbModo, *cmbPuerto;
    QSpinBox *SpinEdit1, *SpinEdit2, *spinCaracter;
    QList<QLineEdit *> codigos_;
    QRadioButton *RadioCash1, *RadioCash2;
    QPlainTextEdit *Re_Txt_1, *Re_Txt_2;
    QTableWidget *gridTasas_, *gridTurnos_;
    QCheckBox *chkVisor;
    QLineEdit *editAling;
    LcdScreen *LCDScreen;
    QList<QWidget *> visorWidgets_;
};

} // namespace orv
