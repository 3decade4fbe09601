/*
 * A frameless keypad dialog that builds its widgets once, then hands every key to the
 * TecladoLogica it owns and redraws from that object's Vista each time the logic reports a change.
 * On-screen keys, physical keys and a double click on the list all pass through Teclado_Num or
 * Teclado_Simb. These run the logic's call inside actuar, so a failing operation is shown in a
 * message box and the step stays. The first show centres the window and starts the logic, and
 * refrescar ends the modal loop as soon as the logic holds a result other than Abierto.
 */
#include "console/keypad/ui/TFrmOpen.h"
#include "platform/MessageBox.h"
#include "platform/ProgramPaths.h"
#include "shared/db/Database.h"
#include "shared/db/Disponibilidad.h"
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace orv {

TFrmOpen::TFrmOpen(AccionTeclado accion, QList<SeleccionPuesto> lista, TecladoServicios servicios,
                   OpcionesTeclado opciones, int language, std::function<QString(const QString &)> trMain,
                   QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FrmOpen"));
    lenguaje_.loadFile(ProgramPaths::languageFile(QStringLiteral("FrmOpen")));
    lenguaje_.setLanguage(language);
    // The logic's tr looks the key up in this window's language file and falls back to the key
    // itself; it starts with the window's current locale, and changeEvent keeps that locale up to
    // date afterwards.
    logica_ = std::make_unique<TecladoLogica>(
        accion, std::move(lista), std::move(servicios), std::move(opciones),
        [this](const QString &k) { return lenguaje_.str(k, k); }, std::move(trMain), locale());

    auto *shape = new QFrame(this);   // the thin border of the pop-up
    shape->setObjectName(QStringLiteral("Shape1"));
    shape->setFrameShape(QFrame::Box);
    auto *panel = new QFrame(shape);
    panel->setObjectName(QStringLiteral("Panel5"));
    panel->setStyleSheet(QStringLiteral("#Panel5 { background: rgb(128,128,128); } QLabel { color: white; }"));
    labelTop_ = new QLabel(panel);
    labelTop_->setObjectName(QStringLiteral("LabelTop"));
    labelTop_->setWordWrap(true);
    labelTop_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblAux_ = new QLabel(panel);
    lblAux_->setObjectName(QStringLiteral("Lbl_aux"));
    // Three columns, matching the three cells of each Vista row and the three entries of its
    // anchos.
    grid_ = new QTableWidget(0, 3, panel);
    grid_->setObjectName(QStringLiteral("StringGrid"));
    grid_->horizontalHeader()->hide();
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setDefaultSectionSize(17);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setShowGrid(false);
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid_->setStyleSheet(QStringLiteral("QTableWidget { background: rgb(128,128,128); color: white; font: 8pt \"Tahoma\"; }"
                                        "QTableWidget::item { padding-left: 2px; }"
                                        "QTableWidget::item:selected { background: rgb(95,95,95); color: white; }"));
    // Through eventFilter the list keeps its arrow and page keys, while every other key typed with
    // the list focused still reaches the keypad.
    grid_->installEventFilter(this);
    auto *textos = new QVBoxLayout(panel);
    textos->setContentsMargins(4, 4, 4, 4);
    textos->addWidget(labelTop_);
    textos->addWidget(lblAux_);
    textos->addWidget(grid_, 1);

    auto *teclas = new QGridLayout;
    teclas->setSpacing(2);
    // Lays the digits out like a calculator pad: for d=5, row 2-(4/3)=1 and column 4%3=1; for d=9,
    // row 0 and column 2; for d=1, row 2 and column 0; 0 sits alone on row 3, column 0.
    for (int d = 0; d <= 9; ++d) {
        QToolButton *b = tecla(QStringLiteral("T%1").arg(d), QString::number(d));
        b->setProperty("Tag", d);
        connect(b, &QToolButton::clicked, this, [this, d] { Teclado_Num(d); });
        if (d == 0)
            teclas->addWidget(b, 3, 0);
        else
            teclas->addWidget(b, 2 - (d - 1) / 3, (d - 1) % 3);
    }
    tPunto_ = tecla(QStringLiteral("T_punto"), QStringLiteral("."));
    tCero_ = tecla(QStringLiteral("T_cero"), QStringLiteral("C"));
    tSupr_ = tecla(QStringLiteral("T_supr"), QStringLiteral("Supr"));
    tAtras_ = tecla(QStringLiteral("T_atras"), QStringLiteral("Inicio"));
    tEsc_ = tecla(QStringLiteral("T_esc"), QStringLiteral("ESC"));
    tIntro_ = tecla(QStringLiteral("T_Intro"), QStringLiteral("Intro"));
    tCero_->setToolTip(QStringLiteral("Borrar"));
    tSupr_->setToolTip(QStringLiteral("Borrar un caracter..."));
    tAtras_->setToolTip(QStringLiteral("Atrás..."));
    tEsc_->setToolTip(QStringLiteral("Salir"));
    tIntro_->setToolTip(QStringLiteral("Continuar..."));
    teclas->addWidget(tPunto_, 3, 1);
    teclas->addWidget(tCero_, 3, 2);
    teclas->addWidget(tSupr_, 0, 3);
    teclas->addWidget(tAtras_, 1, 3);
    teclas->addWidget(tEsc_, 2, 3);
    teclas->addWidget(tIntro_, 3, 3);
    // All six symbol keys share Teclado_Simb, which tells them apart by comparing the button
    // pointer.
    for (QToolButton *b : {tPunto_, tCero_, tSupr_, tAtras_, tEsc_, tIntro_})
        connect(b, &QToolButton::clicked, this, [this, b] { Teclado_Simb(b); });
    // While refrescar rebuilds the list, its own setCurrentCell would fire this signal;
    // refrescando_ stops that row from being sent back as the user's choice.
    connect(grid_, &QTableWidget::currentCellChanged, this, [this](int fila) {
        if (!refrescando_)
            logica_->seleccionarFila(fila);
    });
    // A double click works as Enter on the row it selected.
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] { Teclado_Simb(tIntro_); });

    auto *fila = new QHBoxLayout(shape);
    fila->setContentsMargins(1, 1, 1, 1);
    fila->addWidget(panel, 1);
    fila->addLayout(teclas);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(shape);
    setFixedSize(508, 146);
    lenguaje_.apply(this);
    // From here on every change in the logic goes through refrescar, which also closes the dialog
    // once a result is set.
    logica_->setAlCambiar([this] { refrescar(); });
}

TFrmOpen::~TFrmOpen() = default;

// NoFocus keeps a clicked key from taking focus away from the list, so its arrows keep working.
QToolButton *TFrmOpen::tecla(const QString &nombre, const QString &texto)
{
    auto *b = new QToolButton(this);
    b->setObjectName(nombre);
    b->setText(texto);
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumSize(34, 30);
    return b;
}

// Errors of the operations (a ticket that could not be written, a failed print from the change
// dialog) are shown; the step stays.
void TFrmOpen::actuar(const std::function<void()> &f)
{
    try {
        f();
    } catch (const DbError &e) {
        // A DbError gets an operator text built from this window's language; any other
        // std::exception shows its what() read as local 8-bit text.
        MessageBox::error(this, textoFalloOperador(e, [this](const QString &k, const QString &f) { return lenguaje_.str(k, f); }));
    } catch (const std::exception &e) {
        MessageBox::error(this, QString::fromLocal8Bit(e.what()));
    }
}

void TFrmOpen::Teclado_Num(int digito)
{
    // Capturing by reference is enough because actuar runs the lambda before returning.
    actuar([&] { logica_->digito(digito); });
}

void TFrmOpen::Teclado_Simb(QToolButton *t)
{
    actuar([&] {
        if (t == tPunto_)
            logica_->punto();
        else if (t == tCero_)
            logica_->borrar();
        else if (t == tSupr_)
            logica_->supr();
        else if (t == tAtras_)
            logica_->inicio();
        else if (t == tEsc_)
            logica_->esc();
        else if (t == tIntro_)
            logica_->intro();
    });
}

void TFrmOpen::changeEvent(QEvent *e)
{
    QDialog::changeEvent(e);
    // The program's language switched: amounts typed from now on are read and shown in its form.
    if (e->type() == QEvent::LocaleChange)
        logica_->setLocale(locale());
}

void TFrmOpen::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // mostrado_ limits centring and the logic's step 0 to the first show, even if the dialog is
    // shown again.
    if (!mostrado_) {
        mostrado_ = true;
        // In the middle of the screen the console is on, wherever its window stands.
        if (QScreen *pantalla = parentWidget() ? parentWidget()->screen() : screen())
            move(pantalla->availableGeometry().center() - rect().center());
        logica_->mostrar();
    }
}

void TFrmOpen::refrescar()
{
    // Aceptado ends exec with Accepted and Cancelado with Rejected; nothing is redrawn then.
    if (logica_->resultado() != TecladoLogica::Resultado::Abierto) {
        done(logica_->resultado() == TecladoLogica::Resultado::Aceptado ? QDialog::Accepted : QDialog::Rejected);
        return;
    }
    const TecladoLogica::Vista &v = logica_->vista();
    refrescando_ = true;
    labelTop_->setText(v.labelTop);
    lblAux_->setText(v.lblAux);
    grid_->setVisible(v.listaVisible);
    // Every row is rebuilt. value(c) yields an empty cell for a row with fewer than three cells,
    // and anchos.value(c) yields width 0 for a missing width.
    grid_->clearContents();
    grid_->setRowCount(int(v.filas.size()));
    for (int r = 0; r < v.filas.size(); ++r)
        for (int c = 0; c < 3; ++c)
            grid_->setItem(r, c, new QTableWidgetItem(v.filas.at(r).value(c)));
    for (int c = 0; c < 3; ++c)
        grid_->setColumnWidth(c, v.anchos.value(c));
    // The selection is set only when rows exist, and still under refrescando_ so it does not call
    // seleccionarFila.
    if (!v.filas.isEmpty())
        grid_->setCurrentCell(v.filaSeleccionada, 0);
    refrescando_ = false;
    // Focus goes to a visible list so that arrows move its selection right away.
    if (v.listaVisible)
        grid_->setFocus();
}

void TFrmOpen::keyPressEvent(QKeyEvent *e)
{
    const int k = e->key();
    // Key_0 to Key_9 are consecutive, so k - Key_0 is the digit. A digit the logic refuses is
    // swallowed rather than passed on to QDialog.
    if (k >= Qt::Key_0 && k <= Qt::Key_9) {
        // Typed digits reach the keys only where a number is expected.
        if (logica_->aceptaDigitoFisico())
            Teclado_Num(k - Qt::Key_0);
        return;
    }
    switch (k) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete: Teclado_Simb(tSupr_); return;
    case Qt::Key_Return:
    case Qt::Key_Enter: Teclado_Simb(tIntro_); return;
    // Escape goes to the logic's esc, so QDialog's own reject on Escape never runs and only the
    // logic decides when to leave.
    case Qt::Key_Escape: Teclado_Simb(tEsc_); return;
    case Qt::Key_Home: Teclado_Simb(tAtras_); return;
    // key() reports letters by one code, so both c and C clear the entry.
    case Qt::Key_C: Teclado_Simb(tCero_); return;
    case Qt::Key_Comma:
    case Qt::Key_Period: Teclado_Simb(tPunto_); return;
    // Outside the list, an arrow only moves focus there; the next arrow press moves the row.
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (grid_->isVisible())
            grid_->setFocus();
        return;
    default: break;
    }
    QDialog::keyPressEvent(e);
}

bool TFrmOpen::eventFilter(QObject *o, QEvent *e)
{
    // The list keeps its arrows; every other key goes to the keypad.
    if (o == grid_ && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        // PageUp and PageDown stay with the list as well; the filtered key is marked handled so
        // the list does not also act on it.
        if (k->key() != Qt::Key_Up && k->key() != Qt::Key_Down && k->key() != Qt::Key_PageUp && k->key() != Qt::Key_PageDown) {
            keyPressEvent(k);
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// The window has no caption bar: the left button held anywhere on it (its prompt, its panel, its
// frame) moves it.
void TFrmOpen::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton) {
        QDialog::mousePressEvent(e);
        return;
    }
    // arrastre_ holds the cursor's offset from the window's top-left corner, so the window does
    // not jump under the cursor when dragging starts.
    arrastre_ = e->globalPosition().toPoint() - frameGeometry().topLeft();
    e->accept();
}

void TFrmOpen::mouseMoveEvent(QMouseEvent *e)
{
    if (!(e->buttons() & Qt::LeftButton)) {
        QDialog::mouseMoveEvent(e);
        return;
    }
    // Moves the window only while the left button is held, keeping the offset taken at the press.
    move(e->globalPosition().toPoint() - arrastre_);
    e->accept();
}

} // namespace orv
