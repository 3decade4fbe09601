#pragma once
// The language list editor (Lenguajes disponibles) and its name dialog.
#include <QDialog>
#include "config/languages/Banderas.h"
#include "config/languages/LanguageFiles.h"
#include "platform/Translator.h"

class QComboBox;
class QLineEdit;
class QTreeWidget;

namespace orv {

class TFrmnLanguages : public QDialog {
    Q_OBJECT
public:
    // The flag combo offers the built-in flags of that list by name, then "other" (a picture file).
    TFrmnLanguages(const Idioma &idioma, int siguienteExtra, int language, const FlagsImageList &banderas,
                   QWidget *parent = nullptr);
    Idioma idioma() const;
    void onOk();
private:
    void onFlag(int index);
    Translator lenguaje_;
    QLineEdit *nombre_ = nullptr;
    QComboBox *flags_ = nullptr;
    int siguienteExtra_;
    QString fichero_;
};

class TFrmLanguages : public QDialog {
    Q_OBJECT
public:
    TFrmLanguages(const QList<QPair<QString, int>> &idiomas, int language, QWidget *parent = nullptr);
    // The list as edited (name, flag number).
    QList<QPair<QString, int>> idiomas() const;
    const ListaIdiomas &lista() const { return lista_; }
    void anadir();
    void modificar();
    void borrar();
    void onOk();
private:
    void refresh(int select);
    Translator lenguaje_;
    FlagsImageList banderas_;
    ListaIdiomas lista_;
    QTreeWidget *list_ = nullptr;
};

} // namespace orv
