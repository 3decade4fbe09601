#pragma once
// The connection and login dialog that all four programs show at start: the first page opens the
// database, the second logs an operator in who holds the program's access right. The decisions
// live in shared/AccesoLogic; this window reads its controls and shows the results.
#include <QDialog>
#include <QStringList>
#include <memory>
#include <optional>
#include "platform/Translator.h"
#include "shared/login/AccesoLogic.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace orv {

class Database;

class TFrmAcceso : public QDialog {
    Q_OBJECT
public:
    enum ModalResult { mrOk = 1, mrCancel = 2 };

    // right: the access right this program tests; language: the main window's active language.
    explicit TFrmAcceso(AccessRight right, int language = 1, QWidget *parent = nullptr);
    ~TFrmAcceso() override;

    // Set by the caller around an operator change: the dialog opens on the operator page and
    // keeps the connection whatever happens.
    void setSoloOperador(bool on) { soloOperador_ = on; }
    bool soloOperador() const { return soloOperador_; }

    // The main window's language changed.
    void setLanguage(int oneBased) { lenguaje_.setLanguage(oneBased); }
    const Translator &lenguaje() const { return lenguaje_; }

    // The open database after a successful connection (shared with the caller, who keeps it for
    // the whole run); null before.
    std::shared_ptr<Database> database() const { return database_; }
    // The operator who last logged in successfully; empty before the first login.
    QString operador() const { return operador_; }

    void reject() override;   // Cancel and closing answer mrCancel

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildUi();
    QFrame *buildBanner();
    int buildConnectionPage();
    void buildOperatorPage(int labelWidth);
    void prepareShow();
    void showPage(QWidget *page);
    void onConnectionTypeChanged();
    void onAuthenticationChanged();
    void onServerActivated(int index);
    void onDatabaseActivated(int index);
    void onServerUserChosen();
    void onOperatorChosen();
    void onOk();
    void onHelp();
    void connectToDatabase();
    // Opens the database the operator connected to again, after a refused login closed it.
    bool reconnect();
    void useDatabase(std::shared_ptr<Database> db);
    void login();
    ConnectionType connectionType() const;
    static QStringList comboItems(const QComboBox *combo);
    static void fillCombo(QComboBox *combo, const QStringList &items);

    AccessRight right_;
    Translator lenguaje_;
    AccesoConfig config_;
    bool soloOperador_ = false;
    bool engineBrowse_ = false;   // choosing the browse entry in cboServers opens the server browser
    std::shared_ptr<Database> database_;
    std::optional<ConnectionChoice> connected_;   // what the last connection was made with
    QString operador_;

    QStackedWidget *pages_ = nullptr;
    QWidget *tab1_ = nullptr;
    QWidget *tab2_ = nullptr;
    QComboBox *cboConnectiontype_ = nullptr;
    QComboBox *cboServers_ = nullptr;
    QComboBox *cboDatabases_ = nullptr;
    QComboBox *cmbAuthentication_ = nullptr;
    QComboBox *dboUser_ = nullptr;
    QLineEdit *dboPass_ = nullptr;
    QCheckBox *chkRememberPassDbo_ = nullptr;
    QComboBox *cmbUser_ = nullptr;
    QLineEdit *pass_ = nullptr;
    QCheckBox *chkRememberPass_ = nullptr;
    QLabel *lblDatabase_ = nullptr;
    QLabel *lblAuthentication_ = nullptr;
    QLabel *lblDboUser_ = nullptr;
    QLabel *lblDboPass_ = nullptr;
    QPushButton *btnOk_ = nullptr;
    QPushButton *btnCancel_ = nullptr;
    QPushButton *btnHelp_ = nullptr;
};

} // namespace orv
