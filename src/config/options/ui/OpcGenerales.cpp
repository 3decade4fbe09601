/*
 * Builds page 0 of the options window on three stacked sub-pages. The first holds the alarms, the
 * session card printer and six status icons; the second holds the language list and the windows'
 * language files; the third holds the preselected opening operation and its counter tariff. The
 * constructor loads the language list from config.ini [Languages], and the languages dialog can
 * replace it; refreshIdiomas rebuilds the combo from that list. cargar fills the controls from
 * Opciones and from the console's icons, leer writes the row fields back, and general gives
 * guardarPagina the language position and the eight icon texts. Icons picked with the dialog stay
 * on the page until aplicarIconos, but restoring the defaults changes the console at once.
 */
#include "config/options/ui/OpcGenerales.h"
#include "config/app/ui/TFrmConsola.h"
#include "config/languages/Plantillas.h"
#include "config/languages/ui/DisenoPlantillas.h"
#include "config/languages/ui/TFrmLanguages.h"
#include "config/options/ui/TFrmIcons.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/ProgramPaths.h"
#include "shared/icons/IconLibrary.h"
#include "shared/receipts/ui/CajaImpresora.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QStyle>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace orv {

using namespace opc;

namespace {
// Both arrays are indexed by state number, and only states 2 to 7 are used. The first array builds
// object names; the second holds the visible texts.
const char *const EstadoNombres[8] = {"", "", "Desactivado", "Administrador", "Libre", "Ocupado", "Detenido", "UsoLibre"};
const char *const EstadoTextos[8] = {"", "", "Desactivado", "Administrador", "Libre", "Ocupado", "Detenido", "Uso libre"};
} // namespace

OpcGenerales::OpcGenerales(TFrmConsola &consola, const Translator &lenguaje, QWidget *parent)
    : OpcPagina(consola, lenguaje, QStringLiteral("TGenerales"), parent), banderas_(FlagsImageList::delPrograma())
{
    // Each icon text starts as "," (no icon) until cargar copies the console's texts.
    rutasIconos_.fill(QStringLiteral(","));
    auto *lay = new QVBoxLayout(this);
    sub_ = make<QStackedWidget>(this, QStringLiteral("PagesGenerales"));
    lay->addWidget(sub_);

    auto *gen = make<QWidget>(sub_, QStringLiteral("TTabGenerales"));
    auto *gl = new QVBoxLayout(gen);
    auto *alarms = make<QGroupBox>(gen, QStringLiteral("GroupAlarmas"));
    alarms->setTitle(QStringLiteral("Alarmas"));
    auto *af = new QFormLayout(alarms);
    minimoCredito_ = make<QLineEdit>(alarms, QStringLiteral("MinimoCredito"));
    // Accepts up to nine integer digits and an optional point or comma with up to four decimals:
    // "12,5" passes, "1.23456" does not.
    minimoCredito_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}([.,][0-9]{0,4})?")), minimoCredito_));
    // Seconds, as the console compares it with the time left of a prepaid session.
    minimoTiempo_ = make<QLineEdit>(alarms, QStringLiteral("MinimoTiempo"));
    minimoTiempo_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), minimoTiempo_));
    af->addRow(label(alarms, "LblMinimoCredito", "Crédito mínimo :"), minimoCredito_);
    af->addRow(label(alarms, "LblMinimoTiempo", "Alarma de fin de prepago (segundos) :"), minimoTiempo_);
    ping_ = combo(alarms, "cmb_ping", {});
    af->addRow(label(alarms, "LblPing", "Comprobar los puestos cada (segundos) :"), ping_);
    impresoraSesion_ = combo(alarms, "cbPrinters_1", {});
    auto *sesion = make<QPushButton>(alarms, QStringLiteral("BtnSesion"));
    sesion->setText(QStringLiteral("&Diseñar"));
    // Opens the session card template design in the active language.
    connect(sesion, &QPushButton::clicked, this, [this] { disenarPlantilla(disenoTarjetaSesion(), lenguaje_.language(), this); });
    auto *sr = new QHBoxLayout;
    sr->addWidget(impresoraSesion_, 1);
    sr->addWidget(sesion);
    af->addRow(label(alarms, "LblImpresoraSesion", "Impresora de tarjetas de sesión :"), sr);
    gl->addWidget(alarms);

    auto *icons = make<QGroupBox>(gen, QStringLiteral("GroupIconos"));
    icons->setTitle(QStringLiteral("Iconos de estado de los puestos"));
    auto *ig = new QGridLayout(icons);
    for (int n = 2; n < 8; ++n) {
        // Two states per row with three columns each (picture, text, button). Example: n = 5 gives
        // row 1, column 3.
        const int row = (n - 2) / 2, col = ((n - 2) % 2) * 3;
        auto *img = make<QLabel>(icons, QStringLiteral("Image") + QString::fromLatin1(EstadoNombres[n]));
        img->setFixedSize(20, 20);
        imagenes_[size_t(n)] = img;
        auto *btn = make<QPushButton>(icons, QStringLiteral("Button") + QString::fromLatin1(EstadoNombres[n]));
        btn->setText(QStringLiteral("..."));
        btn->setFixedWidth(32);
        connect(btn, &QPushButton::clicked, this, [this, n] { elegirIcono(n); });
        ig->addWidget(img, row, col);
        auto *texto = make<QLabel>(icons, QStringLiteral("Lbl") + QString::fromLatin1(EstadoNombres[n]));
        texto->setText(QString::fromUtf8(EstadoTextos[n]));
        ig->addWidget(texto, row, col + 1);
        ig->addWidget(btn, row, col + 2);
    }
    auto *restore = make<QPushButton>(icons, QStringLiteral("Restore"));
    restore->setText(QStringLiteral("&Restaurar valores predeterminados"));
    connect(restore, &QPushButton::clicked, this, &OpcGenerales::restaurarIconos);
    // The restore button goes in row 3, below the three icon rows, and spans all six columns.
    ig->addWidget(restore, 3, 0, 1, 6);
    gl->addWidget(icons);
    gl->addStretch();
    sub_->addWidget(gen);

    auto *idioma = make<QWidget>(sub_, QStringLiteral("TIdioma"));
    auto *il = new QVBoxLayout(idioma);
    auto *ir = new QHBoxLayout;
    ir->addWidget(label(idioma, "LblIdioma", "Idioma :"));
    idioma_ = make<QComboBox>(idioma, QStringLiteral("PTIdioma"));
    ir->addWidget(idioma_, 1);
    auto *btnLang = make<QPushButton>(idioma, QStringLiteral("BtnLanguages"));
    btnLang->setText(QStringLiteral("Avanzado..."));
    ir->addWidget(btnLang);
    il->addLayout(ir);
    ptsl_ = make<QTreeWidget>(idioma, QStringLiteral("PTSL"));
    ptsl_->setRootIsDecorated(false);
    ptsl_->setColumnCount(2);
    for (const QString &form : formulariosIdioma()) {
        auto *row = new QTreeWidgetItem(ptsl_, {form + QStringLiteral(".sil")});
        // The window name is kept in the item data, where traducir and editarFicheroIdioma read
        // it.
        row->setData(0, Qt::UserRole, form);
        row->setIcon(0, style()->standardIcon(QStyle::SP_FileIcon));
    }
    ptsl_->setColumnWidth(0, 230);
    il->addWidget(ptsl_, 1);
    auto *edit = make<QPushButton>(idioma, QStringLiteral("BtnEdit"));
    edit->setText(QStringLiteral("Editar fichero"));
    il->addWidget(edit, 0, Qt::AlignLeft);
    connect(edit, &QPushButton::clicked, this, &OpcGenerales::editarFicheroIdioma);
    connect(btnLang, &QPushButton::clicked, this, [this] {
        // The dialog works on its own copy of the list, which is taken over only when the dialog
        // is accepted.
        TFrmLanguages dlg(idiomas_, lenguaje_.language(), this);
        if (dlg.exec() == QDialog::Accepted) {
            const int keep = idioma_->currentIndex();
            setIdiomas(dlg.idiomas());
            // Keeps the chosen position, clamped to the last entry of the new list. Example:
            // position 4 with three languages left becomes 2.
            setCombo(idioma_, std::min(keep, int(idiomas_.size()) - 1));
        }
    });
    sub_->addWidget(idioma);

    auto *apertura = make<QWidget>(sub_, QStringLiteral("TOpcionesApertura"));
    auto *al = new QFormLayout(apertura);
    op4_1_ = combo(apertura, "op4_1", {QStringLiteral("Contador"), QStringLiteral("Prepago por importe"),
                                       QStringLiteral("Prepago por tiempo"), QStringLiteral("Crear una cuenta")});
    al->addRow(label(apertura, "LblOp4_1", "Operación preseleccionada :"), op4_1_);
    op4_2_ = check(apertura, "op4_2", "Aplicar la preselección al abrir los puestos");
    op4_3_ = check(apertura, "op4_3", "Mostrar solo las operaciones seleccionadas");
    al->addRow(op4_2_);
    al->addRow(op4_3_);
    auto *tar2 = make<QComboBox>(apertura, QStringLiteral("ini_tarifa_2"));
    tarifaContador_ = tar2;
    al->addRow(label(apertura, "LblTarifa2", "Tarifa del contador :"), tar2);
    // Positions 2 and 3 take no counter tariff, so it is reset to "(ninguna)" and disabled.
    connect(op4_1_, &QComboBox::currentIndexChanged, this, [tar2](int i) {
        const bool prepaid = i == 2 || i == 3;
        tar2->setEnabled(!prepaid);
        if (prepaid)
            tar2->setCurrentIndex(0);
    });
    sub_->addWidget(apertura);

    // Languages of config.ini.
    IniFile ini(ProgramPaths::configIni());
    QList<QPair<QString, int>> langs;
    for (const QString &k : ini.keyNames(QStringLiteral("Languages")))
        langs.append({k, ini.readInt(QStringLiteral("Languages"), k, 0)});
    setIdiomas(langs);
}

void OpcGenerales::cargar(const Opciones &o)
{
    minimoCredito_->setText(textoImporte(o.alarmacredito));
    minimoTiempo_->setText(QString::number(o.alarmaprepago));
    ping_->clear();
    for (int p : valoresPing())
        ping_->addItem(QString::number(p), p);
    // A positive stored ping that the list does not offer is appended so it can stay selected. A
    // zero or negative ping finds no item, so the combo has no selection and leer writes -1.
    if (posicionPing(o.ping) < 0 && o.ping > 0)
        ping_->addItem(QString::number(o.ping), o.ping);
    ping_->setCurrentIndex(ping_->findData(o.ping));
    llenarImpresoras(impresoraSesion_, o.impresora_season_tick);
    refreshIdiomas();
    setCombo(idioma_, o.idioma);
    setPosicion(op4_1_, o.op4_1, textoGuardado());
    op4_2_->setChecked(o.op4_2);
    op4_3_->setChecked(o.op4_3);
    QComboBox *tar2 = tarifaContador_;
    tar2->clear();
    tar2->addItem(tr2("ninguna", "(ninguna)"));
    tar2->addItem(tr2("tar_franjas", "Franjas horarias"));
    tar2->addItems(listaTarifas(db()));
    const QString nombre = o.ini_tarifa_2.trimmed();
    // A blank setting selects "(ninguna)"; otherwise the stored name is looked up among the listed
    // texts.
    int pos = isBlankSetting(o.ini_tarifa_2) ? 0 : tar2->findText(nombre);
    if (pos < 0) {
        tar2->addItem(nombre);   // a tariff deleted since: its name is what is stored
        pos = tar2->count() - 1;
    }
    tar2->setCurrentIndex(pos);
    tar2->setEnabled(true);
    // The tariff combo has just been rebuilt, and the handler only fires when op4_1's position
    // changes, so the reset for positions 2 and 3 is repeated here.
    if (posicion(op4_1_) == 2 || posicion(op4_1_) == 3) {
        tar2->setCurrentIndex(0);
        tar2->setEnabled(false);
    }
    // The console's texts and pictures are copied, so the page's changes stay local until
    // aplicarIconos.
    rutasIconos_ = {};
    for (int n = 0; n < 8; ++n)
        rutasIconos_[size_t(n)] = consola_.rutasIconos()[size_t(n)];
    for (int n = 2; n < 8; ++n)
        imagenes_[size_t(n)]->setPixmap(consola_.iconosEstado()[size_t(n)]);
}

void OpcGenerales::leer(Opciones &o) const
{
    // An empty amount is 0; one that does not read as an amount is refused by the page's check.
    const QString credito = minimoCredito_->text();
    // An amount that does not parse becomes raw -1, so the page's check refuses it.
    o.alarmacredito = credito.trimmed().isEmpty() ? Money() : Money::parseBounded(credito).value.value_or(Money::fromRaw(-1));
    bool ok = false;
    o.alarmaprepago = minimoTiempo_->text().toInt(&ok);
    if (!ok)
        o.alarmaprepago = minimoTiempo_->text().isEmpty() ? 0 : -1;
    o.ping = ping_->currentIndex() >= 0 ? ping_->currentData().toInt() : -1;
    // With an empty language list, o.idioma keeps the value it already held.
    if (idioma_->count() > 0)
        o.idioma = idioma_->currentIndex();
    o.op4_1 = posicion(op4_1_);
    o.op4_2 = op4_2_->isChecked();
    o.op4_3 = op4_3_->isChecked();
    // Position 0 ("(ninguna)") is stored as empty. Any other position stores the text shown, which
    // cargar finds again with findText.
    o.ini_tarifa_2 = tarifaContador_->currentIndex() <= 0 ? QString() : tarifaContador_->currentText();
    o.impresora_season_tick = impresoraDeCaja(impresoraSesion_);
}

PaginaGeneral OpcGenerales::general(const Opciones &o) const
{
    PaginaGeneral general;
    general.idiomaPos = idioma_->currentIndex();
    general.numIdiomas = int(idiomas_.size());
    // Without a language list the active language stays as it is.
    if (general.numIdiomas == 0) {
        // Example: o.idioma 3 gives idiomaPos 3 and numIdiomas 4, so the position stays in range;
        // a negative value gives 0 and 1.
        general.idiomaPos = std::max(0, o.idioma);
        general.numIdiomas = general.idiomaPos + 1;
    }
    general.rutasIconos = rutasIconos_;
    return general;
}

void OpcGenerales::aplicarIconos()
{
    // Pictures are copied for states 2 to 7 only, and texts for all eight.
    for (int n = 2; n < 8; ++n)
        consola_.setIconoEstado(n, imagenes_[size_t(n)]->pixmap());
    for (int n = 0; n < 8; ++n)
        consola_.setRutaIcono(n, rutasIconos_[size_t(n)]);
}

// The "Módulo" column: each window's name in the active language.
void OpcGenerales::traducir()
{
    ptsl_->setHeaderLabels({tr2("ColNombre", "Nombre"), tr2("ColModulo", "Módulo")});
    for (int i = 0; i < ptsl_->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = ptsl_->topLevelItem(i);
        // Column 1 shows the window's name as lenguaje_ translates its key.
        row->setText(1, lenguaje_.str(row->data(0, Qt::UserRole).toString()));
    }
}

// A listed window without its file yet gets one holding the language names (as the language
// editor creates it), so the outside editor has a file to open.
void OpcGenerales::editarFicheroIdioma()
{
    const QTreeWidgetItem *row = ptsl_->currentItem();
    if (!row)
        return;
    const QString path = ProgramPaths::languageFile(row->data(0, Qt::UserRole).toString());
    // The file is created with the language names, so the outside editor has something to open.
    if (!QFileInfo::exists(path)) {
        QStringList names;
        for (const auto &idioma : std::as_const(idiomas_))
            names << idioma.first;
        QDir().mkpath(QFileInfo(path).absolutePath());
        // Without languages there are no names to write, so that case is treated as a failure like
        // a failed write.
        if (names.isEmpty() || !reescribirFicheroIdioma(path, names)) {
            MessageBox::warning(this, tr2("NoFichero", "No se pudo crear el fichero de idioma.") + QStringLiteral("\n") + path,
                                tr2("Atencion", "Atención"));
            return;
        }
    }
    // Opens the file with the desktop's default handler for its type.
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void OpcGenerales::setIdiomas(const QList<QPair<QString, int>> &list)
{
    idiomas_ = list;
    refreshIdiomas();
}

void OpcGenerales::refreshIdiomas()
{
    // The position is read before clear(), which resets it, and is restored after the combo is
    // refilled.
    const int keep = idioma_->currentIndex();
    idioma_->clear();
    IniFile ini(ProgramPaths::configIni());
    for (const auto &[name, flag] : idiomas_) {
        // Flags at FlagsIncorporadas or above are extra flags whose picture file is named in
        // config.ini [ExtraIcons] under the flag number; built-in flags need no file.
        const QString file = flag >= FlagsIncorporadas ? ini.readString(QStringLiteral("ExtraIcons"), QString::number(flag)) : QString();
        idioma_->addItem(FlagsImageList::icono(banderas_.imagenIdioma(flag, file)), name, flag);
    }
    setCombo(idioma_, keep);
}

void OpcGenerales::elegirIcono(int n)
{
    // Opens on the state's current file, so another picture of it is one click away.
    const StatusIconSpec actual = parseStatusIconSpec(rutasIconos_[size_t(n)]);
    TFrmIcons dlg(actual.file, actual.index, lenguaje_.language(), this);
    // Cancelling, or accepting with no picture chosen, leaves the state's icon as it was.
    if (dlg.exec() != QDialog::Accepted || dlg.indice() < 0)
        return;
    // The chosen file is resolved against the program's home folder before its icon is extracted.
    const QPixmap pic = IconLibrary::extractSmallIcon(ProgramPaths::resolveIn(ProgramPaths::home(), dlg.fichero()), dlg.indice());
    // A file whose icon cannot be extracted leaves both the picture and the text unchanged.
    if (pic.isNull())
        return;
    imagenes_[size_t(n)]->setPixmap(pic);
    // The stored text keeps the file as the dialog returned it, not the resolved path.
    rutasIconos_[size_t(n)] = textoIcono(dlg.fichero(), dlg.indice());
}

void OpcGenerales::restaurarIconos()
{
    for (int n = 2; n < 8; ++n) {
        // Each state's fallback picture from the core icon list goes to the console straight away,
        // without waiting for aplicarIconos.
        const QPixmap pic = IconLists::at(consola_.iconosCore(), statusIconFallback(n));
        consola_.setIconoEstado(n, pic);
        imagenes_[size_t(n)]->setPixmap(pic);
    }
    // All eight texts are emptied, including those of states 0 and 1.
    rutasIconos_.fill(QString());
}

} // namespace orv
