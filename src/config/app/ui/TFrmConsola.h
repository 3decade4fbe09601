#pragma once
// The configuration program's main window: twelve links, each opening one area of the settings
// behind its right, the deferred login, and the notice that the console must restart.
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <array>
#include <memory>
#include "platform/Translator.h"

class QLabel;
class QPushButton;
class QCommandLinkButton;

namespace orv {

class ConfigLogin;
struct ConsolaLink;
class Database;
class TFrmOpciones;

class TFrmConsola : public QWidget {
    Q_OBJECT
public:
    explicit TFrmConsola(ConfigLogin &login, QWidget *parent = nullptr);
    ~TFrmConsola() override;

    const Translator &lenguaje() const { return lenguaje_; }
    void setLanguage(int oneBased);
    Database *database() const;
    QString operador() const { return operador_; }

    // The link's action, as a click runs it.
    void abrirEnlace(const QString &name);
    // The link's caption in the active language: the title of the window it opens.
    QString tituloEnlace(const ConsolaLink &link) const;
    // The right check in front of every link (the refusal box shown).
    bool TienePermiso(int number);
    void MostrarAvisoReinicio();
    bool avisoVisible() const;

    // The eleven station status icons and the texts they were read from.
    const std::array<QPixmap, 11> &iconosEstado() const { return iconosEstado_; }
    const std::array<QString, 11> &rutasIconos() const { return rutasIconos_; }
    void setIconoEstado(int n, const QPixmap &pic) { if (n >= 0 && n < 11) iconosEstado_[size_t(n)] = pic; }
    void setRutaIcono(int n, const QString &text) { if (n >= 0 && n < 11) rutasIconos_[size_t(n)] = text; }
    const QList<QPixmap> &iconosCore() const { return iconosCore_; }

    TFrmOpciones *opciones() const { return opciones_.get(); }
    // Runs the login now instead of after the timer (tests).
    bool iniciar();

signals:
    void loggedIn();
    void loginCancelled();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void buildUi();
    void TimerLoadTimer();
    void cargarIconosEstado();
    void traducir();

    ConfigLogin &login_;
    Translator lenguaje_;
    QString operador_;
    QTimer timerLoad_;
    bool started_ = false;
    std::array<QPixmap, 11> iconosEstado_;
    std::array<QString, 11> rutasIconos_;
    QList<QPixmap> iconosCore_;
    std::unique_ptr<TFrmOpciones> opciones_;
    QList<QCommandLinkButton *> links_;
    QLabel *lblAviso_ = nullptr;
    QLabel *icoWarning_ = nullptr;
    QPushButton *btnAceptar_ = nullptr;
};

} // namespace orv
