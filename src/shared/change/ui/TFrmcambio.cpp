/*
 * Implements the change dialog and its dot-matrix display. LcdScreen paints each character cell
 * from columnasLcd's columns; when a character has no drawing, it renders a small unantialiased
 * font into a 5 x 7 image instead. TFrmcambio places that display beside an amount entry and three
 * buttons. Amounts go from preparar and the entry into CambioModelo, and the lines the model
 * returns go back to the display. The host's print, drawer and error callbacks run through
 * ejecutar, which counts them in ocupado_ and turns exceptions into a message. The dialog rejects
 * itself when another window of the program becomes active, except while a host action runs.
 */
#include "shared/change/ui/TFrmcambio.h"
#include "platform/MessageBox.h"
#include "shared/change/PuntosLcd.h"
#include "shared/icons/IconLibrary.h"

#include <QStyleOptionButton>
#include <QStylePainter>
#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include "shared/db/MensajesBD.h"

namespace orv {

// ---- LcdScreen ------------------------------------------------------------------------------------

namespace {
// Every size below is a multiple of this unit, so changing Dot scales the whole display.
constexpr int Dot = 2;                  // pixels per dot
constexpr int CellW = 6 * Dot;          // 5 dots and a gap
constexpr int CellH = 8 * Dot;          // 7 dots and a gap
// Background, unlit-dot and lit-dot colours used by paintEvent; unlit dots are painted too, so the
// whole grid of each cell stays visible.
const QColor Fondo(0x9c, 0xb8, 0x4a);
const QColor Apagado(0x8c, 0xa8, 0x40);
const QColor Encendido(0x20, 0x28, 0x10);
} // namespace

// The size in cells is fixed at construction, sizeHint derives the pixel size from it, and the
// Fixed policy keeps layouts from stretching it.
LcdScreen::LcdScreen(int lineas, int columnas, QWidget *parent)
    : QWidget(parent), lineas_(lineas), columnas_(columnas)
{
    setObjectName(QStringLiteral("LCDDisplay"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void LcdScreen::clear()
{
    lines_.clear();
    update();
}

// Lines past lineas_ and characters past columnas_ are kept but never painted; short lines are
// padded with spaces only at paint time.
void LcdScreen::setLines(const QStringList &lines)
{
    lines_ = lines;
    update();
}

QSize LcdScreen::sizeHint() const
{
    // One Dot of border plus 2 pixels on each side. For the dialog's 10 x 16 display this gives
    // 16*12+4+4 = 200 by 10*16+4+4 = 168 pixels.
    return {columnas_ * CellW + 2 * Dot + 4, lineas_ * CellH + 2 * Dot + 4};
}

void LcdScreen::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Fondo);
    // Each character has its own 5 x 7 drawing; one the display lacks is taken from a small
    // screen font as a last resort.
    QImage glyph(5, 7, QImage::Format_Grayscale8);
    // The font and the scratch image are set up once per paint and reused for every character that
    // needs the fallback.
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    f.setPixelSize(8);
    f.setStyleStrategy(QFont::NoAntialias);
    for (int l = 0; l < lineas_; ++l) {
        // Missing lines paint as blank rows and missing characters as spaces, so every cell is
        // drawn on each paint.
        const QString line = l < lines_.size() ? lines_.at(l) : QString();
        for (int c = 0; c < columnas_; ++c) {
            const QChar ch = c < line.size() ? line.at(c) : QChar(u' ');
            std::optional<std::array<std::uint8_t, 5>> cols = columnasLcd(ch);
            // Fallback: the character is drawn black on white in a rectangle starting one row
            // above the image. Then each pixel darker than mid-grey (qGray < 128) sets bit y of
            // column x, which is the same encoding columnasLcd returns.
            if (!cols) {
                glyph.fill(Qt::white);
                QPainter g(&glyph);
                g.setFont(f);
                g.setPen(Qt::black);
                g.drawText(QRect(0, -1, 5, 9), Qt::AlignHCenter | Qt::AlignTop, QString(ch));
                g.end();
                // Starts with all dots off, because only dark pixels set bits.
                cols = std::array<std::uint8_t, 5>{};
                for (int y = 0; y < 7; ++y)
                    for (int x = 0; x < 5; ++x)
                        if (qGray(glyph.pixel(x, y)) < 128)
                            (*cols)[std::size_t(x)] |= std::uint8_t(1 << y);
            }
            const int x0 = 2 + Dot + c * CellW, y0 = 2 + Dot + l * CellH;
            // Only the 5 x 7 dots are filled; the sixth column and eighth row of each cell keep
            // the background colour as the gap.
            for (int y = 0; y < 7; ++y)
                for (int x = 0; x < 5; ++x)
                    p.fillRect(x0 + x * Dot, y0 + y * Dot, Dot, Dot, puntoLcd(*cols, x, y) ? Encendido : Apagado);
        }
    }
}

namespace {

// A push button with its picture above its caption.
class BotonGlifo : public QPushButton {
public:
    BotonGlifo(const QString &texto, const QPixmap &glifo, QWidget *parent) : QPushButton(texto, parent), glifo_(glifo) {}

    // Wide enough for the wider of caption and picture plus 24 pixels, and never narrower than a
    // plain push button. Tall enough for the picture over the caption plus 14.
    QSize sizeHint() const override
    {
        const QSize texto = fontMetrics().size(Qt::TextShowMnemonic, text());
        const int ancho = std::max(texto.width(), glifo_.width()) + 24;
        return QSize(std::max(ancho, QPushButton::sizeHint().width()), glifo_.height() + texto.height() + 14);
    }

protected:
    // The style draws only the bevel, with text and icon cleared; the picture and caption are then
    // stacked by hand, centred in the button inset by 4 pixels.
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter p(this);
        QStyleOptionButton o;
        initStyleOption(&o);
        o.text.clear();
        o.icon = QIcon();
        p.drawControl(QStyle::CE_PushButton, o);
        const QRect zona = rect().adjusted(4, 4, -4, -4);
        // Height of the stack is picture, a 2-pixel gap and one text line; arriba centres that
        // stack vertically in zona.
        const int alto = glifo_.height() + fontMetrics().height() + 2;
        const int arriba = zona.top() + (zona.height() - alto) / 2;
        // A disabled button shows its picture greyed through QIcon's Disabled mode.
        if (!glifo_.isNull())
            p.drawPixmap(zona.left() + (zona.width() - glifo_.width()) / 2, arriba,
                         isEnabled() ? glifo_ : QIcon(glifo_).pixmap(glifo_.size(), QIcon::Disabled));
        p.drawItemText(QRect(zona.left(), arriba + glifo_.height() + 2, zona.width(), fontMetrics().height()),
                       Qt::AlignHCenter | Qt::TextShowMnemonic, palette(), isEnabled(), text(), QPalette::ButtonText);
        if (hasFocus()) {
            QStyleOptionFocusRect f;
            f.initFrom(this);
            f.rect = rect().adjusted(3, 3, -3, -3);
            p.drawPrimitive(QStyle::PE_FrameFocusRect, f);
        }
    }

private:
    QPixmap glifo_;
};

constexpr int GlifoImpresora = 9;   // the printer among the 32-pixel pictures

} // namespace

// ---- TFrmcambio -----------------------------------------------------------------------------------

TFrmcambio::TFrmcambio(FilaCambio &fila, bool consola, Acciones acciones, int language, QWidget *parent)
    : QDialog(parent, Qt::Popup | Qt::FramelessWindowHint), modelo_(fila, consola), acciones_(std::move(acciones)),
      lenguaje_(QStringLiteral("Frmcambio"))
{
    setObjectName(QStringLiteral("Frmcambio"));
    // A popup would close on any click outside; the dialog closes itself when it loses activation.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    lenguaje_.setLanguage(language);

    // A display of 10 lines by 16 characters, spanning all five grid rows in the left column.
    lcd_ = new LcdScreen(10, 16, this);
    label1_ = new QLabel(QStringLiteral("Entregado :"), this);
    label1_->setObjectName(QStringLiteral("Label1"));
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("DBEdit1"));
    edit_->installEventFilter(this);
    btnImprimir_ = new BotonGlifo(QStringLiteral("Imprimir Ticket"),
                                  IconLists::at(IconLibrary::load(QString::fromLatin1(IconLibrary::Contenido)), GlifoImpresora), this);
    btnImprimir_->setObjectName(QStringLiteral("BtnImprimir"));
    btnCajon_ = new QPushButton(QStringLiteral("Abrir cajón"), this);
    btnCajon_->setObjectName(QStringLiteral("Btncajon"));
    btnClose_ = new QPushButton(QStringLiteral("[Esc] Cerrar"), this);
    btnClose_->setObjectName(QStringLiteral("Btnclose"));
    // With no auto-default button, Return is not turned into a button click; eventFilter handles
    // it for the entry.
    for (QPushButton *b : {btnImprimir_, btnCajon_, btnClose_})
        b->setAutoDefault(false);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->addWidget(lcd_, 0, 0, 5, 1);
    grid->addWidget(label1_, 0, 1);
    grid->addWidget(edit_, 1, 1);
    grid->addWidget(btnImprimir_, 2, 1);
    grid->addWidget(btnCajon_, 3, 1);
    grid->addWidget(btnClose_, 4, 1);
    setTabOrder(edit_, btnImprimir_);
    setTabOrder(btnImprimir_, btnCajon_);
    setTabOrder(btnCajon_, btnClose_);

    connect(btnImprimir_, &QPushButton::clicked, this, &TFrmcambio::imprimir);
    connect(btnCajon_, &QPushButton::clicked, this, &TFrmcambio::abrirCajon);
    // Close only rejects; done then runs the model reset and alCerrar.
    connect(btnClose_, &QPushButton::clicked, this, &QDialog::reject);
    lenguaje_.apply(this);
}

// Reapplies the texts to the widgets at once, so a switch takes effect on a dialog that already
// exists.
void TFrmcambio::setLanguage(int oneBased)
{
    lenguaje_.setLanguage(oneBased);
    lenguaje_.apply(this);
}

QString TFrmcambio::texto(const QString &key, const QString &def) const
{
    return lenguaje_.str(key, def);
}

// Without a host locale, the program's current locale is taken afresh at each payment. The display
// then shows the label, a blank line and the total; with a non-zero idTicket the label is the
// fixed "Total Ticket:", otherwise the translated "totalimp".
void TFrmcambio::preparar(Money total, int idTicket, const QString &loginCuenta, int tag)
{
    if (!localePropio_)
        locale_ = QLocale();
    modelo_.preparar(total, idTicket, loginCuenta, tag);
    mostrar({idTicket != 0 ? QStringLiteral("Total Ticket:") : texto(QStringLiteral("totalimp"), QStringLiteral("Total :")),
             QString(), total.toCurrencyStringExact(locale_)});
}

void TFrmcambio::nombrarAhora()
{
    // A negative total, such as -5.00, is labelled "adevolver"; zero or positive is labelled
    // "acobrar". The model keeps the label, and the amount shown is what
    // CambioModelo::importeMostrado makes of the total.
    const Money total = modelo_.total();
    const QString etiqueta = total < Money() ? texto(QStringLiteral("adevolver"), QStringLiteral("A devolver:"))
                                             : texto(QStringLiteral("acobrar"), QStringLiteral("A cobrar ahora:"));
    modelo_.setEtiquetaTotal(etiqueta);
    mostrar({etiqueta, QString(), CambioModelo::importeMostrado(total).toCurrencyStringExact(locale_)});
}

void TFrmcambio::mostrar(const QStringList &lines)
{
    lcd_->setLines(lines);
}

// Runs after the base class has shown the window. It sets the print button's visibility from the
// model and the button's current state, loads the row's handed-over amount selected for
// overwriting, and centres the dialog on its screen's available area.
void TFrmcambio::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    btnImprimir_->setVisible(modelo_.imprimirVisible(!btnImprimir_->isHidden()));
    Money entregado;
    // Read through ejecutar: if reading the row throws, the operator sees the error and the entry
    // shows 0.
    ejecutar([&] { entregado = modelo_.fila().entregado(); });
    edit_->setText(entregado.toEditString(locale_));
    edit_->selectAll();
    edit_->setFocus();
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
}

void TFrmcambio::salirEntrada()
{
    // Leaving the entry because the dialog closes writes nothing: every close leaves the row at 0.
    if (cerrando_ || !isVisible())
        return;
    // The entry is parsed in the amounts' locale; the model gets the amount and the three
    // translated labels and returns the display lines.
    const std::optional<Money> importe = CambioModelo::leerImporte(edit_->text(), locale_);
    const Money entregado = importe.value_or(Money());
    // Unreadable input counts as 0, and the entry is rewritten to show that 0.
    if (!importe)
        edit_->setText(entregado.toEditString(locale_));
    ejecutar([&] {
        lcd_->setLines(modelo_.salirEntrada(entregado, !btnImprimir_->isHidden(),
                                            texto(QStringLiteral("totalimp"), QStringLiteral("Total :")),
                                            texto(QStringLiteral("change"), QStringLiteral("Cambio :")), locale_,
                                            texto(QStringLiteral("falta"), QStringLiteral("Falta :"))));
    });
}

void TFrmcambio::ejecutar(const std::function<void()> &f)
{
    // A counter rather than a flag, so nested calls balance. While it is non-zero, changeEvent
    // does not close the dialog when an error message box takes activation.
    ++ocupado_;
    try {
        f();
    } catch (const std::exception &err) {
        const QString text = mensajeError(err);
        if (acciones_.error)
            acciones_.error(text);
        else
            MessageBox::error(this, text);
    }
    --ocupado_;
}

void TFrmcambio::imprimir()
{
    // Does nothing while the print button is hidden or the host gave no print action.
    if (btnImprimir_->isHidden() || !acciones_.imprimir)
        return;
    ejecutar([&] { acciones_.imprimir(modelo_); });
}

void TFrmcambio::abrirCajon()
{
    if (acciones_.abrirCajon)
        ejecutar(acciones_.abrirCajon);
}

void TFrmcambio::done(int r)
{
    // Hiding the dialog takes the focus from the entry, whose focus-out would write the amounts
    // again after the reset: the reset comes last, and the focus-out is ignored meanwhile.
    cerrando_ = true;
    QDialog::done(r);
    // The reset runs through ejecutar, so a failure is reported to the operator instead of leaving
    // done.
    ejecutar([&] { modelo_.cerrar(); });
    cerrando_ = false;
    // Runs after the reset on every close, whatever the result code r is.
    if (acciones_.alCerrar)
        acciones_.alCerrar();
}

bool TFrmcambio::eventFilter(QObject *o, QEvent *e)
{
    if (o == edit_) {
        if (e->type() == QEvent::FocusOut) {
            // Another window taking over closes the dialog (below): that is no leaving of the entry.
            if (static_cast<QFocusEvent *>(e)->reason() != Qt::ActiveWindowFocusReason)
                salirEntrada();
        } else if (e->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(e);
            // Return or Enter commits the amount and moves focus to print, or to the drawer when
            // print is hidden. Consuming the key keeps it from reaching the dialog.
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                salirEntrada();
                (btnImprimir_->isHidden() ? btnCajon_ : btnImprimir_)->setFocus();
                return true;
            }
            // In a locale whose decimal separator is not '.', a typed '.' is inserted as that
            // separator, so 12.5 typed with a ',' locale reads 12,5.
            if (k->text() == QStringLiteral(".") && locale_.decimalPoint() != QStringLiteral(".")) {
                edit_->insert(locale_.decimalPoint());
                return true;
            }
        }
    }
    return QDialog::eventFilter(o, e);
}

// Function keys click the buttons rather than calling the slots, so keyboard and mouse take the
// same path, including print's hidden check.
void TFrmcambio::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Escape:
        reject();
        return;
    case Qt::Key_F2:
        btnClose_->click();
        return;
    case Qt::Key_F4:
        btnCajon_->click();
        return;
    case Qt::Key_F6:
        if (!btnImprimir_->isHidden())
            btnImprimir_->click();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

void TFrmcambio::changeEvent(QEvent *e)
{
    QDialog::changeEvent(e);
    // A switch of language while the dialog is shown brings its amounts' form.
    if (e->type() == QEvent::LocaleChange && !localePropio_)
        locale_ = QLocale();
    // The dialog closes as soon as another window of the program becomes active.
    if (e->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow() && ocupado_ == 0
        && QApplication::activeWindow() != nullptr)
        reject();
}

// A left press on the dialog's own surface records its offset from the frame corner, so moves can
// drag the borderless window by that point.
void TFrmcambio::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) {
        arrastrando_ = true;
        arrastre_ = e->globalPosition().toPoint() - frameGeometry().topLeft();
    }
    QDialog::mousePressEvent(e);
}

void TFrmcambio::mouseMoveEvent(QMouseEvent *e)
{
    // A move without the left button held ends the drag.
    if (arrastrando_ && (e->buttons() & Qt::LeftButton))
        move(e->globalPosition().toPoint() - arrastre_);
    else
        arrastrando_ = false;
    QDialog::mouseMoveEvent(e);
}

void TFrmcambio::paintEvent(QPaintEvent *e)
{
    QDialog::paintEvent(e);
    // The single-line border of a window without a frame.
    QPainter p(this);
    p.setPen(palette().color(QPalette::Dark));
    // Adjusted by one pixel so the right and bottom lines fall inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace orv
