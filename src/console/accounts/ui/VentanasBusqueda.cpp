/*
 * Two dialogs over the accounts page: a search that narrows the page's own list as the operator
 * types, and a purge of accounts or codes by creation or last-use date. The search table shares
 * the page grid's model and selection model, and the filtering itself is done by the page. The
 * purge builds a plan from the chosen criterion and asks the service how many rows it would remove
 * out of how many. It then asks the operator, removes the rows and refreshes the page, unless the
 * answer is no.
 */
#include "console/accounts/ui/VentanasBusqueda.h"
#include "console/accounts/ServicioCuentas.h"
#include "console/accounts/ui/PaginaCuentas.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/ProgramPaths.h"
#include "shared/db/Database.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include "shared/db/MensajesBD.h"

namespace orv {

// --- Search ----------------------------------------------------------------------------------------

TFrmbusq::TFrmbusq(PaginaCuentas &pagina, bool codigos, int idioma, QWidget *parent)
    : QDialog(parent), pagina_(pagina), codigos_(codigos)
{
    // Each kind loads the language file named after its own object name, so codes and accounts get
    // their texts separately.
    setObjectName(codigos ? QStringLiteral("Frmbusqcod") : QStringLiteral("Frmbusqcue"));
    lang_.loadFile(ProgramPaths::languageFile(objectName()));
    lang_.setLanguage(idioma);
    setWindowTitle(codigos ? QStringLiteral("Buscar código") : QStringLiteral("Buscar cuenta"));
    cmb_1 = new QComboBox(this);
    cmb_1->setObjectName(QStringLiteral("cmb_1"));
    cmb_1->addItem(QStringLiteral("Login"));
    // Codes are searched by login only, so the name choice exists just for accounts; filtrar reads
    // index 1 as "by name" only when codigos_ is false.
    if (!codigos)
        cmb_1->addItem(QStringLiteral("Nombre"));
    cmb_2 = new QComboBox(this);
    cmb_2->setObjectName(QStringLiteral("cmb_2"));
    cmb_2->addItems({QStringLiteral("empieza por"), QStringLiteral("contiene")});
    Editfiltro = new QLineEdit(this);
    Editfiltro->setObjectName(QStringLiteral("Editfiltro"));
    DBGridCuentas = new QTableView(this);
    DBGridCuentas->setObjectName(QStringLiteral("DBGridCuentas"));
    // Sharing the page grid's model and selection model means this table shows the page's rows as
    // the page filters them, and a row picked here stays selected in the page after the dialog
    // closes.
    DBGridCuentas->setModel(pagina.grid()->model());
    DBGridCuentas->setSelectionModel(pagina.grid()->selectionModel());
    DBGridCuentas->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridCuentas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridCuentas->setTabKeyNavigation(false);   // Tab goes on to the next control; arrows move in the list
    DBGridCuentas->verticalHeader()->hide();
    // Column 0 always shows; of columns 1 to 4 only column 1 shows, and only for accounts. For
    // codes, c = 1 gives 1 != 1 false but codigos true, so it is hidden too.
    for (int c = 1; c < 5; ++c)
        DBGridCuentas->setColumnHidden(c, c != 1 || codigos);
    DBGridCuentas->setColumnWidth(0, 80);
    DBGridCuentas->horizontalHeader()->setStretchLastSection(true);
    BtnOK = new QPushButton(QStringLiteral("&Aceptar"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnCancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // textChanged fires on every keystroke, so the list narrows as the operator types; the combos
    // use activated, which fires only on a user choice, so setting their indexes at the end of the
    // constructor does not filter.
    connect(Editfiltro, &QLineEdit::textChanged, this, &TFrmbusq::filtrar);
    connect(cmb_1, &QComboBox::activated, this, &TFrmbusq::filtrar);
    connect(cmb_2, &QComboBox::activated, this, &TFrmbusq::filtrar);
    // Enter pressed in either widget is caught by eventFilter below.
    Editfiltro->installEventFilter(this);
    DBGridCuentas->installEventFilter(this);
    auto *arriba = new QHBoxLayout;
    arriba->addWidget(cmb_1);
    arriba->addWidget(cmb_2);
    arriba->addWidget(Editfiltro, 1);
    auto *abajo = new QHBoxLayout;
    abajo->addStretch();
    abajo->addWidget(BtnOK);
    abajo->addWidget(BtnCancel);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(arriba);
    lay->addWidget(DBGridCuentas, 1);
    lay->addLayout(abajo);
    resize(420, 380);
    lang_.apply(this);
    cmb_1->setCurrentIndex(0);
    cmb_2->setCurrentIndex(0);
    Editfiltro->setFocus();
}

bool TFrmbusq::eventFilter(QObject *o, QEvent *e)
{
    // Enter in the text or the grid moves to "Aceptar", so that a second Enter closes with OK.
    if (e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent *>(e)->key();
        // Returning true consumes the key, so an Enter in the filter or the grid never closes the
        // dialog by itself; other keys and other objects go on to the base filter.
        if ((k == Qt::Key_Return || k == Qt::Key_Enter) && (o == Editfiltro || o == DBGridCuentas)) {
            BtnOK->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void TFrmbusq::filtrar()
{
    // Example: accounts with Nombre and contiene chosen pass (text, true, true); codes always pass
    // false for the name flag, whatever cmb_1 holds.
    pagina_.filtrar(Editfiltro->text(), !codigos_ && cmb_1->currentIndex() == 1, cmb_2->currentIndex() == 1);
}

// --- Purge -----------------------------------------------------------------------------------------

TFrmCodigoscaducidad::TFrmCodigoscaducidad(PaginaCuentas &pagina, bool codigos, int diasCaducidad, int idioma,
                                           QWidget *parent)
    : QDialog(parent), pagina_(pagina), codigos_(codigos)
{
    setObjectName(QStringLiteral("FrmCodigoscaducidad"));
    lang_.loadFile(ProgramPaths::languageFile(objectName()));
    lang_.setLanguage(idioma);
    setWindowTitle(codigos ? tr2(QStringLiteral("captioncod"), QStringLiteral("Eliminar códigos caducados"))
                           : tr2(QStringLiteral("captioncue"), QStringLiteral("Eliminar cuentas caducadas")));
    CmbEliminar = new QComboBox(this);
    CmbEliminar->setObjectName(QStringLiteral("CmbEliminar"));
    if (codigos) {
        CmbEliminar->addItem(tr2(QStringLiteral("checkcod_a"), QStringLiteral("Códigos creados antes del día")));
        CmbEliminar->addItem(tr2(QStringLiteral("checkcod_u"), QStringLiteral("Códigos no usados desde el día")));
        // For codes the criterion starts unchosen (index -1), so the operator has to pick one;
        // BtnOKClick refuses to go on while the plan it gets is not valid. Accounts start on the
        // creation date.
        CmbEliminar->setCurrentIndex(-1);
    } else {
        CmbEliminar->addItem(tr2(QStringLiteral("checkcue_a"), QStringLiteral("Cuentas creadas antes del día")));
        CmbEliminar->addItem(tr2(QStringLiteral("checkcue_u"), QStringLiteral("Cuentas no usadas desde el día")));
        CmbEliminar->setCurrentIndex(0);
    }
    DateTimePicker1 = new QDateEdit(this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setCalendarPopup(true);
    // The default day is today minus the expiry days, clamped to 0..999: 30 gives thirty days ago,
    // a negative value gives today, 5000 gives 999 days ago.
    DateTimePicker1->setDate(Clock::instance().now().date().addDays(-qBound(0, diasCaducidad, 999)));
    Check2 = new QCheckBox(QStringLiteral("Eliminar códigos con crédito de tiempo nulo"), this);
    Check2->setObjectName(QStringLiteral("Check2"));
    Check2->setChecked(false);
    // The zero-time option exists only for codes; BtnOKClick also ignores its state for accounts.
    Check2->setVisible(codigos);
    BtnOK = new QPushButton(QStringLiteral("&Aceptar"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnCancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    connect(BtnOK, &QPushButton::clicked, this, &TFrmCodigoscaducidad::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *fl = new QFormLayout;
    fl->addRow(tr2(QStringLiteral("eliminar"), QStringLiteral("Eliminar:")), CmbEliminar);
    fl->addRow(tr2(QStringLiteral("dia"), QStringLiteral("Día:")), DateTimePicker1);
    fl->addRow(Check2);
    auto *b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(BtnOK);
    b->addWidget(BtnCancel);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(fl);
    lay->addLayout(b);
    lang_.apply(this);
}

namespace {

// The purge question's own texts, for a window whose language file lacks them.
QString textoPurga(const QString &clave)
{
    // value() yields an empty string for a key not listed here, so a plan key missing from both
    // this table and the language file shows no lead text.
    static const QHash<QString, QString> textos{
        {QStringLiteral("message_0"), QStringLiteral("Se eliminarán las cuentas creadas antes del ")},
        {QStringLiteral("message_1"), QStringLiteral("Se eliminarán las cuentas no usadas desde el ")},
        {QStringLiteral("message_2"), QStringLiteral("Se eliminarán los códigos creados antes del ")},
        {QStringLiteral("message_3"), QStringLiteral("Se eliminarán los códigos no usados desde el ")},
        {QStringLiteral("message_4"), QStringLiteral("Se eliminarán los códigos sin crédito de tiempo.")},
        {QStringLiteral("message_5"), QStringLiteral(" y los códigos sin crédito de tiempo.")},
    };
    return textos.value(clave);
}

} // namespace

bool TFrmCodigoscaducidad::BtnOKClick()
{
    const QString atencion = tr2(QStringLiteral("Atencion"), QStringLiteral("Atención"));
    // An index of -1 (codes with nothing chosen) is cast as it stands; the plan's valid flag
    // decides whether the purge goes on.
    const auto criterio = static_cast<CriterioPurga>(CmbEliminar->currentIndex());
    const PlanPurga p = planPurga(codigos_, criterio, codigos_ && Check2->isChecked());
    if (!p.valido) {
        MessageBox::info(this, tr2(QStringLiteral("CodigoEliminar"), QStringLiteral("Elija qué códigos se eliminan.")), atencion);
        return false;
    }
    const QDate dia = DateTimePicker1->date();
    ServicioCuentas &s = pagina_.servicio();
    try {
        // Counting first lets the question state how many rows of how many would go; a DbError
        // here skips the question and goes straight to the error message, the refresh and the
        // close.
        const auto [n, total] = s.contarPurga(codigos_, p, dia);
        // The plan's message key is looked up in the language file with textoPurga as fallback;
        // the day is appended only when the plan uses one, and the zero-time tail only when the
        // plan covers spent codes.
        QString texto = tr2(p.claveMensaje, textoPurga(p.claveMensaje));
        if (p.conDia)
            texto += QLocale().toString(dia, QLocale::ShortFormat);
        if (p.gastados)
            texto += tr2(QStringLiteral("message_5"), textoPurga(QStringLiteral("message_5")));
        texto += QStringLiteral("\n\n") + tr2(QStringLiteral("cuantos"), QStringLiteral("Se eliminarán {n} de {total}."))
                                              .replace(QStringLiteral("{n}"), QString::number(n))
                                              .replace(QStringLiteral("{total}"), QString::number(total));
        // Removing every row of its kind is said plainly before the question.
        if (n > 0 && n == total)
            texto += QStringLiteral("\n") + tr2(QStringLiteral("todos"), QStringLiteral("¡Se eliminarán TODOS!"));
        // Any answer but Yes closes the dialog as rejected and returns true without refreshing the
        // page, since purgar was never called.
        if (MessageBox::show(this, texto, atencion, MessageBox::Icon::Warning, MessageBox::Buttons::YesNo)
            != MessageBox::Answer::Yes) {
            reject();
            return true;
        }
        const ServicioCuentas::Purga r = s.purgar(codigos_, p, dia);
        // One message for each login the service reports in use, with that login in brackets.
        for (const QString &login : r.enUso)
            MessageBox::info(this, tr2(QStringLiteral("MensajeError"), QStringLiteral("Hay cuentas en uso: no se elimina nada.")) +
                                       QStringLiteral(" (") + login + QLatin1Char(')'),
                             atencion);
    } catch (const DbError &e) {
        MessageBox::error(this, mensajeBD(e));
    }
    // Reached after a purge or after a database error: either way the page reloads and the dialog
    // closes as accepted, returning true.
    pagina_.refrescar();
    accept();
    return true;
}

} // namespace orv
