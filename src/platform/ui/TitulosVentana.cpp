#include "platform/ui/TitulosVentana.h"

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace orv {

namespace {

// A title bar keeps about this much beside the title for its buttons and margins.
constexpr int MargenBarraTitulo = 120;

bool tieneBarraDeTitulo(const QWidget *w)
{
    if (!w->isWindow() || w->windowTitle().isEmpty())
        return false;
    const Qt::WindowFlags f = w->windowFlags();
    const Qt::WindowType tipo = w->windowType();
    return !(f & Qt::FramelessWindowHint) && tipo != Qt::Popup && tipo != Qt::ToolTip && tipo != Qt::SplashScreen
        && tipo != Qt::Desktop;
}

void ajustar(QWidget *w)
{
    if (!tieneBarraDeTitulo(w) || w->isMaximized() || w->isFullScreen())
        return;
    int need = anchoParaTitulo(w);
    if (const QScreen *s = w->screen())
        need = std::min(need, s->availableGeometry().width());
    if (w->width() >= need)
        return;
    if (w->maximumWidth() < need)
        w->setMaximumWidth(need);
    if (w->minimumWidth() < need)
        w->setMinimumWidth(need);
    w->resize(need, w->height());
}

} // namespace

QString tituloMostrado(const QWidget *w)
{
    QString t = w->windowTitle();
    t.remove(QStringLiteral("[*]"));
    // Qt appends the display name once a program has set one, even the same as its name ("TPV");
    // every program sets one.
    const QString programa = QGuiApplication::applicationDisplayName();
    if (programa.isEmpty() || t.endsWith(programa))
        return t;
    return t + QStringLiteral(" \u2014 ") + programa;
}

int anchoParaTitulo(const QWidget *w)
{
    // Title bars draw the title in bold, wider than the window's own font.
    QFont titulo = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    titulo.setPointSizeF(std::max(titulo.pointSizeF(), w->font().pointSizeF()));
    titulo.setBold(true);
    return QFontMetrics(titulo).horizontalAdvance(tituloMostrado(w)) + MargenBarraTitulo;
}

void TitulosVentana::instalar()
{
    static TitulosVentana *instalado = nullptr;
    if (instalado || !qApp)
        return;
    instalado = new TitulosVentana(qApp);
    qApp->installEventFilter(instalado);
}

bool TitulosVentana::eventFilter(QObject *watched, QEvent *event)
{
    if ((event->type() == QEvent::Show || event->type() == QEvent::WindowTitleChange) && watched->isWidgetType()) {
        auto *w = static_cast<QWidget *>(watched);
        if (w->isVisible() || event->type() == QEvent::Show) {
            ajustar(w);
            // Again once shown: a window that sizes itself as it is shown has done so by then.
            if (event->type() == QEvent::Show && tieneBarraDeTitulo(w))
                QTimer::singleShot(0, w, [w] { ajustar(w); });
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace orv
