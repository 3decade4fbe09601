#pragma once
// The article maintenance windows: the articles window TFrmItems with its family filter, the
// article dialog Tfrmnart, the families window TFrmFamilias with TFrmnfamilia, the search dialog
// TFrmbusqart and the three bulk dialogs (tax type, family, stock). The decisions and writes live
// in ArticulosStore; these windows read their controls and show the results.
#include <QDialog>
#include <functional>
#include "platform/Translator.h"
#include "pos/articles/ArticulosStore.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;
class QPushButton;
class QButtonGroup;
class QDoubleSpinBox;

namespace orv {

// Tfrmnart: one article. New: every field editable, the duplicate checks on OK. Existing: code,
// name and barcode fixed; the picture path kept unless the operator changes or clears it.
class Tfrmnart : public QDialog {
    Q_OBJECT
public:
    Tfrmnart(ArticulosStore &store, const Translator &tr, const ArticuloTPV *existente, bool puedeTasa,
             bool puedeStock, QWidget *parent = nullptr);
    ArticuloTPV articulo() const { return a_; }
    void accept() override;
private:
    void elegirImagen();
    void mostrarImagen();
    ArticulosStore &store_;
    const Translator &tr_;
    bool nuevo_;
    ArticuloTPV a_;
    QLineEdit *EditCodigo, *EditArticulo, *EditDes, *EditBarCode, *DBPrecio, *DBStock;
    QComboBox *DBLookupComboTax, *DBLookupComboFam;
    QLabel *Img;
    QList<TasaTPV> tasas_;
    QList<FamiliaTPV> familias_;
};

// TFrmbusqart: find an article by code, barcode or name, starting with or containing the text.
class TFrmbusqart : public QDialog {
    Q_OBJECT
public:
    TFrmbusqart(ArticulosStore &store, const Translator &tr, QWidget *parent = nullptr);
    std::optional<ArticuloTPV> elegido() const;
private:
    void filtrar();
    ArticulosStore &store_;
    QComboBox *cmb_1, *cmb_2;
    QLineEdit *Editfiltro;
    QTableWidget *grid_;
    QList<ArticuloTPV> filas_;
};

class TFrmItems : public QDialog {
    Q_OBJECT
public:
    // tienePermiso: the point of sale's rights check (shows its own refusal).
    TFrmItems(ArticulosStore &store, std::function<bool(int)> tienePermiso, std::function<bool(const QString &)> columnaOperador,
              QWidget *parent = nullptr);
    const Translator &lenguaje() const { return lenguaje_; }
    void setLanguage(int n);

    void BtnAddClick();
    void BtnModClick();
    void BtnDelClick();
    void BtnSearchClick();
    void BtnFamiliasClick();
    void BtnEditarTasasClick();
    void BtnEditarFamiliasClick();
    void BtnEditarStocksClick();
    void recargar();

signals:
    void etiquetas(int idFam);   // BtnLabels with the family filter (0: all)

private:
    void CargarFamilias();
    QList<int> seleccionados() const;
    int familiaFiltro() const;
    bool ejecutar(const std::function<void()> &f);
    ArticulosStore &store_;
    std::function<bool(int)> tienePermiso_;
    std::function<bool(const QString &)> columna_;
    Translator lenguaje_;
    QTableWidget *DBGrid_articulos;
    QComboBox *cmbFamilia;
    QLabel *Panel_records;
    QList<ArticuloTPV> filas_;
    QList<FamiliaTPV> familias_;
};

} // namespace orv
