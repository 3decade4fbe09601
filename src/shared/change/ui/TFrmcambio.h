#pragma once
// The cash change dialog "Frmcambio": a small borderless window with a simulated LCD display in
// which the operator types the amount handed over and reads the change. The console and the point
// of sale build the same dialog; each supplies what "Imprimir Ticket" and "Abrir cajón" do.
// The logic lives in shared/Cambio.h.
#include <QDialog>
#include <QPoint>
#include <QStringList>
#include <functional>
#include "platform/Translator.h"
#include "shared/change/Cambio.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace orv {

// A text display of lines × columns character cells drawn as 5×7 dot matrices.
class LcdScreen : public QWidget {
    Q_OBJECT
public:
    LcdScreen(int lineas, int columnas, QWidget *parent = nullptr);
    void clear();
    void setLines(const QStringList &lines);   // extra lines and characters are not shown
    const QStringList &lines() const { return lines_; }
    QSize sizeHint() const override;
protected:
    void paintEvent(QPaintEvent *) override;
private:
    int lineas_, columnas_;
    QStringList lines_;
};

class TFrmcambio : public QDialog {
    Q_OBJECT
public:
    struct Acciones {
        // "Imprimir Ticket": the host prints idTicket (tag and login as the caller prepared them).
        std::function<void(const CambioModelo &)> imprimir;
        // "Abrir cajón".
        std::function<void()> abrirCajon;
        // Every close, after the scratch row went back to 0 (the console ends an open keypad dialog).
        std::function<void()> alCerrar;
        // A failure of the two actions above, shown to the operator (default: a message box).
        std::function<void(const QString &)> error;
    };
    // fila: the scratch row; consola: the console's behaviour (print button only with a ticket).
    TFrmcambio(FilaCambio &fila, bool consola, Acciones acciones, int language = 1, QWidget *parent = nullptr);

    CambioModelo &modelo() { return modelo_; }
    // A payment: every field set, the display showing the total, the amount handed over 0.
    void preparar(Money total, int idTicket, const QString &loginCuenta = {}, int tag = 0);
    // The display while the dialog is open (the keypad dialog refreshes it).
    void mostrar(const QStringList &lines);
    // Names the amount due (after preparar) as due now ("acobrar"), or as given back ("adevolver")
    // when it is negative: payments that are not one ticket's whole amount.
    void nombrarAhora();
    void setLanguage(int oneBased);
    // The amounts' form: the host's own, or else the program's locale, taken at every payment
    // (the venue's language is known only after the login, long after the dialog was made).
    void setLocale(const QLocale &l)
    {
        locale_ = l;
        localePropio_ = true;
    }

    LcdScreen *display() const { return lcd_; }

protected:
    void showEvent(QShowEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void changeEvent(QEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void done(int r) override;
    bool eventFilter(QObject *o, QEvent *e) override;
    void paintEvent(QPaintEvent *) override;

private:
    void salirEntrada();
    void imprimir();
    void abrirCajon();
    void ejecutar(const std::function<void()> &f);
    QString texto(const QString &key, const QString &def) const;

    CambioModelo modelo_;
    Acciones acciones_;
    Translator lenguaje_;
    QLocale locale_;
    bool localePropio_ = false;
    LcdScreen *lcd_ = nullptr;
    QLabel *label1_ = nullptr;
    QLineEdit *edit_ = nullptr;
    QPushButton *btnImprimir_ = nullptr;
    QPushButton *btnCajon_ = nullptr;
    QPushButton *btnClose_ = nullptr;
    QPoint arrastre_;
    bool arrastrando_ = false;
    bool cerrando_ = false;   // done() is running
    int ocupado_ = 0;   // a host action (and its message boxes) is running: no close on deactivation
};

} // namespace orv
