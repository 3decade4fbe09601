#pragma once
// The message queue's window: one entry per station conversation (JvListViewMensajes), blinking
// while it holds unread texts, the tool bar to delete one or all conversations, and the chat
// windows (TFrmMen), one per station, created on demand and kept until their entry is deleted.
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include "console/chat/ui/TFrmMen.h"

class QTreeWidget;

namespace orv {

class ColaMensajes;
class ColumnasQueCaben;

class TFrmColaMensajes : public QWidget {
    Q_OBJECT
public:
    // imagenesBarra: the main window's status-bar pictures (the tool bar's buttons use 12 and 3);
    // imagenesMensajes: the entries' pictures, 0 normal and 1 the blink picture. Either may be
    // empty (no pictures then).
    TFrmColaMensajes(ColaMensajes &cola, int lenguaje, QList<QPixmap> imagenesBarra = {},
                     QList<QPixmap> imagenesMensajes = {}, QWidget *parent = nullptr);
    ~TFrmColaMensajes() override;

    QTreeWidget *lista() const { return lista_; }
    // The language chosen at start: the captions again; chat windows made from now on use it.
    void setLenguaje(int lenguaje);
    QTimer &timerMensajes() { return timer_; }
    // The station's chat window, nullptr when none was opened.
    TFrmMen *ventana(int npuesto) const { return ventanas_.value(npuesto); }

    // Opens (or finds) the station's chat window, shows the texts given as received blocks in
    // order, and brings it to the front.
    TFrmMen *MuestraConversacion(int npuesto, const QStringList &pendientes);
    // The operator starts a conversation (station actions): the entry without texts, not blinking;
    // the window opens without the texts waiting in the entry.
    void IniciarConversacion(int npuesto);
    void JvListViewMensajesDblClick();
    void BorrarConversacionClick();
    void BorrartodaslasconversacionesClick();
    // The list's column widths in config.ini (section JvListViewMensajes0): read when the window
    // is made, written when the console closes.
    void LeerAnchos();
    // The default desktop: the default widths (stored by GuardarAnchos).
    void RestablecerAnchos();
    void GuardarAnchos();

private:
    void colocar(QWidget *w, int orden) const;
    void Reconstruir();
    void aplicarTextos();
    int seleccionado() const;
    ColaMensajes &cola_;
    int lenguajeNum_;
    QTreeWidget *lista_ = nullptr;
    ColumnasQueCaben *columnas_ = nullptr;
    QList<QPixmap> imagenesMensajes_;   // ImageListMensajes
    QTimer timer_;
    QHash<int, QPointer<TFrmMen>> ventanas_;
};

} // namespace orv
