/*
 * TFrmOperadores lists every operator in a tree, shows the selected one's name, password and 67
 * rights, and switches through setModo between three modes: Ver shows rights as read-only icons,
 * while Nuevo and Modificar make them checkable and disable the tree. Rights are read from and
 * written to the five lists in one running order that matches Derechos67, and shown_ keeps the
 * values last displayed. Saves, deletes and schemes go through OperadoresRepo, with each database
 * error shown in a message box. TFrmEsquemas asks for a scheme name when one is saved or loaded.
 */
#include "config/operators/ui/TFrmOperadores.h"
#include "config/app/ui/FormDialog.h"
#include "platform/MessageBox.h"
#include "shared/db/Database.h"
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QToolBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include "shared/db/MensajesBD.h"

namespace orv {

namespace {

// Caption shared by every message of this window, looked up in the given translator.
QString atencion(const Translator &t) { return t.str(QStringLiteral("Atencion"), QStringLiteral("Atención")); }

// Spanish texts of the rights, by list (the language file translates them by key).
const char *const TextosDerechos[NumDerechos] = {
    "Acceso a Orvenda", "Configurar puestos", "Gestionar grupos", "Detener el contador", "Modo administrador",
    "Apagar un puesto", "Desactivar puestos", "Apagar todos los puestos", "Crear cuentas", "Modificar cuentas",
    "Eliminar cuentas", "Imprimir usuario y contraseña", "Imprimir etiquetas", "Gestionar el crédito",
    "Recargas en metálico", "Recargas de tiempo", "Gestionar impresiones", "Recargas de copias",
    "Nivel de seguridad", "Modificar la caducidad", "Eliminar cuentas caducadas", "Crear códigos",
    "Modificar códigos", "Eliminar códigos", "Imprimir código y contraseña", "Tiempo de los códigos",
    "Impresiones de los códigos", "Copias de los códigos", "Seguridad de los códigos", "Eliminar códigos caducados",
    "Acceso a Parámetros", "Opciones generales", "Cuentas de usuario", "Códigos de tiempo", "Tarifas",
    "Recargas de tiempo", "Recargas en metálico", "Tickets", "Impuestos", "Monitor de impresiones", "Bonos de copias",
    "Acceso al TPV", "Familias", "Artículos", "Editar existencias", "Editar familias", "Editar impuestos",
    "Etiquetas de códigos de barras", "Configurar el TPV", "Informes del TPV",
    "Acceso a Informes", "Caja diaria por turnos", "Tickets", "Actividad de los puestos", "Cuentas",
    "Movimientos de saldo", "Movimientos de tiempo", "Movimientos de copias", "Existencias", "Ventas de artículos",
    "Ventas de mostrador y prepago", "Ventas de recargas", "Estadísticas de usuarios", "Estadísticas de puestos",
    "Diseñar informes", "Cliente web", "Visor remoto de equipos",
};

} // namespace

TFrmEsquemas::TFrmEsquemas(const QStringList &nombres, int language, QWidget *parent)
    : QDialog(parent), lenguaje_(QStringLiteral("FrmEsquemas"))
{
    setObjectName(QStringLiteral("FrmEsquemas"));
    setWindowTitle(QStringLiteral("Esquema de operador"));
    lenguaje_.setLanguage(language);
    auto *lay = new QVBoxLayout(this);
    auto *lbl = new QLabel(QStringLiteral("Nombre del esquema :"), this);
    lbl->setObjectName(QStringLiteral("Label1"));
    cmb_ = new QComboBox(this);
    cmb_->setObjectName(QStringLiteral("cmbEsquemas"));
    cmb_->setEditable(true);
    cmb_->addItems(nombres);
    // Scheme names share the operator name limit of 30 characters.
    cmb_->lineEdit()->setMaxLength(MaxNombreOperador);
    lay->addWidget(lbl);
    lay->addWidget(cmb_);
    auto *row = new QHBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("&Aceptar"), this);
    ok->setObjectName(QStringLiteral("BtnOK"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    lay->addLayout(row);
    connect(ok, &QPushButton::clicked, this, &TFrmEsquemas::onOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    lenguaje_.apply(this);
    anchoParaTitulo(this);
}

// The name is the combo's text, typed or picked, without outer blanks.
QString TFrmEsquemas::nombre() const { return cmb_->currentText().trimmed(); }

void TFrmEsquemas::onOk()
{
    // A blank name keeps the dialog open after the message.
    if (nombre().isEmpty()) {
        MessageBox::info(this, lenguaje_.str(QStringLiteral("str_1"), QStringLiteral("Introduzca el nombre del esquema")),
                         atencion(lenguaje_));
        return;
    }
    accept();
}

TFrmOperadores::TFrmOperadores(Database &db, int language, QWidget *parent)
    : QDialog(parent), db_(db), repo_(db), lenguaje_(QStringLiteral("FrmOperadores"))
{
    setObjectName(QStringLiteral("FrmOperadores"));
    setWindowTitle(QStringLiteral("Nivel de acceso"));
    lenguaje_.setLanguage(language);
    // setModo needs the widgets to exist, and runs before the load so the first operator is shown
    // read-only.
    buildUi();
    lenguaje_.apply(this);
    setModo(Modo::Ver);
    try {
        // An empty name selects the first operator in the tree.
        CargarOperadores(QString());
    } catch (const DbError &e) {
        MessageBox::error(this, mensajeBD(e), atencion(lenguaje_));
    }
}

QString TFrmOperadores::str(const char *key, const char *fallback) const
{
    // Keys are plain ASCII while fallbacks are Spanish with accents, hence the two conversions.
    return lenguaje_.str(QString::fromLatin1(key), QString::fromUtf8(fallback));
}

void TFrmOperadores::buildUi()
{
    auto *root = new QHBoxLayout(this);
    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("JvTreeView"));
    tree_->setHeaderHidden(true);
    tree_->setFixedWidth(170);
    auto *left = new QVBoxLayout;
    left->addWidget(tree_, 1);
    // The link below the list starts a new operator, as the tool button does.
    auto *crear = new QPushButton(QStringLiteral("Crear un nuevo operador"), this);
    crear->setObjectName(QStringLiteral("JvLabel11"));
    crear->setFlat(true);
    crear->setCursor(Qt::PointingHandCursor);
    crear->setStyleSheet(QStringLiteral("QPushButton { color: #0b5fd8; text-decoration: underline; text-align: left; border: none; }"
                                        "QPushButton:disabled { color: gray; }"));
    left->addWidget(crear);
    root->addLayout(left);
    // The selection is followed only in Ver; while editing setModo disables the tree.
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { if (modo_ == Modo::Ver) seleccionar(); });

    auto *right = new QVBoxLayout;
    root->addLayout(right, 1);
    auto *header = new QLabel(QStringLiteral("Seleccione un operador"), this);
    header->setObjectName(QStringLiteral("JvHeaderPanel"));
    header->setStyleSheet(QStringLiteral("QLabel { background: qlineargradient(x1:0,y1:0,x2:1,y2:0, stop:0 #3465a4, stop:1 #729fcf);"
                                         " color: white; font-weight: bold; padding: 6px; }"));
    right->addWidget(header);

    auto *tools = new QHBoxLayout;
    // Each tool button gets its object name, caption and a standard style icon, and joins the row
    // in creation order.
    auto tool = [this, tools](const char *name, const char *text, QStyle::StandardPixmap pic) {
        auto *t = new QToolButton(this);
        t->setObjectName(QString::fromLatin1(name));
        t->setText(QString::fromUtf8(text));
        t->setIcon(style()->standardIcon(pic));
        t->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        tools->addWidget(t);
        return t;
    };
    toolAdd_ = tool("ToolAdd", "Nuevo operador", QStyle::SP_FileIcon);
    toolMod_ = tool("ToolMod", "Modificar operador", QStyle::SP_FileDialogDetailedView);
    toolSave_ = tool("ToolSave", "Guardar cambios", QStyle::SP_DialogSaveButton);
    toolCancel_ = tool("ToolCancel", "Cancelar cambios", QStyle::SP_DialogCancelButton);
    toolTrash_ = tool("ToolTrash", "Eliminar operador", QStyle::SP_TrashIcon);
    tools->addStretch();
    right->addLayout(tools);
    connect(toolAdd_, &QToolButton::clicked, this, &TFrmOperadores::nuevo);
    // The link shares nuevo with the tool button but does nothing while editing, since setModo
    // disables toolAdd_ and not the link.
    connect(crear, &QPushButton::clicked, this, [this] {
        if (toolAdd_->isEnabled())
            nuevo();
    });
    connect(toolMod_, &QToolButton::clicked, this, &TFrmOperadores::modificar);
    connect(toolSave_, &QToolButton::clicked, this, &TFrmOperadores::guardar);
    connect(toolCancel_, &QToolButton::clicked, this, &TFrmOperadores::cancelar);
    connect(toolTrash_, &QToolButton::clicked, this, &TFrmOperadores::borrar);

    auto *form = new QFormLayout;
    editLogin_ = new QLineEdit(this);
    editLogin_->setObjectName(QStringLiteral("EditLogin"));
    editLogin_->setMaxLength(MaxNombreOperador);
    editPass_ = new QLineEdit(this);
    editPass_->setObjectName(QStringLiteral("EditPass"));
    editPass1_ = new QLineEdit(this);
    editPass1_->setObjectName(QStringLiteral("EditPass_1"));
    // Both password fields hide their text and take at most 10 characters, the limit comprobar
    // enforces.
    for (QLineEdit *e : {editPass_, editPass1_}) {
        e->setEchoMode(QLineEdit::Password);
        e->setMaxLength(MaxPassOperador);
    }
    auto label = [this](const char *name, const char *text) {
        auto *l = new QLabel(QString::fromUtf8(text), this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    form->addRow(label("LblLogin", "Operador :"), editLogin_);
    form->addRow(label("LblPass", "Contraseña :"), editPass_);
    form->addRow(label("LblPass1", "Repetir contraseña :"), editPass1_);
    right->addLayout(form);

    right->addWidget(buildRightsBands(), 1);

    auto *bottom = new QHBoxLayout;
    btnSave_ = new QPushButton(QStringLiteral("Guardar esquema..."), this);
    btnSave_->setObjectName(QStringLiteral("BtnSave"));
    btnLoad_ = new QPushButton(QStringLiteral("Cargar esquema..."), this);
    btnLoad_->setObjectName(QStringLiteral("BtnLoad"));
    btnClose_ = new QPushButton(QStringLiteral("Salir"), this);
    btnClose_->setObjectName(QStringLiteral("BtnClose"));
    bottom->addWidget(btnSave_);
    bottom->addWidget(btnLoad_);
    bottom->addStretch();
    bottom->addWidget(btnClose_);
    right->addLayout(bottom);
    connect(btnSave_, &QPushButton::clicked, this, &TFrmOperadores::guardarEsquema);
    connect(btnLoad_, &QPushButton::clicked, this, &TFrmOperadores::cargarEsquema);
    // Salir closes the window with accept; setModo disables it while editing.
    connect(btnClose_, &QPushButton::clicked, this, &QDialog::accept);
    resize(860, 600);
}

// One band per list of rights, each right a checkable line; the first four bands also select
// or clear their whole list.
QToolBox *TFrmOperadores::buildRightsBands()
{
    bands_ = new QToolBox(this);
    bands_->setObjectName(QStringLiteral("JvScrollMax"));
    int listIndex = 0;
    for (const ListaDerechos &ld : listasDerechos()) {
        auto *page = new QWidget(bands_);
        page->setObjectName(QStringLiteral("Band%1").arg(listIndex));
        auto *pl = new QVBoxLayout(page);
        auto *lw = new QListWidget(page);
        lw->setObjectName(ld.list);
        for (int i = 0; i < ld.count; ++i) {
            // Each caption key is the list prefix plus the right's position in that list, with the
            // Spanish text at first + position as fallback; e.g. the fourth right of Lista_p uses
            // key "Lista_p3" and entry 30 + 3 = 33.
            auto *it = new QListWidgetItem(
                lenguaje_.str(ld.prefix + QString::number(i), QString::fromUtf8(TextosDerechos[ld.first + i])), lw);
            // Items start enabled but not checkable; mostrar decides later whether they can be
            // checked.
            it->setFlags(Qt::ItemIsEnabled);
        }
        pl->addWidget(lw);
        lists_ << lw;
        // Only the first four lists get select-all and clear-all buttons; the fifth, with a single
        // right, has none.
        if (listIndex < 4) {
            auto *row = new QHBoxLayout;
            // Button names have no suffix for list 0 and 1 to 3 after it: BtnAll, BtnAll1,
            // BtnAll2, BtnAll3.
            const QString suffix = listIndex == 0 ? QString() : QString::number(listIndex);
            auto *all = new QPushButton(QStringLiteral("Seleccionar todos"), page);
            all->setObjectName(QStringLiteral("BtnAll") + suffix);
            auto *none = new QPushButton(QStringLiteral("Deseleccionar todos"), page);
            none->setObjectName(QStringLiteral("BtnNone") + suffix);
            connect(all, &QPushButton::clicked, this, [lw] { for (int i = 0; i < lw->count(); ++i) lw->item(i)->setCheckState(Qt::Checked); });
            connect(none, &QPushButton::clicked, this, [lw] { for (int i = 0; i < lw->count(); ++i) lw->item(i)->setCheckState(Qt::Unchecked); });
            row->addWidget(all);
            row->addWidget(none);
            row->addStretch();
            pl->addLayout(row);
            // Collected so setModo can enable or disable all of them together.
            allNone_ << all << none;
        }
        bands_->addItem(page, lenguaje_.str(QStringLiteral("Band%1").arg(listIndex), ld.band));
        ++listIndex;
    }
    return bands_;
}

void TFrmOperadores::CargarOperadores(const QString &nombre)
{
    // Signals are blocked so clearing and refilling the tree does not call seleccionar for each
    // item; it runs once at the end.
    QSignalBlocker block(tree_);
    tree_->clear();
    QTreeWidgetItem *pick = nullptr;
    for (const auto &[name, id] : repo_.lista()) {
        auto *it = new QTreeWidgetItem(tree_, {name});
        it->setData(0, Qt::UserRole, id);
        it->setIcon(0, style()->standardIcon(QStyle::SP_DirHomeIcon));
        // The first operator with the given name is picked, else the first row; with no operators
        // nothing is selected and seleccionar clears the fields.
        if (!pick && name == nombre)
            pick = it;
    }
    if (!pick && tree_->topLevelItemCount() > 0)
        pick = tree_->topLevelItem(0);
    tree_->setCurrentItem(pick);
    seleccionar();
}

QString TFrmOperadores::seleccionado() const
{
    return tree_->currentItem() ? tree_->currentItem()->text(0) : QString();
}

void TFrmOperadores::seleccionar()
{
    QTreeWidgetItem *it = tree_->currentItem();
    // No operator selected: empty fields and no right granted, shown read-only.
    if (!it) {
        editLogin_->clear();
        editPass_->clear();
        editPass1_->clear();
        mostrar(Derechos67(NumDerechos, false), false);
        return;
    }
    std::optional<OperadorRow> row;
    try {
        row = repo_.leer(it->data(0, Qt::UserRole).toInt());
    } catch (const DbError &e) {
        MessageBox::error(this, mensajeBD(e), atencion(lenguaje_));
        return;
    }
    // An operator deleted since the tree was filled gives no row, and the display is left as it
    // was.
    if (!row)
        return;
    editLogin_->setText(row->nombre);
    editPass_->setText(row->pass);
    editPass1_->setText(row->pass);
    // Outside Ver the name and password are refreshed but the rights being edited are kept.
    if (modo_ != Modo::Ver)
        return;
    const bool admin = row->nombre == AdminName;
    // ADMIN is shown with every right granted whatever is stored, as guardar stores ADMIN with all
    // rights.
    mostrar(admin ? Derechos67(NumDerechos, true) : row->derechos, false);
    // ADMIN cannot be deleted, so its trash button is off; loading a scheme is only possible while
    // editing.
    toolTrash_->setEnabled(!admin);
    btnLoad_->setEnabled(false);
}

void TFrmOperadores::mostrar(const Derechos67 &d, bool editable)
{
    // Kept so marcados can return the displayed rights in Ver, where the lists hold no check
    // states, and modificar can start editing from them.
    shown_ = d;
    // k runs across all lists in order, so it indexes the 67 rights; a shorter vector shows the
    // missing rights as not granted.
    int k = 0;
    for (QListWidget *lw : lists_) {
        // Read-only lists take the button background so they look inactive.
        lw->setStyleSheet(editable ? QString() : QStringLiteral("QListWidget { background: palette(button); }"));
        for (int i = 0; i < lw->count(); ++i, ++k) {
            QListWidgetItem *it = lw->item(i);
            const bool on = k < d.size() && d.at(k);
            if (editable) {
                it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
                it->setIcon(QIcon());
                it->setCheckState(on ? Qt::Checked : Qt::Unchecked);
            } else {
                it->setFlags(Qt::ItemIsEnabled);
                // With no check state data the item draws no check box at all; the icon shows the
                // value instead.
                it->setData(Qt::CheckStateRole, QVariant());
                // A tick for a right granted, a "no" sign for one that is not (the discard
                // picture reads as a trash can, as if the right could be deleted).
                it->setIcon(style()->standardIcon(on ? QStyle::SP_DialogApplyButton : QStyle::SP_DialogNoButton));
            }
        }
    }
}

Derechos67 TFrmOperadores::marcados() const
{
    // In Ver the lists carry icons, not check states, so the stored copy is returned.
    if (modo_ == Modo::Ver)
        return shown_;
    // Otherwise the check states are read in list order; ADMIN's items in Modificar are not
    // checkable and read as unchecked, but the repository stores ADMIN with every right granted.
    Derechos67 d;
    for (QListWidget *lw : lists_)
        for (int i = 0; i < lw->count(); ++i)
            d << (lw->item(i)->checkState() == Qt::Checked);
    return d;
}

void TFrmOperadores::marcar(const Derechos67 &d)
{
    // A scheme only sets checkable lists, never the read-only view.
    if (modo_ == Modo::Ver)
        return;
    int k = 0;
    for (QListWidget *lw : lists_)
        for (int i = 0; i < lw->count(); ++i, ++k)
            lw->item(i)->setCheckState(k < d.size() && d.at(k) ? Qt::Checked : Qt::Unchecked);
}

void TFrmOperadores::setModo(Modo m)
{
    modo_ = m;
    const bool edit = m != Modo::Ver;
    // The name can be typed only for a new operator, since an update finds its row by name.
    editLogin_->setEnabled(m == Modo::Nuevo);
    editPass_->setEnabled(edit);
    editPass1_->setEnabled(edit);
    toolAdd_->setEnabled(!edit);
    toolMod_->setEnabled(!edit);
    toolTrash_->setEnabled(!edit);
    toolSave_->setEnabled(edit);
    toolCancel_->setEnabled(edit);
    // The tree is disabled while editing so the selection cannot leave the operator being edited.
    tree_->setEnabled(!edit);
    btnClose_->setEnabled(!edit);
    // ADMIN's rights are not edited: its lists stay as they are shown.
    const bool rights = edit && !(m == Modo::Modificar && editLogin_->text() == AdminName);
    for (QPushButton *b : allNone_)
        b->setEnabled(rights);
    btnSave_->setEnabled(rights);
    btnLoad_->setEnabled(rights);
}

void TFrmOperadores::nuevo()
{
    // setModo runs first so the name field is enabled before it is cleared and focused.
    setModo(Modo::Nuevo);
    editLogin_->clear();
    editPass_->clear();
    editPass1_->clear();
    // A new operator starts with no rights, all checkable.
    mostrar(Derechos67(NumDerechos, false), true);
    editLogin_->setFocus();
}

void TFrmOperadores::modificar()
{
    if (!tree_->currentItem())
        return;
    setModo(Modo::Modificar);
    // seleccionar has put the selected operator's name in the field, so ADMIN is recognised here
    // and its lists stay read-only.
    const bool admin = editLogin_->text() == AdminName;
    mostrar(shown_, !admin);
    editPass_->setFocus();
}

void TFrmOperadores::guardar()
{
    const bool isNew = modo_ == Modo::Nuevo;
    // A new name is trimmed as the repository stores it, so the reload below finds it in the tree.
    const QString name = isNew ? editLogin_->text().trimmed() : editLogin_->text();
    OperadoresRepo::Check c;
    try {
        // A database error is reported and the window stays in its editing mode.
        c = repo_.guardar(isNew, name, editPass_->text(), editPass1_->text(), marcados());
    } catch (const DbError &e) {
        MessageBox::error(this, mensajeBD(e), atencion(lenguaje_));
        return;
    }
    // Each refused check keeps the editing mode and moves the focus to the field that was refused.
    switch (c) {
    case OperadoresRepo::Check::NombreVacio:
        MessageBox::info(this, str("NombreUsuario", "Introduzca el nombre del operador."), atencion(lenguaje_));
        editLogin_->setFocus();
        return;
    case OperadoresRepo::Check::NombreLargo:
        MessageBox::warning(this, str("NombreLargo", "El nombre del operador no puede tener más de 30 caracteres."), atencion(lenguaje_));
        editLogin_->setFocus();
        return;
    case OperadoresRepo::Check::NombreExistente:
        MessageBox::warning(this, str("NombreExistente", "Ya existe un operador con ese nombre."), atencion(lenguaje_));
        editLogin_->setFocus();
        return;
    case OperadoresRepo::Check::PassLarga:
        MessageBox::warning(this, str("PassLarga", "La contraseña no puede tener más de 10 caracteres."), atencion(lenguaje_));
        editPass_->setFocus();
        return;
    case OperadoresRepo::Check::PassDistinta:
        MessageBox::warning(this, str("PassIncorrecta", "Las contraseñas no coinciden."), atencion(lenguaje_));
        editPass1_->setFocus();
        return;
    case OperadoresRepo::Check::Ok:
        break;
    }
    // Back to Ver before reloading, so seleccionar fills the rights read-only.
    setModo(Modo::Ver);
    // A new operator is added to the tree and selected by name; an existing one is read again from
    // the database.
    if (isNew)
        CargarOperadores(name);
    else
        seleccionar();
}

void TFrmOperadores::cancelar()
{
    // Returning to Ver and reading the operator again discards every edit.
    setModo(Modo::Ver);
    seleccionar();
}

void TFrmOperadores::borrar()
{
    const QString name = seleccionado();
    if (name.isEmpty())
        return;
    if (name == AdminName) {
        MessageBox::warning(this, str("BorrarAdmin", "El operador ADMIN no se puede eliminar."), atencion(lenguaje_));
        return;
    }
    // The question is the translated text followed by the operator's name.
    if (MessageBox::show(this, str("BorrarUsuario", "¿Desea eliminar el operador ") + name + QStringLiteral(" ?"),
                         atencion(lenguaje_), MessageBox::Icon::Warning, MessageBox::Buttons::YesNo) != MessageBox::Answer::Yes)
        return;
    try {
        repo_.borrar(name);
        // After a delete the tree is reloaded with the first operator selected.
        CargarOperadores(QString());
    } catch (const DbError &e) {
        MessageBox::error(this, mensajeBD(e), atencion(lenguaje_));
    }
}

void TFrmOperadores::guardarEsquema()
{
    // Schemes are saved from and loaded into checkable lists only, so both do nothing in Ver.
    if (modo_ == Modo::Ver)
        return;
    try {
        TFrmEsquemas dlg(repo_.esquemas(), lenguaje_.language(), this);
        dlg.setWindowTitle(str("str_2", "Guardar esquema"));
        if (dlg.exec() != QDialog::Accepted)
            return;
        const QString name = dlg.nombre();
        if (repo_.existeEsquema(name)
            && MessageBox::show(this, str("str_1", "Ya existe un esquema con ese nombre. ¿Desea sobrescribirlo?"),
                                atencion(lenguaje_), MessageBox::Icon::Warning, MessageBox::Buttons::OkCancel)
                   != MessageBox::Answer::Ok)
            return;
        // The scheme takes the rights as checked right now, not those stored for the operator.
        repo_.guardarEsquema(name, marcados());
    } catch (const DbError &e) {
        MessageBox::error(this, mensajeBD(e), atencion(lenguaje_));
    }
}

void TFrmOperadores::cargarEsquema()
{
    if (modo_ == Modo::Ver)
        return;
    try {
        TFrmEsquemas dlg(repo_.esquemas(), lenguaje_.language(), this);
        dlg.setWindowTitle(str("str_3", "Cargar esquema"));
        if (dlg.exec() != QDialog::Accepted)
            return;
        // An unknown scheme name changes nothing; a found one only sets the check boxes, and the
        // operator is stored only by Guardar cambios.
        if (const auto d = repo_.leerEsquema(dlg.nombre()))
            marcar(*d);
    } catch (const DbError &e) {
        MessageBox::error(this, mensajeBD(e), atencion(lenguaje_));
    }
}

} // namespace orv
