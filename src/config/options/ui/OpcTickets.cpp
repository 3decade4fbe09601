/*
 * Builds the tickets options page as three inner pages in sub_: general numbering with tax and
 * charge choices, the ticket printer with 25 code fields and cash-drawer settings, and a nested
 * stack of initial and final texts. cargar fills the numbering from TicketService, the codes,
 * drawer and port from the printer ini file, and the rest from Opciones. leer writes back only the
 * Opciones fields. The ini settings and the next ticket number are left out of leer and are
 * returned by leerPrinter and siguiente for the caller to handle.
 */
#include "config/options/ui/OpcTickets.h"
#include "platform/TextoSinControles.h"
#include "shared/receipts/ui/CajaImpresora.h"
#include "shared/tickets/TicketService.h"
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace orv {

using namespace opc;

OpcTickets::OpcTickets(TFrmConsola &consola, const Translator &lenguaje, QWidget *parent)
    : OpcPagina(consola, lenguaje, QStringLiteral("TTickets"), parent)
{
    auto *lay = new QVBoxLayout(this);
    sub_ = make<QStackedWidget>(this, QStringLiteral("PagesTickets"));
    lay->addWidget(sub_);

    auto *gen = make<QWidget>(sub_, QStringLiteral("TTicketsGenerales"));
    auto *gf = new QFormLayout(gen);
    ultimo_ = make<QSpinBox>(gen, QStringLiteral("SpinEdit1"));
    // Both spin boxes reach the largest int value. The last number issued is only displayed; the
    // next one is editable.
    ultimo_->setRange(0, 2147483647);
    ultimo_->setReadOnly(true);
    siguiente_ = make<QSpinBox>(gen, QStringLiteral("SpinEdit2"));
    siguiente_->setRange(0, 2147483647);
    desglose_ = combo(gen, "desgloseiva", {QStringLiteral("Sí"), QStringLiteral("No")});
    cargo_ = combo(gen, "tick_cargo", {QStringLiteral("Sí"), QStringLiteral("No")});
    gf->addRow(label(gen, "LblUltimo", "Último ticket emitido :"), ultimo_);
    gf->addRow(label(gen, "LblSiguiente", "Siguiente ticket :"), siguiente_);
    gf->addRow(label(gen, "LblDesglose", "Desglosar impuestos :"), desglose_);
    gf->addRow(label(gen, "LblCargo", "Ticket de cargo :"), cargo_);
    sub_->addWidget(gen);

    auto *imp = make<QWidget>(sub_, QStringLiteral("TTicketsImpresora"));
    auto *il = new QVBoxLayout(imp);
    auto *pf = new QFormLayout;
    impresora_ = combo(imp, "cbPrinters", {});
    pf->addRow(label(imp, "LblImpresoraTick", "Impresora de tickets :"), impresora_);
    il->addLayout(pf);
    auto *codes = make<QGroupBox>(imp, QStringLiteral("GroupCodigos"));
    codes->setTitle(QStringLiteral("Códigos ASCII"));
    auto *cg = new QGridLayout(codes);
    cg->addWidget(label(codes, "LblCorte", "Corte de papel :"), 0, 0, 1, 15);
    cg->addWidget(label(codes, "LblCajon", "Apertura del cajón :"), 2, 0, 1, 15);
    // Edit1 to Edit15 fill row 1, columns 0..14, and Edit16 to Edit25 fill row 3, columns 0..9;
    // for example, Edit16 lands in row 3, column 0. Each field takes up to three digits.
    for (int i = 1; i <= 25; ++i) {
        auto *e = make<QLineEdit>(codes, QStringLiteral("Edit%1").arg(i));
        e->setMaxLength(3);
        e->setFixedWidth(40);
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), e));
        codigos_[size_t(i - 1)] = e;
        if (i <= 15)
            cg->addWidget(e, 1, i - 1);
        else
            cg->addWidget(e, 3, i - 16);
    }
    il->addWidget(codes);
    auto *cash = new QHBoxLayout;
    cajon1_ = make<QRadioButton>(imp, QStringLiteral("RadioCash1"));
    cajon1_->setText(QStringLiteral("Cajón RJ45"));
    cajon2_ = make<QRadioButton>(imp, QStringLiteral("RadioCash2"));
    cajon2_->setText(QStringLiteral("Cajón puerto COM"));
    cash->addWidget(cajon1_);
    cash->addWidget(cajon2_);
    puerto_ = combo(imp, "cmbpuerto1", {QStringLiteral("COM 1"), QStringLiteral("COM 2"), QStringLiteral("COM 3"), QStringLiteral("COM 4")});
    cash->addWidget(puerto_);
    cash->addStretch();
    il->addLayout(cash);
    il->addStretch();
    sub_->addWidget(imp);

    auto *textos = make<QWidget>(sub_, QStringLiteral("TTicketTextos"));
    auto *tl = new QVBoxLayout(textos);
    textosTicket_ = make<QStackedWidget>(textos, QStringLiteral("PageTexts"));
    tl->addWidget(textosTicket_);
    // Fills textos_[n] and textos_[n + 1] on a new text page; each label's object name is "Lbl"
    // followed by its editor's name.
    auto textPage = [this](const char *name, const char *a, const char *b, int n) {
        auto *w = make<QWidget>(textosTicket_, QString::fromLatin1(name));
        auto *l = new QVBoxLayout(w);
        textos_[size_t(n)] = make<QPlainTextEdit>(w, QString::fromLatin1(a));
        textos_[size_t(n + 1)] = make<QPlainTextEdit>(w, QString::fromLatin1(b));
        // A receipt text has no use for a tab character: Tab goes on to the next control.
        textos_[size_t(n)]->setTabChangesFocus(true);
        textos_[size_t(n + 1)]->setTabChangesFocus(true);
        l->addWidget(label(w, (QByteArray("Lbl") + a).constData(), "Texto inicial :"));
        l->addWidget(textos_[size_t(n)]);
        l->addWidget(label(w, (QByteArray("Lbl") + b).constData(), "Texto final :"));
        l->addWidget(textos_[size_t(n + 1)]);
        textosTicket_->addWidget(w);
    };
    // The first text page holds indexes 0 and 1, which cargar and leer map to the account texts;
    // the second holds 2 and 3.
    textPage("TabSaldo", "Re_Txt_3", "Re_Txt_4", 0);
    textPage("TabComprobante", "Re_Txt_5", "Re_Txt_6", 2);
    sub_->addWidget(textos);
}

void OpcTickets::cargar(const Opciones &o)
{
    const int last = TicketService(db()).UltimoNumTicket();
    ultimo_->setValue(last);
    // The next ticket is proposed as the last one plus one; for example, last 41 gives 42.
    siguiente_->setValue(last + 1);
    // Item 0 means yes for both choices, matching the == 0 tests in leer.
    desglose_->setCurrentIndex(o.desgloseiva ? 0 : 1);
    cargo_->setCurrentIndex(o.tick_cargo ? 0 : 1);
    textos_[0]->setPlainText(o.TXTCUENTA_INI);
    textos_[1]->setPlainText(o.TXTCUENTA_FIN);
    textos_[2]->setPlainText(o.TXTCIBER_INI);
    textos_[3]->setPlainText(o.TXTCIBER_FIN);
    llenarImpresoras(impresora_, o.impresoratick);
    const PrinterIni p = leerPrinterIni(printerIniPath());
    for (int i = 0; i < 25; ++i)
        codigos_[size_t(i)]->setText(p.codes[size_t(i)]);
    (p.cashDrawer == 2 ? cajon2_ : cajon1_)->setChecked(true);
    // A port outside 0..3 falls back to COM 1.
    setCombo(puerto_, p.port);
}

void OpcTickets::leer(Opciones &o) const
{
    o.desgloseiva = desglose_->currentIndex() == 0;
    o.tick_cargo = cargo_->currentIndex() == 0;
    // The texts pass through sinControles before going into the options.
    o.TXTCUENTA_INI = sinControles(textos_[0]->toPlainText(), true);
    o.TXTCUENTA_FIN = sinControles(textos_[1]->toPlainText(), true);
    o.TXTCIBER_INI = sinControles(textos_[2]->toPlainText(), true);
    o.TXTCIBER_FIN = sinControles(textos_[3]->toPlainText(), true);
    o.impresoratick = impresoraDeCaja(impresora_);
}

void OpcTickets::mostrarSubpagina(int n)
{
    // Numbers under 100 choose an inner page directly. From 100 on, the texts page (index 2) opens
    // on text page n - 100; for example, 101 shows the second text page.
    if (n < 100) {
        OpcPagina::mostrarSubpagina(n);
        return;
    }
    sub_->setCurrentIndex(2);
    textosTicket_->setCurrentIndex(n - 100);
}

PrinterIni OpcTickets::leerPrinter() const
{
    PrinterIni printer;
    for (int i = 0; i < 25; ++i)
        printer.codes[size_t(i)] = codigos_[size_t(i)]->text();
    // The drawer is saved as 2 for the COM-port radio and 1 otherwise. The port is the combo
    // index, 0 for COM 1.
    printer.cashDrawer = cajon2_->isChecked() ? 2 : 1;
    printer.port = puerto_->currentIndex();
    return printer;
}

int OpcTickets::siguiente() const { return siguiente_->value(); }

} // namespace orv
