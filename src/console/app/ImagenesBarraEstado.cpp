#include "console/app/ImagenesBarraEstado.h"
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace orv {

namespace {

constexpr int Lado = 16;

// Positions in the bundle's action list (LOAD_ICONS_ACCIONES) of the pictures used as bases
// (the operator's picture comes from the menu list, MenuUsuarios).
enum Base : int {
    Equipo = 16, Ilegible = 20, Chat = 15, Impresora = 27, Vista = 28, Escoba = 29, Papelera = 6,
    Parar = 45, Atencion = 46, Info = 47, Documento = 48
};
constexpr int MenuUsuarios = 21;

enum class Marca { Ninguna, Reloj, Visto, Cruz, Punto };

QImage base(const QList<QPixmap> &lista, int n)
{
    QImage img(Lado, Lado, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    const QPixmap p = IconLists::at(lista, n);
    if (!p.isNull()) {
        QPainter pt(&img);
        pt.setRenderHint(QPainter::SmoothPixmapTransform);
        pt.drawPixmap(QRect(0, 0, Lado, Lado), p);
    }
    return img;
}

// A small round mark in the lower right corner, drawn over the base picture.
void marcar(QImage &img, Marca m)
{
    if (m == Marca::Ninguna)
        return;
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(6.5, 6.5, 9, 9);
    QColor fondo, borde;
    switch (m) {
    case Marca::Reloj: fondo = QColor(0xff, 0xff, 0xff); borde = QColor(0x20, 0x4a, 0x87); break;
    case Marca::Visto: fondo = QColor(0x4e, 0x9a, 0x06); borde = QColor(0x2e, 0x5c, 0x04); break;
    case Marca::Cruz: fondo = QColor(0xcc, 0x00, 0x00); borde = QColor(0x7a, 0x00, 0x00); break;
    case Marca::Punto: fondo = QColor(0xf5, 0x79, 0x00); borde = QColor(0xa4, 0x51, 0x00); break;
    case Marca::Ninguna: break;
    }
    p.setPen(QPen(borde, 1));
    p.setBrush(fondo);
    p.drawEllipse(r);
    const QPointF c = r.center();
    switch (m) {
    case Marca::Reloj:
        p.setPen(QPen(borde, 1.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c, c + QPointF(0, -3));
        p.drawLine(c, c + QPointF(2.2, 0));
        break;
    case Marca::Visto: {
        QPainterPath v;
        v.moveTo(c + QPointF(-2.4, 0.2));
        v.lineTo(c + QPointF(-0.6, 2.0));
        v.lineTo(c + QPointF(2.6, -1.8));
        p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(v);
        break;
    }
    case Marca::Cruz:
        p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c + QPointF(-2, -2), c + QPointF(2, 2));
        p.drawLine(c + QPointF(-2, 2), c + QPointF(2, -2));
        break;
    default:
        break;
    }
}

QPixmap compuesta(const IconLists &ic, int n, Marca m = Marca::Ninguna)
{
    QImage img = base(ic.acciones, n);
    marcar(img, m);
    return QPixmap::fromImage(img);
}

// A printer with a sheet in front of it: print with the summary sheet.
QPixmap impresoraConHoja(const IconLists &ic)
{
    QImage img = base(ic.acciones, Impresora);
    // The sheet is drawn rather than scaled down: at this size the document picture fades away.
    QPainter p(&img);
    p.setPen(QColor(0x55, 0x57, 0x53));
    p.setBrush(Qt::white);
    p.drawRect(QRect(8, 5, 7, 10));
    p.setPen(QColor(0x34, 0x65, 0xa4));
    for (int y = 7; y <= 13; y += 2)
        p.drawLine(10, y, 13, y);
    p.end();
    return QPixmap::fromImage(img);
}

// Two stop signs, one over the other: cancel every job.
QPixmap dosParadas(const IconLists &ic)
{
    QImage img(Lado, Lado, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    const QPixmap parar = IconLists::at(ic.acciones, Parar);
    if (!parar.isNull()) {
        QPainter p(&img);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawPixmap(QRect(0, 0, 11, 11), parar);
        p.drawPixmap(QRect(5, 5, 11, 11), parar);
    }
    return QPixmap::fromImage(img);
}

} // namespace

QList<QPixmap> ImagenesBarraEstado(const IconLists &ic)
{
    QList<QPixmap> l(ImagenBarra::Numero);
    l[ImagenBarra::Aviso] = compuesta(ic, Atencion);
    l[ImagenBarra::Informacion] = compuesta(ic, Info);
    l[ImagenBarra::Error] = compuesta(ic, Ilegible);
    l[ImagenBarra::Eliminar] = compuesta(ic, Papelera);
    l[ImagenBarra::Impreso] = compuesta(ic, Documento, Marca::Visto);
    l[ImagenBarra::Impresora] = compuesta(ic, Impresora);
    l[ImagenBarra::VistaPrevia] = compuesta(ic, Vista);
    l[ImagenBarra::Operador] = QPixmap::fromImage(base(ic.menu, MenuUsuarios));
    l[ImagenBarra::Conversacion] = compuesta(ic, Chat);
    l[ImagenBarra::Puesto] = compuesta(ic, Equipo);
    l[ImagenBarra::EnCola] = compuesta(ic, Documento, Marca::Reloj);
    l[ImagenBarra::Cancelado] = compuesta(ic, Documento, Marca::Cruz);
    l[ImagenBarra::Cancelar] = compuesta(ic, Parar);
    l[ImagenBarra::ImprimirResumen] = impresoraConHoja(ic);
    l[ImagenBarra::CancelarTodos] = dosParadas(ic);
    l[ImagenBarra::EliminarTodos] = compuesta(ic, Escoba);
    return l;
}

QList<QPixmap> ImagenesMensajes(const IconLists &ic)
{
    // The blink picture is the same bubble with a bright mark, so the entry flashes in place.
    return {compuesta(ic, Chat), compuesta(ic, Chat, Marca::Punto)};
}

} // namespace orv
