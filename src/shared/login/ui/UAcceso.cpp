/*
 * Builds and runs the two-page connection and login dialog. OK acts according to the page shown.
 * On the connection page it turns the combo boxes into a ConnectionChoice, opens it with
 * connectDatabase, lists the operators and switches to the operator page. On the operator page it
 * checks the name, password and access right with checkLogin, and closes with mrOk when access is
 * granted. config_ is reloaded on each requested show and written after each successful connection
 * and each correct password. With soloOperador_ set, the connection page is skipped and the open
 * database is kept. Widgets carry fixed object names that AutoLogin and tests look up.
 */
#include "shared/login/ui/UAcceso.h"
#include "platform/ui/TitulosVentana.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>
#include "platform/ProgramHelp.h"
#include "platform/MessageBox.h"
#include "platform/ProgramPaths.h"
#include "shared/db/Database.h"
#include "shared/db/Disponibilidad.h"
#include "shared/login/ui/UFrmSQLServers.h"
#include "shared/db/MensajesBD.h"

namespace orv {

namespace {
// Used only by the file browser that opens from the database-file combo.
const QString FileFilter = QStringLiteral("Database files (*.mdf *.db *.sqlite)");

// The dialog's picture: a database drum, drawn so that it is sharp at any scale.
QPixmap databasePicture(int size, qreal dpr)
{
    // The pixmap is sized in device pixels and tagged with the ratio, so it still covers size
    // logical pixels: size 48 at ratio 2 gives a 96×96 pixmap drawn at 48×48.
    QPixmap pm(QSize(size, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Proportions of the side. For size 48: w = 34.56, x = 6.72, ry = 5.28, top = 6.72, bottom =
    // 41.28.
    const qreal w = size * 0.72, x = (size - w) / 2, ry = size * 0.11, top = size * 0.14, bottom = size * 0.86;
    QLinearGradient body(x, 0, x + w, 0);
    body.setColorAt(0, QColor(0x2f, 0x6d, 0xb5));
    body.setColorAt(0.45, QColor(0x7d, 0xb4, 0xe8));
    body.setColorAt(1, QColor(0x24, 0x58, 0x96));
    QPainterPath drum;
    drum.moveTo(x, top);
    drum.lineTo(x, bottom);
    // Starting at the left edge, a 180-degree sweep traces the lower half of an ellipse, which
    // rounds the drum's bottom.
    drum.arcTo(QRectF(x, bottom - ry, w, 2 * ry), 180, 180);
    drum.lineTo(x + w, top);
    drum.closeSubpath();
    p.setPen(QPen(QColor(0x1b, 0x45, 0x78), 1.2));
    p.setBrush(body);
    p.drawPath(drum);
    p.setBrush(Qt::NoBrush);
    for (qreal y : {top + (bottom - top) / 3, top + 2 * (bottom - top) / 3})
        p.drawArc(QRectF(x, y - ry, w, 2 * ry), 180 * 16, 180 * 16);
    p.setBrush(QColor(0xb9, 0xd9, 0xf7));
    // The lid is drawn last so that it covers the flat top of the body path.
    p.drawEllipse(QRectF(x, top - ry, w, 2 * ry));
    return pm;
}

QLabel *makeLabel(const QString &text, const QString &name, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

QComboBox *makeCombo(const QString &name, bool editable, QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(editable);
    // Typed text is never added to the list. The lists come only from config.ini and from the
    // browse handlers.
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(34);
    return c;
}

QLineEdit *makePassword(const QString &name, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setEchoMode(QLineEdit::Password);
    e->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 35; }"));   // "#"
    return e;
}

// Restores the cursor however the operation ends.
struct WaitCursor {
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};
} // namespace

TFrmAcceso::TFrmAcceso(AccessRight right, int language, QWidget *parent)
    : QDialog(parent), right_(right), lenguaje_(QStringLiteral("FrmAcceso")), config_(ProgramPaths::configIni())
{
    lenguaje_.setLanguage(language);
    buildUi();
}

TFrmAcceso::~TFrmAcceso() = default;

void TFrmAcceso::buildUi()
{
    setObjectName(QStringLiteral("FrmAcceso"));
    // The banner's title label copies this text, so it has to be set before buildBanner runs.
    setWindowTitle(QStringLiteral("Connect to database server and login prompt"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);

    QFrame *banner = buildBanner();
    pages_ = new QStackedWidget(this);
    pages_->setObjectName(QStringLiteral("Pages"));

    // The connection page is built first because it measures the label width that the operator
    // page reuses.
    const int labelWidth = buildConnectionPage();
    buildOperatorPage(labelWidth);

    pages_->addWidget(tab1_);
    pages_->addWidget(tab2_);

    btnOk_ = new QPushButton(QStringLiteral("Connect"), this);
    btnOk_->setObjectName(QStringLiteral("BtnOK"));
    // As the default button, OK takes Enter on either page. Help and Cancel do not become default
    // when focused.
    btnOk_->setDefault(true);
    btnCancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel_->setObjectName(QStringLiteral("BtnCancel"));
    btnHelp_ = new QPushButton(QStringLiteral("Help"), this);
    btnHelp_->setObjectName(QStringLiteral("BtnHelp"));
    btnHelp_->setAutoDefault(false);
    btnCancel_->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnHelp_);
    buttons->addStretch(1);
    buttons->addWidget(btnOk_);
    buttons->addWidget(btnCancel_);

    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(16, 14, 16, 12);
    body->setSpacing(12);
    body->addWidget(pages_);
    body->addWidget(line);
    body->addLayout(buttons);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(banner);
    layout->addLayout(body);
    layout->setSizeConstraint(QLayout::SetFixedSize);   // fixed border

    // Runs before any signal is connected. The combos are filled later, in prepareShow.
    showPage(tab1_);

    // Connected only after the pages are built, so adding the fixed items above triggers no
    // handler.
    connect(cboConnectiontype_, &QComboBox::currentIndexChanged, this, &TFrmAcceso::onConnectionTypeChanged);
    connect(cmbAuthentication_, &QComboBox::currentIndexChanged, this, &TFrmAcceso::onAuthenticationChanged);
    // activated fires only when the user picks an item, so refilling the servers and databases in
    // code never opens a browser.
    connect(cboServers_, &QComboBox::activated, this, &TFrmAcceso::onServerActivated);
    connect(cboDatabases_, &QComboBox::activated, this, &TFrmAcceso::onDatabaseActivated);
    // currentTextChanged also fires on each typed character, so the remembered password is looked
    // up again for every name typed.
    connect(dboUser_, &QComboBox::currentTextChanged, this, &TFrmAcceso::onServerUserChosen);
    connect(cmbUser_, &QComboBox::currentTextChanged, this, &TFrmAcceso::onOperatorChosen);
    connect(btnOk_, &QPushButton::clicked, this, &TFrmAcceso::onOk);
    connect(btnCancel_, &QPushButton::clicked, this, &TFrmAcceso::reject);
    connect(btnHelp_, &QPushButton::clicked, this, &TFrmAcceso::onHelp);
}

// Picture band across the top.
QFrame *TFrmAcceso::buildBanner()
{
    auto *banner = new QFrame(this);
    banner->setObjectName(QStringLiteral("Banner"));
    banner->setFrameShape(QFrame::NoFrame);
    banner->setAutoFillBackground(true);
    banner->setStyleSheet(QStringLiteral(
        "#Banner { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #1e3f66, stop:1 #3f7cc0); }"));
    auto *picture = new QLabel(banner);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(databasePicture(48, devicePixelRatioF()));
    auto *title = new QLabel(windowTitle(), banner);
    title->setObjectName(QStringLiteral("lblTitle"));
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.15);
    title->setFont(titleFont);
    title->setStyleSheet(QStringLiteral("color: white;"));
    auto *bannerLayout = new QHBoxLayout(banner);
    bannerLayout->setContentsMargins(16, 10, 16, 10);
    bannerLayout->setSpacing(14);
    bannerLayout->addWidget(picture);
    bannerLayout->addWidget(title, 1);
    return banner;
}

// Page 1: how to reach the database. Returns the width of its labels' column, which the
// operator's page shares.
int TFrmAcceso::buildConnectionPage()
{
    tab1_ = new QWidget;
    tab1_->setObjectName(QStringLiteral("Tab1"));
    cboConnectiontype_ = makeCombo(QStringLiteral("cboConnectiontype"), false, tab1_);
    cboConnectiontype_->addItems({QStringLiteral("Database file"), QStringLiteral("Database engine")});
    cboServers_ = makeCombo(QStringLiteral("cboServers"), true, tab1_);
    cboDatabases_ = makeCombo(QStringLiteral("cboDatabases"), true, tab1_);
    cmbAuthentication_ = makeCombo(QStringLiteral("cmb_authentication"), false, tab1_);
    cmbAuthentication_->addItems({QStringLiteral("System authentication"), QStringLiteral("Server authentication")});
    dboUser_ = makeCombo(QStringLiteral("dbo_user"), true, tab1_);
    dboPass_ = makePassword(QStringLiteral("dbo_pass"), tab1_);
    chkRememberPassDbo_ = new QCheckBox(QStringLiteral("Remember password"), tab1_);
    chkRememberPassDbo_->setObjectName(QStringLiteral("chk_remember_pass_dbo"));
    lblDatabase_ = makeLabel(QStringLiteral("Database file:"), QStringLiteral("lblDatabases"), tab1_);
    lblAuthentication_ = makeLabel(QStringLiteral("Authentication:"), QStringLiteral("lblAuthentication"), tab1_);
    lblDboUser_ = makeLabel(QStringLiteral("User name:"), QStringLiteral("lblDboUser"), tab1_);
    lblDboPass_ = makeLabel(QStringLiteral("Password:"), QStringLiteral("lblDboPass"), tab1_);

    auto *form1 = new QFormLayout;
    form1->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form1->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    form1->setHorizontalSpacing(12);
    form1->setVerticalSpacing(8);
    form1->addRow(makeLabel(QStringLiteral("Connect to:"), QStringLiteral("lblConnectiontype"), tab1_), cboConnectiontype_);
    form1->addRow(makeLabel(QStringLiteral("Server name:"), QStringLiteral("lblServers"), tab1_), cboServers_);
    form1->addRow(lblDatabase_, cboDatabases_);
    form1->addRow(lblAuthentication_, cmbAuthentication_);
    // The login name and password belong to server authentication: indented under it.
    auto *authForm = new QFormLayout;
    authForm->setContentsMargins(20, 0, 0, 0);
    authForm->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    authForm->setHorizontalSpacing(12);
    authForm->setVerticalSpacing(8);
    authForm->addRow(lblDboUser_, dboUser_);
    authForm->addRow(lblDboPass_, dboPass_);
    authForm->addRow(QString(), chkRememberPassDbo_);
    auto *tab1Layout = new QVBoxLayout(tab1_);
    tab1Layout->setContentsMargins(0, 0, 0, 0);
    tab1Layout->addLayout(form1);
    tab1Layout->addLayout(authForm);
    tab1Layout->addStretch(1);
    // The labels of both forms share one column width, so the fields line up.
    const int labelWidth = qMax(lblAuthentication_->sizeHint().width(),
                                QFontMetrics(font()).horizontalAdvance(QStringLiteral("Database name:")));
    for (QLabel *l : tab1_->findChildren<QLabel *>())
        l->setMinimumWidth(l == lblDboUser_ || l == lblDboPass_ ? labelWidth - 20 : labelWidth);
    return labelWidth;
}

// Page 2: the operator.
void TFrmAcceso::buildOperatorPage(int labelWidth)
{
    tab2_ = new QWidget;
    tab2_->setObjectName(QStringLiteral("Tab2"));
    auto *hint = makeLabel(QStringLiteral("Select operator name and type password"), QStringLiteral("lblHint"), tab2_);
    QFont hintFont = hint->font();
    hintFont.setBold(true);
    hint->setFont(hintFont);
    cmbUser_ = makeCombo(QStringLiteral("cmb_user"), true, tab2_);
    pass_ = makePassword(QStringLiteral("pass"), tab2_);
    chkRememberPass_ = new QCheckBox(QStringLiteral("Remember password"), tab2_);
    chkRememberPass_->setObjectName(QStringLiteral("chk_remember_pass"));
    auto *form2 = new QFormLayout;
    form2->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form2->setHorizontalSpacing(12);
    form2->setVerticalSpacing(8);
    auto *lblUser = makeLabel(QStringLiteral("User name:"), QStringLiteral("lblUser"), tab2_);
    auto *lblPass = makeLabel(QStringLiteral("Password:"), QStringLiteral("lblPass"), tab2_);
    lblUser->setMinimumWidth(labelWidth);
    lblPass->setMinimumWidth(labelWidth);
    form2->addRow(lblUser, cmbUser_);
    form2->addRow(lblPass, pass_);
    form2->addRow(QString(), chkRememberPass_);
    auto *tab2Layout = new QVBoxLayout(tab2_);
    tab2Layout->setContentsMargins(0, 0, 0, 0);
    tab2Layout->addWidget(hint);
    tab2Layout->addSpacing(10);
    tab2Layout->addLayout(form2);
    tab2Layout->addStretch(1);
}

void TFrmAcceso::showEvent(QShowEvent *event)
{
    // The border is fixed to the layout's size: the banner, as wide as the dialog, keeps the
    // width the title bar needs with the program's name after the title.
    if (QWidget *banner = findChild<QWidget *>(QStringLiteral("Banner")))
        banner->setMinimumWidth(anchoParaTitulo(this));
    // Only shows the program asks for refill the dialog. A spontaneous show, such as the window
    // being restored, keeps what the user has entered.
    if (!event->spontaneous())
        prepareShow();
    QDialog::showEvent(event);
}

void TFrmAcceso::prepareShow()
{
    // An operator change goes straight to the operator page with the open database; the connection
    // combos are left untouched.
    if (soloOperador_) {
        // The box never keeps what the last operator typed: only a password remembered for the
        // operator shown is filled in.
        config_.reload();
        onOperatorChosen();
        showPage(tab2_);
        pass_->setFocus();
        return;
    }
    WaitCursor wait;
    config_.reload();
    {
        // Blocked so that setting the indexes runs no handler; the handlers are called once each,
        // below.
        const QSignalBlocker b1(cboConnectiontype_);
        const QSignalBlocker b2(cmbAuthentication_);
        cboConnectiontype_->setCurrentIndex(static_cast<int>(config_.connectionType()));
        cmbAuthentication_->setCurrentIndex(static_cast<int>(config_.authType()));
    }
    {
        const QSignalBlocker b(dboUser_);
        // Blocked here, then onServerUserChosen runs once for the name left current.
        fillCombo(dboUser_, config_.users());
    }
    onServerUserChosen();
    // Refills the servers and databases for the restored type and enables or disables the
    // authentication fields.
    onConnectionTypeChanged();
    showPage(tab1_);
    onAuthenticationChanged();
    cboServers_->setFocus();
}

void TFrmAcceso::showPage(QWidget *page)
{
    // The dialog takes the size of the page it shows: the hidden page does not count.
    for (QWidget *p : {tab1_, tab2_})
        p->setSizePolicy(QSizePolicy::Preferred, p == page ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    pages_->setCurrentWidget(page);
    pages_->updateGeometry();
    adjustSize();
}

ConnectionType TFrmAcceso::connectionType() const
{
    // Index 1 means the engine. Any other index, including -1, means a file, matching the casts
    // from the enum in prepareShow.
    return cboConnectiontype_->currentIndex() == 1 ? ConnectionType::Engine : ConnectionType::File;
}

void TFrmAcceso::fillCombo(QComboBox *combo, const QStringList &items)
{
    combo->clear();
    combo->addItems(items);
    // The browse entry is an action, not a name: a list with nothing else shows an empty text.
    if (items.isEmpty() || items.first() == acceso::BrowseEntry) {
        combo->setCurrentIndex(-1);
        combo->setEditText(QString());
    } else {
        combo->setCurrentIndex(0);
    }
}

QStringList TFrmAcceso::comboItems(const QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

void TFrmAcceso::onConnectionTypeChanged()
{
    const bool file = connectionType() == ConnectionType::File;
    if (file) {
        fillCombo(cboServers_, config_.instances());
        // The browse entry goes last, after the remembered names. engineBrowse_ records which
        // combo's entry opens a browser: databases in file mode, servers in engine mode.
        fillCombo(cboDatabases_, config_.databaseFiles() << acceso::BrowseEntry);
        lblDatabase_->setText(QStringLiteral("Database file:"));
        engineBrowse_ = false;
    } else {
        fillCombo(cboDatabases_, config_.databases());
        fillCombo(cboServers_, config_.servers() << acceso::BrowseEntry);
        lblDatabase_->setText(QStringLiteral("Database name:"));
        engineBrowse_ = true;
    }
    cmbAuthentication_->setEnabled(!file);
    lblAuthentication_->setEnabled(!file);
    if (file) {
        // In file mode the server login fields stay disabled whatever authentication is selected.
        for (QWidget *w : std::initializer_list<QWidget *>{dboUser_, dboPass_, chkRememberPassDbo_, lblDboUser_, lblDboPass_})
            w->setEnabled(false);
    } else {
        onAuthenticationChanged();
    }
}

void TFrmAcceso::onAuthenticationChanged()
{
    const bool on = connectionType() == ConnectionType::Engine && cmbAuthentication_->currentIndex() == 1;
    for (QWidget *w : std::initializer_list<QWidget *>{dboUser_, dboPass_, chkRememberPassDbo_, lblDboUser_, lblDboPass_})
        w->setEnabled(on);
}

void TFrmAcceso::onServerActivated(int index)
{
    // Acts only on the servers' browse entry in engine mode. In file mode this combo has no such
    // entry.
    if (!engineBrowse_ || cboServers_->itemText(index) != acceso::BrowseEntry)
        return;
    TFrmSQLServers browser(this);
    const QString server = browser.exec() == QDialog::Accepted ? browser.selectedServer() : QString();
    if (!server.isEmpty()) {
        // findText matches exactly, so the chosen server moves to the front instead of appearing
        // twice.
        const int old = cboServers_->findText(server);
        if (old >= 0)
            cboServers_->removeItem(old);
        cboServers_->insertItem(0, server);
        cboServers_->setCurrentIndex(0);
    } else if (cboServers_->count() > 1) {
        cboServers_->setCurrentIndex(0);
    } else {
        cboServers_->setCurrentIndex(-1);
        cboServers_->setEditText(QString());
    }
}

void TFrmAcceso::onDatabaseActivated(int index)
{
    if (engineBrowse_ || cboDatabases_->itemText(index) != acceso::BrowseEntry)
        return;
    const QString path = QFileDialog::getOpenFileName(this, QString(), ProgramPaths::databaseDir(), FileFilter);
    if (!path.isEmpty()) {
        const int old = cboDatabases_->findText(path);
        if (old >= 0)
            cboDatabases_->removeItem(old);
        cboDatabases_->insertItem(0, path);
        cboDatabases_->setCurrentIndex(0);
    } else {
        // Same rule as for servers: on cancel, the first file when one exists, otherwise no
        // selection.
        cboDatabases_->setCurrentIndex(cboDatabases_->count() > 1 ? 0 : -1);
    }
}

void TFrmAcceso::onServerUserChosen()
{
    // Cleared first, so a name with no remembered password leaves the box empty and the check box
    // off.
    chkRememberPassDbo_->setChecked(false);
    dboPass_->clear();
    if (auto pwd = config_.serverPassword(dboUser_->currentText())) {
        chkRememberPassDbo_->setChecked(true);
        dboPass_->setText(*pwd);
    }
}

void TFrmAcceso::onOperatorChosen()
{
    chkRememberPass_->setChecked(false);
    pass_->clear();
    if (auto pwd = config_.operatorPassword(cmbUser_->currentText())) {
        chkRememberPass_->setChecked(true);
        pass_->setText(*pwd);
    }
}

void TFrmAcceso::onOk()
{
    if (pages_->currentWidget() == tab1_)
        connectToDatabase();
    else
        login();
}

void TFrmAcceso::connectToDatabase()
{
    // The browse entry counts as empty, so in engine mode connectDatabase answers MissingFields.
    auto text = [](const QComboBox *c) {
        const QString t = c->currentText();
        return t == acceso::BrowseEntry ? QString() : t;
    };
    ConnectionChoice choice;
    choice.type = connectionType();
    choice.server = text(cboServers_);
    choice.database = text(cboDatabases_);
    choice.auth = cmbAuthentication_->currentIndex() == 1 ? AuthType::Server : AuthType::System;
    choice.user = dboUser_->currentText();
    choice.password = dboPass_->text();

    ConnectResult r;
    {
        // Scoped so the cursor is restored before any message box appears.
        WaitCursor wait;
        r = connectDatabase(choice, &lenguaje_);
    }
    switch (r.status) {
    case ConnectResult::Status::MissingFields:
        MessageBox::show(this, acceso::MsgSelectServer, QStringLiteral("Warning"), MessageBox::Icon::Warning);
        return;
    case ConnectResult::Status::NoOperators:
        // Nothing to show; the dialog stays on the connection page.
        return;
    case ConnectResult::Status::Failed:
        MessageBox::show(this, r.error, QStringLiteral("Error"), MessageBox::Icon::Error);
        return;
    case ConnectResult::Status::Connected:
        break;
    }

    useDatabase(r.database);
    // Kept so that login() can reconnect after a wrong password has closed the connection.
    connected_ = choice;
    {
        // Blocked so no password is loaded until the preselection below; onOperatorChosen then
        // runs once.
        const QSignalBlocker b(cmbUser_);
        cmbUser_->clear();
        cmbUser_->addItems(r.operators);
    }
    showPage(tab2_);

    if (choice.type == ConnectionType::File) {
        // The saved lists come from the combos as shown, browse entry included. rememberedList
        // leaves that entry out and puts the chosen text first.
        config_.saveFileConnection({choice.server, comboItems(cboServers_)}, {choice.database, comboItems(cboDatabases_)});
    } else {
        config_.saveEngineConnection({choice.server, comboItems(cboServers_)}, {choice.database, comboItems(cboDatabases_)},
                                     choice.auth, {choice.user, comboItems(dboUser_)}, choice.password,
                                     chkRememberPassDbo_->isChecked());
    }

    {
        const QSignalBlocker b(cmbUser_);
        // Read after the save, from the operators remembered so far. When i is -1 the box is
        // cleared.
        const int i = preselectedOperator(r.operators, config_.operators());
        cmbUser_->setCurrentIndex(i);
        if (i < 0)
            cmbUser_->setEditText(QString());
    }
    onOperatorChosen();
    pass_->setFocus();
}

void TFrmAcceso::useDatabase(std::shared_ptr<Database> db)
{
    database_ = std::move(db);
    // Maps the access right to the program: Console to Console, Configuration to Config,
    // PointOfSale to Pos, anything else to Listings.
    ajustarEsperas(*database_, right_ == AccessRight::Console         ? Program::Console
                               : right_ == AccessRight::Configuration ? Program::Config
                               : right_ == AccessRight::PointOfSale   ? Program::Pos
                                                                      : Program::Listings);
}

bool TFrmAcceso::reconnect()
{
    // Without an earlier successful connection there is nothing to reopen.
    if (!connected_)
        return false;
    ConnectResult r;
    {
        WaitCursor wait;
        r = connectDatabase(*connected_, &lenguaje_);
    }
    if (r.status != ConnectResult::Status::Connected) {
        // MissingFields and NoOperators carry no error text, so those cases show the invalid-login
        // message.
        MessageBox::show(this, r.error.isEmpty() ? acceso::MsgInvalidLogin : r.error, QStringLiteral("Error"),
                         MessageBox::Icon::Error);
        return false;
    }
    useDatabase(r.database);
    return true;
}

void TFrmAcceso::login()
{
    const QString name = cmbUser_->currentText();
    const QString password = pass_->text();
    // database_ is empty after a wrong password has closed it. When there was never a connection,
    // the message is shown here; when reconnect fails, it has already shown its own.
    if (!database_ && !reconnect()) {
        if (!connected_)
            MessageBox::show(this, acceso::MsgInvalidLogin, QStringLiteral("Error"), MessageBox::Icon::Error);
        return;
    }
    LoginResult result;
    try {
        result = checkLogin(*database_, name, password, right_);
    } catch (const DbError &e) {
        // A failed query leaves the dialog open on the operator page.
        MessageBox::show(this, mensajeBD(e), QStringLiteral("Error"), MessageBox::Icon::Error);
        return;
    }
    if (result == LoginResult::WrongPassword) {
        // Nobody is logged in on the connection the dialog opened: it is closed, and opened again
        // by the next try. An operator change keeps the program's connection.
        if (!soloOperador_)
            database_.reset();
        MessageBox::show(this, acceso::MsgInvalidLogin, QStringLiteral("Error"), MessageBox::Icon::Error);
        pass_->setFocus();
        pass_->selectAll();
        return;
    }
    // The name and password were right: remembered before the right is tested.
    config_.saveOperator(name, password, chkRememberPass_->isChecked());
    // NoRight falls through to the permission message; the dialog stays open with the name and
    // password already saved.
    if (result == LoginResult::Granted) {
        operador_ = name;
        // operador_ changes only on a granted login, which is the name operatorName returns.
        done(mrOk);
        return;
    }
    MessageBox::show(this,
                     name + QStringLiteral(":\n\n") + lenguaje_.str(QStringLiteral("NoPermiso"),
                                                                    QStringLiteral("You have no permission for this operation.")),
                     lenguaje_.str(QStringLiteral("Atencion"), QStringLiteral("Atención")), MessageBox::Icon::Error);
}

void TFrmAcceso::reject()
{
    // On a cancelled operator change, the combo is set back to the logged-in operator and that
    // operator's remembered password, whether or not the name is in the list.
    if (soloOperador_ && !operador_.isEmpty()) {
        // An operator change that is cancelled leaves the operator who is logged in.
        const int i = cmbUser_->findText(operador_);
        if (i >= 0)
            cmbUser_->setCurrentIndex(i);
        else
            cmbUser_->setEditText(operador_);
        onOperatorChosen();
    }
    // Every cancel ends with mrCancel, so exec reports false.
    done(mrCancel);
}

void TFrmAcceso::onHelp()
{
    const QString why = ProgramHelp::open(QStringLiteral("Conexión_Orvenda_2008_SQL_Server.html"), lenguaje_);
    // A non-empty result is the reason the help page could not be opened.
    if (!why.isEmpty())
        MessageBox::info(this, why, lenguaje_.str(QStringLiteral("Atencion"), QStringLiteral("Atención")));
}

} // namespace orv
