#pragma once
// Page 0 of the options window: alarms and status icons, the language with its files, and what
// a station's opening offers.
#include <array>
#include "config/languages/Banderas.h"
#include "config/options/OpcionesPaginas.h"
#include "config/options/ui/OpcPagina.h"

class QLineEdit;
class QTreeWidget;

namespace orv {

class OpcGenerales : public OpcPagina {
    Q_OBJECT
public:
    OpcGenerales(TFrmConsola &consola, const Translator &lenguaje, QWidget *parent);

    void cargar(const Opciones &o) override;
    void leer(Opciones &o) const override;
    void traducir() override;

    // What the page writes besides the options row (config.ini's language and icons).
    PaginaGeneral general(const Opciones &o) const;
    // The page's icons become the program's (pictures and the texts written).
    void aplicarIconos();
    // The languages of config.ini [Languages] (name, flag number) in file order.
    void setIdiomas(const QList<QPair<QString, int>> &list);

private:
    void refreshIdiomas();
    void elegirIcono(int n);
    void restaurarIconos();
    void editarFicheroIdioma();

    FlagsImageList banderas_;   // the built-in flags of flags.ini, loaded once
    QList<QPair<QString, int>> idiomas_;
    std::array<QString, 8> rutasIconos_;
    std::array<QLabel *, 8> imagenes_{};
    QTreeWidget *ptsl_ = nullptr;   // the language files of the windows
    QLineEdit *minimoCredito_ = nullptr, *minimoTiempo_ = nullptr;
    QComboBox *ping_ = nullptr, *impresoraSesion_ = nullptr, *idioma_ = nullptr, *op4_1_ = nullptr, *tarifaContador_ = nullptr;
    QCheckBox *op4_2_ = nullptr, *op4_3_ = nullptr;
};

} // namespace orv
