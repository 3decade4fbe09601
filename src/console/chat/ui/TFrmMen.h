#pragma once
// The chat window of one station: the conversation (EditUp) and the text being written
// (EditDown). Sending queues the text through the message queue; Esc or closing only hides the
// window, which keeps its conversation until the queue's entry is deleted.
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTextEdit;

namespace orv {

class ColaMensajes;
class Translator;

class TFrmMen : public QWidget {
    Q_OBJECT
public:
    TFrmMen(ColaMensajes &cola, int npuesto, int lenguaje, QWidget *parent = nullptr);
    ~TFrmMen() override;

    int PuestoChat() const { return puesto_; }
    QTextEdit *editUp() const { return editUp_; }
    QPlainTextEdit *editDown() const { return editDown_; }

    // The operator's block, then the text queued to the station.
    void EnviarMensaje(const QString &texto);
    // A station's block.
    void MostrarRecibido(const QString &texto);
    void btnOKClick();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void anadirBloque(const QString &cabecera, const QString &texto);
    ColaMensajes &cola_;
    int puesto_;
    Translator *lenguaje_;
    QLabel *lblId_ = nullptr;
    QTextEdit *editUp_ = nullptr;
    QPlainTextEdit *editDown_ = nullptr;
};

} // namespace orv
