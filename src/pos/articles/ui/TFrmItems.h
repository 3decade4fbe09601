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
class QTableView;
class QPushButton;
class QButtonGroup;
class QDoubleSpinBox;
class QHBoxLayout;

namespace orv {

class ModeloArticulos;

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
    ArticulosStore &store_;
    Translator tr_;   // its own language file, in the articles window's language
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
protected:
    bool eventFilter(QObject *o, QEvent *e) override;
private:
    void filtrar();
    ArticulosStore &store_;
    Translator tr_;
    QComboBox *cmb_1, *cmb_2;
    QLineEdit *Editfiltro;
    QTableView *grid_;
    ModeloArticulos *modelo_;
};

// TFrmnfamilia: a family's name and picture. The picture is a file; the family keeps its path.
class TFrmnfamilia : public QDialog {
    Q_OBJECT
public:
    TFrmnfamilia(const Translator &tr, const FamiliaTPV &f, QWidget *parent = nullptr);
    QString nombre() const;
    QString RutaImagen;
    void accept() override;
private:
    Translator tr_;
    QLineEdit *Editdes;
    QLabel *Img;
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
    // The list read again (family filter, order), staying on that article when it is listed.
    void recargar(int idArticulo = 0);
    // Edit_records' Enter: the record of that number (1 on), kept within the list.
    void irARegistro(int n);

signals:
    void etiquetas(int idFam);

protected:
    bool eventFilter(QObject *o, QEvent *e) override;   // BtnLabels with the family filter (0: all)

private:
    QTableView *crearRejilla();
    QHBoxLayout *crearRegistros();
    void CargarFamilias();
    QList<int> seleccionados() const;
    std::optional<ArticuloTPV> actual() const;
    void registroCambiado();
    int familiaFiltro() const;
    bool ejecutar(const std::function<void()> &f);
    ArticulosStore &store_;
    std::function<bool(int)> tienePermiso_;
    std::function<bool(const QString &)> columna_;
    Translator lenguaje_;
    void mostrarTotal();   // "of N" beside the record box
    QTableView *DBGrid_articulos;
    ModeloArticulos *modelo_;
    QComboBox *cmbFamilia;
    QLineEdit *Edit_records;
    QLabel *Panel_records;
    QList<FamiliaTPV> familias_;
};

} // namespace orv
