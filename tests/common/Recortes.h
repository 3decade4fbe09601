#pragma once
// What a user would see cut in a shown window: a label, button or group title narrower than its
// text, a widget reaching past its parent's edge, a tool bar hiding actions behind its overflow
// button, a column header narrower than its title, a window narrower than its title. Used by the
// window tours, which also save each window's picture when ORV_SCREENSHOT_DIR is set.
#include <algorithm>
#include <QAbstractButton>
#include <QAction>
#include <QRegularExpression>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QGuiApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTest>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>
#include "platform/ui/TitulosVentana.h"

namespace orvtest {

namespace recortes_detalle {

inline QString nombre(const QWidget *w)
{
    QString n = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        n += QLatin1Char('#') + w->objectName();
    return n;
}

inline QString textoVisible(QString t)
{
    t.remove(QLatin1Char('&'));
    return t;
}

// Inside a scroll area's viewport a child may well reach past the edge: the user scrolls to it.
inline bool dentroDeScroll(const QWidget *w)
{
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea *>(p))
            return true;
        if (p->isWindow())
            break;
    }
    return false;
}

} // namespace recortes_detalle

// Lines naming each cut thing in `top` and the shown widgets below it. `holgura` is the number of
// pixels a text may lack before it counts as cut (styles draw a little inside their margins).
inline QStringList textosRecortados(QWidget *top, int holgura = 2)
{
    using namespace recortes_detalle;
    QStringList out;
    if (!top || !top->isVisible())
        return out;
    QApplication::processEvents();

    if (top->isWindow() && !top->windowTitle().isEmpty()) {
        // As a window manager draws it: in bold, beside its buttons and margins.
        const QString titulo = orv::tituloMostrado(top);
        const int need = orv::anchoParaTitulo(top);
        if (top->width() < need)
            out << QStringLiteral("window title '%1': window %2 px wide, title needs %3 px")
                       .arg(titulo).arg(top->width()).arg(need);
    }

    // A window must fit the screen it is on, at its least size too (a window wider than the
    // screen has its edge cut even maximised).
    if (top->isWindow() && top->screen() && top->windowType() != Qt::Popup && top->windowType() != Qt::ToolTip) {
        const QRect pantalla = top->screen()->availableGeometry();
        const QSize minimo = top->minimumSize().expandedTo(top->minimumSizeHint());
        const QSize ocupa = top->frameGeometry().size();
        if (minimo.width() > pantalla.width() || minimo.height() > pantalla.height() || ocupa.width() > pantalla.width()
            || ocupa.height() > pantalla.height())
            out << QStringLiteral("window %1x%2 (at least %3x%4) does not fit the screen's %5x%6")
                       .arg(ocupa.width()).arg(ocupa.height()).arg(minimo.width()).arg(minimo.height())
                       .arg(pantalla.width()).arg(pantalla.height());
    }

    const auto widgets = top->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        if (!w->isVisibleTo(top) || w->width() <= 0)
            continue;
        // Widgets inside another window (an open dialog parented to this one) are that window's.
        if (w->window() != top->window())
            continue;
        const QString n = nombre(w);

        if (auto *l = qobject_cast<QLabel *>(w)) {
            if (!l->text().isEmpty() && l->pixmap().isNull()) {
                if (l->wordWrap()) {
                    const int need = l->heightForWidth(l->width());
                    if (need > 0 && l->height() + holgura < need)
                        out << QStringLiteral("%1 '%2': %3 px high, text needs %4 px").arg(n, l->text()).arg(l->height()).arg(need);
                } else {
                    int need = l->sizeHint().width();
                    // A label of fixed width answers a size hint cached for an earlier width:
                    // a plain text is measured itself.
                    if (!Qt::mightBeRichText(l->text())) {
                        int texto = 0;
                        for (const QString &linea : l->text().split(QLatin1Char('\n')))
                            texto = std::max(texto, l->fontMetrics().horizontalAdvance(textoVisible(linea)));
                        const QMargins m = l->contentsMargins();
                        need = std::min(need, texto + m.left() + m.right() + 2 * l->frameWidth() + std::max(0, l->indent()));
                    }
                    if (l->width() + holgura < need)
                        out << QStringLiteral("%1 '%2': %3 px wide, text needs %4 px").arg(n, l->text()).arg(l->width()).arg(need);
                }
            }
        } else if (auto *b = qobject_cast<QAbstractButton *>(w)) {
            if (!b->text().isEmpty() && !qobject_cast<QToolButton *>(w)) {
                int need = b->sizeHint().width();
                // A push button's size hint holds the style's least button width (80 px in
                // several styles): a short text such as "..." is whole in far less.
                if (auto *pb = qobject_cast<QPushButton *>(b); pb && !pb->menu()) {
                    const QStyle *st = pb->style();
                    int texto = pb->fontMetrics().horizontalAdvance(textoVisible(pb->text()))
                              + 2 * (st->pixelMetric(QStyle::PM_ButtonMargin, nullptr, pb) + st->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, pb));
                    if (!pb->icon().isNull())
                        texto += pb->iconSize().width() + 4;
                    need = std::min(need, texto);
                }
                if (b->width() + holgura < need)
                    out << QStringLiteral("%1 '%2': %3 px wide, text needs %4 px").arg(n, textoVisible(b->text())).arg(b->width()).arg(need);
                // A button whose text wraps (a command link's description) needs its height too.
                if (b->hasHeightForWidth() && b->height() + holgura < b->heightForWidth(b->width()))
                    out << QStringLiteral("%1 '%2': %3 px high, text needs %4 px")
                               .arg(n, textoVisible(b->text())).arg(b->height()).arg(b->heightForWidth(b->width()));
            } else if (auto *t = qobject_cast<QToolButton *>(w)) {
                if (t->objectName() == QLatin1String("qt_toolbar_ext_button"))
                    out << QStringLiteral("%1: tool bar '%2' hides actions behind its overflow button")
                               .arg(n, t->parentWidget() ? nombre(t->parentWidget()) : QString());
                else if (!t->text().isEmpty() && t->toolButtonStyle() != Qt::ToolButtonIconOnly && t->width() + holgura < t->sizeHint().width())
                    out << QStringLiteral("%1 '%2': %3 px wide, text needs %4 px").arg(n, textoVisible(t->text())).arg(t->width()).arg(t->sizeHint().width());
            }
        } else if (auto *g = qobject_cast<QGroupBox *>(w)) {
            if (!g->title().isEmpty()) {
                const int need = g->fontMetrics().horizontalAdvance(textoVisible(g->title())) + 16;
                if (g->width() + holgura < need)
                    out << QStringLiteral("%1 '%2': %3 px wide, title needs %4 px").arg(n, textoVisible(g->title())).arg(g->width()).arg(need);
            }
        } else if (auto *h = qobject_cast<QHeaderView *>(w)) {
            auto *m = h->model();
            // A stretching last column takes what is left, so it is measured like the others:
            // it cuts its title only when what is left is narrower than the title.
            if (m && h->orientation() == Qt::Horizontal) {
                for (int i = 0; i < h->count(); ++i) {
                    if (h->isSectionHidden(i))
                        continue;
                    const QString t = m->headerData(i, Qt::Horizontal).toString();
                    if (t.isEmpty())
                        continue;
                    const int need = h->fontMetrics().horizontalAdvance(t) + 12;
                    if (h->sectionSize(i) + holgura < need)
                        out << QStringLiteral("%1 column %2 '%3': %4 px wide, title needs %5 px").arg(n).arg(i).arg(t).arg(h->sectionSize(i)).arg(need);
                }
            }
        } else if (auto *tb = qobject_cast<QTabBar *>(w)) {
            for (int i = 0; i < tb->count(); ++i) {
                if (!tb->isTabVisible(i))
                    continue;
                const QString t = textoVisible(tb->tabText(i));
                const int need = tb->fontMetrics().horizontalAdvance(t) + 8;
                if (tb->tabRect(i).width() + holgura < need)
                    out << QStringLiteral("%1 tab '%2': %3 px wide, text needs %4 px").arg(n, t).arg(tb->tabRect(i).width()).arg(need);
            }
        }

        // Reaching past the parent's edge (not counting what a scroll area scrolls to).
        QWidget *p = w->parentWidget();
        if (p && !w->isWindow() && !dentroDeScroll(w) && !qobject_cast<QToolBar *>(p)) {
            const QRect g = w->geometry();
            if (g.right() > p->width() + holgura || g.bottom() > p->height() + holgura)
                out << QStringLiteral("%1: reaches past %2 (%3,%4 %5x%6 in %7x%8)")
                           .arg(n, nombre(p)).arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height()).arg(p->width()).arg(p->height());
        }
    }
    return out;
}

// Whether a text looks Spanish: accented letters, ¿ ¡ ñ, a common Spanish word or one of `masPalabras`.
inline bool textoPareceEspanol(const QString &t, const QStringList &masPalabras = {})
{
    static const QStringList palabras = {
        QStringLiteral("de"), QStringLiteral("del"), QStringLiteral("el"), QStringLiteral("la"), QStringLiteral("los"),
        QStringLiteral("las"), QStringLiteral("para"), QStringLiteral("por"), QStringLiteral("con"), QStringLiteral("sin"),
        QStringLiteral("y"), QStringLiteral("una"), QStringLiteral("un"), QStringLiteral("Aceptar"), QStringLiteral("Cancelar"),
        QStringLiteral("Salir"), QStringLiteral("Cerrar"), QStringLiteral("Borrar"), QStringLiteral("Buscar"),
        QStringLiteral("Nuevo"), QStringLiteral("Nueva"), QStringLiteral("Guardar"), QStringLiteral("Fecha"),
        QStringLiteral("Hora"), QStringLiteral("Importe"), QStringLiteral("Precio"), QStringLiteral("Cuenta"),
        QStringLiteral("Cuentas"), QStringLiteral("Puesto"), QStringLiteral("Puestos"), QStringLiteral("Tarifa"),
        QStringLiteral("Tarifas"), QStringLiteral("Impresora"), QStringLiteral("Operador"), QStringLiteral("Ayuda"),
        QStringLiteral("Archivo"), QStringLiteral("Ver"), QStringLiteral("Ir"), QStringLiteral("Opciones")};
    static const QRegularExpression acentos(QStringLiteral("[áéíóúÁÉÍÓÚñÑ¿¡]"));
    if (t.contains(acentos))
        return true;
    const auto trozos = t.split(QRegularExpression(QStringLiteral("[^\\w]+")), Qt::SkipEmptyParts);
    for (const QString &p : trozos)
        if (palabras.contains(p) || masPalabras.contains(p))
            return true;
    return false;
}

// Texts shown in `top` that look Spanish (accented letters, ¿ ¡ ñ, or common Spanish words), for
// a window shown in English. Data a user typed may look Spanish too: pass those texts in `datos`.
// `masPalabras`: Spanish words of the window's own trade that the common list lacks.
inline QStringList textosQueParecenEspanol(QWidget *top, const QStringList &datos = {}, const QStringList &masPalabras = {})
{
    using namespace recortes_detalle;
    QStringList textos;
    auto anadir = [&](const QWidget *w, const QString &t) {
        const QString v = textoVisible(t).trimmed();
        if (!v.isEmpty())
            textos << nombre(w) + QStringLiteral(": ") + v;
    };
    anadir(top, top->windowTitle());
    for (QWidget *w : top->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(top) || w->window() != top->window())
            continue;
        if (auto *l = qobject_cast<QLabel *>(w)) {
            QString t = l->text();
            if (Qt::mightBeRichText(t)) {
                QTextDocument d;
                d.setHtml(t);
                t = d.toPlainText();
            }
            anadir(w, t);
        }
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            anadir(w, b->text());
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            anadir(w, g->title());
        else if (auto *tb = qobject_cast<QTabBar *>(w)) {
            for (int i = 0; i < tb->count(); ++i)
                anadir(w, tb->tabText(i));
        } else if (auto *h = qobject_cast<QHeaderView *>(w)) {
            if (h->model())
                for (int i = 0; i < h->count(); ++i)
                    anadir(w, h->model()->headerData(i, h->orientation()).toString());
        }
        for (QAction *a : w->actions())
            anadir(w, a->text());
    }
    QStringList out;
    for (const QString &linea : textos) {
        const QString t = linea.section(QStringLiteral(": "), 1);
        bool dato = false;
        for (const QString &d : datos)
            dato = dato || t.contains(d);
        if (dato)
            continue;
        if (textoPareceEspanol(t, masPalabras))
            out << linea;
    }
    out.removeDuplicates();
    return out;
}

// What the Tab key does in `top`'s window, pressed as the operator presses it from the control
// that holds the focus (the first one in the Tab order if none does) until the focus comes back
// to a control it already held. Lines name each control of `top` that looks the same with and
// without the focus (the operator cannot see where a key would go), each control Tab does not
// leave (a list moving from cell to cell round and round, a text box taking the Tab as text: the
// operator is stuck there; a date box stepping through its day, month and year is not), and each
// control of `top` that Tab never reaches. `aparte`: controls, with what lies inside them, that
// the window keeps out of its Tab order on purpose and reaches by other keys. The control that
// had the focus has it back at the end.
inline QStringList focoInvisible(QWidget *top, const QList<const QWidget *> &aparte = {})
{
    using recortes_detalle::nombre;
    QStringList out;
    if (!top || !top->isVisible())
        return out;
    QWidget *antes = QApplication::focusWidget();
    QWidget *ventana = top->window();
    if (qobject_cast<QMenu *>(ventana))
        return out;
    ventana->activateWindow();
    QApplication::setActiveWindow(ventana);
    // As an earlier Tab press leaves it: styles draw a focus frame only after the keyboard moved it.
    ventana->setAttribute(Qt::WA_KeyboardFocusChange);
    QApplication::processEvents();
    const auto enTop = [&](const QWidget *w) { return w && w->window() == ventana && (top == ventana || top->isAncestorOf(w)); };
    const auto alcanzable = [](const QWidget *w) {
        return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy();
    };
    const auto apartado = [&](const QWidget *w) {
        return std::any_of(aparte.begin(), aparte.end(), [w](const QWidget *a) { return a && (a == w || a->isAncestorOf(w)); });
    };
    QList<QWidget *> cadena;   // every control of the window that takes the focus by Tab
    for (QWidget *w = ventana->nextInFocusChain(); w && w != ventana; w = w->nextInFocusChain())
        if (w->window() == ventana && alcanzable(w) && !cadena.contains(w))
            cadena << w;
    QList<QWidget *> esperados;
    for (QWidget *w : std::as_const(cadena))
        if (enTop(w) && !apartado(w))
            esperados << w;
    if (esperados.isEmpty() || cadena.size() < 2)
        return out;

    QWidget *actual = QApplication::focusWidget();
    if (!actual || actual->window() != ventana || !cadena.contains(actual)) {
        esperados.first()->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        actual = QApplication::focusWidget();
    }
    // A date and time box has at most six parts to step through before Tab leaves it.
    constexpr int PartesDeUnControl = 6;
    QList<QWidget *> vistos;
    while (actual && actual->window() == ventana && !vistos.contains(actual) && vistos.size() <= cadena.size()) {
        vistos << actual;
        const QImage conFoco = enTop(actual) ? actual->grab().toImage() : QImage();
        QWidget *siguiente = actual;
        for (int i = 0; i < PartesDeUnControl && siguiente == actual; ++i) {
            QTest::keyClick(actual, Qt::Key_Tab);
            QApplication::processEvents();
            siguiente = QApplication::focusWidget();
        }
        if (siguiente == actual) {
            out << QStringLiteral("%1: Tab does not leave it").arg(nombre(actual));
            // On past it, as the next control in the chain, to look at the rest.
            cadena.at((cadena.indexOf(actual) + 1) % cadena.size())->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            siguiente = QApplication::focusWidget();
        }
        if (enTop(actual) && !actual->hasFocus() && actual->grab().toImage() == conFoco)
            out << QStringLiteral("%1: no visible focus").arg(nombre(actual));
        actual = siguiente;
    }
    for (QWidget *w : std::as_const(esperados))
        if (!vistos.contains(w) && alcanzable(w))
            out << QStringLiteral("%1: Tab never reaches it").arg(nombre(w));
    if (antes && antes->window() == ventana)
        antes->setFocus(Qt::OtherFocusReason);
    return out;
}

// Saves the window's picture as <ORV_SCREENSHOT_DIR>/<name>.png when that variable is set.
inline void guardarCaptura(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("ORV_SCREENSHOT_DIR");
    if (dir.isEmpty() || !w)
        return;
    QDir().mkpath(dir);
    QApplication::processEvents();
    // The tours run at several screen sizes: each size keeps its own pictures.
    const QString pantalla = qEnvironmentVariable("ORV_SCREEN");
    w->grab().save(dir + QLatin1Char('/') + name + (pantalla.isEmpty() ? QString() : QLatin1Char('-') + pantalla)
                   + QStringLiteral(".png"));
}

} // namespace orvtest
