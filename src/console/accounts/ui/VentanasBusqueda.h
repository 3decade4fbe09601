#pragma once
// The search of accounts or codes (it filters the page's own list as the operator types) and the
// purge of old accounts or codes.
#include <QDialog>
#include "console/accounts/CuentasLogica.h"
#include "platform/Translator.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableView;

namespace orv {

class PaginaCuentas;

class TFrmbusq : public QDialog {
    Q_OBJECT
public:
    TFrmbusq(PaginaCuentas &pagina, bool codigos, int idioma, QWidget *parent = nullptr);
    void filtrar();
    QComboBox *cmb_1 = nullptr, *cmb_2 = nullptr;
    QLineEdit *Editfiltro = nullptr;
    QTableView *DBGridCuentas = nullptr;
    QPushButton *BtnOK = nullptr, *BtnCancel = nullptr;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    PaginaCuentas &pagina_;
    bool codigos_;
    Translator lang_;
};

class TFrmCodigoscaducidad : public QDialog {
    Q_OBJECT
public:
    TFrmCodigoscaducidad(PaginaCuentas &pagina, bool codigos, int diasCaducidad, int idioma, QWidget *parent = nullptr);
    // "Aceptar": false when it stays open (no criterion).
    bool BtnOKClick();
    QComboBox *CmbEliminar = nullptr;
    QDateEdit *DateTimePicker1 = nullptr;
    QCheckBox *Check2 = nullptr;
    QPushButton *BtnOK = nullptr, *BtnCancel = nullptr;

private:
    QString tr2(const QString &k, const QString &f) const { return lang_.str(k, f); }
    PaginaCuentas &pagina_;
    bool codigos_;
    Translator lang_;
};

} // namespace orv
