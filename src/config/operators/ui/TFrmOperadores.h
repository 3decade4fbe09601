#pragma once
// The operators window: operators, their 67 rights in five lists, and the rights schemes.
#include <QDialog>
#include <QList>
#include "config/operators/Operadores.h"
#include "platform/Translator.h"

class QLineEdit;
class QListWidget;
class QPushButton;
class QToolBox;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QComboBox;

namespace orv {

class Database;

// The scheme name dialog (save or load).
class TFrmEsquemas : public QDialog {
    Q_OBJECT
public:
    TFrmEsquemas(const QStringList &nombres, int language, QWidget *parent = nullptr);
    QString nombre() const;
    QComboBox *combo() const { return cmb_; }
private:
    void onOk();
    Translator lenguaje_;
    QComboBox *cmb_ = nullptr;
};

class TFrmOperadores : public QDialog {
    Q_OBJECT
public:
    enum class Modo { Ver, Nuevo, Modificar };
    TFrmOperadores(Database &db, int language, QWidget *parent = nullptr);

    void CargarOperadores(const QString &nombre);
    Modo modo() const { return modo_; }
    QString seleccionado() const;
    Derechos67 marcados() const;          // the check states (edit mode) or the pictures shown
    void marcar(const Derechos67 &d);     // sets the check boxes

    // The buttons' actions (the buttons call them; tests too).
    void nuevo();
    void modificar();
    void guardar();
    void cancelar();
    void borrar();
    void guardarEsquema();
    void cargarEsquema();

private:
    void buildUi();
    QToolBox *buildRightsBands();
    void seleccionar();
    void mostrar(const Derechos67 &d, bool editable);
    void setModo(Modo m);
    QString str(const char *key, const char *fallback) const;

    Database &db_;
    OperadoresRepo repo_;
    Translator lenguaje_;
    Modo modo_ = Modo::Ver;
    Derechos67 shown_;
    QTreeWidget *tree_ = nullptr;
    QLineEdit *editLogin_ = nullptr, *editPass_ = nullptr, *editPass1_ = nullptr;
    QToolButton *toolAdd_ = nullptr, *toolMod_ = nullptr, *toolSave_ = nullptr, *toolCancel_ = nullptr, *toolTrash_ = nullptr;
    QPushButton *btnSave_ = nullptr, *btnLoad_ = nullptr, *btnClose_ = nullptr;
    QList<QPushButton *> allNone_;
    QList<QListWidget *> lists_;
    QToolBox *bands_ = nullptr;
};

} // namespace orv
