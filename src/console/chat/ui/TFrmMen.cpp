/*
 * Builds one station's chat window, always on top, with a read-only history above a splitter and
 * the reply box below it. Each sent or received text is appended as two paragraphs: a grey header
 * in the window's font, then the text, indented, in the reply box's font. Sending goes through the
 * queue's EnviarMensaje, and the block is drawn only when that returns true. Enter in the reply
 * box sends through an event filter, and Esc only hides the window.
 */
#include "console/chat/ui/TFrmMen.h"
#include "console/chat/ColaMensajes.h"
#include "platform/Translator.h"
#include <QFontDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace orv {

TFrmMen::TFrmMen(ColaMensajes &cola, int npuesto, int lenguaje, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), cola_(cola), puesto_(npuesto),
      lenguaje_(new Translator(QStringLiteral("FrmMen")))
{
    setObjectName(QStringLiteral("FrmMen"));
    lenguaje_->setLanguage(lenguaje);
    // Station 7 shows as "07" in the title and in the label.
    const QString numero = QStringLiteral("%1").arg(npuesto, 2, 10, QLatin1Char('0'));
    setWindowTitle(numero);
    setStyleSheet(QStringLiteral("#FrmMen { background: rgb(212,222,244); }"));
    setAttribute(Qt::WA_StyledBackground);

    auto *l = new QVBoxLayout(this);
    lblId_ = new QLabel(lenguaje_->str(QStringLiteral("puesto"), QStringLiteral("Puesto ")) + numero, this);
    lblId_->setObjectName(QStringLiteral("lbl_ID"));
    QFont bold = lblId_->font();
    bold.setBold(true);
    lblId_->setFont(bold);
    l->addWidget(lblId_);

    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("Splitter"));
    splitter->setChildrenCollapsible(false);
    editUp_ = new QTextEdit(splitter);
    editUp_->setObjectName(QStringLiteral("EditUp"));
    editUp_->setReadOnly(true);
    // The conversation keeps its last thousand paragraphs: a flooding station cannot fill memory.
    editUp_->document()->setMaximumBlockCount(1000);
    editUp_->setMinimumHeight(200);
    editDown_ = new QPlainTextEdit(splitter);
    editDown_->setObjectName(QStringLiteral("EditDown"));
    editDown_->setMinimumHeight(125);
    editDown_->setTabChangesFocus(true);   // Tab goes on to the buttons (Enter sends the text)
    editDown_->installEventFilter(this);
    l->addWidget(splitter, 1);

    auto *botones = new QHBoxLayout;
    botones->addStretch(1);
    auto boton = [&](const char *name, const char *caption) {
        auto *b = new QPushButton(lenguaje_->text(QStringLiteral("Captions"), QString::fromLatin1(name) + QStringLiteral(".Caption"),
                                                  QString::fromUtf8(caption)), this);
        b->setObjectName(QString::fromLatin1(name));
        botones->addWidget(b);
        return b;
    };
    // Each caption is looked up as <name>.Caption under Captions, with the Spanish text as the
    // fallback.
    QPushButton *ok = boton("BtnOK", "&Enviar");
    QPushButton *clear = boton("BtnClear", "&Limpiar");
    QPushButton *font = boton("BtnFont", "&Fuente");
    l->addLayout(botones);
    connect(ok, &QPushButton::clicked, this, &TFrmMen::btnOKClick);
    connect(clear, &QPushButton::clicked, editUp_, &QTextEdit::clear);
    connect(font, &QPushButton::clicked, this, [this] {
        // Off the stay-on-top order while the dialog is open, so the dialog is not hidden behind.
        setWindowFlag(Qt::WindowStaysOnTopHint, false);
        show();
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, editDown_->font(), this);
        if (ok)
            editDown_->setFont(f);
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
        show();
    });
    setMinimumSize(265, 400);
    resize(360, 460);
}

TFrmMen::~TFrmMen()
{
    delete lenguaje_;
}

void TFrmMen::anadirBloque(const QString &cabecera, const QString &texto)
{
    QTextCursor c(editUp_->document());
    c.movePosition(QTextCursor::End);
    // A new paragraph is started only when the history already holds text, so the first header has
    // no empty line above it.
    if (!editUp_->document()->isEmpty())
        c.insertBlock();
    QTextBlockFormat bf;
    bf.setLeftMargin(0);
    QTextCharFormat cf;
    cf.setForeground(QColor(128, 128, 128));
    cf.setFont(font());
    c.setBlockFormat(bf);
    c.insertText(cabecera, cf);
    QTextBlockFormat bt;
    bt.setLeftMargin(10);
    QTextCharFormat ct;
    ct.setFont(editDown_->font());
    c.insertBlock(bt, ct);
    c.insertText(texto, ct);
    editUp_->setTextCursor(c);
    editUp_->ensureCursorVisible();
}

void TFrmMen::EnviarMensaje(const QString &texto)
{
    // Shown as sent only once queued: a station removed meanwhile gets nothing, and shows nothing.
    if (cola_.EnviarMensaje(puesto_, texto))
        anadirBloque(lenguaje_->str(QStringLiteral("Enviado"), QStringLiteral("Enviado")), ColaMensajes::TextoSaliente(texto));
    // The reply box is cleared even when nothing was queued.
    editDown_->clear();
    editDown_->setFocus();
}

void TFrmMen::MostrarRecibido(const QString &texto)
{
    anadirBloque(lenguaje_->str(QStringLiteral("Recibido"), QStringLiteral("Recibido")), texto);
}

void TFrmMen::btnOKClick()
{
    const QString texto = editDown_->toPlainText();
    // A blank text sends nothing and leaves the reply box as it is.
    if (texto.trimmed().isEmpty())
        return;
    EnviarMensaje(texto);
}

void TFrmMen::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        // The window is only hidden: the object, its history and its place in the queue window's
        // table all stay.
        hide();
        return;
    }
    QWidget::keyPressEvent(e);
}

bool TFrmMen::eventFilter(QObject *o, QEvent *e)
{
    // Enter in the text being written sends it; it never breaks a line.
    if (o == editDown_ && e->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // A blank text is not sent but is still cleared, and the key never reaches the box, so
            // no line break is typed.
            btnOKClick();
            editDown_->clear();
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

} // namespace orv
